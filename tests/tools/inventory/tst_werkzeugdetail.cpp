// The tool page: the deletion check's record and summary, the location menu, archive,
// reactivation and deletion with their alerts, and the rights that gate the action bar.
#include "inventarfixture.h"
#include "tools/common/toolsseite.h"
#include "tools/inventory/werkzeugdetailmac.h"

#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The name is built from the number, so demoWerkzeug(6) yields "Werkzeug 6", the text the deletion
// alerts are compared with. The other fields keep their defaults, which leaves the record without
// a location. The record is made up here and not read from the fake service.
Werkzeug demoWerkzeug(qint64 id, bool aktiv = true) {
  Werkzeug w;
  w.id = id;
  w.name = QStringLiteral("Werkzeug %1").arg(id);
  w.aktiv = aktiv;
  return w;
}

// A fixture that does not decode ends the whole test program through qFatal, so a typo in the JSON
// shows up at once and the empty optional is not dereferenced.
WerkzeugLoeschpruefung pruefung(const QByteArray &json) {
  const auto decoded = WerkzeugLoeschpruefung::fromJson(QJsonDocument::fromJson(json).object());
  if (!decoded) qFatal("fixture does not decode");
  return *decoded;
}

} // namespace

class TestWerkzeugDetail : public QObject {
  Q_OBJECT

  InventarFixture f;
  // Counts the calls of the page's change callback. init() sets it back to zero, so a test can
  // compare it with an absolute number.
  int geaendert = 0;

  // detail is a plain pointer into the stack and dangles once the page has closed itself. Tests
  // that expect the page to close take a QPointer before they trigger it.
  struct Seite {
    std::unique_ptr<ToolsNavigation> navigation;
    WerkzeugDetailMac *detail;
  };
  // The page is pushed on top of a label that stands in for the list. The depth is therefore 2
  // while the page is open and 1 after it has closed, which later tests use to tell the two apart.
  Seite seite(const Werkzeug &werkzeug) {
    auto *wurzel = new QLabel(QStringLiteral("Liste"));
    Seite s{std::make_unique<ToolsNavigation>(wurzel), nullptr};
    s.detail = new WerkzeugDetailMac(
        werkzeug, *f.sitzung, [](const Werkzeug &w) { return new QLabel(w.name); },
        [this] { ++geaendert; });
    s.navigation->push(s.detail);
    s.navigation->resize(900, 600);
    s.navigation->show();
    return s;
  }
  // Callers verify the result before they click it, so a missing button fails the check instead of
  // crashing the program.
  static QPushButton *knopf(const QWidget &root, const QString &name) {
    return InventarFixture::finde<QPushButton>(root, name);
  }
  // Gives an empty string when there is no bar or no menu button, so a comparison fails with
  // readable text and no null pointer is followed.
  static QString standortLabel(const WerkzeugDetailMac &detail) {
    // The bar is rebuilt on changes; the one on screen counts.
    auto *leiste = detail.aktionsLeiste();
    auto *menue = leiste ? leiste->findChild<QPushButton *>(QStringLiteral("standortMenue")) : nullptr;
    return menue ? menue->text() : QString();
  }

private Q_SLOTS:
  void initTestCase() {
    TELMOKAR_REQUIRE_KEYRING_SESSION();
    f.start("tst_werkzeugdetail");
  }
  // Each test starts signed in with the management right. A test about the missing right signs in
  // a second time with false.
  void init() {
    f.anmelden();
    geaendert = 0;
  }
  void cleanup() { f.ende(); }

