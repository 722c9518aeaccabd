/*
 * Decodes damage reports with their history, and checks and encodes the input for reporting or
 * editing one. The rohwert functions hold the spelling of the enums in JSON; the decoders match
 * against the same functions, so reading and writing cannot drift apart. An input can be filled
 * from an existing report, is checked by meldungen() and turned into a body by json(), which does
 * no checking itself. The current time is passed in by the caller, so the checks never read the
 * clock.
 */
#include "tools/model/schaden.h"

#include "tools/model/fieldreader.h"
#include "tools/model/serverdatum.h"

// These spellings are matched when decoding, so changing one changes which answers are understood.
// Only inBearbeitung differs from its enumerator name.
QString rohwert(SchadenStatus status) {
  switch (status) {
  case SchadenStatus::offen:
    return QStringLiteral("offen");
  case SchadenStatus::inBearbeitung:
    return QStringLiteral("in_bearbeitung");
  case SchadenStatus::erledigt:
    return QStringLiteral("erledigt");
  case SchadenStatus::verworfen:
    return QStringLiteral("verworfen");
  }
  return {};
}

QString rohwert(SchadenSchwere schwere) {
  switch (schwere) {
  case SchadenSchwere::gering:
    return QStringLiteral("gering");
  case SchadenSchwere::mittel:
    return QStringLiteral("mittel");
  case SchadenSchwere::hoch:
    return QStringLiteral("hoch");
  }
  return {};
}

// Four filters share their spelling with a status; "aktiv" and "alle" have no status of that name.
QString rohwert(SchadenFilter filter) {
  switch (filter) {
  case SchadenFilter::aktiv:
    return QStringLiteral("aktiv");
  case SchadenFilter::offen:
    return QStringLiteral("offen");
  case SchadenFilter::inBearbeitung:
    return QStringLiteral("in_bearbeitung");
  case SchadenFilter::erledigt:
    return QStringLiteral("erledigt");
  case SchadenFilter::verworfen:
    return QStringLiteral("verworfen");
  case SchadenFilter::alle:
    return QStringLiteral("alle");
  }
  return {};
}

// Erledigt and verworfen both count as closed; a status added to the enum counts as open until it
// is named here.
bool istAbgeschlossen(SchadenStatus status) {
  return status == SchadenStatus::erledigt || status == SchadenStatus::verworfen;
}

Decoded<SchadenStatus> schadenStatusFromJson(const QJsonValue &value, const QStringList &path) {
  // A new status must be added to this array as well as to rohwert: values that are not listed
  // cannot be matched, and no switch warning points here.
  static const SchadenStatus cases[] = {SchadenStatus::offen, SchadenStatus::inBearbeitung,
                                        SchadenStatus::erledigt, SchadenStatus::verworfen};
  return enumFromJson(value, path, cases, [](SchadenStatus s) { return rohwert(s); });
}

Decoded<SchadenSchwere> schadenSchwereFromJson(const QJsonValue &value, const QStringList &path) {
  static const SchadenSchwere cases[] = {SchadenSchwere::gering, SchadenSchwere::mittel,
                                         SchadenSchwere::hoch};
  return enumFromJson(value, path, cases, [](SchadenSchwere s) { return rohwert(s); });
}

// Words a history entry for display. An event without wording here is returned as its raw text, so
// it still shows something. A "status" event with erledigt gives "Status: Erledigt".
QString SchadenVerlauf::titel() const {
  if (ereignis == QLatin1String("gemeldet")) return QStringLiteral("Gemeldet");
  if (ereignis == QLatin1String("geaendert")) return QStringLiteral("Bearbeitet");
  if (ereignis == QLatin1String("foto_hinzugefuegt")) return QStringLiteral("Foto hinzugefügt");
  if (ereignis == QLatin1String("foto_entfernt")) return QStringLiteral("Foto entfernt");
  if (ereignis == QLatin1String("status")) {
    // The dash stays when a status event came without a status, giving "Status: –".
    QString name = QStringLiteral("–");
    if (status) {
      switch (*status) {
      case SchadenStatus::offen:
        name = QStringLiteral("Offen");
        break;
      case SchadenStatus::inBearbeitung:
        name = QStringLiteral("In Bearbeitung");
        break;
      case SchadenStatus::erledigt:
        name = QStringLiteral("Erledigt");
        break;
      case SchadenStatus::verworfen:
        name = QStringLiteral("Verworfen");
        break;
      }
    }
    return QStringLiteral("Status: ") + name;
  }
  return ereignis;
}

Decoded<SchadenVerlauf> SchadenVerlauf::fromJson(const QJsonValue &value, const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  SchadenVerlauf v;
  v.ereignis = r.text(QStringLiteral("ereignis"));
  // The status may be missing, and titel() copes with that.
  v.status = r.optValue<SchadenStatus>(QStringLiteral("status"), schadenStatusFromJson);
  v.notiz = r.optText(QStringLiteral("notiz"));
  v.zeit = r.text(QStringLiteral("zeit"));
  v.person = r.optText(QStringLiteral("person"));
  return r.result(v);
}

