// The staff page with its forms and dialogs against the fake service: who sees it, what one
// load shows, the actions with their refusals, and the sheets whose requests outlive them.
#include "designkit/designtext.h"
#include "designkit/emptystate.h"
#include "designkit/fieldmessage.h"
#include "designkit/macpage.h"
#include "stammseitenfixture.h"
#include "support/accessiblenames.h"
#include "support/dialogfit.h"
#include "tools/staff/benutzerzuordnendialog.h"
#include "tools/staff/einladendialog.h"
#include "tools/staff/mitarbeiterformular.h"
#include "tools/staff/mitarbeiterview.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

using F = StammSeitenFixture;

// Drives the real page and its sheets through their widgets and checks both what they show and
// which requests reached the fake service. Each test gets a new service and sign-in from the
// fixture, opens the page, most often with seite(), and may script the next answer for a path
// before the step that asks for it. Two signals pace the tests: `geladen` ends a load, also one in
// which a request failed, and `aktionBeendet` ends an action on a row. Spies must be created
// before the step that triggers the signal. Numbers such as 3 accesses and 9 staff records come
// from the demo data.
class MitarbeiterSeiteTest : public QObject {
  Q_OBJECT

  F f;
  // The open issues' answers are held back while set.
  bool m_ausgabenHalten = false;

  // Returns a page whose first load is over. The spy is connected before show(), which starts that
  // load. A QVERIFY can't stand here, as it returns without a value, so a load that never ends
  // gives a warning after 5 seconds and the test's own checks fail afterwards.
  std::unique_ptr<MitarbeiterBereichView> seite() {
    auto page = std::make_unique<MitarbeiterBereichView>(*f.anmeldung);
    page->resize(1200, 900);
    QSignalSpy geladen(page.get(), &MitarbeiterBereichView::geladen);
    page->show();
    if (!geladen.wait(5000)) qWarning("page did not load");
    return page;
  }
  // Listens only from the call on, so it must directly follow the step that leads to the signal;
  // one emitted earlier is missed and the wait runs out after 5 seconds. `signal` has to be
  // written with SIGNAL().
  static bool warten(QObject *sender, const char *signal) {
    QSignalSpy spy(sender, signal);
    return spy.wait(5000);
  }
  // A null `objektName` matches every DesignText, which lets a test look for a sentence anywhere
  // on the page. Hidden texts are left out, because replaced content can still exist for a while.
  static QStringList texte(QWidget *root, const QString &objektName) {
    QStringList result;
    for (DesignText *t : root->findChildren<DesignText *>(objektName))
      if (t->isVisibleTo(root)) result << t->text();
    return result;
  }
  // The informative text of the open alert "Änderung nicht möglich", closing it.
  static QString alert(QWidget *page) {
    // Stays empty when no such alert is open, which a test can use to show that none came up.
    // Closing the box keeps its text from being read again as the answer to a later action.
    QString text;
    for (auto *box : page->findChildren<QMessageBox *>(QStringLiteral("aenderungNichtMoeglich")))
      if (box->isVisible()) {
        text = box->informativeText();
        box->close();
      }
    return text;
  }

private Q_SLOTS:
  // start() comes first because it sets the test mode and the application name. The keyring is
  // needed since init() of the fixture stores a token in it before every test and fails if that
  // doesn't work.
  void initTestCase() {
    f.start("tst_mitarbeiterseite");
    TELMOKAR_REQUIRE_KEYRING_SESSION();
  }
  // The flag belongs to the test object and outlives a single test. Without the reset, a test that
  // stopped while holding answers back would leave it set for the next one.
  void init() {
    m_ausgabenHalten = false;
    f.init();
  }
  // Runs after the test's local page is gone. That order matters, as the page holds a reference to
  // the sign-in that is destroyed here.
  void cleanup() { f.cleanup(); }

  // The page is built by hand because seite() would wait for a load that must not happen. The
  // pauses give a wrongly sent request time to arrive, and the explicit laden() shows that the
  // right is checked at the load itself, not just when the page opens.
  void withoutManagementRightNothingIsLoaded() {
    f.anmeldung->setZustand(ToolsAnmeldung::Zustand::angemeldet(F::konto(false, false)));
    MitarbeiterBereichView page(*f.anmeldung);
    page.show();
    QTest::qWait(200);
    QVERIFY(F::finde<QWidget>(&page, QStringLiteral("Mitarbeiter anlegen")) == nullptr);
    QVERIFY(!page.findChildren<TelmokarEmptyState *>().isEmpty());
    QCOMPARE(f.anfragen("GET", QStringLiteral("/tools/v1/rollen")), 0);
    page.laden();
    QTest::qWait(100);
    QCOMPARE(f.anfragen("GET", QStringLiteral("/tools/v1/rollen")), 0);
  }

  // The two rights are separate. Managing staff is enough to add a record, but inviting and
  // changing roles need the second one, and the page gives the reason in place of the pickers.
  void managerWithoutRoleRightCannotInvite() {
    f.anmeldung->setZustand(ToolsAnmeldung::Zustand::angemeldet(F::konto(true, false)));
    auto page = seite();
    QVERIFY(F::finde<QWidget>(page.get(), QStringLiteral("Mitarbeiter anlegen")));
    QVERIFY(!F::finde<QWidget>(page.get(), QStringLiteral("Zur App einladen")));
    QVERIFY(F::finde<QComboBox>(page.get(), QStringLiteral("Rolle von Selin Kaya")) == nullptr);
    QVERIFY(texte(page.get(), QString())
                .contains(QStringLiteral("Rollen ändern kann nur der Inhaber des Kontos.")));
  }

