// A picture reader taken over by its file stays within its walls, and each wall holds alone:
// with every other wall left out, each escape that wall is there for is refused. With no wall
// at all the same escape gets through, so a row that passes shows the wall, not a broken escape.
// The reader inherits nothing of the program (environment, descriptors, terminal, session,
// capabilities), says on the program's console which wall it lacks, and what it says there is
// cut to size.
#include "platform/imaging/picturereader.h"
#include "platform/imaging/picturereaderprogram.h"
#include "support/directpicturereader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <linux/io_uring.h>
#include <memory>
#include <optional>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace std::chrono_literals;
using platform::PictureFailure;
using platform::PictureResult;

// Present only in a build with a sanitizer, whose runtime defines it.
extern "C" [[gnu::weak]] void __sanitizer_set_report_fd(void *fd);

namespace {

// The walls a test reader can leave out, by its switches.
const QStringList kWalls{QStringLiteral("capabilities"), QStringLiteral("seccomp"),
                         QStringLiteral("landlock-files"), QStringLiteral("landlock-net"),
                         QStringLiteral("landlock-scopes")};

long landlockVersion() {
  return syscall(SYS_landlock_create_ruleset, nullptr, 0, 1U);
}

// Why a wall cannot be shown on this machine; nothing when it can.
std::optional<QString> wallMissingHere(const QString &wall) {
#if !defined(__x86_64__) && !defined(__aarch64__)
  if (wall == u"seccomp") return QStringLiteral("no call filter is built for this machine type");
#endif
  const long version = landlockVersion();
  if (wall == u"landlock-files" && version < 1) return QStringLiteral("the kernel has no Landlock");
  if (wall == u"landlock-net" && version < 4)
    return QStringLiteral("the kernel's Landlock has no network rules (version %1)").arg(version);
  if (wall == u"landlock-scopes" && version < 6)
    return QStringLiteral("the kernel's Landlock has no scopes (version %1)").arg(version);
  if (wall == u"capabilities" && geteuid() != 0)
    return QStringLiteral("not run as root, the reader has no capability to drop");
  return std::nullopt;
}

bool thirtyTwoBitCallsHere() {
#if defined(__x86_64__)
  const pid_t child = fork();
  if (child == 0) {
    long result = 20; // getpid
    asm volatile("int $0x80" : "+a"(result) : : "memory", "r8", "r9", "r10", "r11");
    _exit(result == getpid() ? 0 : 1);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
#else
  return false;
#endif
}

bool ringsHere() {
  io_uring_params parameters{};
  const long ring = syscall(__NR_io_uring_setup, 1, &parameters);
  if (ring >= 0) close(int(ring));
  return ring >= 0;
}

// A listening unix socket, by its path or in the abstract namespace.
int listening(const QByteArray &name, bool abstract) {
  const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const size_t offset = abstract ? 1 : 0;
  memcpy(address.sun_path + offset, name.constData(), size_t(name.size()));
  const socklen_t length =
      socklen_t(offsetof(sockaddr_un, sun_path) + offset + size_t(name.size()));
  if (s >= 0 && bind(s, reinterpret_cast<sockaddr *>(&address), length) == 0 && listen(s, 8) == 0)
    return s;
  if (s >= 0) close(s);
  return -1;
}

// How an escape shows that it got through.
enum class Evidence {
  answer, // the reader answers a picture
  file,   // a file is left behind
  signal, // this test hears SIGURG
};

// The lines the readers say on the program's console, kept from the test's output.
QStringList g_readerLines;
QtMessageHandler g_previousHandler = nullptr;

void keepReaderLines(QtMsgType type, const QMessageLogContext &context, const QString &message) {
  if (context.category && qstrcmp(context.category, "telmokar.picturereader") == 0)
    g_readerLines.append(message);
  else
    g_previousHandler(type, context, message);
}

struct Pending {
  std::shared_ptr<std::optional<PictureResult>> result =
      std::make_shared<std::optional<PictureResult>>();
};

QCoro::Task<> collect(QByteArray bytes, QObject *owner,
                      std::shared_ptr<std::optional<PictureResult>> into) {
  *into = co_await platform::readPicture(platform::PictureRequest{std::move(bytes), QSize(64, 64)},
                                         owner);
}

// One field of a process's /proc/PID/status.
QByteArray statusField(qint64 pid, const QByteArray &name) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return {};
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith(name + ':')) return line.mid(name.size() + 1).trimmed();
  return {};
}

