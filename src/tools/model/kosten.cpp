#include "tools/model/kosten.h"

#include "platform/decimal.h"
#include "tools/model/fieldreader.h"
#include "tools/model/serverdatum.h"

#include <QRegularExpression>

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

QString bezeichnung(KostenArt art) {
  switch (art) {
  case KostenArt::anschaffung:
    return QStringLiteral("Anschaffung");
  case KostenArt::reparatur:
    return QStringLiteral("Reparatur");
  case KostenArt::wartung:
    return QStringLiteral("Wartung");
  case KostenArt::pruefung:
    return QStringLiteral("Prüfung");
  case KostenArt::ersatzteil:
    return QStringLiteral("Ersatzteil");
  case KostenArt::miete:
    return QStringLiteral("Miete/Leasing");
  case KostenArt::sonstiges:
    return QStringLiteral("Sonstiges");
  }
  return {};
}

QList<KostenArt> alleKostenArten() {
  return {KostenArt::anschaffung, KostenArt::reparatur, KostenArt::wartung,  KostenArt::pruefung,
          KostenArt::ersatzteil,  KostenArt::miete,     KostenArt::sonstiges};
}

Decoded<KostenArt> kostenArtAusJson(const QJsonValue &value, const QStringList &path) {
  static const KostenArt arten[] = {
      KostenArt::anschaffung, KostenArt::reparatur, KostenArt::wartung,  KostenArt::pruefung,
      KostenArt::ersatzteil,  KostenArt::miete,     KostenArt::sonstiges};
  return enumFromJson(value, path, arten, [](KostenArt a) { return rohwert(a); });
}

QString euroAnzeige(qint64 cent) {
  const auto betrag = platform::Decimal::fromUnits(cent, 2);
  return betrag ? betrag->toEuroString() : QString();
}

