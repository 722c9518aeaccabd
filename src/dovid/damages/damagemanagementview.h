#pragma once

#include "designkit/fleetheadercontrols.h"
#include "dovid/damages/damagemail.h"
#include "dovid/damages/damagemanagementitem.h"
#include "dovid/damages/damagepagemodel.h"
#include "dovid/damages/damageworkshopsheet.h"
#include "dovid/documents/unifieddocument.h"
#include "dovid/vehicledata/vehicle.h"
#include "dovid/workshops/workshop.h"
#include "platform/networkaccess.h"

#include <QCoro/QCoroTask>
#include <QMessageBox>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>
#include <functional>
#include <optional>

class DamageManagementStore;
class DocumentArchiveStore;
class QScrollArea;
class QVBoxLayout;
class TelmokarHeader;
class TripStore;
class WorkshopStore;

// What the damages page takes from its surroundings; tests replace the mail program.
struct DamagePageEnvironment {
  QNetworkAccessManager *network = nullptr; // the shared network access when none
  MailComposer composeMail;                 // the desktop's mail program when empty
  bool loadOnShow = true;
};

// The page "Schäden": the damage reports of the drivers with their photos, analyses and
// facts, the archived damage documents of the vehicles, the workshop order with its e-mail,
// and the workshop assignment. It owns its stores; the vehicle list is the window's.
class DamageManagementView : public QWidget {
  Q_OBJECT

public:
  DamageManagementView(std::optional<qint64> initialVehicleID, FleetHeaderControls headerControls,
                       std::function<void(qint64)> onEditWorkshop,
                       DamagePageEnvironment environment = {}, QWidget *parent = nullptr);
  ~DamageManagementView() override;

  // The vehicle the page is narrowed to; a new one takes effect at once and with the next
  // archive query.
  std::optional<qint64> initialVehicleID() const { return m_initialVehicleID; }
  void setInitialVehicleID(std::optional<qint64> vehicleID);

  // Stores.
  DamageManagementStore &store() const { return *m_store; }
  WorkshopStore &workshopStore() const { return *m_workshops; }
  // The page's own vehicle list (with the trips that come along).
  TripStore &vehicleStore() const { return *m_vehicleStore; }
  DocumentArchiveStore &documentArchive() const { return *m_archive; }

  // Derived values.
  QList<DamageManagementItem> pageDamages() const;
  QList<UnifiedDocument> archiveDamageDocuments() const;
  std::optional<DamageManagementItem> selectedDamage() const;
  std::optional<UnifiedDocument> selectedArchiveDocument() const;
  std::optional<Vehicle> selectedVehicle() const;
  std::optional<Workshop> selectedWorkshop() const;
  std::optional<QString> selectedWorkshopEmail() const;

  // State.
  const std::optional<damagepage::Selection> &selection() const { return m_selection; }
  std::optional<qint64> expandedDamageID() const { return m_expandedDamageID; }
  std::optional<QString> expandedArchiveDamageStableID() const {
    return m_expandedArchiveDamageStableID;
  }
  bool isLoadingArchiveDamages() const { return m_isLoadingArchiveDamages; }
  QString workshopMessage() const { return m_workshopMessage; }
  void setWorkshopMessage(const QString &text);
  bool isPreparingWorkshopMail() const { return m_isPreparingWorkshopMail; }
  std::optional<QString> workshopMailError() const { return m_workshopMailError; }
  bool isPreparingArchiveMail() const { return m_isPreparingArchiveMail; }
  std::optional<QString> archiveMailError() const { return m_archiveMailError; }
  QMessageBox *deletionDialog() const { return m_deletionDialog; }
  DamageWorkshopAssignmentSheet *assignmentSheet() const { return m_sheet; }
  TelmokarHeader *header() const { return m_header; }

  // Loads and actions (what the page's controls start).
  QCoro::Task<> initialLoad();
  QCoro::Task<> refreshAll();
  QCoro::Task<> loadArchiveDamages();
  void toggleExpansion(qint64 damageID);
  void openFullPage(const DamageManagementItem &damage);
  void backToList();
  QCoro::Task<bool> markAsDone(DamageManagementItem damage);
  void requestDeletion(const DamageManagementItem &damage);
  QCoro::Task<> deleteDamage(DamageManagementItem damage);
  void toggleArchiveExpansion(const UnifiedDocument &document);
  void closeArchiveDetail();
  void openArchiveDocumentAsReport(const UnifiedDocument &document);
  void requestArchiveDeletion(const UnifiedDocument &document);
  QCoro::Task<> deleteArchiveDocument(UnifiedDocument document);
  void openWorkshopAssignment();
  QCoro::Task<bool> assignWorkshop(Workshop workshop, Vehicle vehicle);
  QCoro::Task<> sendWorkshopMail();
  QCoro::Task<> sendArchiveMail(UnifiedDocument document);

Q_SIGNALS:
  // The content was drawn anew (after a change of the stores or the page state).
  void contentRebuilt();

protected:
  void showEvent(QShowEvent *event) override;

private:
  struct Attachment {
    std::optional<QString> path;
    std::optional<QString> problem; // the reason a file could not be prepared
  };

  void setSelection(std::optional<damagepage::Selection> selection);
  void fillWorkshopMessage();
  void scheduleRebuild();
  void rebuild();
  void updateHeader();
  void returnToListWhenSelectionIsGone();
  QWidget *reportCard();
  QWidget *reportRow(const DamageManagementItem &damage);
  QWidget *unfoldedDetail(const DamageManagementItem &damage);
  QWidget *archiveCard(const QList<UnifiedDocument> &documents);
  QWidget *archiveRow(const UnifiedDocument &document);
  QWidget *fullPage(const DamageManagementItem &damage);
  QWidget *workshopOrderPanel(const DamageManagementItem &damage);
  QWidget *largePhoto(const DamageManagementItem &damage, QSize size);
  QCoro::Task<Attachment> prepareDamagePhotoAttachment(DamageManagementItem damage);
  QCoro::Task<Attachment> prepareArchiveAttachment(UnifiedDocument document);
  bool compose(const MailDraft &draft);

  std::optional<qint64> m_initialVehicleID;
  FleetHeaderControls m_headerControls;
  std::function<void(qint64)> m_onEditWorkshop;
  DamagePageEnvironment m_environment;
  QNetworkAccessManager &m_network;
  // A plain QObject that owns the requests the page itself sends (the mail photo), so that a
  // page torn down mid-request never resumes into a half-destroyed widget.
  QObject *m_requests;
  DamageManagementStore *m_store;
  WorkshopStore *m_workshops;
  DocumentArchiveStore *m_archive;
  TripStore *m_vehicleStore;

  std::optional<damagepage::Selection> m_selection;
  std::optional<qint64> m_expandedDamageID;
  std::optional<QString> m_expandedArchiveDamageStableID;
  bool m_isLoadingArchiveDamages = false;
  std::optional<DamageManagementItem> m_damagePendingDeletion;
  std::optional<UnifiedDocument> m_archiveDamagePendingDeletion;
  QString m_workshopMessage;
  bool m_isPreparingWorkshopMail = false;
  std::optional<QString> m_workshopMailError;
  bool m_isPreparingArchiveMail = false;
  std::optional<QString> m_archiveMailError;

  TelmokarHeader *m_header;
  QScrollArea *m_scroll;
  QPointer<QMessageBox> m_deletionDialog;
  QPointer<DamageWorkshopAssignmentSheet> m_sheet;
  QPointer<QTextEdit> m_editor;
  bool m_rebuildScheduled = false;
  bool m_loadedOnce = false;
};
