/*
 * Checks what is left of an account on the machine after its session expires, after a sign-out and
 * after a direct call of wipeLocalData(). The cases plant data in the key store, QSettings, the
 * shared URL cache or the private temp folder, run the operation, and look for the data again
 * through the same interfaces. These stores are shared by the whole process, so initTestCase()
 * sets the application names and the runtime directory before the first case touches them.
 * LoginGate objects are local to each case; the stored data is not.
 */
#include "app/session/localdatawipe.h"
#include "app/session/logingate.h"
#include "platform/apikey.h"
#include "platform/networkaccess.h"
#include "platform/privatetemp.h"
#include "support/keyringsession.h"

#include <QAbstractNetworkCache>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class LoginGateTest : public QObject {
  Q_OBJECT

  QTemporaryDir runtime;

  static QString exportsFolder() {
    return platform::privateTempFolder(QStringLiteral("TELMOKARExports"));
  }

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    TELMOKAR_REQUIRE_KEYRING_SESSION();
    QCoreApplication::setOrganizationName(QStringLiteral("TELMOKAR-Test"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_logingate"));
    // The XDG base directory specification wants a runtime directory that its owner alone can
    // access (0700), so the mode is set before the variable points there.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
  }

  // Runs before each test function, so the key that gateOperationsLeaveAnEnvironmentKeyInForce()
  // leaves in the environment ends with that case.
  void init() { qunsetenv("KD_API_KEY"); }

  void expiryRemovesTheKeyAndRaisesWithTheNotice() {
    LoginGate gate;
    QVERIFY(storeAPIKey(QStringLiteral("tk_web_alt")));
    // Attached before the first expiry, so the count of 2 below covers exactly the two
    // expireSession() calls.
    QSignalSpy raised(&gate, &LoginGate::requiresLoginChanged);
    gate.expireSession();
    QCOMPARE(readStoredAPIKey(), QString());
    QCOMPARE(gate.loginNotice(),
             std::optional<QString>(QStringLiteral("Sitzung abgelaufen. Bitte erneut anmelden.")));
    QVERIFY(gate.requiresLogin());
    // Every raise publishes, also when the flag was already set.
    gate.expireSession();
    QCOMPARE(raised.count(), 2);
  }

  // The next sign-in after an expiry may be another account's: no cached answer survives it.
  void expiryEmptiesTheUrlCache() {
    auto *cache = platform::sharedNetworkAccess().cache();
    QVERIFY(cache);
    QNetworkCacheMetaData meta;
    meta.setUrl(QUrl(QStringLiteral("http://127.0.0.1/api/dashboard")));
    // QNetworkDiskCache hands out no device for an entry that may not go to disk: prepare() would
    // return null.
    meta.setSaveToDisk(true);
    QIODevice *device = cache->prepare(meta);
    QVERIFY(device);
    device->write("{}");
    // insert() commits the entry and hands the device back to the cache, which owns it, so the
    // test must not delete it.
    cache->insert(device);
    QVERIFY(cache->metaData(meta.url()).isValid());

    LoginGate gate;
    gate.expireSession();
    QVERIFY(!cache->metaData(meta.url()).isValid());
  }

  void signOutClearsAnExpiryNoticeAndWipes() {
    LoginGate gate;
    gate.expireSession();
    // Default-constructed QSettings objects in one process share their values, so this write is
    // visible to the separate object that checks below.
    QSettings().setValue(QStringLiteral("kandrovell.lastDriverName"), QStringLiteral("Max"));
    gate.signOut();
    QVERIFY(gate.requiresLogin());
    QVERIFY(!gate.loginNotice());
    QVERIFY(!QSettings().contains(QStringLiteral("kandrovell.lastDriverName")));
  }

  void gateOperationsLeaveAnEnvironmentKeyInForce() {
    qputenv("KD_API_KEY", "tk_web_env");
    LoginGate gate;
    gate.signOut();
    QCOMPARE(currentAPIKey(), QStringLiteral("tk_web_env"));
  }

  void wipeRemovesAccountTracesAndKeepsTheRest() {
    QSettings settings;
    // Filled and checked from the same list the application supplies, so a key added to
    // accountSettingsKeys() is covered without a change here.
    for (const QString &key : accountSettingsKeys())
      settings.setValue(key, 1);
    // These three values lie outside the account list and must come through the wipe with their
    // contents unchanged.
    settings.setValue(QStringLiteral("TELMOKAR.installationsID"), QStringLiteral("ID"));
    settings.setValue(QStringLiteral("TELMOKAR.produktwahl"), QStringLiteral("tools"));
    settings.setValue(QStringLiteral("TELMOKAR.Push.DeviceUUID"), QStringLiteral("UUID"));
    QVERIFY(QDir().mkpath(exportsFolder() + QStringLiteral("/unter")));
    QFile file(exportsFolder() + QStringLiteral("/unter/fahrzeuge.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    auto *cache = platform::sharedNetworkAccess().cache();
    QVERIFY(cache);
    QNetworkCacheMetaData meta;
    meta.setUrl(QUrl(QStringLiteral("http://127.0.0.1/api/vehicles")));
    meta.setSaveToDisk(true);
    QIODevice *device = cache->prepare(meta);
    QVERIFY2(device, "the disk cache takes no entries: the wipe below would prove nothing");
    device->write("{}");
    cache->insert(device);
    QVERIFY(cache->metaData(meta.url()).isValid());

    wipeLocalData();

    QSettings after;
    for (const QString &key : accountSettingsKeys())
      QVERIFY2(!after.contains(key), qPrintable(key));
    QCOMPARE(after.value(QStringLiteral("TELMOKAR.installationsID")).toString(),
             QStringLiteral("ID"));
    QCOMPARE(after.value(QStringLiteral("TELMOKAR.produktwahl")).toString(),
             QStringLiteral("tools"));
    QCOMPARE(after.value(QStringLiteral("TELMOKAR.Push.DeviceUUID")).toString(),
             QStringLiteral("UUID"));
    QVERIFY(!QFileInfo::exists(exportsFolder()));
    QVERIFY(!cache->metaData(meta.url()).isValid());

    // A second run finds nothing and says nothing.
    wipeLocalData();
    QVERIFY(!QFileInfo::exists(exportsFolder()));
  }

  // Opened documents, damage photos and mail attachments of the previous account go too; the
  // files that keep this process the only one stay, and a link is removed, not followed.
  void wipeEmptiesThePrivateBase() {
    const QString base = platform::privateTempBase();
    QVERIFY(!base.isEmpty());
    QVERIFY(QDir().mkpath(base));
    const auto touch = [](const QString &path) {
      QFile file(path);
      return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    };
    const QDir folder(base);
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("TELMOKAR-Dokumente"))));
    QVERIFY(touch(folder.filePath(QStringLiteral("TELMOKAR-Dokumente/Rechnung.pdf"))));
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("TELMOKARDamagePhotos/12"))));
    QVERIFY(touch(folder.filePath(QStringLiteral("TELMOKARDamagePhotos/12/foto.jpg"))));
    QVERIFY(touch(folder.filePath(QStringLiteral("Schadenfoto-7.jpg"))));
    // A plain directory listing leaves out dot files, so this one shows whether the wipe asks for
    // hidden entries too.
    QVERIFY(touch(folder.filePath(QStringLiteral(".versteckt"))));
    QVERIFY(touch(folder.filePath(QStringLiteral("instance.lock"))));
    QTemporaryDir outside;
    QVERIFY(touch(outside.filePath(QStringLiteral("fremd.txt"))));
    QVERIFY(QFile::link(outside.path(), folder.filePath(QStringLiteral("verweis"))));

    wipeLocalData();

    QCOMPARE(
        QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("instance.lock")});
    // Had the wipe gone through the link, this file in the folder behind it would be gone.
    QVERIFY(QFileInfo::exists(outside.filePath(QStringLiteral("fremd.txt"))));
  }
};

QTEST_MAIN(LoginGateTest)
#include "tst_logingate.moc"
