// The five issue and return sheets against the fake service: late validation, the right check,
// retries with the same request identity, late answers, expired sign-ins and refusals.
#include "designkit/buttons.h"
#include "designkit/compactdatefield.h"
#include "designkit/fieldmessage.h"
#include "support/accessiblenames.h"
#include "support/dialogfit.h"
#include "tools/inventory/inventarfixture.h"
#include "tools/issuing/ausgabeanlegenview.h"
#include "tools/issuing/ausgabekorrekturdialog.h"
#include "tools/issuing/ausgaberueckgabeview.h"
#include "tools/issuing/dialogteile.h"
#include "tools/issuing/kofferausgabeview.h"
#include "tools/issuing/kofferrueckgabeview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// An answer that never comes: the connection closes.
fake::Response getrennt() {
  // Both retry tests script this as a single answer, so the request after it gets the fake's
  // ordinary answer again.
  fake::Response r;
  r.dropConnection = true;
  return r;
}

// Selects by the id stored with the entry, not by row, so tests depend neither on sort order nor
// on the "Bitte wählen" row. QVERIFY2 returns from this helper only: after a failed lookup the
// calling test runs on with the old selection, though it is already marked as failed.
void waehle(QComboBox *auswahl, qint64 id) {
  const int index = auswahl->findData(id);
  QVERIFY2(index >= 0, "entry not offered");
  auswahl->setCurrentIndex(index);
}

// Finds a button by its exact visible text and returns nullptr if none matches or the match is no
// QPushButton. The tests click the result directly, so they first make sure that the confirmation
// box is there.
QPushButton *knopf(QMessageBox *box, const QString &titel) {
  for (QAbstractButton *b : box->buttons())
    if (b->text() == titel) return qobject_cast<QPushButton *>(b);
  return nullptr;
}

} // namespace

// One fake service runs for the whole class, while init() and cleanup() give each test fresh data,
// a fresh sign-in and a fresh parent window. Tests build a sheet on that window, drive it through
// its own methods and fields, then compare what the sheet shows, what the fake received and what
// the callback was given. QCoro::waitFor, QSignalSpy::wait and the QTRY macros keep the event loop
// running meanwhile; without it no answer would arrive.
class TstAusgabedialoge : public QObject {
  Q_OBJECT

  InventarFixture f;
  // Read when the fake prepares an answer, not when the test sends the request. A new value
  // therefore affects later answers and leaves one already under way as it was.
  int m_verzoegerung = 0;
  QWidget *m_fenster = nullptr;

  // The fake's issue answers take this long while it is above 0.
  void langsam(int ms) { m_verzoegerung = ms; }

private Q_SLOTS:
  void initTestCase() {
    TELMOKAR_REQUIRE_KEYRING_SESSION();
    f.start("tst_ausgabedialoge");
    // Registered once, for the life of the service. The pattern covers all paths below /tools/v1/,
    // loads as well as saves, so a test sets its delay only after the loads it wants to be fast.
    f.service.alterAnswers(QStringLiteral("/tools/v1/.*"), [this](fake::Response r) {
      r.delayMs = m_verzoegerung;
      return r;
    });
  }
  void init() {
    fake::seedFromFixtures(f.service, fake::defaultFixturesDir());
    // A test that stops early at a failed check leaves its delay behind; resetting it here keeps
    // the next test at full speed.
    m_verzoegerung = 0;
    // With true the user may issue tools; toolIssueWithoutRightSendsNothing signs in again with
    // false and is refused.
    f.anmelden(true);
    m_fenster = new QWidget;
    m_fenster->resize(900, 800);
    m_fenster->show();
  }
  void cleanup() {
    // Deletes any sheet still open, since sheets are children of this window. It comes before the
    // fixture's own end because the sheets hold a reference to the fixture's session.
    delete m_fenster;
    f.ende();
  }

  // Covers the sheet from loading to the first refused save: which tools are offered, whether the
  // controls have names, and when hints about missing choices appear and go.
  void toolIssueOffersOnlyFreeToolsAndValidatesLate() {
    QList<Ausgabe> gemeldet;
    auto *dialog = new AusgabeAnlegenView(
        *f.sitzung, [&gemeldet](const Ausgabe &a) { gemeldet << a; }, m_fenster);
    // Created before open(), and waited on right after it: wait() only reports a signal that
    // arrives while it is waiting.
    QSignalSpy geladen(dialog, &AusgabeAnlegenView::geladen);
    dialog->open();
    QVERIFY(geladen.wait(5000));
    // Four tools are out, two of them outside the active list; three active ones are free.
    QCOMPARE(dialog->belegtAnzahl(), 4);
    QCOMPARE(dialog->freieWerkzeuge().size(), 3);
    // Three free tools plus the "Bitte wählen" row at index 0 make four entries. That this equals
    // the number of tools that are out is chance.
    QCOMPARE(dialog->werkzeugAuswahl()->count(), 4);
    QCOMPARE(dialog->werkzeugAuswahl()->itemText(0), QStringLiteral("Bitte wählen"));
    // The helper returns the controls it objects to, so a failure message names them instead of
    // only saying that the list was not empty.
    const QStringList ohneNamen = controlsWithoutName(dialog);
    QVERIFY2(ohneNamen.isEmpty(), qPrintable(ohneNamen.join(QStringLiteral("; "))));
    // Screen readers hear each picker by its label, not by its choice ("Bitte wählen").
    QCOMPARE(comboBoxesReadByChoice(dialog), QStringList());
    // Nothing is chosen yet, but the sheet stays quiet until the first attempt to save.
    QVERIFY(!dialog->fehlerHinweis(AusgabeEingabe::Fehler::werkzeugFehlt));

    // Empties the fake's record, so the count of POST requests below covers this save alone.
    f.service.clearReceived();
    QCoro::waitFor(dialog->speichern());
    QCOMPARE(*dialog->fehlerHinweis(AusgabeEingabe::Fehler::werkzeugFehlt),
             QStringLiteral("Bitte ein Werkzeug wählen."));
    // Both gaps are reported by the same attempt; the check does not stop at the first missing
    // choice.
    QCOMPARE(*dialog->fehlerHinweis(AusgabeEingabe::Fehler::mitarbeiterFehlt),
             QStringLiteral("Bitte einen Mitarbeiter wählen."));
    QCOMPARE(f.anfragen("POST", QStringLiteral("/tools/v1/ausgaben")), 0);
    // Choosing a tool removes its hint at once.
    waehle(dialog->werkzeugAuswahl(), 1);
    QVERIFY(!dialog->fehlerHinweis(AusgabeEingabe::Fehler::werkzeugFehlt));
    // Only the hint of the field that changed goes away. The employee is still missing, so that
    // hint has to stay.
    QVERIFY(dialog->fehlerHinweis(AusgabeEingabe::Fehler::mitarbeiterFehlt));
    QVERIFY(gemeldet.isEmpty());
  }