  void oneLoadShowsAccessesStaffAndIssues() {
    auto page = seite();
    QCOMPARE(page->zustand(), MitarbeiterBereichView::Zustand::fertig);
    QCOMPARE(page->zugaenge().size(), 3);
    QCOMPARE(page->stamm().size(), 9);
    auto *summary = page->findChild<QLabel *>(QStringLiteral("zusammenfassung"));
    QCOMPARE(summary->accessibleName(), QStringLiteral("3 Tools-Zugänge · 9 im Mitarbeiterstamm"));
    // Tim Berger holds one tool, overdue; Aylin Demir one in time; Lena Hoffmann none.
    const auto zelle = [&page](int person, const char *spalte) {
      // Rows are found by the record's id in their object name, "mitarbeiter-1" for id 1, and
      // cells by the column's name within the row. The accessible name is read, so the check
      // covers what a screen reader is told.
      return page->findChild<QWidget *>(QStringLiteral("mitarbeiter-%1").arg(person))
          ->findChild<QWidget *>(QString::fromLatin1(spalte))
          ->accessibleName();
    };
    QCOMPARE(zelle(1, "ausgegeben"), QStringLiteral("Ausgegeben: 1"));
    QCOMPARE(zelle(1, "ueberfaellig"), QStringLiteral("1 überfällig"));
    QCOMPARE(zelle(5, "ausgegeben"), QStringLiteral("Ausgegeben: 1"));
    QCOMPARE(zelle(5, "ueberfaellig"), QStringLiteral("Nichts überfällig"));
    QCOMPARE(zelle(7, "ausgegeben"), QStringLiteral("Ausgegeben: 0"));
    // The owner's own access is protected; another manager's is a picker.
    QVERIFY(F::inZeile<QComboBox>(page.get(), QStringLiteral("zugang-42"),
                                  QStringLiteral("Rolle von Dana Demo")) == nullptr);
    QVERIFY(F::finde<QComboBox>(page.get(), QStringLiteral("Rolle von Selin Kaya")));
    QVERIFY(texte(page.get(), QString()).contains(QStringLiteral("Das bist du")));
    QCOMPARE(controlsWithoutName(page.get()), QStringList());
    // A screen reader hears each role picker as "Rolle von <Name>", not by the role chosen.
    QCOMPARE(comboBoxesReadByChoice(page.get()), QStringList());
  }

  // A row counts a person's issues only once the open issues have come: while their answer is
  // on its way, and after it failed, both columns read "–" with no all-clear for a screen
  // reader, and a failure says why above the rows. A failed reload keeps the counts of the
  // list that came.
  void issueCountsNeedTheOpenIssues_data() {
    // `erst` is the scripted answer to the first request for open issues, `langsam` holds that
    // request back, and `grund` is the message expected above the rows. A row with neither starts
    // with a good load.
    QTest::addColumn<std::optional<fake::Response>>("erst");
    QTest::addColumn<bool>("langsam");
    QTest::addColumn<QString>("grund");
    QTest::newRow("slow") << std::optional<fake::Response>() << true << QString();
    QTest::newRow("server error")
        << std::optional(fake::Response::error(500, QStringLiteral("kaputt"))) << false
        << QStringLiteral("Offene Ausgaben nicht verfügbar: Serverfehler (500).");
    // The status is 200 but the JSON breaks off, so a load may not take the status alone as proof
    // that the issues have come.
    QTest::newRow("malformed answer")
        << std::optional(fake::Response::raw(200, "{\"ausgaben\": [", "application/json")) << false
        << QStringLiteral("Offene Ausgaben nicht verfügbar: Die Antwort des Servers konnte "
                          "nicht gelesen werden.");
    QTest::newRow("reload fails") << std::optional<fake::Response>() << false << QString();
  }
  void issueCountsNeedTheOpenIssues() {
    QFETCH(std::optional<fake::Response>, erst);
    QFETCH(bool, langsam);
    QFETCH(QString, grund);
    const QString ausgaben = QStringLiteral("/tools/v1/ausgaben");
    // scriptNext() covers one request, so it has to be in place before the page is shown. The next
    // request gets the service's regular answer again.
    if (erst) f.service->scriptNext("GET", ausgaben, *erst);
    m_ausgabenHalten = langsam;
    // The flag is read for each answer, not when the function is installed. Clearing it later
    // therefore lets new answers pass, while one already held still has to be released.
    f.service->alterAnswers(ausgaben, [this](fake::Response answer) {
      answer.held = answer.held || m_ausgabenHalten;
      return answer;
    });
    // seite() can't be used here: it waits for the end of the load, which in the slow row comes
    // only after the checks on the half-filled page.
    MitarbeiterBereichView page(*f.anmeldung);
    page.resize(1360, 780);
    QSignalSpy geladen(&page, &MitarbeiterBereichView::geladen);
    page.show();
    // The cell of the row on screen (a replaced content goes only later).
    const auto zelle = [&page](int person, const char *spalte) -> QWidget * {
      for (QWidget *zeile :
           page.findChildren<QWidget *>(QStringLiteral("mitarbeiter-%1").arg(person)))
        if (zeile->isVisibleTo(&page))
          return zeile->findChild<QWidget *>(QString::fromLatin1(spalte));
      return nullptr;
    };
    // A missing cell gives a text that matches no expected value, so the comparison fails and says
    // so instead of following a null pointer.
    const auto zahl = [&zelle](int person) {
      auto *text = qobject_cast<DesignText *>(zelle(person, "ausgegeben"));
      return text ? text->text() : QStringLiteral("(keine Zelle)");
    };
    const auto name = [&zelle](int person, const char *spalte) {
      QWidget *w = zelle(person, spalte);
      return w ? w->accessibleName() : QStringLiteral("(keine Zelle)");
    };
    // Collects object names rather than a count, so a failure tells which cells gave the all-clear
    // too early.
    const auto allClear = [&page] {
      QStringList namen;
      for (QWidget *w : page.findChildren<QWidget *>())
        if (w->isVisibleTo(&page) && w->accessibleName() == QStringLiteral("Nichts überfällig"))
          namen << w->objectName();
      return namen;
    };
    if (langsam) {
      // The accesses and the staff records are shown, the open issues are held back.
      QTRY_COMPARE(f.service->heldCount(), 1);
    } else {
      QVERIFY(geladen.wait());
    }
    if (erst || langsam) {
      QVERIFY(zelle(1, "ausgegeben"));
      // Person 7 holds nothing and still must not read 0 here: as long as the issues are unknown,
      // a 0 would be a claim the page can't make.
      for (int person : {1, 5, 7}) {
        QCOMPARE(zahl(person), QStringLiteral("–"));
        QCOMPARE(name(person, "ausgegeben"), QStringLiteral("Ausgegeben: nicht bekannt"));
        QCOMPARE(name(person, "ueberfaellig"), QStringLiteral("Überfällig: nicht bekannt"));
      }
      QCOMPARE(allClear(), QStringList());
      // A request that is still on its way is no failure, so the slow row expects no message at
      // all.
      QCOMPARE(texte(&page, QStringLiteral("ausgabenFehler")),
               grund.isEmpty() ? QStringList() : QStringList{grund});
      // The count so far is 0 in the slow row, whose first load is still open, and 1 after a
      // failed load. In both cases exactly one more must follow.
      const qsizetype vorher = geladen.size();
      if (langsam) {
        m_ausgabenHalten = false;
        // Lets the first load finish with its own answer; no second load is started in this row.
        QVERIFY(f.service->releaseHeldTo(f.network));
      } else {
        // The scripted failure is used up, so this second load gets the real issues and must
        // replace the dashes and the message.
        page.laden();
      }
      QTRY_COMPARE(geladen.size(), vorher + 1);
    } else {
      // A good load, then a reload whose open issues fail.
      f.service->scriptNext("GET", ausgaben, fake::Response::error(500, QStringLiteral("x")));
      page.laden();
      QVERIFY(geladen.wait());
      // The state does report the failed reload. The checks below then show that the counts from
      // the earlier load stay, without the message above the rows.
      QCOMPARE(page.zustand(), MitarbeiterBereichView::Zustand::fehler);
    }
    // Tim Berger holds one tool, overdue; Aylin Demir one in time; Lena Hoffmann none: a true 0.
    QCOMPARE(zahl(1), QStringLiteral("1"));
    QCOMPARE(name(1, "ueberfaellig"), QStringLiteral("1 überfällig"));
    QCOMPARE(name(5, "ueberfaellig"), QStringLiteral("Nichts überfällig"));
    // Now the issues are known, so the dash has turned into a real 0 for the person without tools.
    QCOMPARE(zahl(7), QStringLiteral("0"));
    QCOMPARE(name(7, "ausgegeben"), QStringLiteral("Ausgegeben: 0"));
    QCOMPARE(texte(&page, QStringLiteral("ausgabenFehler")), QStringList());
    QCOMPARE(controlsWithoutName(&page), QStringList());
  }

