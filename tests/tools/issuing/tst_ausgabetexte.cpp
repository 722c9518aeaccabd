// The texts and rules of the issue pages that need no widget: relative due days, status,
// counts with their endings, search, the employee fallback and the result notices.
#include "tools/issuing/ausgabetexte.h"
#include "tools/model/serverdatum.h"

#include <QTimeZone>
#include <QtTest>

using namespace ausgabetexte;

namespace {

// Tool and employee both get id 1 here, so a test that depends on different employees must set the
// ids itself. Fields not set keep their defaults, which statusOfRow and detailLine take as their
// starting point.
Ausgabe ausgabe(const QString &werkzeug, const QString &person,
                std::optional<QString> personalnummer = std::nullopt) {
  Ausgabe a;
  a.werkzeug = {1, werkzeug};
  a.mitarbeiter = {1, person, std::move(personalnummer)};
  return a;
}

} // namespace

class TstAusgabetexte : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Qt then resolves its standard paths to separate test locations, so nothing this program stores
  // or reads touches the user's own settings and data.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void faelligText_data() {
    QTest::addColumn<int>("tage");
    QTest::addColumn<QString>("text");
    QTest::newRow("today") << 0 << "heute fällig";
    QTest::newRow("tomorrow") << 1 << "morgen fällig";
    QTest::newRow("in five days") << 5 << "in 5 Tagen";
    QTest::newRow("yesterday") << -1 << "seit 1 Tag überfällig";
    QTest::newRow("three days ago") << -3 << "seit 3 Tagen überfällig";
  }
  void faelligText() {
    QFETCH(int, tage);
    QFETCH(QString, text);
    // Days from today's Berlin day, as the service writes them.
    const QDateTime jetzt = QDateTime::currentDateTime();
    // One captured moment gives both the base day and the moment compared against, so a midnight
    // during the test cannot shift the count. The machine's local day could differ: at 20:00 in
    // New York it is already the next day in Berlin.
    const QDate heute = QDate::fromString(serverDatumText(jetzt), QStringLiteral("yyyy-MM-dd"));
    const auto tag = faelligTag(heute.addDays(tage).toString(QStringLiteral("yyyy-MM-dd")));
    QVERIFY(tag);
    // The namespace is spelled out because the slot of the same name hides the free function
    // inside this class, despite the using directive above.
    QCOMPARE(ausgabetexte::faelligText(*tag, jetzt), text);
  }

  void calendarDaysNotHours() {
    // 23:30 to 00:30 of the next day is one calendar day, though only an hour passes.
    const QDateTime spaet(QDate(2026, 3, 10), QTime(23, 30), serverZeitzone());
    QCOMPARE(ausgabetexte::faelligText(QDate(2026, 3, 11), spaet), QStringLiteral("morgen fällig"));
    // Across the change to summer time the count stays in days.
    const QDateTime vorher(QDate(2026, 3, 28), QTime(12, 0), serverZeitzone());
    // The clocks go forward on 29 March 2026, so from noon on the 28th to noon on the 31st only 71
    // hours pass. Dividing hours by 24 would give 2, while counting dates gives 3.
    QCOMPARE(ausgabetexte::faelligText(QDate(2026, 3, 31), vorher), QStringLiteral("in 3 Tagen"));
  }

  void pickedDayIsSentDay_data() {
    QTest::addColumn<QDate>("tag");
    QTest::newRow("winter") << QDate(2026, 1, 15);
    QTest::newRow("summer") << QDate(2026, 7, 1);
    QTest::newRow("new year") << QDate(2026, 12, 31);
  }
  void pickedDayIsSentDay() {
    QFETCH(QDate, tag);
    // Noon leaves hours to spare on both sides, so converting the moment to Berlin time keeps the
    // picked date. The rows cover both the winter and the summer offset, and the last day of a
    // year.
    QCOMPARE(serverDatumText(mittagAm(tag)), tag.toString(QStringLiteral("yyyy-MM-dd")));
    // Midnight in a zone far east of Berlin falls on Berlin's previous day: the fault the
    // noon moment avoids.
    const QDateTime mitternachtOsten(tag, QTime(0, 30), QTimeZone("Pacific/Kiritimati"));
    // Kiritimati is 14 hours ahead of UTC. There 00:30 on 15 January is 10:30 UTC on the 14th,
    // which is 11:30 in Berlin, still the 14th.
    QVERIFY(serverDatumText(mitternachtOsten) != tag.toString(QStringLiteral("yyyy-MM-dd")));
  }

  // The raw values are matched exactly, including case: "Gut" with a capital is unknown, although
  // "gut" is a valid value with the label "Gut". A missing and an unknown value share the dash.
  void zustandLabels_data() {
    QTest::addColumn<std::optional<QString>>("roh");
    QTest::addColumn<QString>("label");
    QTest::newRow("neu") << std::optional<QString>(QStringLiteral("neu")) << "Neu";
    QTest::newRow("beschaedigt") << std::optional<QString>(QStringLiteral("beschaedigt"))
                                 << "Beschädigt";
    QTest::newRow("missing") << std::optional<QString>() << "–";
    QTest::newRow("unknown") << std::optional<QString>(QStringLiteral("Gut")) << "–";
  }
  void zustandLabels() {
    QFETCH(std::optional<QString>, roh);
    QFETCH(QString, label);
    QCOMPARE(zustandLabel(roh), label);
  }

  // The fields pile up on one row, so each step also checks precedence: missing beats overdue
  // although both are set, and a returned or cancelled row shows that status although the overdue
  // and missing marks remain. For a cancelled row only the text is checked, not the colour.
  void statusOfRow() {
    Ausgabe a = ausgabe(QStringLiteral("Säge"), QStringLiteral("Tim"));
    QCOMPARE(status(a), (StatusText{QStringLiteral("Ausgegeben"), Farbe::akzent}));
    a.ueberfaellig = true;
    QCOMPARE(status(a), (StatusText{QStringLiteral("Überfällig"), Farbe::rot}));
    a.fehltGemeldetAm = QStringLiteral("2026-01-01 10:00:00");
    QCOMPARE(status(a), (StatusText{QStringLiteral("Fehlt"), Farbe::rot}));
    a.status = Ausgabe::Status::zurueckgegeben;
    QCOMPARE(status(a), (StatusText{QStringLiteral("Zurückgegeben"), Farbe::gruen}));
    a.status = Ausgabe::Status::storniert;
    QCOMPARE(status(a).text, QStringLiteral("Storniert"));
  }

  // The condition is shown even when it is unknown, as a dash. The case and the note appear only
  // when set, in that order, joined by a middle dot.
  void detailLine() {
    Ausgabe a = ausgabe(QStringLiteral("Säge"), QStringLiteral("Tim"));
    QCOMPARE(detailZeile(a), QStringLiteral("Zustand: –"));
    a.zustandAusgabe = QStringLiteral("gut");
    a.kofferAusgabeID = 4;
    a.notizAusgabe = QStringLiteral("Baustelle Nord");
    QCOMPARE(detailZeile(a), QStringLiteral("Zustand: Gut · aus Koffer · Baustelle Nord"));
  }

  // When as many tools are open as the case holds, the plain count stands alone, with its own
  // singular for 1. Otherwise both numbers are shown, as with 2 open of 5.
  void partsOpen_data() {
    QTest::addColumn<int>("offen");
    QTest::addColumn<int>("gesamt");
    QTest::addColumn<QString>("text");
    QTest::newRow("all three out") << 3 << 3 << "3 Werkzeuge";
    QTest::newRow("the only one out") << 1 << 1 << "1 Werkzeug";
    QTest::newRow("two of five") << 2 << 5 << "2 von 5 offen";
  }
  void partsOpen() {
    QFETCH(int, offen);
    QFETCH(int, gesamt);
    QFETCH(QString, text);
    AusgegebenerKoffer k;
    k.werkzeugeOffen = offen;
    k.werkzeugeGesamt = gesamt;
    QCOMPARE(teileOffenText(k), text);
  }

  // The search text is trimmed and compared without regard to case, against the tool name, the
  // employee's name and the personnel number. Blanks alone count as no search and keep both rows.
  // The second row has no personnel number and must simply not match "p-104".
  void search() {
    const QList<Ausgabe> alle{ausgabe(QStringLiteral("Bohrhammer"), QStringLiteral("Tim Berger"),
                                      QStringLiteral("P-104")),
                              ausgabe(QStringLiteral("Säge"), QStringLiteral("Selin Kaya"))};
    QCOMPARE(angezeigteAusgaben(alle, QStringLiteral("   ")).size(), 2);
    QCOMPARE(angezeigteAusgaben(alle, QStringLiteral("  bohr ")).size(), 1);
    QCOMPARE(angezeigteAusgaben(alle, QStringLiteral("KAYA")).first().werkzeug.name,
             QStringLiteral("Säge"));
    QCOMPARE(angezeigteAusgaben(alle, QStringLiteral("p-104")).size(), 1);
    QCOMPARE(angezeigteAusgaben(alle, QStringLiteral("Zange")).size(), 0);
  }

  void employeeFallback() {
    Ausgabe a = ausgabe(QStringLiteral("x"), QStringLiteral("akku Anna"));
    a.mitarbeiter.id = 1;
    Ausgabe b = ausgabe(QStringLiteral("y"), QStringLiteral("Zoe"));
    b.mitarbeiter.id = 2;
    Ausgabe c = ausgabe(QStringLiteral("z"), QStringLiteral("Ömer"));
    c.mitarbeiter.id = 3;
    Ausgabe d = ausgabe(QStringLiteral("w"), QStringLiteral("anders"));
    d.mitarbeiter.id = 1; // the first name of an id wins
    // With an empty staff list the options come from the two lists of issues, read in the order
    // given. The five rows hold three ids: d repeats id 1 after a, so "anders" is dropped, and the
    // second b adds nothing.
    const auto optionen = mitarbeiterOptionen({}, {a, b}, {d, c, b});
    QCOMPARE(optionen.size(), 3);
    // Upper case before lower case, letters beyond ASCII after both.
    QCOMPARE(optionen.at(0).second, QStringLiteral("Zoe"));
    // The order follows character codes: Z is 0x5A, a is 0x61 and Ö is 0xD6. A sort by language
    // rules would put "akku Anna" first.
    QCOMPARE(optionen.at(1).second, QStringLiteral("akku Anna"));
    QCOMPARE(optionen.at(2).second, QStringLiteral("Ömer"));
    // A staff list wins, in its own order.
    Mitarbeiter m;
    m.id = 9;
    m.name = QStringLiteral("Zuletzt");
    // The two issues carry ids 1 and 2, so a size of 1 shows that they are not mixed into the
    // staff list.
    QCOMPARE(mitarbeiterOptionen({m}, {a}, {b}).size(), 1);
  }

  // A search text comes before the employee text, and that before the personal one. Whether there
  // is a search is decided on the trimmed text, yet the message quotes the text as typed, with its
  // blanks.
  void emptyTexts() {
    QCOMPARE(leerText(QStringLiteral(" Zange "), true, true),
             QStringLiteral("Kein Treffer für „ Zange “."));
    QCOMPARE(leerText(QStringLiteral("  "), true, true),
             QStringLiteral("Für diesen Mitarbeiter gibt es hier keine Einträge."));
    QCOMPARE(leerText({}, false, false),
             QStringLiteral("Hier erscheinen Werkzeuge, die an dich ausgegeben sind."));
    QCOMPARE(leerTitel(AusgabeFilter::ueberfaellig), QStringLiteral("Nichts überfällig"));
  }

  void caseIssuedNotice_data() {
    QTest::addColumn<int>("werkzeuge");
    QTest::addColumn<QStringList>("archiviert");
    QTest::addColumn<QString>("text");
    QTest::newRow("one") << 1 << QStringList{} << "Messkoffer mit 1 Werkzeug an Tim ausgegeben.";
    QTest::newRow("none") << 0 << QStringList{} << "Messkoffer mit 0 Werkzeugen an Tim ausgegeben.";
    QTest::newRow("archived left")
        << 2 << QStringList{QStringLiteral("A"), QStringLiteral("B")}
        << "Messkoffer mit 2 Werkzeugen an Tim ausgegeben. Nicht ausgegeben (archiviert): A, B.";
  }
  // The number in the notice is the length of the list of issued tools, so empty parts are enough
  // here. Zero takes the plural, and the sentence about archived tools is left out when there are
  // none.
  void caseIssuedNotice() {
    QFETCH(int, werkzeuge);
    QFETCH(QStringList, archiviert);
    QFETCH(QString, text);
    KofferAusgabeErgebnis e;
    e.kofferAusgabe.koffer = {2, QStringLiteral("Messkoffer")};
    e.kofferAusgabe.mitarbeiter = {1, QStringLiteral("Tim"), std::nullopt};
    for (int i = 0; i < werkzeuge; ++i)
      e.kofferAusgabe.werkzeuge << KofferAusgabe::Teil{};
    for (const QString &n : archiviert)
      e.nichtAusgegeben << KofferAusgabeErgebnis::NichtAusgegeben{1, n, false, {}};
    QCOMPARE(kofferAusgegeben(e), text);
  }

  // The names come from the issued case and the numbers from the result. Here the plural is
  // "Werkzeuge", not "Werkzeugen" as after "mit" in caseIssuedNotice, so the two notices cannot
  // share one ending. Missing tools are counted and named in a second part.
  void caseReturnNotice() {
    AusgegebenerKoffer k;
    k.koffer = {1, QStringLiteral("Elektro-Koffer A")};
    k.mitarbeiter = {3, QStringLiteral("Jonas Wirth"), std::nullopt};
    KofferRueckgabeErgebnis e;
    e.zurueckgegeben = 2;
    QCOMPARE(
        kofferZurueckgenommen(k, e),
        QStringLiteral("Elektro-Koffer A von Jonas Wirth zurückgenommen: 2 Werkzeuge zurück."));
    e.zurueckgegeben = 1;
    e.fehlend << KofferRueckgabeErgebnis::Fehlend{7, 3, QStringLiteral("Laser"), {}};
    QCOMPARE(kofferZurueckgenommen(k, e),
             QStringLiteral("Elektro-Koffer A von Jonas Wirth zurückgenommen: 1 Werkzeug zurück, "
                            "1 fehlt (bleibt ausgegeben): Laser."));
  }

  // A missing return condition becomes the dash, and a raw "gut" becomes the label "Gut", as in
  // zustandLabels.
  void toolNotices() {
    Ausgabe a = ausgabe(QStringLiteral("Säge"), QStringLiteral("Tim"));
    QCOMPARE(werkzeugAusgegeben(a), QStringLiteral("Säge an Tim ausgegeben."));
    QCOMPARE(werkzeugZurueckgenommen(a), QStringLiteral("Säge von Tim zurückgenommen (–)."));
    a.zustandRueckgabe = QStringLiteral("gut");
    QCOMPARE(werkzeugZurueckgenommen(a), QStringLiteral("Säge von Tim zurückgenommen (Gut)."));
  }
};

// This main creates a QCoreApplication without a GUI, so the test runs without a display. A test
// that needs a widget cannot go in here.
QTEST_GUILESS_MAIN(TstAusgabetexte)
#include "tst_ausgabetexte.moc"
