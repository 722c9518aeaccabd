// The pieces the network accesses share: a disk cache only in a folder the user alone can
// open, and a cookie jar that keeps nothing.
#include "platform/networkaccess.h"

#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkDiskCache>
#include <QtTest>

// Puts a cache folder into a chosen state, asks for the disk cache and checks what became of the
// folder; the cookie jar is tested by offering it a cookie.
class NetworkAccessTest : public QObject {
  Q_OBJECT

  static QString folder(const QString &name) {
    // Repeats where the cache is expected to lie; the test compares it with the directory the
    // cache reports.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(name);
  }

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    // The application name is part of the cache location, so it must be set before any path is
    // built.
    QCoreApplication::setApplicationName(QStringLiteral("tst_networkaccess"));
  }

  void privateDiskCache_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("before"); // "none", "open folder" or "file"
    QTest::addColumn<bool>("cached");
    QTest::newRow("new folder") << QStringLiteral("fresh") << QStringLiteral("none") << true;
    QTest::newRow("folder left open")
        << QStringLiteral("open") << QStringLiteral("open folder") << true;
    QTest::newRow("a file in the way")
        << QStringLiteral("blocked") << QStringLiteral("file") << false;
  }
  void privateDiskCache() {
    QFETCH(QString, name);
    QFETCH(QString, before);
    QFETCH(bool, cached);
    const QString path = folder(name);
    // An earlier run may have left a folder or a plain file here, and each of the two calls clears
    // only one of them.
    QDir(path).removeRecursively();
    QFile::remove(path);
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    if (before == QStringLiteral("open folder")) {
      QVERIFY(QDir().mkpath(path));
      // The owner has full access, group and others may read and enter: the bits that must be gone
      // at the end.
      QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadGroup | QFile::ExeGroup |
                                              QFile::ReadOther | QFile::ExeOther));
    } else if (before == QStringLiteral("file")) {
      // Opening creates the file, and the end of the block closes it before the cache is asked
      // for.
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
    }

    QObject owner;
    QNetworkDiskCache *cache = platform::privateDiskCache(name, &owner);
    QCOMPARE(cache != nullptr, cached);
    if (!cached) {
      // The refusal must leave the file in the way untouched.
      QVERIFY(QFileInfo(path).isFile());
      return;
    }
    QCOMPARE(cache->parent(), &owner);
    QCOMPARE(QDir(cache->cacheDirectory()).absolutePath(), QDir(path).absolutePath());
    const QFileInfo info(path);
    QVERIFY(info.isDir());
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // Only the bits of group and others are compared; the owner's are left open.
    QCOMPARE(info.permissions() & others, QFile::Permissions());
  }

  void cookieJarKeepsNothing() {
    QObject owner;
    QNetworkCookieJar *jar = platform::refusingCookieJar(&owner);
    QCOMPARE(jar->parent(), &owner);
    const QUrl url(QStringLiteral("https://tiles.example/1/2/3.png"));
    // False means that no cookie was taken.
    QVERIFY(!jar->setCookiesFromUrl(
        {QNetworkCookie(QByteArrayLiteral("sitzung"), QByteArrayLiteral("1"))}, url));
    QVERIFY(jar->cookiesForUrl(url).isEmpty());
  }
};

QTEST_GUILESS_MAIN(NetworkAccessTest)
#include "tst_networkaccess.moc"
