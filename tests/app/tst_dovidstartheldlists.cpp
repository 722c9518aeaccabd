// The Dovid window's own start-up lists, each kept back while the user goes from page to page,
// switches products or closes the window: the late answer finds nothing that went, and the
// window's stores take it in, however the request road ends it.
#include "dovid/common/appsection.h"
#include "heldlists.h"
#include "support/scribblefreedmemory.h"

#include <QSignalSpy>

Q_DECLARE_METATYPE(HeldLists::Answer)

class DovidStartHeldListsTest : public QObject {
  Q_OBJECT

  HeldLists lists;

private Q_SLOTS:
  void initTestCase() {
    TELMOKAR_REQUIRE_KEYRING_SESSION();
    QVERIFY(lists.start(QStringLiteral("tst_dovidstartheldlists")));
  }
  void cleanup() { lists.close(); }

  void startUpListOutWhilePagesAndProductsChange_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<HeldLists::Answer>("answer");
    // The start-up sequence, in its order; each one held keeps the ones after it waiting.
    for (const char *path : {"/api/dashboard", "/api/damages", "/api/trips", "/api/vehicles",
                             "/api/reminders/preview"}) {
      const QString list = QString::fromLatin1(path);
      QTest::addRow("%s, whole", path) << list << HeldLists::Answer::whole;
      QTest::addRow("%s, past the limit", path) << list << HeldLists::Answer::pastTheLimit;
    }
  }
  void startUpListOutWhilePagesAndProductsChange() {
    QFETCH(QString, list);
    QFETCH(HeldLists::Answer, answer);

    // From page to page: the answer comes to the window's own stores.
    lists.holdBack(list, answer);
    lists.open(VerwaltungsModul::fleet, false);
    if (QTest::currentTestFailed()) return;
    QVERIFY(lists.waitUntilHeld(list));
    QPointer<ContentView> window = lists.dovidWindow();
    QSignalSpy rebuilt(window.data(), &ContentView::pageRebuilt);
    for (AppSection section : {AppSection::vehicles, AppSection::trips, AppSection::dashboard}) {
      window->selectSection(section);
      QVERIFY(rebuilt.wait());
    }
    QVERIFY(lists.isHeld(list));
    lists.release();
    QTRY_VERIFY(lists.settled());
    QCOMPARE(window->selectedSection(), std::optional(AppSection::dashboard));

    // The other product: the answer comes after the whole window went.
    lists.holdBack(list);
    lists.rebuild(VerwaltungsModul::fleet, false);
    if (QTest::currentTestFailed()) return;
    QVERIFY(lists.waitUntilHeld(list));
    window = lists.dovidWindow();
    lists.root->setProduct(VerwaltungsModul::tools);
    QTRY_VERIFY(!window);
    lists.release();
    lists.root->setProduct(VerwaltungsModul::fleet);
    lists.shownAfresh(VerwaltungsModul::fleet);
    if (QTest::currentTestFailed()) return;

    // The window closed while the answer is still out.
    lists.holdBack(list);
    lists.rebuild(VerwaltungsModul::fleet, false);
    if (QTest::currentTestFailed()) return;
    QVERIFY(lists.waitUntilHeld(list));
    lists.close();
  }
};

QTEST_MAIN(DovidStartHeldListsTest)
#include "tst_dovidstartheldlists.moc"
