/*
 * Decodes issued cases and the answer to a case issue, and checks and serialises the input for a
 * new issue. On the way out, fehler() lists the problems, meldung() gives each its German text and
 * json() builds the body. json() checks nothing itself, so fehler() has to be consulted first. On
 * the way back, KofferAusgabeErgebnis wraps a KofferAusgabe, whose Teil entries each wrap an
 * Ausgabe.
 */
#include "tools/model/kofferausgabe.h"

#include "tools/model/fieldreader.h"
#include "tools/model/notizfeld.h"
#include "tools/model/serverdatum.h"

Decoded<AusgegebenerKoffer> AusgegebenerKoffer::fromJson(const QJsonValue &value,
                                                         const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  AusgegebenerKoffer k;
  k.id = r.integer(QStringLiteral("id"));
  k.koffer = r.value<Ausgabe::Bezug>(QStringLiteral("koffer"), Ausgabe::Bezug::fromJson);
  k.mitarbeiter =
      r.value<Ausgabe::Person>(QStringLiteral("mitarbeiter"), Ausgabe::Person::fromJson);
  // The date stays the text that was received; nothing here parses it.
  k.ausgegebenAm = r.text(QStringLiteral("ausgegeben_am"));
  k.ausgegebenVon = r.optText(QStringLiteral("ausgegeben_von"));
  k.faelligAm = r.optText(QStringLiteral("faellig_am"));
  // Read from the answer, not worked out from faelligAm.
  k.ueberfaellig = r.flag(QStringLiteral("ueberfaellig"));
  k.werkzeugeGesamt = r.integer(QStringLiteral("werkzeuge_gesamt"));
  k.werkzeugeOffen = r.integer(QStringLiteral("werkzeuge_offen"));
  k.werkzeugeFehlend = r.integer(QStringLiteral("werkzeuge_fehlend"));
  return r.result(k);
}

Decoded<KofferAusgabe::Teil> KofferAusgabe::Teil::fromJson(const QJsonValue &value,
                                                           const QStringList &path) {
  const auto ausgabe = Ausgabe::fromJson(value, path);
  if (!ausgabe) return std::unexpected(ausgabe.error());
  FieldReader r = FieldReader::of(value, path);
  // Optional here, unlike in KofferInhalt, so a missing "pflicht" can be told from false.
  Teil teil{*ausgabe, r.optFlag(QStringLiteral("pflicht"))};
  return r.result(teil);
}

Decoded<KofferAusgabe> KofferAusgabe::fromJson(const QJsonValue &value, const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  KofferAusgabe k;
  k.id = r.integer(QStringLiteral("id"));
  k.status = r.value<Ausgabe::Status>(QStringLiteral("status"), ausgabeStatusFromJson);
  k.koffer = r.value<Ausgabe::Bezug>(QStringLiteral("koffer"), Ausgabe::Bezug::fromJson);
  k.mitarbeiter =
      r.value<Ausgabe::Person>(QStringLiteral("mitarbeiter"), Ausgabe::Person::fromJson);
  k.werkzeuge = r.list<Teil>(QStringLiteral("werkzeuge"), Teil::fromJson);
  k.ausgegebenAm = r.text(QStringLiteral("ausgegeben_am"));
  k.faelligAm = r.optText(QStringLiteral("faellig_am"));
  return r.result(k);
}

QString meldung(KofferAusgabeEingabe::Fehler fehler) {
  switch (fehler) {
  case KofferAusgabeEingabe::Fehler::kofferFehlt:
    return QStringLiteral("Bitte einen Koffer wählen.");
  case KofferAusgabeEingabe::Fehler::mitarbeiterFehlt:
    return QStringLiteral("Bitte einen Mitarbeiter wählen.");
  case KofferAusgabeEingabe::Fehler::faelligVergangen:
    return QStringLiteral("Das Rückgabedatum darf nicht in der Vergangenheit liegen.");
  case KofferAusgabeEingabe::Fehler::notizZuLang:
    return QStringLiteral("Die Bemerkung darf höchstens 500 Zeichen lang sein.");
  }
  // Reached only with a value outside the enumerators. Leaving out a default label lets the
  // compiler point to an enumerator without a case.
  return {};
}

// Collects all problems in one pass, in the order of the checks; an empty list means none was
// found.
QList<KofferAusgabeEingabe::Fehler> KofferAusgabeEingabe::fehler(const QDateTime &heute) const {
  QList<Fehler> liste;
  if (!kofferID) liste << Fehler::kofferFehlt;
  if (!mitarbeiterID) liste << Fehler::mitarbeiterFehlt;
  // The two dates are compared as texts, which relies on serverDatumText giving a form that sorts
  // in time order. Equal texts pass. With mitFaelligkeit off, faelligAm is ignored.
  if (mitFaelligkeit && serverDatumText(faelligAm) < serverDatumText(heute))
    liste << Fehler::faelligVergangen;
  // meldung() quotes the limit as fixed text, so a changed limit needs that text changed too.
  if (notizZuLang(notiz)) liste << Fehler::notizZuLang;
  return liste;
}

QJsonObject KofferAusgabeEingabe::json() const {
  // vorgangID is created with the input object and not here, so building the body again from the
  // same input repeats the same id.
  QJsonObject body{{QStringLiteral("quelle"), QStringLiteral("manuell")},
                   {QStringLiteral("vorgang_id"), vorgangText(vorgangID)}};
  if (mitarbeiterID) body.insert(QStringLiteral("mitarbeiter_id"), *mitarbeiterID);
  // faelligAm holds a date even when none is wanted; mitFaelligkeit alone decides whether it is
  // sent.
  if (mitFaelligkeit) body.insert(QStringLiteral("faellig_am"), serverDatumText(faelligAm));
  notizEinfuegen(body, notiz);
  return body;
}

Decoded<KofferAusgabeErgebnis> KofferAusgabeErgebnis::fromJson(const QJsonValue &value,
                                                               const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  KofferAusgabeErgebnis e;
  e.kofferAusgabe =
      r.value<KofferAusgabe>(QStringLiteral("koffer_ausgabe"), KofferAusgabe::fromJson);
  // If optList yields nothing, the member becomes an empty list. Callers can loop over it without
  // a check but cannot tell a missing list from an empty one.
  e.nichtAusgegeben =
      r.optList<NichtAusgegeben>(
           QStringLiteral("nicht_ausgegeben"),
           [](const QJsonValue &v, const QStringList &p) -> Decoded<NichtAusgegeben> {
             FieldReader n = FieldReader::of(v, p);
             NichtAusgegeben x;
             x.werkzeugID = n.integer(QStringLiteral("werkzeug_id"));
             x.name = n.text(QStringLiteral("name"));
             x.pflicht = n.flag(QStringLiteral("pflicht"));
             x.grund = n.text(QStringLiteral("grund"));
             return n.result(x);
           })
          .value_or(QList<NichtAusgegeben>());
  e.hinweis = r.optText(QStringLiteral("hinweis"));
  e.wiederholt = r.optFlag(QStringLiteral("wiederholt"));
  return r.result(e);
}
