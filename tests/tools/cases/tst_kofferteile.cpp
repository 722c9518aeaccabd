// The case pages' decisions without a service: the deletion check's answer and its texts, the
// visible rows of the list, the contents editor's offer, the stock-check lines and the form's
// limits.
#include "tools/cases/kofferbearbeitenview.h"
#include "tools/cases/kofferdetailview.h"
#include "tools/cases/kofferinhaltbearbeitenview.h"
#include "tools/cases/kofferlisteview.h"
#include "tools/cases/kofferverwaltungmac.h"
#include "tools/model/nachbardaten.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

// The members are filled by position, so the arguments must keep the order in which
// KofferUebersicht takes them.
KofferUebersicht koffer(qint64 id, const QString &name, std::optional<QString> beschreibung,
                        bool aktiv, qint64 anzahl) {
  return {id, name, std::move(beschreibung), aktiv, anzahl};
}

// Sets just the id and the name; whatever else a Werkzeug holds stays as constructed, which is
// enough for the offer's tests.
Werkzeug werkzeug(qint64 id, const QString &name) {
  Werkzeug w;
  w.id = id;
  w.name = name;
  return w;
}

// Keeps the list's order, so one comparison checks which tools are offered and in what sequence.
QStringList namen(const QList<Werkzeug> &liste) {
  QStringList n;
  for (const Werkzeug &w : liste)
    n << w.name;
  return n;
}

QList<qint64> ids(const QList<KofferUebersicht> &liste) {
  QList<qint64> n;
  for (const KofferUebersicht &k : liste)
    n << k.id;
  return n;
}

// The id and the time are fixed, and geprueftVon and notiz are left alone. The second-line test
// builds on that: it expects the fixed time and adds the two texts itself.
Bestandskontrolle kontrolle(const QString &ergebnis, qint64 gesamt, qint64 fehlend,
                            qint64 pflichtFehlend) {
  Bestandskontrolle k;
  k.id = 1;
  k.geprueftAm = QStringLiteral("2025-02-03 07:45:00");
  k.ergebnis = ergebnis;
  k.anzahlGesamt = gesamt;
  k.anzahlFehlend = fehlend;
  k.pflichtFehlend = pflichtFehlend;
  return k;
}

} // namespace

