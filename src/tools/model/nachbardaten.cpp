#include "tools/model/nachbardaten.h"

#include "tools/model/fieldreader.h"

#include <span>

namespace {

// The history counts of a deletion check, per kind ("historie").
QMap<QString, qint64> historieLesen(FieldReader &r, const QStringList &path) {
  QMap<QString, qint64> historie;
  const QJsonObject objekt = r.rawObject(QStringLiteral("historie"));
  FieldReader anzahlen(objekt, path + QStringList{QStringLiteral("historie")});
  for (auto it = objekt.begin(); it != objekt.end(); ++it)
    historie.insert(it.key(), anzahlen.integer(it.key()));
  if (anzahlen.error()) r.fail(*anzahlen.error());
  return historie;
}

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
    const qint64 anzahl = historie.value(QString::fromLatin1(art.schluessel), 0);
    if (anzahl <= 0) continue;
    teile << QString::number(anzahl) + QLatin1Char(' ') +
                 QString::fromUtf8(anzahl == 1 ? art.einzahl : art.mehrzahl);
  }
  return teile.join(QStringLiteral(", "));
}

} // namespace

Decoded<WerkzeugLoeschpruefung> WerkzeugLoeschpruefung::fromJson(const QJsonValue &value,
                                                                 const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  WerkzeugLoeschpruefung p;
  p.loeschbar = r.flag(QStringLiteral("loeschbar"));
  p.archiviert = r.flag(QStringLiteral("archiviert"));
  p.historie = historieLesen(r, path);
  p.wirdEntfernt =
      r.value<Entfernt>(QStringLiteral("wird_entfernt"),
                        [](const QJsonValue &v, const QStringList &unterPfad) -> Decoded<Entfernt> {
                          FieldReader e = FieldReader::of(v, unterPfad);
                          Entfernt entfernt;
                          entfernt.koffer = e.integer(QStringLiteral("koffer"));
                          entfernt.wartungsplaene = e.integer(QStringLiteral("wartungsplaene"));
                          return e.result(entfernt);
                        });
  return r.result(p);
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
  FieldReader r = FieldReader::of(value, path);
  KofferLoeschpruefung p;
  p.loeschbar = r.flag(QStringLiteral("loeschbar"));
  p.archiviert = r.flag(QStringLiteral("archiviert"));
  p.historie = historieLesen(r, path);
  p.wirdEntfernt =
      r.value<Entfernt>(QStringLiteral("wird_entfernt"),
                        [](const QJsonValue &v, const QStringList &unterPfad) -> Decoded<Entfernt> {
                          FieldReader e = FieldReader::of(v, unterPfad);
                          Entfernt entfernt;
                          entfernt.werkzeugzuordnungen =
                              e.integer(QStringLiteral("werkzeugzuordnungen"));
                          return e.result(entfernt);
                        });
  return r.result(p);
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
  FieldReader r = FieldReader::of(value, path);
  EtikettDaten e;
  e.art = r.text(QStringLiteral("art"));
  e.id = r.integer(QStringLiteral("id"));
  e.name = r.text(QStringLiteral("name"));
  e.kennung = r.text(QStringLiteral("kennung"));
  return r.result(e);
}
