#pragma once

#include "dovid/service/serviceentryform.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

class CompactDateField;
class FieldMessage;
class QScrollArea;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class WorkshopStore;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class ActivitySpinner;
class DesignText;
class TelmokarButton;
namespace servicewidgets {
class ErrorBanner;
class SymbolLabel;
} // namespace servicewidgets

// The sheet "Service eintragen": records one service of one vehicle. The opener hands in the
// vehicle, its service records and tire sets, a reader of its store's save error and the save
// callback; the sheet checks the entry, builds the draft and hands it over.
class ServiceEntryView : public QDialog {
  Q_OBJECT

public:
  // Creates the record; true when the service created it. Called on the main thread; it must
  // not rely on the sheet still being open when it finishes.
  using SaveCallback = std::function<QCoro::Task<bool>(ServiceEntryDraft)>;
  // The opener's current save error text (read anew at every redraw).
  using SaveErrorReader = std::function<std::optional<QString>()>;

  ServiceEntryView(const Vehicle &vehicle, const QList<ServiceRecord> &serviceRecords,
                   const QList<VehicleTireRecord> &tireRecords, SaveErrorReader saveErrorMessage,
                   SaveCallback onSave, QWidget *parent = nullptr);
  ~ServiceEntryView() override;

  // For tests: the day the checks take as today, and the network of the sheet's loads.
  void setToday(QDate today);
  void setNetwork(QNetworkAccessManager &network);

  const ServiceEntryForm &form() const { return m_form; }
  ServiceEntryForm &form() { return m_form; }
  bool isSaving() const { return m_isSaving; }
  std::optional<QString> errorMessage() const { return m_errorMessage; }
  // What the action bar shows and whether "Service speichern" can be clicked.
  QString statusText() const;
  bool isSaveEnabled() const;
  // Redraws every part from the form's state (after a change made from outside).
  void refresh();

  // "Service speichern".
  void save();
  // The workshop menu's entries, "Keine Werkstatt" first.
  QStringList workshopMenuEntries() const;

Q_SIGNALS:
  // The open plans have been loaded (or failed to load).
  void servicePlansLoaded();
  // A save has ended; the sheet closes itself after a success.
  void saveFinished(bool success);

protected:
  void showEvent(QShowEvent *event) override;

private:
  QWidget *buildHeader();
  QWidget *buildForm();
  QWidget *buildActionBar();
  QWidget *buildPerformedService();
  QWidget *buildInvoiceAndWarranty();
  QWidget *buildNotes();
  QWidget *buildDetailCards();
  QWidget *buildOilDetails();
  QWidget *buildBrakeDetails();
  QWidget *buildTireDetails();
  QWidget *buildComponentDetails(const QString &caption);
  QWidget *buildPlanSection();
  QLineEdit *workDescriptionField(const QString &placeholder);
  QWidget *workDescriptionColumn(const QString &caption, const QString &placeholder);

  void rebuildWorkshopMenu();
  void rebuildPlanSection();
  void syncTireWidgets();
  void syncServiceDate();
  // Why a shown date field refuses its text; none while they read.
  std::optional<QString> refusedDate() const;
  void setWorkDescription(const QString &text);

  QCoro::Task<> loadOpenServicePlans();
  static QCoro::Task<> performSave(QPointer<ServiceEntryView> self, SaveCallback onSave,
                                   ServiceEntryDraft draft, std::optional<qint64> planID,
                                   qint64 vehicleID);
  void finishSave(bool success, std::optional<qint64> planID);

  ServiceEntryForm m_form;
  SaveErrorReader m_saveErrorMessage;
  SaveCallback m_onSave;
  QDate m_today;
  QNetworkAccessManager *m_network;
  bool m_isSaving = false;
  std::optional<QString> m_errorMessage;
  bool m_loadsStarted = false;

  // Parent of the sheet's own requests: deleting the sheet aborts them.
  QObject *m_requests;
  // The fleet's workshops, loaded when the sheet is first shown; they feed the workshop menu.
  WorkshopStore *m_workshopStore = nullptr;
  QStringList m_workshopNames;

  servicewidgets::ErrorBanner *m_banner = nullptr;
  QComboBox *m_category = nullptr;
  QPushButton *m_addDate = nullptr;
  QWidget *m_dateRow = nullptr;
  CompactDateField *m_serviceDate = nullptr;
  CompactDateField *m_warrantyDate = nullptr;
  QLineEdit *m_mileage = nullptr;
  QComboBox *m_workshop = nullptr;
  QLineEdit *m_cost = nullptr;
  FieldMessage *m_costHint = nullptr;
  FieldMessage *m_mileageHint = nullptr;
  FieldMessage *m_oilQuantityHint = nullptr;
  FieldMessage *m_treadDepthHint = nullptr;
  QScrollArea *m_scroll = nullptr;
  QLineEdit *m_invoice = nullptr;
  QCheckBox *m_hasWarranty = nullptr;
  QWidget *m_warrantyColumn = nullptr;
  QPlainTextEdit *m_notes = nullptr;
  QHash<ServiceCategory, QWidget *> m_detailCards;
  QList<QLineEdit *> m_workDescriptionFields;
  QComboBox *m_tireRecord = nullptr;
  QComboBox *m_tireAction = nullptr;
  QComboBox *m_tireSeason = nullptr;
  QComboBox *m_tireManufacturer = nullptr;
  QWidget *m_otherManufacturerColumn = nullptr;
  QLineEdit *m_otherManufacturer = nullptr;
  QLineEdit *m_tireModel = nullptr;
  QLineEdit *m_tireSize = nullptr;
  QLineEdit *m_treadDepth = nullptr;
  QVBoxLayout *m_planLayout = nullptr;
  QComboBox *m_planPicker = nullptr;
  servicewidgets::SymbolLabel *m_planExplanation = nullptr;
  DesignText *m_status = nullptr;
  ActivitySpinner *m_spinner = nullptr;
  TelmokarButton *m_saveButton = nullptr;
};
