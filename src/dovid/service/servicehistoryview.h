#pragma once

#include "dovid/vehicledata/servicerecord.h"
#include "dovid/vehicledata/vehicle.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QList>
#include <QPair>
#include <QPointer>
#include <functional>
#include <optional>

class ActivitySpinner;
class DesignText;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
namespace servicewidgets {
class SymbolLabel;
}

// What the history sheet shows of a list of records, without widgets.
namespace servicehistory {

// Newest first by the date text; records with the same date keep their order.
QList<ServiceRecord> sortedRecords(const QList<ServiceRecord> &records);
// The chosen record when it is still there, else the newest; none without records.
std::optional<ServiceRecord> selectedRecord(const QList<ServiceRecord> &records,
                                            std::optional<qint64> selectedID);
// The workshop trimmed, or "Keine Werkstatt".
QString workshopText(const ServiceRecord &record);
// The detail grid's cells in order (label, value); optional ones only when they have a value.
QList<QPair<QString, QString>> detailCells(const ServiceRecord &record);
// The remarks when there are any worth showing.
std::optional<QString> remarks(const ServiceRecord &record);
// The deletion question: "Der Eintrag „…“ vom … wird dauerhaft gelöscht."
QString deletionMessage(const ServiceRecord &record);

} // namespace servicehistory

// The sheet "Serviceakte": a vehicle's service records, newest first, with a detail panel,
// deletion after confirmation and reload. It sends nothing itself: the presenting page hands
// in the records and the two callbacks and updates the inputs when its store changes.
class ServiceHistoryView : public QDialog {
  Q_OBJECT

public:
  using ReloadCallback = std::function<QCoro::Task<>()>;
  // True when the record was deleted.
  using DeleteCallback = std::function<QCoro::Task<bool>(ServiceRecord)>;

  ServiceHistoryView(const Vehicle &vehicle, QList<ServiceRecord> records, bool isLoading,
                     std::optional<QString> errorMessage, ReloadCallback onReload,
                     DeleteCallback onDelete, QWidget *parent = nullptr);

  // New inputs from the presenting store.
  void setInputs(QList<ServiceRecord> records, bool isLoading, std::optional<QString> errorMessage);

  const QList<ServiceRecord> &records() const { return m_records; }
  std::optional<qint64> selectedRecordID() const { return m_selectedRecordID; }
  std::optional<ServiceRecord> selectedRecord() const;
  void selectRecord(qint64 id);
  bool isDeleting() const { return m_isDeleting; }
  std::optional<QString> deletionError() const { return m_deletionError; }
  std::optional<ServiceRecord> recordToDelete() const { return m_recordToDelete; }

  // Which content the sheet shows.
  enum class Content { loading, unavailable, empty, table };
  Content content() const;
  // The head's count of entries.
  QString countText() const;

  // The panel's "Löschen": asks first (an alert); `confirmDeletion` answers it.
  void requestDeletion();
  void confirmDeletion(bool confirmed);
  void reload();

  QPushButton *reloadButton() const { return m_reload; }
  QPushButton *deleteButton() const { return m_delete; }

Q_SIGNALS:
  void deletionFinished(bool success);

private:
  void ensureSelection();
  void redraw();
  void rebuildTable();
  void rebuildPanel();
  QWidget *buildHeader();
  QWidget *buildFooter();
  // Asks with an alert; tests replace the question.
  bool ask(const ServiceRecord &record);
  static QCoro::Task<> runDeletion(QPointer<ServiceHistoryView> self, DeleteCallback onDelete,
                                   ServiceRecord record);
  void finishDeletion(const ServiceRecord &record, bool success);

  Vehicle m_vehicle;
  QList<ServiceRecord> m_records;
  bool m_isLoading;
  std::optional<QString> m_errorMessage;
  ReloadCallback m_onReload;
  DeleteCallback m_onDelete;

  std::optional<qint64> m_selectedRecordID;
  std::optional<ServiceRecord> m_recordToDelete;
  bool m_isDeleting = false;
  std::optional<QString> m_deletionError;

  DesignText *m_count = nullptr;
  QStackedWidget *m_stack = nullptr;
  QWidget *m_loadingPage = nullptr;
  QWidget *m_unavailablePage = nullptr;
  QWidget *m_emptyPage = nullptr;
  QWidget *m_tablePage = nullptr;
  DesignText *m_unavailableText = nullptr;
  QVBoxLayout *m_rows = nullptr;
  QVBoxLayout *m_panel = nullptr;
  QPushButton *m_delete = nullptr;
  servicewidgets::SymbolLabel *m_deletionErrorLabel = nullptr;
  ActivitySpinner *m_spinner = nullptr;
  QPushButton *m_reload = nullptr;

public:
  // Replaces the confirmation alert (tests answer it without a modal loop).
  std::function<bool(const ServiceRecord &)> confirmation;
};