  // A dropped connection leaves it open whether the server stored the issue. Repeating the request
  // with the same vorgang_id lets a server recognise it as the same issue rather than a second
  // one, so the sheet must keep the key across failed attempts.
  void toolIssueRetrySendsSameProcessKey() {
    QList<Ausgabe> gemeldet;
    auto *dialog = new AusgabeAnlegenView(
        *f.sitzung, [&gemeldet](const Ausgabe &a) { gemeldet << a; }, m_fenster);
    QSignalSpy geladen(dialog, &AusgabeAnlegenView::geladen);
    dialog->open();
    QVERIFY(geladen.wait(5000));
    waehle(dialog->werkzeugAuswahl(), 1);
    waehle(dialog->mitarbeiterAuswahl(), 2);
    dialog->faelligSchalter()->setChecked(true);
    // Counted from the current day, so the due date lies in the future whenever the test runs.
    const QDate tag = QDate::currentDate().addDays(3);
    dialog->faelligFeld()->setDate(tag);
    // Blanks and a line break only: after trimming nothing is left, and the request must then omit
    // "notiz" altogether, as checked further down.
    dialog->notizFeld()->setPlainText(QStringLiteral("  \n "));
    // Applies to the first POST only. The second speichern() reaches the normal handler and
    // succeeds.
    f.service.scriptNext("POST", QStringLiteral("/tools/v1/ausgaben"), getrennt());
    QCoro::waitFor(dialog->speichern());
    QCOMPARE(dialog->serverFehler(),
             std::optional<QString>(QStringLiteral("Keine Verbindung zum Server.")));
    QVERIFY(gemeldet.isEmpty());
    // Saves again with nothing touched in between, so the input of the failed attempt has to be
    // complete still.
    QCoro::waitFor(dialog->speichern());
    QTRY_COMPARE(gemeldet.size(), 1);
    const auto posts = f.service.receivedFor("POST", QStringLiteral("/tools/v1/ausgaben"));
    QCOMPARE(posts.size(), 2);
    const QJsonObject erst = posts.at(0).json();
    QCOMPARE(posts.at(1).json().value(QStringLiteral("vorgang_id")),
             erst.value(QStringLiteral("vorgang_id")));
    QCOMPARE(erst.value(QStringLiteral("faellig_am")).toString(), tag.toString(Qt::ISODate));
    QVERIFY(!erst.contains(QStringLiteral("notiz")));
    // The test leaves the condition alone, and a value that was not entered is left out of the
    // body instead of being sent empty.
    QVERIFY(!erst.contains(QStringLiteral("zustand")));
    QCOMPARE(gemeldet.first().werkzeug.id, 1);

    // A new opening draws a new key.
    auto *zweiter = new AusgabeAnlegenView(*f.sitzung, {}, m_fenster);
    // The key is read without open(), so it has to be drawn when the sheet is constructed, not
    // when it loads or saves.
    QVERIFY(vorgangText(zweiter->eingabe().vorgangID) !=
            erst.value(QStringLiteral("vorgang_id")).toString());
    delete zweiter;
  }

  void toolIssueWithoutRightSendsNothing() {
    // Replaces the sign-in made by init() with one that lacks the right to issue.
    f.anmelden(false);
    auto *dialog = new AusgabeAnlegenView(*f.sitzung, {}, m_fenster);
    QSignalSpy geladen(dialog, &AusgabeAnlegenView::geladen);
    dialog->open();
    QVERIFY(geladen.wait(5000));
    waehle(dialog->werkzeugAuswahl(), 1);
    waehle(dialog->mitarbeiterAuswahl(), 2);
    // Loading and choosing work without the right; the refusal comes at saving. As no POST is
    // counted below, the sheet decides this itself without asking the server.
    QCoro::waitFor(dialog->speichern());
    QCOMPARE(dialog->serverFehler(), std::optional<QString>(QStringLiteral(
                                         "Nur Inhaber und Verwalter dürfen Werkzeuge ausgeben.")));
    QCOMPARE(f.anfragen("POST", QStringLiteral("/tools/v1/ausgaben")), 0);
  }

  // Closing the sheet does not withdraw a request already sent. The issue then exists on the
  // server, so the caller must still hear of it, or its list would stay out of date.
  void toolIssueSuccessAfterCloseStillReported() {
    QList<Ausgabe> gemeldet;
    // A QPointer turns null when the sheet deletes itself after closing, so the test can wait for
    // that without touching a dead object.
    QPointer<AusgabeAnlegenView> dialog = new AusgabeAnlegenView(
        *f.sitzung, [&gemeldet](const Ausgabe &a) { gemeldet << a; }, m_fenster);
    QSignalSpy geladen(dialog.data(), &AusgabeAnlegenView::geladen);
    dialog->open();
    QVERIFY(geladen.wait(5000));
    waehle(dialog->werkzeugAuswahl(), 1);
    waehle(dialog->mitarbeiterAuswahl(), 2);
    // Set after loading, so that only the save is slow. The 300 ms leave time to close the sheet
    // before the answer comes.
    langsam(300);
    // Deliberately not wrapped in QCoro::waitFor: the test has to act while the save is pending.
    // The call runs up to its first suspension, so speichert() is already true on the next line.
    dialog->speichern();
    QVERIFY(dialog->speichert());
    dialog->reject();
    QTRY_VERIFY(!dialog);
    // The sheet is gone by now, so the report must come from something that outlives it and not
    // from a member of the dialog.
    QTRY_COMPARE_WITH_TIMEOUT(gemeldet.size(), 1, 5000);
  }