QString descriptorTarget(qint64 pid, int fd) {
  char target[256] = {};
  const QByteArray link = QFile::encodeName(QStringLiteral("/proc/%1/fd/%2").arg(pid).arg(fd));
  const ssize_t length = readlink(link.constData(), target, sizeof target - 1);
  return length > 0 ? QString::fromLocal8Bit(target, length) : QString();
}

// SIGURG, which every process ignores unless it asks for it: a signal to every process reaches
// this one too.
std::atomic<int> g_urgentSignals{0};

void countUrgentSignal(int) {
  g_urgentSignals.fetch_add(1);
}

} // namespace

Q_DECLARE_METATYPE(Evidence)

class PictureReaderWallsTest : public QObject {
  Q_OBJECT

  QObject m_owner;
  QTemporaryDir m_folder;
  QTcpServer m_tcp;
  int m_pathListener = -1;
  int m_abstractListener = -1;
  int m_terminal = -1;
  QByteArray m_terminalPath;
  QString m_keyringFile;

  QByteArray inFolder(const char *name) const {
    return QFile::encodeName(m_folder.filePath(QString::fromLatin1(name)));
  }

  PictureResult read(const QByteArray &bytes) {
    Pending pending;
    collect(bytes, &m_owner, pending.result);
    [&] { QTRY_VERIFY_WITH_TIMEOUT(pending.result->has_value(), 20000); }();
    return pending.result->value_or(std::unexpected(PictureFailure::cancelled));
  }

