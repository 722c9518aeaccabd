// Keychain code against the real Secret Service of the test session.
#include "app/session/localdatawipe.h"
#include "app/session/logingate.h"
#include "app/session/schluesselbundspeicher.h"
#include "platform/apikey.h"
#include "platform/secretstore.h"
#include "support/keyringsession.h"

#include <QtTest>

// Checks the fleet key functions, the session store and the backend layer beneath both, mostly by
// writing a value through one path and reading it back through another. The fleet key is shared
// state: storeAPIKey and SchluesselbundSpeicher work on the same entry, which lies outside the
// service name in dienst, and the app also keeps a copy of it in memory. init() therefore clears
// the environment variable and the stored items before each test. Failures and read counts are
// produced by swapping the backend for the length of a scope, while other calls still reach the
// real keychain.
class KeychainStoreTest : public QObject {
  Q_OBJECT

  const QString dienst = QStringLiteral("de.telmokar.desk.test.Sitzung");
  // Both enums travel through the data tables as plain int columns and are cast back in the test
  // body, so a row must hold a value that its switch handles.
  enum class Item { fleetKey, sessionFleetKey, toolsToken };
  enum class Drop { store, signOut, sessionDeleted, wipe };

private Q_SLOTS:
  void initTestCase() {
    // Test mode moves the QStandardPaths locations away from the user's own directories, so it has
    // to be on before a test calls wipeLocalData().
    QStandardPaths::setTestModeEnabled(true);
    TELMOKAR_REQUIRE_KEYRING_SESSION();
  }

  // Other keychain tests of the session expect no stored fleet key.
  void cleanupTestCase() { storeAPIKey(QString()); }

  // Runs before each data row too, so a row that fails halfway leaves neither its environment key
  // nor its stored items to the next one.
  void init() {
    qunsetenv("KD_API_KEY");
    SchluesselbundSpeicher(dienst, QStringLiteral("api.test")).allesLoeschen();
  }

  void secretServiceIsReachable() {
    QVERIFY2(platform::secretstore::write(dienst, QStringLiteral("probe"), QStringLiteral("x")),
             "no Secret Service: run the tests through scripts/with-keyring");
    // The probe lies under an account of its own, so it is taken away here by name.
    platform::secretstore::remove(dienst, QStringLiteral("probe"));
  }

  void environmentKeyWinsUnlessBlank_data() {
    QTest::addColumn<QByteArray>("environment");
    QTest::addColumn<QString>("expected");
    // Padding is trimmed before the key is used: two spaces, "env-key", a space and a newline give
    // "env-key". Three spaces trim down to nothing, which counts as no environment key, and the
    // stored one is used.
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
    // A failed comparison returns before this line; init() then unsets the variable for the next
    // row.
    qunsetenv("KD_API_KEY");
  }

  void storingTrimsAndBlankRemoves() {
    QVERIFY(storeAPIKey(QStringLiteral("  tk_web_abc\n")));
    QCOMPARE(readStoredAPIKey(), QStringLiteral("tk_web_abc"));
    QVERIFY(storeAPIKey(QStringLiteral("   ")));
    QCOMPARE(readStoredAPIKey(), QString());
    // With the variable unset by init(), nothing can stand in for the removed key, so the app sees
    // an empty string.
    QCOMPARE(currentAPIKey(), QString());
  }

  void sessionItemsRoundTripAndEmptyRemoves() {
    SchluesselbundSpeicher speicher(dienst, QStringLiteral("api.test"));
    QVERIFY(!speicher.fleetSchluessel());
    QVERIFY(speicher.setToolsToken(QStringLiteral("tk_tools_123")));
    QCOMPARE(speicher.toolsToken(), std::optional<QString>(QStringLiteral("tk_tools_123")));
    // Writing an empty string succeeds and deletes the item: the read below finds no value at all,
    // not an empty one.
    QVERIFY(speicher.schreiben(speicher.toolsTokenAccount(), QString()));
    QVERIFY(!speicher.lesen(speicher.toolsTokenAccount()));

    const VerwaltungsKontext kontext{1001, 42, QStringLiteral("Musterbau GmbH"),
                                     QStringLiteral("Dana Demo")};
    QVERIFY(speicher.setKontext(kontext));
    QCOMPARE(speicher.kontext(), std::optional<VerwaltungsKontext>(kontext));
    // Another API host sees none of these items.
    QVERIFY(!SchluesselbundSpeicher(dienst, QStringLiteral("other.host")).kontext());
  }

