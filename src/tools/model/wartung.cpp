/*
 * Decodes maintenance plans, executions and history entries from JSON, words them for display, and
 * checks and writes the inputs for planning and recording maintenance. Each fromJson() fills a
 * record through a FieldReader, whose result() decides at the end whether the record is valid.
 * Decoded records keep their dates as texts, while the inputs hold real dates and format them
 * again in json(). The json() functions do not check their input, so meldungen() or fehler() has
 * to be consulted before sending.
 */
#include "tools/model/wartung.h"

#include "tools/model/fieldreader.h"
#include "tools/model/serverdatum.h"

QString rohwert(WartungsArt art) {
  return art == WartungsArt::pruefung ? QStringLiteral("pruefung") : QStringLiteral("wartung");
}

QString rohwert(WartungsErgebnis ergebnis) {
  switch (ergebnis) {
  case WartungsErgebnis::ok:
    return QStringLiteral("ok");
  case WartungsErgebnis::maengel:
    return QStringLiteral("maengel");
  case WartungsErgebnis::nichtBestanden:
    return QStringLiteral("nicht_bestanden");
  }
  return {};
}

// Tests for the opposite kind from rohwert(). With two kinds the results agree, but a third would
// come out as "wartung" there and "Prüfung" here, so both need changing if the enum grows.
QString bezeichnung(WartungsArt art) {
  return art == WartungsArt::wartung ? QStringLiteral("Wartung") : QStringLiteral("Prüfung");
}

QString bezeichnung(WartungsErgebnis ergebnis) {
  switch (ergebnis) {
  case WartungsErgebnis::ok:
    return QStringLiteral("Ohne Befund");
  case WartungsErgebnis::maengel:
    return QStringLiteral("Mit Mängeln");
  case WartungsErgebnis::nichtBestanden:
    // Leaves the switch for the shared return below, which therefore also answers for a value
    // outside the enum; rohwert() gives an empty text in that case.
    break;
  }
  return QStringLiteral("Nicht bestanden");
}

QString rohwert(Faelligkeit faelligkeit) {
  switch (faelligkeit) {
  case Faelligkeit::ueberfaellig:
    return QStringLiteral("ueberfaellig");
  case Faelligkeit::faellig:
    return QStringLiteral("faellig");
  case Faelligkeit::geplant:
    return QStringLiteral("geplant");
  }
  return {};
}

QList<WartungsArt> alleWartungsArten() {
  return {WartungsArt::pruefung, WartungsArt::wartung};
}

QList<WartungsErgebnis> alleWartungsErgebnisse() {
  return {WartungsErgebnis::ok, WartungsErgebnis::maengel, WartungsErgebnis::nichtBestanden};
}

namespace {

Decoded<WartungsArt> artFromJson(const QJsonValue &v, const QStringList &p) {
  static const WartungsArt cases[] = {WartungsArt::pruefung, WartungsArt::wartung};
  // The lambda is needed because rohwert() is overloaded: its bare name would not tell the
  // template which overload to take.
  return enumFromJson(v, p, cases, [](WartungsArt a) { return rohwert(a); });
}

Decoded<WartungsErgebnis> ergebnisFromJson(const QJsonValue &v, const QStringList &p) {
  static const WartungsErgebnis cases[] = {WartungsErgebnis::ok, WartungsErgebnis::maengel,
                                           WartungsErgebnis::nichtBestanden};
  return enumFromJson(v, p, cases, [](WartungsErgebnis e) { return rohwert(e); });
}

Decoded<Faelligkeit> faelligkeitFromJson(const QJsonValue &v, const QStringList &p) {
  static const Faelligkeit cases[] = {Faelligkeit::ueberfaellig, Faelligkeit::faellig,
                                      Faelligkeit::geplant};
  return enumFromJson(v, p, cases, [](Faelligkeit f) { return rohwert(f); });
}

// What a plan and an execution both say of their maintenance: the tool, the kind and the title.
template <typename Satz> void werkzeugUndArtLesen(FieldReader &r, Satz &satz) {
  // Works for any record with these four members. It reads through the caller's reader, so these
  // fields count towards the same result() as the rest of the record.
  satz.werkzeugID = r.integer(QStringLiteral("werkzeug_id"));
  satz.werkzeugName = r.text(QStringLiteral("werkzeug_name"));
  satz.art = r.value<WartungsArt>(QStringLiteral("art"), artFromJson);
  satz.titel = r.text(QStringLiteral("titel"));
}

} // namespace

