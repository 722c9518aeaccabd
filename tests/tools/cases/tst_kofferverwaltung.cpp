// The case page: its bar by rights and state, archiving and reactivating, the deletion check's
// three answers, deleting, action errors, the contents sheet's closing, and header loads that
// overlap.
#include "kofferfixture.h"
#include "support/accessiblenames.h"
#include "tools/cases/kofferdetailview.h"
#include "tools/cases/kofferinhaltbearbeitenview.h"
#include "tools/cases/kofferverwaltungmac.h"
#include "tools/common/toolsseite.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

using namespace kofferfixture;

// Drives the real page against a fake service held by the fixture. A test opens the page through
// seite(), calls its methods or clicks in the window it opened, waits for the answer, and then
// checks the header, the bar, the reports counted in m_geaendert and the requests the service saw.
class TestKofferVerwaltung : public QObject {
  Q_OBJECT

  InventarFixture f;

  // The navigation is owned here, while the page is a plain pointer into it and must not be used
  // once the navigation is reset or has closed the page. geaendert points to the one counter of
  // the test object, not to a counter per page.
  struct Seite {
    std::unique_ptr<ToolsNavigation> navigation;
    KofferVerwaltungMac *seite;
    int *geaendert;
  };
  // Counts the page's change reports. seite() sets it back to 0, so opening another page in the
  // same test loses the count so far.
  int m_geaendert = 0;
  // Without a name the page has just its id until the header arrives. With zeigen false no event
  // loop runs here, which leaves the page in its state before loading.
  Seite seite(qint64 id, std::optional<QString> name = std::nullopt, bool zeigen = true) {
    m_geaendert = 0;
    // The page is handed the session by reference, so it has to go before the fixture signs in
    // anew.
    auto *page =
        new KofferVerwaltungMac(id, std::move(name), *f.sitzung, [this] { ++m_geaendert; });
    Seite s{std::make_unique<ToolsNavigation>(new QWidget), page, &m_geaendert};
    s.navigation->resize(1100, 800);
    s.navigation->push(page);
    if (zeigen) {
      // The spy listens before the event loop gets a chance to run, so the signal cannot slip
      // past.
      QSignalSpy spy(page, &KofferVerwaltungMac::kopfGeladen);
      s.navigation->show();
      spy.wait(5000);
    }
    return s;
  }
  // Asks for visibility relative to the bar, because isVisible() would be false for every button
  // of a page that is not shown. A page without a bar gives an empty list, and " (aus)" marks a
  // disabled button.
  static QStringList knoepfe(const KofferVerwaltungMac &seite) {
    QStringList n;
    if (!seite.aktionsLeiste()) return n;
    for (QPushButton *b : seite.aktionsLeiste()->findChildren<QPushButton *>())
      if (b->isVisibleTo(seite.aktionsLeiste()))
        n << b->accessibleName() + (b->isEnabled() ? QString() : QStringLiteral(" (aus)"));
    return n;
  }
  // Null when no window is open and also when it is another kind, such as the contents sheet.
  static QMessageBox *fenster(const KofferVerwaltungMac &seite) {
    return qobject_cast<QMessageBox *>(seite.offenesFenster());
  }

private Q_SLOTS:
  void initTestCase() {
    TELMOKAR_REQUIRE_KEYRING_SESSION();
    f.start("tst_kofferverwaltung");
  }
  // QtTest calls this before every test function and every data row. The tests change the data,
  // and one even deletes case 3, which a later one opens again.
  void init() {
    fake::seedFromFixtures(f.service, fake::defaultFixturesDir());
    f.anmelden();
  }
  void cleanup() { f.ende(); }

