#pragma once

#include "dovid/vehicledata/servicerecord.h"
#include "dovid/vehicledata/vehicle.h"
#include "dovid/vehicledata/vehiclerecords.h"
#include "dovid/vehicledata/vehiclestorevalues.h"
#include "platform/httpexchange.h"
#include "platform/loadtickets.h"
#include "platform/networkaccess.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

// The client of all vehicle requests of the fleet API. One instance per owning page; the
// operations never throw: every failure ends as a German text in one of the message
// properties. Destroying the store aborts its requests; nothing is published afterwards.
class VehicleStore : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
  Q_PROPERTY(bool isLoadingServiceHistory READ isLoadingServiceHistory NOTIFY
                 isLoadingServiceHistoryChanged)
  Q_PROPERTY(bool isLoadingVehicleDocuments READ isLoadingVehicleDocuments NOTIFY
                 isLoadingVehicleDocumentsChanged)
  Q_PROPERTY(bool isProcessingDocument READ isProcessingDocument NOTIFY isProcessingDocumentChanged)

public:
  static constexpr qsizetype kMaxUploadBytes = 15 * 1024 * 1024;
  static constexpr qsizetype kMaxVehicleImageBytes = 10 * 1024 * 1024;

  explicit VehicleStore(QNetworkAccessManager &network = platform::sharedNetworkAccess(),
                        QObject *parent = nullptr);

  // Published state.
  const QList<Vehicle> &vehicles() const { return m_vehicles; }
  // The HTTP status of the last vehicle list answer; 0 when none arrived. The window tells an
  // expired session (401) from a refused key by it.
  int vehicleListStatus() const { return m_vehicleListStatus; }
  // Whether `vehicles` holds the service's answer: false before the first answer and after a
  // failed load (which empties the list), so pages draw "–" rather than 0 vehicles.
  bool isVehicleListKnown() const { return m_vehicleListKnown; }
  QString searchText() const { return m_searchText; }
  void setSearchText(const QString &text);
  bool isLoading() const { return m_isLoading; }
  std::optional<QString> errorMessage() const { return m_errorMessage; }
  // Pages write their own checks' messages here as well (a refused report file).
  void setErrorMessage(std::optional<QString> message) { setError(std::move(message)); }
  const QList<ServiceRecord> &serviceRecords() const { return m_serviceRecords; }
  const QList<VehicleTireRecord> &tireRecords() const { return m_tireRecords; }
  bool isLoadingServiceHistory() const { return m_isLoadingServiceHistory; }
  std::optional<QString> serviceErrorMessage() const { return m_serviceErrorMessage; }
  // The vehicle the service records and their error belong to; none before the first answer.
  std::optional<qint64> serviceRecordsVehicleID() const { return m_serviceRecordsVehicleID; }
  // The history as one vehicle's page shows it: another vehicle's records are never shown as
  // this one's, and until its own answer arrives the history counts as loading.
  QList<ServiceRecord> serviceRecordsOf(qint64 vehicleID) const;
  bool isLoadingServiceHistoryOf(qint64 vehicleID) const;
  std::optional<QString> serviceErrorMessageOf(qint64 vehicleID) const;
  // The vehicle the tire sets belong to, and their load's failure, apart from the vehicle
  // list's error.
  std::optional<qint64> tireRecordsVehicleID() const { return m_tireRecordsVehicleID; }
  QList<VehicleTireRecord> tireRecordsOf(qint64 vehicleID) const;
  std::optional<QString> tireErrorMessage() const { return m_tireErrorMessage; }
  // The tires' failure when it was this vehicle's.
  std::optional<QString> tireErrorMessageOf(qint64 vehicleID) const;
  std::optional<QString> serviceSaveErrorMessage() const { return m_serviceSaveErrorMessage; }
  const QList<VehicleDocument> &vehicleDocuments() const { return m_vehicleDocuments; }
  std::optional<qint64> vehicleDocumentsVehicleID() const { return m_vehicleDocumentsVehicleID; }
  bool isLoadingVehicleDocuments() const { return m_isLoadingVehicleDocuments; }
  bool isProcessingDocument() const { return m_isProcessingDocument; }
  std::optional<QString> documentErrorMessage() const { return m_documentErrorMessage; }
  std::optional<QString> vehicleDocumentAnalysisErrorMessage() const {
    return m_vehicleDocumentAnalysisErrorMessage;
  }

  // The vehicles whose name or plate contains the trimmed search text (case-insensitive).
  QList<Vehicle> filteredVehicles() const;

  // Vehicles. The bodies come from the vehicle forms' request builders.
  QCoro::Task<> loadVehicles();
  QCoro::Task<std::optional<qint64>> createVehicle(QJsonObject requestBody);
  QCoro::Task<bool> updateVehicle(qint64 vehicleID, QJsonObject requestBody);
  // The body of a vehicle's PUT, built over the vehicle as the service has it now.
  using VehicleBodyOverCurrent = std::function<QJsonObject(const Vehicle &current)>;
  // Re-reads the vehicle just before the PUT and sends `bodyOverCurrent` of that fresh record,
  // so that what changed on the service while a sheet was open (a finished trip's mileage, a
  // recorded service) is not sent back stale. A failed re-read sends nothing.
  QCoro::Task<bool> updateVehicle(qint64 vehicleID, VehicleBodyOverCurrent bodyOverCurrent);
  QCoro::Task<bool> deleteVehicle(qint64 vehicleID);
  QCoro::Task<bool> uploadVehicleImage(qint64 vehicleID, QByteArray jpegBytes);
  QCoro::Task<bool> deleteVehicleImage(qint64 vehicleID);

  // Service records and tire sets. The bodies come from the service entry and tire forms.
  QCoro::Task<std::optional<qint64>> createServiceRecord(qint64 vehicleID, QJsonObject jsonBody);
  QCoro::Task<> loadServiceHistory(qint64 vehicleID);
  QCoro::Task<bool> deleteServiceRecord(qint64 serviceRecordID, qint64 vehicleID);
  QCoro::Task<> loadTireRecords(qint64 vehicleID);
  QCoro::Task<VehicleRequestOutcome<QList<VehicleTireRecord>>> fetchTireRecords(qint64 vehicleID);
  QCoro::Task<bool> createTireRecord(qint64 vehicleID, QJsonObject jsonBody);

  // Deleting stored files and records.
  QCoro::Task<bool> deleteEnergyReceipt(qint64 energyEventID);
  QCoro::Task<bool> deleteVehicleDocument(qint64 documentID, qint64 vehicleID);
  QCoro::Task<bool> deleteServiceReceipt(qint64 serviceRecordID, qint64 vehicleID);
  QCoro::Task<bool> deleteServiceInspectionReport(qint64 serviceRecordID, qint64 vehicleID);
  QCoro::Task<bool> deleteDamagePhoto(qint64 damageID);
  QCoro::Task<bool> deleteExport(qint64 exportID);
  QCoro::Task<bool> deleteLegacyInspectionReport(qint64 vehicleID);

  // Vehicle documents.
  QCoro::Task<> loadVehicleDocuments(qint64 vehicleID);
  QCoro::Task<bool> uploadVehicleDocument(qint64 vehicleID, VehicleDocumentCategory category,
                                          QString title, std::optional<QString> documentDate,
                                          std::optional<QString> validUntil, QByteArray fileBytes,
                                          QString fileName, QString mimeType);
  QCoro::Task<std::optional<VehicleDocumentAnalysis>> analyzeVehicleDocument(qint64 vehicleID,
                                                                             QByteArray fileBytes,
                                                                             QString fileName,
                                                                             QString mimeType);
  QCoro::Task<std::optional<QByteArray>> downloadVehicleDocument(qint64 documentID);

  // Inspection reports: on a service record, and the older one per vehicle.
  QCoro::Task<bool> uploadServiceInspectionReport(qint64 serviceRecordID, qint64 vehicleID,
                                                  QByteArray fileBytes, QString fileName,
                                                  QString mimeType);
  QCoro::Task<std::optional<QByteArray>> downloadServiceInspectionReport(qint64 serviceRecordID);
  QCoro::Task<bool> uploadLegacyInspectionReport(qint64 vehicleID, QByteArray fileBytes,
                                                 QString mimeType);
  QCoro::Task<std::optional<QByteArray>> downloadLegacyInspectionReport(qint64 vehicleID);

  // Energy events and their receipts.
  QCoro::Task<std::optional<EnergyReceiptAnalysis>>
  analyzeEnergyReceipt(QByteArray fileBytes, QString fileName, QString mimeType);
  QCoro::Task<std::optional<qint64>> createEnergyEvent(EnergyEventInput input);
  QCoro::Task<bool> uploadEnergyReceipt(qint64 energyEventID, QByteArray fileBytes,
                                        QString fileName, QString mimeType, bool skipAnalysis);
  QCoro::Task<bool> deleteEnergyEvent(qint64 energyEventID);

  // Downloads. `path` begins with "/api/"; a path that would leave the API host is refused.
  QCoro::Task<std::optional<QByteArray>> downloadFile(QString path, QByteArray acceptedTypes,
                                                      QString failureText);
  QCoro::Task<std::optional<QByteArray>> downloadServiceReceipt(qint64 serviceRecordID);
  QCoro::Task<std::optional<QByteArray>> downloadEnergyReceipt(qint64 energyEventID);
  QCoro::Task<std::optional<QByteArray>> downloadDamagePhoto(qint64 damageID);
  QCoro::Task<std::optional<QByteArray>> downloadLegacyInspectionReportFile(qint64 vehicleID);

  // The check of every picked file before it is sent: not empty, at most 15 MB.
  bool validateUploadFile(const QByteArray &fileBytes, const QString &label);

