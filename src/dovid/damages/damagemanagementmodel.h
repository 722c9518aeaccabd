#pragma once

#include "dovid/damages/damagemail.h"
#include "dovid/damages/damagemanagementitem.h"
#include "dovid/damages/damagepagemodel.h"
#include "dovid/documents/unifieddocument.h"
#include "dovid/vehicledata/vehicle.h"
#include "dovid/workshops/workshop.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <optional>

class DamageManagementStore;
class DamagePhotoLibrary;
class DocumentArchiveStore;
class QNetworkAccessManager;
class TripStore;
class WorkshopStore;

// What the damages page takes from its surroundings; tests replace the mail program.
struct DamagePageEnvironment {
  QNetworkAccessManager *network = nullptr; // the shared network access when none
  MailComposer composeMail;                 // the desktop's mail program when empty
  bool loadOnShow = true;
};

// Everything the damages page knows, without widgets: its stores, the selection and the
// unfolded entries, the loads, the workshop assignment and the two mails. The page draws it
// and calls its actions; `changed` asks for a new drawing.
class DamageManagementModel : public QObject {
  Q_OBJECT

public:
  DamageManagementModel(std::optional<qint64> initialVehicleID, DamagePageEnvironment environment,
                        QObject *parent = nullptr);
  ~DamageManagementModel() override;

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
  // The pictures, kept across drawings.
  DamagePhotoLibrary &photos() const { return *m_photos; }

  // Derived values.
  QList<DamageManagementItem> pageDamages() const;
  QList<UnifiedDocument> archiveDamageDocuments() const;
  std::optional<DamageManagementItem> selectedDamage() const;
  std::optional<UnifiedDocument> selectedArchiveDocument() const;
  std::optional<Vehicle> selectedVehicle() const;
  std::optional<Workshop> selectedWorkshop() const;
  std::optional<QString> selectedWorkshopEmail() const;
  // The header's refresh turns while either list loads.
  bool isRefreshing() const;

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
  // The prepared workshop mail that no mail program took, for the user to copy.
  const std::optional<MailDraft> &unsentWorkshopMail() const { return m_unsentWorkshopMail; }
  bool isPreparingArchiveMail() const { return m_isPreparingArchiveMail; }
  std::optional<QString> archiveMailError() const { return m_archiveMailError; }
  // Why the last status change or deletion of a report failed, shown at that report's row
  // until the next such action.
  struct ActionFailure {
    qint64 damageID = 0;
    QString reason;
  };
  const std::optional<ActionFailure> &actionFailure() const { return m_actionFailure; }

  // Loads and actions.
  QCoro::Task<> initialLoad();
  QCoro::Task<> refreshAll();
  QCoro::Task<> loadArchiveDamages();
  void toggleExpansion(qint64 damageID);
  void openFullPage(const DamageManagementItem &damage);
  void backToList();
  QCoro::Task<bool> markAsDone(DamageManagementItem damage);
  QCoro::Task<> deleteDamage(DamageManagementItem damage);
  void toggleArchiveExpansion(const UnifiedDocument &document);
  void closeArchiveDetail();
  void openArchiveDocumentAsReport(const UnifiedDocument &document);
  QCoro::Task<> deleteArchiveDocument(UnifiedDocument document);
  QCoro::Task<bool> assignWorkshop(Workshop workshop, Vehicle vehicle);
  QCoro::Task<> sendWorkshopMail();
  QCoro::Task<> sendArchiveMail(UnifiedDocument document);

Q_SIGNALS:
  // Something the page draws changed.
  void changed();
  // Only a loading flag changed: the header follows, the content stays.
  void loadingChanged();
  // The prepared workshop text was replaced (not by typing).
  void workshopMessageChanged();

private:
  void setSelection(std::optional<damagepage::Selection> selection);
  void fillWorkshopMessage();
  void returnToListWhenSelectionIsGone();
  bool compose(const MailDraft &draft);
  void beginAction();
  void noteActionResult(qint64 damageID, bool succeeded);

  std::optional<qint64> m_initialVehicleID;
  DamagePageEnvironment m_environment;
  QNetworkAccessManager &m_network;
  // A plain QObject that owns the waits of the model's own coroutines; it goes first, so none
  // of them resumes into a model that is being torn down.
  QObject *m_requests;
  DamageManagementStore *m_store;
  WorkshopStore *m_workshops;
  DocumentArchiveStore *m_archive;
  TripStore *m_vehicleStore;
  DamagePhotoLibrary *m_photos;

  std::optional<damagepage::Selection> m_selection;
  std::optional<qint64> m_expandedDamageID;
  std::optional<QString> m_expandedArchiveDamageStableID;
  bool m_isLoadingArchiveDamages = false;
  QString m_workshopMessage;
  bool m_isPreparingWorkshopMail = false;
  std::optional<QString> m_workshopMailError;
  std::optional<MailDraft> m_unsentWorkshopMail;
  bool m_isPreparingArchiveMail = false;
  std::optional<QString> m_archiveMailError;
  bool m_loadedOnce = false;
  std::optional<ActionFailure> m_actionFailure;
};