// Words the interval in the largest unit that fits evenly: 24 months give "Alle 2 Jahre", 18 give
// "Alle 18 Monate". No interval means the maintenance happens once.
QString WartungsPlan::intervallText() const {
  if (!intervallMonate) return QStringLiteral("Einmalig");
  const qint64 monate = *intervallMonate;
  if (monate == 1) return QStringLiteral("Monatlich");
  // Has to come before the division test, which 12 also passes and which would give "Alle 1
  // Jahre".
  if (monate == 12) return QStringLiteral("Jährlich");
  if (monate % 12 == 0) return QStringLiteral("Alle %1 Jahre").arg(monate / 12);
  return QStringLiteral("Alle %1 Monate").arg(monate);
}

// Positive counts lie ahead and negative ones are overdue: 5 gives "in 5 Tagen", -3 gives "seit 3
// Tagen überfällig".
QString WartungsPlan::faelligkeitText() const {
  const qint64 tage = tageBisFaellig;
  if (tage == 0) return QStringLiteral("heute fällig");
  if (tage == 1) return QStringLiteral("morgen fällig");
  if (tage >= 2) return QStringLiteral("in %1 Tagen").arg(tage);
  // Only negative counts get this far. One day is split off because the German singular differs.
  if (tage == -1) return QStringLiteral("seit 1 Tag überfällig");
  // The magnitude written from the unsigned value, so the most negative count has one too.
  const quint64 betrag = quint64(0) - quint64(tage);
  return QStringLiteral("seit %1 Tagen überfällig").arg(betrag);
}

Decoded<WartungsPlan> WartungsPlan::fromJson(const QJsonValue &value, const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  WartungsPlan p;
  p.id = r.integer(QStringLiteral("id"));
  werkzeugUndArtLesen(r, p);
  p.intervallMonate = r.optInteger(QStringLiteral("intervall_monate"));
  p.naechsteFaelligkeit = r.text(QStringLiteral("naechste_faelligkeit"));
  p.erinnerungTage = r.integer(QStringLiteral("erinnerung_tage"));
  p.notiz = r.optText(QStringLiteral("notiz"));
  p.aktiv = r.flag(QStringLiteral("aktiv"));
  p.tageBisFaellig = r.integer(QStringLiteral("tage_bis_faellig"));
  p.faelligkeit = r.value<Faelligkeit>(QStringLiteral("faelligkeit"), faelligkeitFromJson);
  // The last execution is an object of its own, so it gets its own reader, built on the path
  // handed in for it, and passes its own result back to the outer one.
  p.letzteDurchfuehrung = r.optValue<Letzte>(
      QStringLiteral("letzte_durchfuehrung"),
      [](const QJsonValue &v, const QStringList &pfad) -> Decoded<Letzte> {
        FieldReader l = FieldReader::of(v, pfad);
        Letzte x;
        x.datum = l.text(QStringLiteral("datum"));
        x.ergebnis = l.value<WartungsErgebnis>(QStringLiteral("ergebnis"), ergebnisFromJson);
        return l.result(x);
      });
  return r.result(p);
}

Decoded<Durchfuehrung> Durchfuehrung::fromJson(const QJsonValue &value, const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  Durchfuehrung d;
  d.id = r.integer(QStringLiteral("id"));
  // Optional, so an execution can stand without a plan; the tool, kind and title are therefore
  // read from the execution itself.
  d.planID = r.optInteger(QStringLiteral("plan_id"));
  werkzeugUndArtLesen(r, d);
  d.datum = r.text(QStringLiteral("datum"));
  d.ergebnis = r.value<WartungsErgebnis>(QStringLiteral("ergebnis"), ergebnisFromJson);
  d.durchgefuehrtVon = r.optText(QStringLiteral("durchgefuehrt_von"));
  d.notiz = r.optText(QStringLiteral("notiz"));
  d.naechsteFaelligkeit = r.optText(QStringLiteral("naechste_faelligkeit"));
  d.schadenID = r.optInteger(QStringLiteral("schaden_id"));
  d.erfasstVon = r.optText(QStringLiteral("erfasst_von"));
  d.storniertAm = r.optText(QStringLiteral("storniert_am"));
  d.stornoGrund = r.optText(QStringLiteral("storno_grund"));
  d.hatProtokoll = r.optFlag(QStringLiteral("hat_protokoll"));
  return r.result(d);
}

