#pragma once

#include <QString>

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

  static ToolsAPIFehler anmeldungFehlgeschlagen(QString text) {
    return {Art::anmeldungFehlgeschlagen, std::move(text), 0};
  }
  static ToolsAPIFehler bildAbgelehnt(QString text) {
    return {Art::bildAbgelehnt, std::move(text), 0};
  }
  static ToolsAPIFehler eingabeAbgelehnt(QString text) {
    return {Art::eingabeAbgelehnt, std::move(text), 0};
  }
  static ToolsAPIFehler serverfehler(int status) { return {Art::serverfehler, {}, status}; }
  static ToolsAPIFehler nur(Art art) { return {art, {}, 0}; }

  QString meldung() const;

  bool operator==(const ToolsAPIFehler &) const = default;
};
