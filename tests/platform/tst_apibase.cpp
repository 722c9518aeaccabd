#include "platform/apibase.h"
#include "platform/privatetemp.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

class ApiBaseTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void overrideAcceptsOnlyHttpsOrLoopbackHttp_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("https anywhere") << QStringLiteral("https://api.example.org") << true;
    QTest::newRow("http loopback v4") << QStringLiteral("http://127.0.0.1:8080") << true;
    QTest::newRow("http loopback range") << QStringLiteral("http://127.4.5.6:1") << true;
    QTest::newRow("http localhost") << QStringLiteral("http://localhost:9000") << true;
    QTest::newRow("http loopback v6") << QStringLiteral("http://[::1]:9000") << true;
    QTest::newRow("http on the network") << QStringLiteral("http://192.168.1.10") << false;
    QTest::newRow("http elsewhere") << QStringLiteral("http://api.example.org") << false;
    QTest::newRow("localhost lookalike") << QStringLiteral("http://localhost.example.org") << false;
    QTest::newRow("other scheme") << QStringLiteral("ftp://127.0.0.1") << false;
    QTest::newRow("no host") << QStringLiteral("https://") << false;
  }
  void overrideAcceptsOnlyHttpsOrLoopbackHttp() {
    QFETCH(QString, address);
    QFETCH(bool, accepted);
    QCOMPARE(platform::isAcceptableApiBaseOverride(QUrl(address)), accepted);
  }

  void refusedOverrideFallsBackToTheBuiltInHost() {
    qputenv("TELMOKAR_API_BASE", "http://10.0.0.5:80");
    QCOMPARE(platform::apiBaseUrl(), QStringLiteral(TELMOKAR_API_BASE_URL));
    qputenv("TELMOKAR_API_BASE", "http://127.0.0.1:4711/");
    QCOMPARE(platform::apiBaseUrl(), QStringLiteral("http://127.0.0.1:4711"));
    QCOMPARE(platform::apiUrl(QStringLiteral("/api/login")).toString(),
             QStringLiteral("http://127.0.0.1:4711/api/login"));
    qunsetenv("TELMOKAR_API_BASE");
  }

  void safeFileNamesCannotLeaveTheirFolder_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QStringLiteral("Rechnung 2026.pdf")
                           << QStringLiteral("Rechnung 2026.pdf");
    QTest::newRow("parent folders")
        << QStringLiteral("../../etc/passwd") << QStringLiteral("passwd");
    QTest::newRow("backslashes") << QStringLiteral("..\\..\\boot.ini")
                                 << QStringLiteral("boot.ini");
    QTest::newRow("hidden") << QStringLiteral(".bashrc") << QStringLiteral("bashrc");
    QTest::newRow("option-like") << QStringLiteral("-rf") << QStringLiteral("rf");
    QTest::newRow("nothing left") << QStringLiteral("..") << QStringLiteral("Datei");
  }
  void safeFileNamesCannotLeaveTheirFolder() {
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(platform::safeFileName(name), expected);
  }

  void privateTempBaseIsOursAndClosed() {
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    QCOMPARE(platform::privateTempBase(),
             QDir(runtime.path()).filePath(QStringLiteral("telmokar-desk")));

    // A runtime folder that others can read is not used.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadOther | QFile::ExeOther);
    const QString fallback = platform::privateTempBase();
    QVERIFY(!fallback.startsWith(runtime.path()));
    QVERIFY(!fallback.isEmpty());
    const QFileInfo info(fallback);
    QVERIFY(info.isDir() && !info.isSymLink());
    QCOMPARE(info.permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    qunsetenv("XDG_RUNTIME_DIR");
  }
};

QTEST_GUILESS_MAIN(ApiBaseTest)
#include "tst_apibase.moc"
