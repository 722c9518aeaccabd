#pragma once

#include "designkit/fleetheadercontrols.h"
#include "dovid/common/vehicledetaildestination.h"
#include "dovid/duedates/inspectionrules.h"
#include "dovid/uploads/vehicledocumentitems.h"
#include "dovid/vehicledata/vehicle.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "dovid/vehicleedit/vehicledrafts.h"
#include "dovid/vehicles/fleetrules.h"
#include "dovid/vehicles/vehiclerecordsection.h"
#include "dovid/vehicles/vehiclesheets.h"
#include "platform/networkaccess.h"
#include "platform/serverdate.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class FleetOverviewCard;
class FleetTableModel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class DamageManagementStore;
class EnergyEventStore;
class ReminderStore;
class TelmokarHeader;
class VehicleFactsCard;
class VehicleSectionTabBar;

// What the main window hands the page when it creates it.
struct VehiclesViewInputs {
  std::optional<qint64> initialVehicleID;
  VehicleDetailDestination initialDestination = VehicleDetailDestination::overview;
  std::function<void(const Vehicle &)> onShowTrips;
  std::function<void(const Vehicle &)> onShowDamages;
  std::optional<FleetHeaderControls> headerControls;
  platform::DayClock clock;
};

// The vehicles page: the fleet table while no vehicle is open, else the open vehicle's header,
// facts and tabs. It owns its vehicle store and reads the window's reminder store; changes go
// through the sheets of the neighbouring areas and end in a toast.
class VehiclesView : public QWidget {
  Q_OBJECT

public:
  enum class Pane { resolving, overview, vehicle, missing, welcome };

  VehiclesView(VehiclesViewInputs inputs, ReminderStore &reminderStore,
               QNetworkAccessManager &network = platform::sharedNetworkAccess(),
               QWidget *parent = nullptr);
  ~VehiclesView() override;

  // Stores and inputs.
  VehicleStore &store() const { return *m_store; }
  ReminderStore &reminderStore() const { return m_reminderStore; }
  const VehiclesViewInputs &inputs() const { return m_inputs; }
  const platform::DayClock &clock() const { return m_inputs.clock; }
  FleetTableModel &fleetModel() const { return *m_model; }

  // Page state.
  Pane pane() const { return m_pane; }
  std::optional<qint64> selectedVehicleID() const { return m_selectedVehicleID; }
  void setSelectedVehicleID(std::optional<qint64> vehicleID);
  std::optional<Vehicle> selectedVehicle() const;
  bool isResolvingInitialVehicle() const { return m_isResolvingInitialVehicle; }
  VehicleRecordSection selectedRecordSection() const { return m_selectedRecordSection; }
  void selectRecordSection(VehicleRecordSection section);
  FleetChip overviewFilter() const;
  void toggleOverviewFilter(FleetChip chip);
  QList<Vehicle> displayedVehicles() const;
  std::optional<VehicleReminderPreview> reminderPreview(qint64 vehicleID) const;

  // A later deep link while the page stays on screen.
  void setInitialVehicleID(std::optional<qint64> vehicleID);
  void applyInitialDestination();

  // Loads.
  QCoro::Task<> loadFleetData();
  QCoro::Task<> refreshVehiclesAndReminders();
  void startManualRefresh();

  // Sheets: `sheet` for `vehicle`; nothing when the program does not have it.
  void openSheet(VehicleSheet sheet, std::optional<Vehicle> vehicle = std::nullopt);
  // The plan editor on one of the vehicle's plans.
  void openPlanEditor(const Vehicle &vehicle, const ServicePlanItem &plan);
  std::optional<VehicleSheet> openSheetKind() const { return m_openSheetKind; }
  QDialog *openSheetDialog() const { return m_openSheet; }

  // What the sheets call back. Each returns the store's result.
  // The vehicle edits re-read the vehicle before they send: each gives the body over the
  // vehicle as the service has it then.
  QCoro::Task<bool> saveVehicleEdits(Vehicle vehicle, VehicleStore::VehicleBodyOverCurrent body);
  QCoro::Task<bool> uploadVehicleImage(Vehicle vehicle, QByteArray jpegBytes);
  QCoro::Task<bool> deleteVehicleImage(Vehicle vehicle);
  QCoro::Task<bool> saveInspectionEdit(Vehicle vehicle, VehicleStore::VehicleBodyOverCurrent body);
  QCoro::Task<bool> saveTireRecord(Vehicle vehicle, QJsonObject body);
  QCoro::Task<bool> saveLeasingEdit(Vehicle vehicle, VehicleStore::VehicleBodyOverCurrent body);
  // A completed HU/TÜV: a "TÜV / HU" service record, then its report when one was chosen.
  QCoro::Task<TUVCompletionResult> completeInspection(Vehicle vehicle, TUVCompletionInput input);
  QCoro::Task<> reloadAfterCSVImport();
  QCoro::Task<VehicleCreateOutcome> createVehicle(QJsonObject body);
  QCoro::Task<bool> saveServiceEntry(Vehicle vehicle, QJsonObject body);
  QCoro::Task<> reloadServiceHistory(Vehicle vehicle);
  QCoro::Task<bool> deleteServiceRecord(Vehicle vehicle, qint64 serviceRecordID);
  // The plan editor reports a change: plans, note, vehicle list, then the announcement.
  QCoro::Task<> servicePlanChanged(Vehicle vehicle);
  // The plates of the fleet, for the import sheet's duplicate check.
  QStringList existingPlates() const;

