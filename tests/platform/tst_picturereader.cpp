// Pictures from outside are read by the program's reader process: scaled into the bounds asked,
// refused as unreadable or too large, and a reader that crashes, hangs, stops or grows past its
// cap ends that one picture with readerEnded while a fresh reader serves the next. A reading
// whose owner goes ends as cancelled. The reader itself answers only a request with bounds, and
// only in the formats the program draws. (Its walls: tst_picturereaderwalls.)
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

bool processIsGone(qint64 pid) {
  return ::kill(pid_t(pid), 0) != 0;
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

  void picturesAreServedInTurnByOneReader() {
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

  void quittingWithAReadingOutEndsItAndItsReader() {
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationDirPath() +
                  QStringLiteral("/picturereader_quitter"));
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    const QList<QByteArray> lines = program.readAllStandardOutput().split('\n');
    const qint64 reader = lines.value(0).toLongLong();
    QVERIFY(reader > 0);
    QCOMPARE(lines.value(1), QByteArray("cancelled"));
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
    request.boundsWidth = request.boundsHeight = 8;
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
    const PictureResult result = read(bytes);
    QVERIFY(result.has_value());
    const qint64 pictureMegabytes = result->sizeInBytes() >> 20;
    QCOMPARE(pictureMegabytes, 61);
    QVERIFY2(peak.riseMegabytes() < pictureMegabytes + 16,
             qPrintable(QString::number(peak.riseMegabytes())));
  }
};

QTEST_GUILESS_MAIN(PictureReaderTest)
#include "tst_picturereader.moc"
