#pragma once

#include "dovid/beacons/beaconassignmentstore.h"
#include "dovid/vehicledata/vehicle.h"
#include "platform/bluetooth/macbeaconscanner.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
class QLabel;
#include <QMessageBox>
class QVBoxLayout;
class TelmokarButton;

// The "Beacon" tab of a vehicle: its assigned beacon with name, numbers, UUID and last
// sighting, and the buttons to assign, change and remove it. It owns the beacon store and opens
// the scan sheet on it.
class VehicleBeaconSection : public QWidget {
  Q_OBJECT

public:
  // Builds the scanner of each scan sheet; the desktop's adapter unless a test hands in one.
  using ScannerFactory = std::function<MacBeaconScanner *(QObject *parent)>;

  explicit VehicleBeaconSection(const Vehicle &vehicle, QWidget *parent = nullptr);
  VehicleBeaconSection(const Vehicle &vehicle, QNetworkAccessManager &network,
                       ScannerFactory scanners, QWidget *parent = nullptr);
  ~VehicleBeaconSection() override;

  BeaconAssignmentStore &store() { return m_store; }
  const Vehicle &vehicle() const { return m_vehicle; }
  // The same vehicle with newer values keeps the store; another vehicle loads anew.
  void setVehicle(const Vehicle &vehicle);

  QCoro::Task<> load();
  void openScanSheet();
  void confirmRemoval();
  void removeAssignment();

  QString headMetaText() const;
  // The values of the fact rows ("Name", "Kennung", "UUID", "Zuletzt gesehen").
  QStringList factValues() const;
  QDialog *scanSheet() const { return m_sheet; }
  QMessageBox *removalConfirmation() const { return m_confirmation; }
  TelmokarButton *assignButton() const { return m_assignButton; }
  TelmokarButton *changeButton() const { return m_changeButton; }
  TelmokarButton *removeButton() const { return m_removeButton; }
  // Shown only after a failed first load.
  TelmokarButton *retryButton() const { return m_retryButton; }
  QString errorText() const;
  bool showsLoadingRow() const;
  bool showsFailureRow() const;

protected:
  void showEvent(QShowEvent *event) override;

private:
  void render();

  Vehicle m_vehicle;
  BeaconAssignmentStore m_store;
  ScannerFactory m_scanners;
  bool m_loadedOnce = false;
  QLabel *m_headMeta = nullptr;
  QVBoxLayout *m_body = nullptr;
  QWidget *m_content = nullptr;
  TelmokarButton *m_assignButton = nullptr;
  TelmokarButton *m_changeButton = nullptr;
  TelmokarButton *m_removeButton = nullptr;
  TelmokarButton *m_retryButton = nullptr;
  QLabel *m_error = nullptr;
  QStringList m_factValues;
  QPointer<QDialog> m_sheet;
  QPointer<QMessageBox> m_confirmation;
  QObject m_lifetime;
};