  // The roles are the first request of a load, and without them there is nothing to show: one
  // empty state with a retry button takes the place of the cards. The text is the page's own
  // sentence for a 403, not the "nein" that the service sent, and the summary shows dashes instead
  // of zeros.
  void firstRequestRefusedShowsTheError() {
    f.service->scriptNext("GET", QStringLiteral("/tools/v1/rollen"),
                          fake::Response::error(403, QStringLiteral("nein")));
    auto page = seite();
    QCOMPARE(page->zustand(), MitarbeiterBereichView::Zustand::fehler);
    auto states = page->findChildren<TelmokarEmptyState *>();
    QCOMPARE(states.size(), 1);
    QVERIFY(F::finde<QAbstractButton>(page.get(), QStringLiteral("Erneut laden")));
    QVERIFY(texte(page.get(), QString())
                .contains(QStringLiteral("Nur Inhaber und Verwalter sehen die Mitarbeiter.")));
    QCOMPARE(page->findChild<QLabel *>(QStringLiteral("zusammenfassung"))->accessibleName(),
             QStringLiteral("– Tools-Zugänge · – im Mitarbeiterstamm"));
  }

  // The accesses and the staff records fail independently. One failed request must neither hide
  // the other list nor pass for an empty one.
  void failedStaffLoadSaysSoInTheMasterCard() {
    f.service->scriptNext("GET", QStringLiteral("/tools/v1/mitarbeiter"),
                          fake::Response::error(500, QStringLiteral("kaputt")));
    auto page = seite();
    QCOMPARE(page->zugaenge().size(), 3);
    const QStringList leer = texte(page.get(), QStringLiteral("leerText"));
    QCOMPARE(leer, QStringList{QStringLiteral("Serverfehler (500).")});
    // The accesses are known, the staff records are not.
    QCOMPARE(page->findChild<QLabel *>(QStringLiteral("zusammenfassung"))->accessibleName(),
             QStringLiteral("3 Tools-Zugänge · – im Mitarbeiterstamm"));
    QStringList kartenTexte;
    for (DesignText *t :
         page->findChild<QWidget *>(QStringLiteral("stammKarte"))->findChildren<DesignText *>())
      kartenTexte << t->text();
    QVERIFY(kartenTexte.contains(QStringLiteral("–")));
    // "0 von 0" would say that there are no staff records, though in truth the page doesn't know
    // them.
    QVERIFY(!kartenTexte.contains(QStringLiteral("0 von 0")));
    // A later failure keeps the rows already shown.
    QSignalSpy geladen(page.get(), &MitarbeiterBereichView::geladen);
    page->laden();
    // This load succeeds, as the scripted error applied to one request only. It fills the list
    // that the next failure has to leave alone.
    QVERIFY(geladen.wait());
    f.service->scriptNext("GET", QStringLiteral("/tools/v1/mitarbeiter"),
                          fake::Response::error(500, QStringLiteral("kaputt")));
    page->laden();
    QVERIFY(geladen.wait());
    QCOMPARE(page->stamm().size(), 9);
    // Besides the data, the row itself must still be on screen and not be replaced by the error
    // text.
    QVERIFY(page->findChild<QWidget *>(QStringLiteral("mitarbeiter-1"))->isVisibleTo(page.get()));
  }

