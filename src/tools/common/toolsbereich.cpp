/*
 * Holds the fixed data of the Tools sections in one static table and works out which of them an
 * account sees. Raw value, title and symbol come from the table, looked up by enum value. The
 * sidebar's grouping is written out separately in `gruppen`, and `sichtbar` flattens it, so a new
 * section needs an entry in both places.
 */
#include "tools/common/toolsbereich.h"

namespace toolsbereich {
namespace {

struct Eintrag {
  ToolsBereich bereich;
  // Read as Latin-1, like `symbol`, so both must stay ASCII.
  const char *rohwert;
  // Read as UTF-8, since titles contain umlauts.
  const char *titel;
  const char *symbol;
};

const QList<Eintrag> &tabelle() {
  static const QList<Eintrag> eintraege{
      {ToolsBereich::dashboard, "dashboard", "Dashboard", "square.grid.2x2"},
      {ToolsBereich::werkzeuge, "werkzeuge", "Werkzeuge", "wrench.and.screwdriver"},
      {ToolsBereich::koffer, "koffer", "Koffer", "case"},
      {ToolsBereich::standorte, "standorte", "Standorte", "mappin.and.ellipse"},
      {ToolsBereich::ausgabe, "ausgabe", "Ausgabe/Rückgabe", "arrow.left.arrow.right"},
      {ToolsBereich::mitarbeiter, "mitarbeiter", "Mitarbeiter", "person.2"},
      {ToolsBereich::wartung, "wartung", "Wartung & Prüfungen", "checkmark.seal"},
      {ToolsBereich::schaeden, "schaeden", "Schäden & Mängel", "exclamationmark.triangle"},
      {ToolsBereich::beacons, "beacons", "Beacon-Überwachung", "dot.radiowaves.left.and.right"},
      {ToolsBereich::berichte, "berichte", "Berichte & Kosten", "chart.bar.xaxis"},
      {ToolsBereich::archiv, "archiv", "Archiv", "archivebox"},
      {ToolsBereich::einstellungen, "einstellungen", "Einstellungen", "gearshape"},
  };
  return eintraege;
}

// The enum value is the row index, so the table must keep the enum's order: `ausgabe` has the
// value 4 and stands in the fifth row. A row out of place would give a section another one's
// texts.
const Eintrag &eintrag(ToolsBereich bereich) {
  return tabelle().at(static_cast<int>(bereich));
}

} // namespace

const QList<ToolsBereich> &alle() {
  // Built from the table on the first call; later calls return the same list.
  static const QList<ToolsBereich> bereiche = [] {
    QList<ToolsBereich> liste;
    for (const Eintrag &e : tabelle())
      liste.append(e.bereich);
    return liste;
  }();
  return bereiche;
}

QString rohwert(ToolsBereich bereich) {
  return QString::fromLatin1(eintrag(bereich).rohwert);
}

std::optional<ToolsBereich> ausRohwert(const QString &text) {
  for (const Eintrag &e : tabelle())
    if (text == QLatin1String(e.rohwert)) return e.bereich;
  return std::nullopt;
}

QString titel(ToolsBereich bereich) {
  return QString::fromUtf8(eintrag(bereich).titel);
}

QString symbol(ToolsBereich bereich) {
  return QString::fromLatin1(eintrag(bereich).symbol);
}

QList<ToolsBereichGruppe> gruppen(const std::optional<QString> &kontoTyp) {
  // A missing account type does not count as private, so the staff section is then listed.
  const bool privat = kontoTyp && *kontoTyp == QStringLiteral("privat");
  // Appending step by step keeps the order: `ausgabe`, `wartung` for a private account, with
  // `mitarbeiter` between them for others.
  QList<ToolsBereich> verwaltung{ToolsBereich::ausgabe};
  if (!privat) verwaltung.append(ToolsBereich::mitarbeiter);
  verwaltung.append(ToolsBereich::wartung);
  return {
      {QStringLiteral("Übersicht"), {ToolsBereich::dashboard}},
      {QStringLiteral("Bestand"),
       {ToolsBereich::werkzeuge, ToolsBereich::koffer, ToolsBereich::standorte}},
      {QStringLiteral("Verwaltung"), verwaltung},
      {QStringLiteral("Kontrolle"), {ToolsBereich::schaeden, ToolsBereich::beacons}},
      {QStringLiteral("Auswertungen"), {ToolsBereich::berichte}},
      {QStringLiteral("System"), {ToolsBereich::archiv, ToolsBereich::einstellungen}},
  };
}

// Yields 11 sections for a private account and 12 otherwise.
QList<ToolsBereich> sichtbar(const std::optional<QString> &kontoTyp) {
  QList<ToolsBereich> bereiche;
  for (const ToolsBereichGruppe &gruppe : gruppen(kontoTyp))
    bereiche.append(gruppe.bereiche);
  return bereiche;
}

std::optional<QString> kontoTyp(const ToolsAnmeldung::Zustand &zustand) {
  // An account held in any state other than signed in is ignored.
  if (zustand.art != ToolsAnmeldung::Zustand::Art::angemeldet || !zustand.konto)
    return std::nullopt;
  return zustand.konto->kontoTyp;
}

bool istPrivat(const ToolsAnmeldung::Zustand &zustand) {
  // An empty optional equals no text, so a signed-out session is not private.
  return kontoTyp(zustand) == QStringLiteral("privat");
}

} // namespace toolsbereich
