// How every operation of the vehicle store is sent: the operation's description, the runner
// with its key and input checks, busy flags and store guard, and the reloads after a write.
#include "dovid/vehicledata/multipartbody.h"
#include "dovid/vehicledata/storeanswers.h"
#include "dovid/vehicledata/storerequests.h"
#include "dovid/vehicledata/storetexts.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "platform/apibase.h"
#include "platform/apikey.h"
#include "platform/apirequest.h"
#include "platform/httpexchange.h"

#include <QPointer>

namespace texts = vehicledata::texts;
using vehicledata::answers::compactJson;

// For an invalid response the fixed wording wins and the stored text is ignored.
QString VehicleStoreError::description() const {
  return kind == Kind::invalidResponse ? texts::invalidResponse() : text;
}

VehicleStore::BusyHold::BusyHold(VehicleStore *store, BusyFlag flag)
    : m_store(store), m_flag(flag) {
  // Raises the flag at once. Without a store or a flag the hold does nothing, which serves
  // operations that name no busy flag.
  if (m_store && m_flag) (m_store->*m_flag)(true);
}

// The source loses its flag, so one raise is matched by one lowering. Had both kept it, the flag
// would drop while the operation still ran.
VehicleStore::BusyHold::BusyHold(BusyHold &&other) noexcept
    : m_store(std::move(other.m_store)), m_flag(std::exchange(other.m_flag, nullptr)) {}

VehicleStore::BusyHold &VehicleStore::BusyHold::operator=(BusyHold &&other) noexcept {
  // Moving a hold onto itself must change nothing; without this test, release would lower the flag
  // and the hold would be lost.
  if (this != &other) {
    // The hold gives up its own flag before taking over the other, or the old flag would stay
    // raised for good.
    release();
    m_store = std::move(other.m_store);
    m_flag = std::exchange(other.m_flag, nullptr);
  }
  return *this;
}

void VehicleStore::BusyHold::release() {
  if (m_store && m_flag) (m_store->*m_flag)(false);
  // Makes a second release harmless.
  m_flag = nullptr;
}

void VehicleStore::Operation::setJson(const QJsonObject &object) {
  body = compactJson(object);
  contentType = vehicledata::requests::kJson;
}

void VehicleStore::Operation::setMultipart(const QList<QPair<QString, QString>> &fields,
                                           const QString &fileField, const QString &fileName,
                                           const QString &mimeType, const QByteArray &bytes) {
  // One boundary must serve both the header and the body, since the receiver splits the body by
  // the boundary named in the header.
  const QString boundary = makeMultipartBoundary();
  contentType = QByteArray("multipart/form-data; boundary=") + boundary.toUtf8();
  body = makeMultipartBody(boundary, fields, fileField, fileName, mimeType, bytes);
}

VehicleStore::Operation VehicleStore::operation(QByteArray verb, QString path, Millis timeout,
                                                MessageSetter message, BusyFlag busy) {
  Operation made;
  made.verb = std::move(verb);
  made.path = std::move(path);
  made.timeout = timeout;
  // Without a setter, report stays empty. run calls report without testing it, so such an
  // operation needs a report of its own before it is run.
  if (message)
    made.report = [this, message](std::optional<QString> text) {
      (this->*message)(std::move(text));
    };
  made.busy = busy;
  return made;
}

VehicleStore::Operation VehicleStore::fileUpload(QString path, QString subject,
                                                 const QList<QPair<QString, QString>> &fields,
                                                 const QString &fileField, const QString &fileName,
                                                 const QString &mimeType,
                                                 const QByteArray &fileBytes) {
  using namespace std::chrono_literals;
  Operation upload =
      operation(vehicledata::requests::kPost, std::move(path), 45s, &VehicleStore::setDocumentError,
                &VehicleStore::holdDocumentProcessing);
  // The file is the caller's, alive until the operation has run.
  upload.checkInput = [&fileBytes, subject] { return uploadFileProblem(fileBytes, subject); };
  // The form is built before the file has been checked. An empty or oversized file therefore gets
  // a body too, but run refuses it before sending.
  upload.setMultipart(fields, fileField, fileName, mimeType, fileBytes);
  return upload;
}

