#pragma once

#include "dovid/common/photoloads.h"
#include "dovid/tripdata/trip.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

class DesignText;
class QAbstractButton;
class QNetworkAccessManager;

// The photo of a damage report: downloaded with the fleet key while shown, read by the picture
// reader at the size of its box and drawn to fill it; below the box it says while the photo is
// prepared. One that came but could not be read shows the symbol of a missing photo, with the
// reason in the box's tooltip. "Bild öffnen" writes the bytes to the private
// temporary folder and hands the file to the desktop's viewer.
class TripDamagePhotoView : public QWidget {
  Q_OBJECT

public:
  explicit TripDamagePhotoView(qint64 damageID, QWidget *parent = nullptr);

  qint64 damageID() const { return m_damageID; }
  const QImage &image() const { return m_image; }
  const QByteArray &imageData() const { return m_imageData; }
  bool isLoading() const { return m_loads.running(); }
  QAbstractButton *openButton() const { return m_openButton; }
  // The 150 × 112 box with the photo, the spinner or the symbol.
  QWidget *thumbnail() const { return m_thumbnail; }
  // "Foto wird vorbereitet …" while the photo is read; shown below the box.
  std::optional<QString> photoStatus() const { return m_photoStatus; }
  // Why the last "Bild öffnen" wrote no file; shown below the button.
  std::optional<QString> openError() const { return m_openError; }

  void setNetworkAccess(QNetworkAccessManager *network) { m_network = network; }
  // Where "Bild öffnen" hands the written file; the desktop's default viewer unless a test
  // hands in its own.
  void setFileOpener(std::function<void(const QString &path)> opener) {
    m_opener = std::move(opener);
  }

  QCoro::Task<> loadPhoto();
  // The written file, or empty when there is nothing to write or writing failed.
  QString openPhoto();

Q_SIGNALS:
  void loadFinished();

protected:
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;

private:
  void showLoading();
  void setOpenError(std::optional<QString> error);
  void setPhotoStatus(std::optional<QString> status);

  qint64 m_damageID;
  QImage m_image;
  QByteArray m_imageData;
  PhotoLoads m_loads;
  QNetworkAccessManager *m_network = nullptr;
  QWidget *m_thumbnail;
  DesignText *m_photoStatusText;
  std::optional<QString> m_photoStatus;
  QAbstractButton *m_openButton;
  DesignText *m_openErrorText;
  std::optional<QString> m_openError;
  std::function<void(const QString &)> m_opener;
};

// One damage report of a trip: thumbnail (photo or type symbol), type, status, description,
// reporter and time.
class TripDamageCard : public QWidget {
  Q_OBJECT

public:
  explicit TripDamageCard(const TripDamage &damage, QWidget *parent = nullptr);

  const TripDamage &damage() const { return m_damage; }
  TripDamagePhotoView *photoView() const { return m_photo; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  TripDamage m_damage;
  TripDamagePhotoView *m_photo = nullptr;
};
