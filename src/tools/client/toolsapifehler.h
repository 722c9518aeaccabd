#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Every failure of a tools request, with its German text for the user.
struct ToolsAPIFehler {
  enum class Art {
    anmeldungFehlgeschlagen,
    bildAbgelehnt,
    eingabeAbgelehnt,
    serverfehler,
    nichtKonfiguriert,
    nichtAngemeldet,
    keineBerechtigung,
    nichtGefunden,
    kofferNichtGefunden,
    keineVerbindung,
  };

  Art art = Art::keineVerbindung;
  QString text;   // the payload of the three text cases
  int status = 0; // the payload of `serverfehler`
  // Of `nichtAngemeldet` from a request: a digest of the token it was sent with (of the empty
  // text when it had none), so that the session can tell a refusal of its current token from a
  // late one for a token replaced since. Only a digest: pages keep errors, never tokens.
  QByteArray tokenDigest;

  static ToolsAPIFehler anmeldungFehlgeschlagen(QString text) {
    return {Art::anmeldungFehlgeschlagen, std::move(text), 0, {}};
  }
  static ToolsAPIFehler bildAbgelehnt(QString text) {
    return {Art::bildAbgelehnt, std::move(text), 0, {}};
  }
  static ToolsAPIFehler eingabeAbgelehnt(QString text) {
    return {Art::eingabeAbgelehnt, std::move(text), 0, {}};
  }
  static ToolsAPIFehler serverfehler(int status) { return {Art::serverfehler, {}, status, {}}; }
  static ToolsAPIFehler nur(Art art) { return {art, {}, 0, {}}; }
  // A request sent with `token` (or without one) found no valid sign-in.
  static ToolsAPIFehler unauthorized(const std::optional<QString> &token) {
    return {Art::nichtAngemeldet, {}, 0, digest(token)};
  }
  static QByteArray digest(const std::optional<QString> &token);

  QString meldung() const;

  bool operator==(const ToolsAPIFehler &) const = default;
};
