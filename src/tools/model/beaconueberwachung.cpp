#include "tools/model/beaconueberwachung.h"

#include "tools/model/fieldreader.h"

namespace {

Decoded<BeaconMeldung::Bezug> bezug(const QJsonValue &value, const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  BeaconMeldung::Bezug b;
  b.id = r.integer(QStringLiteral("id"));
  b.name = r.text(QStringLiteral("name"));
  return r.result(b);
}

} // namespace

QString rohwert(BeaconStatus status) {
  switch (status) {
  case BeaconStatus::aktuell:
    return QStringLiteral("aktuell");
  case BeaconStatus::veraltet:
    return QStringLiteral("veraltet");
  case BeaconStatus::nichtGesehen:
    return QStringLiteral("nicht_gesehen");
  case BeaconStatus::nie:
    return QStringLiteral("nie");
  case BeaconStatus::nichtZugeordnet:
    return QStringLiteral("nicht_zugeordnet");
  }
  return {};
}

QString UeberwachterBeacon::quelleText() const {
  if (quelle == QLatin1String("tools")) return QStringLiteral("Tools-iPhone");
  if (quelle == QLatin1String("fleet")) return QStringLiteral("Dovid");
  return QStringLiteral("–");
}

Decoded<UeberwachterBeacon> UeberwachterBeacon::fromJson(const QJsonValue &value,
                                                         const QStringList &path) {
  static const BeaconStatus stati[] = {BeaconStatus::aktuell, BeaconStatus::veraltet,
                                       BeaconStatus::nichtGesehen, BeaconStatus::nie,
                                       BeaconStatus::nichtZugeordnet};
  FieldReader r = FieldReader::of(value, path);
  UeberwachterBeacon b;
  b.id = r.integer(QStringLiteral("id"));
  b.name = r.text(QStringLiteral("name"));
  b.uuid = r.text(QStringLiteral("uuid"));
  b.major = r.optInteger(QStringLiteral("major"));
  b.minor = r.optInteger(QStringLiteral("minor"));
  b.zielArt = r.text(QStringLiteral("ziel_art"));
  b.zielID = r.optInteger(QStringLiteral("ziel_id"));
  b.zielName = r.optText(QStringLiteral("ziel_name"));
  b.letzteSichtung = r.optText(QStringLiteral("letzte_sichtung"));
  b.quelle = r.optText(QStringLiteral("quelle"));
  b.rssi = r.optInteger(QStringLiteral("rssi"));
  b.status = r.value<BeaconStatus>(
      QStringLiteral("status"), [](const QJsonValue &v, const QStringList &p) {
        return enumFromJson(v, p, stati, [](BeaconStatus s) { return rohwert(s); });
      });
  return r.result(b);
}

QString BeaconMeldung::artText() const {
  if (art == QLatin1String("case_left_behind")) return QStringLiteral("Koffer zurückgelassen");
  if (art == QLatin1String("tool_missing")) return QStringLiteral("Werkzeug fehlt");
  if (art == QLatin1String("beacon_lost")) return QStringLiteral("Beacon nicht mehr erreichbar");
  if (art == QLatin1String("case_restored")) return QStringLiteral("Koffer wieder da");
  if (art == QLatin1String("tool_restored")) return QStringLiteral("Werkzeug wieder da");
  return art;
}

bool BeaconMeldung::istEntwarnung() const {
  return art.endsWith(QLatin1String("_restored"));
}

Decoded<BeaconMeldung> BeaconMeldung::fromJson(const QJsonValue &value, const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  BeaconMeldung m;
  m.id = r.integer(QStringLiteral("id"));
  m.art = r.text(QStringLiteral("art"));
  m.zeit = r.text(QStringLiteral("zeit"));
  m.nachricht = r.optText(QStringLiteral("nachricht"));
  m.koffer = r.optValue<Bezug>(QStringLiteral("koffer"), bezug);
  m.werkzeug = r.optValue<Bezug>(QStringLiteral("werkzeug"), bezug);
  m.fahrzeug = r.optText(QStringLiteral("fahrzeug"));
  m.quittiert = r.flag(QStringLiteral("quittiert"));
  m.quittiertAm = r.optText(QStringLiteral("quittiert_am"));
  m.quittiertVon = r.optText(QStringLiteral("quittiert_von"));
  m.quittungNotiz = r.optText(QStringLiteral("quittung_notiz"));
  return r.result(m);
}

Decoded<VermissterKoffer> VermissterKoffer::fromJson(const QJsonValue &value,
                                                     const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  VermissterKoffer k;
  k.id = r.integer(QStringLiteral("id"));
  k.name = r.text(QStringLiteral("name"));
  k.fehltSeit = r.optText(QStringLiteral("fehlt_seit"));
  k.fahrzeug = r.optText(QStringLiteral("fahrzeug"));
  return r.result(k);
}

Decoded<BeaconUeberwachung> BeaconUeberwachung::fromJson(const QJsonValue &value,
                                                         const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  BeaconUeberwachung u;
  u.beacons = r.list<UeberwachterBeacon>(
      QStringLiteral("beacons"),
      [](const QJsonValue &v, const QStringList &p) { return UeberwachterBeacon::fromJson(v, p); });
  u.ohneBeacon =
      r.value<OhneBeacon>(QStringLiteral("ohne_beacon"),
                          [](const QJsonValue &v, const QStringList &p) -> Decoded<OhneBeacon> {
                            FieldReader o = FieldReader::of(v, p);
                            OhneBeacon ohne;
                            ohne.werkzeuge = o.integer(QStringLiteral("werkzeuge"));
                            ohne.koffer = o.integer(QStringLiteral("koffer"));
                            return o.result(ohne);
                          });
  u.meldungen = r.list<BeaconMeldung>(
      QStringLiteral("meldungen"),
      [](const QJsonValue &v, const QStringList &p) { return BeaconMeldung::fromJson(v, p); });
  u.vermissteKoffer = r.list<VermissterKoffer>(
      QStringLiteral("vermisste_koffer"),
      [](const QJsonValue &v, const QStringList &p) { return VermissterKoffer::fromJson(v, p); });
  return r.result(u);
}