  // The first column holds just the inner history object; historySummary() wraps it into a
  // complete record before decoding.
  void historySummary_data() {
    QTest::addColumn<QByteArray>("historie");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray("{}") << QString();
    QTest::newRow("plural and singular")
        << QByteArray(R"({"schaeden":1,"ausgaben":3})") << QStringLiteral("3 Ausgaben, 1 Schaden");
    QTest::newRow("kosten same in both") << QByteArray(R"({"kosten":1})")
                                         << QStringLiteral("1 Kostenposten");
    // The key "x" has no wording, 0 and -1 are not positive, so two of the five entries remain.
    // The summary has an order of its own: Prüfungen comes before Beacon-Ereignis although
    // "ereignisse" is first in the text and in the alphabet.
    QTest::newRow("unknown and zero left out")
        << QByteArray(R"({"ereignisse":1,"x":5,"pruefungen":2,"kontrollen":0,"ausgaben":-1})")
        << QStringLiteral("2 Prüfungen, 1 Beacon-Ereignis");
    // With a count of 1 everywhere this row pins down each singular and the complete order of the
    // six kinds.
    QTest::newRow("every singular")
        << QByteArray(R"({"ausgaben":1,"schaeden":1,"pruefungen":1,"kosten":1,"kontrollen":1,"ereignisse":1})")
        << QStringLiteral("1 Ausgabe, 1 Schaden, 1 Prüfung, 1 Kostenposten, 1 Kofferkontrolle, "
                          "1 Beacon-Ereignis");
  }
  void historySummary() {
    QFETCH(QByteArray, historie);
    QFETCH(QString, text);
    // The row is spliced in as text between two raw strings, so "{}" becomes "historie":{}. The
    // rest stays the same for each row, which leaves the history as the one thing that can change
    // the summary.
    const QByteArray json = R"({"loeschbar":false,"archiviert":true,"historie":)" + historie +
                            R"(,"wird_entfernt":{"koffer":0,"wartungsplaene":0}})";
    QCOMPARE(pruefung(json).historieText(), text);
  }

  // Without a check result the notice consists of its fixed sentences. With one, a sentence is
  // added for what goes along with the tool: 2 maintenance plans add theirs, while 0 cases add
  // nothing. The sentence for cases is covered by the "deletable" row of deletionCheckOutcomes.
  void deleteNotice() {
    QCOMPARE(WerkzeugDetailMac::loeschHinweis(std::nullopt),
             QStringLiteral("Das Werkzeug, seine QR-Kennung und sein Foto werden dauerhaft "
                            "entfernt. Das lässt sich nicht rückgängig machen."));
    const auto p = pruefung(R"({"loeschbar":true,"archiviert":true,"historie":{},)"
                            R"("wird_entfernt":{"koffer":0,"wartungsplaene":2}})");
    QCOMPARE(WerkzeugDetailMac::loeschHinweis(p),
             QStringLiteral("Das Werkzeug, seine QR-Kennung und sein Foto werden dauerhaft "
                            "entfernt. Das lässt sich nicht rückgängig machen. 2 Wartungsplan/"
                            "-pläne ohne Durchführung werden gelöscht."));
  }

  void withoutRightNoBarAndNoLocations() {
    f.anmelden(false);
    Seite s = seite(demoWerkzeug(1));
    // A request that must not happen gives no signal to wait for, so the test grants it 200 ms to
    // show up before counting.
    QTest::qWait(200);
    QVERIFY(!s.detail->aktionsLeiste());
    QCOMPARE(f.anfragen("GET", QStringLiteral("/tools/v1/standorte")), 0);
  }

