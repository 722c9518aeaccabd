#include "tools/model/nachbardaten.h"

#include "tools/model/fieldreader.h"

Decoded<WerkzeugLoeschpruefung> WerkzeugLoeschpruefung::fromJson(const QJsonValue &value,
                                                                 const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  WerkzeugLoeschpruefung p;
  p.loeschbar = r.flag(QStringLiteral("loeschbar"));
  p.archiviert = r.flag(QStringLiteral("archiviert"));
  const QJsonObject historie = r.rawObject(QStringLiteral("historie"));
  FieldReader anzahlen(historie, path + QStringList{QStringLiteral("historie")});
  for (auto it = historie.begin(); it != historie.end(); ++it)
    p.historie.insert(it.key(), anzahlen.integer(it.key()));
  if (anzahlen.error()) r.fail(*anzahlen.error());
  p.wirdEntfernt = r.value<Entfernt>(
      QStringLiteral("wird_entfernt"),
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
  struct Art {
    const char *schluessel;
    const char *einzahl;
    const char *mehrzahl;
  };
  static const Art arten[] = {
      {"ausgaben", "Ausgabe", "Ausgaben"},
      {"schaeden", "Schaden", "Schäden"},
      {"pruefungen", "Prüfung", "Prüfungen"},
      {"kosten", "Kostenposten", "Kostenposten"},
      {"kontrollen", "Kofferkontrolle", "Kofferkontrollen"},
      {"ereignisse", "Beacon-Ereignis", "Beacon-Ereignisse"},
  };
  QStringList teile;
  for (const Art &art : arten) {
    const qint64 anzahl = historie.value(QString::fromLatin1(art.schluessel), 0);
    if (anzahl <= 0) continue;
    teile << QString::number(anzahl) + QLatin1Char(' ') +
                 QString::fromUtf8(anzahl == 1 ? art.einzahl : art.mehrzahl);
  }
  return teile.join(QStringLiteral(", "));
}

Decoded<KofferLoeschpruefung> KofferLoeschpruefung::fromJson(const QJsonValue &value,
                                                             const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  KofferLoeschpruefung p;
  p.loeschbar = r.flag(QStringLiteral("loeschbar"));
  p.archiviert = r.flag(QStringLiteral("archiviert"));
  const QJsonObject historie = r.rawObject(QStringLiteral("historie"));
  FieldReader anzahlen(historie, path + QStringList{QStringLiteral("historie")});
  for (auto it = historie.begin(); it != historie.end(); ++it)
    p.historie.insert(it.key(), anzahlen.integer(it.key()));
  if (anzahlen.error()) r.fail(*anzahlen.error());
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
  struct Art {
    const char *schluessel;
    const char *einzahl;
    const char *mehrzahl;
  };
  static const Art arten[] = {
      {"ausgaben", "Kofferausgabe", "Kofferausgaben"},
      {"kontrollen", "Bestandskontrolle", "Bestandskontrollen"},
      {"ereignisse", "Beacon-Ereignis", "Beacon-Ereignisse"},
  };
  QStringList teile;
  for (const Art &art : arten) {
    const qint64 anzahl = historie.value(QString::fromLatin1(art.schluessel), 0);
    if (anzahl <= 0) continue;
    teile << QString::number(anzahl) + QLatin1Char(' ') +
                 QString::fromUtf8(anzahl == 1 ? art.einzahl : art.mehrzahl);
  }
  return teile.join(QStringLiteral(", "));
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
