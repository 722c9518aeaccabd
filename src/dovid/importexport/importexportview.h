/*
 * Declares a page whose vehicle and driver sides run independently, each with a busy flag, an
 * optional message and a failed flag. The coroutines change this state and call render(), which
 * copies it into the widgets. The accessors expose state, buttons and open sheets without changing
 * them.
 */
#pragma once

#include "designkit/fleetheadercontrols.h"
#include "dovid/importexport/csvfiledialogs.h"
#include "dovid/importexport/drivercsvimportview.h"
#include "dovid/importexport/vehiclecsvimportview.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

class ActivitySpinner;
class DesignText;
class QNetworkAccessManager;
class QPushButton;
class SymbolTextLine;
class TelmokarHeader;
class VehicleStore;

// The page "Import / Export": opens the vehicle and driver import sheets and writes the vehicle
// and driver exports to a file the user picks. It owns its vehicle list; after an import it
// reloads it and tells the window that the vehicle data changed.
class ImportExportView : public QWidget {
  Q_OBJECT

public:
  explicit ImportExportView(std::optional<FleetHeaderControls> headerControls,
                            QWidget *parent = nullptr);
  ImportExportView(std::optional<FleetHeaderControls> headerControls,
                   QNetworkAccessManager &network, QWidget *parent = nullptr);
  ~ImportExportView() override;

  // The store is a child of the page, so the reference is valid as long as the page lives.
  VehicleStore &store() const { return *m_store; }
  // Applies to exports and sheets opened from then on; an open sheet is not told of the change.
  void setFileDialogs(CSVFileDialogs dialogs) { m_dialogs = std::move(dialogs); }

  QCoro::Task<> reloadVehicles();
  void openVehicleImport();
  void openDriverImport();
  QCoro::Task<> exportVehicles();
  QCoro::Task<> exportDrivers();
  QCoro::Task<> vehiclesImported();
  QCoro::Task<> driversImported();

  bool isExporting() const { return m_isExporting; }
  bool isExportingDrivers() const { return m_isExportingDrivers; }
  const std::optional<QString> &exportMessage() const { return m_exportMessage; }
  bool exportFailed() const { return m_exportFailed; }
  const std::optional<QString> &driverExportMessage() const { return m_driverExportMessage; }
  bool driverExportFailed() const { return m_driverExportFailed; }
  QString vehicleCountText() const;

  // Null when the page was built without header controls.
  TelmokarHeader *header() const { return m_header; }
  QPushButton *vehicleImportButton() const { return m_vehicleImportButton; }
  QPushButton *vehicleExportButton() const { return m_vehicleExportButton; }
  QPushButton *driverImportButton() const { return m_driverImportButton; }
  QPushButton *driverExportButton() const { return m_driverExportButton; }
  // Null while no vehicle import sheet exists.
  VehicleCSVImportView *vehicleImportSheet() const { return m_vehicleImport; }
  DriverCSVImportView *driverImportSheet() const { return m_driverImport; }

protected:
  void showEvent(QShowEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  void render();
  QWidget *card(const QString &title, QList<QWidget *> trailing, QList<QWidget *> content);

  QNetworkAccessManager &m_network;
  // Watched through QPointers by coroutines and callbacks. As a member it is destroyed before the
  // QWidget base, so they see the page as gone before the base destructor starts.
  QObject m_lifetime;
  VehicleStore *m_store;
  CSVFileDialogs m_dialogs;
  bool m_isExporting = false;
  // Unset before the first export, during a run and after a cancelled one; m_exportFailed has a
  // meaning just when this is set.
  std::optional<QString> m_exportMessage;
  bool m_exportFailed = false;
  bool m_isExportingDrivers = false;
  std::optional<QString> m_driverExportMessage;
  bool m_driverExportFailed = false;

  TelmokarHeader *m_header = nullptr;
  QPushButton *m_vehicleImportButton = nullptr;
  QPushButton *m_vehicleExportButton = nullptr;
  QPushButton *m_driverImportButton = nullptr;
  QPushButton *m_driverExportButton = nullptr;
  DesignText *m_vehicleCount = nullptr;
  ActivitySpinner *m_vehicleSpinner = nullptr;
  ActivitySpinner *m_driverSpinner = nullptr;
  SymbolTextLine *m_vehicleOutcome = nullptr;
  SymbolTextLine *m_driverOutcome = nullptr;
  // Clears itself when the sheet is deleted, which also allows the next one to open.
  QPointer<VehicleCSVImportView> m_vehicleImport;
  QPointer<DriverCSVImportView> m_driverImport;
};