  // The first page checks how the menu names a location; the second, opened on a location from the
  // loaded list, checks which choices lead to a PUT.
  void locationMenuNamesAndSendsOnlyChanges() {
    Werkzeug w = demoWerkzeug(3);
    w.standortID = 4242; // not among the active locations
    // The number above matches no loaded location, so the label has to fall back on the name
    // stored in the record.
    w.standort = QStringLiteral("Altes Lager");
    Seite s = seite(w);
    QSignalSpy geladen(s.detail, &WerkzeugDetailMac::standorteGeladen);
    // The spy is in place before the event loop runs again, so the answer cannot slip by between
    // opening the page and waiting for it.
    QVERIFY(geladen.wait(5000));
    QVERIFY(!s.detail->standorte().isEmpty());
    QCOMPARE(standortLabel(*s.detail), QStringLiteral("Standort: Altes Lager"));
    auto *menue =
        s.detail->aktionsLeiste()->findChild<QPushButton *>(QStringLiteral("standortMenue"))->menu();
    for (QAction *a : menue->actions()) QVERIFY(a->icon().isNull());

    // The same location again sends nothing.
    const qint64 erster = s.detail->standorte().first().id;
    Werkzeug dort = demoWerkzeug(3);
    // Only the number is set and the name stays empty. The label can then be right only if the
    // page looks the name up in the loaded locations.
    dort.standortID = erster;
    Seite t = seite(dort);
    // The temporary spy lives until the end of the full expression, long enough for wait() to run
    // on it.
    QVERIFY(QSignalSpy(t.detail, &WerkzeugDetailMac::standorteGeladen).wait(5000));
    QCOMPARE(standortLabel(*t.detail),
             QStringLiteral("Standort: ") + t.detail->standorte().first().name);
    t.detail->standortZuordnen(erster);
    QTest::qWait(100);
    QCOMPARE(f.anfragen("PUT", QStringLiteral("/tools/v1/werkzeuge/3/standort")), 0);
    // "Kein Standort" changes it, and the page takes the new record.
    t.detail->standortZuordnen(std::nullopt);
    QTRY_COMPARE_WITH_TIMEOUT(geaendert, 1, 5000);
    QVERIFY(!t.detail->werkzeug().standortID);
    QCOMPARE(standortLabel(*t.detail), QStringLiteral("Standort: keiner"));
    // The record has no location by now, so the same choice is no change any more and the number
    // of PUTs stays at 1.
    t.detail->standortZuordnen(std::nullopt);
    QTest::qWait(100);
    QCOMPARE(f.anfragen("PUT", QStringLiteral("/tools/v1/werkzeuge/3/standort")), 1);
  }

  // A 404 here may mean the page's locations are out of date. The page therefore loads them again
  // and also reports the failure in an alert.
  void locationNotFoundReloadsTheLocations() {
    Seite s = seite(demoWerkzeug(3));
    QVERIFY(QSignalSpy(s.detail, &WerkzeugDetailMac::standorteGeladen).wait(5000));
    f.service.scriptNext("PUT", QStringLiteral("/tools/v1/werkzeuge/3/standort"),
                         fake::Response::raw(404, {}));
    // Created after the first load has finished and before the assignment, so the signal it
    // catches belongs to the reload.
    QSignalSpy neu(s.detail, &WerkzeugDetailMac::standorteGeladen);
    s.detail->standortZuordnen(s.detail->standorte().first().id);
    QVERIFY(neu.wait(5000));
    QCOMPARE(s.detail->fehler(),
             std::optional<QString>(QStringLiteral(
                 "Werkzeug oder Standort wurde nicht gefunden. Bitte die Liste neu laden.")));
    QCOMPARE(s.detail->meldung()->windowTitle(), QStringLiteral("Aktion nicht möglich"));
  }

