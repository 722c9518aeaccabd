// Reads hostile and ordinary pictures, each built here at run time, and prints per file whether
// it was taken or refused, the time the reading took and the peak resident memory of the process
// that decoded it: first as the reader decodes (decodePicture under the reader's allocation
// limit, into the bounds a caller asks for) in a fresh child process for each reading, then
// through the program's own reader process, which serves every file in turn, with the rise of
// this program's own peak beside it. Each file is read in several rounds after a warm-up; the
// time is their median, the peaks their largest.
#include "platform/imaging/imagedecoder.h"
#include "platform/imaging/picturereader.h"
#include "support/heicfixture.h"
#include "support/jpegfixture.h"
#include "support/jpegsampling.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace telmokar::test;

namespace {

// Runs one table of built pictures through two ways of decoding and prints a result table for
// each. For the first, the program starts itself again with --read: main then goes to readOne,
// whose single output line readInChild takes apart, so the two must agree on its format. For the
// second, readThroughReader hands the bytes over directly, without a file. Memory figures come
// from Linux's /proc, and -1 stands for a value that was not measured.
constexpr int kRounds = 15;

// Finds the first line of the process's status file that starts with the field and takes the
// number after it: "VmHWM:   51200 kB" gives 51200. The field needs its colon, since its length is
// what is cut off. Gives -1 if the file cannot be opened, as when the process is gone, or has no
// such line.
qint64 statusKilobytes(const QByteArray &field, const QString &process = QStringLiteral("self")) {
  QFile status(QStringLiteral("/proc/%1/status").arg(process));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith(field))
      return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

// The child: reads one file as the reader does and prints "taken W H" or "refused why", the
// milliseconds and the peak resident kilobytes.
int readOne(const QString &path, QSize bounds) {
  // The limit holds for the whole process, so it has to be in place before the first decoding.
  QImageReader::setAllocationLimit(platform::kReaderDecodingLimitMB);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return 2;
  // The file is read before the clock starts, so the time covers decoding alone.
  const QByteArray bytes = file.readAll();
  QElapsedTimer timer;
  timer.start();
  const auto picture = platform::decodePicture(bytes, bounds);
  const qint64 elapsed = timer.elapsed();
  if (picture)
    std::printf("taken %d %d", picture->width(), picture->height());
  else
    std::printf("refused %s",
                picture.error() == platform::DecodeRefusal::tooLarge ? "tooLarge" : "unreadable");
  // Time and peak come last on both kinds of line, as in "taken 2048 1536 310 250000" or "refused
  // tooLarge 3 60000". The peak covers the process's whole life, including Qt's start and the
  // file's bytes.
  std::printf(" %lld %lld\n", static_cast<long long>(elapsed),
              static_cast<long long>(statusKilobytes("VmHWM:")));
  // A refusal is a proper answer and also exits with 0; readInChild takes other exit codes as a
  // child that ended without one.
  return 0;
}

// Holds a recipe instead of the bytes, so that main keeps just one built picture at a time. Each
// table builds its pictures anew.
struct Kind {
  const char *name;
  std::function<QByteArray()> build;
  QSize bounds;
};

QByteArray png16(int width, int height, bool alpha) {
  // Four channels of 16 bits take 8 bytes a pixel, so 6000 × 4000 needs 192 million bytes here,
  // while the single colour compresses to a far smaller file.
  QImage picture(width, height, alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64);
  picture.fill(QColor(40, 120, 200, alpha ? 180 : 255));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  writer.write(picture);
  return bytes;
}

// A map tile as tile servers hand them out.
QByteArray mapTile() {
  QImage picture(256, 256, QImage::Format_RGB32);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      picture.setPixel(x, y, qRgb(200 + x % 40, 210 + y % 30, 190 + (x ^ y) % 50));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter(&buffer, "png").write(picture);
  return bytes;
}

HevcPicture tilePicture() {
  // Encoded on the first call and kept, as the table's entries ask for the same tile repeatedly.
  static const HevcPicture picture = hevcPicture(heicPhoto(64, 64));
  return picture;
}

// A grid of `rows` × `columns` places, all of one 64 × 64 tile whose stream carries `units`.
QByteArray gridWithUnits(int rows, int columns, const QByteArray &units) {
  HeifItem grid;
  grid.type = "grid";
  grid.declared = QSize(64 * columns, 64 * rows);
  grid.data = gridDescription(rows, columns, quint32(64 * columns), quint32(64 * rows));
  grid.inItemData = true;
  // Every place refers to item 2, so the units are stored once however large the grid is. At 2 ×
  // 170 there are 340 references; a decoder that goes through the tile for each place meets 340 ×
  // 100 000 = 34 million units.
  grid.derivedFrom = QList<quint32>(rows * columns, 2);
  HeifItem tile;
  tile.id = 2;
  tile.configuration = tilePicture().configuration;
  tile.declared = QSize(64, 64);
  // The extra units stand before the tile's own stream, so a decoder passes them before it reaches
  // the picture.
  tile.data = units + tilePicture().stream;
  return heifFile({grid, tile}, 1);
}

QByteArray single(const QByteArray &configuration, QSize declared, const QByteArray &stream) {
  HeifItem item;
  item.configuration = configuration;
  item.declared = declared;
  item.data = stream;
  return heifFile({item}, 1);
}

// A small file whose sequence parameter set codes `width` × `height` at a sampling of its own.
QByteArray coding(int chroma, quint32 width, quint32 height) {
  const HevcPicture picture = hevcPicture(heicSampled(64, 64, chroma, 8));
  // Only the configuration is changed to the large size; the stream is still that of the 64 × 64
  // picture. The coded sides are rounded up to multiples of 64, so 11500 becomes 11520 and 9400
  // becomes 9408, while the declared size stays as asked.
  return single(
      configurationCoding(picture.configuration, (width + 63) / 64 * 64, (height + 63) / 64 * 64),
      QSize(int(width), int(height)), picture.stream);
}

std::vector<Kind> kinds() {
  // The preview bounds serve a second row with the same 8160 × 6144 JPEG, so those two rows differ
  // only in the size asked for.
  const QSize photo(2048, 2048), preview(1200, 900);
  return {
      {"100 000 delimiters, 2 × 170 grid",
       [] { return gridWithUnits(2, 170, framedUnits(35, 100000)); }, photo},
      {"100 000 SEI units, 2 × 170 grid",
       [] { return gridWithUnits(2, 170, framedUnits(39, 100000)); }, photo},
      {"60 000 delimiters in hvcC",
       [] {
         // Here the delimiters sit in the configuration and the stream stays as it was, unlike the
         // rows that put them before the tile's data.
         return single(configurationWithDelimiters(tilePicture().configuration, 60000),
                       QSize(64, 64), tilePicture().stream);
       },
       photo},
      {"1 000 000 delimiters",
       [] {
         return single(tilePicture().configuration, QSize(64, 64),
                       framedUnits(35, 1000000) + tilePicture().stream);
       },
       photo},
      {"8 000 000 delimiters, 16 × 16",
       [] {
         return single(tilePicture().configuration, QSize(16, 16),
                       framedUnits(35, 8000000) + tilePicture().stream);
       },
       photo},
      {"HEIC monochrome 11 500 × 11 500", [] { return coding(0, 11500, 11500); }, photo},
      {"HEIC 8-bit 4:2:0 9 400 × 9 400", [] { return coding(1, 9400, 9400); }, photo},
      {"JPEG progressive CMYK 5792 × 5792",
       [] { return progressiveFullColourJpeg(5792, 5792, true); }, photo},
      {"JPEG progressive 4:4:4 5792 × 5792",
       [] { return progressiveFullColourJpeg(5792, 5792, false); }, photo},
      {"HEIC 10-bit 8064 × 6048 (48 MP)", [] { return heicOfTiles(8064, 6048, 512, 10); }, photo},
      {"HEIC 8-bit 8064 × 6048 (48 MP)", [] { return heicOfTiles(8064, 6048); }, photo},
      {"PNG 16-bit RGB 6000 × 4000", [] { return png16(6000, 4000, false); }, photo},
      {"PNG 16-bit RGBA 6000 × 4000", [] { return png16(6000, 4000, true); }, photo},
      {"JPEG progressive 4:4:4 6000 × 4000",
       [] { return progressiveFullColourJpeg(6000, 4000, false); }, photo},
      {"JPEG progressive CMYK 6000 × 4000",
       [] { return progressiveFullColourJpeg(6000, 4000, true); }, photo},
      {"GIF 64 × 48 on 16 384 × 2 048", [] { return gifFrameOnScreen(16384, 2048, 64, 48); },
       photo},
      {"JPEG baseline 8160 × 6144 (50 MP)", [] { return baselineJpegDeclaring(8160, 6144); },
       photo},
      {"JPEG baseline 8160 × 6144, preview", [] { return baselineJpegDeclaring(8160, 6144); },
       preview},
      {"PNG map tile 256 × 256", [] { return mapTile(); }, QSize(256, 256)},
      {"JPEG baseline 16 320 × 12 240 (200 MP)", [] { return baselineJpegDeclaring(16320, 12240); },
       photo},
  };
}

struct Reading {
  QByteArray result;
  qint64 milliseconds = -1;
  qint64 peakKilobytes = -1;
};

Reading readInChild(const QString &path, QSize bounds) {
  QProcess child;
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--read"), path, QString::number(bounds.width()),
               QString::number(bounds.height())});
  Reading reading;
  // A child that does not start, runs longer than two minutes or exits with another code than 0
  // counts as ended, with time and peak left at -1.
  if (!child.waitForFinished(120000) || child.exitCode() != 0) {
    reading.result = "ended";
    return reading;
  }
  const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
  if (fields.size() < 4) return reading;
  reading.result = fields.first() == "taken" ? "taken " + fields.at(1) + "×" + fields.at(2)
                                             : "refused (" + fields.at(1) + ")";
  // Counted from the end because a taken picture has one field more than a refused one: the time
  // is field 3 of five or field 2 of four.
  reading.milliseconds = fields.at(fields.size() - 2).toLongLong();
  reading.peakKilobytes = fields.last().toLongLong();
  return reading;
}