  // Documents of the open vehicle: the energy events behind their receipts, the groups shown
  // in full (kept for the page's lifetime), and opening and deleting one entry.
  EnergyEventStore &documentEnergyStore() const { return *m_energyStore; }
  // The fleet's damage reports: the vehicle record and the documents list the open vehicle's.
  DamageManagementStore &damageStore() const { return *m_damageStore; }
  QSet<int> &expandedDocumentGroups() { return m_expandedDocumentGroups; }
  QCoro::Task<> openDocument(VehicleDocumentDisplayItem item);
  QCoro::Task<> deleteDocument(VehicleDocumentDisplayItem item, qint64 vehicleID);
  // The upload form's callbacks: the analysis (or why it failed) and the upload itself.
  struct DocumentAnalysisResult {
    std::optional<VehicleDocumentAnalysis> analysis;
    QString failureMessage;
  };
  QCoro::Task<DocumentAnalysisResult> analyzeDocument(Vehicle vehicle, QByteArray bytes,
                                                      QString fileName, QString mimeType);
  QCoro::Task<bool> uploadDocument(Vehicle vehicle, VehicleDocumentCategory category, QString title,
                                   std::optional<QDate> documentDate,
                                   std::optional<QDate> validUntil, QByteArray bytes,
                                   QString fileName, QString mimeType);
  // How a written file is handed to the desktop; tests replace it.
  void setFileOpener(std::function<bool(const QUrl &)> opener) { m_openFile = std::move(opener); }

  // Removal of a vehicle.
  void askToDeleteVehicle(const Vehicle &vehicle);
  QMessageBox *removalConfirmation() const { return m_removalConfirmation; }
  bool isDeletingVehicle() const { return m_isDeletingVehicle; }
  QCoro::Task<> deleteVehicle(Vehicle vehicle);

  // Pieces, for the tests and the sections.
  TelmokarHeader *header() const { return m_header; }
  FleetOverviewCard *overviewCard() const { return m_overviewCard; }
  VehicleFactsCard *factsCard() const { return m_factsCard; }
  VehicleSectionTabBar *tabBar() const { return m_tabBar; }
  QWidget *sectionContent() const { return m_sectionContent; }
  QWidget *placeholder() const { return m_placeholder; }
  QList<QWidget *> headerActions() const;

  // The guard of work that may end after the page: null once the page is being destroyed.
  QObject *lifetime() { return &m_lifetime; }

Q_SIGNALS:
  void paneChanged();
  void sectionContentChanged();

protected:
  void showEvent(QShowEvent *event) override;

private:
  void presentSheet(QDialog *dialog, VehicleSheet sheet);
  // "Reselect and announce": the vehicle becomes the selection, the window reloads.
  void reselectAndAnnounce(qint64 vehicleID);
  void announceVehicleListChange();
  void render();
  void syncHeader();
  void syncOverview();
  std::optional<int> knownVehicleCount() const;
  // The chip counts, which the header's due count shares.
  FleetChipCounts chipCounts() const;
  void syncVehiclePane();
  void rebuildSectionContent(const Vehicle &vehicle);
  void loadPlansWhenDue(const Vehicle &vehicle);
  void headerSearchChanged(const QString &text);
  void syncSearchFromHeader();
  QWidget *buildOverviewPane();
  QWidget *buildVehiclePane();
  void buildHeader();

  VehiclesViewInputs m_inputs;
  ReminderStore &m_reminderStore;
  VehicleStore *m_store;
  EnergyEventStore *m_energyStore;
  DamageManagementStore *m_damageStore;
  FleetTableModel *m_model;
  QSet<int> m_expandedDocumentGroups;
  std::function<bool(const QUrl &)> m_openFile;

  std::optional<qint64> m_selectedVehicleID;
  bool m_isResolvingInitialVehicle;
  VehicleRecordSection m_selectedRecordSection = VehicleRecordSection::overview;
  bool m_isDeletingVehicle = false;
  bool m_appeared = false;
  Pane m_pane = Pane::overview;

  QVBoxLayout *m_column;
  TelmokarHeader *m_header = nullptr;
  QWidget *m_overviewActions = nullptr;
  QWidget *m_vehicleActions = nullptr;
  QList<QWidget *> m_vehicleActionButtons;
  QStackedLayout *m_panes;
  QWidget *m_blankPane;
  QWidget *m_overviewPane;
  FleetOverviewCard *m_overviewCard = nullptr;
  QWidget *m_vehiclePane;
  QScrollArea *m_vehicleScroll = nullptr;
  VehicleFactsCard *m_factsCard = nullptr;
  VehicleSectionTabBar *m_tabBar = nullptr;
  QVBoxLayout *m_sectionHost = nullptr;
  QPointer<QWidget> m_sectionContent;
  std::optional<std::pair<qint64, VehicleRecordSection>> m_sectionKey;
  QString m_planKey;
  QWidget *m_placeholderPane;
  QPointer<QWidget> m_placeholder;
  QPointer<QDialog> m_openSheet;
  std::optional<VehicleSheet> m_openSheetKind;
  QPointer<QMessageBox> m_removalConfirmation;
  QNetworkAccessManager &m_network; // the fleet table's photos load on it

  // Declared last, so it goes first: coroutines that outlive the page test it before they
  // touch anything of the page (the stores die with the page's children, later).
  QObject m_lifetime;
};
