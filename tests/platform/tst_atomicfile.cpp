/*
 * Tests the file writing helpers on real temporary folders. The atomic write either replaces the
 * target completely or leaves it as it was, and reports failure as a text in an optional, where no
 * value means success. The private write places a file below the runtime directory in folders that
 * only the owner can enter, and returns the path or an error text. The tests for it point
 * XDG_RUNTIME_DIR at a temporary folder and unset it at the end.
 */
#include "platform/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A file that cannot be opened reads as empty, so only a comparison with non-empty bytes proves
// that it exists.
QByteArray contents(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file is closed when the helper returns, so the bytes are on disk for the code under test.
// QVERIFY marks the test as failed but leaves only this helper, not the calling test.
void writeRaw(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kOthers = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                       QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

} // namespace

class AtomicFileTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void replacesAnExistingFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("card.pdf"));
    // Longer than the new content, so overwriting in place without truncating would leave old
    // bytes behind and show up below.
    writeRaw(path, "old and longer");
    QCOMPARE(platform::writeFileAtomically(path, "new"), std::nullopt);
    QCOMPARE(contents(path), QByteArray("new"));
    // Nothing of the temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("card.pdf")});
  }

  void failedWriteKeepsTheExistingFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TELMOKAR-M-AB-1.pdf"));
    writeRaw(path, "old");
    // No folder to write into.
    QVERIFY(platform::writeFileAtomically(dir.filePath(QStringLiteral("missing/x.pdf")), "new"));
    // Here the existing file itself is used as the folder, which must fail without damaging it.
    QVERIFY(platform::writeFileAtomically(path + QStringLiteral("/x.pdf"), "new"));
    QCOMPARE(contents(path), QByteArray("old"));
  }

  // The disk fills up part-way through: the file already there stays as it was, and nothing of
  // the new one is left beside it.
  void writeFailingPartWayKeepsTheExistingFile_data() {
    QTest::addColumn<bool>("reportsFailure");
    QTest::newRow("the write fails") << true;
    QTest::newRow("fewer bytes go in") << false;
  }
  void writeFailingPartWayKeepsTheExistingFile() {
    QFETCH(bool, reportsFailure);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TELMOKAR-M-AB-1.pdf"));
    writeRaw(path, "old");
    // Puts in the first 7 of the 14 bytes, then returns either -1 or the true count of 7. The
    // second case shows that a short count must be treated as a failure too, even though no error
    // was reported.
    const platform::FileWriter partWay = [reportsFailure](QIODevice &file,
                                                          const QByteArray &bytes) -> qint64 {
      const qint64 half = file.write(bytes.left(bytes.size() / 2));
      return reportsFailure ? -1 : half;
    };
    const std::optional<QString> failure =
        platform::writeFileAtomically(path, "new and longer", partWay);
    QVERIFY(failure);
    QVERIFY(!failure->isEmpty());
    QCOMPARE(contents(path), QByteArray("old"));
    // Hidden files are listed as well, so a leftover temporary file with a leading dot would be
    // noticed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("TELMOKAR-M-AB-1.pdf")});
  }

  void privateFileLandsInAClosedFolder_data() {
    QTest::addColumn<QString>("folder");
    QTest::newRow("the base itself") << QString();
    QTest::newRow("a folder in the base") << QStringLiteral("TELMOKAR-Dokumente");
  }
  void privateFileLandsInAClosedFolder() {
    QFETCH(QString, folder);
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), kOwnerOnly);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    const QString base = QDir(runtime.path()).filePath(QStringLiteral("telmokar-desk"));
    const QString target = folder.isEmpty() ? base : QDir(base).filePath(folder);

    const std::expected<QString, QString> first =
        platform::writePrivateFile(folder, QStringLiteral("Schaden.jpg"), "photo");
    QVERIFY2(first.has_value(), qPrintable(first.error()));
    QCOMPARE(*first, QDir(target).filePath(QStringLiteral("Schaden.jpg")));
    QCOMPARE(contents(*first), QByteArray("photo"));
    // Both levels are checked, since a closed target below an open base would still reveal its
    // name. With no folder given, both are the same path.
    for (const QString &created : {base, target})
      QCOMPARE(QFileInfo(created).permissions() & kOthers, QFile::Permissions());

    // A folder left open by an earlier run is closed again; the file is replaced.
    QFile::setPermissions(target, kOwnerOnly | QFile::ReadOther | QFile::ExeOther);
    const std::expected<QString, QString> second =
        platform::writePrivateFile(folder, QStringLiteral("Schaden.jpg"), "newer photo");
    QVERIFY(second.has_value());
    QCOMPARE(contents(*second), QByteArray("newer photo"));
    QCOMPARE(QFileInfo(target).permissions() & kOthers, QFile::Permissions());
    qunsetenv("XDG_RUNTIME_DIR");
  }

  void privateFileWithoutAFolderIsRefused() {
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), kOwnerOnly);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    // A plain file where the folder should be.
    QVERIFY(QDir(runtime.path()).mkpath(QStringLiteral("telmokar-desk")));
    // A plain file occupies the folder's name, so the folder cannot be created; the error must say
    // so instead of the write going elsewhere.
    writeRaw(QDir(runtime.path()).filePath(QStringLiteral("telmokar-desk/Fotos")), "in the way");
    const std::expected<QString, QString> written =
        platform::writePrivateFile(QStringLiteral("Fotos"), QStringLiteral("a.jpg"), "photo");
    QVERIFY(!written.has_value());
    QCOMPARE(written.error(), QStringLiteral("Der temporäre Ordner konnte nicht angelegt werden."));
    qunsetenv("XDG_RUNTIME_DIR");
  }
};

QTEST_GUILESS_MAIN(AtomicFileTest)
#include "tst_atomicfile.moc"
