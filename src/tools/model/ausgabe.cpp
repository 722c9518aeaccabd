/*
 * Decodes employees and tool issues from JSON, maps the enumerations to and from their raw texts,
 * and checks and serialises the input for issuing one tool. Each record decoder opens a
 * FieldReader, reads its members one after another without checking in between, and lets result()
 * return either the record or the first error. The rohwert() functions are the single source of
 * the raw texts, because reading compares against them as well. On the input side fehler() lists
 * what is wrong and json() builds the request body; json() does not run the check itself.
 */
#include "tools/model/ausgabe.h"

#include "tools/model/fieldreader.h"
#include "tools/model/notizfeld.h"
#include "tools/model/serverdatum.h"

Decoded<Mitarbeiter> Mitarbeiter::fromJson(const QJsonValue &value, const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  Mitarbeiter m;
  m.id = r.integer(QStringLiteral("id"));
  m.name = r.text(QStringLiteral("name"));
  // The opt readers accept a missing or null member, but a value of the wrong type still fails the
  // whole employee.
  m.personalnummer = r.optText(QStringLiteral("personalnummer"));
  m.mitLogin = r.optFlag(QStringLiteral("mit_login"));
  m.aktiv = r.optFlag(QStringLiteral("aktiv"));
  m.vorname = r.optText(QStringLiteral("vorname"));
  m.nachname = r.optText(QStringLiteral("nachname"));
  return r.result(m);
}

Decoded<Ausgabe::Bezug> Ausgabe::Bezug::fromJson(const QJsonValue &value, const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  Bezug b;
  b.id = r.integer(QStringLiteral("id"));
  b.name = r.text(QStringLiteral("name"));
  return r.result(b);
}

Decoded<Ausgabe::Person> Ausgabe::Person::fromJson(const QJsonValue &value,
                                                   const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  Person p;
  p.id = r.integer(QStringLiteral("id"));
  p.name = r.text(QStringLiteral("name"));
  p.personalnummer = r.optText(QStringLiteral("personalnummer"));
  return r.result(p);
}

QString rohwert(Ausgabe::Status status) {
  switch (status) {
  case Ausgabe::Status::offen:
    return QStringLiteral("offen");
  case Ausgabe::Status::zurueckgegeben:
    return QStringLiteral("zurueckgegeben");
  case Ausgabe::Status::storniert:
    return QStringLiteral("storniert");
  }
  // Reached only by a value outside the enumerators. Without a default case, compilers can warn
  // when a new enumerator has no text here.
  return {};
}

Decoded<Ausgabe::Status> ausgabeStatusFromJson(const QJsonValue &value, const QStringList &path) {
  // Only statuses listed here can be read. A new one needs an entry here as well as in rohwert(),
  // or its text is rejected as unknown and the whole issue fails to decode.
  static const Ausgabe::Status cases[] = {Ausgabe::Status::offen, Ausgabe::Status::zurueckgegeben,
                                          Ausgabe::Status::storniert};
  return enumFromJson(value, path, cases, [](Ausgabe::Status s) { return rohwert(s); });
}

Decoded<Ausgabe> Ausgabe::fromJson(const QJsonValue &value, const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  Ausgabe a;
  a.id = r.integer(QStringLiteral("id"));
  a.status = r.value<Status>(QStringLiteral("status"), ausgabeStatusFromJson);
  // The nested decoder receives the path extended by the key, so a missing id in the tool is
  // reported at werkzeug, id.
  a.werkzeug = r.value<Bezug>(QStringLiteral("werkzeug"), Bezug::fromJson);
  a.mitarbeiter = r.value<Person>(QStringLiteral("mitarbeiter"), Person::fromJson);
  a.kofferAusgabeID = r.optInteger(QStringLiteral("koffer_ausgabe_id"));
  a.quelle = r.text(QStringLiteral("quelle"));
  // Times are taken over as plain text and not parsed, so a malformed date does not fail here.
  a.ausgegebenAm = r.text(QStringLiteral("ausgegeben_am"));
  a.ausgegebenVon = r.optText(QStringLiteral("ausgegeben_von"));
  a.faelligAm = r.optText(QStringLiteral("faellig_am"));
  a.ueberfaellig = r.flag(QStringLiteral("ueberfaellig"));
  a.zustandAusgabe = r.optText(QStringLiteral("zustand_ausgabe"));
  a.notizAusgabe = r.optText(QStringLiteral("notiz_ausgabe"));
  a.fehltGemeldetAm = r.optText(QStringLiteral("fehlt_gemeldet_am"));
  a.zurueckgegebenAm = r.optText(QStringLiteral("zurueckgegeben_am"));
  a.zustandRueckgabe = r.optText(QStringLiteral("zustand_rueckgabe"));
  return r.result(a);
}

