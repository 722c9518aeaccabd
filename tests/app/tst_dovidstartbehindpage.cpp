// A start-up list of the Dovid window held while a page that shares the window's stores is
// shown, then the user leaves: the late answer finds nothing that went. Built as one program per
// start-up list (DOVID_START_LIST).
#include "dovid/common/appsection.h"
#include "heldlists.h"
#include "support/scribblefreedmemory.h"

Q_DECLARE_METATYPE(AppSection)

class DovidStartBehindPageTest : public QObject {
  Q_OBJECT

  HeldLists lists;

private Q_SLOTS:
  void initTestCase() {
    TELMOKAR_REQUIRE_KEYRING_SESSION();
    QVERIFY(lists.start(QStringLiteral(DOVID_START_LIST_PROGRAM)));
  }
  void cleanup() { lists.close(); }

  // A start-up list held while a page that shares the window's stores is shown: the page's own
  // loads answer as far as they can (one list answered, the next one held behind the start-up's),
  // then the user leaves. The start-up and the page both wait on the held list when the window
  // goes, and each chain that resumes after it must find everything gone.
  void startUpListHeldBehindAPageWhenTheUserLeaves_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<AppSection>("section");
    // One start-up list per program (DOVID_START_LIST), in the start-up's order.
    const char *const startUp[] = {"/api/dashboard", "/api/damages", "/api/trips", "/api/vehicles",
                                   "/api/reminders/preview"};
    const char *path = startUp[DOVID_START_LIST];
    for (AppSection section : {AppSection::dashboard, AppSection::liveTrips, AppSection::vehicles,
                               AppSection::trips, AppSection::damages, AppSection::service,
                               AppSection::dueDates, AppSection::exports, AppSection::workshops})
      QTest::addRow("%s, %s", path, qPrintable(rawValue(section)))
          << QString::fromLatin1(path) << section;
  }
  void startUpListHeldBehindAPageWhenTheUserLeaves() {
    QFETCH(QString, list);
    QFETCH(AppSection, section);
    const AppSection elsewhere =
        section == AppSection::dashboard ? AppSection::statistics : AppSection::dashboard;
    for (const auto &[leaving, answer] : HeldLists::leavings()) {
      lists.holdBack(list, answer);
      if (lists.root)
        lists.rebuild(VerwaltungsModul::fleet, false);
      else
        lists.open(VerwaltungsModul::fleet, false);
      if (QTest::currentTestFailed()) return;
      QVERIFY(lists.waitUntilHeld(list));
      QVERIFY(lists.openDovidSection(section));
      QVERIFY2(lists.waitUntilOnlyHeldOut(list), HeldLists::name(leaving));
      lists.leaveThenRelease(
          VerwaltungsModul::fleet, leaving, [&] { QVERIFY(lists.openDovidSection(elsewhere)); },
          [&] { return lists.dovidWindow()->selectedSection() == std::optional(elsewhere); });
      if (QTest::currentTestFailed()) {
        qWarning("left by %s, the answer %s", HeldLists::name(leaving), HeldLists::name(answer));
        return;
      }
    }
  }
};

QTEST_MAIN(DovidStartBehindPageTest)
#include "tst_dovidstartbehindpage.moc"
