#include "tools/model/nachbardaten.h"

#include "tools/model/fieldreader.h"
#include "tools/model/serverdatum.h"

#include <QRegularExpression>

Decoded<WerkzeugLoeschpruefung> WerkzeugLoeschpruefung::fromJson(const QJsonValue &value,
                                                                 const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  return r.result(WerkzeugLoeschpruefung{r.object()});
}

Decoded<KofferLoeschpruefung> KofferLoeschpruefung::fromJson(const QJsonValue &value,
                                                             const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  return r.result(KofferLoeschpruefung{r.object()});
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

QString rohwert(KostenArt art) {
  switch (art) {
  case KostenArt::anschaffung:
    return QStringLiteral("anschaffung");
  case KostenArt::reparatur:
    return QStringLiteral("reparatur");
  case KostenArt::wartung:
    return QStringLiteral("wartung");
  case KostenArt::pruefung:
    return QStringLiteral("pruefung");
  case KostenArt::ersatzteil:
    return QStringLiteral("ersatzteil");
  case KostenArt::miete:
    return QStringLiteral("miete");
  case KostenArt::sonstiges:
    return QStringLiteral("sonstiges");
  }
  return {};
}

Decoded<Kostenposten> Kostenposten::fromJson(const QJsonValue &value, const QStringList &path) {
  static const KostenArt arten[] = {
      KostenArt::anschaffung, KostenArt::reparatur, KostenArt::wartung,  KostenArt::pruefung,
      KostenArt::ersatzteil,  KostenArt::miete,     KostenArt::sonstiges};
  FieldReader r = FieldReader::of(value, path);
  Kostenposten k;
  k.id = r.integer(QStringLiteral("id"));
  k.werkzeugID = r.integer(QStringLiteral("werkzeug_id"));
  k.werkzeugName = r.text(QStringLiteral("werkzeug_name"));
  k.art = r.value<KostenArt>(QStringLiteral("art"), [](const QJsonValue &v, const QStringList &p) {
    return enumFromJson(v, p, arten, [](KostenArt a) { return rohwert(a); });
  });
  k.betragCent = r.integer(QStringLiteral("betrag_cent"));
  k.datum = r.text(QStringLiteral("datum"));
  k.lieferant = r.optText(QStringLiteral("lieferant"));
  k.notiz = r.optText(QStringLiteral("notiz"));
  k.schadenID = r.optInteger(QStringLiteral("schaden_id"));
  k.schadenTitel = r.optText(QStringLiteral("schaden_titel"));
  k.storniert = r.flag(QStringLiteral("storniert"));
  k.stornoGrund = r.optText(QStringLiteral("storno_grund"));
  k.erfasstVon = r.optText(QStringLiteral("erfasst_von"));
  return r.result(k);
}

Decoded<Bericht> Bericht::fromJson(const QJsonValue &value, const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  Bericht b;
  b.von = r.text(QStringLiteral("von"));
  b.bis = r.text(QStringLiteral("bis"));
  b.bestand = r.rawObject(QStringLiteral("bestand"));
  b.nutzung = r.rawObject(QStringLiteral("nutzung"));
  b.schaeden = r.rawObject(QStringLiteral("schaeden"));
  b.wartung = r.rawObject(QStringLiteral("wartung"));
  b.kosten = r.rawObject(QStringLiteral("kosten"));
  return r.result(b);
}

Decoded<BeaconUeberwachung> BeaconUeberwachung::fromJson(const QJsonValue &value,
                                                         const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  BeaconUeberwachung u;
  const auto liste = [&r](const QString &key) {
    return r.value<QJsonArray>(
        key, [](const QJsonValue &v, const QStringList &p) -> Decoded<QJsonArray> {
          if (v.isArray()) return v.toArray();
          return std::unexpected(
              DecodeError{DecodeError::Kind::TypeMismatch, p, QStringLiteral("Liste erwartet.")});
        });
  };
  u.beacons = liste(QStringLiteral("beacons"));
  u.meldungen = liste(QStringLiteral("meldungen"));
  u.daten = r.object();
  return r.result(u);
}

qint64 KostenEingabe::betragCent() const {
  // "1234", "1234,5", "1234.56", "1.234,56" (German grouping); anything else is no amount.
  static const QRegularExpression muster(
      QStringLiteral("^(\\d{1,3}(?:\\.\\d{3})+|\\d+)(?:[,.](\\d{1,2}))?$"));
  QString text = getrimmt(betrag);
  text.remove(QStringLiteral("€")).remove(QLatin1Char(' '));
  const auto treffer = muster.match(text);
  if (!treffer.hasMatch()) return 0;
  bool ok = false;
  const qint64 euro = treffer.captured(1).remove(QLatin1Char('.')).toLongLong(&ok);
  if (!ok || euro > 90'000'000'000'000'000LL) return 0;
  const QString cents = treffer.captured(2).leftJustified(2, QLatin1Char('0'));
  return euro * 100 + cents.toLongLong();
}

QJsonObject KostenEingabe::json() const {
  return {
      {QStringLiteral("werkzeug_id"),
       werkzeugID ? QJsonValue(*werkzeugID) : QJsonValue(QJsonValue::Null)},
      {QStringLiteral("art"), rohwert(art)},
      {QStringLiteral("betrag_cent"), betragCent()},
      {QStringLiteral("datum"), anzeigeText(datum, QStringLiteral("yyyy-MM-dd"))},
      {QStringLiteral("lieferant"), lieferant.trimmed()},
      {QStringLiteral("notiz"), getrimmt(notiz)},
      {QStringLiteral("schaden_id"),
       schadenID ? QJsonValue(*schadenID) : QJsonValue(QJsonValue::Null)},
  };
}