QString rohwert(AusgabeFilter filter) {
  switch (filter) {
  case AusgabeFilter::offen:
    return QStringLiteral("offen");
  case AusgabeFilter::ueberfaellig:
    return QStringLiteral("ueberfaellig");
  case AusgabeFilter::abgeschlossen:
    return QStringLiteral("abgeschlossen");
  case AusgabeFilter::alle:
    return QStringLiteral("alle");
  }
  return {};
}

// werkzeugZustandAusText() searches this list, so a condition left out here is neither offered nor
// recognised.
QList<WerkzeugZustand> alleWerkzeugZustaende() {
  return {WerkzeugZustand::neu, WerkzeugZustand::gut, WerkzeugZustand::gebraucht,
          WerkzeugZustand::beschaedigt, WerkzeugZustand::defekt};
}

QString rohwert(WerkzeugZustand zustand) {
  switch (zustand) {
  case WerkzeugZustand::neu:
    return QStringLiteral("neu");
  case WerkzeugZustand::gut:
    return QStringLiteral("gut");
  case WerkzeugZustand::gebraucht:
    return QStringLiteral("gebraucht");
  case WerkzeugZustand::beschaedigt:
    return QStringLiteral("beschaedigt");
  case WerkzeugZustand::defekt:
    return QStringLiteral("defekt");
  }
  return {};
}

// The match is exact and case-sensitive: "gut" gives WerkzeugZustand::gut, while "Gut" or an empty
// text gives no value.
std::optional<WerkzeugZustand> werkzeugZustandAusText(const QString &text) {
  for (const WerkzeugZustand zustand : alleWerkzeugZustaende())
    if (rohwert(zustand) == text) return zustand;
  return std::nullopt;
}

QString meldung(AusgabeEingabe::Fehler fehler) {
  switch (fehler) {
  case AusgabeEingabe::Fehler::werkzeugFehlt:
    return QStringLiteral("Bitte ein Werkzeug wählen.");
  case AusgabeEingabe::Fehler::mitarbeiterFehlt:
    return QStringLiteral("Bitte einen Mitarbeiter wählen.");
  case AusgabeEingabe::Fehler::faelligVergangen:
    return QStringLiteral("Das Fälligkeitsdatum darf nicht in der Vergangenheit liegen.");
  case AusgabeEingabe::Fehler::notizZuLang:
    return QStringLiteral("Die Bemerkung darf höchstens 500 Zeichen lang sein.");
  }
  return {};
}

QString vorgangText(const QUuid &uuid) {
  return uuid.toString(QUuid::WithoutBraces).toLower();
}

// Collects every failed check instead of stopping at the first, so the list can hold several
// errors, in the order of the checks. An empty list means the input passed.
QList<AusgabeEingabe::Fehler> AusgabeEingabe::fehler(const QDateTime &heute) const {
  QList<Fehler> liste;
  if (!werkzeugID) liste << Fehler::werkzeugFehlt;
  if (!mitarbeiterID) liste << Fehler::mitarbeiterFehlt;
  // The two dates are compared as texts, which relies on serverDatumText() giving texts that sort
  // by date. The comparison is strict, so a due date with the same text as today passes. Without
  // mitFaelligkeit the date is ignored.
  if (mitFaelligkeit && serverDatumText(faelligAm) < serverDatumText(heute))
    liste << Fehler::faelligVergangen;
  if (notizZuLang(notiz)) liste << Fehler::notizZuLang;
  return liste;
}

QJsonObject AusgabeEingabe::json() const {
  // The key is taken from the input and not created here, so calling json() again on the same
  // input sends the same vorgang_id.
  QJsonObject body{{QStringLiteral("quelle"), QStringLiteral("manuell")},
                   {QStringLiteral("vorgang_id"), vorgangText(vorgangID)}};
  // Unset values are left out of the body rather than sent as null.
  if (werkzeugID) body.insert(QStringLiteral("werkzeug_id"), *werkzeugID);
  if (mitarbeiterID) body.insert(QStringLiteral("mitarbeiter_id"), *mitarbeiterID);
  if (mitFaelligkeit) body.insert(QStringLiteral("faellig_am"), serverDatumText(faelligAm));
  if (zustand) body.insert(QStringLiteral("zustand"), *zustand);
  notizEinfuegen(body, notiz);
  return body;
}