  // The slow answer holds an empty list, so if it won, the page would end with 0 records instead
  // of 9. Which load is newer must be decided by when it was started, not by which answer comes
  // last.
  void olderLoadCannotReplaceNewerOne() {
    auto page = seite();
    fake::Response langsam =
        fake::Response::json(200, QJsonObject{{QStringLiteral("mitarbeiter"), QJsonArray()}});
    langsam.delayMs = 600;
    f.service->scriptNext("GET", QStringLiteral("/tools/v1/mitarbeiter"), langsam);
    const int vorher = f.anfragen("GET", QStringLiteral("/tools/v1/mitarbeiter"));
    page->laden();
    // The older load's slow answer is on its way before the newer load starts.
    QTRY_COMPARE(f.anfragen("GET", QStringLiteral("/tools/v1/mitarbeiter")), vorher + 1);
    QSignalSpy geladen(page.get(), &MitarbeiterBereichView::geladen);
    page->laden();
    QVERIFY(geladen.wait());
    // 900 ms is longer than the 600 ms delay, so the old answer has had its chance to do harm
    // before the list is counted.
    QTest::qWait(900);
    QCOMPARE(page->stamm().size(), 9);
  }

  // Emits activated() by hand, as a user's choice would; setting the index from code does not emit
  // that signal. Index 0 is the manager role and 1 the staff role.
  void roleChangeSendsAndReloads() {
    auto page = seite();
    auto *picker = F::finde<QComboBox>(page.get(), QStringLiteral("Rolle von Selin Kaya"));
    QVERIFY(picker);
    QCOMPARE(picker->currentText(), QStringLiteral("Verwalter"));
    // Choosing the role it has sends nothing.
    Q_EMIT picker->activated(0);
    QTest::qWait(100);
    QCOMPARE(f.anfragen("PUT", QStringLiteral("/tools/v1/rollen/91")), 0);
    QSignalSpy beendet(page.get(), &MitarbeiterBereichView::aktionBeendet);
    // The picker is looked up again after the pause, since a pointer to a control dies with it
    // whenever the page rebuilds its rows.
    picker = F::finde<QComboBox>(page.get(), QStringLiteral("Rolle von Selin Kaya"));
    Q_EMIT picker->activated(1);
    // The page marks the record as busy at once, before any answer, and the other role pickers are
    // disabled so that a second change can't overlap the first.
    QCOMPARE(page->arbeitetAn(), std::optional<qint64>(91));
    QVERIFY(!F::finde<QComboBox>(page.get(), QStringLiteral("Rolle von Willi"))->isEnabled());
    QVERIFY(beendet.wait());
    const auto gesendet = f.service->receivedFor("PUT", QStringLiteral("/tools/v1/rollen/91"));
    QCOMPARE(gesendet.size(), 1);
    QCOMPARE(gesendet.first().json().value(QStringLiteral("rolle")).toString(),
             QStringLiteral("mitarbeiter"));
    // Read right after `aktionBeendet`, so the reload with the new role has to be done before that
    // signal is emitted.
    QCOMPARE(F::finde<QComboBox>(page.get(), QStringLiteral("Rolle von Selin Kaya"))->currentText(),
             QStringLiteral("Mitarbeiter"));
  }

  // Both rows answer with the same 403, yet each action has its own sentence, because the right
  // that is missing differs.
  void refusalsNameTheMissingRight_data() {
    QTest::addColumn<bool>("archivieren");
    QTest::addColumn<QString>("meldung");
    QTest::newRow("role change") << false
                                 << QStringLiteral(
                                        "Rollen ändern kann nur der Inhaber des Kontos.");
    QTest::newRow("archiving")
        << true << QStringLiteral("Nur Inhaber und Verwalter dürfen den Mitarbeiterstamm pflegen.");
  }
  void refusalsNameTheMissingRight() {
    QFETCH(bool, archivieren);
    QFETCH(QString, meldung);
    auto page = seite();
    QSignalSpy beendet(page.get(), &MitarbeiterBereichView::aktionBeendet);
    if (archivieren) {
      // The scripted "nein" must not reach the user: for a 403 the page puts its own text in place
      // of the service's.
      f.service->scriptNext("POST", QStringLiteral("/tools/v1/mitarbeiter/7/archivieren"),
                            fake::Response::error(403, QStringLiteral("nein")));
      QVERIFY(F::ausloesen(F::inZeile<QAbstractButton>(page.get(), QStringLiteral("mitarbeiter-7"),
                                                       QStringLiteral("Archivieren"))));
    } else {
      f.service->scriptNext("PUT", QStringLiteral("/tools/v1/rollen/91"),
                            fake::Response::error(403, QStringLiteral("nein")));
      Q_EMIT F::finde<QComboBox>(page.get(), QStringLiteral("Rolle von Selin Kaya"))->activated(1);
    }
    QVERIFY(beendet.wait());
    QCOMPARE(alert(page.get()), meldung);
    // A refused action leaves the list as it was; a row must not vanish before the service has
    // agreed.
    QCOMPARE(page->stamm().size(), 9);
  }

