// Pictures from outside are read by the program's reader processes: scaled into the bounds
// asked, refused as unreadable or too large, and a reader that crashes, hangs, stops, grows past
// its cap or breaks the exchange ends that one picture with readerEnded (after one more try
// where it did not pass its caps) while a fresh reader serves the next. A slow picture does not
// hold the others, only a few photos of a list are fetched at a time, and a reading whose owner
// goes ends as cancelled. The reader itself answers only a request with bounds, and only in the
// formats the program draws. (Its walls: tst_picturereaderwalls.)
#include "picturereaderlie.h"
#include "platform/imaging/picturereader.h"
#include "platform/imaging/picturereaderprogram.h"
#include "platform/imaging/picturereaderwire.h"
#include "support/directpicturereader.h"
#include "support/heicfixture.h"
#include "support/jpegfixture.h"
#include "support/peakmemory.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;
using platform::PictureFailure;
using platform::PictureResult;

Q_DECLARE_METATYPE(PictureFailure)
Q_DECLARE_METATYPE(QImage::Format)

namespace {

// Bounds that every picture of these tests fits in whole, where a test reads it whole.
constexpr QSize kRoomy(4096, 4096);

// Left half red, right half blue, so that a sampled pixel shows the picture came whole.
QImage halves(int width, int height, QImage::Format format = QImage::Format_RGB32) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::red);
  QPainter(&image).fillRect(width / 2, 0, width - width / 2, height, Qt::blue);
  return image.convertToFormat(format);
}

QByteArray encoded(const QImage &image, const char *format, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, quality);
  return bytes;
}

// The headers of a sequential JPEG that declares 60 000 × 60 000 pixels: the gate refuses it
// before anything is decoded.
QByteArray hugeJpeg() {
  QByteArray bytes("\xFF\xD8\xFF\xC0\x00\x11\x08\xEA\x60\xEA\x60\x03", 12);
  bytes += QByteArray("\x01\x11\x00\x02\x11\x01\x03\x11\x01", 9);
  bytes += QByteArray("\xFF\xDA\x00\x0C\x03\x01\x00\x02\x11\x03\x11\x00\x3F\x00", 14);
  return bytes + QByteArray(64, '\x55');
}

// A reading that runs on its own; the test waits for its result with a time-out.
struct Pending {
  std::shared_ptr<std::optional<PictureResult>> result =
      std::make_shared<std::optional<PictureResult>>();

  bool done() const { return result->has_value(); }
  const PictureResult &value() const { return **result; }
};

QCoro::Task<> collect(platform::PictureRequest request, QObject *owner,
                      std::shared_ptr<std::optional<PictureResult>> into) {
  *into = co_await platform::readPicture(std::move(request), owner);
}

Pending start(QByteArray bytes, QSize bounds = kRoomy, QObject *owner = nullptr) {
  Pending pending;
  collect(platform::PictureRequest{std::move(bytes), bounds}, owner, pending.result);
  return pending;
}

platform::PictureReaderSetup actorSetup(std::chrono::milliseconds timeCap = 10000ms,
                                        qint64 memoryCap = 768LL << 20) {
  platform::PictureReaderSetup setup;
  setup.program = QCoreApplication::applicationDirPath() + QStringLiteral("/picturereader_actor");
  setup.memoryCap = memoryCap;
  setup.timeCap = timeCap;
  return setup;
}

platform::PictureReaderSetup liarSetup() {
  platform::PictureReaderSetup setup;
  setup.program = QCoreApplication::applicationDirPath() + QStringLiteral("/picturereader_liar");
  return setup;
}

bool processIsGone(qint64 pid) {
  return ::kill(pid_t(pid), 0) != 0;
}

// The readers started, as the actor notes each at its start with "--start-log".
class StartLog {
public:
  QStringList arguments() const { return {QStringLiteral("--start-log"), m_path}; }
  qsizetype starts() const {
    QFile file(m_path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
  }

private:
  QTemporaryDir m_folder;
  QString m_path = m_folder.filePath(QStringLiteral("starts"));
};

// The process's largest address space so far: a picture allocated, even untouched, raises it.
qint64 addressSpacePeakMegabytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith("VmPeak:"))
      return line.mid(7).trimmed().split(' ').value(0).toLongLong() / 1024;
  return -1;
}

// An answer as the question asked for it: `width` × `height` in `format`, rows as QImage lays
// them out, and the rows after it.
PictureReaderLie trueAnswer(int width = 4, int height = 3,
                            QImage::Format format = QImage::Format_RGB32) {
  PictureReaderLie lie;
  lie.header.outcome = quint32(platform::picturewire::Outcome::picture);
  lie.header.format = format;
  lie.header.width = width;
  lie.header.height = height;
  lie.header.bytesPerLine = qint32(QImage(width, 1, format).bytesPerLine());
  lie.header.byteCount = quint64(lie.header.bytesPerLine) * quint64(height);
  lie.rowBytes = lie.header.byteCount;
  return lie;
}

QByteArray liarsRows(qsizetype count) {
  QByteArray rows(count, Qt::Uninitialized);
  for (qsizetype i = 0; i < count; ++i)
    rows[i] = char(i % 251);
  return rows;
}

