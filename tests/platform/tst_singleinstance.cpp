// One running process per user: a later start hands over to the first, and a lock left by a
// crashed process does not block the next start.
#include "platform/singleinstance.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using platform::SingleInstance;

class SingleInstanceTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> folder;

  QString path(const char *name) const { return folder->filePath(QString::fromLatin1(name)); }

  // A child process that starts in the test's folder.
  std::unique_ptr<QProcess> startChild() {
    auto child = std::make_unique<QProcess>();
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start(QStringLiteral(SINGLEINSTANCE_CHILD), {folder->path()});
    return child;
  }

  static QByteArray nextLine(QProcess &child) {
    QElapsedTimer waited;
    waited.start();
    while (!child.canReadLine() && waited.elapsed() < 10000)
      child.waitForReadyRead(100);
    return child.readLine().trimmed();
  }

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void init() {
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    QFile::setPermissions(folder->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  void secondStartHandsOverToTheFirst() {
    SingleInstance first(folder->path());
    QSignalSpy activated(&first, &SingleInstance::activationRequested);
    QCOMPARE(first.start(), SingleInstance::Start::first);

    SingleInstance second(folder->path());
    QCOMPARE(second.start(), SingleInstance::Start::handedOver);
    QTRY_COMPARE(activated.count(), 1);
    QCOMPARE(SingleInstance(folder->path()).start(), SingleInstance::Start::handedOver);
    QTRY_COMPARE(activated.count(), 2);
  }

  void endedInstanceLetsTheNextStartRun() {
    {
      SingleInstance first(folder->path());
      QCOMPARE(first.start(), SingleInstance::Start::first);
    }
    SingleInstance next(folder->path());
    QSignalSpy activated(&next, &SingleInstance::activationRequested);
    QCOMPARE(next.start(), SingleInstance::Start::first);
    QCOMPARE(SingleInstance(folder->path()).start(), SingleInstance::Start::handedOver);
    QTRY_COMPARE(activated.count(), 1);
  }

  // Across processes: the second ends with status 0, the first is asked to come forward; once
  // the first is killed, its lock and socket file are left behind and taken over.
  void secondProcessEndsAndACrashedLockIsTakenOver() {
    const auto running = startChild();
    QCOMPARE(nextLine(*running), QByteArray("first"));

    const auto later = startChild();
    QVERIFY(later->waitForFinished(10000));
    QCOMPARE(later->exitStatus(), QProcess::NormalExit);
    QCOMPARE(later->exitCode(), 0);
    QCOMPARE(later->readAllStandardOutput().trimmed(), QByteArray("handedOver"));
    QCOMPARE(nextLine(*running), QByteArray("activated"));

    running->kill();
    QVERIFY(running->waitForFinished(10000));
    QVERIFY(QFile::exists(path("instance.lock")));
    QVERIFY(QFile::exists(path("instance.socket")));

    QElapsedTimer took;
    took.start();
    SingleInstance next(folder->path());
    QSignalSpy activated(&next, &SingleInstance::activationRequested);
    QCOMPARE(next.start(), SingleInstance::Start::first);
    QVERIFY2(took.elapsed() < 2000, "a stale lock is seen at once, not after a wait");
    QCOMPARE(SingleInstance(folder->path()).start(), SingleInstance::Start::handedOver);
    QTRY_COMPARE(activated.count(), 1);
  }

  // The program takes the lock at start and listens once its window is up: a later start made
  // in between keeps asking and is handed over when the first listens.
  void laterStartWaitsForTheClaimToListen() {
    SingleInstance first(folder->path());
    QSignalSpy activated(&first, &SingleInstance::activationRequested);
    QCOMPARE(first.claim(), SingleInstance::Start::first);
    QVERIFY(!QFile::exists(path("instance.socket")));

    const auto later = startChild();
    QTest::qWait(400);
    QCOMPARE(later->state(), QProcess::Running);
    QVERIFY(first.listen());
    QVERIFY(first.listen());
    QVERIFY(later->waitForFinished(10000));
    QCOMPARE(later->readAllStandardOutput().trimmed(), QByteArray("handedOver"));
    QCOMPARE(later->exitCode(), 0);
    QTRY_COMPARE(activated.count(), 1);
  }

  // Only the holder of the lock listens.
  void onlyTheHolderListens() {
    SingleInstance first(folder->path());
    QCOMPARE(first.start(), SingleInstance::Start::first);
    SingleInstance other(folder->path());
    QVERIFY(!other.listen());
    QCOMPARE(SingleInstance(folder->path()).start(), SingleInstance::Start::handedOver);
  }

  // A live holder that never listens is not reported as a hand-over.
  void holderThatTakesNoRequestIsNoHandOver() {
    QLockFile held(path("instance.lock"));
    QVERIFY(held.tryLock());
    QCOMPARE(SingleInstance(folder->path()).start(), SingleInstance::Start::noAnswer);
  }

  void foreignRequestsAreIgnored() {
    SingleInstance first(folder->path());
    QSignalSpy activated(&first, &SingleInstance::activationRequested);
    QCOMPARE(first.start(), SingleInstance::Start::first);
    QLocalSocket socket;
    socket.connectToServer(path("instance.socket"));
    QVERIFY(socket.waitForConnected(1000));
    socket.write("quit\nxxxx");
    QVERIFY(socket.waitForBytesWritten(1000));
    QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(activated.count(), 0);
  }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