// Sets the process's peak resident memory to what it holds now.
bool resetPeak(const QString &process) {
  // Linux sets VmHWM back to the current resident size when 5 is written to clear_refs. QFile
  // buffers the byte, which goes out at the latest when refs is closed on return, before the
  // caller reads the status.
  QFile refs(QStringLiteral("/proc/%1/clear_refs").arg(process));
  return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

struct ReaderReading {
  QByteArray result;
  qint64 milliseconds = -1;
  qint64 readerPeakKilobytes = -1;
  qint64 programRiseKilobytes = -1;
};

ReaderReading readThroughReader(const QByteArray &bytes, QSize bounds) {
  ReaderReading reading;
  const QString reader = QString::number(platform::pictureReaderProcessId());
  // With no reader process, or if a peak cannot be reset, both memory figures stay at -1; the
  // picture is still read and timed.
  const bool measured =
      reader != QLatin1String("0") && resetPeak(reader) && resetPeak(QStringLiteral("self"));
  // Taken before the request, so the rise below counts from what this program held with the
  // picture's bytes already loaded.
  const qint64 ownStart = statusKilobytes("VmRSS:");
  QObject owner;
  QElapsedTimer timer;
  timer.start();
  auto task = platform::readPicture(platform::PictureRequest{bytes, bounds}, &owner);
  // Runs an event loop until the answer is there, so this function can return a plain value. The
  // time therefore includes the way to the reader and back.
  const platform::PictureResult result = QCoro::waitFor(task);
  reading.milliseconds = timer.elapsed();
  if (measured) {
    // Asks for the process id noted before the request; if that process has ended meanwhile, the
    // peak is -1.
    reading.readerPeakKilobytes = statusKilobytes("VmHWM:", reader);
    reading.programRiseKilobytes = statusKilobytes("VmHWM:") - ownStart;
  }
  if (result)
    reading.result =
        "taken " + QByteArray::number(result->width()) + "×" + QByteArray::number(result->height());
  else if (result.error() == platform::PictureFailure::tooLarge)
    reading.result = "refused (tooLarge)";
  else if (result.error() == platform::PictureFailure::unreadable)
    reading.result = "refused (unreadable)";
  else
    reading.result = "reader ended";
  return reading;
}

// Takes its own copy, so sorting leaves the caller's order alone. The list must not be empty; of
// 15 values it gives index 7, the true middle.
qint64 median(std::vector<qint64> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
  QGuiApplication application(argc, argv);
  const QStringList arguments = application.arguments();
  // The child's branch: program name, --read, path, width and height make five arguments. It
  // returns before any picture is built or a reader started.
  if (arguments.size() == 5 && arguments.at(1) == QLatin1String("--read"))
    return readOne(arguments.at(2), QSize(arguments.at(3).toInt(), arguments.at(4).toInt()));

  QTemporaryDir folder;
  std::printf("Reading under an allocation limit of %d MB, each file in a fresh process, "
              "%d rounds after a warm-up.\n\n",
              platform::kReaderDecodingLimitMB, kRounds);
  std::printf("%-40s %9s  %-22s %9s %10s\n", "file", "size", "result", "time", "peak");
  int index = 0;
  for (const Kind &kind : kinds()) {
    const QByteArray bytes = kind.build();
    const QString path = folder.filePath(QStringLiteral("%1.bin").arg(index++));
    QFile file(path);
    // An empty picture, a file that does not open or a short write costs only this row; the run
    // goes on with the next kind.
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
      std::printf("%-40s could not be built\n", kind.name);
      continue;
    }
    // Closing writes out the buffered rest, so the child sees the complete file.
    file.close();
    readInChild(path, kind.bounds); // warm-up
    std::vector<qint64> times;
    qint64 peak = 0;
    Reading last;
    for (int round = 0; round < kRounds; ++round) {
      last = readInChild(path, kind.bounds);
      times.push_back(last.milliseconds);
      peak = std::max(peak, last.peakKilobytes);
    }
    std::sort(times.begin(), times.end());
    std::printf("%-40s %6lld KB  %-22s %6lld ms %7lld MB\n", kind.name,
                static_cast<long long>(bytes.size() / 1024), last.result.constData(),
                static_cast<long long>(times[times.size() / 2]),
                static_cast<long long>(peak / 1024));
    // Shows each row as soon as it is done, even when the output goes to a file or pipe.
    std::fflush(stdout);
  }

  std::printf("\nThrough the program's reader process, one reader serving every file in turn:\n\n");
  std::printf("%-40s %-22s %9s %12s %14s\n", "file", "result", "time", "reader peak",
              "program rise");
  // Started after the first table, so the child processes above are measured without this reader
  // running beside them.
  platform::startPictureReader();
  for (const Kind &kind : kinds()) {
    const QByteArray bytes = kind.build();
    readThroughReader(bytes, kind.bounds); // warm-up
    std::vector<qint64> times;
    // Starting at -1 keeps an unmeasured peak apart from a real one until printing, where -1 /
    // 1024 is cut to 0 and shows as 0 MB.
    qint64 readerPeak = -1, programRise = -1;
    ReaderReading last;
    for (int round = 0; round < kRounds; ++round) {
      last = readThroughReader(bytes, kind.bounds);
      times.push_back(last.milliseconds);
      readerPeak = std::max(readerPeak, last.readerPeakKilobytes);
      programRise = std::max(programRise, last.programRiseKilobytes);
    }
    std::printf("%-40s %-22s %6lld ms %9lld MB %11lld MB\n", kind.name, last.result.constData(),
                static_cast<long long>(median(times)), static_cast<long long>(readerPeak / 1024),
                static_cast<long long>(programRise / 1024));
    std::fflush(stdout);
  }

  return 0;
}
