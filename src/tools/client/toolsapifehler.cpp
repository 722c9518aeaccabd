/*
 * Turns a failed tools request into the German sentence for the user and makes the digest by which
 * tokens are compared without being kept.
 */
#include "tools/client/toolsapifehler.h"

#include <QCryptographicHash>

QByteArray ToolsAPIFehler::digest(const std::optional<QString> &token) {
  // No token and an empty token give the same digest, so the two cannot be told apart later.
  return QCryptographicHash::hash(token.value_or(QString()).toUtf8(), QCryptographicHash::Sha256);
}

QString ToolsAPIFehler::meldung() const {
  switch (art) {
  case Art::anmeldungFehlgeschlagen:
  case Art::bildAbgelehnt:
  case Art::eingabeAbgelehnt:
    return text;
  case Art::serverfehler:
    // Only an answer that could not be read gives this with 200: no server error to the user.
    if (status == 200)
      return QStringLiteral("Die Antwort des Servers konnte nicht gelesen werden.");
    return QStringLiteral("Serverfehler (%1).").arg(status);
  case Art::nichtKonfiguriert:
    return QStringLiteral("Kein Server eingerichtet.");
  case Art::nichtAngemeldet:
    return QStringLiteral("Nicht angemeldet.");
  case Art::keineBerechtigung:
    return QStringLiteral("Keine Berechtigung für TELMOKAR Tools.");
  case Art::nichtGefunden:
    return QStringLiteral("Werkzeug nicht gefunden");
  case Art::kofferNichtGefunden:
    return QStringLiteral("Koffer nicht gefunden");
  case Art::keineVerbindung:
    return QStringLiteral("Keine Verbindung zum Server.");
  }
  // Reached only by a value outside the enumeration. The switch has no default label, so the
  // compiler can warn when a new Art lacks its case.
  return {};
}