Q_SIGNALS:
  void vehiclesChanged();
  // A vehicle list request ended, with an answer of the service (whatever its status) or none.
  void vehicleListRequestEnded(bool answered);
  void searchTextChanged();
  void isLoadingChanged();
  void errorMessageChanged();
  void serviceRecordsChanged();
  void tireRecordsChanged();
  void isLoadingServiceHistoryChanged();
  void serviceErrorMessageChanged();
  void tireErrorMessageChanged();
  void serviceSaveErrorMessageChanged();
  void vehicleDocumentsChanged();
  void vehicleDocumentsVehicleIDChanged();
  void isLoadingVehicleDocumentsChanged();
  void isProcessingDocumentChanged();
  void documentErrorMessageChanged();
  void vehicleDocumentAnalysisErrorMessageChanged();

private:
  // The answer to a photo upload or removal: on success the cached photo goes and the change is
  // announced; otherwise the error says `failure` (or the server's text), or `unreachable`.
  bool imageChanged(qint64 vehicleID, const platform::HttpResult &result, const QString &failure,
                    const QString &unreachable);
  using Failure = VehicleRequestFailure;
  using Millis = std::chrono::milliseconds;

  using Report = std::function<void(std::optional<QString>)>;
  using BusyFlag = void (VehicleStore::*)(bool);

  // One request of the store, described once; `run` does the steps every operation shares.
  struct Operation {
    QString path; // begins with "/" and stays on the API host
    QByteArray verb = QByteArrayLiteral("GET");
    Millis timeout = std::chrono::seconds(15);
    QByteArray accept = QByteArrayLiteral("application/json");
    QByteArray body;
    QByteArray contentType;
    qint64 answerLimit = platform::kDefaultAnswerLimit;
    Report report;             // the message property the operation writes
    BusyFlag busy = nullptr;   // the busy flag it holds while it runs, if any
    bool checksKey = true;     // a missing key stops it before anything is sent
    bool clearsMessage = true; // the message is cleared when the request starts
    // Checks of the inputs after the key check; a text stops the operation with that message.
    std::function<std::optional<QString>()> checkInput;
    LoadTickets *tickets = nullptr; // a load that may run twice: only the newest answer counts
    bool alwaysNetwork = false;     // a read that must not come from the cache

    // A JSON body and its content type.
    void setJson(const QJsonObject &object);
    // A multipart form body with a fresh boundary, and its content type.
    void setMultipart(const QList<QPair<QString, QString>> &fields, const QString &fileField,
                      const QString &fileName, const QString &mimeType, const QByteArray &bytes);
  };
  using MessageSetter = void (VehicleStore::*)(std::optional<QString>);
  // An operation that writes its failures into `message` and holds `busy` while it runs.
  Operation operation(QByteArray verb, QString path, Millis timeout,
                      MessageSetter message = nullptr, BusyFlag busy = nullptr);

  // Holds a busy flag until the operation ends; does nothing once the store is gone.
  class BusyHold {
  public:
    BusyHold() = default;
    BusyHold(VehicleStore *store, BusyFlag flag);
    BusyHold(BusyHold &&other) noexcept;
    BusyHold &operator=(BusyHold &&other) noexcept;
    ~BusyHold() { release(); }
    void release();

  private:
    QPointer<VehicleStore> m_store;
    BusyFlag m_flag = nullptr;
  };

  // What `run` hands back. No answer means the operation ends at once without touching the
  // store: a check failed (already reported), the store went away, or a newer load answers.
  struct Sent {
    std::optional<platform::HttpResult> answer;
    BusyHold busy;
  };

  // Key check, input checks, address, busy flag, cleared message, the request on the one
  // request road. The store guard lives here: every operation awaits only through `run` and
  // `reloadAfter`, which tell it when the store is gone.
  QCoro::Task<Sent> run(Operation operation);
  // The body of a vehicle's PUT over the vehicle in a re-read list answer; nothing (and the
  // message set) when the answer failed or lacks the vehicle.
  std::optional<QJsonObject> bodyOverCurrentVehicle(qint64 vehicleID,
                                                    const platform::HttpResult &result,
                                                    const VehicleBodyOverCurrent &bodyOverCurrent);

  // What a successful write loads again, in this order.
  struct Reload {
    bool vehicles = false;
    std::optional<qint64> documentsOf;
    std::optional<qint64> serviceHistoryOf;
    std::optional<qint64> tiresOf;
  };
  // False when the store went away meanwhile.
  QCoro::Task<bool> reloadAfter(Reload reload);

  // The id of the record a create's answer names; none when the body does not read.
  using CreatedID = std::optional<qint64> (*)(const QByteArray &body);
  // A new record posted as JSON: its id, or none with the reason in `message` (`unreachable`
  // when no answer came). The store is busy loading meanwhile.
  QCoro::Task<std::optional<qint64>> createRecord(QString path, QJsonObject body,
                                                  MessageSetter message, QString unreachable,
                                                  CreatedID createdID);
  QCoro::Task<bool> reloadVehicles();

  // A multipart upload of one picked file under `fileField`, writing into the document state;
  // an empty or too large file stops it before anything is sent (`subject` names the file, as
  // in "Der Prüfbericht").
  Operation fileUpload(QString path, QString subject, const QList<QPair<QString, QString>> &fields,
                       const QString &fileField, const QString &fileName, const QString &mimeType,
                       const QByteArray &fileBytes);

  QCoro::Task<bool> deleteDocumentFile(QString path, QString failureText,
                                       std::optional<qint64> reloadDocumentsOf,
                                       std::optional<qint64> reloadHistoryOf,
                                       bool clearMessageAfterReload);
  // An upload's reason to refuse a file, as `validateUploadFile` publishes it.
  static std::optional<QString> uploadFileProblem(const QByteArray &fileBytes,
                                                  const QString &label);

  template <typename T> void publish(T &field, T value, void (VehicleStore::*changed)());
  void setVehicles(QList<Vehicle> value) {
    publish(m_vehicles, std::move(value), &VehicleStore::vehiclesChanged);
  }
  // Busy flags count the operations that hold them: a flag falls only when the last one of
  // several overlapping operations ends. `hold(false)` ends what `hold(true)` began.
  void holdLoading(bool hold) {
    count(m_loadingHolds, hold, m_isLoading, &VehicleStore::isLoadingChanged);
  }
  void setError(std::optional<QString> value) {
    publish(m_errorMessage, std::move(value), &VehicleStore::errorMessageChanged);
  }
  void setServiceRecords(qint64 vehicleID, QList<ServiceRecord> value) {
    if (m_serviceRecordsVehicleID != vehicleID) {
      m_serviceRecordsVehicleID = vehicleID;
      m_serviceRecords = std::move(value);
      Q_EMIT serviceRecordsChanged();
      return;
    }
    publish(m_serviceRecords, std::move(value), &VehicleStore::serviceRecordsChanged);
  }
  void setTireRecords(qint64 vehicleID, QList<VehicleTireRecord> value) {
    if (m_tireRecordsVehicleID != vehicleID) {
      m_tireRecordsVehicleID = vehicleID;
      m_tireRecords = std::move(value);
      Q_EMIT tireRecordsChanged();
      return;
    }
    publish(m_tireRecords, std::move(value), &VehicleStore::tireRecordsChanged);
  }
  void setTireError(std::optional<QString> value, std::optional<qint64> vehicleID = {}) {
    m_tireErrorVehicleID = value ? vehicleID : std::nullopt;
    publish(m_tireErrorMessage, std::move(value), &VehicleStore::tireErrorMessageChanged);
  }
  void holdServiceHistoryLoading(bool hold) {
    count(m_serviceHistoryHolds, hold, m_isLoadingServiceHistory,
          &VehicleStore::isLoadingServiceHistoryChanged);
  }
  void holdDocumentsLoading(bool hold) {
    count(m_documentsHolds, hold, m_isLoadingVehicleDocuments,
          &VehicleStore::isLoadingVehicleDocumentsChanged);
  }
  void setServiceError(std::optional<QString> value) {
    publish(m_serviceErrorMessage, std::move(value), &VehicleStore::serviceErrorMessageChanged);
  }
  void setServiceSaveError(std::optional<QString> value) {
    publish(m_serviceSaveErrorMessage, std::move(value),
            &VehicleStore::serviceSaveErrorMessageChanged);
  }
  void holdDocumentProcessing(bool hold) {
    count(m_processingHolds, hold, m_isProcessingDocument,
          &VehicleStore::isProcessingDocumentChanged);
  }
  void count(RequestsInFlight &holds, bool hold, bool &flag, void (VehicleStore::*changed)()) {
    if (hold)
      holds.begin();
    else
      holds.end();
    publish(flag, holds.any(), changed);
  }
  void setDocumentError(std::optional<QString> value) {
    publish(m_documentErrorMessage, std::move(value), &VehicleStore::documentErrorMessageChanged);
  }
  void setAnalysisError(std::optional<QString> value) {
    publish(m_vehicleDocumentAnalysisErrorMessage, std::move(value),
            &VehicleStore::vehicleDocumentAnalysisErrorMessageChanged);
  }

  QNetworkAccessManager &m_network;
  QList<Vehicle> m_vehicles;
  bool m_vehicleListKnown = false;
  int m_vehicleListStatus = 0;
  QString m_searchText;
  bool m_isLoading = false;
  std::optional<QString> m_errorMessage;
  QList<ServiceRecord> m_serviceRecords;
  QList<VehicleTireRecord> m_tireRecords;
  std::optional<qint64> m_serviceRecordsVehicleID;
  std::optional<qint64> m_tireRecordsVehicleID;
  std::optional<QString> m_tireErrorMessage;
  std::optional<qint64> m_tireErrorVehicleID;
  bool m_isLoadingServiceHistory = false;
  std::optional<QString> m_serviceErrorMessage;
  std::optional<QString> m_serviceSaveErrorMessage;
  QList<VehicleDocument> m_vehicleDocuments;
  std::optional<qint64> m_vehicleDocumentsVehicleID;
  bool m_isLoadingVehicleDocuments = false;
  bool m_isProcessingDocument = false;
  std::optional<QString> m_documentErrorMessage;
  std::optional<QString> m_vehicleDocumentAnalysisErrorMessage;

  RequestsInFlight m_loadingHolds;
  RequestsInFlight m_serviceHistoryHolds;
  RequestsInFlight m_documentsHolds;
  RequestsInFlight m_processingHolds;
  // The loads that a page or a notification can start again while one runs: only the
  // answer of the newest is published.
  LoadTickets m_vehicleListTickets;
  LoadTickets m_serviceHistoryTickets;
  LoadTickets m_tireTickets;
  LoadTickets m_documentTickets;
};

template <typename T>
void VehicleStore::publish(T &field, T value, void (VehicleStore::*changed)()) {
  if (field == value) return;
  field = std::move(value);
  Q_EMIT(this->*changed)();
}