  void theBarFollowsRightsAndState() {
    // Before the header has loaded, editing would create a new case: it waits.
    Seite vorher = seite(1, QStringLiteral("Elektro-Koffer A"), false);
    QCOMPARE(knoepfe(*vorher.seite),
             (QStringList{QStringLiteral("QR-Etikett"), QStringLiteral("Inhalt bearbeiten"),
                          QStringLiteral("Bearbeiten (aus)"), QStringLiteral("Archivieren")}));
    auto *bearbeiten = InventarFixture::finde<QPushButton>(*vorher.seite->aktionsLeiste(),
                                                           QStringLiteral("Bearbeiten"));
    // A button that is switched off has to tell a screen reader something about it.
    QVERIFY(!bearbeiten->accessibleDescription().isEmpty());
    // Calling the method goes round the disabled button, so the method itself must hold back while
    // there is no header.
    vorher.seite->bearbeitenOeffnen();
    QVERIFY(!vorher.seite->offenesFenster());

    Seite aktiv = seite(1);
    QCOMPARE(knoepfe(*aktiv.seite),
             (QStringList{QStringLiteral("QR-Etikett"), QStringLiteral("Inhalt bearbeiten"),
                          QStringLiteral("Bearbeiten"), QStringLiteral("Archivieren")}));
    QVERIFY(controlsWithoutName(aktiv.navigation.get()).isEmpty());

    // Case 3 is archived: its contents and details can no longer be edited, and deleting is
    // offered here alone.
    Seite archiviert = seite(3);
    QCOMPARE(knoepfe(*archiviert.seite),
             (QStringList{QStringLiteral("QR-Etikett"), QStringLiteral("Reaktivieren"),
                          QStringLiteral("Löschen …")}));

    // A case missing from the list, or a failed list, leaves no header and no message.
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/koffer"),
                         fake::Response::error(500, QStringLiteral("kaputt")));
    Seite fehlgeschlagen = seite(1);
    QCOMPARE(fehlgeschlagen.seite->kopf(), std::nullopt);
    QVERIFY(!fehlgeschlagen.seite->offenesFenster());
    QVERIFY(knoepfe(*fehlgeschlagen.seite).contains(QStringLiteral("Bearbeiten (aus)")));