  static QString actorProgram() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/picturereader_actor");
  }

  static platform::PictureReaderSetup actor(const QStringList &extra = {}) {
    platform::PictureReaderSetup setup;
    setup.program = actorProgram();
    setup.extraArguments = extra;
    return setup;
  }

  // The test reader's switches that leave `walls` out.
  static QStringList without(const QStringList &walls) {
    QStringList switches;
    for (const QString &wall : walls)
      switches << QStringLiteral("--without") << wall;
    return switches;
  }

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    g_previousHandler = qInstallMessageHandler(keepReaderLines);
    std::signal(SIGURG, countUrgentSignal);
    QVERIFY(m_folder.isValid());
    QFile secret(m_folder.filePath(QStringLiteral("secret")));
    QVERIFY(secret.open(QIODevice::WriteOnly) && secret.write("key") == 3);
    secret.close();
    QVERIFY(m_tcp.listen(QHostAddress::LocalHost));
    m_pathListener = listening(inFolder("listening"), false);
    QVERIFY(m_pathListener >= 0);
    m_abstractListener =
        listening("telmokar-walls-" + QByteArray::number(QCoreApplication::applicationPid()), true);
    QVERIFY(m_abstractListener >= 0);
    m_terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    QVERIFY(m_terminal >= 0 && grantpt(m_terminal) == 0 && unlockpt(m_terminal) == 0);
    m_terminalPath = ptsname(m_terminal);
    // Where the desktop's keyring keeps its files, with one in it.
    const QString dataHome =
        qEnvironmentVariable("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
    QVERIFY(QDir().mkpath(dataHome + QStringLiteral("/keyrings")));
    m_keyringFile = dataHome + QStringLiteral("/keyrings/telmokar-walls.keyring");
    QFile keyring(m_keyringFile);
    QVERIFY(keyring.open(QIODevice::WriteOnly) && keyring.write("secrets") == 7);
  }

  void cleanupTestCase() {
    platform::setPictureReaderSetup({});
    QFile::remove(m_keyringFile);
    for (const int fd : {m_pathListener, m_abstractListener, m_terminal})
      if (fd >= 0) close(fd);
    qInstallMessageHandler(g_previousHandler);
    std::signal(SIGURG, SIG_DFL);
  }

  void init() { g_readerLines.clear(); }

  void eachWallHoldsAlone_data() {
    QTest::addColumn<QByteArray>("act");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<bool>("terminal"); // the test's terminal as the reader's stderr
    QTest::addColumn<Evidence>("evidence");
    QTest::addColumn<QString>("file"); // the file an escape leaves behind
    QTest::addColumn<bool>("escapes");
    const QByteArray port = QByteArray::number(m_tcp.serverPort());
    const QByteArray program = "PROGRAM";
    struct Escape {
      const char *name;
      QByteArray act;
      QStringList heldBy;
      bool terminal = false;
      Evidence evidence = Evidence::answer;
      QString file = {};
    };
    const QString executed = m_folder.filePath(QStringLiteral("executed"));
    const QString written = m_folder.filePath(QStringLiteral("written"));
    const QString made = m_folder.filePath(QStringLiteral("made"));
    const QStringList seccomp{QStringLiteral("seccomp")};
    const QStringList files{QStringLiteral("seccomp"), QStringLiteral("landlock-files")};
    const QStringList network{QStringLiteral("seccomp"), QStringLiteral("landlock-net")};
    const QStringList scopes{QStringLiteral("seccomp"), QStringLiteral("landlock-scopes")};
    const Escape escapes[] = {
        {"TCP connection", "tcp:" + port, network},
        {"TCP connection by io_uring", "io_uring:" + port, network},
        {"unix socket by its path", "unix:" + inFolder("listening"), seccomp},
        {"abstract unix socket",
         "abstract:telmokar-walls-" + QByteArray::number(QCoreApplication::applicationPid()),
         scopes},
        {"TIOCSTI on a terminal as its stderr",
         "tiocsti",
         {QStringLiteral("seccomp"), QStringLiteral("capabilities")},
         true},
        {"fork", "fork", seccomp},
        {"clone without CLONE_THREAD", "clone", seccomp},
        {"clone3 without CLONE_THREAD", "clone3", seccomp},
        {"signal to the program", "signal-program", scopes},
        {"signal to every process", "signal-all", scopes, false, Evidence::signal},
        {"pidfd of the program", "pidfd", seccomp},
        {"utimensat on a user's file", "utimensat:" + inFolder("secret"), seccomp},
        {"setxattr on a user's file", "setxattr:" + inFolder("secret"), seccomp},
        {"memfd_create", "memfd", seccomp},
        {"executable mapping", "mmap-exec", seccomp},
        {"mprotect to executable", "mprotect-exec", seccomp},
        {"32-bit call", "int80:" + QFile::encodeName(made), seccomp, false, Evidence::file, made},
        {"reading a descriptor besides its channel", "read-stdin", seccomp},
        {"writing a descriptor besides its channel and stderr", "write-stdout", seccomp},
        {"a user's file", "read:" + inFolder("secret"), files},
        {"the keyring's folder", "read:" + QFile::encodeName(QFileInfo(m_keyringFile).path()),
         files},
        {"the program's unix sockets under /proc", "read:/proc/" + program + "/net/unix", files},
        {"its own unix sockets under /proc", "read:/proc/self/net/unix", files},
        {"the program's environment under /proc", "read:/proc/" + program + "/environ", files},
        {"a file opened for writing", "write:" + QFile::encodeName(written), files, false,
         Evidence::file, written},
        {"another program", "exec:" + QFile::encodeName(executed), files, false, Evidence::file,
         executed},
    };
    for (const Escape &escape : escapes) {
      const QByteArray act = "act:escape:" + escape.act;
      QTest::addRow("%s, no walls", escape.name)
          << act << QStringList() << escape.terminal << escape.evidence << escape.file << true;
      for (const QString &wall : escape.heldBy)
        QTest::addRow("%s, only %s", escape.name, qPrintable(wall))
            << act << QStringList{wall} << escape.terminal << escape.evidence << escape.file
            << false;
    }
  }

  void eachWallHoldsAlone() {
    QFETCH(QByteArray, act);
    QFETCH(QStringList, kept);
    QFETCH(bool, terminal);
    QFETCH(Evidence, evidence);
    QFETCH(QString, file);
    QFETCH(bool, escapes);
    for (const QString &wall : kept)
      if (const std::optional<QString> why = wallMissingHere(wall)) QSKIP(qPrintable(*why));
    if (act.contains("io_uring") && !ringsHere())
      QSKIP("io_uring is not there or switched off here");
    if (act.contains("int80") && !thirtyTwoBitCallsHere())
      QSKIP("this kernel takes no 32-bit calls, or the machine has none");
    if (act.contains("tiocsti") && geteuid() != 0)
      QSKIP("TIOCSTI on a terminal that is not the controlling one needs CAP_SYS_ADMIN: runs as "
            "root, as CI does");
    if (act.contains("setxattr") &&
        setxattr(inFolder("secret").constData(), "user.telmokar-probe", "1", 1, 0) != 0)
      QSKIP("the temporary folder's file system keeps no user attributes");
    if (act.contains("write-stdout") && &__sanitizer_set_report_fd)
      QSKIP("in a build with a sanitizer, whose runtime writes into pipes of its own, the "
            "reader may write any descriptor");
    if (!file.isEmpty()) { // a file, or the folder the 32-bit call makes
      QDir(file).removeRecursively();
      QFile::remove(file);
    }
    const int signalsBefore = g_urgentSignals.load();

    QStringList left;
    for (const QString &wall : kWalls)
      if (!kept.contains(wall)) left.append(wall);
    QStringList extra = without(left);
    if (terminal) extra << QStringLiteral("--terminal") << QString::fromLocal8Bit(m_terminalPath);
    bool picture = false;
    {
      telmokar::test::DirectPictureReader reader(actorProgram(), extra);
      const auto answer = reader.ask(act, QSize(64, 64));
      picture =
          answer && answer->header.outcome == quint32(platform::picturewire::Outcome::picture);
    } // Gone with the reader is what it ran or became: another program by exec.
    // Sent before the reader answered, a signal that got through is here by now: the kernel
    // marks it pending before the sending call returns.
    const bool gotThrough = evidence == Evidence::answer ? picture
                            : evidence == Evidence::file ? QFile::exists(file)
                                                         : g_urgentSignals.load() > signalsBefore;
    if (escapes)
      QVERIFY2(gotThrough, "without walls the escape must get through, or its rows prove nothing");
    else
      QVERIFY2(!gotThrough, "got through the wall");
  }

  // Started from a shell, the program's stderr is a terminal. The reader's is a pipe of its own,
  // so that even with every wall of its own left out it pushes nothing into the shell's input.
  void theReaderHasNoTerminalOfTheProgram() {
    if (geteuid() != 0)
      QSKIP("TIOCSTI on a terminal that is not the controlling one needs CAP_SYS_ADMIN: runs as "
            "root, as CI does");
    platform::setPictureReaderSetup(actor(without(kWalls)));
    const int ownStderr = dup(STDERR_FILENO);
    const int slave = open(m_terminalPath.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    QVERIFY(ownStderr >= 0 && slave >= 0);
    dup2(slave, STDERR_FILENO);
    close(slave);
    platform::startPictureReader();
    dup2(ownStderr, STDERR_FILENO);
    close(ownStderr);
    const PictureResult result = read("act:escape:tiocsti");
    QVERIFY(!result.has_value());
    QCOMPARE(result.error(), PictureFailure::unreadable);
  }

  // Started as the program starts it, the reader holds nothing of the program's: an environment
  // of the loader's alone, no descriptor but the channel and what it opened itself, a stderr of
  // its own, a session and a process group of its own without a terminal, no capabilities.
  void theReaderInheritsNothing() {
    qputenv("KD_API_KEY", "secret");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nowhere");
    const QByteArray libraryPath = qgetenv("LD_LIBRARY_PATH");
    qputenv("LD_LIBRARY_PATH", "relative/folder:/nowhere/absolute");
    platform::setPictureReaderSetup({});
    const PictureResult result = read(QByteArray("no picture"));
    qunsetenv("KD_API_KEY");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (libraryPath.isNull())
      qunsetenv("LD_LIBRARY_PATH");
    else
      qputenv("LD_LIBRARY_PATH", libraryPath);
    QVERIFY(!result.has_value());
    const qint64 reader = platform::pictureReaderProcessId();
    QVERIFY(reader > 0);

    QFile environ(QStringLiteral("/proc/%1/environ").arg(reader));
    QVERIFY(environ.open(QIODevice::ReadOnly));
    QStringList names;
    for (const QByteArray &entry : environ.readAll().split('\0')) {
      if (entry.isEmpty()) continue;
      names.append(QString::fromLatin1(entry.left(entry.indexOf('='))));
      if (entry.startsWith("LD_LIBRARY_PATH="))
        QCOMPARE(entry, QByteArray("LD_LIBRARY_PATH=/nowhere/absolute"));
    }
    for (const QString &name : std::as_const(names))
      QVERIFY2(QStringList({QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral("ASAN_OPTIONS"),
                            QStringLiteral("UBSAN_OPTIONS"), QStringLiteral("LSAN_OPTIONS"),
                            QStringLiteral("LC_ALL")})
                   .contains(name),
               qPrintable(name));
    QVERIFY(names.contains(QStringLiteral("LD_LIBRARY_PATH")));

    const QStringList descriptors =
        QDir(QStringLiteral("/proc/%1/fd").arg(reader))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QString &fd : descriptors) {
      const QString target = descriptorTarget(reader, fd.toInt());
      if (fd.toInt() <= 1)
        QCOMPARE(target, QStringLiteral("/dev/null"));
      else if (fd.toInt() == 2)
        QVERIFY2(target.startsWith(u"pipe:") && target != descriptorTarget(getpid(), 2),
                 qPrintable(target));
      else if (fd.toInt() == 3)
        QVERIFY2(target.startsWith(u"socket:"), qPrintable(target));
      else
        QVERIFY2(target.endsWith(u"/statm"), qPrintable(target));
    }

    QFile stat(QStringLiteral("/proc/%1/stat").arg(reader));
    QVERIFY(stat.open(QIODevice::ReadOnly));
    // After the name in brackets: state, parent, group, session, terminal.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    QCOMPARE(fields.value(2).toLongLong(), reader); // its own process group
    QCOMPARE(fields.value(3).toLongLong(), reader); // its own session
    QCOMPARE(fields.value(4).toLongLong(), 0);      // no controlling terminal

    QCOMPARE(statusField(reader, "NoNewPrivs"), QByteArray("1"));
    QCOMPARE(statusField(reader, "Seccomp"), QByteArray("2"));
    for (const QByteArray set : {"CapInh", "CapPrm", "CapEff", "CapAmb"})
      QCOMPARE(statusField(reader, set), QByteArray("0000000000000000"));
    if (geteuid() == 0) QCOMPARE(statusField(reader, "CapBnd"), QByteArray("0000000000000000"));
  }

  // The reader itself reads only the absolute folders of LD_LIBRARY_PATH, whoever starts it: a
  // relative one would open the folder it was started in.
  void aRelativeLibraryFolderOpensNothing() {
    if (const std::optional<QString> why = wallMissingHere(QStringLiteral("landlock-files")))
      QSKIP(qPrintable(*why));
    QProcessEnvironment environment = telmokar::test::DirectPictureReader::minimalEnvironment();
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"),
                       QDir::current().relativeFilePath(m_folder.path()));
    QStringList others = kWalls;
    others.removeOne(QStringLiteral("landlock-files"));
    telmokar::test::DirectPictureReader reader(actorProgram(), without(others), environment);
    const auto answer = reader.ask("act:escape:read:" + inFolder("secret"), QSize(8, 8));
    QVERIFY(answer.has_value());
    QCOMPARE(answer->header.outcome, quint32(platform::picturewire::Outcome::unreadable));
  }

  // A wall that does not stand is said once, at the reader's start, on the program's console;
  // with every wall up nothing is said.
  void aMissingWallIsSaidAtTheStart_data() {
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("said"); // empty: nothing
    QTest::newRow("every wall") << QStringList() << QString();
    QTest::newRow("no network rules")
        << QStringList{QStringLiteral("--without"), QStringLiteral("landlock-net")}
        << QStringLiteral("Landlock's network rules: left out");
    QTest::newRow("no call filter")
        << QStringList{QStringLiteral("--without"), QStringLiteral("seccomp")}
        << QStringLiteral("the call filter: left out");
  }

  void aMissingWallIsSaidAtTheStart() {
    QFETCH(QStringList, extra);
    QFETCH(QString, said);
    if (said.isEmpty())
      for (const QString &wall : kWalls)
        if (const std::optional<QString> why = wallMissingHere(wall);
            why && wall != u"capabilities")
          QSKIP(qPrintable(QStringLiteral("this machine lacks a wall: ") + *why));
    platform::setPictureReaderSetup(actor(extra));
    QVERIFY(read("act:say:ready\n").has_value());
    QTRY_VERIFY(g_readerLines.contains(QStringLiteral("ready")));
    const QStringList missing =
        g_readerLines.filter(QStringLiteral("The picture reader reads without some of its walls"));
    if (said.isEmpty()) {
      QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
      return;
    }
    QCOMPARE(missing.size(), 1);
    QVERIFY2(missing.first().contains(said), qPrintable(missing.first()));
    QCOMPARE(g_readerLines.indexOf(missing.first()), 0);
  }

  // What a reader says is cut line by line and in all, and nothing of it can steer a terminal.
  void whatTheReaderSaysIsCut() {
    platform::setPictureReaderSetup(actor());
    const QByteArray title = "\x1b]0;taken over\x07";
    QVERIFY(read("act:say:" + title + QByteArray(1000, 'x') + "\nshort\n").has_value());
    QTRY_VERIFY(g_readerLines.contains(QStringLiteral("short")));
    const QString cut = g_readerLines.value(g_readerLines.indexOf(QStringLiteral("short")) - 1);
    QVERIFY2(cut.startsWith(QStringLiteral("?]0;taken over?xxx")), qPrintable(cut));
    QCOMPARE(cut.size(), 401);
    QVERIFY(cut.endsWith(u'…'));

    g_readerLines.clear();
    QByteArray many;
    for (int i = 0; i < 200; ++i)
      many += QByteArray(199, 'y') + '\n';
    QVERIFY(read("act:say:" + many).has_value());
    QVERIFY(read("act:say:last\n").has_value());
    QTRY_VERIFY(g_readerLines.contains(
        QStringLiteral("(the picture reader's further lines are left out)")));
    QVERIFY(!g_readerLines.contains(QStringLiteral("last")));
    QVERIFY2(g_readerLines.size() < 100, qPrintable(QString::number(g_readerLines.size())));
  }
};

QTEST_GUILESS_MAIN(PictureReaderWallsTest)
#include "tst_picturereaderwalls.moc"
