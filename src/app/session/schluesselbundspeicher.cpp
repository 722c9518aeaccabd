/*
 * Keeps the tools token and the account context as items of the secret store, and passes the fleet
 * key on to the application-wide key functions. Reading and writing treat an empty text and a
 * missing one alike, as no value. The context is one item of compact JSON text.
 */
#include "app/session/schluesselbundspeicher.h"

#include "platform/apibase.h"
#include "platform/apikey.h"
#include "platform/secretstore.h"

#include <QJsonDocument>
#include <QUrl>

SchluesselbundSpeicher::SchluesselbundSpeicher(QString dienst, QString server)
    : m_dienst(std::move(dienst)), m_server(std::move(server)) {}

QString SchluesselbundSpeicher::serverKennung() {
  return serverKennung(platform::apiBaseUrl());
}

QString SchluesselbundSpeicher::serverKennung(const QString &baseUrl) {
  const QUrl url(baseUrl);
  const QString host = url.host(QUrl::FullyEncoded);
  // Scheme, port and path do not count, so two servers on one host share their items. An address
  // written without a scheme has no host for QUrl and ends up here.
  if (!url.isValid() || host.isEmpty()) return QStringLiteral("ohne-server");
  return host;
}

std::optional<QString> SchluesselbundSpeicher::lesen(const QString &account) const {
  const auto text = platform::secretstore::read(m_dienst, account);
  if (!text || text->isEmpty()) return std::nullopt;
  return text;
}

bool SchluesselbundSpeicher::schreiben(const QString &account,
                                       const std::optional<QString> &value) {
  if (!value || value->isEmpty()) {
    platform::secretstore::remove(m_dienst, account);
    return true;
  }
  return platform::secretstore::write(m_dienst, account, *value);
}

std::optional<QString> SchluesselbundSpeicher::fleetSchluessel() const {
  const QString key = currentAPIKey().trimmed();
  // A key made of spaces only is empty after trimming and counts as none.
  if (key.isEmpty()) return std::nullopt;
  return key;
}

bool SchluesselbundSpeicher::setFleetSchluessel(const std::optional<QString> &key) {
  // No key is passed on as an empty text, the same call LoginGate uses to remove it.
  return storeAPIKey(key.value_or(QString()));
}

std::optional<QString> SchluesselbundSpeicher::toolsToken() const {
  return lesen(toolsTokenAccount());
}

bool SchluesselbundSpeicher::setToolsToken(const std::optional<QString> &token) {
  return schreiben(toolsTokenAccount(), token);
}

std::optional<VerwaltungsKontext> SchluesselbundSpeicher::kontext() const {
  const auto text = lesen(kontextAccount());
  if (!text) return std::nullopt;
  const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
  // Damaged text reads as no context, and the next sign-in then wipes the local data as it would
  // for another account.
  if (!document.isObject()) return std::nullopt;
  return VerwaltungsKontext::fromJson(document.object());
}

bool SchluesselbundSpeicher::setKontext(const std::optional<VerwaltungsKontext> &kontext) {
  if (!kontext) return schreiben(kontextAccount(), std::nullopt);
  const QString json =
      QString::fromUtf8(QJsonDocument(kontext->toJson()).toJson(QJsonDocument::Compact));
  return schreiben(kontextAccount(), json);
}

void SchluesselbundSpeicher::allesLoeschen() {
  setFleetSchluessel(std::nullopt);
  platform::secretstore::remove(m_dienst, toolsTokenAccount());
  platform::secretstore::remove(m_dienst, kontextAccount());
}