  // Nothing is scripted here, the fake service applies its own rule. Its refusal for person 1
  // names the reason, which is why the page passes this text on instead of using a general one.
  void archivingAPersonWhoHoldsToolsShowsTheServiceText() {
    auto page = seite();
    QSignalSpy beendet(page.get(), &MitarbeiterBereichView::aktionBeendet);
    QVERIFY(F::ausloesen(F::inZeile<QAbstractButton>(page.get(), QStringLiteral("mitarbeiter-1"),
                                                     QStringLiteral("Archivieren"))));
    QVERIFY(beendet.wait());
    QVERIFY(alert(page.get()).contains(QStringLiteral("noch Werkzeuge")));
    // Someone without tools is archived and leaves the active list, then comes back.
    QVERIFY(F::ausloesen(F::inZeile<QAbstractButton>(page.get(), QStringLiteral("mitarbeiter-7"),
                                                     QStringLiteral("Archivieren"))));
    QVERIFY(beendet.wait());
    // 9 becomes 8, as the default list holds active records only.
    QCOMPARE(page->stamm().size(), 8);
    QSignalSpy geladen(page.get(), &MitarbeiterBereichView::geladen);
    // Switching to the archived records starts a load of its own. It shows 2: the person archived
    // a moment ago and one from the demo data.
    page->stammFilterWaehlen(true);
    QVERIFY(geladen.wait());
    QCOMPARE(page->stamm().size(), 2);
    QVERIFY(F::ausloesen(F::inZeile<QAbstractButton>(page.get(), QStringLiteral("mitarbeiter-7"),
                                                     QStringLiteral("Reaktivieren"))));
    QVERIFY(beendet.wait());
    QCOMPARE(f.anfragen("POST", QStringLiteral("/tools/v1/mitarbeiter/7/reaktivieren")), 1);
    // Back in service, the person leaves the archived list, which goes from 2 to 1 while the
    // filter stays as chosen.
    QCOMPARE(page->stamm().size(), 1);
  }

  // The click returns with the question still open, so the box must not block in a nested event
  // loop; otherwise the test could never press its button. The request goes out only after the
  // answer, and the list then falls from 3 to 2.
  void removingAnAccessAsksFirst() {
    auto page = seite();
    QVERIFY(F::ausloesen(F::inZeile<QAbstractButton>(page.get(), QStringLiteral("zugang-88"),
                                                     QStringLiteral("Zugang entziehen"))));
    auto *frage = page->findChild<QMessageBox *>(QStringLiteral("entziehenFrage"));
    QVERIFY(frage);
    QCOMPARE(frage->text(), QStringLiteral("Tools-Zugang von Willi entziehen?"));
    QSignalSpy beendet(page.get(), &MitarbeiterBereichView::aktionBeendet);
    frage->findChild<QAbstractButton *>(QStringLiteral("zugangEntziehen"))->click();
    QVERIFY(beendet.wait());
    QCOMPARE(f.anfragen("DELETE", QStringLiteral("/tools/v1/rollen/88")), 1);
    QCOMPARE(page->zugaenge().size(), 2);
  }

  // A 401 during any action on the page means the session is over. It has to clear the token and
  // the cached photos as well as change the state, which the fixture checks together.
  void expiredSessionSignsOut() {
    auto page = seite();
    f.service->scriptNext("POST", QStringLiteral("/tools/v1/mitarbeiter/7/archivieren"),
                          fake::Response::error(401, QStringLiteral("abgelaufen")));
    QSignalSpy beendet(page.get(), &MitarbeiterBereichView::aktionBeendet);
    QVERIFY(F::ausloesen(F::inZeile<QAbstractButton>(page.get(), QStringLiteral("mitarbeiter-7"),
                                                     QStringLiteral("Archivieren"))));
    QVERIFY(beendet.wait());
    QVERIFY(f.abgelaufen());
    // No alert may come up in addition, because the sign-in screen already gives the reason.
    QCOMPARE(alert(page.get()), QString());
  }

