#pragma once

#include "platform/imaging/picturereader.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QListView>
#include <QRect>
#include <QSet>
#include <QStyledItemDelegate>
#include <QVariantMap>
#include <QWidget>
#include <optional>

class FleetTableModel;
class QNetworkAccessManager;

// The column frames shared by the table's header row and its rows: vehicle (at least 220,
// takes the rest), mileage 96, three status columns of 150 to 230, and the chevron's 20.
struct FleetColumns {
  QRect vehicle, mileage, service, inspection, leasing, chevron;
  static FleetColumns layout(const QRect &row);
};

// The header row: "FAHRZEUG", "KILOMETER", "SERVICE", "TÜV", "LEASING".
class FleetTableHeader : public QWidget {
  Q_OBJECT

public:
  explicit FleetTableHeader(QWidget *parent = nullptr);
  QSize sizeHint() const override { return QSize(640, 34); }

protected:
  void paintEvent(QPaintEvent *event) override;
};

// The photos of the table's rows, fetched through the one file loader when a row is first
// drawn and read by the picture reader at the size of the row's frame. Dropped when the table hides
// (the loader answers from memory when it shows again) and when "TELMOKARVehicleImageDidChange"
// names a vehicle.
class FleetRowPhotos : public QObject {
  Q_OBJECT

public:
  explicit FleetRowPhotos(QObject *parent = nullptr);
  ~FleetRowPhotos() override;

  // The shared Dovid network access unless a test hands in its own.
  void setNetworkAccess(QNetworkAccessManager *network) { m_network = network; }

  // The vehicle's photo, null while there is none; the first question for a vehicle starts
  // its load.
  QImage photo(qint64 vehicleID);
  bool isLoading(qint64 vehicleID) const { return m_loading.contains(vehicleID); }
  // Why the reader gave no picture for the photo that came for the vehicle, for the photo's
  // tooltip (the row shows the placeholder); empty otherwise.
  QString failureReason(qint64 vehicleID) const { return m_failureReasons.value(vehicleID); }
  // Forgets every photo and stops the loads under way.
  void reset();

Q_SIGNALS:
  void photoChanged(qint64 vehicleID);

private:
  QCoro::Task<> load(qint64 vehicleID);
  void onNotification(const QString &name, const QVariantMap &userInfo);

  QNetworkAccessManager *m_network = nullptr;
  QHash<qint64, QImage> m_photos; // answered loads, with a photo or without one
  // Vehicles the service answered without a photo (404 and the like): not asked again each time
  // the table shows, only after the photo changed.
  QSet<qint64> m_withoutPhoto;
  QSet<qint64> m_loading;
  QHash<qint64, QString> m_failureReasons;
  // The owner of the running loads; replaced when they are stopped.
  QObject *m_loads;
};

// Draws one vehicle row: photo, name and plate, mileage, the three status cells
// and the chevron, with a rule below every row but the last.
class FleetRowDelegate : public QStyledItemDelegate {
  Q_OBJECT

public:
  static constexpr int kRowHeight = 64;
  // Without `photos` every row shows the placeholder.
  explicit FleetRowDelegate(FleetRowPhotos *photos, QObject *parent = nullptr)
      : QStyledItemDelegate(parent), m_photos(photos) {}

  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                 const QModelIndex &index) override;

private:
  FleetRowPhotos *m_photos;
};

// The rows of the fleet table. It is as tall as all its rows: the page's scroll area scrolls
// it, and it paints only the rows in view.
class FleetTableList : public QListView {
  Q_OBJECT

public:
  explicit FleetTableList(FleetTableModel *model, QWidget *parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  // A hidden list, one covered by a vehicle's page for one, has no row on screen. Assistive
  // technology takes a row's "showing" state from its place here.
  QRect visualRect(const QModelIndex &index) const override;

  FleetRowPhotos &photos() const { return *m_photos; }
  void setNetworkAccess(QNetworkAccessManager *network) { m_photos->setNetworkAccess(network); }

Q_SIGNALS:
  void vehicleChosen(qint64 vehicleID);

protected:
  void wheelEvent(QWheelEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void hideEvent(QHideEvent *event) override;

private:
  void choose(const QModelIndex &index);
  void syncHeight();

  FleetRowPhotos *m_photos;
};