  // A context is taken whole or not at all. One id given as the text "1", or one missing name,
  // discards the three good fields with it.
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
    // Written as raw text under the context's account, because setKontext() takes a finished
    // context and could not produce these forms.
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
    // The second call finds nothing left to delete and must still return normally.
    speicher.allesLoeschen();
  }

  void serverNameOfTheApiHost_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("expected");
    QTest::newRow("host") << QStringLiteral("https://api.telmokar.example")
                          << QStringLiteral("api.telmokar.example");
    // An address without a host gets the fixed name "ohne-server", so the result is not empty
    // here.
    QTest::newRow("no host") << QStringLiteral("https://") << QStringLiteral("ohne-server");
    QTest::newRow("not a url") << QStringLiteral("::") << QStringLiteral("ohne-server");
  }
  void serverNameOfTheApiHost() {
    QFETCH(QString, base);
    QFETCH(QString, expected);
    QCOMPARE(SchluesselbundSpeicher::serverKennung(base), expected);
  }

  // A write whose store fails leaves the secret before it, in the keychain and for the app.
  void failedWriteKeepsTheOldSecret_data() {
    QTest::addColumn<int>("item");
    QTest::newRow("fleet key") << int(Item::fleetKey);
    QTest::newRow("fleet key of the session") << int(Item::sessionFleetKey);
    QTest::newRow("tools token") << int(Item::toolsToken);
  }
  void failedWriteKeepsTheOldSecret() {
    QFETCH(int, item);
    SchluesselbundSpeicher speicher(dienst, QStringLiteral("api.test"));
    const auto write = [&](const QString &value) {
      switch (Item(item)) {
      case Item::fleetKey:
        return storeAPIKey(value);
      case Item::sessionFleetKey:
        return speicher.setFleetSchluessel(value);
      case Item::toolsToken:
        return speicher.setToolsToken(value);
      }
      return false;
    };
    // Both fleet key rows read through the session store, which also shows that a key written by
    // storeAPIKey is visible there.
    const auto read = [&] {
      return Item(item) == Item::toolsToken ? speicher.toolsToken() : speicher.fleetSchluessel();
    };
    QVERIFY(write(QStringLiteral("tk_alt")));
    {
      platform::secretstore::Backend failing = platform::secretstore::libsecretBackend();
      // Only the store step is replaced; lookups still go to the real keychain, so the reads below
      // can find the old secret.
      failing.store = [](const QString &, const QString &, const QString &) { return false; };
      const platform::secretstore::ScopedBackend scoped(failing);
      QVERIFY(!write(QStringLiteral("tk_neu")));
      QCOMPARE(read(), std::optional<QString>(QStringLiteral("tk_alt")));
    }
    // Without the copy in memory, the fleet key rows must now get "tk_alt" from the keychain
    // itself, which proves that the failed write left the entry alone.
    dropCachedAPIKey();
    QCOMPARE(read(), std::optional<QString>(QStringLiteral("tk_alt")));
  }

  // The fleet key is read once; a change behind the app's back shows only once the copy in
  // memory is dropped by a store, a sign-out or the wipe.
  void fleetKeyIsReadOnceUntilDropped_data() {
    QTest::addColumn<int>("drop");
    QTest::addColumn<QString>("expected");
    // The expected value shows what each way does to the keychain besides dropping the copy: a
    // store replaces "tk_daneben", sign-out and session deletion remove it, and the local wipe
    // leaves it there to be read again.
    QTest::newRow("store") << int(Drop::store) << QStringLiteral("tk_dritter");
    QTest::newRow("sign-out") << int(Drop::signOut) << QString();
    QTest::newRow("session deleted") << int(Drop::sessionDeleted) << QString();
    QTest::newRow("local wipe") << int(Drop::wipe) << QStringLiteral("tk_daneben");
  }
  void fleetKeyIsReadOnceUntilDropped() {
    QFETCH(int, drop);
    QFETCH(QString, expected);
    QVERIFY(storeAPIKey(QStringLiteral("tk_erster")));

    int reads = 0;
    platform::secretstore::Backend counting = platform::secretstore::libsecretBackend();
    counting.lookup = [&reads](const QString &service, const QString &account) {
      ++reads;
      // Asks the libsecret backend directly, since a lookup through the replaced backend would
      // come back into this function.
      return platform::secretstore::libsecretBackend().lookup(service, account);
    };
    const platform::secretstore::ScopedBackend scoped(counting);

    SchluesselbundSpeicher speicher(dienst, QStringLiteral("api.test"));
    QCOMPARE(currentAPIKey(), QStringLiteral("tk_erster"));
    QCOMPARE(speicher.fleetSchluessel(), std::optional<QString>(QStringLiteral("tk_erster")));
    QCOMPARE(readStoredAPIKey(), QStringLiteral("tk_erster"));
    // Three reads through three functions cost one lookup, so they share one copy. The store
    // before them did not fill it, or the count would be 0.
    QCOMPARE(reads, 1);

    // Writes past storeAPIKey, so the copy in memory is not dropped and still says "tk_erster".
    QVERIFY(platform::secretstore::write(platform::kFleetKeyService, platform::kFleetKeyAccount,
                                         QStringLiteral("tk_daneben")));
    QCOMPARE(currentAPIKey(), QStringLiteral("tk_erster"));
    QCOMPARE(reads, 1);

    switch (Drop(drop)) {
    case Drop::store:
      QVERIFY(storeAPIKey(QStringLiteral("tk_dritter")));
      break;
    case Drop::signOut:
      LoginGate().signOut();
      break;
    case Drop::sessionDeleted:
      speicher.allesLoeschen();
      break;
    case Drop::wipe:
      wipeLocalData();
      break;
    }
    QCOMPARE(currentAPIKey(), expected);
    QCOMPARE(currentAPIKey(), expected);
    // One lookup before the drop and one after it. The second read adds none even in the rows that
    // expect an empty key, so a key found to be absent is remembered as well.
    QCOMPARE(reads, 2);
  }

  // A keychain that cannot be asked is not remembered as "no key".
  void failedReadIsNotKept() {
    QVERIFY(storeAPIKey(QStringLiteral("tk_da")));
    {
      platform::secretstore::Backend unreachable = platform::secretstore::libsecretBackend();
      unreachable.lookup = [](const QString &, const QString &) {
        // The true marks the lookup as failed, which sets it apart from a keychain that answered
        // and holds no key.
        return platform::secretstore::Lookup{std::nullopt, true};
      };
      const platform::secretstore::ScopedBackend scoped(unreachable);
      QCOMPARE(currentAPIKey(), QString());
    }
    // The real backend is back once the scope ends. Had the failed read been kept, this would
    // still give an empty string.
    QCOMPARE(currentAPIKey(), QStringLiteral("tk_da"));
  }
};

// Runs under a QCoreApplication without a display, so tests added here cannot create widgets.
QTEST_GUILESS_MAIN(KeychainStoreTest)
#include "tst_keychainstore.moc"