// The day and the times stay text as received; the day is parsed only when an input is built from
// the report. The history may be missing altogether.
Decoded<Schaden> Schaden::fromJson(const QJsonValue &value, const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  Schaden s;
  s.id = r.integer(QStringLiteral("id"));
  s.werkzeugID = r.integer(QStringLiteral("werkzeug_id"));
  s.werkzeugName = r.text(QStringLiteral("werkzeug_name"));
  s.titel = r.text(QStringLiteral("titel"));
  s.beschreibung = r.optText(QStringLiteral("beschreibung"));
  s.schwere = r.value<SchadenSchwere>(QStringLiteral("schwere"), schadenSchwereFromJson);
  s.datum = r.text(QStringLiteral("datum"));
  // The person as a whole may be missing; if there is one, the id is required but the name is not.
  s.mitarbeiter =
      r.optValue<Person>(QStringLiteral("mitarbeiter"),
                         [](const QJsonValue &v, const QStringList &p) -> Decoded<Person> {
                           FieldReader m = FieldReader::of(v, p);
                           Person person;
                           person.id = m.integer(QStringLiteral("id"));
                           person.name = m.optText(QStringLiteral("name"));
                           return m.result(person);
                         });
  s.status = r.value<SchadenStatus>(QStringLiteral("status"), schadenStatusFromJson);
  s.erledigungNotiz = r.optText(QStringLiteral("erledigung_notiz"));
  s.erledigtAm = r.optText(QStringLiteral("erledigt_am"));
  s.gemeldetVon = r.optText(QStringLiteral("gemeldet_von"));
  s.gemeldetAm = r.optText(QStringLiteral("gemeldet_am"));
  s.fotos = r.texts(QStringLiteral("fotos"));
  s.verlauf = r.optList<SchadenVerlauf>(QStringLiteral("verlauf"), SchadenVerlauf::fromJson);
  return r.result(s);
}

// Fills the input from an existing report, with a missing description becoming an empty one. The
// date starts as `jetzt` and is replaced only if the first ten characters of the stored text can
// be read as yyyy-MM-dd; anything after the day is ignored.
SchadenEingabe::SchadenEingabe(const Schaden &schaden, const QDateTime &jetzt)
    : werkzeugID(schaden.werkzeugID), titel(schaden.titel),
      beschreibung(schaden.beschreibung.value_or(QString())), schwere(schaden.schwere),
      datum(jetzt),
      mitarbeiterID(schaden.mitarbeiter ? std::optional(schaden.mitarbeiter->id) : std::nullopt) {
  if (const auto tag = ersteZeichen(schaden.datum, 10))
    if (const auto gelesen = anzeigeLesen(*tag, QStringLiteral("yyyy-MM-dd"))) datum = *gelesen;
}

// Collects every problem instead of stopping at the first, in the order tool, title, description,
// date.
QList<FeldMeldung<SchadenEingabe::Feld>> SchadenEingabe::meldungen(const QDateTime &jetzt) const {
  QList<FeldMeldung<Feld>> meldungen;
  if (!werkzeugID)
    meldungen.append({Feld::werkzeug, QStringLiteral("Bitte ein Werkzeug auswählen.")});
  // Lengths are measured on the trimmed text because json() sends it trimmed. A title of 120
  // visible characters passes and 121 fails; one of nothing but blanks counts as empty.
  const QString kurz = getrimmt(titel);
  if (kurz.isEmpty())
    meldungen.append({Feld::titel, QStringLiteral("Bitte kurz angeben, was beschädigt ist.")});
  if (sichtbareZeichen(kurz) > 120)
    meldungen.append(
        {Feld::titel,
         QStringLiteral("Die Kurzbeschreibung darf höchstens 120 Zeichen lang sein.")});
  if (sichtbareZeichen(getrimmt(beschreibung)) > 2000)
    meldungen.append({Feld::beschreibung,
                      QStringLiteral("Die Beschreibung darf höchstens 2000 Zeichen lang sein.")});
  // Compares calendar days in local time, not moments: a time later today passes, tomorrow does
  // not.
  if (datum.toLocalTime().date() > jetzt.toLocalTime().date())
    meldungen.append({Feld::datum, QStringLiteral("Das Datum darf nicht in der Zukunft liegen.")});
  return meldungen;
}

QStringList SchadenEingabe::fehler(const QDateTime &jetzt) const {
  return meldungsTexte(meldungen(jetzt));
}

// The description is sent even when empty and the person as an explicit null, so the keys of the
// body do not depend on what was filled in, apart from the tool id.
QJsonObject SchadenEingabe::json(bool mitWerkzeug) const {
  QJsonObject body{
      {QStringLiteral("titel"), getrimmt(titel)},
      {QStringLiteral("beschreibung"), getrimmt(beschreibung)},
      {QStringLiteral("schwere"), rohwert(schwere)},
      {QStringLiteral("datum"), anzeigeText(datum, QStringLiteral("yyyy-MM-dd"))},
      {QStringLiteral("mitarbeiter_id"),
       mitarbeiterID ? QJsonValue(*mitarbeiterID) : QJsonValue(QJsonValue::Null)},
  };
  // The tool id goes in only if the caller asks for it and one is chosen; with `mitWerkzeug` false
  // a chosen tool is left out.
  if (mitWerkzeug && werkzeugID) body.insert(QStringLiteral("werkzeug_id"), *werkzeugID);
  return body;
}