  // Walks one form through four attempts: missing names stopped on the form, a refusal by the
  // service, a missing right and at last success. The form stays open with its input until the
  // service accepts it.
  void staffFormValidatesAndShowsRefusals() {
    auto page = seite();
    page->formularOeffnen(MitarbeiterFormular::Ziel::neu());
    auto *form = page->findChild<MitarbeiterFormular *>();
    QVERIFY(form);
    form->speichernKnopf()->click();
    // Each message stands under its field and is read with it; none is left for the foot.
    using Feld = MitarbeiterEingabe::Feld;
    QCOMPARE(form->feldMeldung(Feld::vorname), QStringLiteral("Vorname wird benötigt."));
    QCOMPARE(form->feldMeldung(Feld::nachname), QStringLiteral("Nachname wird benötigt."));
    QCOMPARE(form->vornameFeld()->accessibleDescription(),
             QStringLiteral("Vorname wird benötigt."));
    // fehler() holds the messages at the foot of the form, so it has to stay empty for problems
    // that belong to a field.
    QCOMPARE(form->fehler(), QStringList());
    QCOMPARE(f.anfragen("POST", QStringLiteral("/tools/v1/mitarbeiter")), 0);
    // A message goes as soon as its field is filled in.
    form->vornameFeld()->setText(QStringLiteral("  Nina"));
    QCOMPARE(form->feldMeldung(Feld::vorname), QString());
    // Only the message of the field that was filled in goes; the other one must stand until its
    // own field has text.
    QCOMPARE(form->feldMeldung(Feld::nachname), QStringLiteral("Nachname wird benötigt."));
    form->nachnameFeld()->setText(QStringLiteral("Roth"));
    QCOMPARE(form->feldMeldung(Feld::nachname), QString());
    // This number is already taken in the demo data. The form can't know that, so the request is
    // sent and the service's answer appears at the foot.
    form->personalnummerFeld()->setText(QStringLiteral("P-104"));
    form->speichernKnopf()->click();
    QTRY_VERIFY(!form->speichert());
    QCOMPARE(form->fehler(),
             QStringList{QStringLiteral("Die Personalnummer P-104 ist bereits vergeben.")});
    // The leading blanks are still there: the form never rewrites what was typed, even when it
    // sends something else.
    QCOMPARE(form->vornameFeld()->text(), QStringLiteral("  Nina"));
    f.service->scriptNext("POST", QStringLiteral("/tools/v1/mitarbeiter"),
                          fake::Response::error(403, QStringLiteral("nein")));
    form->speichernKnopf()->click();
    QTRY_VERIFY(!form->speichert());
    QCOMPARE(form->fehler(),
             QStringList{
                 QStringLiteral("Nur Inhaber und Verwalter dürfen den Mitarbeiterstamm pflegen.")});
    form->personalnummerFeld()->setText(QStringLiteral("P-200"));
    QSignalSpy geladen(page.get(), &MitarbeiterBereichView::geladen);
    form->speichernKnopf()->click();
    QVERIFY(geladen.wait());
    // One more than the 9 demo records. The new entry reads "Nina Roth" without the blanks typed
    // before the first name.
    QCOMPARE(page->stamm().size(), 10);
    QCOMPARE(page->stamm().last().name, QStringLiteral("Nina Roth"));
  }

  // Cancelling closes the sheet but can't call back a request that is under way. The page must
  // therefore learn of the result without the sheet, or it would go on showing the old name.
  void saveThatOutlivesItsSheetStillReloads() {
    auto page = seite();
    page->formularOeffnen(MitarbeiterFormular::Ziel::bearbeiten(page->stamm().at(5)));
    // The sheet deletes itself after closing. A QPointer turns null then, which the test uses to
    // know that it is really gone.
    QPointer<MitarbeiterFormular> form = page->findChild<MitarbeiterFormular *>();
    QCOMPARE(form->nachnameFeld()->text(), QStringLiteral("Hoffmann"));
    form->nachnameFeld()->setText(QStringLiteral("Hofmann"));
    fake::Response langsam = fake::Response::json(
        200, QJsonObject{{QStringLiteral("mitarbeiter"),
                          QJsonObject{{QStringLiteral("id"), 7},
                                      {QStringLiteral("name"), QStringLiteral("Lena Hofmann")}}}});
    // The delay leaves time to cancel while the save is still running; with an immediate answer
    // the sheet would close by itself and the case would never arise.
    langsam.delayMs = 400;
    f.service->scriptNext("PATCH", QStringLiteral("/tools/v1/mitarbeiter/7"), langsam);
    form->speichernKnopf()->click();
    QVERIFY(form->speichert());
    QVERIFY(!form->speichernKnopf()->isEnabled());
    form->abbrechenKnopf()->click();
    QTRY_VERIFY(form.isNull());
    // Created after the sheet is gone, so the load it sees can only be one that ended without the
    // sheet.
    QSignalSpy geladen(page.get(), &MitarbeiterBereichView::geladen);
    QVERIFY(geladen.wait());
  }