// Builds an identifier from the entry's contents, with 0 for a missing reference. Entries that
// agree in these five values share an id even if person or text differ. The parts may contain
// hyphens themselves, as dates do, so the id cannot be split back into them.
QString HistorieEintrag::id() const {
  return QStringList{art, ereignis, zeit, QString::number(bezugID.value_or(0)), titel}.join(
      QLatin1Char('-'));
}

QString HistorieEintrag::symbol() const {
  // Looks for "rueckgabe" anywhere in the event text, so longer event names containing it also get
  // the return arrow; every other event of this kind gets the outgoing one.
  if (art == QLatin1String("ausgabe"))
    return ereignis.contains(QLatin1String("rueckgabe"))
               ? QStringLiteral("arrow.uturn.backward.circle")
               : QStringLiteral("arrow.right.circle");
  if (art == QLatin1String("schaden")) return QStringLiteral("exclamationmark.triangle");
  if (art == QLatin1String("wartung")) return QStringLiteral("checkmark.seal");
  return QStringLiteral("clock");
}

Decoded<HistorieEintrag> HistorieEintrag::fromJson(const QJsonValue &value,
                                                   const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  HistorieEintrag h;
  h.zeit = r.text(QStringLiteral("zeit"));
  // Kept as plain text instead of being matched against an enum, so an entry of an unknown kind
  // still decodes and symbol() gives it the clock.
  h.art = r.text(QStringLiteral("art"));
  h.ereignis = r.text(QStringLiteral("ereignis"));
  h.titel = r.text(QStringLiteral("titel"));
  h.person = r.optText(QStringLiteral("person"));
  h.text = r.optText(QStringLiteral("text"));
  h.bezugID = r.optInteger(QStringLiteral("bezug_id"));
  return r.result(h);
}

// The due date starts as `heute` and is replaced only if the plan's text can be read. The first
// ten characters are enough: "2024-05-01 00:00:00" gives 1 May, while a shorter or unreadable text
// leaves today in the form.
WartungsPlanEingabe::WartungsPlanEingabe(const WartungsPlan &plan, const QDate &heute)
    : werkzeugID(plan.werkzeugID), art(plan.art), titel(plan.titel),
      intervallMonate(plan.intervallMonate), naechsteFaelligkeit(heute),
      erinnerungTage(plan.erinnerungTage), notiz(plan.notiz.value_or(QString())) {
  if (const auto tag = ersteZeichen(plan.naechsteFaelligkeit, 10))
    if (const auto gelesen = anzeigeLesen(*tag, QStringLiteral("yyyy-MM-dd")))
      naechsteFaelligkeit = gelesen->date();
}

// Every check runs, so the list can hold several messages, in the order of the checks below. An
// empty list means none of them objected.
QList<FeldMeldung<WartungsPlanEingabe::Feld>> WartungsPlanEingabe::meldungen() const {
  QList<FeldMeldung<Feld>> meldungen;
  if (!werkzeugID)
    meldungen.append({Feld::werkzeug, QStringLiteral("Bitte ein Werkzeug auswählen.")});
  // Inside this function the local name hides the free function bezeichnung().
  const QString bezeichnung = getrimmt(titel);
  if (bezeichnung.isEmpty())
    meldungen.append(
        {Feld::titel,
         QStringLiteral("Bitte eine Bezeichnung eingeben (z. B. „DGUV V3 Prüfung“).")});
  if (sichtbareZeichen(bezeichnung) > 120)
    meldungen.append(
        {Feld::titel, QStringLiteral("Die Bezeichnung darf höchstens 120 Zeichen lang sein.")});
  // No interval passes, since that stands for one-off maintenance. Both ends are allowed: 1 and
  // 120 pass, 0 and 121 do not.
  if (intervallMonate && (*intervallMonate < 1 || *intervallMonate > 120))
    meldungen.append(
        {Feld::intervall, QStringLiteral("Das Intervall muss 1 bis 120 Monate betragen.")});
  // Zero is a valid lead time here, unlike for the interval.
  if (erinnerungTage < 0 || erinnerungTage > 365)
    meldungen.append(
        {Feld::erinnerung, QStringLiteral("Die Erinnerung muss 0 bis 365 Tage vorher liegen.")});
  if (sichtbareZeichen(getrimmt(notiz)) > 1000)
    meldungen.append(
        {Feld::notiz, QStringLiteral("Die Notiz darf höchstens 1000 Zeichen lang sein.")});
  return meldungen;
}

