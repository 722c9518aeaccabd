#pragma once

#include "designkit/fleetheadercontrols.h"
#include "dovid/service/servicepageheader.h"
#include "dovid/service/servicepagerules.h"
#include "dovid/vehicledata/vehicle.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class DesignText;
class DotView;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class ReminderStore;
class ServiceEntryView;
class ServiceHistoryView;
class TelmokarButton;
class TelmokarFilterChip;
class TelmokarHeaderBellButton;
class VehicleStore;
class QNetworkAccessManager;

// The service section page: every vehicle with its next service, workshop and due state,
// search and due filters, the expanded service panel of one vehicle, and the entry and
// history sheets. It owns its own vehicle store.
class ServiceManagementView : public QWidget {
  Q_OBJECT

public:
  ServiceManagementView(FleetHeaderControls controls, ReminderStore &reminders,
                        QNetworkAccessManager &network, QWidget *parent = nullptr);
  ~ServiceManagementView() override;

  void setHeaderControls(FleetHeaderControls controls);

  VehicleStore &store() const { return *m_store; }
  ServicePageHeader *header() const { return m_header; }
  std::optional<qint64> selectedVehicleID() const { return m_selectedVehicleID; }
  void setSelectedVehicleID(std::optional<qint64> id);
  servicepage::ServiceFilter selectedFilter() const { return m_filter; }
  void setFilter(servicepage::ServiceFilter filter);
  void setSearchText(const QString &text);
  QList<Vehicle> filteredVehicles() const;
  std::optional<Vehicle> selectedVehicle() const;

  // The sheets while they are shown.
  ServiceEntryView *entrySheet() const;
  ServiceHistoryView *historySheet() const;
  QDialog *vehiclePicker() const { return m_picker; }

  // The header action "Service erfassen": the entry sheet at once for a fleet of one vehicle,
  // else the vehicle picker.
  void captureService();
  // Loads the vehicle's history and tire sets, one after the other, then opens the sheet.
  void openServiceEntry(const Vehicle &vehicle);
  void openServiceHistory(const Vehicle &vehicle);
  QCoro::Task<> reloadVehicles();

  TelmokarButton *captureButton() const { return m_capture; }
  QPushButton *refreshButton() const { return m_refresh; }
  // What the list area shows now: "loading", "error", "empty" or "list".
  QString listState() const;
  // The figures of the three tiles (due soon, overdue, without interval) and the footer's count.
  QStringList tileCountTexts() const;
  QString footerCountText() const;

Q_SIGNALS:
  // The entry sheet is on screen.
  void serviceEntryOpened();

protected:
  void showEvent(QShowEvent *event) override;

private:
  QWidget *buildTiles();
  QWidget *buildFilterRow();
  QWidget *buildFooter();
  void redrawList();
  void redrawPanel();
  void redrawCounts();
  void loadSelectedHistory();
  static QCoro::Task<> runOpenServiceEntry(QPointer<ServiceManagementView> self, Vehicle vehicle);
  void presentServiceEntry(const Vehicle &vehicle);
  static QCoro::Task<bool> saveEntry(QPointer<ServiceManagementView> self, qint64 vehicleID,
                                     QJsonObject body);

  VehicleStore *m_store;
  QNetworkAccessManager &m_network;
  ServicePageHeader *m_header = nullptr;
  TelmokarButton *m_capture = nullptr;
  std::optional<qint64> m_selectedVehicleID;
  QString m_searchText;
  servicepage::ServiceFilter m_filter = servicepage::ServiceFilter::all;
  bool m_started = false;

  QList<DesignText *> m_tileCounts;
  QList<TelmokarFilterChip *> m_chips;
  QScrollArea *m_scroll = nullptr;
  QWidget *m_listHost = nullptr;
  QVBoxLayout *m_list = nullptr;
  QHash<qint64, QWidget *> m_rows;
  QWidget *m_statePage = nullptr;
  QString m_listState;
  DesignText *m_footerCount = nullptr;
  QPushButton *m_refresh = nullptr;

  QPointer<ServiceEntryView> m_entrySheet;
  QPointer<ServiceHistoryView> m_historySheet;
  qint64 m_historyVehicleID = 0;
  QPointer<QDialog> m_picker;
  // Gone before the page deletes its children (the store among them), while a pointer to the
  // page itself would still be set: what a resumed load checks.
  QObject m_lifetime;
};
