#pragma once

#include "dovid/common/photoloads.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <optional>

class ActivitySpinner;
class QNetworkAccessManager;
class QPainter;

// A vehicle's photo in a rounded frame, fetched with the fleet API key (the photo is not a
// public file). A placeholder symbol while there is no photo (also when the photo that came
// cannot be read), a spinner while it loads. It
// asks the one file loader on every appearance, which answers from memory once the photo was
// fetched; "TELMOKARVehicleImageDidChange" naming its vehicle drops the kept photo and loads anew.
class AuthenticatedVehicleImage : public QWidget {
  Q_OBJECT

public:
  AuthenticatedVehicleImage(qint64 vehicleID, int width, int height, double cornerRadius,
                            const QString &placeholderSystemImage, double placeholderFontSize,
                            QWidget *parent = nullptr);

  qint64 vehicleID() const { return m_vehicleID; }
  // Another vehicle: the old photo goes at once and the new one loads while shown.
  void setVehicleID(qint64 vehicleID);

  const QImage &image() const { return m_image; }
  bool isLoading() const { return m_loads.running(); }
  QString placeholderSystemImage() const { return m_placeholderSystemImage; }

  // The network access the photo is fetched on; the shared Dovid one unless a test hands
  // in its own.
  void setNetworkAccess(QNetworkAccessManager *network) { m_network = network; }

  // Loads the photo (a reload drops the one shown). Runs beside a load already under way.
  QCoro::Task<> load();

  // The service path of a vehicle's photo.
  static QString photoPath(qint64 vehicleID);
  // Draws the frame as the view does: the photo filling it, else the placeholder symbol (not
  // while a load runs). Painted lists draw their photos with it.
  static void paintFrame(QPainter &painter, const QRectF &frame, double cornerRadius,
                         const QImage &image, bool loading, const QString &placeholderSystemImage,
                         double placeholderFontSize);

  QSize sizeHint() const override { return m_frame; }
  QSize minimumSizeHint() const override { return m_frame; }

Q_SIGNALS:
  // A load ended (with a photo or without one).
  void loadFinished();

protected:
  void paintEvent(QPaintEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;

private:
  void onNotification(const QString &name, const QVariantMap &userInfo);
  void showLoading();
  // Why the reader gave no picture for the photo that came, in the tooltip and the accessible
  // description; the frame shows the placeholder as for a vehicle without a photo.
  void setFailureReason(const QString &reason);

  qint64 m_vehicleID;
  QSize m_frame;
  double m_cornerRadius;
  QString m_placeholderSystemImage;
  double m_placeholderFontSize;
  QImage m_image;
  PhotoLoads m_loads;
  QNetworkAccessManager *m_network = nullptr;
  ActivitySpinner *m_spinner = nullptr;
};
