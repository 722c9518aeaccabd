/*
 * Fetches the damage reports and sends changes to single reports, as coroutines over one network
 * access. A request is first prepared and then awaited, and its result is sorted into no HTTP
 * answer, an HTTP error or success. A status change and a deletion share sendChange and differ
 * only in verb, body and wording; on success they go through reloadAfterChange back into
 * loadDamages. The loading flag admits one load at a time, and a second flag remembers that
 * another one is due. After an await the code checks that the store still exists before it touches
 * a member.
 */
#include "dovid/damages/damagemanagementstore.h"

#include "platform/apirequest.h"
#include "platform/appnotifications.h"
#include "platform/httpexchange.h"
#include "platform/transporterrortext.h"

#include <QPointer>

using namespace std::chrono_literals;

namespace {

const QString kInvalidResponseText = QStringLiteral("Ungültige Serverantwort.");

bool isTransportFailure(const platform::HttpResult &result) {
  return result.transportError != QNetworkReply::NoError || result.timedOut || result.cancelled ||
         result.tooLarge;
}

// The timedOut flag wins over transportError, so a time-out is worded as one whatever error the
// transfer recorded.
QString transportText(const platform::HttpResult &result) {
  return transportErrorText(result.timedOut ? QNetworkReply::TimeoutError : result.transportError);
}

// A request that got no HTTP answer: `prefix` and the transfer's failure, or an invalid answer.
QString unansweredText(const platform::HttpResult &result, const QString &prefix) {
  return isTransportFailure(result) ? prefix + transportText(result) : kInvalidResponseText;
}

QString damagePath(qint64 id) {
  return QStringLiteral("/api/damages/") + QString::number(id);
}

// The request with key and time-out, or the text why it cannot be sent.
struct Prepared {
  // Either the request is set and `problem` is empty, or the request is missing and `problem`
  // holds the text to show.
  std::optional<platform::HttpRequest> request;
  QString problem;
};

Prepared prepare(const QByteArray &verb, const QString &path) {
  auto request = platform::apiRequest(verb, path, 15s);
  if (!request) return {std::nullopt, platform::apiRequestProblemText(request.error())};
  return {*request, {}};
}

} // namespace

DamageManagementStore::DamageManagementStore(QNetworkAccessManager &network, QObject *parent)
    : QObject(parent), m_network(network) {}

void DamageManagementStore::setErrorMessage(std::optional<QString> message) {
  if (m_errorMessage == message) return;
  m_errorMessage = std::move(message);
  Q_EMIT errorMessageChanged();
  Q_EMIT changed();
}

// Listeners hear only real transitions; the flag is set before the signals, so a slot that asks
// isLoading() sees the new value.
void DamageManagementStore::setLoading(bool loading) {
  if (m_isLoading == loading) return;
  m_isLoading = loading;
  Q_EMIT isLoadingChanged();
  Q_EMIT changed();
}

QCoro::Task<> DamageManagementStore::loadDamages() {
  if (m_isLoading) co_return;
  // The store can be destroyed while the coroutine is suspended; this pointer then turns null,
  // whereas `this` would dangle.
  QPointer<DamageManagementStore> self(this);
  setLoading(true);
  setErrorMessage(std::nullopt);

  Prepared prepared = prepare(QByteArrayLiteral("GET"), QStringLiteral("/api/damages"));
  if (!prepared.request) {
    setErrorMessage(prepared.problem);
    // Without this reset the check at the top would turn away later loads.
    setLoading(false);
    co_return;
  }
  const platform::HttpResult result =
      co_await platform::send(m_network, std::move(*prepared.request), this);
  if (!self || result.ownerGone) co_return;

  const QString failed = QStringLiteral("Die Schadenmeldungen konnten nicht geladen werden: ");
  if (!result.isHttpAnswer()) {
    setErrorMessage(unansweredText(result, failed));
  } else if (!result.isSuccess()) {
    setErrorMessage(QStringLiteral("Schadenmeldungen konnten nicht geladen werden (HTTP %1).")
                        .arg(result.status));
  } else if (auto list = decodeDamageManagementEnvelope(result.body); !list) {
    setErrorMessage(failed + decodeErrorDescription(list.error()));
  } else {
    // The list is replaced only after the whole body has decoded, so a failed load keeps the
    // previous reports. The signals go out while isLoading() is still true.
    m_damages = std::move(*list);
    m_hasLoaded = true;
    Q_EMIT damagesChanged();
    Q_EMIT changed();
  }
  setLoading(false);

  // This runs after setLoading(false), because the nested call would otherwise return at its
  // loading check. The flag is cleared first, so one request for a reload leads to one further
  // load.
  if (m_reloadAfterLoad) {
    m_reloadAfterLoad = false;
    co_await loadDamages();
  }
}

