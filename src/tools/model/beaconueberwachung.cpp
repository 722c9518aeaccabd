/*
 * Decodes the beacon monitoring answer and supplies the German texts for its codes. Each record is
 * described as a list of JSON keys bound to struct members, which readRecord() works through;
 * BeaconUeberwachung::fromJson() combines the decoders of the other records into the whole answer.
 * The status is decoded into an enumeration and must be known, whereas the alert kind and the
 * source stay raw text, so new codes there still decode and are handled when shown.
 */
#include "tools/model/beaconueberwachung.h"

#include "tools/model/fieldreader.h"
#include "tools/model/recordfields.h"

using namespace recordfields;

namespace {

using Bezug = BeaconMeldung::Bezug;
// Shared by the koffer and werkzeug members of an alert, which both consist of an id and a name.
const auto bezug = recordDecoder<Bezug>(field("id", &Bezug::id), field("name", &Bezug::name));

} // namespace

// Decoding compares against these texts too, so changing one changes what is accepted. Some differ
// from the enumerator's spelling, such as "nicht_gesehen" for nichtGesehen.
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

// An empty optional compares unequal to any text, so a beacon without a source falls through to
// the dash, just like one with an unknown source.
QString UeberwachterBeacon::quelleText() const {
  if (quelle == QLatin1String("tools")) return QStringLiteral("Tools-iPhone");
  if (quelle == QLatin1String("fleet")) return QStringLiteral("Dovid");
  return QStringLiteral("–");
}

Decoded<UeberwachterBeacon> UeberwachterBeacon::fromJson(const QJsonValue &value,
                                                         const QStringList &path) {
  // A status missing from this array fails to decode even if rohwert() knows it. Being static, the
  // array can be used in the lambda below without a capture.
  static const BeaconStatus stati[] = {BeaconStatus::aktuell, BeaconStatus::veraltet,
                                       BeaconStatus::nichtGesehen, BeaconStatus::nie,
                                       BeaconStatus::nichtZugeordnet};
  const auto status = [](const QJsonValue &v, const QStringList &p) {
    return enumFromJson(v, p, stati, [](BeaconStatus s) { return rohwert(s); });
  };
  using B = UeberwachterBeacon;
  // The status needs its own decoder as a third argument because it arrives as text and is stored
  // as an enumeration.
  return readRecord<B>(value, path, field("id", &B::id), field("name", &B::name),
                       field("uuid", &B::uuid), field("major", &B::major),
                       field("minor", &B::minor), field("ziel_art", &B::zielArt),
                       field("ziel_id", &B::zielID), field("ziel_name", &B::zielName),
                       field("letzte_sichtung", &B::letzteSichtung), field("quelle", &B::quelle),
                       field("rssi", &B::rssi), field("status", &B::status, status));
}

QString BeaconMeldung::artText() const {
  if (art == QLatin1String("case_left_behind")) return QStringLiteral("Koffer zurückgelassen");
  if (art == QLatin1String("tool_missing")) return QStringLiteral("Werkzeug fehlt");
  if (art == QLatin1String("beacon_lost")) return QStringLiteral("Beacon nicht mehr erreichbar");
  if (art == QLatin1String("case_restored")) return QStringLiteral("Koffer wieder da");
  if (art == QLatin1String("tool_restored")) return QStringLiteral("Werkzeug wieder da");
  // Unknown codes stay visible to the user instead of turning into an empty label.
  return art;
}

bool BeaconMeldung::istEntwarnung() const {
  // Tests the ending and not a list of codes: "case_restored" and "tool_restored" match, and so
  // would a new code with that ending, even though artText() has no label for it.
  return art.endsWith(QLatin1String("_restored"));
}

Decoded<BeaconMeldung> BeaconMeldung::fromJson(const QJsonValue &value, const QStringList &path) {
  using M = BeaconMeldung;
  return readRecord<M>(
      value, path, field("id", &M::id), field("art", &M::art), field("zeit", &M::zeit),
      field("nachricht", &M::nachricht), field("koffer", &M::koffer, bezug),
      field("werkzeug", &M::werkzeug, bezug), field("fahrzeug", &M::fahrzeug),
      field("quittiert", &M::quittiert), field("quittiert_am", &M::quittiertAm),
      field("quittiert_von", &M::quittiertVon), field("quittung_notiz", &M::quittungNotiz));
}

Decoded<VermissterKoffer> VermissterKoffer::fromJson(const QJsonValue &value,
                                                     const QStringList &path) {
  using K = VermissterKoffer;
  return readRecord<K>(value, path, field("id", &K::id), field("name", &K::name),
                       field("fehlt_seit", &K::fehltSeit), field("fahrzeug", &K::fahrzeug));
}

Decoded<BeaconUeberwachung> BeaconUeberwachung::fromJson(const QJsonValue &value,
                                                         const QStringList &path) {
  using U = BeaconUeberwachung;
  // The counts in ohne_beacon form one nested object, so their decoder is built in place, while
  // the three lists hand each element to the fromJson() of its record.
  return readRecord<U>(
      value, path, listField("beacons", &U::beacons, &UeberwachterBeacon::fromJson),
      field("ohne_beacon", &U::ohneBeacon,
            recordDecoder<OhneBeacon>(field("werkzeuge", &OhneBeacon::werkzeuge),
                                      field("koffer", &OhneBeacon::koffer))),
      listField("meldungen", &U::meldungen, &BeaconMeldung::fromJson),
      listField("vermisste_koffer", &U::vermissteKoffer, &VermissterKoffer::fromJson));
}