Decoded<Kostenposten> Kostenposten::fromJson(const QJsonValue &value, const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  Kostenposten k;
  k.id = r.integer(QStringLiteral("id"));
  k.werkzeugID = r.integer(QStringLiteral("werkzeug_id"));
  k.werkzeugName = r.text(QStringLiteral("werkzeug_name"));
  k.art = r.value<KostenArt>(QStringLiteral("art"), kostenArtAusJson);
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

namespace {

using Pfad = QStringList;

Decoded<Bericht::Anzahl> anzahl(const QJsonValue &v, const Pfad &p) {
  FieldReader r = FieldReader::of(v, p);
  Bericht::Anzahl a;
  a.name = r.text(QStringLiteral("name"));
  a.anzahl = r.integer(QStringLiteral("anzahl"));
  return r.result(a);
}

Decoded<Bericht::Bestand> bestandLesen(const QJsonValue &v, const Pfad &p) {
  FieldReader r = FieldReader::of(v, p);
  Bericht::Bestand b;
  b.werkzeugeAktiv = r.integer(QStringLiteral("werkzeuge_aktiv"));
  b.werkzeugeArchiviert = r.integer(QStringLiteral("werkzeuge_archiviert"));
  b.kofferAktiv = r.integer(QStringLiteral("koffer_aktiv"));
  b.nachZustand = r.list<Bericht::Anzahl>(QStringLiteral("nach_zustand"), anzahl);
  b.nachStandort = r.list<Bericht::Anzahl>(QStringLiteral("nach_standort"), anzahl);
  return r.result(b);
}

Decoded<Bericht::Nutzung> nutzungLesen(const QJsonValue &v, const Pfad &p) {
  FieldReader r = FieldReader::of(v, p);
  Bericht::Nutzung n;
  n.ausgabenZeitraum = r.integer(QStringLiteral("ausgaben_zeitraum"));
  n.offen = r.integer(QStringLiteral("offen"));
  n.ueberfaellig = r.integer(QStringLiteral("ueberfaellig"));
  n.topWerkzeuge = r.list<Bericht::WerkzeugAnzahl>(
      QStringLiteral("top_werkzeuge"),
      [](const QJsonValue &e, const Pfad &q) -> Decoded<Bericht::WerkzeugAnzahl> {
        FieldReader w = FieldReader::of(e, q);
        Bericht::WerkzeugAnzahl x;
        x.id = w.integer(QStringLiteral("id"));
        x.name = w.text(QStringLiteral("name"));
        x.anzahl = w.integer(QStringLiteral("anzahl"));
        return w.result(x);
      });
  n.topMitarbeiter = r.list<Bericht::Anzahl>(QStringLiteral("top_mitarbeiter"), anzahl);
  return r.result(n);
}

Decoded<Bericht::Schaeden> schaedenLesen(const QJsonValue &v, const Pfad &p) {
  FieldReader r = FieldReader::of(v, p);
  Bericht::Schaeden s;
  s.gemeldetZeitraum = r.integer(QStringLiteral("gemeldet_zeitraum"));
  s.offen = r.integer(QStringLiteral("offen"));
  s.inBearbeitung = r.integer(QStringLiteral("in_bearbeitung"));
  s.erledigtZeitraum = r.integer(QStringLiteral("erledigt_zeitraum"));
  s.nachSchwere = r.value<QHash<QString, qint64>>(
      QStringLiteral("nach_schwere"),
      [](const QJsonValue &e, const Pfad &q) -> Decoded<QHash<QString, qint64>> {
        if (!e.isObject())
          return std::unexpected(
              DecodeError{DecodeError::Kind::TypeMismatch, q, QStringLiteral("Objekt erwartet.")});
        FieldReader m(e.toObject(), q);
        QHash<QString, qint64> result;
        for (const QString &key : e.toObject().keys())
          result.insert(key, m.integer(key));
        return m.result(result);
      });
  s.mittlereBearbeitungTage = r.optNumber(QStringLiteral("mittlere_bearbeitung_tage"));
  return r.result(s);
}

Decoded<Bericht::Wartung> wartungLesen(const QJsonValue &v, const Pfad &p) {
  FieldReader r = FieldReader::of(v, p);
  Bericht::Wartung w;
  w.plaeneAktiv = r.integer(QStringLiteral("plaene_aktiv"));
  w.ueberfaellig = r.integer(QStringLiteral("ueberfaellig"));
  w.faellig30Tage = r.integer(QStringLiteral("faellig_30_tage"));
  w.durchgefuehrtZeitraum = r.integer(QStringLiteral("durchgefuehrt_zeitraum"));
  w.ohneBefund = r.integer(QStringLiteral("ohne_befund"));
  w.mitMaengeln = r.integer(QStringLiteral("mit_maengeln"));
  w.nichtBestanden = r.integer(QStringLiteral("nicht_bestanden"));
  return r.result(w);
}

Decoded<Bericht::Kosten> kostenLesen(const QJsonValue &v, const Pfad &p) {
  FieldReader r = FieldReader::of(v, p);
  Bericht::Kosten k;
  k.summeCent = r.integer(QStringLiteral("summe_cent"));
  k.anzahl = r.integer(QStringLiteral("anzahl"));
  k.nachArt = r.list<Bericht::ArtSumme>(
      QStringLiteral("nach_art"),
      [](const QJsonValue &e, const Pfad &q) -> Decoded<Bericht::ArtSumme> {
        FieldReader a = FieldReader::of(e, q);
        Bericht::ArtSumme x;
        x.art = a.value<KostenArt>(QStringLiteral("art"), kostenArtAusJson);
        x.summeCent = a.integer(QStringLiteral("summe_cent"));
        x.anzahl = a.integer(QStringLiteral("anzahl"));
        return a.result(x);
      });
  k.nachMonat = r.list<Bericht::MonatSumme>(
      QStringLiteral("nach_monat"),
      [](const QJsonValue &e, const Pfad &q) -> Decoded<Bericht::MonatSumme> {
        FieldReader m = FieldReader::of(e, q);
        Bericht::MonatSumme x;
        x.monat = m.text(QStringLiteral("monat"));
        x.summeCent = m.integer(QStringLiteral("summe_cent"));
        return m.result(x);
      });
  k.nachWerkzeug = r.list<Bericht::WerkzeugSumme>(
      QStringLiteral("nach_werkzeug"),
      [](const QJsonValue &e, const Pfad &q) -> Decoded<Bericht::WerkzeugSumme> {
        FieldReader w = FieldReader::of(e, q);
        Bericht::WerkzeugSumme x;
        x.id = w.integer(QStringLiteral("id"));
        x.name = w.text(QStringLiteral("name"));
        x.summeCent = w.integer(QStringLiteral("summe_cent"));
        x.anzahl = w.integer(QStringLiteral("anzahl"));
        return w.result(x);
      });
  return r.result(k);
}

} // namespace

Decoded<Bericht> Bericht::fromJson(const QJsonValue &value, const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  Bericht b;
  b.von = r.text(QStringLiteral("von"));
  b.bis = r.text(QStringLiteral("bis"));
  b.bestand = r.value<Bestand>(QStringLiteral("bestand"), bestandLesen);
  b.nutzung = r.value<Nutzung>(QStringLiteral("nutzung"), nutzungLesen);
  b.schaeden = r.value<Schaeden>(QStringLiteral("schaeden"), schaedenLesen);
  b.wartung = r.value<Wartung>(QStringLiteral("wartung"), wartungLesen);
  b.kosten = r.value<Kosten>(QStringLiteral("kosten"), kostenLesen);
  return r.result(b);
}

std::optional<qint64> KostenEingabe::betragInCent(const QString &eingabe) {
  static const QRegularExpression muster(
      QRegularExpression::anchoredPattern(QStringLiteral("\\d{1,7}(\\.\\d{1,2})?")));
  QString text = ohneRandLeerzeichen(eingabe);
  text.remove(QStringLiteral("€"));
  text = ohneRandLeerzeichen(text);
  if (text.isEmpty()) return std::nullopt;
  if (text.contains(QLatin1Char(','))) {
    text.remove(QLatin1Char('.'));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
  } else if (text.contains(QLatin1Char('.'))) {
    // Without a comma a point is no German decimal separator: "1.23" may be 1,23 € as well as a
    // mistyped 1.230 €. It is refused rather than guessed.
    return std::nullopt;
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
  for (int i = scale; i < 2; ++i)
    cent *= 10;
  return cent;
}

QStringList KostenEingabe::fehler(QDate heute) const {
  QStringList meldungen;
  if (!werkzeugID) meldungen << QStringLiteral("Bitte ein Werkzeug auswählen.");
  const auto cent = betragInCent(betragText);
  if (!cent)
    meldungen << QStringLiteral("Bitte einen gültigen Betrag eingeben (z. B. 129,90).");
  else if (*cent < 1 || *cent > 100'000'000)
    meldungen << QStringLiteral("Der Betrag muss zwischen 0,01 € und 1.000.000 € liegen.");
  if (datum.toLocalTime().date() > heute)
    meldungen << QStringLiteral("Das Datum darf nicht in der Zukunft liegen.");
  if (sichtbareZeichen(ohneRandLeerzeichen(lieferant)) > 120)
    meldungen << QStringLiteral("Der Lieferant ist zu lang.");
  if (sichtbareZeichen(getrimmt(notiz)) > 500)
    meldungen << QStringLiteral("Die Notiz darf höchstens 500 Zeichen lang sein.");
  return meldungen;
}

Decoded<QJsonObject> KostenEingabe::json() const {
  const std::optional<qint64> cent = betragInCent(betragText);
  if (!cent)
    return std::unexpected(
        DecodeError{DecodeError::Kind::DataCorrupted,
                    {QStringLiteral("betrag")},
                    QStringLiteral("Bitte einen gültigen Betrag eingeben (z. B. 129,90).")});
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
