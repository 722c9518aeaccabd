/*
 * Checks the appcast helpers on their own, with no window and no network: reading a feed into
 * items, ordering two version strings and picking an update. The parser is fed byte strings and
 * answers with an optional, so an unusable document differs from a list of items. The ordering is
 * tested in both directions. The selection is tested on hand-built items, independent of the
 * parser.
 */
#include "platform/appcast.h"

#include <QStandardPaths>
#include <QTest>

class AppcastTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void readsItems() {
    // Three items that differ in where the version stands: the first has it as an attribute of its
    // enclosure, the second as an element of its own, the third has none. The third is dropped
    // without failing the feed, which is why two items are expected.
    const QByteArray feed =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<rss version=\"2.0\" xmlns:u=\"https://telmokar.example/xml/updates\">\n"
        "  <channel>\n"
        "    <title>TELMOKAR</title>\n"
        "    <link>https://telmokar.example/</link>\n"
        "    <item>\n"
        "      <title>TELMOKAR 1.2</title>\n"
        "      <link>https://telmokar.example/releases/1.2</link>\n"
        "      <enclosure url=\"https://telmokar.example/dl/1.2.tar.gz\" u:version=\"120\"\n"
        "                 u:shortVersionString=\"1.2\" length=\"100\" "
        "type=\"application/octet-stream\"/>\n"
        "    </item>\n"
        "    <item>\n"
        "      <title>TELMOKAR 1.3</title>\n"
        "      <link>javascript:alert(1)</link>\n"
        "      <u:version>1.3.0</u:version>\n"
        "      <enclosure url=\"https://telmokar.example/dl/1.3.tar.gz\" length=\"100\"/>\n"
        "    </item>\n"
        "    <item>\n"
        "      <title>ohne Version</title>\n"
        "      <link>https://telmokar.example/releases/x</link>\n"
        "      <enclosure url=\"https://telmokar.example/dl/x.tar.gz\" length=\"1\"/>\n"
        "    </item>\n"
        "  </channel>\n"
        "</rss>";
    const auto items = platform::parseAppcast(feed);
    QVERIFY(items.has_value());
    QCOMPARE(items->size(), 2);
    QCOMPARE(items->at(0).title, QStringLiteral("TELMOKAR 1.2"));
    // The version is the machine-readable 120, not the 1.2 shown to people; that one goes to
    // shortVersion.
    QCOMPARE(items->at(0).version, QStringLiteral("120"));
    QCOMPARE(items->at(0).shortVersion, QStringLiteral("1.2"));
    QCOMPARE(items->at(0).page, QUrl(QStringLiteral("https://telmokar.example/releases/1.2")));
    QCOMPARE(items->at(1).version, QStringLiteral("1.3.0"));
    // Only web addresses are kept as a release page.
    QVERIFY(items->at(1).page.isEmpty());
  }

  void rejectsWhatIsNoFeed_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::newRow("broken") << QByteArray("<rss><channel><item></channel>");
    // Well-formed markup is not enough: a maintenance page has to be refused like broken XML, not
    // read as a feed with no items.
    QTest::newRow("html") << QByteArray("<html><body>Wartung</body></html>");
    QTest::newRow("empty") << QByteArray();
  }
  void rejectsWhatIsNoFeed() {
    QFETCH(QByteArray, xml);
    QVERIFY(!platform::parseAppcast(xml).has_value());
  }

  void comparesVersions_data() {
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("order");
    QTest::newRow("numeric parts") << "1.10"
                                   << "1.9" << 1;
    QTest::newRow("trailing zero") << "1.0"
                                   << "1" << 0;
    QTest::newRow("longer") << "1.0.1"
                            << "1.0" << 1;
    QTest::newRow("older") << "0.9.9"
                           << "1.0.0" << -1;
    // An extra part does not always raise a version: 1.0.1 ranks above 1.0, but a word such as
    // beta ranks below the missing part.
    QTest::newRow("pre-release below release") << "1.0.beta"
                                               << "1.0" << -1;
    QTest::newRow("large build numbers") << "20240101"
                                         << "9" << 1;
  }
  void comparesVersions() {
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(int, order);
    QCOMPARE(platform::compareVersions(left, right), order);
    // Swapping the sides must flip the sign, so each row covers both directions; for 0 the
    // negation changes nothing.
    QCOMPARE(platform::compareVersions(right, left), -order);
  }

  void picksNewestNewer() {
    // The newest item stands in the middle, so taking the first or the last one would fail.
    const QList<platform::AppcastItem> items{
        {QStringLiteral("a"), QStringLiteral("1.1"), {}, {}},
        {QStringLiteral("b"), QStringLiteral("1.3"), {}, {}},
        {QStringLiteral("c"), QStringLiteral("1.2"), {}, {}},
    };
    QCOMPARE(platform::newestNewerItem(items, QStringLiteral("1.0"))->title, QStringLiteral("b"));
    // An installed version equal to the newest item gives no result: only strictly newer items
    // count.
    QVERIFY(!platform::newestNewerItem(items, QStringLiteral("1.3")).has_value());
    QVERIFY(!platform::newestNewerItem({}, QStringLiteral("1.0")).has_value());
  }
};

QTEST_GUILESS_MAIN(AppcastTest)
#include "tst_appcast.moc"
