/*
 * Decodes cost items and the period report, shows cents as euro text, and checks and serialises
 * the cost form. The table kArten ties each cost kind to its raw value and name, for reading and
 * writing alike. The report is put together from one decoder constant per section, which
 * Bericht::fromJson combines. For the form, betragInCent() serves both meldungen() and json().
 * json() refuses only an unreadable amount, so the other rules hold only if meldungen() came back
 * empty first.
 */
#include "tools/model/kosten.h"

#include "platform/decimal.h"
#include "tools/model/fieldreader.h"
#include "tools/model/notizfeld.h"
#include "tools/model/recordfields.h"
#include "tools/model/serverdatum.h"

#include <QRegularExpression>

using namespace recordfields;

namespace {

// Every kind with its raw value and its name, in the order the cost form offers them.
struct ArtEintrag {
  KostenArt art;
  const char *rohwert;
  const char *bezeichnung;
};
// A new KostenArt needs a row here. Without one, rohwert() and bezeichnung() return empty text,
// the form does not offer it and its raw value is not found when decoding. The row order is what
// alleKostenArten() returns.
constexpr ArtEintrag kArten[] = {
    {KostenArt::anschaffung, "anschaffung", "Anschaffung"},
    {KostenArt::reparatur, "reparatur", "Reparatur"},
    {KostenArt::wartung, "wartung", "Wartung"},
    {KostenArt::pruefung, "pruefung", "Prüfung"},
    {KostenArt::ersatzteil, "ersatzteil", "Ersatzteil"},
    {KostenArt::miete, "miete", "Miete/Leasing"},
    {KostenArt::sonstiges, "sonstiges", "Sonstiges"},
};

// The pointer leads into the constant table, so it stays valid; it is null for a kind without a
// row.
const ArtEintrag *eintrag(KostenArt art) {
  for (const ArtEintrag &e : kArten)
    if (e.art == art) return &e;
  return nullptr;
}

} // namespace

QString rohwert(KostenArt art) {
  const ArtEintrag *e = eintrag(art);
  return e ? QString::fromUtf8(e->rohwert) : QString();
}

QString bezeichnung(KostenArt art) {
  const ArtEintrag *e = eintrag(art);
  // The names hold non-ASCII letters such as the "ü" in "Prüfung", hence the UTF-8 conversion.
  return e ? QString::fromUtf8(e->bezeichnung) : QString();
}

QList<KostenArt> alleKostenArten() {
  QList<KostenArt> arten;
  for (const ArtEintrag &e : kArten)
    arten.append(e.art);
  return arten;
}

Decoded<KostenArt> kostenArtAusJson(const QJsonValue &value, const QStringList &path) {
  // enumFromJson searches by the raw value the lambda supplies and yields the whole row, of which
  // only the kind is passed on: "miete" gives KostenArt::miete.
  const auto gefunden = enumFromJson(
      value, path, kArten, [](const ArtEintrag &e) { return QString::fromUtf8(e.rohwert); });
  if (!gefunden) return std::unexpected(gefunden.error());
  return gefunden->art;
}

QString euroAnzeige(qint64 cent) {
  // The 2 is the number of decimals: 12990 cents stand for 129.90. If no Decimal comes back, the
  // result is empty text.
  const auto betrag = platform::Decimal::fromUnits(cent, 2);
  return betrag ? betrag->toEuroString() : QString();
}

Decoded<Kostenposten> Kostenposten::fromJson(const QJsonValue &value, const QStringList &path) {
  using K = Kostenposten;
  return readRecord<K>(value, path, field("id", &K::id), field("werkzeug_id", &K::werkzeugID),
                       field("werkzeug_name", &K::werkzeugName),
                       field("art", &K::art, kostenArtAusJson),
                       field("betrag_cent", &K::betragCent), field("datum", &K::datum),
                       field("lieferant", &K::lieferant), field("notiz", &K::notiz),
                       field("schaden_id", &K::schadenID), field("schaden_titel", &K::schadenTitel),
                       field("storniert", &K::storniert), field("storno_grund", &K::stornoGrund),
                       field("erfasst_von", &K::erfasstVon));
}