QCoro::Task<> takeTurn(QObject *owner, std::shared_ptr<std::optional<platform::PictureTurn>> into) {
  *into = co_await platform::awaitPictureTurn(owner);
}

} // namespace

class PictureReaderTest : public QObject {
  Q_OBJECT

  QObject owner;

  // Reads one picture to its end.
  PictureResult read(QByteArray bytes, QSize bounds = kRoomy) {
    Pending pending = start(std::move(bytes), bounds, &owner);
    [&] { QTRY_VERIFY_WITH_TIMEOUT(pending.done(), 20000); }();
    return pending.done() ? pending.value() : std::unexpected(PictureFailure::cancelled);
  }

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // Each test starts with the program's own reader, found as the program finds it.
  void init() { platform::setPictureReaderSetup({}); }

  void readsAndScalesIntoTheBounds_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("bounds");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("alpha");
    QTest::newRow("PNG scaled down")
        << encoded(halves(640, 480), "PNG") << QSize(320, 320) << QSize(320, 240) << false;
    QTest::newRow("JPEG whole") << encoded(halves(400, 300), "JPEG", 95) << QSize(400, 300)
                                << QSize(400, 300) << false;
    QTest::newRow("never scaled up")
        << encoded(halves(64, 48), "PNG") << QSize(1000, 1000) << QSize(64, 48) << false;
    QTest::newRow("JPEG read at a reduced size")
        << encoded(halves(2048, 1536), "JPEG", 90) << QSize(256, 256) << QSize(256, 192) << false;
    // Rows of an odd width are padded; a palette comes back as plain pixels.
    QTest::newRow("palette, odd width") << encoded(halves(33, 17, QImage::Format_Indexed8), "PNG")
                                        << kRoomy << QSize(33, 17) << false;
    QTest::newRow("grey, odd width") << encoded(halves(35, 9, QImage::Format_Grayscale8), "PNG")
                                     << kRoomy << QSize(35, 9) << false;
    // Large enough that Qt scales it on threads of its own, which start behind the walls.
    QTest::newRow("PNG scaled down by Qt's threads")
        << encoded(halves(2400, 1800), "PNG") << QSize(1200, 1200) << QSize(1200, 900) << false;
    // libheif is loaded with the first HEIC, when the reader's walls already stand.
    QTest::newRow("HEIC, its library loaded behind the walls")
        << telmokar::test::heicPhoto(128, 96) << QSize(64, 64) << QSize(64, 48) << false;
    QTest::newRow("with alpha") << encoded(halves(50, 20, QImage::Format_ARGB32), "PNG") << kRoomy
                                << QSize(50, 20) << true;
  }

  void readsAndScalesIntoTheBounds() {
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, bounds);
    QFETCH(QSize, size);
    QFETCH(bool, alpha);
    if (bytes.isEmpty()) QSKIP("libheif has no HEVC encoder here");
    const PictureResult result = read(bytes, bounds);
    QVERIFY(result.has_value());
    QCOMPARE(result->size(), size);
    QCOMPARE(result->hasAlphaChannel(), alpha);
    const QColor left = result->pixelColor(1, size.height() / 2);
    const QColor right = result->pixelColor(size.width() - 2, size.height() / 2);
    if (result->isGrayscale()) {
      QVERIFY2(qAbs(left.lightness() - right.lightness()) > 20, "the two halves differ");
    } else {
      QVERIFY2(left.red() > 200 && left.blue() < 60, qPrintable(left.name()));
      QVERIFY2(right.blue() > 200 && right.red() < 60, qPrintable(right.name()));
    }
  }

  // As callers write it: the request built inside the co_await, from bytes the caller keeps.
  void aRequestBuiltInsideTheAwaitLeavesTheCallersBytesAlone() {
    const QByteArray kept = encoded(halves(30, 20), "PNG");
    const QByteArray copy(kept.constData(), kept.size());
    auto result = std::make_shared<std::optional<PictureResult>>();
    [](QByteArray bytes, QObject *owner,
       std::shared_ptr<std::optional<PictureResult>> into) -> QCoro::Task<> {
      *into = co_await platform::readPicture(platform::PictureRequest{bytes, QSize(15, 15)}, owner);
      *into = co_await platform::readPicture(platform::PictureRequest{bytes, QSize(15, 15)}, owner);
    }(kept, &owner, result);
    QTRY_VERIFY_WITH_TIMEOUT(result->has_value(), 20000);
    QVERIFY(result->value().has_value());
    QCOMPARE(result->value()->size(), QSize(15, 10));
    QCOMPARE(kept, copy);
  }

  void refusesWhatItCannotRead_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<PictureFailure>("failure");
    QTest::newRow("vector picture")
        << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\">"
                      "<circle cx=\"32\" cy=\"32\" r=\"30\"/></svg>")
        << PictureFailure::unreadable;
    QTest::newRow("JPEG whose last scan comes a thousand times more")
        << telmokar::test::withLastScanRepeated(telmokar::test::progressiveJpeg(256, 192), 1000)
        << PictureFailure::unreadable;
    QTest::newRow("no picture") << QByteArray("this is not a picture")
                                << PictureFailure::unreadable;
    QTest::newRow("nothing") << QByteArray() << PictureFailure::unreadable;
    QTest::newRow("cut off") << encoded(halves(64, 64), "PNG").left(60)
                             << PictureFailure::unreadable;
    QTest::newRow("refused by the gate") << hugeJpeg() << PictureFailure::tooLarge;
  }

  void refusesWhatItCannotRead() {
    QFETCH(QByteArray, bytes);
    QFETCH(PictureFailure, failure);
    const qint64 before = platform::pictureReaderProcessId();
    // Bounds larger than any of them, so that the gate weighs each whole.
    const PictureResult result = read(bytes, QSize(60000, 60000));
    QVERIFY(!result.has_value());
    QCOMPARE(result.error(), failure);
    // A refusal is an answer: the reader lives on and serves the next picture.
    const qint64 reader = platform::pictureReaderProcessId();
    QVERIFY(reader != 0);
    QVERIFY(before == 0 || before == reader);
    QVERIFY(read(encoded(halves(16, 16), "PNG")).has_value());
    QCOMPARE(platform::pictureReaderProcessId(), reader);
  }

  // Every request names its bounds: without, nothing is read, not even by a reader.
  void aReadingWithoutBoundsIsRefusedAtOnce_data() {
    QTest::addColumn<QSize>("bounds");
    QTest::newRow("none") << QSize();
    QTest::newRow("empty") << QSize(0, 0);
    QTest::newRow("no width") << QSize(0, 64);
    QTest::newRow("no height") << QSize(64, 0);
    QTest::newRow("negative") << QSize(-1, -1);
  }

  void aReadingWithoutBoundsIsRefusedAtOnce() {
    QFETCH(QSize, bounds);
    StartLog log;
    platform::PictureReaderSetup setup = actorSetup();
    setup.extraArguments = log.arguments();
    platform::setPictureReaderSetup(setup);
    Pending pending = start(encoded(halves(64, 48), "PNG"), bounds, &owner);
    // The refusal, too, resumes from the event loop.
    QVERIFY(!pending.done());
    QTRY_VERIFY(pending.done());
    QVERIFY(!pending.value().has_value());
    QCOMPARE(pending.value().error(), PictureFailure::unreadable);
    QCOMPARE(log.starts(), 0);
    QCOMPARE(platform::pictureReaderProcessId(), 0);
  }

  void bytesPastTheMemoryCapAreTooLarge() {
    platform::setPictureReaderSetup(actorSetup(10000ms, 1 << 20));
    const PictureResult result = read(QByteArray(2 << 20, 'x'));
    QVERIFY(!result.has_value());
    QCOMPARE(result.error(), PictureFailure::tooLarge);
  }

  // A reading refused at once waits for its resume from the event loop; an owner destroyed in
  // between must not hear the refusal.
  void anOwnerGoneBeforeTheResumeHearsNothing() {
    platform::setPictureReaderSetup(actorSetup(10000ms, 1 << 20));
    auto *gone = new QObject;
    Pending pending = start(QByteArray(2 << 20, 'x'), kRoomy, gone);
    QVERIFY(!pending.done());
    delete gone;
    QTRY_VERIFY(pending.done());
    QVERIFY(!pending.value().has_value());
    QCOMPARE(pending.value().error(), PictureFailure::cancelled);
  }

  void anEndedReaderFailsOnePictureAndAFreshOneServesTheNext_data() {
    QTest::addColumn<QByteArray>("act");
    QTest::addColumn<int>("timeCapMs");
    QTest::addColumn<qint64>("memoryCap");
    // How soon the reader must have been ended: its own watchdog acts well before the
    // program's timer would; a stopped reader is ended by that timer alone.
    QTest::addColumn<int>("withinMs");
    QTest::newRow("crash") << QByteArray("act:abort") << 10000 << (768LL << 20) << 5000;
    QTest::newRow("time cap") << QByteArray("act:hang") << 300 << (768LL << 20) << 1500;
    QTest::newRow("stopped, program's timer")
        << QByteArray("act:stop") << 300 << (768LL << 20) << 8000;
    QTest::newRow("memory cap") << QByteArray("act:grow") << 10000 << (384LL << 20) << 5000;
  }

  void anEndedReaderFailsOnePictureAndAFreshOneServesTheNext() {
    QFETCH(QByteArray, act);
    QFETCH(int, timeCapMs);
    QFETCH(qint64, memoryCap);
    QFETCH(int, withinMs);
    platform::setPictureReaderSetup(actorSetup(std::chrono::milliseconds(timeCapMs), memoryCap));
    QVERIFY(read(encoded(halves(16, 16), "PNG")).has_value());
    const qint64 first = platform::pictureReaderProcessId();

    QElapsedTimer elapsed;
    elapsed.start();
    // Read beside a picture waiting behind it, which the next reader serves.
    Pending ending = start(act, kRoomy, &owner);
    Pending behind = start(encoded(halves(40, 30), "PNG"), QSize(20, 20), &owner);
    QTRY_VERIFY_WITH_TIMEOUT(ending.done(), 20000);
    QVERIFY2(elapsed.elapsed() < withinMs, qPrintable(QString::number(elapsed.elapsed())));
    QVERIFY(!ending.value().has_value());
    QCOMPARE(ending.value().error(), PictureFailure::readerEnded);

    QTRY_VERIFY_WITH_TIMEOUT(behind.done(), 20000);
    QVERIFY(behind.value().has_value());
    QCOMPARE(behind.value()->size(), QSize(20, 15));
    const qint64 fresh = platform::pictureReaderProcessId();
    QVERIFY(fresh != 0);
    QVERIFY(fresh != first);
    QTRY_VERIFY(processIsGone(first));
  }

  // A reader that ended without passing its caps may have been ended from outside: the reading
  // is tried once more in a fresh reader before the file is blamed. Past a cap it is not.
  void howAReaderEndedDecidesAnotherTry_data() {
    QTest::addColumn<QByteArray>("act");
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<int>("timeCapMs");
    QTest::addColumn<qint64>("memoryCap");
    QTest::addColumn<bool>("read");
    QTest::addColumn<qsizetype>("starts");
    QTest::addColumn<int>("withinMs");
    const QByteArray photo = encoded(halves(40, 30), "PNG");
    QTest::newRow("killed the first time, then read")
        << QByteArray("act:killed-once:") + photo << QStringList{QStringLiteral("--kill-first")}
        << 10000 << (768LL << 20) << true << qsizetype(2) << 8000;
    QTest::newRow("killed every time") << QByteArray("act:killed") << QStringList() << 10000
                                       << (768LL << 20) << false << qsizetype(2) << 8000;
    QTest::newRow("crashed every time") << QByteArray("act:abort") << QStringList() << 10000
                                        << (768LL << 20) << false << qsizetype(2) << 8000;
    QTest::newRow("past its own memory cap") << QByteArray("act:grow") << QStringList() << 10000
                                             << (384LL << 20) << false << qsizetype(1) << 8000;
    QTest::newRow("past its own time cap") << QByteArray("act:hang") << QStringList() << 300
                                           << (768LL << 20) << false << qsizetype(1) << 8000;
    QTest::newRow("stopped, past the program's time cap")
        << QByteArray("act:stop") << QStringList() << 300 << (768LL << 20) << false << qsizetype(1)
        << 8000;
    // Its own watchdog out of the way, as a reader taken over by its file may have it: the
    // program's own look at its memory ends it, long before the time cap would.
    QTest::newRow("its watchdog off, past the program's memory cap")
        << QByteArray("act:grow-then-hang") << QStringList{QStringLiteral("--own-caps-off")}
        << 15000 << (384LL << 20) << false << qsizetype(1) << 8000;
    QTest::newRow("its watchdog off, past the program's time cap")
        << QByteArray("act:hang") << QStringList{QStringLiteral("--own-caps-off")} << 300
        << (768LL << 20) << false << qsizetype(1) << 8000;
  }

  void howAReaderEndedDecidesAnotherTry() {
    QFETCH(QByteArray, act);
    QFETCH(QStringList, switches);
    QFETCH(int, timeCapMs);
    QFETCH(qint64, memoryCap);
    QFETCH(bool, read);
    QFETCH(qsizetype, starts);
    QFETCH(int, withinMs);
    StartLog log;
    QTemporaryDir folder;
    if (switches.contains(QStringLiteral("--kill-first")))
      switches << folder.filePath(QStringLiteral("killed"));
    platform::PictureReaderSetup setup =
        actorSetup(std::chrono::milliseconds(timeCapMs), memoryCap);
    setup.extraArguments = log.arguments() + switches;
    platform::setPictureReaderSetup(setup);

    QElapsedTimer elapsed;
    elapsed.start();
    const PictureResult result = this->read(act, QSize(64, 64));
    QVERIFY2(elapsed.elapsed() < withinMs, qPrintable(QString::number(elapsed.elapsed())));
    if (read) {
      QVERIFY(result.has_value());
      QCOMPARE(result->size(), QSize(40, 30));
    } else {
      QVERIFY(!result.has_value());
      QCOMPARE(result.error(), PictureFailure::readerEnded);
    }
    QCOMPARE(log.starts(), starts);
  }

  // The program takes no more than it asked for, whatever the reader sends.
  void anAnswerPastTheBoundsEndsTheReader() {
    platform::setPictureReaderSetup(actorSetup());
    QVERIFY(read(encoded(halves(16, 16), "PNG")).has_value());
    const qint64 first = platform::pictureReaderProcessId();
    const PictureResult result = read("act:oversized", QSize(64, 64));
    QVERIFY(!result.has_value());
    QCOMPARE(result.error(), PictureFailure::readerEnded);
    QTRY_VERIFY(processIsGone(first));
    QVERIFY(read(encoded(halves(16, 16), "PNG"), QSize(64, 64)).has_value());
  }

  // An answer is taken only as its question asked for it, checked before anything is allocated:
  // anything else ends the reader (here after one more try, which lies again), and the next
  // picture is read by a fresh one.
  void anAnswerThatIsNotAsAskedEndsTheReader_data() {
    QTest::addColumn<QByteArray>("lie");
    QTest::addColumn<QSize>("bounds");
    const QSize bounds(64, 64);
    const auto changed = [](const std::function<void(PictureReaderLie &)> &change) {
      PictureReaderLie lie = trueAnswer();
      change(lie);
      return lie.request();
    };
    QTest::newRow("another question's number")
        << changed([](PictureReaderLie &l) { l.numberChange = 1; }) << bounds;
    QTest::newRow("another build's magic")
        << changed([](PictureReaderLie &l) { l.header.magic = 0x54504132; }) << bounds;
    QTest::newRow("an outcome the program does not know") << changed([](PictureReaderLie &l) {
      l.header.outcome = 7;
      l.rowBytes = 0;
    }) << bounds;
    const auto inFormat = [](QImage::Format format) {
      PictureReaderLie lie = trueAnswer(4, 3, format);
      return lie.request();
    };
    QTest::newRow("16 bits a channel") << inFormat(QImage::Format_RGBA64) << bounds;
    QTest::newRow("floating point") << inFormat(QImage::Format_RGBA32FPx4) << bounds;
    QTest::newRow("a palette") << inFormat(QImage::Format_Indexed8) << bounds;
    QTest::newRow("one bit a pixel") << inFormat(QImage::Format_Mono) << bounds;
    QTest::newRow("16 bits a pixel") << inFormat(QImage::Format_RGB16) << bounds;
    QTest::newRow("no format") << changed([](PictureReaderLie &l) {
      l.header.format = QImage::Format_Invalid;
    }) << bounds;
    QTest::newRow("a format Qt does not have")
        << changed([](PictureReaderLie &l) { l.header.format = 1000; }) << bounds;
    QTest::newRow("wider than asked") << trueAnswer(65, 3).request() << bounds;
    QTest::newRow("higher than asked") << trueAnswer(4, 65).request() << bounds;
    QTest::newRow("no width") << changed([](PictureReaderLie &l) {
      l.header.width = 0;
      l.header.bytesPerLine = 0;
      l.header.byteCount = 0;
      l.rowBytes = 0;
    }) << bounds;
    QTest::newRow("a negative height")
        << changed([](PictureReaderLie &l) { l.header.height = -3; }) << bounds;
    QTest::newRow("rows shorter than the format's") << changed([](PictureReaderLie &l) {
      l.header.bytesPerLine = 12;
      l.header.byteCount = l.rowBytes = 36;
    }) << bounds;
    QTest::newRow("rows longer than the format's") << changed([](PictureReaderLie &l) {
      l.header.bytesPerLine = 20;
      l.header.byteCount = l.rowBytes = 60;
    }) << bounds;
    QTest::newRow("a count that is not the rows'")
        << changed([](PictureReaderLie &l) { l.header.byteCount = l.rowBytes = 47; }) << bounds;
    // Had these been allocated before their rows were checked, the program would have taken a
    // gigabyte and more for them.
    QTest::newRow("more than the reader may hold") << changed([](PictureReaderLie &l) {
      l = trueAnswer(16384, 16384);
      l.rowBytes = 0;
    }) << QSize(20000, 20000);
    QTest::newRow("40 000 × 40 000 in rows of 4 bytes") << changed([](PictureReaderLie &l) {
      l = trueAnswer(40000, 40000, QImage::Format_Grayscale8);
      l.header.bytesPerLine = 4;
      l.header.byteCount = 160000;
      l.rowBytes = 0;
    }) << QSize(40000, 40000);
    QTest::newRow("rows cut off") << changed([](PictureReaderLie &l) {
      l.rowBytes -= 5;
      l.thenEnd = 1;
    }) << bounds;
  }

  void anAnswerThatIsNotAsAskedEndsTheReader() {
    QFETCH(QByteArray, lie);
    QFETCH(QSize, bounds);
    platform::setPictureReaderSetup(liarSetup());
    QVERIFY(read("picture").has_value());
    const qint64 liar = platform::pictureReaderProcessId();
    const qint64 addressSpace = addressSpacePeakMegabytes();

    const PictureResult result = read(lie, bounds);
    QVERIFY(!result.has_value());
    QCOMPARE(result.error(), PictureFailure::readerEnded);
    QVERIFY2(addressSpacePeakMegabytes() - addressSpace < 512,
             qPrintable(QString::number(addressSpacePeakMegabytes() - addressSpace)));
    QTRY_VERIFY(processIsGone(liar));
    const PictureResult next = read("picture");
    QVERIFY(next.has_value());
    QCOMPARE(next->size(), QSize(4, 3));
  }

  // The 8-bit formats the program draws are taken, with Qt's own rows for an odd width.
  void theDrawnFormatsAreTaken_data() {
    QTest::addColumn<QImage::Format>("format");
    QTest::newRow("RGB32") << QImage::Format_RGB32;
    QTest::newRow("ARGB32") << QImage::Format_ARGB32;
    QTest::newRow("ARGB32 premultiplied") << QImage::Format_ARGB32_Premultiplied;
    QTest::newRow("RGBX8888") << QImage::Format_RGBX8888;
    QTest::newRow("RGBA8888") << QImage::Format_RGBA8888;
    QTest::newRow("RGBA8888 premultiplied") << QImage::Format_RGBA8888_Premultiplied;
    QTest::newRow("RGB888") << QImage::Format_RGB888;
    QTest::newRow("BGR888") << QImage::Format_BGR888;
    QTest::newRow("grey") << QImage::Format_Grayscale8;
  }

  void theDrawnFormatsAreTaken() {
    QFETCH(QImage::Format, format);
    platform::setPictureReaderSetup(liarSetup());
    const PictureReaderLie lie = trueAnswer(33, 5, format);
    const PictureResult result = read(lie.request(), QSize(64, 64));
    QVERIFY(result.has_value());
    QCOMPARE(result->format(), format);
    QCOMPARE(result->size(), QSize(33, 5));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(result->constBits()), result->sizeInBytes()),
             liarsRows(qsizetype(lie.header.byteCount)));
  }

  // A second answer to one question comes when nothing is asked.
  void anAnswerGivenTwiceEndsTheReader() {
    platform::setPictureReaderSetup(liarSetup());
    QVERIFY(read("picture").has_value());
    const qint64 liar = platform::pictureReaderProcessId();
    PictureReaderLie twice = trueAnswer(5, 2);
    twice.answers = 2;
    const PictureResult first = read(twice.request(), QSize(64, 64));
    QVERIFY(first.has_value());
    QCOMPARE(first->size(), QSize(5, 2));
    QTRY_VERIFY(processIsGone(liar));
    const PictureResult next = read("picture");
    QVERIFY(next.has_value());
    QCOMPARE(next->size(), QSize(4, 3));
  }

  // An answer to a question not yet asked cannot carry its number, however it was guessed: the
  // question behind is read by a fresh reader instead of getting the guessed picture.
  void anAnswerSentAheadOfItsQuestionIsNotTaken() {
    platform::setPictureReaderSetup(liarSetup());
    QVERIFY(read("picture").has_value());
    const qint64 liar = platform::pictureReaderProcessId();
    Pending ahead = start("ahead", QSize(64, 64), &owner);
    Pending behind = start("picture", QSize(64, 64), &owner);
    QTRY_VERIFY_WITH_TIMEOUT(behind.done(), 20000);
    QVERIFY(ahead.done());
    QVERIFY(ahead.value().has_value());
    QCOMPARE(ahead.value()->size(), QSize(4, 3));
    QVERIFY(behind.value().has_value());
    QCOMPARE(behind.value()->size(), QSize(4, 3));
    QTRY_VERIFY(processIsGone(liar));
  }

  void quickPicturesAreServedInTurnByOneReader() {
    platform::setPictureReaderSetup(actorSetup());
    QVERIFY(read(encoded(halves(16, 16), "PNG")).has_value());
    const qint64 reader = platform::pictureReaderProcessId();
    std::vector<Pending> readings;
    for (int i = 1; i <= 6; ++i)
      readings.push_back(
          start(encoded(halves(10 * i, 8 * i), i % 2 ? "PNG" : "JPEG"), kRoomy, &owner));
    QTRY_VERIFY_WITH_TIMEOUT(readings.back().done(), 20000);
    for (int i = 1; i <= 6; ++i) {
      const Pending &pending = readings[size_t(i - 1)];
      QVERIFY(pending.done());
      QVERIFY(pending.value().has_value());
      QCOMPARE(pending.value()->size(), QSize(10 * i, 8 * i));
    }
    QCOMPARE(platform::pictureReaderProcessId(), reader);
  }

  // One slow picture does not hold the others: the next starts in another reader.
  void aPictureBehindASlowOneStartsWithinASecond() {
    platform::setPictureReaderSetup(actorSetup());
    QVERIFY(read(encoded(halves(16, 16), "PNG")).has_value());
    QObject slowOwner;
    Pending slow = start("act:hang", QSize(64, 64), &slowOwner);
    QElapsedTimer elapsed;
    elapsed.start();
    Pending behind = start(encoded(halves(40, 30), "PNG"), QSize(20, 20), &owner);
    QTRY_VERIFY_WITH_TIMEOUT(behind.done(), 20000);
    QVERIFY2(elapsed.elapsed() < 1000, qPrintable(QString::number(elapsed.elapsed())));
    QVERIFY(behind.value().has_value());
    QCOMPARE(behind.value()->size(), QSize(20, 15));
    QVERIFY(!slow.done());
  }

  // Each reader may hold its memory cap: no more than three read side by side, and a picture
  // behind three slow ones waits for one of them to end.
  void noMoreThanThreeReadersReadSideBySide() {
    StartLog log;
    platform::PictureReaderSetup setup = actorSetup(1500ms);
    setup.extraArguments = log.arguments();
    platform::setPictureReaderSetup(setup);
    QElapsedTimer elapsed;
    elapsed.start();
    std::vector<Pending> slow;
    for (int i = 0; i < 3; ++i)
      slow.push_back(start("act:hang", QSize(64, 64), &owner));
    QTRY_COMPARE_WITH_TIMEOUT(log.starts(), qsizetype(3), 10000);
    Pending behind = start(encoded(halves(40, 30), "PNG"), QSize(20, 20), &owner);
    QTRY_VERIFY_WITH_TIMEOUT(behind.done(), 20000);
    QVERIFY(behind.value().has_value());
    QVERIFY2(elapsed.elapsed() >= 1400, qPrintable(QString::number(elapsed.elapsed())));
    QVERIFY(std::any_of(slow.begin(), slow.end(), [](const Pending &p) { return p.done(); }));
  }

  void anOwnerThatGoesEndsItsReadings() {
    platform::setPictureReaderSetup(actorSetup());
    QVERIFY(read(encoded(halves(16, 16), "PNG")).has_value());
    const qint64 reader = platform::pictureReaderProcessId();

    auto hanging = std::make_unique<QObject>();
    auto waiting = std::make_unique<QObject>();
    Pending current = start("act:hang", kRoomy, hanging.get());
    Pending queued = start(encoded(halves(16, 16), "PNG"), kRoomy, waiting.get());
    Pending other = start(encoded(halves(24, 24), "PNG"), kRoomy, &owner);

    // A waiting reading leaves the queue; the coroutine resumes only after the owner's
    // destruction has returned.
    waiting.reset();
    QVERIFY(!queued.done());
    QTRY_VERIFY(queued.done());
    QCOMPARE(queued.value().error(), PictureFailure::cancelled);
    QVERIFY(!current.done());

    // The one being read ends its reader; the rest go on in a fresh one.
    hanging.reset();
    QVERIFY(!current.done());
    QTRY_VERIFY_WITH_TIMEOUT(current.done(), 5000);
    QCOMPARE(current.value().error(), PictureFailure::cancelled);
    QTRY_VERIFY(processIsGone(reader));
    QTRY_VERIFY_WITH_TIMEOUT(other.done(), 20000);
    QVERIFY(other.value().has_value());
    QCOMPARE(other.value()->size(), QSize(24, 24));
  }

  // A few turns are out at a time; one let go passes to the next waiting, from the event loop,
  // and an owner that goes while it waits takes none.
  void turnsAreFewAndPassOnInTheOrderAsked() {
    std::vector<std::unique_ptr<QObject>> owners;
    std::vector<std::shared_ptr<std::optional<platform::PictureTurn>>> turns;
    const auto ask = [&] {
      owners.push_back(std::make_unique<QObject>());
      turns.push_back(std::make_shared<std::optional<platform::PictureTurn>>());
      takeTurn(owners.back().get(), turns.back());
    };
    const auto holds = [&](std::size_t i) { return turns[i]->has_value() && bool(**turns[i]); };
    for (int i = 0; i < 6; ++i)
      ask();
    QVERIFY(holds(0) && holds(1) && holds(2));
    QVERIFY(!turns[3]->has_value() && !turns[4]->has_value() && !turns[5]->has_value());

    owners[3].reset();
    QVERIFY2(!turns[3]->has_value(), "resumed inside the owner's destruction");
    QTRY_VERIFY(turns[3]->has_value());
    QVERIFY(!holds(3));
    turns[0]->reset();
    QVERIFY(!turns[4]->has_value());
    QTRY_VERIFY(holds(4));
    QVERIFY(!turns[5]->has_value());

    // Given to an owner that went before it resumed: it passes on.
    turns[1]->reset();
    owners[5].reset();
    ask();
    QTRY_VERIFY(turns[5]->has_value());
    QVERIFY(!holds(5));
    QTRY_VERIFY(holds(6));
    turns[2]->reset();
    ask();
    QVERIFY(holds(7));
    for (auto &turn : turns)
      turn->reset();
  }

  // Whatever format a decoder gives, the reader answers in one of 8 bits a sample that the
  // program draws: a picture of 16 bits or of floating point would come at two or four times
  // its size.
  void answersComeInTheFormatsTheProgramDraws_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<bool>("alpha");
    QTest::newRow("PNG of 16 bits")
        << encoded(halves(40, 30, QImage::Format_RGBX64), "PNG") << QImage::Format_RGB32 << false;
    QTest::newRow("PNG of 16 bits with alpha")
        << encoded(halves(40, 30, QImage::Format_RGBA64), "PNG")
        << QImage::Format_ARGB32_Premultiplied << true;
    QTest::newRow("grey PNG of 16 bits")
        << encoded(halves(40, 30, QImage::Format_Grayscale16), "PNG") << QImage::Format_RGB32
        << false;
    QTest::newRow("one bit a pixel")
        << encoded(halves(40, 30, QImage::Format_Mono), "PNG") << QImage::Format_RGB32 << false;
    QTest::newRow("palette") << encoded(halves(40, 30, QImage::Format_Indexed8), "PNG")
                             << QImage::Format_RGB32 << false;
    QTest::newRow("grey of 8 bits, as it is")
        << encoded(halves(40, 30, QImage::Format_Grayscale8), "PNG") << QImage::Format_Grayscale8
        << false;
  }

  void answersComeInTheFormatsTheProgramDraws() {
    QFETCH(QByteArray, bytes);
    QFETCH(QImage::Format, format);
    QFETCH(bool, alpha);
    telmokar::test::DirectPictureReader reader(platform::pictureReaderProgram());
    const auto answer = reader.ask(bytes, QSize(64, 64));
    QVERIFY(answer.has_value());
    QCOMPARE(answer->header.outcome, quint32(platform::picturewire::Outcome::picture));
    QCOMPARE(QImage::Format(answer->header.format), format);
    QCOMPARE(QSize(answer->header.width, answer->header.height), QSize(40, 30));
    const QImage picture(reinterpret_cast<const uchar *>(answer->rows.constData()), 40, 30,
                         answer->header.bytesPerLine, format);
    QCOMPARE(picture.hasAlphaChannel(), alpha);
    // The rows are the picture's: its red half lighter than its blue half, in grey as well.
    const QColor left = picture.pixelColor(2, 15), right = picture.pixelColor(37, 15);
    QVERIFY2(qGray(left.rgb()) > qGray(right.rgb()) + 20,
             qPrintable(left.name() + u' ' + right.name()));
  }

  // A request that names no size to read at is refused, not read as "the whole picture"; the
  // reader serves the next one.
  void aRequestWithoutBoundsIsRefused_data() {
    QTest::addColumn<QSize>("bounds");
    QTest::newRow("none") << QSize(-1, -1);
    QTest::newRow("zero") << QSize(0, 0);
    QTest::newRow("no width") << QSize(0, 100);
    QTest::newRow("no height") << QSize(100, 0);
    QTest::newRow("negative width") << QSize(-5, 100);
  }

  void aRequestWithoutBoundsIsRefused() {
    QFETCH(QSize, bounds);
    telmokar::test::DirectPictureReader reader(platform::pictureReaderProgram());
    const QByteArray bytes = encoded(halves(600, 400), "PNG");
    const auto refused = reader.ask(bytes, bounds);
    QVERIFY(refused.has_value());
    QCOMPARE(refused->header.outcome, quint32(platform::picturewire::Outcome::unreadable));
    QCOMPARE(refused->header.byteCount, quint64(0));
    const auto read = reader.ask(bytes, QSize(60, 60));
    QVERIFY(read.has_value());
    QCOMPARE(QSize(read->header.width, read->header.height), QSize(60, 40));
  }

  // Stopped once its event loop has ended, the program hears its reading end as cancelled;
  // ended only with the application, the reading is not resumed inside its destructor. Either
  // way the reader goes.
  void quittingWithAReadingOutEndsItAndItsReader_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArrayList>("heard");
    QTest::newRow("stopped after the event loop")
        << QStringList{QStringLiteral("--stop")}
        << QByteArrayList{QByteArray("cancelled"), QByteArray("stopped")};
    QTest::newRow("ended with the application") << QStringList() << QByteArrayList();
  }

  void quittingWithAReadingOutEndsItAndItsReader() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArrayList, heard);
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/picturereader_quitter"),
                  arguments);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QByteArrayList lines = program.readAllStandardOutput().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    const qint64 reader = lines.value(0).toLongLong();
    QVERIFY(reader > 0);
    QCOMPARE(lines.mid(1), heard);
    QTRY_VERIFY(processIsGone(reader));
  }

  // A reader whose program went away, or closed its end, ends too instead of staying behind.
  void theReaderEndsWithItsChannel() {
    int ends[2];
    QVERIFY(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0);
    QProcess reader;
    reader.setProgram(platform::pictureReaderProgram());
    reader.setArguments({QStringLiteral("--channel"), QString::number(ends[1]),
                         QStringLiteral("--memory-cap"), QString::number(768 << 20),
                         QStringLiteral("--time-cap"), QStringLiteral("10000")});
    reader.setProcessChannelMode(QProcess::ForwardedChannels);
    reader.setChildProcessModifier([channel = ends[1]] { fcntl(channel, F_SETFD, 0); });
    // In a build with a sanitizer, whose leak check at exit the reader's walls would refuse.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) +
                           QStringLiteral(":detect_leaks=1"));
    reader.setProcessEnvironment(environment);
    reader.start();
    ::close(ends[1]);
    QVERIFY(reader.waitForStarted());
    // One picture first, so that the reader is in its stride (its watchdog waiting) when the
    // channel closes.
    const QByteArray bytes = encoded(halves(8, 8), "PNG");
    platform::picturewire::RequestHeader request;
    request.boundsWidth = 8;
    request.boundsHeight = 8;
    request.byteCount = quint64(bytes.size());
    QCOMPARE(::send(ends[0], &request, sizeof request, 0), qsizetype(sizeof request));
    QCOMPARE(::send(ends[0], bytes.constData(), size_t(bytes.size()), 0), bytes.size());
    platform::picturewire::AnswerHeader answer;
    QCOMPARE(::recv(ends[0], &answer, sizeof answer, MSG_WAITALL), qsizetype(sizeof answer));
    QCOMPARE(answer.width, 8);
    QByteArray rows(qsizetype(answer.byteCount), Qt::Uninitialized);
    QCOMPARE(::recv(ends[0], rows.data(), size_t(rows.size()), MSG_WAITALL), rows.size());
    ::close(ends[0]);
    QVERIFY(reader.waitForFinished(10000));
    QCOMPARE(reader.exitStatus(), QProcess::NormalExit);
    QCOMPARE(reader.exitCode(), 0);
  }

  // The answer's rows go straight into the picture: the program holds the picture once, not a
  // copy of the answer beside it.
  void theProgramGrowsByThePictureAlone() {
    const QByteArray bytes = encoded(halves(4000, 4000), "PNG");
    QVERIFY(read(encoded(halves(16, 16), "PNG")).has_value());
    telmokar::test::PeakMemory peak;
    if (!peak.reset()) QSKIP("the kernel does not let the peak be reset");
    const PictureResult result = read(bytes, QSize(4000, 4000));
    QVERIFY(result.has_value());
    const qint64 pictureMegabytes = result->sizeInBytes() >> 20;
    QCOMPARE(pictureMegabytes, 61);
    QVERIFY2(peak.riseMegabytes() < pictureMegabytes + 16,
             qPrintable(QString::number(peak.riseMegabytes())));
  }
};

QTEST_GUILESS_MAIN(PictureReaderTest)
#include "tst_picturereader.moc"
