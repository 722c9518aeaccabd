/*
 * Decodes locations from JSON, and checks and writes the inputs of the location form and the staff
 * form. An edit starts with aus(), which fills the input from a stored record; meldungen() then
 * lists what is wrong, and json() builds the body from trimmed texts. json() checks nothing
 * itself, so the caller has to look at meldungen() or fehler() first. The texts from rohwert()
 * serve both directions, written by json() and matched again when a kind is decoded.
 */
#include "tools/model/standort.h"

#include "tools/model/fieldreader.h"
#include "tools/model/notizfeld.h"

// A new kind has to be added here by hand, and also to the array in standortArtFromJson() and to
// the three switches below.
QList<StandortArt> alleStandortArten() {
  return {StandortArt::lager, StandortArt::fahrzeug, StandortArt::baustelle, StandortArt::werkstatt,
          StandortArt::sonstiges};
}

// These texts are the JSON form of a kind, so changing one alters both what is sent and what can
// be decoded. The labels in standortart::titel() can change freely.
QString rohwert(StandortArt art) {
  switch (art) {
  case StandortArt::lager:
    return QStringLiteral("lager");
  case StandortArt::fahrzeug:
    return QStringLiteral("fahrzeug");
  case StandortArt::baustelle:
    return QStringLiteral("baustelle");
  case StandortArt::werkstatt:
    return QStringLiteral("werkstatt");
  case StandortArt::sonstiges:
    return QStringLiteral("sonstiges");
  }
  // Reached only by a value outside the enum. With no default branch in the switch, a compiler can
  // warn when a new kind is left out.
  return {};
}

namespace standortart {

QString titel(StandortArt art) {
  switch (art) {
  case StandortArt::lager:
    return QStringLiteral("Lager");
  case StandortArt::fahrzeug:
    return QStringLiteral("Fahrzeug");
  case StandortArt::baustelle:
    return QStringLiteral("Baustelle");
  case StandortArt::werkstatt:
    return QStringLiteral("Werkstatt");
  case StandortArt::sonstiges:
    return QStringLiteral("Sonstiges");
  }
  return {};
}

QString symbol(StandortArt art) {
  switch (art) {
  case StandortArt::lager:
    return QStringLiteral("shippingbox");
  case StandortArt::fahrzeug:
    return QStringLiteral("car");
  case StandortArt::baustelle:
    return QStringLiteral("hammer");
  case StandortArt::werkstatt:
    return QStringLiteral("wrench.and.screwdriver");
  case StandortArt::sonstiges:
    return QStringLiteral("mappin.and.ellipse");
  }
  return {};
}

} // namespace standortart

bool enthaeltSteuerzeichen(const QString &text) {
  // Works on whole code points, because a character beyond U+FFFF is two surrogates in a QString
  // and neither half has the character's own category. The zero-width joiner U+200D is a format
  // character, so an emoji sequence joined with it also counts as a hit.
  for (const char32_t scalar : text.toUcs4()) {
    const auto kategorie = QChar::category(scalar);
    if (kategorie == QChar::Other_Control || kategorie == QChar::Other_Format) return true;
  }
  return false;
}

Decoded<StandortArt> standortArtFromJson(const QJsonValue &value, const QStringList &path) {
  static const StandortArt cases[] = {StandortArt::lager, StandortArt::fahrzeug,
                                      StandortArt::baustelle, StandortArt::werkstatt,
                                      StandortArt::sonstiges};
  return enumFromJson(value, path, cases, [](StandortArt a) { return rohwert(a); });
}

Decoded<Standort> Standort::fromJson(const QJsonValue &value, const QStringList &path) {
  // The reads below are not checked one by one; whether decoding succeeded is settled by
  // r.result(s) at the end, so `s` must not be used before that.
  FieldReader r = FieldReader::of(value, path);
  Standort s;
  s.id = r.integer(QStringLiteral("id"));
  s.name = r.text(QStringLiteral("name"));
  s.art = r.value<StandortArt>(QStringLiteral("art"), standortArtFromJson);
  s.adresse = r.optText(QStringLiteral("adresse"));
  s.notiz = r.optText(QStringLiteral("notiz"));
  s.aktiv = r.flag(QStringLiteral("aktiv"));
  s.werkzeugAnzahl = r.integer(QStringLiteral("werkzeug_anzahl"));
  return r.result(s);
}

// A missing address or note becomes an empty text here and json() sends it as one, so the
// difference between absent and empty does not survive an edit.
StandortEingabe StandortEingabe::aus(const Standort &standort) {
  return {standort.name, standort.art, standort.adresse.value_or(QString()),
          standort.notiz.value_or(QString())};
}