namespace {

using B = Bericht;

// {"name": …, "anzahl": …}, the counts of the stock and usage lists.
Decoded<B::Anzahl> anzahl(const QJsonValue &v, const QStringList &p) {
  return readRecord<B::Anzahl>(v, p, field("name", &B::Anzahl::name),
                               field("anzahl", &B::Anzahl::anzahl));
}

// The damages per severity: every member a count.
Decoded<QHash<QString, qint64>> nachSchwere(const QJsonValue &e, const QStringList &q) {
  // toObject() turns anything else into an empty object, which would pass as a report without
  // damages, so the type is checked first.
  if (!e.isObject())
    return std::unexpected(
        DecodeError{DecodeError::Kind::TypeMismatch, q, QStringLiteral("Objekt erwartet.")});
  FieldReader m(e.toObject(), q);
  QHash<QString, qint64> result;
  // The severities are not fixed in the code; whatever keys arrive become entries, so {"a": 3,
  // "b": 1} gives two. A count that does not read as an integer is held in m and comes out through
  // result().
  for (const QString &key : e.toObject().keys())
    result.insert(key, m.integer(key));
  return m.result(result);
}

const auto bestandLesen =
    recordDecoder<B::Bestand>(field("werkzeuge_aktiv", &B::Bestand::werkzeugeAktiv),
                              field("werkzeuge_archiviert", &B::Bestand::werkzeugeArchiviert),
                              field("koffer_aktiv", &B::Bestand::kofferAktiv),
                              listField("nach_zustand", &B::Bestand::nachZustand, anzahl),
                              listField("nach_standort", &B::Bestand::nachStandort, anzahl));

// Tools come with an id and need their own decoder, while employees are only a name and a count
// and reuse anzahl.
const auto nutzungLesen = recordDecoder<B::Nutzung>(
    field("ausgaben_zeitraum", &B::Nutzung::ausgabenZeitraum), field("offen", &B::Nutzung::offen),
    field("ueberfaellig", &B::Nutzung::ueberfaellig),
    listField("top_werkzeuge", &B::Nutzung::topWerkzeuge,
              recordDecoder<B::WerkzeugAnzahl>(field("id", &B::WerkzeugAnzahl::id),
                                               field("name", &B::WerkzeugAnzahl::name),
                                               field("anzahl", &B::WerkzeugAnzahl::anzahl))),
    listField("top_mitarbeiter", &B::Nutzung::topMitarbeiter, anzahl));

// nach_schwere names its decoder because its keys vary. The mean handling time is optional, so
// that no mean is not shown as 0 days.
const auto schaedenLesen = recordDecoder<B::Schaeden>(
    field("gemeldet_zeitraum", &B::Schaeden::gemeldetZeitraum), field("offen", &B::Schaeden::offen),
    field("in_bearbeitung", &B::Schaeden::inBearbeitung),
    field("erledigt_zeitraum", &B::Schaeden::erledigtZeitraum),
    field("nach_schwere", &B::Schaeden::nachSchwere, nachSchwere),
    field("mittlere_bearbeitung_tage", &B::Schaeden::mittlereBearbeitungTage));

// The counts are taken as delivered; nothing checks that the three outcomes add up to
// durchgefuehrtZeitraum.
const auto wartungLesen = recordDecoder<B::Wartung>(
    field("plaene_aktiv", &B::Wartung::plaeneAktiv),
    field("ueberfaellig", &B::Wartung::ueberfaellig),
    field("faellig_30_tage", &B::Wartung::faellig30Tage),
    field("durchgefuehrt_zeitraum", &B::Wartung::durchgefuehrtZeitraum),
    field("ohne_befund", &B::Wartung::ohneBefund), field("mit_maengeln", &B::Wartung::mitMaengeln),
    field("nicht_bestanden", &B::Wartung::nichtBestanden));

// As with the maintenance counts, the total is not compared with the sums per kind, month or tool.
const auto kostenLesen = recordDecoder<B::Kosten>(
    field("summe_cent", &B::Kosten::summeCent), field("anzahl", &B::Kosten::anzahl),
    listField("nach_art", &B::Kosten::nachArt,
              recordDecoder<B::ArtSumme>(field("art", &B::ArtSumme::art, kostenArtAusJson),
                                         field("summe_cent", &B::ArtSumme::summeCent),
                                         field("anzahl", &B::ArtSumme::anzahl))),
    listField("nach_monat", &B::Kosten::nachMonat,
              recordDecoder<B::MonatSumme>(field("monat", &B::MonatSumme::monat),
                                           field("summe_cent", &B::MonatSumme::summeCent))),
    listField("nach_werkzeug", &B::Kosten::nachWerkzeug,
              recordDecoder<B::WerkzeugSumme>(field("id", &B::WerkzeugSumme::id),
                                              field("name", &B::WerkzeugSumme::name),
                                              field("summe_cent", &B::WerkzeugSumme::summeCent),
                                              field("anzahl", &B::WerkzeugSumme::anzahl))));

} // namespace

Decoded<Bericht> Bericht::fromJson(const QJsonValue &value, const QStringList &path) {
  return readRecord<Bericht>(value, path, field("von", &Bericht::von), field("bis", &Bericht::bis),
                             field("bestand", &Bericht::bestand, bestandLesen),
                             field("nutzung", &Bericht::nutzung, nutzungLesen),
                             field("schaeden", &Bericht::schaeden, schaedenLesen),
                             field("wartung", &Bericht::wartung, wartungLesen),
                             field("kosten", &Bericht::kosten, kostenLesen));
}

