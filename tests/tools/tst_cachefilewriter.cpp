// The photo cache's files written beside the window's thread: in the order asked, served while
// they wait, bounded in what waits, and never completed after a removal that came later.
#include "tools/client/cachefilewriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Keeps the writer busy for a while: what is asked for after it waits.
const QByteArray kLarge(40 << 20, 'g');
const QByteArray kSmall("klein");

QByteArray contents(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestCacheFileWriter : public QObject {
  Q_OBJECT

  QTemporaryDir m_base;
  QString m_folder;

  QString path(const char *name) const { return QDir(m_folder).filePath(QLatin1String(name)); }

private Q_SLOTS:
  void init() {
    m_folder = m_base.filePath(QStringLiteral("bilder"));
    QDir(m_folder).removeRecursively();
  }

  void filesAreWrittenAndServedWhileTheyWait() {
    CacheFileWriter writer;
    writer.write(m_folder, path("gross"), kLarge);
    writer.write(m_folder, path("klein"), kSmall);
    QCOMPARE(writer.waiting(path("klein")), std::optional<QByteArray>(kSmall));
    writer.waitForWrites();
    QCOMPARE(writer.waiting(path("klein")), std::nullopt);
    QCOMPARE(contents(path("gross")), kLarge);
    QCOMPARE(contents(path("klein")), kSmall);
  }

  // Emptied while one file is written and another waits: neither, nor the folder, comes back.
  void aRemovalDropsTheWritesAskedForBefore() {
    CacheFileWriter writer;
    writer.write(m_folder, path("gross"), kLarge);
    writer.write(m_folder, path("klein"), kSmall);
    writer.remove([this] { QDir(m_folder).removeRecursively(); });
    QCOMPARE(writer.waiting(path("klein")), std::nullopt);
    writer.waitForWrites();
    QVERIFY(!QFileInfo::exists(m_folder));
    // A write asked for after the removal is written.
    writer.write(m_folder, path("klein"), kSmall);
    writer.waitForWrites();
    QCOMPARE(contents(path("klein")), kSmall);
  }

  void whatWaitsIsBounded() {
    CacheFileWriter writer;
    writer.write(m_folder, path("eins"), kLarge);
    writer.write(m_folder, path("zwei"), kLarge);
    writer.write(m_folder, path("drei"), kLarge);
    QCOMPARE(writer.waiting(path("drei")), std::nullopt);
    writer.waitForWrites();
    QCOMPARE(contents(path("zwei")), kLarge);
    QVERIFY(!QFileInfo::exists(path("drei")));
  }
};

QTEST_GUILESS_MAIN(TestCacheFileWriter)
#include "tst_cachefilewriter.moc"
