// The keychain calls against the real Secret Service of the private test session.
#include "platform/secretstore.h"
#include "support/keyringsession.h"

#include <QtTest>
#include <libsecret/secret.h>

namespace secretstore = platform::secretstore;

// The tests work on one service and account pair, so they depend on init() removing its item
// first. Item counts come from libsecret directly, not from the code under test, so a duplicate
// that read() would hide still shows.
class SecretStoreTest : public QObject {
  Q_OBJECT

  const QString service = QStringLiteral("de.telmokar.desk.test.Speicher");
  const QString account = QStringLiteral("konto");

  // How many items the Secret Service holds for our service and account, whatever their schema.
  int itemCount() const {
    // Named copies, because the search below is given pointers into their buffers.
    const QByteArray s = service.toUtf8();
    const QByteArray a = account.toUtf8();
    GError *error = nullptr;
    static const SecretSchema anySchema = {"any",
                                           SECRET_SCHEMA_DONT_MATCH_NAME,
                                           {
                                               {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                               {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                               {nullptr, SecretSchemaAttributeType(0)},
                                           },
                                           0,
                                           nullptr,
                                           nullptr,
                                           nullptr,
                                           nullptr,
                                           nullptr,
                                           nullptr,
                                           nullptr};
    // SECRET_SEARCH_ALL returns every match instead of just one, which is what makes duplicates
    // countable. The attribute names and values form pairs ended by the null pointer.
    GList *items =
        secret_password_search_sync(&anySchema, SECRET_SEARCH_ALL, nullptr, &error, "service",
                                    s.constData(), "account", a.constData(), nullptr);
    // A failed search gives -1, which equals none of the expected counts, so it cannot pass for an
    // empty store.
    if (error) {
      g_error_free(error);
      return -1;
    }
    const int count = int(g_list_length(items));
    // The caller owns both the list and a reference to each item; this releases both. An empty
    // result is a null list, which GLib counts as length 0.
    g_list_free_full(items, g_object_unref);
    return count;
  }

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    TELMOKAR_REQUIRE_KEYRING_SESSION();
    // As the program starts: the library is loaded and the service opened on a worker thread,
    // and the first calls below come while that may still run.
    secretstore::prepareInBackground();
  }

  // Removing before each test also clears what a failed one left behind, since a failing QVERIFY
  // returns before any later line of its test.
  void init() { secretstore::remove(service, account); }
  void cleanupTestCase() { secretstore::remove(service, account); }

  // The calls made during and after the background start reach the service; a second start
  // does nothing.
  void callsAfterTheBackgroundStartReachTheService() {
    QVERIFY2(secretstore::write(service, account, QStringLiteral("erst")),
             "no Secret Service in this session");
    secretstore::prepareInBackground();
    QCOMPARE(secretstore::read(service, account), std::optional<QString>(QStringLiteral("erst")));
    QCOMPARE(itemCount(), 1);
  }

  void writeReplacesTheItemInPlace() {
    QVERIFY2(secretstore::write(service, account, QStringLiteral("alt")),
             "no Secret Service in this session");
    QVERIFY(secretstore::write(service, account, QStringLiteral("neu")));
    QCOMPARE(secretstore::read(service, account), std::optional<QString>(QStringLiteral("neu")));
    QCOMPARE(itemCount(), 1);
    secretstore::remove(service, account);
    QCOMPARE(itemCount(), 0);
    QVERIFY(!secretstore::read(service, account));
    // read() only says that there is no value; lookup() also tells an absent item from a failed
    // query.
    const secretstore::Lookup missing = secretstore::lookup(service, account);
    QVERIFY(!missing.value);
    QVERIFY(!missing.failed);
  }

  // The store underneath fails; everything else reaches the real service.
  void failedWriteKeepsTheOldSecret() {
    QVERIFY(secretstore::write(service, account, QStringLiteral("alt")));
    {
      // A copy of the real backend with only the store call replaced, so a removal made by write()
      // would still reach the service and lose the old secret.
      secretstore::Backend failing = secretstore::libsecretBackend();
      failing.store = [](const QString &, const QString &, const QString &) { return false; };
      // The replacement ends with this block, so the read after it goes through the real backend
      // again.
      const secretstore::ScopedBackend scoped(failing);
      QVERIFY(!secretstore::write(service, account, QStringLiteral("neu")));
    }
    QCOMPARE(secretstore::read(service, account), std::optional<QString>(QStringLiteral("alt")));
  }

  void invalidUtf8ReadsAsMissing() {
    const QByteArray s = service.toUtf8();
    const QByteArray a = account.toUtf8();
    // The bytes 0xff and 0xfe never occur in UTF-8. The item is stored through libsecret itself
    // because write() takes a QString, which cannot carry such bytes.
    SecretValue *value = secret_value_new("\xff\xfe", 2, "text/plain");
    // The table has no destroy functions and only borrows its keys and values, so s and a must
    // live until the store call has returned.
    GHashTable *attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char *>("service"), const_cast<char *>(s.data()));
    g_hash_table_insert(attributes, const_cast<char *>("account"), const_cast<char *>(a.data()));
    const gboolean stored = secret_service_store_sync(nullptr, nullptr, attributes, nullptr,
                                                      "kaputt", value, nullptr, nullptr);
    g_hash_table_unref(attributes);
    secret_value_unref(value);
    // Checked only after both references are released, because a failing QVERIFY returns at once
    // and would leak them.
    QVERIFY(stored);
    QVERIFY(!secretstore::read(service, account));
    QVERIFY(!secretstore::lookup(service, account).failed);
  }
};

QTEST_GUILESS_MAIN(SecretStoreTest)
#include "tst_secretstore.moc"
