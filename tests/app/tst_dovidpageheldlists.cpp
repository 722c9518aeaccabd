// Each Dovid page left while one of its lists is still out and the lists before it have
// answered: its product switched away, another page opened, both products signed out, the
// window closed. The late answer, whole or cut off by the road, finds nothing that went, and
// what stays takes it in. Built as one program per group of pages (DOVID_PAGE_GROUP).
#include "dovid/common/appsection.h"
#include "heldlists.h"
#include "support/scribblefreedmemory.h"

Q_DECLARE_METATYPE(AppSection)

class DovidPageHeldListsTest : public QObject {
  Q_OBJECT

  HeldLists lists;

private Q_SLOTS:
  void initTestCase() {
    TELMOKAR_REQUIRE_KEYRING_SESSION();
    QVERIFY(lists.start(QStringLiteral(DOVID_PAGE_GROUP_PROGRAM)));
  }
  void cleanup() { lists.close(); }

  // Each list a page asks for. Photos are left out: they come through the one file loader,
  // which outlives every page.
  void pageProductAndWindowGoWhileAListIsOut_data() {
    QTest::addColumn<AppSection>("section");
    QTest::addColumn<QString>("list");
    // The sidebar's pages in three groups, one test program each, to keep each one short.
    const QList<std::pair<AppSection, QStringList>> pages[] = {
        {
            {AppSection::dashboard,
             {"/api/live-trips", "/api/damages", "/v1/forecast", "/api/energy-events"}},
            {AppSection::liveTrips, {"/api/live-trips"}},
            {AppSection::vehicles, {"/api/vehicles", "/api/reminders/preview", "/api/damages"}},
        },
        {
            {AppSection::trips, {"/api/trips", "/api/vehicles"}},
            {AppSection::damages,
             {"/api/damages", "/api/trips", "/api/vehicles", "/api/workshops", "/api/documents"}},
            {AppSection::drivers, {"/api/drivers"}},
        },
        {
            {AppSection::service, {"/api/vehicles"}},
            {AppSection::inspection, {"/api/vehicles"}},
            {AppSection::workshops, {"/api/workshops", "/api/vehicles"}},
            {AppSection::leasing, {"/api/vehicles"}},
            {AppSection::dueDates, {"/api/vehicles"}},
            {AppSection::exports, {"/api/documents", "/api/vehicles"}},
            {AppSection::importExport, {"/api/vehicles"}},
            {AppSection::settings, {"/api/push/devices"}},
        },
    };
    for (const auto &[section, paths] : pages[DOVID_PAGE_GROUP])
      for (const QString &path : paths)
        QTest::addRow("%s %s", qPrintable(rawValue(section)), qPrintable(path)) << section << path;
  }
  void pageProductAndWindowGoWhileAListIsOut() {
    QFETCH(AppSection, section);
    QFETCH(QString, list);
    for (const auto &[leaving, answer] : HeldLists::leavings()) {
      if (!lists.root) lists.open(VerwaltungsModul::fleet);
      if (QTest::currentTestFailed()) return;
      QVERIFY2(showWhileHeld(section, list, answer), HeldLists::name(leaving));
      lists.leaveThenRelease(
          VerwaltungsModul::fleet, leaving,
          [&] { QVERIFY(lists.openDovidSection(elsewhere(section))); },
          [&] {
            return lists.dovidWindow()->selectedSection() == std::optional(elsewhere(section));
          });
      if (QTest::currentTestFailed()) {
        qWarning("left by %s, the answer %s", HeldLists::name(leaving), HeldLists::name(answer));
        return;
      }
    }
  }

private:
  static AppSection elsewhere(AppSection section) {
    return section == AppSection::dashboard ? AppSection::statistics : AppSection::dashboard;
  }
  // The page of `section` shown while the answer to `list` is kept back.
  bool showWhileHeld(AppSection section, const QString &list,
                     HeldLists::Answer form = HeldLists::Answer::whole) {
    ContentView *window = lists.dovidWindow();
    if (!window) return false;
    // A window built anew comes back on the page it showed last: from another one, the page is
    // built and loads anew.
    if (window->selectedSection() == std::optional(section)) {
      if (!lists.openDovidSection(elsewhere(section))) return false;
      if (!QTest::qWaitFor([&] { return lists.settled(); }, 5000)) return false;
    }
    lists.holdBack(list, form);
    if (!lists.openDovidSection(section)) return false;
    return lists.waitUntilOnlyHeldOut(list);
  }
};

QTEST_MAIN(DovidPageHeldListsTest)
#include "tst_dovidpageheldlists.moc"