  // With "frage" true the alert asks for confirmation and "hinweis" stays empty. With false the
  // alert refuses, and "hinweis" is the exact reason.
  void deletionCheckOutcomes_data() {
    QTest::addColumn<QByteArray>("antwort");
    QTest::addColumn<QString>("hinweis");
    QTest::addColumn<bool>("frage");
    QTest::newRow("history") << QByteArray(R"({"loeschbar":false,"archiviert":true,"historie":{"ausgaben":2},"wird_entfernt":{"koffer":0,"wartungsplaene":0}})")
                             << QStringLiteral("„Werkzeug 6“ hat Historie (2 Ausgaben). Zur "
                                               "Nachvollziehbarkeit bleibt es archiviert erhalten "
                                               "und kann nicht gelöscht werden.")
                             << false;
    // The page's own record is archived, yet the service says it is not. The page goes by the
    // service's answer and gives that as the reason.
    QTest::newRow("not archived") << QByteArray(R"({"loeschbar":false,"archiviert":false,"historie":{},"wird_entfernt":{"koffer":0,"wartungsplaene":0}})")
                                  << QStringLiteral("Nur archivierte Werkzeuge können gelöscht werden.")
                                  << false;
    QTest::newRow("deletable") << QByteArray(R"({"loeschbar":true,"archiviert":true,"historie":{},"wird_entfernt":{"koffer":1,"wartungsplaene":0}})")
                               << QString() << true;
  }
  void deletionCheckOutcomes() {
    QFETCH(QByteArray, antwort);
    QFETCH(QString, hinweis);
    QFETCH(bool, frage);
    // The answer has to be scripted before the click, because the click itself sends the request.
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/werkzeuge/6/loeschpruefung"),
                         fake::Response::raw(200, antwort, "application/json"));
    Seite s = seite(demoWerkzeug(6, false));
    QVERIFY(knopf(*s.detail, QStringLiteral("Löschen …")));
    knopf(*s.detail, QStringLiteral("Löschen …"))->click();
    // The flag must be up as soon as click() returns. The answer is handled later, when the
    // waiting macro below runs the event loop.
    QVERIFY(s.detail->arbeitet());
    QTRY_VERIFY_WITH_TIMEOUT(s.detail->loeschpruefung().has_value(), 5000);
    QVERIFY(!s.detail->arbeitet());
    QVERIFY(s.detail->meldung());
    if (frage) {
      QCOMPARE(s.detail->meldung()->windowTitle(), QStringLiteral("„Werkzeug 6“ endgültig löschen?"));
      // Just the end is compared, since the fixed sentences checked in deleteNotice() come first.
      // One case in the answer yields "1 Koffer(n)".
      QVERIFY(s.detail->meldung()->informativeText().endsWith(
          QStringLiteral("Es wird aus 1 Koffer(n) entfernt.")));
      QVERIFY(!s.detail->nichtLoeschbar());
    } else {
      QCOMPARE(s.detail->meldung()->windowTitle(), QStringLiteral("Löschen nicht möglich"));
      QCOMPARE(s.detail->nichtLoeschbar(), std::optional<QString>(hinweis));
    }
  }

  void archivedToolWithoutHistoryIsDeletedAndThePageCloses() {
    // A fresh archived tool in the fake: no history, so the check allows the deletion.
    const std::optional<Werkzeug> neu = neuesWerkzeug();
    QVERIFY(neu);
    Seite s = seite(*neu);
    QVERIFY(knopf(*s.detail, QStringLiteral("Löschen …")));
    knopf(*s.detail, QStringLiteral("Löschen …"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(s.detail->meldung() && s.detail->loeschpruefung(), 5000);
    QVERIFY(s.detail->loeschpruefung()->loeschbar);
    // Closing deletes the page, so from here on its life is watched through a QPointer and
    // s.detail is not used after the deletion has started.
    QPointer<WerkzeugDetailMac> detail = s.detail;
    // Called directly in place of pressing the alert's button, so the test does not depend on how
    // the message box is operated.
    s.detail->endgueltigLoeschen();
    QTRY_COMPARE_WITH_TIMEOUT(geaendert, 1, 5000);
    // The callback can run a little before the page object is gone, which is why this check
    // retries.
    QTRY_VERIFY(!detail);
    QCOMPARE(s.navigation->tiefe(), 1);
    QCOMPARE(f.anfragen("DELETE", QStringLiteral("/tools/v1/werkzeuge/%1").arg(neu->id)), 1);
  }

  // 403 and 404 get wording of their own, the former naming the refused action. For 500 the status
  // goes into the general text: "Serverfehler (500)."
  void sharedErrorsName_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("fehler");
    QTest::newRow("403") << 403 << QStringLiteral("Nur Inhaber und Verwalter dürfen Werkzeuge reaktivieren.");
    QTest::newRow("404") << 404 << QStringLiteral("Das Werkzeug wurde nicht gefunden. Bitte die Liste neu laden.");
    QTest::newRow("500") << 500 << QStringLiteral("Serverfehler (500).");
  }
  void sharedErrorsName() {
    QFETCH(int, status);
    QFETCH(QString, fehler);
    f.service.scriptNext("POST", QStringLiteral("/tools/v1/werkzeuge/6/reaktivieren"),
                         fake::Response::raw(status, {}));
    Seite s = seite(demoWerkzeug(6, false));
    QVERIFY(knopf(*s.detail, QStringLiteral("Reaktivieren")));
    knopf(*s.detail, QStringLiteral("Reaktivieren"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(s.detail->fehler().has_value(), 5000);
    QCOMPARE(*s.detail->fehler(), fehler);
    // After a failure the page stays on the stack and the change callback is not called, so
    // nothing tells the list to reload.
    QCOMPARE(s.navigation->tiefe(), 2);
    QCOMPARE(geaendert, 0);
  }

  // A 401 ends the session as a whole. The page leaves it at that and adds neither an alert nor an
  // error text of its own.
  void expiredSignInOpensNoAlert() {
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/werkzeuge/6/loeschpruefung"),
                         fake::Response::raw(401, {}));
    Seite s = seite(demoWerkzeug(6, false));
    QVERIFY(knopf(*s.detail, QStringLiteral("Löschen …")));
    knopf(*s.detail, QStringLiteral("Löschen …"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(f.abgelaufen(), 5000);
    QVERIFY(!s.detail->meldung());
    QVERIFY(!s.detail->fehler());
  }

  void archiveClosesThePage() {
    const std::optional<Werkzeug> neu = neuesWerkzeug(true);
    QVERIFY(neu);
    Seite s = seite(*neu);
    QPointer<WerkzeugDetailMac> detail = s.detail;
    // The question is there as soon as the call returns, so its title can be read without waiting.
    // The archiving itself is then started by a separate call.
    s.detail->archivFragen();
    QCOMPARE(s.detail->meldung()->windowTitle(),
             QStringLiteral("„") + neu->name + QStringLiteral("“ archivieren?"));
    s.detail->archivieren();
    QTRY_VERIFY_WITH_TIMEOUT(!detail, 5000);
    QCOMPARE(geaendert, 1);
  }

  // A tool created here whose id an open issue names, as when an issue of the demo data took
  // the id the fake gives the next new tool: the service refuses to archive it, the page says
  // why and stays.
  void issuedToolIsNotArchived() {
    const std::optional<Werkzeug> neu = neuesWerkzeug(true);
    QVERIFY(neu);
    AusgabeEingabe ausgabe;
    ausgabe.werkzeugID = neu->id;
    ausgabe.mitarbeiterID = 3;
    // The issue goes through the interface directly and the page's record dates from before it.
    // The page cannot know of the issue, so the refusal has to come from the service.
    QVERIFY(QCoro::waitFor(f.sitzung->api(f.token).ausgeben(ausgabe)));
    Seite s = seite(*neu);
    s.detail->archivFragen();
    s.detail->archivieren();
    QTRY_VERIFY_WITH_TIMEOUT(s.detail->fehler().has_value(), 5000);
    QCOMPARE(*s.detail->fehler(), QStringLiteral("Das Werkzeug ist ausgegeben."));
    QCOMPARE(s.detail->meldung()->windowTitle(), QStringLiteral("Aktion nicht möglich"));
    QVERIFY(!s.detail->archiviert());
    QCOMPARE(s.navigation->tiefe(), 2);
    QCOMPARE(geaendert, 0);
  }

private:
  // A tool created in the fake for this test; archived unless asked otherwise. Nothing when the
  // fake refused either step.
  std::optional<Werkzeug> neuesWerkzeug(bool aktiv = false) {
    const ToolsAPI api = f.sitzung->api(f.token);
    const WerkzeugEingabe eingabe{QStringLiteral("Probe"), {}, {}, {}, {}};
    auto werkzeug = QCoro::waitFor(api.werkzeugAnlegen(eingabe));
    if (werkzeug && !aktiv) werkzeug = QCoro::waitFor(api.werkzeugArchivieren(werkzeug->id));
    // Cleared on failure too, so tests that count requests see those of the page and not the ones
    // sent for the preparation.
    f.service.clearReceived();
    if (!werkzeug) return std::nullopt;
    return *werkzeug;
  }
};

QTEST_MAIN(TestWerkzeugDetail)
#include "tst_werkzeugdetail.moc"
