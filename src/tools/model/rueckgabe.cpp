/*
 * Builds and checks the input for returning a single tool or a whole case, and decodes the answer
 * to a case return and stored stock checks. For a case, the issues are first filtered, sorted and
 * split, and each part then carries its own check result and note. The fehler() methods and the
 * json() methods are independent: json() builds a body from incomplete input too, so fehler() has
 * to be asked before sending.
 */
#include "tools/model/rueckgabe.h"

#include "tools/model/fieldreader.h"
#include "tools/model/notizfeld.h"

#include <QJsonArray>
#include <algorithm>

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a condition is added. The empty string after it is reached only by a value outside the enum.
QString rohwert(RueckgabeZustand zustand) {
  switch (zustand) {
  case RueckgabeZustand::einwandfrei:
    return QStringLiteral("einwandfrei");
  case RueckgabeZustand::beschaedigt:
    return QStringLiteral("beschaedigt");
  case RueckgabeZustand::defekt:
    return QStringLiteral("defekt");
  }
  return {};
}

// Only einwandfrei differs from its rohwert; beschaedigt and defekt are sent under their own
// names.
QString sendeWert(RueckgabeZustand zustand) {
  return zustand == RueckgabeZustand::einwandfrei ? QStringLiteral("gut") : rohwert(zustand);
}

// Compares with rohwert, exactly and case-sensitively: "defekt" gives a condition, while the sent
// form "gut" gives none.
std::optional<RueckgabeZustand> rueckgabeZustandAusText(const QString &text) {
  for (const RueckgabeZustand z :
       {RueckgabeZustand::einwandfrei, RueckgabeZustand::beschaedigt, RueckgabeZustand::defekt})
    if (rohwert(z) == text) return z;
  return std::nullopt;
}

QString meldung(RueckgabeEingabe::Fehler fehler) {
  return fehler == RueckgabeEingabe::Fehler::zustandFehlt
             ? QStringLiteral("Bitte den Zustand bei der Rückgabe wählen.")
             : QStringLiteral("Die Bemerkung darf höchstens 500 Zeichen lang sein.");
}

// Both problems can be reported together, the missing condition first; an empty list means the
// input is complete.
QList<RueckgabeEingabe::Fehler> RueckgabeEingabe::fehler() const {
  QList<Fehler> liste;
  if (!zustand) liste << Fehler::zustandFehlt;
  if (notizZuLang(notiz)) liste << Fehler::notizZuLang;
  return liste;
}

QJsonObject RueckgabeEingabe::json() const {
  QJsonObject body;
  // Without a chosen condition the key is left out rather than sent empty.
  if (zustand) body.insert(QStringLiteral("zustand"), sendeWert(*zustand));
  notizEinfuegen(body, notiz);
  return body;
}

QList<KofferKontrolle> KofferKontrolle::alle() {
  return {mit(RueckgabeZustand::einwandfrei), mit(RueckgabeZustand::beschaedigt),
          mit(RueckgabeZustand::defekt), fehlt()};
}

// Sorting comes before splitting, so both returned lists are in name order. The sort is stable:
// tools of the same name keep the order they had in `ausgaben`.
std::pair<QList<Ausgabe>, QList<Ausgabe>>
KofferRueckgabeEingabe::teileVorbereiten(const QList<Ausgabe> &ausgaben, qint64 kofferAusgabeID) {
  QList<Ausgabe> dazu;
  for (const Ausgabe &a : ausgaben)
    if (a.kofferAusgabeID == kofferAusgabeID) dazu << a;
  // Unicode scalar order of canonically composed names: case-sensitive, no locale rules.
  std::stable_sort(dazu.begin(), dazu.end(), [](const Ausgabe &a, const Ausgabe &b) {
    // Composing first makes an "ä" equal to an "a" with a combining mark. Comparing code points
    // instead of UTF-16 units keeps characters beyond U+FFFF after all others. Capitals come
    // before small letters: "Säge", "Zange", "bohrer".
    return a.werkzeug.name.normalized(QString::NormalizationForm_C).toUcs4() <
           b.werkzeug.name.normalized(QString::NormalizationForm_C).toUcs4();
  });
  QList<Ausgabe> offen, erledigt;
  for (const Ausgabe &a : dazu)
    (a.status == Ausgabe::Status::offen ? offen : erledigt) << a;
  return {offen, erledigt};
}

QList<KofferRueckgabeEingabe::Fehler> KofferRueckgabeEingabe::fehler() const {
  QList<Fehler> liste;
  // Without parts there is nothing to check, so keineTeile and nichtKontrolliert exclude each
  // other; a note that is too long can join either.
  if (teile.isEmpty()) {
    liste << Fehler{Fehler::Art::keineTeile, {}};
  } else {
    QStringList offen;
    for (const Teil &t : teile)
      if (!t.kontrolle) offen << t.ausgabe.werkzeug.name;
    // One entry names all unchecked tools, in the order of `teile`.
    if (!offen.isEmpty()) liste << Fehler{Fehler::Art::nichtKontrolliert, offen};
  }
  // The note of the case and those of its parts obey the same limit, so they are checked in one
  // run.
  QStringList bemerkungen{notiz};
  for (const Teil &t : teile)
    bemerkungen << t.notiz;
  for (const QString &b : bemerkungen) {
    if (notizZuLang(b)) {
      liste << Fehler{Fehler::Art::notizZuLang, {}};
      // The entry does not say which note is too long, so one is enough however many there are.
      break;
    }
  }
  return liste;
}

