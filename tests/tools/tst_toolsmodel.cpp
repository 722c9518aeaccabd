// The records of the tools product: strict decoding, inputs with their checks and bodies, the
// answer envelope, server dates and the derived texts.
#include "tools/model/ausgabe.h"
#include "tools/model/koffer.h"
#include "tools/model/kofferausgabe.h"
#include "tools/model/kontodaten.h"
#include "tools/model/kosten.h"
#include "tools/model/nachbardaten.h"
#include "tools/model/notizfeld.h"
#include "tools/model/rueckgabe.h"
#include "tools/model/schaden.h"
#include "tools/model/schluesselhuelle.h"
#include "tools/model/serverdatum.h"
#include "tools/model/standort.h"
#include "tools/model/wartung.h"
#include "tools/model/werkzeug.h"

#include <QJsonDocument>
#include <QStandardPaths>
#include <QtTest>
#include <functional>

namespace {

// Turns a fixture text into the value that the fromJson functions take. Text that does not parse
// gives a null document, for which isObject() is false and array() is empty, so a typo comes out
// as an empty array and not as an error.
QJsonValue json(const char *text) {
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text));
  return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

using Pruefer = std::function<bool(const QJsonValue &)>;
// Wraps T::fromJson into one common function type, so that rows for different record types fit
// into a single test data column. What remains of the decoded value is whether there was one.
template <typename T> Pruefer dekodiert() {
  return [](const QJsonValue &v) { return T::fromJson(v).has_value(); };
}

// Holds the keys the tool rows treat as needed: the rows below leave aktiv out, or change a type,
// and expect a failure.
const char *kWerkzeug = R"({"id":7,"name":"Bohrer","aktiv":true})";
// The smallest issue used here. Rows derive variants from it by replacing text, so the spelling
// "offen" in quotes has to stay unique, or the unknown-status row would change more than the
// status.
const char *kAusgabe =
    R"({"id":1,"status":"offen","werkzeug":{"id":7,"name":"Bohrer"},"mitarbeiter":{"id":2,"name":"Tim"},"quelle":"manuell","ausgegeben_am":"2025-01-01 08:00:00","ueberfaellig":false})";

// Puts the shared issue in place of %1 in a surrounding record. The frame is read as Latin-1,
// which is enough as long as the frames stay plain ASCII.
QString mitAusgabe(const char *rahmen) {
  return QString::fromLatin1(rahmen).arg(kAusgabe);
}

// Builds an issue in memory without decoding. The id serves both as the issue's own id and as the
// tool's id, which is why the case return test can expect werkzeug_id 3 for the issue numbered 3.
Ausgabe ausgabe(qint64 id, const QString &name, std::optional<qint64> kofferAusgabe,
                Ausgabe::Status status = Ausgabe::Status::offen) {
  // Fields not set here keep their defaults; the case return test depends on the tool, the case
  // issue id and the status alone.
  Ausgabe a;
  a.id = id;
  a.werkzeug = {id, name};
  a.kofferAusgabeID = kofferAusgabe;
  a.status = status;
  return a;
}

} // namespace

// QTest stores column values in QVariant, so custom types need a metatype declaration. The macro
// specialises a Qt template and therefore has to stand at global scope, outside the unnamed
// namespace above.
Q_DECLARE_METATYPE(WerkzeugEingabe)
Q_DECLARE_METATYPE(Pruefer)

class ToolsModelTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Runs once before the tests and points QStandardPaths at separate test locations, so nothing
  // run here can touch the user's real settings or data.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // QTest pairs this with recordsDecodeStrictly by the _data suffix. Each row gives a text, the
  // decoder to run and whether decoding has to succeed; the rows mostly differ from a valid record
  // in one detail.
  void recordsDecodeStrictly_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Pruefer>("pruefer");
    QTest::addColumn<bool>("gelingt");
    // The text is taken as QByteArray so that literals, the shared constants and edited copies of
    // them can be passed alike.
    const auto row = [](const char *name, const QByteArray &text, Pruefer p, bool ok) {
      QTest::newRow(name) << text << p << ok;
    };
    row("tool", kWerkzeug, dekodiert<Werkzeug>(), true);
    // An explicit null in an optional field counts as absent. Compare the location id row below: a
    // value of the wrong type there fails the whole tool instead of being dropped.
    row("tool with null type", R"({"id":7,"name":"B","aktiv":true,"typ":null})",
        dekodiert<Werkzeug>(), true);
    row("tool without aktiv", R"({"id":7,"name":"B"})", dekodiert<Werkzeug>(), false);
    // Numbers written as text are not converted here. The access record further down is the
    // exception, as its user id may come as digits in a string.
    row("tool id as text", R"({"id":"7","name":"B","aktiv":true})", dekodiert<Werkzeug>(), false);
    row("tool location id as text", R"({"id":7,"name":"B","aktiv":true,"standort_id":"1"})",
        dekodiert<Werkzeug>(), false);
    // No field of the profile is required, so an empty object is a valid profile.
    row("profile empty", "{}", dekodiert<ToolsProfil>(), true);
    // "0" is text and not a boolean; it fails instead of being read as false.
    row("settings as text", R"({"selbstentnahme":"0"})", dekodiert<ToolsEinstellungen>(), false);
    // The list of activities is required along with the figures. A dashboard with nothing to
    // report has to send an empty array.
    row("dashboard without activities",
        R"({"kennzahlen":{"werkzeuge":1,"koffer":1,"ausgegeben":0,"ueberfaellig":0,"pruefungen_ueberfaellig":0,"pruefungen_bald":0,"schaeden_offen":0,"ohne_beacon":0}})",
        dekodiert<ToolsDashboardAntwort>(), false);
    row("dashboard without ohne_beacon",
        R"({"kennzahlen":{"werkzeuge":1,"koffer":1,"ausgegeben":0,"ueberfaellig":0,"pruefungen_ueberfaellig":0,"pruefungen_bald":0,"schaeden_offen":0},"aktivitaeten":[]})",
        dekodiert<ToolsDashboardAntwort>(), false);
    // The kind of an activity is free text: "inventur" decodes although nothing else is given for
    // the entry. The next row shows that the key itself is still required, and that one bad entry
    // fails the whole dashboard.
    row("dashboard free kind",
        R"({"kennzahlen":{"werkzeuge":1,"koffer":1,"ausgegeben":0,"ueberfaellig":0,"pruefungen_ueberfaellig":0,"pruefungen_bald":0,"schaeden_offen":0,"ohne_beacon":3},"aktivitaeten":[{"art":"inventur"}]})",
        dekodiert<ToolsDashboardAntwort>(), true);
    row("activity without art",
        R"({"kennzahlen":{"werkzeuge":1,"koffer":1,"ausgegeben":0,"ueberfaellig":0,"pruefungen_ueberfaellig":0,"pruefungen_bald":0,"schaeden_offen":0,"ohne_beacon":3},"aktivitaeten":[{"zeit":"x"}]})",
        dekodiert<ToolsDashboardAntwort>(), false);
    row("beacon minimal",
        R"({"id":1,"uuid":"U","major":1,"minor":2,"bezeichnung":"B","aktiv":true,"zuordnung":{"art":"koffer","id":9}})",
        dekodiert<VerwalteterBeacon>(), true);
    row("beacon without label", R"({"id":1,"uuid":"U","major":1,"minor":2,"aktiv":true})",
        dekodiert<VerwalteterBeacon>(), false);
    // A user without a linked staff member carries a null mitarbeiter_id, which is a valid state.
    row("user unlinked", R"({"id":1,"name":"N","mitarbeiter_id":null})", dekodiert<ToolsBenutzer>(),
        true);
    row("staff", R"({"id":1,"name":"Tim","mit_login":true})", dekodiert<Mitarbeiter>(), true);
    row("staff without name", R"({"id":1})", dekodiert<Mitarbeiter>(), false);
    row("issue", kAusgabe, dekodiert<Ausgabe>(), true);
    // The status is a closed set, so an unknown word fails the record. A new server status
    // therefore has to be added to the decoder before such issues can be read.
    row("issue unknown status", QByteArray(kAusgabe).replace("\"offen\"", "\"verloren\""),
        dekodiert<Ausgabe>(), false);
    row("issue null due day",
        QByteArray(kAusgabe)
            .replace("}", ",\"faellig_am\":null}")
            .replace("},\"faellig_am\":null}", "}"),
        dekodiert<Ausgabe>(), true);
    row("case row", R"({"id":1,"name":"K","aktiv":true,"anzahl_werkzeuge":0,"beschreibung":null})",
        dekodiert<KofferUebersicht>(), true);
    // The count belongs to the required keys of a case row even though zero is an ordinary value;
    // it is not assumed when absent.
    row("case row without count", R"({"id":1,"name":"K","aktiv":true})",
        dekodiert<KofferUebersicht>(), false);
    // The contents are flat: pflicht sits beside the tool's own keys in one object. The count of 5
    // next to a single entry also decodes, so the two are not compared.
    row("case detail flat contents",
        R"({"id":1,"name":"K","aktiv":true,"anzahl_werkzeuge":5,"werkzeuge":[{"id":7,"name":"B","aktiv":true,"pflicht":false}]})",
        dekodiert<KofferDetail>(), true);
    row("case content without pflicht",
        R"({"id":1,"name":"K","aktiv":true,"anzahl_werkzeuge":1,"werkzeuge":[{"id":7,"name":"B","aktiv":true}]})",
        dekodiert<KofferDetail>(), false);
    row("damage",
        R"({"id":1,"werkzeug_id":7,"werkzeug_name":"B","titel":"T","schwere":"hoch","datum":"2025-01-01","status":"in_bearbeitung","fotos":["a"]})",
        dekodiert<Schaden>(), true);
    // Photos must be present even when there are none, as an empty array. The history is optional,
    // since the row above decodes without it.
    row("damage without photos",
        R"({"id":1,"werkzeug_id":7,"werkzeug_name":"B","titel":"T","schwere":"hoch","datum":"2025-01-01","status":"offen"})",
        dekodiert<Schaden>(), false);
    // An optional list is still decoded strictly once it is there: a single history entry without
    // zeit fails the damage.
    row("damage history without time",
        R"({"id":1,"werkzeug_id":7,"werkzeug_name":"B","titel":"T","schwere":"hoch","datum":"2025-01-01","status":"offen","fotos":[],"verlauf":[{"ereignis":"gemeldet"}]})",
        dekodiert<Schaden>(), false);
    row("location",
        R"({"id":1,"name":"L","art":"lager","adresse":null,"aktiv":true,"werkzeug_anzahl":2})",
        dekodiert<Standort>(), true);
    // Kinds are matched with their exact case, so "Lager" is not "lager".
    row("location capital kind",
        R"({"id":1,"name":"L","art":"Lager","aktiv":true,"werkzeug_anzahl":2})",
        dekodiert<Standort>(), false);
    row("location without count", R"({"id":1,"name":"L","art":"lager","aktiv":true})",
        dekodiert<Standort>(), false);
    row("issued case without missing count",
        R"({"id":1,"koffer":{"id":1,"name":"K"},"mitarbeiter":{"id":2,"name":"T"},"ausgegeben_am":"x","ueberfaellig":false,"werkzeuge_gesamt":2,"werkzeuge_offen":1})",
        dekodiert<AusgegebenerKoffer>(), false);
    // A null nicht_ausgegeben is treated like a missing one. The part in werkzeuge is the complete
    // shared issue, put in by mitAusgabe.
    row("case issue result without extras",
        mitAusgabe(
            R"({"koffer_ausgabe":{"id":3,"status":"offen","koffer":{"id":1,"name":"K"},"mitarbeiter":{"id":2,"name":"T"},"ausgegeben_am":"x","werkzeuge":[%1]},"nicht_ausgegeben":null})")
            .toUtf8(),
        dekodiert<KofferAusgabeErgebnis>(), true);
    // The parts of an issued case are full issues. The short form with id and pflicht, similar to
    // the contents of a case, is not enough.
    row("case issue part without issue keys",
        R"({"koffer_ausgabe":{"id":3,"status":"offen","koffer":{"id":1,"name":"K"},"mitarbeiter":{"id":2,"name":"T"},"ausgegeben_am":"x","werkzeuge":[{"id":1,"pflicht":true}]}})",
        dekodiert<KofferAusgabeErgebnis>(), false);
    row("case return without fehlend",
        R"({"zurueckgegeben":1,"koffer_ausgabe":{"id":3,"status":"offen","koffer":{"id":1,"name":"K"},"mitarbeiter":{"id":2,"name":"T"},"ausgegeben_am":"x","werkzeuge":[]}})",
        dekodiert<KofferRueckgabeErgebnis>(), false);
    row("stock check part without vorhanden",
        R"({"id":1,"koffer":{"id":1,"name":"K"},"geprueft_am":"x","ergebnis":"vollstaendig","anzahl_gesamt":1,"anzahl_fehlend":0,"pflicht_fehlend":0,"teile":[{"name":"B","pflicht":true}]})",
        dekodiert<Bestandskontrolle>(), false);
    // The tool id of a checked part is optional, while vorhanden is not, as the row above shows by
    // differing in that one key.
    row("stock check part without tool id",
        R"({"id":1,"koffer":{"id":1,"name":"K"},"geprueft_am":"x","ergebnis":"vollstaendig","anzahl_gesamt":1,"anzahl_fehlend":0,"pflicht_fehlend":0,"teile":[{"name":"B","pflicht":true,"vorhanden":true}]})",
        dekodiert<Bestandskontrolle>(), true);
    // A plan without intervall_monate is valid and means a one-off date; maintenanceTexts shows it
    // as "Einmalig".
    row("plan one-off",
        R"({"id":1,"werkzeug_id":7,"werkzeug_name":"B","art":"pruefung","titel":"T","naechste_faelligkeit":"2025-01-01","erinnerung_tage":7,"aktiv":true,"tage_bis_faellig":3,"faelligkeit":"geplant"})",
        dekodiert<WartungsPlan>(), true);
    // The number of days until the due date comes from the server and is required; it is not
    // worked out from naechste_faelligkeit when missing.
    row("plan without days",
        R"({"id":1,"werkzeug_id":7,"werkzeug_name":"B","art":"pruefung","titel":"T","naechste_faelligkeit":"2025-01-01","erinnerung_tage":7,"aktiv":true,"faelligkeit":"geplant"})",
        dekodiert<WartungsPlan>(), false);
    // An execution can stand without a plan, so plan_id may be null.
    row("execution without plan",
        R"({"id":1,"plan_id":null,"werkzeug_id":7,"werkzeug_name":"B","art":"wartung","titel":"T","datum":"2025-01-01","ergebnis":"nicht_bestanden"})",
        dekodiert<Durchfuehrung>(), true);
    row("history entry", R"({"zeit":"x","art":"ausgabe","ereignis":"e","titel":"t"})",
        dekodiert<HistorieEintrag>(), true);
    // Unlike the kind of a dashboard activity, the kind of a cost item is a closed set, so
    // "leasing" fails.
    row("cost item unknown kind",
        R"({"id":1,"werkzeug_id":1,"werkzeug_name":"B","art":"leasing","betrag_cent":1,"datum":"2025-01-01","storniert":false})",
        dekodiert<Kostenposten>(), false);
    row("label", R"({"art":"koffer","id":1,"name":"K","kennung":"TK-1"})",
        dekodiert<EtikettDaten>(), true);
  }
  void recordsDecodeStrictly() {
    QFETCH(QByteArray, text);
    QFETCH(Pruefer, pruefer);
    QFETCH(bool, gelingt);
    const QJsonDocument document = QJsonDocument::fromJson(text);
    // Checks the fixture before the decoder. Without this a typo in the text would make a row that
    // expects failure pass for the wrong reason.
    QVERIFY2(!document.isNull(), text.constData());
    QCOMPARE(pruefer(document.object()), gelingt);
  }

  // Covers what a plain yes or no from the decoder cannot show: that each entry keeps its own tool
  // and its own pflicht flag, in the order sent.
  void caseContentsKeepToolAndFlag() {
    const auto detail = KofferDetail::fromJson(json(
        R"({"id":1,"name":"K","aktiv":true,"anzahl_werkzeuge":9,"werkzeuge":[{"id":7,"name":"B","aktiv":true,"pflicht":false},{"id":8,"name":"C","aktiv":false,"pflicht":true}]})"));
    // QVERIFY leaves the test function on failure, so the lines below may dereference the
    // optional.
    QVERIFY(detail);
    QCOMPARE(detail->werkzeuge.size(), 2);
    QCOMPARE(detail->werkzeuge[0].id(), qint64(7));
    QVERIFY(!detail->werkzeuge[0].pflicht);
    QVERIFY(detail->werkzeuge[1].pflicht);
    // The server says 9 while two entries are listed, and 9 is kept. The count is taken as sent
    // and not derived from the list.
    QCOMPARE(detail->anzahlWerkzeuge, qint64(9));
    // Equality depends on the order of the contents: the same two entries swapped make a different
    // case.
    KofferDetail umgedreht = *detail;
    std::swap(umgedreht.werkzeuge[0], umgedreht.werkzeuge[1]);
    QVERIFY(!(umgedreht == *detail));
  }

  // Reading null and writing it back are not symmetrical: null becomes an absent value, and an
  // absent value leaves the key out of toJson().
  void caseRowWritesNoNullDescription() {
    const auto zeile = KofferUebersicht::fromJson(
        json(R"({"id":1,"name":"K","aktiv":true,"anzahl_werkzeuge":0,"beschreibung":null})"));
    QVERIFY(zeile && !zeile->beschreibung);
    QVERIFY(!zeile->toJson().contains(QStringLiteral("beschreibung")));
  }

  // The envelope learns the name of the member to decode at run time, from an info hash. The rows
  // vary that name and the answer around it.
  void envelopeReadsTheNamedMember_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QVariant>("name");
    QTest::addColumn<bool>("gelingt");
    QTest::newRow("named member, others ignored")
        << QByteArray(R"({"einstellungen":{"selbstentnahme":true},"status":"ok"})")
        << QVariant(QStringLiteral("einstellungen")) << true;
    // Member names are compared with their exact case, so a capital letter makes the member
    // missing and the envelope fails.
    QTest::newRow("case matters") << QByteArray(R"({"Einstellungen":{"selbstentnahme":true}})")
                                  << QVariant(QStringLiteral("einstellungen")) << false;
    // A null member does not count as present settings; the envelope fails instead of handing out
    // defaults.
    QTest::newRow("null member") << QByteArray(R"({"einstellungen":null})")
                                 << QVariant(QStringLiteral("einstellungen")) << false;
    QTest::newRow("no name given: the empty member")
        << QByteArray(R"({"einstellungen":{"selbstentnahme":true}})") << QVariant() << false;
    // QVariant could convert 42 to the text "42", but the envelope does not do so: a name that is
    // not a text is treated as if none had been given.
    QTest::newRow("name not a text")
        << QByteArray(R"({"":{"selbstentnahme":true}})") << QVariant(42) << true;
  }
  void envelopeReadsTheNamedMember() {
    QFETCH(QByteArray, text);
    QFETCH(QVariant, name);
    QFETCH(bool, gelingt);
    QVariantHash info;
    // An invalid QVariant in the row means that the entry is left out of the hash altogether,
    // which is a different case from an entry of the wrong type.
    if (name.isValid()) info.insert(schluesselInfoKey(), name);
    // The envelope does not know how to decode its content. The caller passes a function that
    // receives the member's value and its path, and hands both on to the record's own decoder.
    const auto huelle = SchluesselHuelle<ToolsEinstellungen>::fromJson(
        QJsonDocument::fromJson(text).object(), info,
        [](const QJsonValue &v, const QStringList &p) {
          return ToolsEinstellungen::fromJson(v, p);
        });
    QCOMPARE(huelle.has_value(), gelingt);
    if (gelingt) QVERIFY(huelle->wert.selbstentnahme);
    // Pins the literal key under which the name travels in the hash, so that whoever fills the
    // hash and the envelope that reads it cannot drift apart.
    QCOMPARE(schluesselInfoKey(), QStringLiteral("telmokar.schluessel"));
    // A key made from a number is refused; members are addressed by text.
    QVERIFY(!DynamischerSchluessel::ausZahl(1));
  }

  // Each row breaks at most one field and lists the messages expected. In the initialisers the
  // second value is the type, the fourth the serial number and the fifth the note.
  void toolInputChecksEachField_data() {
    QTest::addColumn<WerkzeugEingabe>("eingabe");
    QTest::addColumn<QStringList>("meldungen");
    // Exactly the longest name allowed; rows add to it to land on either side of the limit.
    const QString x190(190, QLatin1Char('x'));
    QTest::newRow("blank name") << WerkzeugEingabe{QStringLiteral("   "), {}, {}, {}, {}}
                                << QStringList{QStringLiteral("Bitte einen Namen eingeben.")};
    // Blanks at the ends are removed before counting: 2 + 190 + 1 = 193 characters are typed, 190
    // count.
    QTest::newRow("190 passes, blanks around")
        << WerkzeugEingabe{QStringLiteral("  ") + x190 + QStringLiteral(" "), {}, {}, {}, {}}
        << QStringList();
    QTest::newRow("191") << WerkzeugEingabe{x190 + QLatin1Char('y'), {}, {}, {}, {}}
                         << QStringList{
                                QStringLiteral("Name darf höchstens 190 Zeichen lang sein.")};
    // Length is counted in characters as seen on screen. The thumb with its skin tone takes four
    // UTF-16 units, so size() would give 189 + 4 = 193, but it counts as one and the name has 190.
    QTest::newRow("emoji counts one")
        << WerkzeugEingabe{QString(189, QLatin1Char('x')) + QStringLiteral("👍🏽"),
                           {},
                           {},
                           {},
                           {}}
        << QStringList();
    // Notes may run over several lines but may not hold other control characters such as a tab;
    // the next row shows that both \n and \r\n pass.
    QTest::newRow("note with tab")
        << WerkzeugEingabe{QStringLiteral("A"), {}, {}, {}, QStringLiteral("a\tb")}
        << QStringList{QStringLiteral("Notiz enthält unzulässige Zeichen.")};
    QTest::newRow("note with line breaks")
        << WerkzeugEingabe{QStringLiteral("A"), {}, {}, {}, QStringLiteral("a\nb\r\nc")}
        << QStringList();
    QTest::newRow("serial with line break")
        << WerkzeugEingabe{QStringLiteral("A"), {}, {}, QStringLiteral("12\n34"), {}}
        << QStringList{QStringLiteral(
               "Seriennummer darf keine Zeilenumbrüche oder Steuerzeichen enthalten.")};
    // Trimming comes before the character check, so a line break picked up at the end, for example
    // when pasting, does no harm. Inside the number it is an error, as in the row above.
    QTest::newRow("serial line break at the end trimmed")
        << WerkzeugEingabe{QStringLiteral("A"), {}, {}, QStringLiteral("1234\n"), {}}
        << QStringList();
    // The type has 100 + 1 + 1 = 102 characters and also holds a tab. One message per field is
    // reported, and the length check takes precedence.
    QTest::newRow("type too long wins over tab")
        << WerkzeugEingabe{QStringLiteral("A"),
                           QString(100, QLatin1Char('t')) + QLatin1Char('\t') + QLatin1Char('u'),
                           {},
                           {},
                           {}}
        << QStringList{QStringLiteral("Typ darf höchstens 100 Zeichen lang sein.")};
  }
  void toolInputChecksEachField() {
    QFETCH(WerkzeugEingabe, eingabe);
    QFETCH(QStringList, meldungen);
    // The messages are the values of a container keyed by field. As no row has more than one
    // faulty field, the comparison does not depend on the order of the keys.
    QCOMPARE(QStringList(eingabe.fehler().values()), meldungen);
  }

  // A blank field is left out of the body, not sent as an empty text, and the name is trimmed.
  // Even a missing name is simply left out: json() does not validate, so fehler() has to be asked
  // first.
  void toolInputBodyLeavesEmptyFieldsOut() {
    const WerkzeugEingabe nurName{QStringLiteral(" Säge "), QStringLiteral(" "), {}, {}, {}};
    QCOMPARE(nurName.json(), (QJsonObject{{QStringLiteral("name"), QStringLiteral("Säge")}}));
    QVERIFY(WerkzeugEingabe{}.json().isEmpty());
  }

  // The user id may be a number or a text of digits with an optional sign. The value -1 marks a
  // row that has to fail, so a real id of -1 cannot be tested in this table.
  void accessDecodesItsUserIdLeniently_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("id"); // -1: fails
    QTest::newRow("integer") << QByteArray(R"({"benutzer_id":17})") << qint64(17);
    QTest::newRow("digits") << QByteArray(R"({"benutzer_id":"17"})") << qint64(17);
    QTest::newRow("plus") << QByteArray(R"({"benutzer_id":"+17"})") << qint64(17);
    // A negative id decodes; the decoder checks the form of the number and not its range.
    QTest::newRow("minus") << QByteArray(R"({"benutzer_id":"-17"})") << qint64(-17);
    QTest::newRow("empty") << QByteArray(R"({"benutzer_id":""})") << qint64(-1);
    // Stricter than QString::toLongLong, which skips blanks around the digits.
    QTest::newRow("blank") << QByteArray(R"({"benutzer_id":" 17"})") << qint64(-1);
    QTest::newRow("letter") << QByteArray(R"({"benutzer_id":"17a"})") << qint64(-1);
    QTest::newRow("null") << QByteArray(R"({"benutzer_id":null})") << qint64(-1);
    QTest::newRow("missing") << QByteArray(R"({})") << qint64(-1);
    // Twenty nines exceed the largest qint64, 9223372036854775807, so an overflow fails like any
    // other unreadable id.
    QTest::newRow("too long") << QByteArray(R"({"benutzer_id":"99999999999999999999"})")
                              << qint64(-1);
    QTest::newRow("lone sign") << QByteArray(R"({"benutzer_id":"-"})") << qint64(-1);
  }
  void accessDecodesItsUserIdLeniently() {
    QFETCH(QByteArray, text);
    QFETCH(qint64, id);
    const auto zugang = ToolsZugang::fromJson(QJsonDocument::fromJson(text).object());
    QCOMPARE(zugang.has_value(), id != -1);
    // Whatever the cause, whether missing, null, malformed or too large, the error has the same
    // text.
    if (zugang)
      QCOMPARE(zugang->benutzerID, id);
    else
      QCOMPARE(zugang.error().debugDescription, QStringLiteral("benutzer_id fehlt"));
  }

  void accessNamesAndChangeability() {
    // Dereferences without asking, so the texts passed here must hold a readable benutzer_id.
    const auto zugang = [](const char *text) { return *ToolsZugang::fromJson(json(text)); };
    QCOMPARE(zugang(R"({"benutzer_id":1,"vorname":"Tim","nachname":"Berger"})").anzeigeName(),
             QStringLiteral("Tim Berger"));
    // The display name is tried in steps: first and last name, then email, then "Benutzer" with
    // the id. Names made of blanks count as no name and let the email through.
    QCOMPARE(
        zugang(R"({"benutzer_id":1,"vorname":" ","nachname":" ","email":"a@b.de"})").anzeigeName(),
        QStringLiteral("a@b.de"));
    QCOMPARE(zugang(R"({"benutzer_id":42})").anzeigeName(), QStringLiteral("Benutzer 42"));
    // The step from email to id depends on the email being absent. An email that is present but
    // empty is used as it is, so the name shown is empty.
    QCOMPARE(zugang(R"({"benutzer_id":42,"email":""})").anzeigeName(), QString());
    // An unknown role, or one that is not a text, becomes an absent role and leaves the access
    // readable. This differs from the closed sets above, which fail the whole record.
    QVERIFY(!zugang(R"({"benutzer_id":1,"rolle":"chef"})").rolle);
    QVERIFY(!zugang(R"({"benutzer_id":1,"rolle":3})").rolle);
    const ToolsZugang inhaber = zugang(R"({"benutzer_id":5,"rolle":"inhaber"})");
    // An owner's access cannot be changed, whether or not the id of the asking user is known.
    QVERIFY(!inhaber.istAenderbar(6) && !inhaber.istAenderbar(std::nullopt));
    const ToolsZugang mitarbeiter = zugang(R"({"benutzer_id":5,"rolle":"mitarbeiter"})");
    // For other roles the one refusal shown is for the record's own id: 5 against 5. With another
    // id, or none at all, the access can be changed, and a missing role does not prevent it
    // either.
    QVERIFY(!mitarbeiter.istAenderbar(5));
    QVERIFY(mitarbeiter.istAenderbar(6));
    QVERIFY(mitarbeiter.istAenderbar(std::nullopt));
    QVERIFY(zugang(R"({"benutzer_id":5})").istAenderbar(6));
  }

  void profileName() {
    QCOMPARE(ToolsProfil::fromJson(json(R"({"vorname":"Dana"})"))->anzeigeName(),
             QStringLiteral("Dana"));
    QCOMPARE(ToolsProfil::fromJson(json(R"({"vorname":null,"nachname":"Demo"})"))->anzeigeName(),
             QStringLiteral("Demo"));
    // A null name part is dropped together with its separator, but an empty one is still joined,
    // which leaves the leading blank. Nothing is trimmed here, unlike in the name of an access.
    QCOMPARE(ToolsProfil::fromJson(json(R"({"vorname":"","nachname":"Demo"})"))->anzeigeName(),
             QStringLiteral(" Demo"));
  }

  void serverDatesAreGermanTime() {
    // 23:30 UTC on 1 May is already 2 May in Berlin, whatever the machine's zone.
    const QDateTime spaet(QDate(2024, 5, 1), QTime(23, 30), QTimeZone::utc());
    // Berlin is two hours ahead of UTC in May, so the moment is 01:30 on the following day there.
    QCOMPARE(serverDatumText(spaet), QStringLiteral("2024-05-02"));
    const auto mitternacht = serverDatum(QStringLiteral("2024-05-01"));
    QVERIFY(mitternacht);
    // A plain day means midnight in Berlin, which in summer time is 22:00 UTC on the evening
    // before.
    QCOMPARE(mitternacht->toUTC(), QDateTime(QDate(2024, 4, 30), QTime(22, 0), QTimeZone::utc()));
    // The two parsers do not overlap: the one for days refuses a timestamp, and the one for
    // timestamps refuses a plain day further down.
    QVERIFY(!serverDatum(QStringLiteral("2024-05-01 10:00:00")));
    // Fractions of a second make no difference to the result.
    QCOMPARE(serverZeitpunkt(QStringLiteral("2024-05-01 10:00:00.123456")),
             serverZeitpunkt(QStringLiteral("2024-05-01 10:00:00")));
    QVERIFY(!serverZeitpunkt(QStringLiteral("2024-05-01")));
    // The separator between day and time has to be a blank; the ISO form with T is not accepted.
    QVERIFY(!serverZeitpunkt(QStringLiteral("2024-05-01T10:00:00")));
    QVERIFY(!serverZeitpunkt(std::nullopt));
  }

  // Each row gives one server text and what the day display and the timestamp display make of it.
  // Text that cannot be read as a date is shown unchanged instead of being hidden.
  void displayTexts_data() {
    QTest::addColumn<QString>("text"); // "<none>" for an absent value
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("zeitpunkt");
    QTest::newRow("absent") << QStringLiteral("<none>") << QStringLiteral("–")
                            << QStringLiteral("–");
    QTest::newRow("day") << QStringLiteral("2024-05-01") << QStringLiteral("01.05.2024")
                         << QStringLiteral("01.05.2024");
    QTest::newRow("timestamp") << QStringLiteral("2024-05-01 10:00:00")
                               << QStringLiteral("01.05.2024")
                               << QStringLiteral("01.05.2024, 10:00");
    QTest::newRow("short") << QStringLiteral("05/2024") << QStringLiteral("05/2024")
                           << QStringLiteral("05/2024");
    // Ten letters have the same length as a day, so the length alone must not decide that a text
    // is a date.
    QTest::newRow("letters") << QStringLiteral("abcdefghij") << QStringLiteral("abcdefghij")
                             << QStringLiteral("abcdefghij");
    // The text is 16 characters long, as long as a day with hours and minutes. The day display
    // still finds the day at the front, while the timestamp display finds no time in the blanks
    // and returns the whole text.
    QTest::newRow("day and blanks")
        << QStringLiteral("2024-05-01      ") << QStringLiteral("01.05.2024")
        << QStringLiteral("2024-05-01      ");
  }
  void displayTexts() {
    QFETCH(QString, text);
    QFETCH(QString, tag);
    QFETCH(QString, zeitpunkt);
    const std::optional<QString> wert =
        text == QLatin1String("<none>") ? std::nullopt : std::optional(text);
    QCOMPARE(datumAnzeige(wert), tag);
    QCOMPARE(zeitpunktAnzeige(wert), zeitpunkt);
  }

  // Walks one input through its states; later steps build on the fields set by earlier ones, so
  // their order matters.
  void issueInputCheckAndBody() {
    // "Today" is passed in as a fixed moment, which keeps the test independent of the clock and of
    // the machine's zone.
    const QDateTime heute(QDate(2025, 3, 10), QTime(12, 0),
                          QTimeZone(QByteArrayLiteral("Europe/Berlin")));
    AusgabeEingabe leer;
    QCOMPARE(leer.fehler(heute),
             (QList<AusgabeEingabe::Fehler>{AusgabeEingabe::Fehler::werkzeugFehlt,
                                            AusgabeEingabe::Fehler::mitarbeiterFehlt}));
    AusgabeEingabe e;
    e.werkzeugID = 7;
    e.mitarbeiterID = 2;
    e.faelligAm = heute.addDays(-1);
    QVERIFY(e.fehler(heute).isEmpty()); // without a due date the past day does not count
    QVERIFY(!e.json().contains(QStringLiteral("faellig_am")));
    // The flag alone brings the date set above into play: the same past day is now an error.
    e.mitFaelligkeit = true;
    QCOMPARE(e.fehler(heute),
             QList<AusgabeEingabe::Fehler>{AusgabeEingabe::Fehler::faelligVergangen});
    // The due day may be today; the check refuses earlier days and not the current one.
    e.faelligAm = heute;
    QVERIFY(e.fehler(heute).isEmpty());
    // With 2 blanks, 500 letters and a line break the text has 503 characters, of which 500 count
    // and are sent.
    e.notiz = QStringLiteral("  ") + QString(500, QLatin1Char('n')) + QStringLiteral("\n");
    QVERIFY(e.fehler(heute).isEmpty());
    const QJsonObject body = e.json();
    QCOMPARE(body.value(QStringLiteral("notiz")).toString().size(), 500);
    QCOMPARE(body.value(QStringLiteral("faellig_am")).toString(), QStringLiteral("2025-03-10"));
    QCOMPARE(body.value(QStringLiteral("quelle")).toString(), QStringLiteral("manuell"));
    // The id is a UUID in lower case without braces, hence 36 characters. It belongs to the input
    // and is not drawn anew for each body, so sending the same input again repeats the same id.
    const QString vorgang = body.value(QStringLiteral("vorgang_id")).toString();
    QCOMPARE(vorgang.size(), 36);
    QCOMPARE(vorgang, vorgang.toLower());
    QCOMPARE(e.json().value(QStringLiteral("vorgang_id")).toString(), vorgang);
    QVERIFY(!body.contains(QStringLiteral("zustand")));
    // The line break is no longer at the end and now counts: 500 + 1 + 1 = 502 characters.
    e.notiz += QLatin1Char('x');
    QCOMPARE(e.fehler(heute), QList<AusgabeEingabe::Fehler>{AusgabeEingabe::Fehler::notizZuLang});
    // The state of a tool has its own words, matched with exact case. "einwandfrei" names a return
    // state in the code, and returnInputs shows that it is sent as "gut".
    QVERIFY(!werkzeugZustandAusText(QStringLiteral("einwandfrei")));
    QVERIFY(!werkzeugZustandAusText(QStringLiteral("Neu")));
  }

  void noteIsSentTrimmedAndCountedAsSeen_data() {
    QTest::addColumn<QString>("notiz");
    QTest::addColumn<bool>("zuLang");
    QTest::addColumn<QJsonValue>("gesendet");
    // Exactly at the limit, so that one more letter is too long.
    const QString voll(500, QLatin1Char('n'));
    // "e" with a combining acute: two code units, one character on screen.
    const QString zusammengesetzt =
        QString(500, QLatin1Char('x')).replace(QLatin1String("x"), QStringLiteral("e\u0301"));
    // An undefined value stands for an absent key, because QJsonObject::value() returns just that
    // for a key it does not hold.
    QTest::newRow("empty") << QString() << false << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("blanks only") << QStringLiteral(" \t\n ") << false
                                 << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("blanks at the ends are not sent")
        << QStringLiteral("  Kabel fehlt\t") << false << QJsonValue(QStringLiteral("Kabel fehlt"));
    QTest::newRow("500 with blanks around")
        << QStringLiteral("  ") + voll + QStringLiteral("\n") << false << QJsonValue(voll);
    // The note is still written in full when it is too long. Inserting neither cuts nor refuses,
    // so callers have to ask notizZuLang first.
    QTest::newRow("501") << voll + QLatin1Char('n') << true << QJsonValue(voll + QLatin1Char('n'));
    QTest::newRow("500 combined characters")
        << zusammengesetzt << false << QJsonValue(zusammengesetzt);
  }

  // The note rule every Tools input shares: at most 500 characters as the user sees them, blanks
  // at the ends neither counted nor sent, nothing sent for a blank note.
  void noteIsSentTrimmedAndCountedAsSeen() {
    QFETCH(QString, notiz);
    QFETCH(bool, zuLang);
    QFETCH(QJsonValue, gesendet);
    QCOMPARE(notizZuLang(notiz), zuLang);
    // The body starts with one unrelated entry, so the size check at the end shows that inserting
    // a note adds one key or none and leaves the rest in place.
    QJsonObject body{{QStringLiteral("id"), 1}};
    notizEinfuegen(body, notiz);
    QCOMPARE(body.value(QStringLiteral("notiz")), gesendet);
    QCOMPARE(body.size(), gesendet.isUndefined() ? 1 : 2);
  }

  void caseIssueInputComparesBerlinDays() {
    const QTimeZone utc = QTimeZone::utc();
    KofferAusgabeEingabe e;
    // Case and staff member are both missing, which gives two errors; the due date is not asked
    // for.
    QCOMPARE(e.fehler(QDateTime::currentDateTime()).size(), 2);
    e.kofferID = 1;
    e.mitarbeiterID = 2;
    e.mitFaelligkeit = true;
    // 22:30 UTC on 9 March is 10 March in Berlin, like "today".
    e.faelligAm = QDateTime(QDate(2025, 3, 9), QTime(23, 30), utc);
    // The due moment is 00:30 on 10 March in Berlin, since winter time is one hour ahead of UTC,
    // and this "today" is 09:00 on the same Berlin day. Comparing the UTC days, 9 and 10 March,
    // would wrongly report a past date.
    const QDateTime heute(QDate(2025, 3, 10), QTime(8, 0), utc);
    QVERIFY(e.fehler(heute).isEmpty());
    // Noon UTC is 13:00 in Berlin and still 9 March, so this one really is a day too early.
    e.faelligAm = QDateTime(QDate(2025, 3, 9), QTime(12, 0), utc);
    QCOMPARE(meldung(e.fehler(heute).value(0)),
             QStringLiteral("Das Rückgabedatum darf nicht in der Vergangenheit liegen."));
    e.mitFaelligkeit = false;
    const QJsonObject body = e.json();
    // Compares the complete set of keys, so an additional one would fail too. The case id is set
    // but not part of the body, and the due date is gone because the flag was cleared.
    QCOMPARE(
        [&body] {
          // The keys are kept in a local list because each call of keys() returns a new one, and
          // begin() and end() must belong to the same list.
          const QStringList k = body.keys();
          return QSet<QString>(k.begin(), k.end());
        }(),
        (QSet<QString>{QStringLiteral("quelle"), QStringLiteral("vorgang_id"),
                       QStringLiteral("mitarbeiter_id")}));
  }

  void returnInputs() {
    RueckgabeEingabe r;
    QCOMPARE(r.fehler(), QList<RueckgabeEingabe::Fehler>{RueckgabeEingabe::Fehler::zustandFehlt});
    // Without a state there is nothing to send, and json() returns an empty body instead of a
    // default state.
    QVERIFY(r.json().isEmpty());
    r.zustand = RueckgabeZustand::einwandfrei;
    // The word on the wire differs from the name in the code: einwandfrei is sent as "gut".
    QCOMPARE(r.json().value(QStringLiteral("zustand")).toString(), QStringLiteral("gut"));
    r.zustand = RueckgabeZustand::beschaedigt;
    r.notiz = QStringLiteral("  Riss  ");
    QCOMPARE(r.json(), (QJsonObject{{QStringLiteral("zustand"), QStringLiteral("beschaedigt")},
                                    {QStringLiteral("notiz"), QStringLiteral("Riss")}}));
  }

  void caseReturnPreparesAndChecksParts() {
    // One issue for each way to be kept or dropped: 1 to 3 are open in case issue 5, 4 belongs to
    // another case, 5 to none, and 6 is in case issue 5 but already returned.
    const QList<Ausgabe> alle{
        ausgabe(1, QStringLiteral("akku"), 5),
        ausgabe(2, QStringLiteral("Zange"), 5),
        ausgabe(3, QStringLiteral("Bohrer"), 5),
        ausgabe(4, QStringLiteral("Andere"), 6),
        ausgabe(5, QStringLiteral("Einzeln"), std::nullopt),
        ausgabe(6, QStringLiteral("Alt"), 5, Ausgabe::Status::zurueckgegeben)};
    // Splits the issues of one case issue into those still open and those already done; issues 4
    // and 5 appear in neither list.
    const auto [offen, erledigt] = KofferRueckgabeEingabe::teileVorbereiten(alle, 5);
    QStringList namen;
    for (const Ausgabe &a : offen)
      namen << a.werkzeug.name;
    // Sorted by name with capitals before small letters, so "akku" comes last. The indexes used
    // below follow this order: 0 Bohrer, 1 Zange, 2 akku.
    QCOMPARE(namen, (QStringList{QStringLiteral("Bohrer"), QStringLiteral("Zange"),
                                 QStringLiteral("akku")}));
    QCOMPARE(erledigt.size(), 1);

    KofferRueckgabeEingabe eingabe;
    eingabe.kofferAusgabeID = 5;
    // Each part starts without a check result, which is a state of its own and different from
    // being marked as missing.
    for (const Ausgabe &a : offen)
      eingabe.teile.append({a, std::nullopt, {}});
    eingabe.teile[1].kontrolle = KofferKontrolle::fehlt();
    using Art = KofferRueckgabeEingabe::Fehler::Art;
    // Unchecked parts share one error that carries their names in list order. Zange is marked as
    // missing and therefore counts as checked.
    QCOMPARE(eingabe.fehler(),
             (QList<KofferRueckgabeEingabe::Fehler>{
                 {Art::nichtKontrolliert, {QStringLiteral("Bohrer"), QStringLiteral("akku")}}}));
    eingabe.teile[0].kontrolle = KofferKontrolle::mit(RueckgabeZustand::defekt);
    // The note for the case and the note of one part are both too long, yet the total below is two
    // errors: one for the unchecked akku and one for notes.
    eingabe.notiz = QString(501, QLatin1Char('n'));
    eingabe.teile[2].notiz = QString(600, QLatin1Char('n'));
    QCOMPARE(eingabe.fehler().size(), 2);
    QCOMPARE(eingabe.fehler().last().art, Art::notizZuLang);
    // Zange is missing and Bohrer has come back. The unchecked akku is in neither list, so the two
    // together need not cover all the parts.
    QCOMPARE(eingabe.fehlendeTeile().size(), 1);
    QCOMPARE(eingabe.zurueckgegebeneTeile().size(), 1);
    const QJsonArray teile = eingabe.json().value(QStringLiteral("teile")).toArray();
    // The id sent is that of the tool. Comparing whole objects also shows that a part without a
    // note carries no notiz key.
    QCOMPARE(teile[0].toObject(),
             (QJsonObject{{QStringLiteral("werkzeug_id"), 3},
                          {QStringLiteral("vorhanden"), true},
                          {QStringLiteral("zustand"), QStringLiteral("defekt")}}));
    // A missing part is sent without a state, since nobody has seen it.
    QCOMPARE(teile[1].toObject(), (QJsonObject{{QStringLiteral("werkzeug_id"), 2},
                                               {QStringLiteral("vorhanden"), false}}));

    KofferRueckgabeEingabe leer;
    // A return without parts is an error of its own and does not pass as "everything checked".
    QCOMPARE(leer.fehler().value(0).art, Art::keineTeile);
    QCOMPARE(leer.json().value(QStringLiteral("teile")).toArray().size(), 0);
  }

  void damageInputCheckAndBody() {
    const QDateTime jetzt = QDateTime::currentDateTime();
    SchadenEingabe neu;
    // Errors come in a fixed order, first the tool and then the short description.
    QCOMPARE(neu.fehler(jetzt),
             (QStringList{QStringLiteral("Bitte ein Werkzeug auswählen."),
                          QStringLiteral("Bitte kurz angeben, was beschädigt ist.")}));
    neu.werkzeugID = 7;
    // One character above the limit of 120; with the tool set this is the one error left.
    neu.titel = QString(121, QLatin1Char('t'));
    QCOMPARE(neu.fehler(jetzt), QStringList{QStringLiteral(
                                    "Die Kurzbeschreibung darf höchstens 120 Zeichen lang sein.")});
    neu.titel = QStringLiteral("Riss");
    neu.datum = jetzt.addDays(1);
    QCOMPARE(neu.fehler(jetzt),
             QStringList{QStringLiteral("Das Datum darf nicht in der Zukunft liegen.")});
    neu.datum = jetzt;
    // The flag tells a new report from a change: true builds the body for a new damage, which
    // names the tool.
    QCOMPARE(neu.json(true).value(QStringLiteral("werkzeug_id")).toInteger(), qint64(7));
    const QJsonObject aenderung = neu.json(false);
    QCOMPARE(aenderung.size(), 5);
    // isNull() is false for an absent key, so this shows that an unset staff member is sent as an
    // explicit null.
    QVERIFY(aenderung.value(QStringLiteral("mitarbeiter_id")).isNull());

    Schaden schaden;
    schaden.werkzeugID = 3;
    schaden.datum = QStringLiteral("2024-05-01 10:00:00");
    schaden.mitarbeiter = Schaden::Person{9, std::nullopt};
    // Starting from an existing damage, the input takes over its values. The day is read from a
    // full timestamp, and the person's id is enough even without a name.
    const SchadenEingabe bearbeiten(schaden, jetzt);
    QCOMPARE(bearbeiten.datum.date(), QDate(2024, 5, 1));
    QCOMPARE(bearbeiten.mitarbeiterID, std::optional<qint64>(9));
    // As long as a day, ten characters, but not a date: the form then falls back to the moment
    // passed in.
    schaden.datum = QStringLiteral("unlesbar!!");
    QCOMPARE(SchadenEingabe(schaden, jetzt).datum, jetzt);
  }

  void damageHistoryTitles() {
    const auto titel = [](const char *text) {
      return SchadenVerlauf::fromJson(json(text))->titel();
    };
    QCOMPARE(titel(R"({"ereignis":"status","status":"in_bearbeitung","zeit":"x"})"),
             QStringLiteral("Status: In Bearbeitung"));
    // A status event without a status still gets a title, with a dash in place of the status.
    QCOMPARE(titel(R"({"ereignis":"status","zeit":"x"})"), QStringLiteral("Status: –"));
    QCOMPARE(titel(R"({"ereignis":"foto_hinzugefuegt","zeit":"x"})"),
             QStringLiteral("Foto hinzugefügt"));
    // An unknown event is shown by its raw name, so new kinds of event from the server stay
    // visible.
    QCOMPARE(titel(R"({"ereignis":"umgebucht","zeit":"x"})"), QStringLiteral("umgebucht"));
  }

  void maintenanceTexts() {
    WartungsPlan plan;
    // Both helpers change one field of the same plan and read the text derived from it, so each
    // line below depends on its argument alone.
    const auto intervall = [&plan](std::optional<qint64> monate) {
      plan.intervallMonate = monate;
      return plan.intervallText();
    };
    QCOMPARE(intervall(std::nullopt), QStringLiteral("Einmalig"));
    QCOMPARE(intervall(1), QStringLiteral("Monatlich"));
    QCOMPARE(intervall(12), QStringLiteral("Jährlich"));
    QCOMPARE(intervall(3), QStringLiteral("Alle 3 Monate"));
    // Multiples of twelve are given in years, 36 / 12 = 3. An interval such as 30 months does not
    // divide evenly and stays in months.
    QCOMPARE(intervall(36), QStringLiteral("Alle 3 Jahre"));
    QCOMPARE(intervall(30), QStringLiteral("Alle 30 Monate"));
    const auto faellig = [&plan](qint64 tage) {
      plan.tageBisFaellig = tage;
      return plan.faelligkeitText();
    };
    QCOMPARE(faellig(0), QStringLiteral("heute fällig"));
    QCOMPARE(faellig(1), QStringLiteral("morgen fällig"));
    QCOMPARE(faellig(2), QStringLiteral("in 2 Tagen"));
    // One day takes the singular; the sign is dropped because "seit" already says that the date
    // has passed.
    QCOMPARE(faellig(-1), QStringLiteral("seit 1 Tag überfällig"));
    QCOMPARE(faellig(-5), QStringLiteral("seit 5 Tagen überfällig"));
    // The smallest qint64 has no positive counterpart in its own type, and negating it there would
    // be undefined behaviour. The text has to come from an unsigned magnitude, one above the
    // largest qint64.
    QCOMPARE(faellig(std::numeric_limits<qint64>::min()),
             QStringLiteral("seit 9223372036854775808 Tagen überfällig"));
  }

  void historySymbolsAndIdentity() {
    const auto eintrag = [](const char *text) { return *HistorieEintrag::fromJson(json(text)); };
    // The event takes part in choosing the symbol: both entries have the kind "ausgabe", but the
    // return of a case part points back while the issue points forward.
    QCOMPARE(
        eintrag(R"({"zeit":"z","art":"ausgabe","ereignis":"koffer_rueckgabe_teil","titel":"t"})")
            .symbol(),
        QStringLiteral("arrow.uturn.backward.circle"));
    QCOMPARE(
        eintrag(R"({"zeit":"z","art":"ausgabe","ereignis":"ausgegeben","titel":"t"})").symbol(),
        QStringLiteral("arrow.right.circle"));
    // Kinds are compared with their exact case, so "Schaden" is unknown and gets the neutral
    // clock.
    QCOMPARE(eintrag(R"({"zeit":"z","art":"Schaden","ereignis":"e","titel":"t"})").symbol(),
             QStringLiteral("clock"));
    // A missing bezug_id counts as 0 in the identity, so two entries that differ in nothing else
    // have the same id.
    QCOMPARE(eintrag(R"({"zeit":"z","art":"a","ereignis":"e","titel":"t"})").id(),
             eintrag(R"({"zeit":"z","art":"a","ereignis":"e","titel":"t","bezug_id":0})").id());
  }

  void neighbourBodies() {
    WartungsPlanEingabe plan;
    plan.werkzeugID = 4;
    plan.titel = QStringLiteral(" Kalibrierung ");
    // No interval means a one-off plan. The body says so with an explicit null instead of leaving
    // the key out.
    plan.intervallMonate = std::nullopt;
    plan.naechsteFaelligkeit = QDate(2026, 6, 30);
    QVERIFY(plan.json(false).value(QStringLiteral("intervall_monate")).isNull());
    // A change does not name the tool; the key appears when the flag asks for the body of a new
    // plan.
    QVERIFY(!plan.json(false).contains(QStringLiteral("werkzeug_id")));
    QCOMPARE(plan.json(true).value(QStringLiteral("werkzeug_id")).toInteger(), qint64(4));
    DurchfuehrungEingabe durchfuehrung;
    // The wish to open a damage takes effect together with the result maengel. Until then the body
    // says false although the field is true, so callers need not reset it when the result changes.
    durchfuehrung.schadenAnlegen = true;
    QCOMPARE(durchfuehrung.json().value(QStringLiteral("schaden_anlegen")).toBool(), false);
    durchfuehrung.ergebnis = WartungsErgebnis::maengel;
    QCOMPARE(durchfuehrung.json().value(QStringLiteral("schaden_anlegen")).toBool(), true);
    QVERIFY(!durchfuehrung.json().contains(QStringLiteral("naechste_faelligkeit")));
    const StandortEingabe standort{QStringLiteral(" Lager "), StandortArt::baustelle, {}, {}};
    QCOMPARE(standort.json().value(QStringLiteral("art")).toString(), QStringLiteral("baustelle"));
    QCOMPARE(standort.json().value(QStringLiteral("name")).toString(), QStringLiteral("Lager"));
    QCOMPARE(MitarbeiterEingabe{}.json().value(QStringLiteral("personalnummer")).toString(),
             QString());
    KostenEingabe kosten;
    // The amount is typed as text with a decimal comma. The item belongs to neither a tool nor a
    // damage, and both ids are sent as explicit nulls.
    kosten.betragText = QStringLiteral("12,50");
    QVERIFY(kosten.json()->value(QStringLiteral("werkzeug_id")).isNull());
    QVERIFY(kosten.json()->value(QStringLiteral("schaden_id")).isNull());
  }
};

// Starts the tests with a QCoreApplication, so no display is needed. Because the class with
// Q_OBJECT is declared in a source file, its moc output has to be included below it.
QTEST_GUILESS_MAIN(ToolsModelTest)
#include "tst_toolsmodel.moc"