// The tests call static functions of the views and methods of plain structs, so no page is built
// and no test depends on another. Where a function has a partner ending in _data, QtTest runs the
// partner first to fill the table, then calls the function once per row; QFETCH finds a column by
// its name.
class TestKofferTeile : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Moves the standard paths to test locations before the first test runs, so the user's own files
  // stay out of it.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // Every unreadable row departs from a complete answer in one point, so a failing row names the
  // member whose check has changed.
  void deletionCheckDecodesStrictly_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("lesbar");
    // The two flags differ and so do the two counts, 1 and 2, so a decoder that mixed up members
    // would fail the comparisons.
    const QByteArray ganz = R"({"loeschbar":false,"archiviert":true,"historie":{"ausgaben":1},
        "wird_entfernt":{"werkzeugzuordnungen":2},"anderes":7})";
    QTest::newRow("whole, other members ignored") << ganz << true;
    QTest::newRow("no loeschbar") << QByteArray(R"({"archiviert":true,"historie":{},
        "wird_entfernt":{"werkzeugzuordnungen":0}})")
                                  << false;
    QTest::newRow("archiviert as text") << QByteArray(R"({"loeschbar":false,"archiviert":"ja",
        "historie":{},"wird_entfernt":{"werkzeugzuordnungen":0}})")
                                        << false;
    QTest::newRow("no historie") << QByteArray(R"({"loeschbar":false,"archiviert":true,
        "wird_entfernt":{"werkzeugzuordnungen":0}})")
                                 << false;
    // A count of the wrong type spoils the whole answer; it is not dropped or read as 0, which
    // would hide history from the user.
    QTest::newRow("count as text") << QByteArray(R"({"loeschbar":false,"archiviert":true,
        "historie":{"ausgaben":"1"},"wird_entfernt":{"werkzeugzuordnungen":0}})")
                                   << false;
    QTest::newRow("no wird_entfernt") << QByteArray(R"({"loeschbar":false,"archiviert":true,
        "historie":{}})") << false;
    QTest::newRow("empty wird_entfernt") << QByteArray(R"({"loeschbar":true,"archiviert":true,
        "historie":{},"wird_entfernt":{}})")
                                         << false;
  }
  void deletionCheckDecodesStrictly() {
    QFETCH(QByteArray, json);
    QFETCH(bool, lesbar);
    // Text that is not valid JSON becomes an empty object here and is refused as well. Keep the
    // syntax of a false row valid, or it passes without testing the member it names.
    const auto pruefung = KofferLoeschpruefung::fromJson(QJsonDocument::fromJson(json).object());
    QCOMPARE(pruefung.has_value(), lesbar);
    // An empty optional must not be dereferenced; the values below belong to the one readable row.
    if (!lesbar) return;
    QCOMPARE(pruefung->loeschbar, false);
    QCOMPARE(pruefung->archiviert, true);
    QCOMPARE(pruefung->historie.value(QStringLiteral("ausgaben")), 1);
    QCOMPARE(pruefung->wirdEntfernt.werkzeugzuordnungen, 2);
  }

  void historyTextCountsKnownKindsInOrder_data() {
    QTest::addColumn<QVariantMap>("historie");
    QTest::addColumn<QString>("text");
    QTest::newRow("example") << QVariantMap{{"kontrollen", 3}, {"ausgaben", 1}}
                             << QStringLiteral("1 Kofferausgabe, 3 Bestandskontrollen");
    // The map sorts its keys as ausgaben, ereignisse, kontrollen, yet the text puts the checks
    // before the beacon events. The order therefore has to come from historieText and not from the
    // container.
    QTest::newRow("all kinds, singular and plural")
        << QVariantMap{{"ereignisse", 1}, {"kontrollen", 1}, {"ausgaben", 2}}
        << QStringLiteral("2 Kofferausgaben, 1 Bestandskontrolle, 1 Beacon-Ereignis");
    // ausgaben is 0 and would read "0 Kofferausgaben"; schaeden has no wording, so its 4 adds
    // nothing. What remains is 5 events, in the plural.
    QTest::newRow("zero and unknown kinds skipped")
        << QVariantMap{{"ausgaben", 0}, {"schaeden", 4}, {"ereignisse", 5}}
        << QStringLiteral("5 Beacon-Ereignisse");
    QTest::newRow("nothing") << QVariantMap{} << QString();
  }
  void historyTextCountsKnownKindsInOrder() {
    QFETCH(QVariantMap, historie);
    QFETCH(QString, text);
    KofferLoeschpruefung p;
    for (auto it = historie.begin(); it != historie.end(); ++it)
      p.historie.insert(it.key(), it.value().toLongLong());
    QCOMPARE(p.historieText(), text);
  }

  void deletionDecisionTexts() {
    // loeschbar is never set here: the refusal's wording is chosen by archiviert, and historie
    // fills the parentheses.
    KofferLoeschpruefung p;
    p.archiviert = true;
    p.historie.insert(QStringLiteral("kontrollen"), 2);
    QCOMPARE(KofferVerwaltungMac::verweigerung(p, QStringLiteral("Messkoffer")),
             (KofferVerwaltungMac::Meldung{
                 QStringLiteral("Löschen nicht möglich"),
                 QStringLiteral("„Messkoffer“ hat Historie (2 Bestandskontrollen). Zur "
                                "Nachvollziehbarkeit bleibt er archiviert erhalten.")}));
    // An archived case without any counted history keeps its empty parentheses.
    p.historie.clear();
    QVERIFY(KofferVerwaltungMac::verweigerung(p, QStringLiteral("X"))
                .text.contains(QStringLiteral("hat Historie ()")));
    // The history is already empty, so this flag alone switches the refusal to the other reason.
    p.archiviert = false;
    QCOMPARE(KofferVerwaltungMac::verweigerung(p, QStringLiteral("X")).text,
             QStringLiteral("Nur archivierte Koffer können gelöscht werden."));

    // Without an answer from the check the number of tools is unknown, so the text must not speak
    // of tools at all.
    QCOMPARE(KofferVerwaltungMac::loeschText(std::nullopt),
             QStringLiteral("Koffer, QR-Kennung und Foto werden dauerhaft entfernt. Das lässt "
                            "sich nicht rückgängig machen."));
    KofferLoeschpruefung zwei;
    zwei.wirdEntfernt.werkzeugzuordnungen = 2;
    QCOMPARE(KofferVerwaltungMac::loeschText(zwei),
             QStringLiteral("Koffer, QR-Kennung und Foto werden dauerhaft entfernt. 2 Werkzeug(e) "
                            "werden aus dem Koffer gelöst, bleiben aber im Bestand. Das lässt "
                            "sich nicht rückgängig machen."));
    // A check without assigned tools reads like no check, instead of announcing that 0 tools are
    // removed.
    QCOMPARE(KofferVerwaltungMac::loeschText(KofferLoeschpruefung{}),
             KofferVerwaltungMac::loeschText(std::nullopt));
  }

  // The expected ids refer to the four cases built in visibleCases, where case 2 is the inactive
  // one. Their order counts too: filtering must keep the list's order.
  void visibleCases_data() {
    QTest::addColumn<bool>("archiv");
    QTest::addColumn<bool>("auchInaktive");
    QTest::addColumn<QString>("suche");
    QTest::addColumn<QList<qint64>>("erwartet");
    QTest::newRow("active only") << false << false << QString() << QList<qint64>{1, 3, 4};
    QTest::newRow("all") << false << true << QString() << QList<qint64>{1, 2, 3, 4};
    QTest::newRow("archive ignores the chip") << true << false << QString() << QList<qint64>{2};
    QTest::newRow("archive, all chip") << true << true << QString() << QList<qint64>{2};
    // After trimming, "mess" is left and finds "Messkoffer", so capitals do not matter in this
    // direction either.
    QTest::newRow("blanks around the search")
        << false << false << QStringLiteral(" \tmess\t ") << QList<qint64>{3};
    // Case 1 matches by its name and case 2 by its description "Werkstatt Süd". Case 2 is
    // inactive, so it takes auchInaktive to show it.
    QTest::newRow("upper case finds lower case")
        << false << true << QStringLiteral("WERKSTATT") << QList<qint64>{1, 2};
    QTest::newRow("description only")
        << false << false << QStringLiteral("baustelle") << QList<qint64>{4};
    // Cases 1 and 3 have no description. The search must not treat that as a dash, or both would
    // turn up here.
    QTest::newRow("no match in a missing description")
        << false << false << QStringLiteral("–") << QList<qint64>{};
  }
  void visibleCases() {
    QFETCH(bool, archiv);
    QFETCH(bool, auchInaktive);
    QFETCH(QString, suche);
    QFETCH(QList<qint64>, erwartet);
    const QList<KofferUebersicht> liste{
        koffer(1, QStringLiteral("werkstatt 1"), std::nullopt, true, 7),
        koffer(2, QStringLiteral("Alt"), QStringLiteral("Werkstatt Süd"), false, 0),
        koffer(3, QStringLiteral("Messkoffer"), std::nullopt, true, 1),
        koffer(4, QStringLiteral("Elektro"), QStringLiteral("Baustelle Nord"), true, 2)};
    QCOMPARE(ids(KofferListeView::sichtbar(liste, archiv, auchInaktive, suche)), erwartet);
  }

  // Just 1 takes the singular; 0 is plural. The list and the detail page word the count alike.
  void contentsCountText() {
    QCOMPARE(KofferListeView::inhaltText(1), QStringLiteral("1 Werkzeug"));
    QCOMPARE(KofferListeView::inhaltText(0), QStringLiteral("0 Werkzeuge"));
    QCOMPARE(KofferDetailView::werkzeugAnzahl(7), QStringLiteral("7 Werkzeuge"));
  }

  // The second argument holds the ids to leave out, here 4, "Säge". "bohrer 2" comes before
  // "Bohrer 10" because digits compare as numbers, 2 before 10, and case is ignored.
  void offerSortsNumericallyWithoutCase() {
    const QList<Werkzeug> aktive{
        werkzeug(1, QStringLiteral("Bohrer 10")),     werkzeug(2, QStringLiteral("bohrer 2")),
        werkzeug(3, QStringLiteral("Akkuschrauber")), werkzeug(4, QStringLiteral("Säge")),
        werkzeug(5, QStringLiteral("Zange")),         werkzeug(6, QStringLiteral("zange"))};
    QCOMPARE(namen(KofferInhaltBearbeitenView::angebot(aktive, {4})),
             (QStringList{QStringLiteral("Akkuschrauber"), QStringLiteral("bohrer 2"),
                          QStringLiteral("Bohrer 10"), QStringLiteral("Zange"),
                          QStringLiteral("zange")}));
    // Names that compare equal keep the service's order.
    const QList<Werkzeug> umgekehrt{werkzeug(6, QStringLiteral("zange")),
                                    werkzeug(5, QStringLiteral("Zange"))};
    // The input is turned round and the result turns with it, so the sort must be stable. The
    // first comparison alone could pass by chance with an unstable one.
    QCOMPARE(namen(KofferInhaltBearbeitenView::angebot(umgekehrt, {})),
             (QStringList{QStringLiteral("zange"), QStringLiteral("Zange")}));
    QVERIFY(KofferInhaltBearbeitenView::angebot(aktive, {1, 2, 3, 4, 5, 6}).isEmpty());
  }

  // The counts are int columns because the rows give int literals, and QtTest insists on the exact
  // type. The total of 5 is set in stockCheckLines.
  void stockCheckLines_data() {
    QTest::addColumn<QString>("ergebnis");
    QTest::addColumn<int>("fehlend");
    QTest::addColumn<int>("pflicht");
    QTest::addColumn<QString>("zeile");
    // The result word decides, not the numbers: with 3 missing the line still says 5 of 5.
    QTest::newRow("complete ignores the missing count")
        << QStringLiteral("vollstaendig") << 3 << 0 << QStringLiteral("Vollständig (5 von 5)");
    QTest::newRow("incomplete with required")
        << QStringLiteral("unvollstaendig") << 2 << 1
        << QStringLiteral("2 von 5 fehlend, davon 1 erforderlich");
    // With no required tool missing, the part after the comma goes away instead of reading "davon
    // 0".
    QTest::newRow("incomplete, none required")
        << QStringLiteral("unvollstaendig") << 2 << 0 << QStringLiteral("2 von 5 fehlend");
    QTest::newRow("unknown result counts as incomplete")
        << QStringLiteral("teilweise") << 1 << 0 << QStringLiteral("1 von 5 fehlend");
  }
  void stockCheckLines() {
    QFETCH(QString, ergebnis);
    QFETCH(int, fehlend);
    QFETCH(int, pflicht);
    QFETCH(QString, zeile);
    QCOMPARE(KontrollProtokolleMac::ersteZeile(kontrolle(ergebnis, 5, fehlend, pflicht)), zeile);
  }

  // The time, the examiner and the note are joined by a middle dot; an absent part takes its
  // separator with it.
  void stockCheckSecondLinesDropMissingParts() {
    Bestandskontrolle k = kontrolle(QStringLiteral("vollstaendig"), 1, 0, 0);
    QCOMPARE(KontrollProtokolleMac::zweiteZeile(k), QStringLiteral("03.02.2025, 07:45"));
    k.geprueftVon = QStringLiteral("Tim Berger");
    k.notiz = QStringLiteral("Vor der Ausfahrt");
    QCOMPARE(KontrollProtokolleMac::zweiteZeile(k),
             QStringLiteral("03.02.2025, 07:45 · geprüft von Tim Berger · Vor der Ausfahrt"));
    // Both forms of absence are tried, no value for the examiner and an empty string for the note.
    // Neither may leave a dangling dot.
    k.geprueftVon.reset();
    k.notiz = QString();
    QCOMPARE(KontrollProtokolleMac::zweiteZeile(k), QStringLiteral("03.02.2025, 07:45"));

    Bestandskontrolle::Teil teil;
    teil.name = QStringLiteral("Akku-Bohrschrauber");
    QCOMPARE(KontrollProtokolleMac::teilZeile(teil), QStringLiteral("Akku-Bohrschrauber"));
    // The answer is no value rather than an empty text, so a caller can tell that there is no
    // second line.
    QCOMPARE(KontrollProtokolleMac::teilUnterzeile(teil), std::nullopt);
    teil.pflicht = true;
    teil.ausgegebenAn = QStringLiteral("Tim Berger");
    QCOMPARE(KontrollProtokolleMac::teilZeile(teil),
             QStringLiteral("Akku-Bohrschrauber · erforderlich"));
    QCOMPARE(KontrollProtokolleMac::teilUnterzeile(teil),
             std::optional<QString>(QStringLiteral("Derzeit ausgegeben an Tim Berger")));
    teil.notiz = QStringLiteral("Baustelle Nord");
    QCOMPARE(KontrollProtokolleMac::teilUnterzeile(teil),
             std::optional<QString>(
                 QStringLiteral("Derzeit ausgegeben an Tim Berger · Baustelle Nord")));
  }

  // A name may have 190 characters as the user sees them and a description 500. The thumb with its
  // skin tone takes 4 UTF-16 units, so that row's name has 189 + 4 = 193 units but 190 characters,
  // and is accepted.
  void formLimits_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("beschreibung");
    QTest::addColumn<bool>("gueltig");
    const QString n190 = QString(190, QLatin1Char('n'));
    // Trimming leaves nothing, and an empty name is refused.
    QTest::newRow("only blanks and line breaks") << QStringLiteral("  \n\t ") << QString() << false;
    // The name has 193 characters as typed and 190 once the three outer blanks are gone; the
    // trimmed length counts.
    QTest::newRow("190 after trimming")
        << QStringLiteral("  ") + n190 + QStringLiteral(" ") << QString() << true;
    QTest::newRow("191") << n190 + QLatin1Char('x') << QString() << false;
    // A thumb with its skin tone is one character for the user.
    QTest::newRow("190 clusters, more code units")
        << QString(189, QLatin1Char('n')) + QStringLiteral("👍🏽") << QString() << true;
    QTest::newRow("description 500")
        << QStringLiteral("K") << QString(500, QLatin1Char('d')) << true;
    // The description is measured as typed: the trailing blank makes it 501, although the same
    // blank after a name would be forgiven.
    QTest::newRow("description 501 with a trailing blank")
        << QStringLiteral("K") << QString(500, QLatin1Char('d')) + QLatin1Char(' ') << false;
  }
  void formLimits() {
    QFETCH(QString, name);
    QFETCH(QString, beschreibung);
    QFETCH(bool, gueltig);
    // Checks whether there is a problem, not which one, so a row whose name and description both
    // break a limit would not show which was noticed.
    QCOMPARE(!KofferBearbeitenView::eingabeProblem(name, beschreibung).has_value(), gueltig);
  }
};

QTEST_MAIN(TestKofferTeile)
#include "tst_kofferteile.moc"