  void toolIssueLoadStaffFailures_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("hinweis");
    // A 404 on the list itself means the server does not offer this route yet, which gets its own
    // explanation. Other failures, such as the 500 below, get the general text with the status.
    QTest::newRow("404") << 404
                         << "Die Mitarbeiterliste ist auf dem Server noch nicht verfügbar (GET "
                            "/tools/v1/mitarbeiter fehlt). Ausgeben ist erst danach möglich.";
    QTest::newRow("500") << 500 << "Mitarbeiterliste nicht verfügbar: Serverfehler (500).";
  }
  void toolIssueLoadStaffFailures() {
    QFETCH(int, status);
    QFETCH(QString, hinweis);
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/mitarbeiter"),
                         fake::Response::error(status, QString()));
    auto *dialog = new AusgabeAnlegenView(*f.sitzung, {}, m_fenster);
    QSignalSpy geladen(dialog, &AusgabeAnlegenView::geladen);
    dialog->open();
    // The signal comes after a failed load too, so it means that loading has ended, not that it
    // went well.
    QVERIFY(geladen.wait(5000));
    QCOMPARE(dialog->mitarbeiterHinweis(), std::optional<QString>(hinweis));
    QVERIFY(!dialog->ausgebenKnopf()->isEnabled());
    // A disabled button alone does not say why, so it must carry a description that a screen
    // reader can read out.
    QVERIFY(!dialog->ausgebenKnopf()->accessibleDescription().isEmpty());
  }

  // Tools are read before staff. A 401 on the first read must stop the chain: the session ends,
  // the sheet deletes itself and the staff list is not requested.
  void toolIssueExpiredSignInClosesBeforeStaff() {
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/werkzeuge"),
                         fake::Response::error(401, QString()));
    QPointer<AusgabeAnlegenView> dialog = new AusgabeAnlegenView(*f.sitzung, {}, m_fenster);
    dialog->open();
    QTRY_VERIFY_WITH_TIMEOUT(f.abgelaufen(), 5000);
    QTRY_VERIFY(!dialog);
    QCOMPARE(f.anfragen("GET", QStringLiteral("/tools/v1/mitarbeiter")), 0);
  }

  // The staff list is the sheets' last read: a refused token there ends the tools session too,
  // instead of standing as "Mitarbeiterliste nicht verfügbar: Nicht angemeldet." in an open sheet.
  void issueExpiredSignInAtStaff_data() {
    QTest::addColumn<bool>("koffer");
    QTest::newRow("Werkzeug ausgeben") << false;
    QTest::newRow("Koffer ausgeben") << true;
  }
  void issueExpiredSignInAtStaff() {
    QFETCH(bool, koffer);
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/mitarbeiter"),
                         fake::Response::error(401, QString()));
    // The base type is enough for both sheets, since the test only opens them and watches them
    // disappear.
    QPointer<QDialog> dialog;
    if (koffer)
      dialog = new KofferAusgabeView(*f.sitzung, {}, m_fenster);
    else
      dialog = new AusgabeAnlegenView(*f.sitzung, {}, m_fenster);
    dialog->open();
    QTRY_VERIFY_WITH_TIMEOUT(f.abgelaufen(), 5000);
    QTRY_VERIFY(!dialog);
  }

  // Returning takes two steps: pruefen() checks the input and opens a confirmation, and only the
  // button in that box sends the request.
  void toolReturnConfirmsAndSends() {
    Ausgabe ausgabe;
    // The sheet gets its issue from the caller. The id must belong to an open issue in the seeded
    // data, because it becomes part of the path /tools/v1/ausgaben/3/rueckgabe.
    ausgabe.id = 3;
    ausgabe.werkzeug = {5, QStringLiteral("Bohrhammer SDS-plus")};
    ausgabe.mitarbeiter = {5, QStringLiteral("Aylin Demir"), QStringLiteral("P-125")};
    ausgabe.ausgegebenAm = QStringLiteral("2025-02-10 07:15:00");
    QList<Ausgabe> gemeldet;
    auto *dialog = new AusgabeRueckgabeView(
        ausgabe, *f.sitzung, [&gemeldet](const Ausgabe &a) { gemeldet << a; }, m_fenster);
    dialog->open();
    // The condition is one choice of several, for a screen reader too.
    QCOMPARE(exclusiveChoicesNotRadio(dialog), QStringList());
    dialog->pruefen();
    QCOMPARE(dialog->fehlerHinweis(RueckgabeEingabe::Fehler::zustandFehlt),
             std::optional<QString>(QStringLiteral("Bitte den Zustand bei der Rückgabe wählen.")));
    // No box may open while the condition is missing, as the box is the only way on to sending
    // here.
    QVERIFY(!dialog->bestaetigung());
    dialog->zustandAuswahl()->segment(0)->click();
    QVERIFY(!dialog->fehlerHinweis(RueckgabeEingabe::Fehler::zustandFehlt));
    // 501 characters are too many, so pruefen() refuses again even though the condition is now
    // chosen.
    dialog->notizFeld()->setPlainText(QString(501, QLatin1Char('x')));
    dialog->pruefen();
    QVERIFY(!dialog->bestaetigung());
    // The surrounding blanks and the line break are cut off before sending, while the space inside
    // stays: the body carries "Akku schwach".
    dialog->notizFeld()->setPlainText(QStringLiteral("  Akku schwach \n"));
    dialog->pruefen();
    QVERIFY(dialog->bestaetigung());
    QCOMPARE(dialog->bestaetigung()->text(),
             QStringLiteral("Bohrhammer SDS-plus von Aylin Demir – Zustand: Einwandfrei. Die "
                            "Rückgabe wird mit dem aktuellen Zeitpunkt gespeichert."));
    knopf(dialog->bestaetigung(), QStringLiteral("Rückgabe speichern"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(gemeldet.size(), 1, 5000);
    const QJsonObject body =
        f.service.receivedFor("POST", QStringLiteral("/tools/v1/ausgaben/3/rueckgabe"))
            .first()
            .json();
    // The first segment reads "Einwandfrei" on screen but travels as "gut"; display text and wire
    // value are separate.
    QCOMPARE(body.value(QStringLiteral("zustand")).toString(), QStringLiteral("gut"));
    QCOMPARE(body.value(QStringLiteral("notiz")).toString(), QStringLiteral("Akku schwach"));
    QCOMPARE(gemeldet.first().zustandRueckgabe, std::optional<QString>(QStringLiteral("gut")));
  }

  void toolReturnRefusalKeepsInput() {
    Ausgabe ausgabe;
    // The service has no issue with this id. The sheet cannot know that, so the refusal comes only
    // after the confirmation.
    ausgabe.id = 77;
    ausgabe.werkzeug = {5, QStringLiteral("Bohrhammer SDS-plus")};
    // The last member is optional; the sheet must work without it too.
    ausgabe.mitarbeiter = {5, QStringLiteral("Aylin Demir"), std::nullopt};
    auto *dialog = new AusgabeRueckgabeView(ausgabe, *f.sitzung, {}, m_fenster);
    dialog->open();
    dialog->zustandAuswahl()->segment(2)->click();
    dialog->pruefen();
    QVERIFY(dialog->bestaetigung());
    knopf(dialog->bestaetigung(), QStringLiteral("Rückgabe speichern"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(dialog->serverFehler(),
                              std::optional<QString>(QStringLiteral("Ausgabe nicht gefunden.")),
                              5000);
    // After a refusal the sheet stays open with the chosen condition, so the user need not enter
    // it again.
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->eingabe().zustand, std::optional<RueckgabeZustand>(RueckgabeZustand::defekt));
  }

  void toolReturnExpiredSignInOnSave_data() {
    QTest::addColumn<bool>("vorherGeschlossen");
    QTest::newRow("sheet open") << false;
    QTest::newRow("sheet closed while saving") << true;
  }
  // A save that finds the sign-in expired ends the tools session whether or not the sheet is still
  // open; an open sheet closes, and nothing is reported as taken back.
  void toolReturnExpiredSignInOnSave() {
    QFETCH(bool, vorherGeschlossen);
    Ausgabe ausgabe;
    ausgabe.id = 3;
    ausgabe.werkzeug = {5, QStringLiteral("Bohrhammer SDS-plus")};
    ausgabe.mitarbeiter = {5, QStringLiteral("Aylin Demir"), std::nullopt};
    QList<Ausgabe> gemeldet;
    // Both rows end with the sheet deleting itself, so only a guarded pointer can be checked
    // afterwards.
    QPointer<AusgabeRueckgabeView> dialog = new AusgabeRueckgabeView(
        ausgabe, *f.sitzung, [&gemeldet](const Ausgabe &a) { gemeldet << a; }, m_fenster);
    dialog->open();
    dialog->zustandAuswahl()->segment(0)->click();
    dialog->pruefen();
    QVERIFY(dialog->bestaetigung());
    f.service.scriptNext("POST", QStringLiteral("/tools/v1/ausgaben/3/rueckgabe"),
                         fake::Response::error(401, QString()));
    // The delay must be in place before the click. It opens the gap in which the second row closes
    // the sheet while the save is still running.
    langsam(300);
    knopf(dialog->bestaetigung(), QStringLiteral("Rückgabe speichern"))->click();
    // Right after the click the session must still stand, which shows that the 401 answer ends it
    // and not the click.
    QVERIFY(f.angemeldetGeblieben());
    if (vorherGeschlossen) {
      dialog->reject();
      QTRY_VERIFY(!dialog);
    }
    QTRY_VERIFY_WITH_TIMEOUT(f.abgelaufen(), 5000);
    QTRY_VERIFY(!dialog);
    QVERIFY(gemeldet.isEmpty());
  }

  // Each change of the chosen case draws a ticket: a late answer for an earlier choice must not
  // replace the preview (and so the summary) of the current one.
  void caseIssuePreviewFollowsNewestChoice() {
    // Two choices in quick succession, with the answer to the first made slower than the answer to
    // the second, so that the answers arrive in the reverse order.
    auto *dialog = new KofferAusgabeView(*f.sitzung, {}, m_fenster);
    QSignalSpy geladen(dialog, &KofferAusgabeView::geladen);
    dialog->open();
    QVERIFY(geladen.wait(5000));
    QSignalSpy detail(dialog, &KofferAusgabeView::detailGeladen);
    langsam(600);
    waehle(dialog->kofferAuswahl(), 1);
    QVERIFY(dialog->detailLaedt());
    // Gives the first request time to reach the fake and take its 600 ms delay before the delay
    // drops to 0. Without this pause both answers could be fast and arrive in order, and the test
    // would prove nothing.
    QTest::qWait(50);
    langsam(0);
    waehle(dialog->kofferAuswahl(), 2);
    QVERIFY(detail.wait(5000));
    QCOMPARE(dialog->detail()->name, QStringLiteral("Messkoffer"));
    // The first answer arrives later and changes nothing.
    QTest::qWait(900);
    // The wait above is longer than the 600 ms delay, so the late answer for case 1 has come in by
    // now and was dropped.
    QCOMPARE(dialog->detail()->name, QStringLiteral("Messkoffer"));
    QVERIFY(!dialog->detailLaedt());
    // The summary is built from the loaded content, so a stale answer would show up here as the
    // wrong name or number of tools.
    QVERIFY(dialog->zusammenfassung().startsWith(QStringLiteral("Messkoffer mit 1 Werkzeug an")));

    // "Bitte wählen" ends the loading at once, and a late answer does not refill the preview.
    langsam(400);
    waehle(dialog->kofferAuswahl(), 1);
    QVERIFY(dialog->detailLaedt());
    // Index 0 is the "Bitte wählen" row. Going back to it must also make the running request
    // obsolete, or its answer would fill the preview for a case no longer chosen.
    dialog->kofferAuswahl()->setCurrentIndex(0);
    QVERIFY(!dialog->detailLaedt());
    QVERIFY(!dialog->detail());
    // 700 ms outlast the 400 ms delay, so the answer has had its chance to do harm.
    QTest::qWait(700);
    QVERIFY(!dialog->detail());
  }

  // A refused token while the chosen case's content loads ends the tools session like any other
  // load of the sheet: the sheet closes instead of showing "Nicht angemeldet." and staying open.
  void caseIssueExpiredSignInWhileContentLoads() {
    QPointer<KofferAusgabeView> dialog = new KofferAusgabeView(*f.sitzung, {}, m_fenster);
    QSignalSpy geladen(dialog.data(), &KofferAusgabeView::geladen);
    dialog->open();
    QVERIFY(geladen.wait(5000));
    QVERIFY(f.angemeldetGeblieben());
    // Scripted after the sheet has loaded and before the case is chosen, so the refused request is
    // the one for the content of case 2.
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/koffer/2"),
                         fake::Response::error(401, QString()));
    waehle(dialog->kofferAuswahl(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(f.abgelaufen(), 5000);
    QTRY_VERIFY(!dialog);
  }

  void caseIssueBlockedWhileToolOut() {
    // Messkoffer's only tool goes out on its own first.
    const ToolsAPI api = f.sitzung->api(f.token);
    // Tool 4 belongs to Messkoffer, and employee 7 is the Lena Hoffmann expected in the preview
    // row.
    AusgabeEingabe einzeln;
    einzeln.werkzeugID = 4;
    einzeln.mitarbeiterID = 7;
    // Sent straight through the API and awaited before the sheet is built, so the sheet's own
    // loads already see the tool as out.
    QVERIFY(QCoro::waitFor(api.ausgeben(einzeln)));
    auto *dialog = new KofferAusgabeView(*f.sitzung, {}, m_fenster);
    QSignalSpy geladen(dialog, &KofferAusgabeView::geladen);
    dialog->open();
    QVERIFY(geladen.wait(5000));
    QSignalSpy detail(dialog, &KofferAusgabeView::detailGeladen);
    waehle(dialog->kofferAuswahl(), 2);
    QVERIFY(detail.wait(5000));
    // An employee is chosen so that the tool being out is the only thing left that can block the
    // issue.
    waehle(dialog->mitarbeiterAuswahl(), 1);
    QCOMPARE(dialog->belegteWerkzeuge().size(), 1);
    bool zeileGefunden = false;
    // Looks for the row by its "status" property among all widgets of the preview, so the test
    // does not depend on how the rows are nested.
    for (QWidget *w : dialog->vorschau()->findChildren<QWidget *>())
      zeileGefunden = zeileGefunden || w->property("status").toString() ==
                                           QStringLiteral("Bereits bei Lena Hoffmann");
    QVERIFY(zeileGefunden);
    dialog->pruefen();
    QVERIFY(!dialog->bestaetigung());
  }

  // The same rule as for single tools, but with a confirmation before each attempt: confirming
  // anew must not draw a new key.
  void caseIssueRetrySendsSameProcessKey() {
    QList<KofferAusgabeErgebnis> gemeldet;
    auto *dialog = new KofferAusgabeView(
        *f.sitzung, [&gemeldet](const KofferAusgabeErgebnis &e) { gemeldet << e; }, m_fenster);
    QSignalSpy geladen(dialog, &KofferAusgabeView::geladen);
    dialog->open();
    QVERIFY(geladen.wait(5000));
    // With no case chosen the check stops at the hint and opens no box.
    dialog->pruefen();
    QCOMPARE(dialog->fehlerHinweis(KofferAusgabeEingabe::Fehler::kofferFehlt),
             std::optional<QString>(QStringLiteral("Bitte einen Koffer wählen.")));
    QVERIFY(!dialog->bestaetigung());
    QSignalSpy detail(dialog, &KofferAusgabeView::detailGeladen);
    waehle(dialog->kofferAuswahl(), 2);
    // The confirmation text counts the tools in the case, so the content must have arrived before
    // pruefen() is called.
    QVERIFY(detail.wait(5000));
    waehle(dialog->mitarbeiterAuswahl(), 2);
    dialog->pruefen();
    QVERIFY(dialog->bestaetigung());
    QCOMPARE(dialog->bestaetigung()->text(),
             QStringLiteral("Messkoffer mit 1 Werkzeug an Selin Kaya, ohne Rückgabedatum."));
    f.service.scriptNext("POST", QStringLiteral("/tools/v1/koffer/2/ausgabe"), getrennt());
    knopf(dialog->bestaetigung(), QStringLiteral("Koffer ausgeben"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(
        dialog->serverFehler(),
        std::optional<QString>(QStringLiteral("Keine Verbindung zum Server.")), 5000);
    // The first box has to be gone before the next check. Otherwise the test could find the old
    // box and take it for the new one.
    QTRY_VERIFY(!dialog->bestaetigung());
    dialog->pruefen();
    QVERIFY(dialog->bestaetigung());
    knopf(dialog->bestaetigung(), QStringLiteral("Koffer ausgeben"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(gemeldet.size(), 1, 5000);
    const auto posts = f.service.receivedFor("POST", QStringLiteral("/tools/v1/koffer/2/ausgabe"));
    QCOMPARE(posts.size(), 2);
    QCOMPARE(posts.at(0).json().value(QStringLiteral("vorgang_id")),
             posts.at(1).json().value(QStringLiteral("vorgang_id")));
    QCOMPARE(gemeldet.first().kofferAusgabe.werkzeuge.size(), 1);
  }

  void caseReturnChecksEveryToolAndKeepsInputOnRefusal() {
    AusgegebenerKoffer koffer;
    // Three ids are in play: 1 for the issue, 904 for the case and 3 for the employee. The return
    // is sent to /tools/v1/koffer/904/rueckgabe, so the case's id goes into the path and not the
    // issue's.
    koffer.id = 1;
    koffer.koffer = {904, QStringLiteral("Montagekoffer")};
    koffer.mitarbeiter = {3, QStringLiteral("Jonas Wirth"), std::nullopt};
    koffer.ausgegebenAm = QStringLiteral("2025-02-12 07:30:00");
    QList<KofferRueckgabeErgebnis> gemeldet;
    auto *dialog = new KofferRueckgabeView(
        koffer, *f.sitzung, [&gemeldet](const KofferRueckgabeErgebnis &e) { gemeldet << e; },
        m_fenster);
    QSignalSpy geladen(dialog, &KofferRueckgabeView::geladen);
    dialog->open();
    QVERIFY(geladen.wait(5000));
    // One tool is left to check and one is already dealt with. Only the first gets a picker, and
    // only the first is named when weiter() refuses.
    QCOMPARE(dialog->eingabe()->teile.size(), 1);
    QCOMPARE(dialog->erledigt().size(), 1);
    // The tool's name is part of the accessible name, because with several tools the pickers would
    // otherwise all sound alike.
    QCOMPARE(dialog->ergebnisAuswahl(0)->accessibleName(),
             QStringLiteral("Ergebnis Kabeltrommel 25 m"));
    QVERIFY(!dialog->kontrollHinweis());
    const QStringList ohneNamen = controlsWithoutName(dialog);
    QVERIFY2(ohneNamen.isEmpty(), qPrintable(ohneNamen.join(QStringLiteral("; "))));
    dialog->weiter();
    QCOMPARE(dialog->kontrollHinweis(),
             std::optional<QString>(
                 QStringLiteral("Bitte jedes Werkzeug kontrollieren: Kabeltrommel 25 m")));
    // weiter() leads to the summary only when all tools have a result; until then the sheet stays
    // on the checking step.
    QVERIFY(!dialog->inZusammenfassung());
    dialog->ergebnisAuswahl(0)->segment(3)->click(); // Fehlt
    QVERIFY(!dialog->kontrollHinweis());
    QCOMPARE(dialog->teilNotiz(0)->placeholderText(),
             QStringLiteral("optional, z. B. auf Baustelle vergessen"));
    // The field keeps the text as typed, blanks included. Trimming happens only for the request,
    // which carries "Baustelle Nord".
    dialog->teilNotiz(0)->setText(QStringLiteral(" Baustelle Nord "));
    dialog->weiter();
    QVERIFY(dialog->inZusammenfassung());
    QCOMPARE(dialog->titel(), QStringLiteral("Rückgabe bestätigen"));
    QVERIFY(dialog->fehltWarnung()->contains(QStringLiteral("Jonas Wirth")));

    // A refusal with a list of tools in its body. The sheet joins the error text and the names, so
    // "Nicht vollständig" and "Zange" become "Nicht vollständig: Zange".
    f.service.scriptNext(
        "POST", QStringLiteral("/tools/v1/koffer/904/rueckgabe"),
        fake::Response::raw(409,
                            R"({"error":"Nicht vollständig","nicht_erfasst":[{"name":"Zange"}]})",
                            "application/json"));
    QCoro::waitFor(dialog->speichern());
    QCOMPARE(dialog->serverFehler(),
             std::optional<QString>(QStringLiteral("Nicht vollständig: Zange")));
    // The refusal leads back from the summary to the checking step, where the user can correct
    // something; picker and note are as they were left.
    QVERIFY(!dialog->inZusammenfassung());
    QCOMPARE(dialog->ergebnisAuswahl(0)->auswahl(), 3);
    QCOMPARE(dialog->teilNotiz(0)->text(), QStringLiteral(" Baustelle Nord "));

    // The sheet has left the summary, so the test must pass through the check again before saving
    // a second time.
    dialog->weiter();
    QCoro::waitFor(dialog->speichern());
    QTRY_COMPARE(gemeldet.size(), 1);
    QCOMPARE(gemeldet.first().fehlend.size(), 1);
    // Uses last() because the refused attempt was recorded as well.
    const QJsonObject body =
        f.service.receivedFor("POST", QStringLiteral("/tools/v1/koffer/904/rueckgabe"))
            .last()
            .json();
    const QJsonObject teil = body.value(QStringLiteral("teile")).toArray().first().toObject();
    // The default of true makes the check fail if the key is missing, so "vorhanden" must really
    // be sent as false.
    QCOMPARE(teil.value(QStringLiteral("vorhanden")).toBool(true), false);
    // A tool that is not there has no condition to report.
    QVERIFY(!teil.contains(QStringLiteral("zustand")));
    QCOMPARE(teil.value(QStringLiteral("notiz")).toString(), QStringLiteral("Baustelle Nord"));
  }

  void correctionCancelNeedsReason() {
    AusgabeKorrektur k;
    k.art = AusgabeKorrektur::Art::storno;
    // The second member marks a case issue: with true the title reads "Kofferausgabe stornieren"
    // and the request goes to /tools/v1/kofferausgaben/1. The other correction tests pass false
    // and use /tools/v1/ausgaben/3.
    k.ziel = {1, true, QStringLiteral("Elektro-Koffer A"), std::nullopt};
    int gespeichert = 0;
    auto *dialog = new AusgabeKorrekturDialog(
        k, *f.sitzung, [&gespeichert] { ++gespeichert; }, m_fenster);
    dialog->open();
    QCOMPARE(dialog->windowTitle().isEmpty() ? dialog->accessibleName() : dialog->accessibleName(),
             QStringLiteral("Kofferausgabe stornieren"));
    // Six characters as typed, but only two after trimming, so one short of the minimum of three.
    dialog->grundFeld()->setPlainText(QStringLiteral("  ab  "));
    QVERIFY(!dialog->speichernKnopf()->isEnabled());
    // Why stands under the reason on screen, not only in the button's tool tip.
    QVERIFY(dialog->grundMeldung()->isVisible());
    QCOMPARE(dialog->grundMeldung()->text(),
             QStringLiteral("Bitte eine Begründung mit mindestens 3 Zeichen eingeben."));
    // Trimmed to "abc", exactly three characters: the shortest reason that is accepted, and the
    // text that is sent.
    dialog->grundFeld()->setPlainText(QStringLiteral("  abc\n"));
    QVERIFY(dialog->speichernKnopf()->isEnabled());
    QVERIFY(!dialog->grundMeldung()->isVisible());
    QCoro::waitFor(dialog->speichern());
    QTRY_COMPARE(gespeichert, 1);
    const auto posts =
        f.service.receivedFor("POST", QStringLiteral("/tools/v1/kofferausgaben/1/stornieren"));
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts.first().json().value(QStringLiteral("grund")).toString(), QStringLiteral("abc"));
    // The case issue's open tool issue went with it.
    const ToolsAPI api = f.sitzung->api(f.token);
    // Asks the service itself rather than the sheet, to see what the cancellation changed in the
    // stored data.
    const auto offen = QCoro::waitFor(api.ausgaben(AusgabeFilter::offen));
    QVERIFY(offen);
    for (const Ausgabe &a : *offen)
      QVERIFY(a.kofferAusgabeID != std::optional<qint64>(1));
  }

  void correctionDueDate_data() {
    QTest::addColumn<std::optional<QString>>("faellig");
    // The expected proposal as a number of days from today, compared with the date field before
    // anything is edited.
    QTest::addColumn<int>("tageVoraus");
    QTest::newRow("none: a week ahead") << std::optional<QString>() << 7;
    // A past day could not be saved again, so the sheet proposes the earliest day allowed, which
    // is today.
    QTest::newRow("past: today") << std::optional<QString>(QStringLiteral("2020-01-01")) << 0;
    QTest::newRow("future: kept") << std::optional<QString>(
                                         QDate::currentDate().addDays(20).toString(Qt::ISODate))
                                  << 20;
  }
  void correctionDueDate() {
    QFETCH(std::optional<QString>, faellig);
    QFETCH(int, tageVoraus);
    AusgabeKorrektur k;
    k.art = AusgabeKorrektur::Art::faelligkeit;
    k.ziel = {3, false, QStringLiteral("Bohrhammer SDS-plus"), faellig};
    auto *dialog = new AusgabeKorrekturDialog(k, *f.sitzung, {}, m_fenster);
    dialog->open();
    // The date switch is on even in the row without a due date, so saving at once would set the
    // proposed day.
    QVERIFY(dialog->mitDatum());
    QCOMPARE(dialog->datum(), QDate::currentDate().addDays(tageVoraus));
    QCoro::waitFor(dialog->speichern());
    auto puts = f.service.receivedFor("PUT", QStringLiteral("/tools/v1/ausgaben/3/faelligkeit"));
    QCOMPARE(puts.last().json().value(QStringLiteral("faellig_am")).toString(),
             dialog->datum().toString(Qt::ISODate));
  }

  // "Rückgabedatum ändern" sends the day exactly as typed, or refuses the text beside the field
  // and sends nothing.
  void correctionKeepsTypedDate_data() {
    // The rows come in two kinds. An accepted date has an empty "meldung" and the ISO day in
    // "gesendet"; a refused one has its message and an empty "gesendet", which the test reads as
    // "nothing may be sent".
    QTest::addColumn<QString>("getippt");
    QTest::addColumn<QString>("meldung");
    QTest::addColumn<QString>("gesendet");
    const QDate heute = QDate::currentDate();
    // Next year's dates lie in the future whatever day the test runs, so these rows cannot fail
    // for being in the past.
    const int jahr = heute.year() + 1;
    const auto text = [](QDate tag) { return tag.toString(QStringLiteral("dd.MM.yyyy")); };
    QTest::newRow("mid January next year") << QStringLiteral("15.01.%1").arg(jahr) << QString()
                                           << QStringLiteral("%1-01-15").arg(jahr);
    QTest::newRow("20 January next year") << QStringLiteral("20.01.%1").arg(jahr) << QString()
                                          << QStringLiteral("%1-01-20").arg(jahr);
    // Today is the earliest day accepted; together with the row for yesterday it pins down the
    // limit.
    QTest::newRow("today") << text(heute) << QString() << heute.toString(Qt::ISODate);
    QTest::newRow("31 February") << QStringLiteral("31.02.%1").arg(jahr)
                                 << QStringLiteral("Den 31.02.%1 gibt es nicht.").arg(jahr)
                                 << QString();
    // Missing in leap years as well, so the row holds for any value of jahr. The text is refused
    // instead of rolling over into March.
    QTest::newRow("30 February") << QStringLiteral("30.02.%1").arg(jahr)
                                 << QStringLiteral("Den 30.02.%1 gibt es nicht.").arg(jahr)
                                 << QString();
    QTest::newRow("yesterday") << text(heute.addDays(-1))
                               << QStringLiteral(
                                      "Das Rückgabedatum darf nicht in der Vergangenheit liegen.")
                               << QString();
    // A day and month without a year are not completed by guessing.
    QTest::newRow("partial") << QStringLiteral("15.01.")
                             << QStringLiteral("Bitte ein gültiges Datum eingeben (TT.MM.JJJJ).")
                             << QString();
    QTest::newRow("empty") << QString() << QStringLiteral("Bitte ein Datum eingeben.") << QString();
  }
  void correctionKeepsTypedDate() {
    QFETCH(QString, getippt);
    QFETCH(QString, meldung);
    QFETCH(QString, gesendet);
    AusgabeKorrektur k;
    k.art = AusgabeKorrektur::Art::faelligkeit;
    k.ziel = {3, false, QStringLiteral("Bohrhammer SDS-plus"), std::nullopt};
    int gespeichert = 0;
    auto *dialog = new AusgabeKorrekturDialog(
        k, *f.sitzung, [&gespeichert] { ++gespeichert; }, m_fenster);
    dialog->open();
    // Focus and key events only behave as for a user once the window is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    CompactDateField *feld = dialog->datumFeld();
    QCOMPARE(feld->textField()->accessibleName(), QStringLiteral("Rückgabe bis"));
    // Typed key by key over the proposed day, then left with Tab.
    feld->textField()->setFocus();
    // The field opens with a proposed day in it. Selecting all and deleting first makes the typed
    // text stand alone, and leaves the field empty for the "empty" row.
    feld->textField()->selectAll();
    QTest::keyClick(feld->textField(), Qt::Key_Backspace);
    QTest::keyClicks(feld->textField(), getippt);
    QTest::keyClick(feld->textField(), Qt::Key_Tab);
    // Leaving the field runs its check but must not rewrite the text, not even when the date does
    // not exist.
    QCOMPARE(feld->textField()->text(), getippt);
    QCOMPARE(feld->message(), meldung);
    QCOMPARE(dialog->speichernKnopf()->isEnabled(), meldung.isEmpty());
    // The tool tip puts the field's name before the message, since beside the button it would not
    // be clear which field is meant.
    if (!meldung.isEmpty())
      QCOMPARE(dialog->speichernKnopf()->toolTip(), QStringLiteral("Rückgabe bis: ") + meldung);

    f.service.clearReceived();
    const QString pfad = QStringLiteral("/tools/v1/ausgaben/3/faelligkeit");
    // For a refused date the button is disabled, and click() on a disabled button does nothing.
    // That is why the branch below also calls speichern() directly.
    dialog->speichernKnopf()->click();
    if (gesendet.isEmpty()) {
      // Even when asked directly, a refused date sends nothing.
      QCoro::waitFor(dialog->speichern());
      QCOMPARE(f.anfragen("PUT", pfad), 0);
      QCOMPARE(gespeichert, 0);
      return;
    }
    QTRY_COMPARE(gespeichert, 1);
    const auto puts = f.service.receivedFor("PUT", pfad);
    // Exactly one request, so neither leaving the field nor the click may send a second one.
    QCOMPARE(puts.size(), 1);
    QCOMPARE(puts.first().json().value(QStringLiteral("faellig_am")).toString(), gesendet);
  }

  void correctionRemovesDueDateAndShowsErrors() {
    AusgabeKorrektur k;
    k.art = AusgabeKorrektur::Art::faelligkeit;
    k.ziel = {3, false, QStringLiteral("Bohrhammer SDS-plus"), std::nullopt};
    int gespeichert = 0;
    auto *dialog = new AusgabeKorrekturDialog(
        k, *f.sitzung, [&gespeichert] { ++gespeichert; }, m_fenster);
    dialog->open();
    // Switching the date off means that the due date is to be removed, not left as it is.
    dialog->datumSchalter()->setChecked(false);
    // Refuses the first save only; the second one below goes through.
    f.service.scriptNext("PUT", QStringLiteral("/tools/v1/ausgaben/3/faelligkeit"),
                         fake::Response::error(403, QString()));
    QCoro::waitFor(dialog->speichern());
    QCOMPARE(dialog->fehler(),
             std::optional<QString>(QStringLiteral("Keine Berechtigung für TELMOKAR Tools.")));
    QCOMPARE(gespeichert, 0);
    // The choice to have no date survives the error, so the user can simply save again.
    QVERIFY(!dialog->mitDatum());
    QCoro::waitFor(dialog->speichern());
    QCOMPARE(gespeichert, 1);
    const auto puts =
        f.service.receivedFor("PUT", QStringLiteral("/tools/v1/ausgaben/3/faelligkeit"));
    // Removal is sent as an explicit null. A key that is left out gives an undefined value in Qt,
    // for which isNull() is false, and the next line asks for the key itself.
    QVERIFY(puts.last().json().value(QStringLiteral("faellig_am")).isNull());
    QVERIFY(puts.last().json().contains(QStringLiteral("faellig_am")));
  }

  // Both corrections open with their fields whole in a window of the default size.
  void correctionFieldsInView_data() {
    QTest::addColumn<bool>("storno");
    QTest::newRow("Ausgabe stornieren") << true;
    QTest::newRow("Rückgabedatum ändern") << false;
  }
  void correctionFieldsInView() {
    QFETCH(bool, storno);
    const auto art = storno ? AusgabeKorrektur::Art::storno : AusgabeKorrektur::Art::faelligkeit;
    // Wider but lower than the 900 by 800 window from init(), so the height is the tighter limit
    // here.
    m_fenster->resize(1360, 780);
    AusgabeKorrektur k;
    k.art = art;
    k.ziel = {3, false, QStringLiteral("Bohrhammer SDS-plus"), std::nullopt};
    auto *dialog = new AusgabeKorrekturDialog(k, *f.sitzung, {}, m_fenster);
    dialog->open();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // The two fields have different types, so both are cast to QWidget to give the conditional
    // expression one common type.
    QWidget *feld = storno ? static_cast<QWidget *>(dialog->grundFeld())
                           : static_cast<QWidget *>(dialog->datumSchalter());
    QVERIFY(feld->isVisible());
    const QStringList verdeckt = controlsOutOfView(dialog);
    QVERIFY2(verdeckt.isEmpty(), qPrintable(verdeckt.join(QStringLiteral("; "))));
    // The sheet must fit the 780 pixels of its window, not just have its controls within its own
    // area.
    QVERIFY(dialog->height() <= m_fenster->height());
  }

  void correctionExpiredSignIn() {
    AusgabeKorrektur k;
    k.art = AusgabeKorrektur::Art::storno;
    k.ziel = {3, false, QStringLiteral("Bohrhammer SDS-plus"), std::nullopt};
    auto *dialog = new AusgabeKorrekturDialog(k, *f.sitzung, {}, m_fenster);
    dialog->open();
    dialog->grundFeld()->setPlainText(QStringLiteral("falsch erfasst"));
    f.service.scriptNext("POST", QStringLiteral("/tools/v1/ausgaben/3/stornieren"),
                         fake::Response::error(401, QString()));
    QCoro::waitFor(dialog->speichern());
    // Checked without waiting: by the time the save has finished, the session must already be
    // ended.
    QVERIFY(f.abgelaufen());
    // An expired sign-in is handled by ending the session and is not shown as an error text in the
    // sheet, unlike the 403 in the test before.
    QVERIFY(!dialog->fehler());
  }
};

QTEST_MAIN(TstAusgabedialoge)
#include "tst_ausgabedialoge.moc"