QStringList WartungsPlanEingabe::fehler() const {
  return meldungsTexte(meldungen());
}

// Returns bare texts without the field each is about, unlike the plan input. `heute` is passed in,
// so the result does not depend on the clock.
QStringList DurchfuehrungEingabe::fehler(const QDate &heute) const {
  QStringList meldungen;
  // An execution dated today is accepted; tomorrow is the first day refused.
  if (datum > heute)
    meldungen << QStringLiteral("Das Datum der Durchführung darf nicht in der Zukunft liegen.");
  // The same day is refused too: after an execution on 1 May, 2 May is the earliest next date. No
  // next date at all is fine.
  if (naechsteFaelligkeit && *naechsteFaelligkeit <= datum)
    meldungen << QStringLiteral("Die nächste Fälligkeit muss nach der Durchführung liegen.");
  if (sichtbareZeichen(getrimmt(durchgefuehrtVon)) > 120)
    meldungen << QStringLiteral("„Durchgeführt von“ ist zu lang.");
  if (sichtbareZeichen(getrimmt(notiz)) > 1000)
    meldungen << QStringLiteral("Die Notiz darf höchstens 1000 Zeichen lang sein.");
  return meldungen;
}

QJsonObject WartungsPlanEingabe::json(bool mitWerkzeug) const {
  // The interval key is always present, with null for one-off maintenance, so a plan changed from
  // repeating to one-off says so explicitly in the body.
  QJsonObject body{
      {QStringLiteral("art"), rohwert(art)},
      {QStringLiteral("titel"), getrimmt(titel)},
      {QStringLiteral("intervall_monate"),
       intervallMonate ? QJsonValue(*intervallMonate) : QJsonValue(QJsonValue::Null)},
      {QStringLiteral("naechste_faelligkeit"),
       naechsteFaelligkeit.toString(QStringLiteral("yyyy-MM-dd"))},
      {QStringLiteral("erinnerung_tage"), erinnerungTage},
      {QStringLiteral("notiz"), getrimmt(notiz)},
  };
  // With no tool chosen the key is left out even when `mitWerkzeug` is true; it is meldungen()
  // that reports the missing choice.
  if (mitWerkzeug && werkzeugID) body.insert(QStringLiteral("werkzeug_id"), *werkzeugID);
  return body;
}

QJsonObject DurchfuehrungEingabe::json() const {
  // The wish to open a damage report counts only if the result is not `ok`. If the box was ticked
  // and the result then set to `ok`, the input still holds true but false is sent.
  QJsonObject body{
      {QStringLiteral("datum"), datum.toString(QStringLiteral("yyyy-MM-dd"))},
      {QStringLiteral("ergebnis"), rohwert(ergebnis)},
      {QStringLiteral("durchgefuehrt_von"), getrimmt(durchgefuehrtVon)},
      {QStringLiteral("notiz"), getrimmt(notiz)},
      {QStringLiteral("schaden_anlegen"), ergebnis != WartungsErgebnis::ok && schadenAnlegen},
  };
  // Without a next date the key is left out altogether, not sent as null as the plan does with its
  // interval.
  if (naechsteFaelligkeit)
    body.insert(QStringLiteral("naechste_faelligkeit"),
                naechsteFaelligkeit->toString(QStringLiteral("yyyy-MM-dd")));
  return body;
}