// The checks do not stop at the first hit, and one field can get several messages: a name of 121
// letters with a tab in the middle gets both the length and the control character message. The
// length is measured on the trimmed text, which is the one json() sends.
QList<FeldMeldung<StandortEingabe::Feld>> StandortEingabe::meldungen() const {
  QList<FeldMeldung<Feld>> meldungen;
  const QString trimmedName = getrimmt(name);
  if (trimmedName.isEmpty())
    meldungen.append({Feld::name, QStringLiteral("Bitte einen Namen eingeben.")});
  // The limit itself is allowed: 120 characters pass, 121 do not.
  if (sichtbareZeichen(trimmedName) > 120)
    meldungen.append(
        {Feld::name, QStringLiteral("Der Name darf höchstens 120 Zeichen lang sein.")});
  if (sichtbareZeichen(getrimmt(adresse)) > 190)
    meldungen.append(
        {Feld::adresse, QStringLiteral("Die Adresse darf höchstens 190 Zeichen lang sein.")});
  // The note gets no control character check, unlike name and address, so line breaks inside it
  // are accepted.
  if (notizZuLang(notiz))
    meldungen.append(
        {Feld::notiz, QStringLiteral("Die Notiz darf höchstens 500 Zeichen lang sein.")});
  // Name and address are checked as typed: a line break at either end is refused too.
  if (enthaeltSteuerzeichen(name))
    meldungen.append(
        {Feld::name,
         QStringLiteral("Name darf keine Zeilenumbrüche oder Steuerzeichen enthalten.")});
  if (enthaeltSteuerzeichen(adresse))
    meldungen.append({Feld::adresse, QStringLiteral("Adresse darf keine Zeilenumbrüche oder "
                                                    "Steuerzeichen enthalten.")});
  return meldungen;
}

QStringList StandortEingabe::fehler() const {
  return meldungsTexte(meldungen());
}

QJsonObject StandortEingabe::json() const {
  return {{QStringLiteral("name"), getrimmt(name)},
          {QStringLiteral("art"), rohwert(art)},
          {QStringLiteral("adresse"), getrimmt(adresse)},
          {QStringLiteral("notiz"), getrimmt(notiz)}};
}

// First and last name fall back separately: a stored `vorname` is kept even when only `nachname`
// has to come from the split.
MitarbeiterEingabe MitarbeiterEingabe::aus(const Mitarbeiter &person) {
  // One split at the first space after any leading spaces; the rest, spaces and all, is the
  // second part.
  QStringList teile;
  const QString name = person.name;
  qsizetype anfang = 0;
  while (anfang < name.size() && name.at(anfang) == QLatin1Char(' '))
    ++anfang;
  // An empty name, or one made of spaces alone, leaves `teile` empty, and both parts then fall
  // back to empty texts.
  if (anfang < name.size()) {
    const qsizetype leer = name.indexOf(QLatin1Char(' '), anfang);
    if (leer < 0) {
      teile << name.mid(anfang);
    } else {
      // "  Anna Maria Berg" has its start at index 2 and the next space at 6, which gives "Anna"
      // and the rest "Maria Berg".
      teile << name.mid(anfang, leer - anfang);
      const QString rest = name.mid(leer + 1);
      if (!rest.isEmpty()) teile << rest;
    }
  }
  // value() returns an empty text for an index the list does not have, so a one-word name needs no
  // special case. value_or() steps in only for a missing part; one that is present but empty stays
  // empty.
  return {person.vorname.value_or(teile.value(0)), person.nachname.value_or(teile.value(1)),
          person.personalnummer.value_or(QString())};
}

QList<FeldMeldung<MitarbeiterEingabe::Feld>> MitarbeiterEingabe::meldungen() const {
  // One row per field. `text` points into this object, so the table is only good for the duration
  // of the call.
  struct Regel {
    Feld feld;
    const QString *text;
    const char *label;
    qsizetype grenze;
    bool pflicht;
  };
  // The row order is the message order: everything about the first name comes before anything
  // about the last name. Only the personnel number may be empty.
  const Regel regeln[] = {{Feld::vorname, &vorname, "Vorname", 120, true},
                          {Feld::nachname, &nachname, "Nachname", 120, true},
                          {Feld::personalnummer, &personalnummer, "Personalnummer", 50, false}};
  QList<FeldMeldung<Feld>> meldungen;
  for (const Regel &regel : regeln) {
    const QString text = getrimmt(*regel.text);
    const QString label = QString::fromUtf8(regel.label);
    if (regel.pflicht && text.isEmpty())
      meldungen.append({regel.feld, label + QStringLiteral(" wird benötigt.")});
    if (sichtbareZeichen(text) > regel.grenze)
      meldungen.append(
          {regel.feld,
           label + QStringLiteral(" darf höchstens %1 Zeichen lang sein.").arg(regel.grenze)});
    // Tests the trimmed text, the one json() sends, whereas StandortEingabe tests name and address
    // as typed.
    if (enthaeltSteuerzeichen(text))
      meldungen.append({regel.feld, label + QStringLiteral(" enthält unzulässige Zeichen.")});
  }
  return meldungen;
}

QStringList MitarbeiterEingabe::fehler() const {
  return meldungsTexte(meldungen());
}

QJsonObject MitarbeiterEingabe::json() const {
  return {{QStringLiteral("vorname"), getrimmt(vorname)},
          {QStringLiteral("nachname"), getrimmt(nachname)},
          {QStringLiteral("personalnummer"), getrimmt(personalnummer)}};
}
