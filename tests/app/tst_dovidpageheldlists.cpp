// Each Dovid page left, its product switched away and its window closed while one of its lists
// is still out: the late answer finds nothing that went, and what stays takes it in. Built as
// one program per group of pages (DOVID_PAGE_GROUP).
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
    const AppSection elsewhere =
        section == AppSection::dashboard ? AppSection::statistics : AppSection::dashboard;
    lists.open(VerwaltungsModul::fleet);
    if (QTest::currentTestFailed()) return;

    // The other product: the answer comes after the whole Dovid window went.
    QPointer<ContentView> window = lists.dovidWindow();
    QVERIFY(showWhileHeld(section, list));
    lists.root->setProduct(VerwaltungsModul::tools);
    QTRY_VERIFY(!window);
    lists.release();
    lists.root->setProduct(VerwaltungsModul::fleet);
    lists.shownAfresh(VerwaltungsModul::fleet);
    if (QTest::currentTestFailed()) return;

    // Another page: the answer comes after the page went, to what stays, and the road ends it
    // itself.
    window = lists.dovidWindow();
    QVERIFY(showWhileHeld(section, list, HeldLists::Answer::pastTheLimit));
    window->selectSection(elsewhere);
    lists.release();
    QTRY_VERIFY(lists.settled());
    QCOMPARE(window->selectedSection(), std::optional(elsewhere));

    // The window closed while the answer is still out.
    lists.rebuild(VerwaltungsModul::fleet);
    if (QTest::currentTestFailed()) return;
    QVERIFY(showWhileHeld(section, list));
    lists.close();
  }

private:
  // The page of `section` shown while the answer to `list` is kept back.
  bool showWhileHeld(AppSection section, const QString &list,
                     HeldLists::Answer form = HeldLists::Answer::whole) {
    lists.holdBack(list, form);
    ContentView *window = lists.dovidWindow();
    if (!window) return false;
    window->selectSection(section);
    return lists.waitUntilHeld(list);
  }
};

QTEST_MAIN(DovidPageHeldListsTest)
#include "tst_dovidpageheldlists.moc"
