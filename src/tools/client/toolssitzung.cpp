/*
 * Finds the tools token for a request and keeps the module's own token and the device id.
 * toolsToken() asks an installed provider and then never falls back to the secret store; without a
 * provider it reads the stored token entry. Entry names contain the API host, so tokens of
 * different hosts are kept apart.
 */
#include "tools/client/toolssitzung.h"

#include "platform/apibase.h"
#include "platform/secretstore.h"
#include "platform/tokenkinds.h"

#include <QSettings>
#include <QUrl>
#include <QUuid>

namespace ToolsSitzung {
namespace {

// One function object for the whole process. An empty one means that no provider is installed, so
// setting an empty provider brings the stored token back into use.
TokenAnbieter &anbieter() {
  static TokenAnbieter installed;
  return installed;
}

} // namespace

void setTokenAnbieter(TokenAnbieter neuerAnbieter) {
  anbieter() = std::move(neuerAnbieter);
}

bool hatTokenAnbieter() {
  return static_cast<bool>(anbieter());
}

bool istToolsToken(const QString &text) {
  return text.startsWith(platform::kToolsTokenPrefix) &&
         text.size() > platform::kToolsTokenPrefix.size();
}

QString schluesselbundDienst() {
  return QStringLiteral("de.telmokar.tools");
}

QString serverName() {
  const QUrl url(platform::apiBaseUrl());
  const QString host = url.host(QUrl::FullyEncoded);
  return url.isValid() && !host.isEmpty() ? host : QStringLiteral("ohne-server");
}

QString schluesselbundKonto(Eintrag eintrag) {
  // The host "beispiel" gives "Kontotoken@beispiel". Entries already stored are no longer found
  // once a prefix or the host changes.
  return (eintrag == Eintrag::token ? QStringLiteral("Kontotoken@")
                                    : QStringLiteral("Kontotoken-FaceID@")) +
         serverName();
}

std::optional<QString> schluesselbundLesen(Eintrag eintrag) {
  const auto text =
      platform::secretstore::read(schluesselbundDienst(), schluesselbundKonto(eintrag));
  if (!text || text->isEmpty()) return std::nullopt;
  return text;
}

bool tokenSpeichern(const QString &token) {
  if (!istToolsToken(token)) return false;
  // Both entries go before the write, so that a faceID entry of an earlier token does not stay
  // beside the new one. The check above comes first, so a rejected text leaves the stored entries
  // alone.
  tokenLoeschen();
  return platform::secretstore::write(schluesselbundDienst(), schluesselbundKonto(Eintrag::token),
                                      token);
}

void tokenLoeschen() {
  platform::secretstore::remove(schluesselbundDienst(), schluesselbundKonto(Eintrag::token));
  platform::secretstore::remove(schluesselbundDienst(), schluesselbundKonto(Eintrag::faceID));
}

QString geraeteID() {
  const QString key = QStringLiteral("de.telmokar.tools.geraeteID");
  QSettings settings;
  const QString stored = settings.value(key).toString();
  if (!stored.isEmpty()) return stored;
  // Later calls return the stored text as it is, so a change of this format reaches only
  // installations without an id.
  const QString created = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  settings.setValue(key, created);
  return created;
}

} // namespace ToolsSitzung

std::optional<QString> toolsToken() {
  using namespace ToolsSitzung;
  if (hatTokenAnbieter()) {
    const auto text = anbieter()();
    if (text && istToolsToken(*text)) return text;
    // A provider without a usable token means signed out; the stored entries are neither read nor
    // deleted.
    return std::nullopt;
  }
  const auto stored = schluesselbundLesen(Eintrag::token);
  if (!stored) return std::nullopt;
  if (istToolsToken(*stored)) return stored;
  // A text of another kind can never serve as a tools token, so it is removed, together with the
  // faceID entry.
  tokenLoeschen();
  return std::nullopt;
}
