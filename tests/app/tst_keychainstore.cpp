// Keychain code against the real Secret Service of the test session.
#include "app/session/schluesselbundspeicher.h"
#include "platform/apikey.h"
#include "platform/secretstore.h"

#include <QtTest>

class KeychainStoreTest : public QObject {
  Q_OBJECT

  const QString dienst = QStringLiteral("de.telmokar.desk.test.Sitzung");

private Q_SLOTS:
  void init() {
    qunsetenv("KD_API_KEY");
    SchluesselbundSpeicher(dienst, QStringLiteral("api.test")).allesLoeschen();
  }

  void secretServiceIsReachable() {
    QVERIFY2(platform::secretstore::write(dienst, QStringLiteral("probe"), QStringLiteral("x")),
             "no Secret Service: run the tests through scripts/with-keyring");
    platform::secretstore::remove(dienst, QStringLiteral("probe"));
  }

  void environmentKeyWinsUnlessBlank_data() {
    QTest::addColumn<QByteArray>("environment");
    QTest::addColumn<QString>("expected");
    QTest::newRow("padded key") << QByteArray("  env-key \n") << QStringLiteral("env-key");
    QTest::newRow("blank falls back") << QByteArray("   ") << QStringLiteral("stored-key");
    QTest::newRow("empty falls back") << QByteArray("") << QStringLiteral("stored-key");
  }
  void environmentKeyWinsUnlessBlank() {
    QFETCH(QByteArray, environment);
    QFETCH(QString, expected);
    QVERIFY(storeAPIKey(QStringLiteral("stored-key")));
    qputenv("KD_API_KEY", environment);
    QCOMPARE(currentAPIKey(), expected);
    qunsetenv("KD_API_KEY");
  }

  void storingTrimsAndBlankRemoves() {
    QVERIFY(storeAPIKey(QStringLiteral("  tk_web_abc\n")));
    QCOMPARE(readStoredAPIKey(), QStringLiteral("tk_web_abc"));
    QVERIFY(storeAPIKey(QStringLiteral("   ")));
    QCOMPARE(readStoredAPIKey(), QString());
    QCOMPARE(currentAPIKey(), QString());
  }

  void sessionItemsRoundTripAndEmptyRemoves() {
    SchluesselbundSpeicher speicher(dienst, QStringLiteral("api.test"));
    QVERIFY(!speicher.fleetSchluessel());
    QVERIFY(speicher.setToolsToken(QStringLiteral("tk_tools_123")));
    QCOMPARE(speicher.toolsToken(), std::optional<QString>(QStringLiteral("tk_tools_123")));
    QVERIFY(speicher.schreiben(speicher.toolsTokenAccount(), QString()));
    QVERIFY(!speicher.lesen(speicher.toolsTokenAccount()));

    const VerwaltungsKontext kontext{1001, 42, QStringLiteral("Musterbau GmbH"),
                                     QStringLiteral("Dana Demo")};
    QVERIFY(speicher.setKontext(kontext));
    QCOMPARE(speicher.kontext(), std::optional<VerwaltungsKontext>(kontext));
    // Another API host sees none of these items.
    QVERIFY(!SchluesselbundSpeicher(dienst, QStringLiteral("other.host")).kontext());
  }

  void brokenContextReadsAsNone_data() {
    QTest::addColumn<QString>("stored");
    QTest::newRow("empty object") << QStringLiteral("{}");
    QTest::newRow("not json") << QStringLiteral("kein json");
    QTest::newRow("id as text") << QStringLiteral(
        R"({"kontoID":"1","benutzerID":2,"kontoName":"a","benutzerName":"b"})");
    QTest::newRow("name missing") << QStringLiteral(
        R"({"kontoID":1,"benutzerID":2,"kontoName":"a"})");
  }
  void brokenContextReadsAsNone() {
    QFETCH(QString, stored);
    SchluesselbundSpeicher speicher(dienst, QStringLiteral("api.test"));
    QVERIFY(speicher.schreiben(speicher.kontextAccount(), stored));
    QVERIFY(!speicher.kontext());
  }

  void deleteAllRemovesEverythingAndToleratesAnEmptyKeychain() {
    SchluesselbundSpeicher speicher(dienst, QStringLiteral("api.test"));
    QVERIFY(speicher.setFleetSchluessel(QStringLiteral("tk_web_1")));
    QVERIFY(speicher.setToolsToken(QStringLiteral("tk_tools_1")));
    QVERIFY(speicher.setKontext(VerwaltungsKontext{1, 2, {}, {}}));
    speicher.allesLoeschen();
    QVERIFY(!speicher.fleetSchluessel());
    QVERIFY(!speicher.toolsToken());
    QVERIFY(!speicher.kontext());
    speicher.allesLoeschen();
  }

  void serverNameOfTheApiHost_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("expected");
    QTest::newRow("host") << QStringLiteral("https://api.telmokar.example")
                          << QStringLiteral("api.telmokar.example");
    QTest::newRow("no host") << QStringLiteral("https://") << QStringLiteral("ohne-server");
    QTest::newRow("not a url") << QStringLiteral("::") << QStringLiteral("ohne-server");
  }
  void serverNameOfTheApiHost() {
    QFETCH(QString, base);
    QFETCH(QString, expected);
    QCOMPARE(SchluesselbundSpeicher::serverKennung(base), expected);
  }
};

QTEST_GUILESS_MAIN(KeychainStoreTest)
#include "tst_keychainstore.moc"