// A result without an answer means one of three things: the request was refused and reported here,
// the store was destroyed, or a newer load overtook this one. Callers must then leave without
// touching the store.
QCoro::Task<VehicleStore::Sent> VehicleStore::run(Operation operation) {
  // The store guard: a plain QObject checks a QPointer to itself after every co_await (a
  // widget checks the result's ownerGone instead).
  QPointer<VehicleStore> self(this);
  // Drawn before the checks, so even a load refused for a missing key makes an older one still
  // under way obsolete.
  const auto ticket = operation.tickets ? operation.tickets->draw() : LoadTickets::Ticket{0};
  const QString key = currentAPIKey();
  // The checks run in a fixed order of key, input and URL, and the first problem is the one
  // reported. Up to here no busy flag has been raised.
  if (operation.checksKey && key.isEmpty()) {
    operation.report(platform::apiRequestProblemText(platform::ApiRequestProblem::missingAPIKey));
    co_return Sent{};
  }
  if (operation.checkInput) {
    if (auto problem = operation.checkInput()) {
      operation.report(std::move(problem));
      co_return Sent{};
    }
  }
  const auto url = platform::apiUrlOnHost(operation.path);
  if (!url) {
    operation.report(platform::apiRequestProblemText(platform::ApiRequestProblem::invalidURL));
    co_return Sent{};
  }
  Sent sent;
  // The hold travels to the caller inside Sent. The flag therefore stays raised after run returns,
  // for instance during a reload, as long as the caller keeps the result.
  sent.busy = BusyHold(this, operation.busy);
  if (operation.clearsMessage) operation.report(std::nullopt);

  platform::HttpRequest request;
  request.verb = operation.verb;
  request.url = *url;
  request.timeout = operation.timeout;
  request.apiKey = key;
  request.accept = operation.accept;
  request.body = std::move(operation.body);
  request.contentType = operation.contentType;
  request.answerLimit = operation.answerLimit;
  request.alwaysNetwork = operation.alwaysNetwork;
  platform::HttpResult result = co_await platform::send(m_network, std::move(request), this);
  // Must come before the ticket test, because the tickets belong to the store and are gone with
  // it.
  if (!self) co_return std::move(sent);
  if (operation.tickets && !operation.tickets->isNewest(ticket)) co_return std::move(sent);
  sent.answer = std::move(result);
  co_return std::move(sent);
}

QCoro::Task<std::optional<qint64>> VehicleStore::createRecord(QString path, QJsonObject body,
                                                              MessageSetter message,
                                                              QString unreachable,
                                                              CreatedID createdID) {
  using namespace std::chrono_literals;
  // Raises the loading flag but reports through the caller's setter. That setter must not be null,
  // as it is also called directly below when the answer cannot be used.
  Operation create = operation(vehicledata::requests::kPost, std::move(path), 15s, message,
                               &VehicleStore::holdLoading);
  create.setJson(body);
  const Sent sent = co_await run(std::move(create));
  if (!sent.answer) co_return std::nullopt;
  const auto id = vehicledata::answers::decodedAnswer(*sent.answer, createdID, unreachable,
                                                      texts::unreadableAnswer());
  if (!id) {
    (this->*message)(id.error());
    co_return std::nullopt;
  }
  co_return *id;
}

// Runs the requested reloads one after another, and a failed one does not stop the next. False
// means only that the store was destroyed while waiting; failures show in the messages alone.
QCoro::Task<bool> VehicleStore::reloadAfter(Reload reload) {
  QPointer<VehicleStore> self(this);
  if (reload.vehicles) {
    co_await loadVehicles(); // a failed reload keeps its own message
    if (!self) co_return false;
  }
  if (reload.documentsOf) {
    co_await loadVehicleDocuments(*reload.documentsOf);
    if (!self) co_return false;
  }
  if (reload.serviceHistoryOf) {
    co_await loadServiceHistory(*reload.serviceHistoryOf);
    if (!self) co_return false;
  }
  if (reload.tiresOf) {
    co_await loadTireRecords(*reload.tiresOf);
    if (!self) co_return false;
  }
  co_return true;
}

QCoro::Task<bool> VehicleStore::reloadVehicles() {
  Reload reload;
  reload.vehicles = true;
  // True therefore says that the store still exists, not that the vehicles were loaded.
  return reloadAfter(reload);
}

std::optional<QString> VehicleStore::uploadFileProblem(const QByteArray &fileBytes,
                                                       const QString &label) {
  // The label appears only in the message for a file that is too large; a file of exactly
  // kMaxUploadBytes is accepted.
  if (fileBytes.isEmpty()) return texts::emptyFile();
  if (fileBytes.size() > kMaxUploadBytes) return texts::tooLarge(label);
  return std::nullopt;
}

bool VehicleStore::validateUploadFile(const QByteArray &fileBytes, const QString &label) {
  const auto problem = uploadFileProblem(fileBytes, label);
  // Sets the document message on a problem but leaves an older message in place when the file
  // passes.
  if (problem) setDocumentError(problem);
  return !problem;
}