// Strips the text down to digits and one point, then scales to cents: "1.234,56 €" becomes
// "1.234,56", then "1234.56" and finally 123456.
std::optional<qint64> KostenEingabe::betragInCent(const QString &eingabe) {
  // Anchored, so the whole text has to fit: "1,2,3" turns into "1.2.3" and fails, as does "5,"
  // without a digit after the sign. Seven leading digits cap the result at 999999999 cents, far
  // from overflowing qint64.
  static const QRegularExpression muster(
      QRegularExpression::anchoredPattern(QStringLiteral("\\d{1,7}(\\.\\d{1,2})?")));
  QString text = ohneRandLeerzeichen(eingabe);
  text.remove(QStringLiteral("€"));
  // Trimmed again, since taking the sign off "129,90 €" leaves a blank at the end that the digit
  // check would refuse.
  text = ohneRandLeerzeichen(text);
  if (text.isEmpty()) return std::nullopt;
  // With a comma, points group thousands; without one, a point is the decimal point.
  if (text.contains(QLatin1Char(','))) {
    // Grouping points have to go before the comma becomes a point; the other way round the decimal
    // sign would be lost and "1.234,56" would read as 123456 euros.
    text.remove(QLatin1Char('.'));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
  }
  // \d would also take digits of other scripts; only ASCII digits are an amount here.
  for (const QChar c : std::as_const(text))
    if (c != QLatin1Char('.') && (c < QLatin1Char('0') || c > QLatin1Char('9')))
      return std::nullopt;
  if (!muster.match(text).hasMatch()) return std::nullopt;
  const auto betrag = platform::Decimal::parsePlain(text);
  if (!betrag) return std::nullopt;
  // At most two decimals, so the cents are exact.
  const int scale = betrag->scale();
  qint64 cent = betrag->units();
  // Pads missing decimals: "5" has 5 units at scale 0 and takes two rounds to 500; "129.9" has
  // 1299 at scale 1 and takes one to 12990.
  for (int i = scale; i < 2; ++i)
    cent *= 10;
  return cent;
}

QList<FeldMeldung<KostenEingabe::Feld>> KostenEingabe::meldungen(QDate heute) const {
  QList<FeldMeldung<Feld>> meldungen;
  if (!werkzeugID)
    meldungen.append({Feld::werkzeug, QStringLiteral("Bitte ein Werkzeug auswählen.")});
  // Gives at most one message for the amount. "0,00" reads as 0 and fails the range check, which
  // includes both limits, 1 and 100,000,000 cents. The pattern's seven digits admit larger
  // amounts, so the upper limit is needed here.
  const auto cent = betragInCent(betragText);
  if (!cent)
    meldungen.append(
        {Feld::betrag, QStringLiteral("Bitte einen gültigen Betrag eingeben (z. B. 129,90).")});
  else if (*cent < 1 || *cent > 100'000'000)
    meldungen.append(
        {Feld::betrag, QStringLiteral("Der Betrag muss zwischen 0,01 € und 1.000.000 € liegen.")});
  // Only the local calendar day counts, so a later time today passes. The conversion matters for a
  // datum held in another zone: 23:30 UTC on 30 June is already 1 July at UTC+2.
  if (datum.toLocalTime().date() > heute)
    meldungen.append({Feld::datum, QStringLiteral("Das Datum darf nicht in der Zukunft liegen.")});
  // Measured on the trimmed text, the form json() sends; exactly 120 is still accepted.
  if (sichtbareZeichen(ohneRandLeerzeichen(lieferant)) > 120)
    meldungen.append({Feld::lieferant, QStringLiteral("Der Lieferant ist zu lang.")});
  if (notizZuLang(notiz))
    meldungen.append(
        {Feld::notiz, QStringLiteral("Die Notiz darf höchstens 500 Zeichen lang sein.")});
  return meldungen;
}

QStringList KostenEingabe::fehler(QDate heute) const {
  return meldungsTexte(meldungen(heute));
}

Decoded<QJsonObject> KostenEingabe::json() const {
  // Parsed afresh from the typed text, as nothing keeps the result of meldungen(). The range is
  // not tested here.
  const std::optional<qint64> cent = betragInCent(betragText);
  if (!cent)
    return std::unexpected(
        DecodeError{DecodeError::Kind::DataCorrupted,
                    {QStringLiteral("betrag")},
                    QStringLiteral("Bitte einen gültigen Betrag eingeben (z. B. 129,90).")});
  // A missing tool or damage is sent as null, so the keys are always present, unlike in
  // KofferAusgabeEingabe::json(), which leaves absent values out.
  return QJsonObject{
      {QStringLiteral("werkzeug_id"),
       werkzeugID ? QJsonValue(*werkzeugID) : QJsonValue(QJsonValue::Null)},
      {QStringLiteral("art"), rohwert(art)},
      {QStringLiteral("betrag_cent"), *cent},
      {QStringLiteral("datum"), anzeigeText(datum, QStringLiteral("yyyy-MM-dd"))},
      {QStringLiteral("lieferant"), ohneRandLeerzeichen(lieferant)},
      {QStringLiteral("notiz"), getrimmt(notiz)},
      {QStringLiteral("schaden_id"),
       schadenID ? QJsonValue(*schadenID) : QJsonValue(QJsonValue::Null)},
  };
}