  // The access is created although the mail could not be sent. Sending the same invitation again
  // would be wrong, so the sheet stays open, explains the way out and locks its button for this
  // address.
  void invitationWhoseMailFailedIsNotSentTwice() {
    auto page = seite();
    page->einladenOeffnen();
    auto *dialog = page->findChild<EinladenDialog *>();
    QVERIFY(dialog);
    // Only active records without an access are offered.
    QStringList angebot;
    for (int i = 0; i < dialog->stammAuswahl()->count(); ++i)
      angebot << dialog->stammAuswahl()->itemText(i);
    QCOMPARE(angebot.first(), QStringLiteral("Neuen Eintrag anlegen"));
    // A screen reader hears the record picker by its label and the role as one choice of two.
    QCOMPARE(comboBoxesReadByChoice(dialog), QStringList());
    QCOMPARE(exclusiveChoicesNotRadio(dialog), QStringList());
    QVERIFY(angebot.contains(QStringLiteral("Aylin Demir")));
    QVERIFY(!angebot.contains(QStringLiteral("Selin Kaya")));
    QVERIFY(!angebot.contains(QStringLiteral("Jonas Wirth")));
    QVERIFY(!dialog->speichernKnopf()->isEnabled());
    dialog->vornameFeld()->setText(QStringLiteral(" Aylin\t"));
    dialog->nachnameFeld()->setText(QStringLiteral("Demir"));
    dialog->emailFeld()->setText(QStringLiteral(" Aylin@Baustelle.INVALID "));
    // The entries carry the record's id as their data, so 5 is looked up by id and not by its
    // place in the list.
    dialog->stammAuswahl()->setCurrentIndex(dialog->stammAuswahl()->findData(5));
    QVERIFY(dialog->speichernKnopf()->isEnabled());
    QSignalSpy geladen(page.get(), &MitarbeiterBereichView::geladen);
    dialog->speichernKnopf()->click();
    // The page reloads in spite of the failed mail, since a new access does exist by now.
    QVERIFY(geladen.wait());
    QTRY_VERIFY(!dialog->speichert());
    const auto gesendet = f.service->receivedFor("POST", QStringLiteral("/tools/v1/einladungen"));
    QCOMPARE(gesendet.size(), 1);
    const QJsonObject body = gesendet.first().json();
    QCOMPARE(body.value(QStringLiteral("vorname")).toString(), QStringLiteral("Aylin"));
    QCOMPARE(body.value(QStringLiteral("email")).toString(),
             QStringLiteral("aylin@baustelle.invalid"));
    QCOMPARE(body.value(QStringLiteral("mitarbeiter_id")).toInteger(), 5);
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->fehler()->contains(QStringLiteral("„Passwort vergessen“")));
    // The field itself keeps the text as it was typed; only the request holds the cleaned form.
    QCOMPARE(dialog->emailFeld()->text(), QStringLiteral(" Aylin@Baustelle.INVALID "));
    QVERIFY(!dialog->speichernKnopf()->isEnabled());
    QVERIFY(!dialog->speichernKnopf()->toolTip().isEmpty());
    dialog->speichernKnopf()->click();
    QTest::qWait(200);
    // The click on the locked button must not add a request, so there is still the one from
    // before.
    QCOMPARE(f.anfragen("POST", QStringLiteral("/tools/v1/einladungen")), 1);
    QCOMPARE(page->zugaenge().size(), 4);
    // Another address is another invitation.
    dialog->emailFeld()->setText(QStringLiteral("aylin.demir@musterbau.example"));
    QVERIFY(dialog->speichernKnopf()->isEnabled());
  }

  // A disabled "Einladung senden" says why beside the field it concerns, on screen: what is
  // refused in red, the first required field still empty in grey.
  void invitationSaysWhyBesideTheField_data() {
    // `feld` names the one field that must carry the line, and `fehler` tells red from grey: true
    // for a value that is refused, false for one that is simply missing.
    QTest::addColumn<QString>("vorname");
    QTest::addColumn<QString>("nachname");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("feld");
    QTest::addColumn<QString>("meldung");
    QTest::addColumn<bool>("fehler");
    QTest::newRow("nothing typed")
        << QString() << QString() << QString() << QStringLiteral("vorname")
        << QStringLiteral("Bitte einen Vornamen eingeben.") << false;
    // Blanks alone count as empty, so the surname is asked for although its field holds two
    // characters.
    QTest::newRow("no surname") << QStringLiteral("Eva") << QStringLiteral("  ")
                                << QStringLiteral("eva@firma.de") << QStringLiteral("nachname")
                                << QStringLiteral("Bitte einen Nachnamen eingeben.") << false;
    QTest::newRow("address without a dot")
        << QStringLiteral("Eva") << QStringLiteral("Berg") << QStringLiteral("eva@firma")
        << QStringLiteral("email")
        << QStringLiteral("Bitte eine E-Mail-Adresse mit „@“ und „.“ angeben.") << true;
    // Both names are empty as well, but a wrong value goes before a missing one: the line stands
    // at the address and not at the first name.
    QTest::newRow("address without an at sign")
        << QString() << QString() << QStringLiteral("eva.firma.de") << QStringLiteral("email")
        << QStringLiteral("Bitte eine E-Mail-Adresse mit „@“ und „.“ angeben.") << true;
  }
  void invitationSaysWhyBesideTheField() {
    QFETCH(QString, vorname);
    QFETCH(QString, nachname);
    QFETCH(QString, email);
    QFETCH(QString, feld);
    QFETCH(QString, meldung);
    QFETCH(bool, fehler);
    auto page = seite();
    page->einladenOeffnen();
    auto *dialog = page->findChild<EinladenDialog *>();
    QVERIFY(dialog);
    dialog->vornameFeld()->setText(vorname);
    dialog->nachnameFeld()->setText(nachname);
    dialog->emailFeld()->setText(email);
    QVERIFY(!dialog->speichernKnopf()->isEnabled());
    // Turns the name from the table into the field; everything except the two names means the
    // address.
    QLineEdit *ziel = feld == QLatin1String("vorname")    ? dialog->vornameFeld()
                      : feld == QLatin1String("nachname") ? dialog->nachnameFeld()
                                                          : dialog->emailFeld();
    FieldMessage *zeile = dialog->meldung(ziel);
    QVERIFY(zeile);
    QVERIFY(zeile->isVisible());
    QCOMPARE(zeile->text(), meldung);
    QCOMPARE(zeile->tone() == FieldMessage::Tone::error, fehler);
    // The same text is attached to the field, so a screen reader gives the reason when the field
    // has the focus.
    QCOMPARE(ziel->accessibleDescription(), meldung);
    // Once all is filled in, every line goes and the button is on.
    dialog->vornameFeld()->setText(QStringLiteral("Eva"));
    dialog->nachnameFeld()->setText(QStringLiteral("Berg"));
    dialog->emailFeld()->setText(QStringLiteral("eva@firma.de"));
    QVERIFY(dialog->speichernKnopf()->isEnabled());
    // The loop variable `f` hides the fixture of the same name, which is not needed inside the
    // loop.
    for (QLineEdit *f : {dialog->vornameFeld(), dialog->nachnameFeld(), dialog->emailFeld()})
      QVERIFY(!dialog->meldung(f)->isVisible());
    dialog->close();
  }

  // The counterpart to the failed mail: after full success the sheet closes itself and is deleted,
  // so it is watched through a QPointer.
  void invitationSentClosesTheSheet() {
    auto page = seite();
    page->einladenOeffnen();
    QPointer<EinladenDialog> dialog = page->findChild<EinladenDialog *>();
    dialog->vornameFeld()->setText(QStringLiteral("Nora"));
    dialog->nachnameFeld()->setText(QStringLiteral("Neu"));
    dialog->emailFeld()->setText(QStringLiteral("nora@musterbau.example"));
    dialog->rollenKnopf(QStringLiteral("verwalter"))->click();
    QSignalSpy geladen(page.get(), &MitarbeiterBereichView::geladen);
    dialog->speichernKnopf()->click();
    QVERIFY(geladen.wait());
    QTRY_VERIFY(dialog.isNull());
    const QJsonObject body =
        f.service->receivedFor("POST", QStringLiteral("/tools/v1/einladungen")).first().json();
    // With no record chosen the key is left out of the request, and the service creates a new
    // staff record, which makes 10 out of 9.
    QVERIFY(!body.contains(QStringLiteral("mitarbeiter_id")));
    QCOMPARE(body.value(QStringLiteral("rolle")).toString(), QStringLiteral("verwalter"));
    QCOMPARE(page->stamm().size(), 10);
  }

  void assignmentWaitsForTheUserList() {
    auto page = seite();
    // The delay gives time to look at the sheet before the list has come, and the error then shows
    // what happens when it never does. It is set up before the sheet opens, because opening sends
    // the request.
    fake::Response langsam = fake::Response::error(500, QStringLiteral("kaputt"));
    langsam.delayMs = 300;
    f.service->scriptNext("GET", QStringLiteral("/tools/v1/benutzer"), langsam);
    page->zuordnenOeffnen(page->stamm().at(1));
    auto *dialog = page->findChild<BenutzerZuordnenDialog *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("App-Zugang für Selin Kaya"));
    // Until the list is there the picker can't show the person's present user. Saving at this
    // point could send "no user" and take away an access nobody meant to touch.
    QVERIFY(!dialog->speichernKnopf()->isEnabled());
    // The signal also comes after a failed request; it says that the wait is over, not that there
    // is a list.
    QVERIFY(warten(dialog, SIGNAL(benutzerGeladen())));
    // A failed list says so and never lets "Speichern" unlink the person.
    QVERIFY(!dialog->speichernKnopf()->isEnabled());
    QVERIFY(dialog->fehler()->contains(QStringLiteral("Serverfehler (500).")));
    dialog->speichernKnopf()->click();
    QTest::qWait(100);
    // Neither the early state nor the failure may let a click through, so the service must have
    // seen no change at all.
    QCOMPARE(f.anfragen("PUT", QStringLiteral("/tools/v1/mitarbeiter/2/benutzer")), 0);
    dialog->close();
  }

  // Both sheets open with every field whole in a window of the default size.
  void sheetsShowTheirFields_data() {
    QTest::addColumn<bool>("einladen");
    QTest::newRow("Zur App einladen") << true;
    QTest::newRow("App-Zugang zuordnen") << false;
  }
  void sheetsShowTheirFields() {
    QFETCH(bool, einladen);
    auto page = seite();
    page->resize(1360, 780);
    VerwaltungsDialog *dialog = nullptr;
    if (einladen) {
      page->einladenOeffnen();
      dialog = page->findChild<EinladenDialog *>();
    } else {
      page->zuordnenOeffnen(page->stamm().at(1));
      dialog = page->findChild<BenutzerZuordnenDialog *>();
      // The list of users changes what the sheet contains, so its size is measured only after the
      // list has arrived.
      QVERIFY(warten(dialog, SIGNAL(benutzerGeladen())));
    }
    // Positions and sizes are final only once the window is on screen; measured earlier, the check
    // would say nothing.
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const QStringList verdeckt = controlsOutOfView(dialog);
    QVERIFY2(verdeckt.isEmpty(), qPrintable(verdeckt.join(QStringLiteral("; "))));
    // The sheet must not be taller than the page it belongs to, here 780 pixels.
    QVERIFY(dialog->height() <= page->height());
    dialog->close();
  }

  void assignmentLinksAndUnlinks() {
    auto page = seite();
    page->zuordnenOeffnen(page->stamm().at(1));
    auto *dialog = page->findChild<BenutzerZuordnenDialog *>();
    // Opening the sheet starts the request for the users, so the wait has to follow at once,
    // before the signal can pass unseen.
    QVERIFY(warten(dialog, SIGNAL(benutzerGeladen())));
    QVERIFY(dialog->speichernKnopf()->isEnabled());
    // Selin's own user is chosen; Willi, linked to another record, is not offered.
    QCOMPARE(dialog->auswahl(), std::optional<qint64>(91));
    // findText() gives -1 for an entry that is not there. A user can belong to one record at most,
    // so one who is taken is not offered again.
    QCOMPARE(dialog->auswahlFeld()->findText(QStringLiteral("Willi · werkstatt@telmokar.example")),
             -1);
    // The first entry stands for no user; saving with it removes the link.
    dialog->auswahlFeld()->setCurrentIndex(0);
    QSignalSpy geladen(page.get(), &MitarbeiterBereichView::geladen);
    dialog->speichernKnopf()->click();
    QVERIFY(geladen.wait());
    const auto gesendet =
        f.service->receivedFor("PUT", QStringLiteral("/tools/v1/mitarbeiter/2/benutzer"));
    QCOMPARE(gesendet.size(), 1);
    // The key must be sent with an explicit null. A missing key would be undefined in Qt's JSON,
    // for which isNull() is false, so leaving it out would fail here.
    QVERIFY(gesendet.first().json().value(QStringLiteral("benutzer_id")).isNull());
    // The value must be a known false and not an empty optional, which would mean that the page
    // can't tell whether there is a login.
    QCOMPARE(page->stamm().at(1).mitLogin, std::optional<bool>(false));
    QVERIFY(F::inZeile<QAbstractButton>(page.get(), QStringLiteral("mitarbeiter-2"),
                                        QStringLiteral("App-Zugang zuordnen")));
  }
};

// Widgets and the event loop need the application object that this macro creates. The moc file
// below is required because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(MitarbeiterSeiteTest)
#include "tst_mitarbeiterseite.moc"