    // The pages of the old session go before it does.
    for (Seite *alt : {&vorher, &aktiv, &archiviert, &fehlgeschlagen})
      alt->navigation.reset();
    // Signs in without the right to manage cases. The bar is then absent altogether, not merely
    // disabled, while the contents can still be read.
    f.anmelden(false);
    Seite ohneRecht = seite(1);
    QVERIFY(!ohneRecht.seite->aktionsLeiste());
    QVERIFY(ohneRecht.seite->detailView());
  }

  void archivingSwitchesTheBarReloadsAndReportsOnce() {
    Seite s = seite(2, QStringLiteral("Messkoffer"));
    // Becomes null when the view is destroyed, which shows that reloading builds a new view
    // instead of refilling the old one.
    QPointer<KofferDetailView> alt = s.seite->detailView();
    s.seite->archivFragen();
    QMessageBox *frage = fenster(*s.seite);
    QVERIFY(frage);
    QCOMPARE(frage->text(), QStringLiteral("„Messkoffer“ archivieren?"));
    // archivFragen() merely asks; the request follows from this click. The button is found by its
    // text, not by its position.
    for (QAbstractButton *b : frage->buttons())
      if (b->text() == QLatin1String("Archivieren")) b->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_geaendert, 1, 5000);
    // Nothing waits here: header and stand must already be up to date when the report has been
    // counted.
    QVERIFY(s.seite->kopf() && !s.seite->kopf()->aktiv);
    QCOMPARE(s.seite->stand(), 1);
    // The old view may be deleted later than the report, so this check lets events run.
    QTRY_VERIFY(!alt);
    QVERIFY(s.seite->detailView());
    QVERIFY(knoepfe(*s.seite).contains(QStringLiteral("Reaktivieren")));
    QVERIFY(!s.seite->arbeitet());

    // true reactivates, and the call skips the question. The second report and the single POST
    // show that one call does one request.
    s.seite->archivieren(true);
    QTRY_COMPARE_WITH_TIMEOUT(m_geaendert, 2, 5000);
    QVERIFY(s.seite->kopf()->aktiv);
    QCOMPARE(f.anfragen("POST", QStringLiteral("/tools/v1/koffer/2/reaktivieren")), 1);
  }

  // An empty antwort stands for a refusal with status 403. In the other rows it is the body of a
  // successful answer.
  void theDeletionCheckDecides_data() {
    QTest::addColumn<QByteArray>("antwort");
    QTest::addColumn<QString>("titel");
    QTest::addColumn<QString>("text");
    QTest::newRow("deletable")
        << QByteArray(R"({"loeschbar":true,"archiviert":true,"historie":{},
                          "wird_entfernt":{"werkzeugzuordnungen":2}})")
        << QStringLiteral("„Altkoffer“ endgültig löschen?")
        << QStringLiteral("Koffer, QR-Kennung und Foto werden dauerhaft entfernt. 2 Werkzeug(e) "
                          "werden aus dem Koffer gelöst, bleiben aber im Bestand. Das lässt sich "
                          "nicht rückgängig machen.");
    // "sonst" is a kind without a wording; its 9 must not appear in the text.
    QTest::newRow("history")
        << QByteArray(R"({"loeschbar":false,"archiviert":true,
                          "historie":{"kontrollen":3,"ausgaben":1,"sonst":9},
                          "wird_entfernt":{"werkzeugzuordnungen":0}})")
        << QStringLiteral("Löschen nicht möglich")
        << QStringLiteral("„Altkoffer“ hat Historie (1 Kofferausgabe, 3 Bestandskontrollen). Zur "
                          "Nachvollziehbarkeit bleibt er archiviert erhalten.");
    QTest::newRow("not archived")
        << QByteArray(R"({"loeschbar":false,"archiviert":false,"historie":{},
                          "wird_entfernt":{"werkzeugzuordnungen":0}})")
        << QStringLiteral("Löschen nicht möglich")
        << QStringLiteral("Nur archivierte Koffer können gelöscht werden.");
    // loeschbar alone says yes, but the rest is absent. An answer that cannot be decoded must not
    // lead to the deletion question.
    QTest::newRow("undecodable") << QByteArray(R"({"loeschbar":true})")
                                 << QStringLiteral("Aktion nicht möglich")
                                 << QStringLiteral(
                                        "Die Antwort des Servers konnte nicht gelesen werden.");
    // The server says "verboten", yet the page shows its own sentence for this status.
    QTest::newRow("forbidden") << QByteArray() << QStringLiteral("Aktion nicht möglich")
                               << QStringLiteral(
                                      "Nur Inhaber und Verwalter dürfen Koffer verwalten.");
  }
  void theDeletionCheckDecides() {
    QFETCH(QByteArray, antwort);
    QFETCH(QString, titel);
    QFETCH(QString, text);
    Seite s = seite(3);
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/koffer/3/loeschpruefung"),
                         antwort.isEmpty() ? fake::Response::error(403, QStringLiteral("verboten"))
                                           : fake::Response::raw(200, antwort, "application/json"));
    s.seite->loeschpruefungStarten();
    QTRY_VERIFY_WITH_TIMEOUT(fenster(*s.seite), 5000);
    QCOMPARE(fenster(*s.seite)->text(), titel);
    QCOMPARE(fenster(*s.seite)->informativeText(), text);
    // The page is free again while the message is still open, and a check alone reports no change.
    QVERIFY(!s.seite->arbeitet());
    QCOMPARE(m_geaendert, 0);
  }

  void deletingReportsAndCloses() {
    Seite s = seite(3);
    QCOMPARE(s.navigation->tiefe(), 2);
    s.seite->loeschpruefungStarten();
    QTRY_VERIFY_WITH_TIMEOUT(fenster(*s.seite), 5000);
    QCOMPARE(fenster(*s.seite)->text(), QStringLiteral("„Altkoffer“ endgültig löschen?"));
    // A refused delete keeps the page.
    f.service.scriptNext("DELETE", QStringLiteral("/tools/v1/koffer/3"),
                         fake::Response::error(409, QStringLiteral("Der Koffer ist ausgegeben.")));
    // Called directly, without answering the open question. Unlike the 403 above, the server's own
    // sentence for the 409 reaches the user.
    s.seite->loeschen();
    QTRY_VERIFY_WITH_TIMEOUT(s.seite->meldung().has_value(), 5000);
    QCOMPARE(s.seite->meldung()->text, QStringLiteral("Der Koffer ist ausgegeben."));
    QVERIFY(!s.seite->arbeitet());
    QCOMPARE(m_geaendert, 0);
    QCOMPARE(s.navigation->tiefe(), 2);

    // The scripted refusal served one request, so this attempt succeeds. The page then closes
    // itself and the depth falls from 2 to 1; from here on s.seite is not touched.
    s.seite->loeschen();
    QTRY_COMPARE_WITH_TIMEOUT(s.navigation->tiefe(), 1, 5000);
    QCOMPARE(m_geaendert, 1);
    QCOMPARE(f.anfragen("DELETE", QStringLiteral("/tools/v1/koffer/3")), 2);
  }

  void anExpiredSignInEndsTheSessionWithoutAnAlert() {
    Seite s = seite(3);
    f.service.scriptNext("POST", QStringLiteral("/tools/v1/koffer/3/reaktivieren"),
                         fake::Response::error(401, QStringLiteral("abgelaufen")));
    s.seite->archivieren(true);
    QTRY_VERIFY_WITH_TIMEOUT(f.abgelaufen(), 5000);
    // Checked after the session has ended, since the lack of a message would prove nothing before
    // that.
    QVERIFY(!s.seite->meldung());
    QCOMPARE(m_geaendert, 0);
  }

  void closingTheContentsSheetReloadsAndReports() {
    Seite s = seite(1);
    QPointer<KofferDetailView> alt = s.seite->detailView();
    s.seite->inhaltOeffnen();
    auto *sheet = qobject_cast<KofferInhaltBearbeitenView *>(s.seite->offenesFenster());
    QVERIFY(sheet);
    // Takes the second label in the sheet, so a label added before it would break this line.
    QCOMPARE(sheet->findChildren<QLabel *>().at(1)->text(), QStringLiteral("Elektro-Koffer A"));
    // Nothing was altered in the sheet, yet closing it still reloads and reports.
    sheet->fertigKnopf()->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_geaendert, 1, 5000);
    QCOMPARE(s.seite->stand(), 1);
    QTRY_VERIFY(!alt);
  }

  void editingPutsTheAnswerIntoTheHeader() {
    Seite s = seite(2);
    s.seite->bearbeitenOeffnen();
    auto *sheet = qobject_cast<QDialog *>(s.seite->offenesFenster());
    QVERIFY(sheet);
    // Finds the first line edit of the dialog, which has to remain the name.
    auto *name = sheet->findChild<QLineEdit *>();
    QCOMPARE(name->text(), QStringLiteral("Messkoffer"));
    name->setText(QStringLiteral("Messkoffer 2"));
    for (QPushButton *b : sheet->findChildren<QPushButton *>())
      if (b->text() == QLatin1String("Speichern")) b->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_geaendert, 1, 5000);
    QCOMPARE(s.seite->kopf()->name, QStringLiteral("Messkoffer 2"));
    QCOMPARE(s.seite->stand(), 1);
    // The page was opened without a name, so the title can follow the saved header.
    QCOMPARE(s.seite->anzeigeName(), QStringLiteral("Messkoffer 2"));
  }

  // The first load is held back with the name "Veraltet" and the second overtakes it. When the
  // older answer comes in last, the header must keep what the newer one brought.
  void aHeaderLoadThatEndsLastDoesNotWin() {
    Seite s = seite(1);
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/koffer"),
                         f.zurueckgehalten(kofferfixture::liste(
                             {kofferJson(1, QStringLiteral("Veraltet"), true, 0)})));
    s.seite->kopfLaden();
    // Waits until the first request has taken the scripted answer; otherwise the second could
    // receive it.
    QTRY_COMPARE_WITH_TIMEOUT(f.service.heldCount(), 1, 5000);
    s.seite->kopfLaden();
    QSignalSpy spy(s.seite, &KofferVerwaltungMac::kopfGeladen);
    QVERIFY(spy.wait(5000));
    QVERIFY(f.service.releaseHeldTo(f.network));
    QCOMPARE(s.seite->kopf()->name, QStringLiteral("Elektro-Koffer A"));
  }

  void archiveTitleWithoutAnyName() {
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/koffer"),
                         fake::Response::error(500, QStringLiteral("kaputt")));
    // The list fails and no name was passed, so neither source has one and the question falls back
    // to the plain word.
    Seite s = seite(1);
    s.seite->archivFragen();
    QCOMPARE(fenster(*s.seite)->text(), QStringLiteral("„Koffer“ archivieren?"));
  }
};

QTEST_MAIN(TestKofferVerwaltung)
#include "tst_kofferverwaltung.moc"
