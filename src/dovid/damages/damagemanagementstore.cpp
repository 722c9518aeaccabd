#include "dovid/damages/damagemanagementstore.h"

#include "platform/apirequest.h"
#include "platform/appnotifications.h"
#include "platform/httpexchange.h"
#include "platform/transporterrortext.h"

#include <QPointer>

using namespace std::chrono_literals;

namespace {

const QString kNoKeyText = QStringLiteral("Der API-Schlüssel wurde nicht gesetzt.");
const QString kBadUrlText = QStringLiteral("Die Serveradresse ist ungültig.");
const QString kInvalidResponseText = QStringLiteral("Ungültige Serverantwort.");

bool isTransportFailure(const platform::HttpResult &result) {
  return result.transportError != QNetworkReply::NoError || result.timedOut || result.cancelled ||
         result.tooLarge;
}

QString transportText(const platform::HttpResult &result) {
  return transportErrorText(result.timedOut ? QNetworkReply::TimeoutError : result.transportError);
}

QString damagePath(qint64 id) {
  return QStringLiteral("/api/damages/") + QString::number(id);
}

// The request with key and time-out, or the text why it cannot be sent.
struct Prepared {
  std::optional<platform::HttpRequest> request;
  QString problem;
};

Prepared prepare(const QByteArray &verb, const QString &path) {
  auto request = platform::apiRequest(verb, path, 15s);
  if (!request)
    return {std::nullopt, request.error() == platform::ApiRequestProblem::missingAPIKey
                              ? kNoKeyText
                              : kBadUrlText};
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

void DamageManagementStore::setLoading(bool loading) {
  if (m_isLoading == loading) return;
  m_isLoading = loading;
  Q_EMIT isLoadingChanged();
  Q_EMIT changed();
}

QCoro::Task<> DamageManagementStore::loadDamages() {
  if (m_isLoading) co_return;
  QPointer<DamageManagementStore> self(this);
  setLoading(true);
  setErrorMessage(std::nullopt);

  Prepared prepared = prepare(QByteArrayLiteral("GET"), QStringLiteral("/api/damages"));
  if (!prepared.request) {
    setErrorMessage(prepared.problem);
    setLoading(false);
    co_return;
  }
  const platform::HttpResult result =
      co_await platform::send(m_network, std::move(*prepared.request), this);
  if (!self || result.ownerGone) co_return;

  const QString failed = QStringLiteral("Die Schadenmeldungen konnten nicht geladen werden: ");
  if (!result.isHttpAnswer()) {
    setErrorMessage(isTransportFailure(result) ? failed + transportText(result)
                                               : kInvalidResponseText);
  } else if (!result.isSuccess()) {
    setErrorMessage(QStringLiteral("Schadenmeldungen konnten nicht geladen werden (HTTP %1).")
                        .arg(result.status));
  } else if (auto list = decodeDamageManagementEnvelope(result.body); !list) {
    setErrorMessage(failed + decodeErrorDescription(list.error()));
  } else {
    m_damages = std::move(*list);
    m_hasLoaded = true;
    Q_EMIT damagesChanged();
    Q_EMIT changed();
  }
  setLoading(false);

  if (m_reloadAfterLoad) {
    m_reloadAfterLoad = false;
    co_await loadDamages();
  }
}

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
  QPointer<DamageManagementStore> self(this);
  setErrorMessage(std::nullopt);
  Prepared prepared = prepare(QByteArrayLiteral("PATCH"), damagePath(damageID));
  if (!prepared.request) {
    setErrorMessage(prepared.problem);
    co_return false;
  }
  prepared.request->withJson(QJsonObject{{QStringLiteral("status"), status}});
  const platform::HttpResult result =
      co_await platform::send(m_network, std::move(*prepared.request), this);
  if (!self || result.ownerGone) co_return false;

  if (!result.isHttpAnswer()) {
    setErrorMessage(isTransportFailure(result)
                        ? QStringLiteral("Schadenstatus konnte nicht geändert werden: ") +
                              transportText(result)
                        : kInvalidResponseText);
    co_return false;
  }
  if (result.isSuccess()) {
    co_await reloadAfterChange();
    co_return static_cast<bool>(self);
  }
  if (result.status == 403)
    setErrorMessage(QStringLiteral("Für diese Änderung fehlt die Berechtigung."));
  else
    setErrorMessage(
        QStringLiteral("Schadenstatus konnte nicht geändert werden (HTTP %1).").arg(result.status));
  co_return false;
}

QCoro::Task<bool> DamageManagementStore::deleteDamage(qint64 damageID) {
  QPointer<DamageManagementStore> self(this);
  setErrorMessage(std::nullopt);
  Prepared prepared = prepare(QByteArrayLiteral("DELETE"), damagePath(damageID));
  if (!prepared.request) {
    setErrorMessage(prepared.problem);
    co_return false;
  }
  const platform::HttpResult result =
      co_await platform::send(m_network, std::move(*prepared.request), this);
  if (!self || result.ownerGone) co_return false;

  if (!result.isHttpAnswer()) {
    setErrorMessage(isTransportFailure(result)
                        ? QStringLiteral("Schadenmeldung konnte nicht gelöscht werden: ") +
                              transportText(result)
                        : kInvalidResponseText);
    co_return false;
  }
  if (result.isSuccess()) {
    co_await reloadAfterChange();
    co_return static_cast<bool>(self);
  }
  if (result.status == 409)
    setErrorMessage(QStringLiteral("Nur erledigte Schadenmeldungen können gelöscht werden."));
  else if (result.status == 403)
    setErrorMessage(QStringLiteral("Für das Löschen fehlt die Berechtigung."));
  else
    setErrorMessage(QStringLiteral("Schadenmeldung konnte nicht gelöscht werden (HTTP %1).")
                        .arg(result.status));
  co_return false;
}
