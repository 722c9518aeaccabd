/*
 * Decodes the answers of the deletion checks for tools and cases, as well as label data, and words
 * the history counts for display. Both checks run through one template that is handed the decoder
 * for the part in which they differ, the "wird_entfernt" object. The history goes into a map with
 * whatever kinds the answer holds; only historieText() later chooses the kinds it has words for,
 * so a kind without a table row is kept but not shown.
 */
#include "tools/model/nachbardaten.h"

#include "tools/model/fieldreader.h"
#include "tools/model/recordfields.h"

#include <span>

using namespace recordfields;

namespace {

// The history counts of a deletion check, per kind ("historie").
QMap<QString, qint64> historieLesen(FieldReader &r, const QStringList &path) {
  QMap<QString, qint64> historie;
  const QJsonObject objekt = r.rawObject(QStringLiteral("historie"));
  // The extended path makes a failure in a count point into "historie" instead of at the whole
  // record.
  FieldReader anzahlen(objekt, path + QStringList{QStringLiteral("historie")});
  for (auto it = objekt.begin(); it != objekt.end(); ++it)
    historie.insert(it.key(), anzahlen.integer(it.key()));
  // The inner reader collects its own failure, so it must be handed to `r`; otherwise r.result()
  // would not learn of a bad count.
  if (anzahlen.error()) r.fail(*anzahlen.error());
  return historie;
}

// A deletion check: the two flags, the history counts and what the deletion removes besides.
template <typename Pruefung, typename EntferntLesen>
Decoded<Pruefung> loeschpruefungLesen(const QJsonValue &value, const QStringList &path,
                                      EntferntLesen entferntLesen) {
  FieldReader r = FieldReader::of(value, path);
  Pruefung p;
  p.loeschbar = r.flag(QStringLiteral("loeschbar"));
  p.archiviert = r.flag(QStringLiteral("archiviert"));
  p.historie = historieLesen(r, path);
  p.wirdEntfernt =
      r.value<typename Pruefung::Entfernt>(QStringLiteral("wird_entfernt"), entferntLesen);
  return r.result(p);
}

// One row of wording: the key in the history map, then the words for a count of one and for larger
// counts.
struct HistorienArt {
  const char *schluessel;
  const char *einzahl;
  const char *mehrzahl;
};

// "<n> <kind>" for each kind with records, in the order of `arten`.
QString historieAufzaehlen(const QMap<QString, qint64> &historie,
                           std::span<const HistorienArt> arten) {
  QStringList teile;
  for (const HistorienArt &art : arten) {
    // A kind missing from the map counts as 0 and is skipped like an explicit 0.
    const qint64 anzahl = historie.value(QString::fromLatin1(art.schluessel), 0);
    if (anzahl <= 0) continue;
    // With kosten 2 and pruefungen 1 the tool text is "1 Prüfung, 2 Kostenposten": the table sets
    // the order, not the sorted map. The words need fromUtf8 for their umlauts, while the keys are
    // plain ASCII.
    teile << QString::number(anzahl) + QLatin1Char(' ') +
                 QString::fromUtf8(anzahl == 1 ? art.einzahl : art.mehrzahl);
  }
  return teile.join(QStringLiteral(", "));
}

} // namespace

Decoded<WerkzeugLoeschpruefung> WerkzeugLoeschpruefung::fromJson(const QJsonValue &value,
                                                                 const QStringList &path) {
  return loeschpruefungLesen<WerkzeugLoeschpruefung>(
      value, path,
      recordDecoder<Entfernt>(field("koffer", &Entfernt::koffer),
                              field("wartungsplaene", &Entfernt::wartungsplaene)));
}

QString WerkzeugLoeschpruefung::historieText() const {
  static const HistorienArt arten[] = {
      {"ausgaben", "Ausgabe", "Ausgaben"},
      {"schaeden", "Schaden", "Schäden"},
      {"pruefungen", "Prüfung", "Prüfungen"},
      {"kosten", "Kostenposten", "Kostenposten"},
      {"kontrollen", "Kofferkontrolle", "Kofferkontrollen"},
      {"ereignisse", "Beacon-Ereignis", "Beacon-Ereignisse"},
  };
  return historieAufzaehlen(historie, arten);
}

Decoded<KofferLoeschpruefung> KofferLoeschpruefung::fromJson(const QJsonValue &value,
                                                             const QStringList &path) {
  return loeschpruefungLesen<KofferLoeschpruefung>(
      value, path,
      recordDecoder<Entfernt>(field("werkzeugzuordnungen", &Entfernt::werkzeugzuordnungen)));
}

QString KofferLoeschpruefung::historieText() const {
  static const HistorienArt arten[] = {
      {"ausgaben", "Kofferausgabe", "Kofferausgaben"},
      {"kontrollen", "Bestandskontrolle", "Bestandskontrollen"},
      {"ereignisse", "Beacon-Ereignis", "Beacon-Ereignisse"},
  };
  return historieAufzaehlen(historie, arten);
}

Decoded<EtikettDaten> EtikettDaten::fromJson(const QJsonValue &value, const QStringList &path) {
  using E = EtikettDaten;
  return readRecord<E>(value, path, field("art", &E::art), field("id", &E::id),
                       field("name", &E::name), field("kennung", &E::kennung));
}
