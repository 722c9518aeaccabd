#include "platform/apibase.h"
#include "platform/apirequest.h"
#include "platform/privatetemp.h"
#include "support/envvalue.h"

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

  // The override replaces the API host only: a bare origin. User info, a path, a query or a
  // fragment is refused (with a fragment, every request went to the host's root).
  void overrideIsABareOrigin_data() {
    QTest::addColumn<QByteArray>("override");
    QTest::addColumn<QString>("base");
    const QString builtIn = QStringLiteral(TELMOKAR_API_BASE_URL);
    QTest::newRow("origin") << QByteArray("https://h.example")
                            << QStringLiteral("https://h.example");
    QTest::newRow("trailing slash")
        << QByteArray("https://h.example/") << QStringLiteral("https://h.example");
    QTest::newRow("port") << QByteArray("https://h.example:8443")
                          << QStringLiteral("https://h.example:8443");
    QTest::newRow("blanks around")
        << QByteArray("  http://[::1]:9/\n") << QStringLiteral("http://[::1]:9");
    QTest::newRow("user and password") << QByteArray("https://ich:geheim@h.example") << builtIn;
    QTest::newRow("user") << QByteArray("https://ich@h.example") << builtIn;
    QTest::newRow("loopback with user")
        << QByteArray("http://ich:geheim@127.0.0.1:4711") << builtIn;
    QTest::newRow("fragment") << QByteArray("https://h.example#frag") << builtIn;
    QTest::newRow("empty fragment") << QByteArray("https://h.example/#") << builtIn;
    QTest::newRow("query") << QByteArray("https://h.example?umgebung=test") << builtIn;
    QTest::newRow("empty query") << QByteArray("https://h.example/?") << builtIn;
    QTest::newRow("path") << QByteArray("https://h.example/api") << builtIn;
    QTest::newRow("path with slash") << QByteArray("https://h.example/v1/") << builtIn;
    QTest::newRow("two slashes") << QByteArray("https://h.example//") << builtIn;
    QTest::newRow("not a URL") << QByteArray("https://h.example:port") << builtIn;
  }
  void overrideIsABareOrigin() {
    QFETCH(QByteArray, override);
    QFETCH(QString, base);
    qputenv("TELMOKAR_API_BASE", override);
    QCOMPARE(platform::apiBaseUrl(), base);
    QCOMPARE(platform::apiUrl(QStringLiteral("/api/login")).toString(),
             base + QStringLiteral("/api/login"));
    qunsetenv("TELMOKAR_API_BASE");
  }

  // A path from the server must never move the key to another host, port or user. The base is
  // an https host that does not resolve: nothing is sent.
  void pathsStayOnTheApiHost_data() {
    QTest::addColumn<QByteArray>("base");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected"); // empty: refused
    const QByteArray base("https://api.telmokar.example");
    QTest::newRow("user info and host") << base << QStringLiteral("@evil.example/x") << QString();
    QTest::newRow("user info, same host")
        << base << QStringLiteral("@api.telmokar.example/x") << QString();
    QTest::newRow("longer host name") << base << QStringLiteral(".evil.example/x") << QString();
    QTest::newRow("other port") << base << QStringLiteral(":8443/x") << QString();
    QTest::newRow("no leading slash") << base << QStringLiteral("x") << QString();
    QTest::newRow("query without path") << base << QStringLiteral("?x=1") << QString();
    QTest::newRow("fragment without path") << base << QStringLiteral("#x") << QString();
    QTest::newRow("network path") << base << QStringLiteral("//evil.example/x") << QString();
    QTest::newRow("backslash") << base << QStringLiteral("\\evil") << QString();
    QTest::newRow("empty") << base << QString() << QString();
    QTest::newRow("plain path") << base << QStringLiteral("/ok")
                                << QStringLiteral("https://api.telmokar.example/ok");
    QTest::newRow("query") << base << QStringLiteral("/api/documents/7/file?download=1")
                           << QStringLiteral(
                                  "https://api.telmokar.example/api/documents/7/file?download=1");
    QTest::newRow("at sign inside the path")
        << base << QStringLiteral("/x@evil.example")
        << QStringLiteral("https://api.telmokar.example/x@evil.example");
    QTest::newRow("base with port")
        << QByteArray("https://api.telmokar.example:8443") << QStringLiteral("/ok")
        << QStringLiteral("https://api.telmokar.example:8443/ok");
    QTest::newRow("port dropped") << QByteArray("https://api.telmokar.example:8443")
                                  << QStringLiteral("@api.telmokar.example/x") << QString();
  }
  void pathsStayOnTheApiHost() {
    QFETCH(QByteArray, base);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    const EnvValue api("TELMOKAR_API_BASE", base);
    QCOMPARE(platform::apiBaseUrl(), QString::fromLatin1(base));
    const std::optional<QUrl> url = platform::apiUrlOnHost(path);
    if (expected.isEmpty()) {
      QVERIFY2(!url, qPrintable(url ? url->toString() : QString()));
      QVERIFY(!platform::apiUrl(path).isValid());
    } else {
      QVERIFY(url);
      QCOMPARE(url->toString(), expected);
      QCOMPARE(platform::apiUrl(path), *url);
    }
  }

  // The stores' preamble: key, URL on the API host, verb and time-out in one request.
  void apiRequestCarriesKeyUrlAndTimeout() {
    const EnvValue api("TELMOKAR_API_BASE", "https://api.telmokar.example");
    const EnvValue key("KD_API_KEY", "  tk_web_abc \n");
    const auto request = platform::apiRequest(
        QByteArrayLiteral("PUT"), QStringLiteral("/api/vehicles/4"), std::chrono::seconds(30));
    QVERIFY(request);
    QCOMPARE(request->verb, QByteArray("PUT"));
    QCOMPARE(request->url.toString(),
             QStringLiteral("https://api.telmokar.example/api/vehicles/4"));
    QCOMPARE(request->apiKey, QStringLiteral("tk_web_abc"));
    QCOMPARE(request->timeout, std::chrono::milliseconds(30000));

    const auto offHost = platform::apiRequest(
        QByteArrayLiteral("GET"), QStringLiteral(".evil.example/x"), std::chrono::seconds(15));
    QVERIFY(!offHost);
    QCOMPARE(offHost.error(), platform::ApiRequestProblem::invalidURL);
  }

  // A refused override says so once per variable, by name only: its value may hold a password.
  void refusedOverrideIsOneConsoleLine() {
    static QList<std::pair<QString, QString>> lines;
    lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &context, const QString &text) {
          lines.append({QString::fromUtf8(context.category), text});
        });
    const QString builtIn = QStringLiteral("https://eingebaut.example");
    qputenv("TELMOKAR_TEST_BASE", "https://ich:geheim@h.example");
    QCOMPARE(platform::baseUrlWithOverride("TELMOKAR_TEST_BASE", builtIn), builtIn);
    qputenv("TELMOKAR_TEST_BASE", "http://10.0.0.5#geheim");
    QCOMPARE(platform::baseUrlWithOverride("TELMOKAR_TEST_BASE", builtIn), builtIn);
    qputenv("TELMOKAR_TEST_BASE", "https://h.example");
    QCOMPARE(platform::baseUrlWithOverride("TELMOKAR_TEST_BASE", builtIn),
             QStringLiteral("https://h.example"));
    qunsetenv("TELMOKAR_TEST_BASE");
    qInstallMessageHandler(previous);

    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().first, QStringLiteral("telmokar.api"));
    QVERIFY(lines.first().second.startsWith(QStringLiteral("TELMOKAR_TEST_BASE ignored")));
    QVERIFY(!lines.first().second.contains(QStringLiteral("geheim")));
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