// While a load runs, this only sets the flag and posts the notification without waiting; otherwise
// it awaits a fresh load first. The notification does not depend on whether that load succeeded.
QCoro::Task<> DamageManagementStore::reloadAfterChange() {
  QPointer<DamageManagementStore> self(this);
  if (m_isLoading) {
    m_reloadAfterLoad = true;
  } else {
    co_await loadDamages();
    if (!self) co_return;
  }
  AppNotifications::instance().post(notifications::kDamageStatusChanged);
}

QCoro::Task<bool> DamageManagementStore::updateStatus(qint64 damageID, QString status) {
  const QByteArray verb = QByteArrayLiteral("PATCH");
  const QJsonObject body{{QStringLiteral("status"), status}};
  const QString failure = QStringLiteral("Schadenstatus konnte nicht geändert werden");
  // Only 403 has its own wording here; a 500 gives "Schadenstatus konnte nicht geändert werden
  // (HTTP 500)."
  const auto refusal = [](int code) -> std::optional<QString> {
    if (code == 403) return QStringLiteral("Für diese Änderung fehlt die Berechtigung.");
    return std::nullopt;
  };
  co_return co_await sendChange(verb, damageID, body, failure, refusal);
}

QCoro::Task<bool> DamageManagementStore::deleteDamage(qint64 damageID) {
  const QByteArray verb = QByteArrayLiteral("DELETE");
  const QString failure = QStringLiteral("Schadenmeldung konnte nicht gelöscht werden");
  const auto refusal = [](int code) -> std::optional<QString> {
    if (code == 409)
      return QStringLiteral("Nur erledigte Schadenmeldungen können gelöscht werden.");
    if (code == 403) return QStringLiteral("Für das Löschen fehlt die Berechtigung.");
    return std::nullopt;
  };
  co_return co_await sendChange(verb, damageID, std::nullopt, failure, refusal);
}

// The parameters are taken by value, so they live in the coroutine's frame and stay valid across
// the awaits.
QCoro::Task<bool>
DamageManagementStore::sendChange(QByteArray verb, qint64 damageID, std::optional<QJsonObject> body,
                                  QString failure,
                                  std::function<std::optional<QString>(int)> refusalText) {
  QPointer<DamageManagementStore> self(this);
  setErrorMessage(std::nullopt);
  Prepared prepared = prepare(verb, damagePath(damageID));
  if (!prepared.request) {
    setErrorMessage(prepared.problem);
    co_return false;
  }
  if (body) prepared.request->withJson(*body);
  const platform::HttpResult result =
      co_await platform::send(m_network, std::move(*prepared.request), this);
  if (!self || result.ownerGone) co_return false;

  if (!result.isHttpAnswer()) {
    setErrorMessage(unansweredText(result, failure + QStringLiteral(": ")));
    co_return false;
  }
  if (result.isSuccess()) {
    co_await reloadAfterChange();
    // True means the service accepted the change, even if the reload failed and left its own text
    // in errorMessage. It is false if the store was destroyed during the reload.
    co_return static_cast<bool>(self);
  }
  setErrorMessage(refusalText(result.status)
                      .value_or(failure + QStringLiteral(" (HTTP %1).").arg(result.status)));
  co_return false;
}