QJsonObject KofferRueckgabeEingabe::json() const {
  QJsonArray teileJson;
  for (const Teil &t : teile) {
    // "vorhanden" is false only for a part checked as missing. A part checked as defekt goes out
    // as true with "zustand" "defekt", a missing one as false without "zustand". An unchecked part
    // would go out as true without "zustand", which is why fehler() reports it beforehand.
    QJsonObject teil{{QStringLiteral("werkzeug_id"), t.ausgabe.werkzeug.id},
                     {QStringLiteral("vorhanden"), !(t.kontrolle && t.kontrolle->istFehlt())}};
    if (t.kontrolle && t.kontrolle->zustand)
      teil.insert(QStringLiteral("zustand"), sendeWert(*t.kontrolle->zustand));
    notizEinfuegen(teil, t.notiz);
    teileJson.append(teil);
  }
  QJsonObject body{{QStringLiteral("koffer_ausgabe_id"), kofferAusgabeID},
                   {QStringLiteral("teile"), teileJson}};
  notizEinfuegen(body, notiz);
  return body;
}

// An unchecked part is in neither this list nor zurueckgegebeneTeile(); the two cover all parts
// only once each has a check result.
QList<KofferRueckgabeEingabe::Teil> KofferRueckgabeEingabe::fehlendeTeile() const {
  QList<Teil> liste;
  for (const Teil &t : teile)
    if (t.kontrolle && t.kontrolle->istFehlt()) liste << t;
  return liste;
}

QList<KofferRueckgabeEingabe::Teil> KofferRueckgabeEingabe::zurueckgegebeneTeile() const {
  QList<Teil> liste;
  for (const Teil &t : teile)
    if (t.kontrolle && t.kontrolle->zustand) liste << t;
  return liste;
}

Decoded<KofferRueckgabeErgebnis> KofferRueckgabeErgebnis::fromJson(const QJsonValue &value,
                                                                   const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  KofferRueckgabeErgebnis e;
  e.zurueckgegeben = r.integer(QStringLiteral("zurueckgegeben"));
  // Each missing tool is read by its own reader with the path of its element, and its result is
  // passed on to the list.
  e.fehlend = r.list<Fehlend>(QStringLiteral("fehlend"),
                              [](const QJsonValue &v, const QStringList &p) -> Decoded<Fehlend> {
                                FieldReader f = FieldReader::of(v, p);
                                Fehlend x;
                                x.ausgabeID = f.integer(QStringLiteral("ausgabe_id"));
                                x.werkzeugID = f.integer(QStringLiteral("werkzeug_id"));
                                x.name = f.text(QStringLiteral("name"));
                                x.mitarbeiter = f.text(QStringLiteral("mitarbeiter"));
                                return f.result(x);
                              });
  e.hinweis = r.optText(QStringLiteral("hinweis"));
  e.kofferAusgabe =
      r.value<KofferAusgabe>(QStringLiteral("koffer_ausgabe"), KofferAusgabe::fromJson);
  return r.result(e);
}

// The time and the result of the check stay text as received and are not interpreted here. A part
// needs a name but may lack a tool id, so code that uses the id must handle its absence.
Decoded<Bestandskontrolle> Bestandskontrolle::fromJson(const QJsonValue &value,
                                                       const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  Bestandskontrolle b;
  b.id = r.integer(QStringLiteral("id"));
  b.koffer = r.value<Ausgabe::Bezug>(QStringLiteral("koffer"), Ausgabe::Bezug::fromJson);
  b.geprueftAm = r.text(QStringLiteral("geprueft_am"));
  b.geprueftVon = r.optText(QStringLiteral("geprueft_von"));
  b.ergebnis = r.text(QStringLiteral("ergebnis"));
  b.anzahlGesamt = r.integer(QStringLiteral("anzahl_gesamt"));
  b.anzahlFehlend = r.integer(QStringLiteral("anzahl_fehlend"));
  b.pflichtFehlend = r.integer(QStringLiteral("pflicht_fehlend"));
  b.notiz = r.optText(QStringLiteral("notiz"));
  b.teile = r.list<Teil>(QStringLiteral("teile"),
                         [](const QJsonValue &v, const QStringList &p) -> Decoded<Teil> {
                           FieldReader t = FieldReader::of(v, p);
                           Teil x;
                           x.werkzeugID = t.optInteger(QStringLiteral("werkzeug_id"));
                           x.name = t.text(QStringLiteral("name"));
                           x.pflicht = t.flag(QStringLiteral("pflicht"));
                           x.vorhanden = t.flag(QStringLiteral("vorhanden"));
                           x.notiz = t.optText(QStringLiteral("notiz"));
                           x.ausgegebenAn = t.optText(QStringLiteral("ausgegeben_an"));
                           return t.result(x);
                         });
  return r.result(b);
}
