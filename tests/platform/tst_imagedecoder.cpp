// Pictures from the service and from the user are decoded under one pixel limit, whether Qt's
// readers or libheif decode them, and for HEIC at the size its streams code, not only the size
// the file declares.
#include "platform/imaging/heifpictures.h"
#include "platform/imaging/imagedecoder.h"
#include "platform/imaging/jpegframe.h"
#include "support/heicfixture.h"
#include "support/jpegfixture.h"
#include "support/jpegsampling.h"
#include "support/peakmemory.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>
#include <QImageWriter>
#include <QtTest>
#include <algorithm>
#include <limits>
#include <malloc.h>

using namespace telmokar::test;

namespace {

// The headers of a sequential JPEG of 640 × 480 with three full-size components, up to its
// first scan, which holds `components` of them.
QByteArray sequentialJpeg(int components) {
  QByteArray bytes("\xFF\xD8\xFF\xC0\x00\x11\x08\x01\xE0\x02\x80\x03", 12);
  bytes += QByteArray("\x01\x11\x00\x02\x11\x01\x03\x11\x01", 9);
  bytes += QByteArray("\xFF\xDA\x00", 3) + char(6 + 2 * components) + char(components);
  for (int c = 1; c <= components; ++c)
    bytes += QByteArray(1, char(c)) + QByteArray(1, '\0');
  return bytes + QByteArray("\x00\x3F\x00", 3) + QByteArray(64, '\x55');
}

QByteArray png(int width, int height) {
  QImage bild(width, height, QImage::Format_RGB32);
  bild.fill(Qt::darkGreen);
  QByteArray daten;
  QBuffer puffer(&daten);
  puffer.open(QIODevice::WriteOnly);
  QImageWriter(&puffer, "png").write(bild);
  return daten;
}

// A PNG of `width` × `height` at 16 bits a sample, written by Qt, which reads it back at
// 8 bytes a pixel.
QByteArray png16(int width, int height, bool alpha) {
  QImage bild(width, height, alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64);
  bild.fill(QColor(40, 120, 200, alpha ? 180 : 255));
  QByteArray daten;
  QBuffer puffer(&daten);
  puffer.open(QIODevice::WriteOnly);
  QImageWriter(&puffer, "png").write(bild);
  return daten;
}

quint32 crc32(const QByteArray &bytes) {
  quint32 crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= quint8(c);
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// The header of a PNG of `width` × `height` RGB pixels at `depth` bits a sample, with a few
// bytes of image data: Qt reports its size without decoding it.
QByteArray pngDeclaring(quint32 width, quint32 height, int depth) {
  const auto chunk = [](const QByteArray &type, const QByteArray &content) {
    QByteArray bytes;
    appendBig(bytes, quint64(content.size()), 4);
    bytes += type + content;
    appendBig(bytes, crc32(type + content), 4);
    return bytes;
  };
  QByteArray header;
  appendBig(header, width, 4);
  appendBig(header, height, 4);
  header.append(char(depth)).append(char(2)).append(3, '\0');
  return QByteArray("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", header) +
         chunk("IDAT", qCompress(QByteArray(64, '\0')).mid(4)) + chunk("IEND", {});
}

// The picture libheif itself decodes to RGBA.
QImage libheifPicture(const QByteArray &heic) {
  heif_context *context = heif_context_alloc();
  heif_image_handle *handle = nullptr;
  heif_image *image = nullptr;
  QImage picture;
  if (heif_context_read_from_memory_without_copy(context, heic.constData(), size_t(heic.size()),
                                                 nullptr)
              .code == heif_error_Ok &&
      heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok &&
      heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr)
              .code == heif_error_Ok) {
    int stride = 0;
    const uint8_t *data = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    picture = QImage(data, heif_image_get_width(image, heif_channel_interleaved),
                     heif_image_get_height(image, heif_channel_interleaved), stride,
                     QImage::Format_RGBA8888)
                  .copy();
  }
  if (image) heif_image_release(image);
  if (handle) heif_image_handle_release(handle);
  heif_context_free(context);
  return picture;
}

// The smallest limit in megabytes at which the gate takes the file; 0 when none up to 4 GB.
int smallestLimitTaking(const QByteArray &heic) {
  int low = 1, high = 4096;
  QImageReader::setAllocationLimit(high);
  if (!platform::heifFitsPixelLimit(heic)) return 0;
  while (low < high) {
    const int middle = (low + high) / 2;
    QImageReader::setAllocationLimit(middle);
    if (platform::heifFitsPixelLimit(heic))
      high = middle;
    else
      low = middle + 1;
  }
  return low;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr int kMax = std::numeric_limits<int>::max();

} // namespace

class ImageDecoderTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    // Large blocks come fresh from the kernel, so that a decoder's peak shows in the resident
    // memory instead of hiding in memory that an earlier test freed.
    if (!kSanitized) mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    m_defaultLimit = QImageReader::allocationLimit();
    const QByteArray heic = heicPhoto(64, 64);
    QVERIFY2(!heic.isEmpty(), "libheif could not encode the fixture");
    m_picture = hevcPicture(heic);
    QVERIFY(!m_picture.configuration.isEmpty());
    QVERIFY(!m_picture.stream.isEmpty());
  }
  void cleanup() { QImageReader::setAllocationLimit(m_defaultLimit); }

  // Crafted files are refused before anything is decoded: no large picture is ever allocated.
  // Their twins within the limit decode, so the refusal is the size's, not the file's.
  void craftedHeicRefusedBeforeDecoding_data() {
    QTest::addColumn<QByteArray>("heic");
    QTest::addColumn<QSize>("decoded"); // invalid: refused
    QTest::newRow("declares 64 × 64, codes 8192 × 8192") << heicCodingMoreThanDeclared() << QSize();
    QTest::newRow("declares 64 × 64, grid of 16 000 × 16 000")
        << heicGridBeyondDeclared() << QSize();
    QTest::newRow("as coded") << single(m_picture.configuration, QSize(64, 64)) << QSize(64, 64);
    QTest::newRow("grid of 2 × 2 tiles")
        << grid(2, 2, QSize(128, 128), {2, 2, 2, 2}, m_picture.configuration) << QSize(128, 128);
  }
  void craftedHeicRefusedBeforeDecoding() {
    QFETCH(QByteArray, heic);
    QFETCH(QSize, decoded);
    QVERIFY(!heic.isEmpty());
    QVERIFY(platform::looksLikeHeif(heic));
    QVERIFY(heic.size() < 4096);
    QCOMPARE(platform::heifFitsPixelLimit(heic), decoded.isValid());
    PeakMemory peak;
    QVERIFY2(peak.reset(), "the peak resident memory cannot be reset here");
    const QImage bild = platform::decodeImage(heic);
    const qint64 rise = peak.riseMegabytes();
    QCOMPARE(bild.isNull() ? QSize() : bild.size(), decoded);
    QVERIFY2(rise >= 0 && rise < 32, qPrintable(QStringLiteral("peak rose by %1 MB").arg(rise)));
    if (decoded.isValid()) {
      QVERIFY(isReddish(bild.pixelColor(8, 32)));
      QVERIFY(isBluish(bild.pixelColor(56, 32)));
    }
  }

  // What decoding the primary picture makes, read from the boxes: every coded picture's decoder
  // state, a grid's canvas and its places together, an alpha plane, and the conversion to RGB
  // (8-bit 4:2:0 here: 7.5 bytes a pixel). At 128 MB that is 17 895 697 pixels, such as
  // 4096 × 4368. Every unit the decoder is handed counts: one picture's, at every place.
  void codedSizes_data() {
    QTest::addColumn<QByteArray>("heic");
    QTest::addColumn<bool>("fits");
    const QByteArray &c = m_picture.configuration;
    const auto coding = [&c](quint32 w, quint32 h) { return configurationCoding(c, w, h); };
    const QByteArray &stream = m_picture.stream;
    const QByteArray sequence = sequenceUnit(c);

    QTest::newRow("as coded") << single(c, QSize(64, 64)) << true;
    QTest::newRow("codes 4096 × 4368, within")
        << single(coding(4096, 4368), QSize(4096, 4368)) << true;
    QTest::newRow("codes 4096 × 4416") << single(coding(4096, 4416), QSize(4096, 4416)) << false;
    QTest::newRow("codes the largest size")
        << single(coding(kMax, kMax), QSize(kMax, kMax)) << false;
    // The encoder codes whole blocks of 64: a picture declared smaller than its blocks is one
    // it writes; more than the blocks is a picture the file hides.
    QTest::newRow("codes its blocks, declares 40 × 24") << single(c, QSize(40, 24)) << true;
    QTest::newRow("codes 128 × 64, declares 64 × 64")
        << single(coding(128, 64), QSize(64, 64)) << false;
    QTest::newRow("codes 8192 × 4096, declares 64 × 64")
        << single(coding(8192, 4096), QSize(64, 64)) << false;
    QTest::newRow("codes 8192 × 8192, declares 64 × 64") << heicCodingMoreThanDeclared() << false;
    QTest::newRow("declares 4096 × 4368, codes 64 × 64") << single(c, QSize(4096, 4368)) << true;
    QTest::newRow("declares 4096 × 4416, codes 64 × 64") << single(c, QSize(4096, 4416)) << false;
    QTest::newRow("declares no size") << single(c, QSize()) << false;
    QTest::newRow("its stream codes 8192 × 8192 again")
        << single(c, QSize(64, 64), framed(withCodedSize(sequence, 8192, 8192)) + stream) << false;
    QTest::newRow("its stream repeats the size")
        << single(c, QSize(64, 64), framed(sequence) + stream) << true;
    QTest::newRow("two pictures in one item") << single(c, QSize(64, 64), stream + stream) << false;
    // Only an intra random access picture stands alone; a decoder makes up every picture that
    // another one refers to, at the coded size.
    QTest::newRow("a clean random access picture")
        << single(c, QSize(64, 64), withSliceType(stream, 21)) << true;
    QTest::newRow("a broken link access picture")
        << single(c, QSize(64, 64), withSliceType(stream, 16)) << true;
    QTest::newRow("a trailing picture")
        << single(c, QSize(64, 64), withSliceType(stream, 1)) << false;
    QTest::newRow("a leading picture")
        << single(c, QSize(64, 64), withSliceType(stream, 9)) << false;
    QTest::newRow("a reserved kind of picture")
        << single(c, QSize(64, 64), withSliceType(stream, 22)) << false;
    QByteArray shortLengths = c;
    shortLengths[21] = char((quint8(c.at(21)) & ~3) | 1);
    QTest::newRow("units with two-byte lengths") << single(shortLengths, QSize(64, 64)) << false;
    QTest::newRow("no sequence parameter set")
        << single(c.left(22) + QByteArray(1, '\0'), QSize(64, 64)) << false;
    QTest::newRow("stream cut") << single(c, QSize(64, 64), stream.left(stream.size() - 1))
                                << false;
    // Besides its slices, a picture carries at most 128 units, in its configuration and its
    // stream together, and at most 600 slice segments.
    const int besides = unitsBesideSlices(c, stream);
    QTest::newRow("delimiters up to 128 units")
        << single(c, QSize(64, 64), framedUnits(35, 128 - besides) + stream) << true;
    QTest::newRow("one delimiter more")
        << single(c, QSize(64, 64), framedUnits(35, 129 - besides) + stream) << false;
    QTest::newRow("messages up to 128 units")
        << single(c, QSize(64, 64), framedUnits(39, 128 - besides) + stream) << true;
    QTest::newRow("one message more")
        << single(c, QSize(64, 64), framedUnits(39, 129 - besides) + stream) << false;
    QTest::newRow("one filler unit more")
        << single(c, QSize(64, 64), framedUnits(38, 129 - besides) + stream) << false;
    QTest::newRow("delimiters in the configuration up to 128 units")
        << single(configurationWithDelimiters(c, 128 - besides), QSize(64, 64)) << true;
    QTest::newRow("one delimiter more in the configuration")
        << single(configurationWithDelimiters(c, 129 - besides), QSize(64, 64)) << false;
    QTest::newRow("60 000 delimiters in the configuration")
        << single(configurationWithDelimiters(c, 60000), QSize(64, 64)) << false;
    QTest::newRow("1 000 000 delimiters")
        << single(c, QSize(64, 64), framedUnits(35, 1000000) + stream) << false;
    QTest::newRow("600 slice segments")
        << single(c, QSize(64, 64), withFurtherSegments(stream, 599)) << true;
    QTest::newRow("601 slice segments")
        << single(c, QSize(64, 64), withFurtherSegments(stream, 600)) << false;
    // Each place hands the decoder its tile's stream again: 30 places of 400 KB of filler are
    // 12 MB, 100 places 40 MB, more than the file with 16 MB of repetition.
    QTest::newRow("a tile's filler at 30 places")
        << grid(1, 30, QSize(1920, 64), QList<quint32>(30, 2), c, true,
                framed(QByteArray("\x4c\x01", 2) + QByteArray(400000, '\xff')) + stream)
        << true;
    QTest::newRow("a tile's filler at 100 places")
        << grid(2, 50, QSize(3200, 128), QList<quint32>(100, 2), c, true,
                framed(QByteArray("\x4c\x01", 2) + QByteArray(400000, '\xff')) + stream)
        << false;

    QTest::newRow("grid of 2 × 2 tiles") << grid(2, 2, QSize(128, 128), {2, 2, 2, 2}, c) << true;
    QTest::newRow("grid of 16 000 × 16 000, declares 64 × 64") << heicGridBeyondDeclared() << false;
    QTest::newRow("grid of 4096 × 4368, within") << grid(1, 1, QSize(4096, 4368), {2}, c) << true;
    QTest::newRow("grid of 4096 × 4416") << grid(1, 1, QSize(4096, 4416), {2}, c) << false;
    QTest::newRow("grid of the largest size") << grid(1, 1, QSize(kMax, kMax), {2}, c) << false;
    QTest::newRow("grid larger than it declares")
        << grid(1, 1, QSize(128, 64), {2}, c, true, {}, QSize(64, 64)) << false;
    QTest::newRow("grid whose tile codes 8192 × 8192")
        << grid(1, 1, QSize(64, 64), {2}, coding(8192, 8192)) << false;
    // Tiles of 1024 × 1024 make a canvas of 7.9 MB each: 17 fit, 18 do not.
    QTest::newRow("17 tiles of 1024 × 1024")
        << grid(1, 17, QSize(17408, 1024), QList<quint32>(17, 2), coding(1024, 1024), true, {},
                QSize(), QSize(1024, 1024))
        << true;
    QTest::newRow("18 tiles of 1024 × 1024")
        << grid(1, 18, QSize(18432, 1024), QList<quint32>(18, 2), coding(1024, 1024), true, {},
                QSize(), QSize(1024, 1024))
        << false;
    // Tiles may reach past the canvas by less than a tile: at most twice their share of it.
    QTest::newRow("tiles reaching past the canvas")
        << grid(2, 2, QSize(65, 100), {2, 2, 2, 2}, c) << true;
    QTest::newRow("tile of twice its share") << grid(1, 1, QSize(32, 32), {2}, c) << true;
    QTest::newRow("tile of more than twice its share")
        << grid(1, 1, QSize(31, 64), {2}, c) << false;
    QTest::newRow("tiles of 4096 × 4096 on 128 × 128")
        << grid(2, 2, QSize(128, 128), {2, 2, 2, 2}, coding(4096, 4096), true, {}, QSize(),
                QSize(4096, 4096))
        << false;
    QTest::newRow("tile coded larger than it declares")
        << grid(2, 2, QSize(128, 128), {2, 2, 2, 2}, coding(4096, 4096)) << false;
    // Every place is decoded on its own, however small its tile: it counts as 512 × 512, whose
    // decoder state is 1.2 MB.
    QTest::newRow("one tile at 10 × 11 places")
        << grid(10, 11, QSize(704, 640), QList<quint32>(10 * 11, 2), c) << true;
    QTest::newRow("one tile at 8 × 14 places")
        << grid(8, 14, QSize(896, 512), QList<quint32>(8 * 14, 2), c) << false;
    QTest::newRow("one tile at 64 × 64 places")
        << grid(64, 64, QSize(4096, 4096), QList<quint32>(64 * 64, 2), c) << false;
    QTest::newRow("grid of 2 × 2 with three tiles")
        << grid(2, 2, QSize(128, 128), {2, 2, 2}, c) << false;
    QTest::newRow("grid that is its own tile") << grid(1, 1, QSize(64, 64), {1}, c) << false;
    QTest::newRow("grid whose tile is a grid") << gridOfGrid(c, "grid") << false;
    QTest::newRow("grid whose tile is an identity of a grid") << gridOfGrid(c, "iden") << false;
    QTest::newRow("tile with filler data")
        << grid(1, 2, QSize(128, 64), {2, 2}, c, true, padded()) << true;
    QTest::newRow("tiles that read the same data") << sharedTileData(c) << false;
    QTest::newRow("grid data in the media data")
        << grid(2, 2, QSize(128, 128), {2, 2, 2, 2}, c, false) << true;

    QTest::newRow("alpha plane as coded") << withAlpha(c) << true;
    QTest::newRow("alpha plane codes 8192 × 8192") << withAlpha(coding(8192, 8192)) << false;
    QTest::newRow("identity of a picture") << identity(c) << true;
    QTest::newRow("identity of 8192 × 8192") << identity(coding(8192, 8192)) << false;
    HeifItem loop;
    loop.type = "iden";
    loop.derivedFrom = {1};
    QTest::newRow("identity of itself") << heifFile({loop}, 1) << false;

    HeifItem other;
    other.type = "av01";
    other.declared = QSize(64, 64);
    other.data = stream;
    QTest::newRow("a kind not read") << heifFile({other}, 1) << false;
    QTest::newRow("primary missing") << heifFile({plain(c)}, 7) << false;
    const QByteArray whole = single(c, QSize(64, 64));
    QTest::newRow("file cut") << whole.left(whole.size() - 10) << false;
    QTest::newRow("file type only") << whole.left(24) << false;
  }
  void codedSizes() {
    QFETCH(QByteArray, heic);
    QFETCH(bool, fits);
    QVERIFY(!heic.isEmpty());
    QImageReader::setAllocationLimit(128);
    QCOMPARE(platform::heifFitsPixelLimit(heic), fits);
  }

  // A refused file tells whether a picture it needs is too large or the file itself cannot be
  // read, so that a photo beyond the limit is not named unreadable. At 128 MB.
  void refusalsTellWhy_data() {
    QTest::addColumn<QByteArray>("heic");
    QTest::addColumn<platform::HeifFit>("fit");
    const QByteArray &c = m_picture.configuration;
    const auto coding = [&c](quint32 w, quint32 h) { return configurationCoding(c, w, h); };
    const QByteArray sequence = sequenceUnit(c);
    using platform::HeifFit;
    QTest::newRow("as coded") << single(c, QSize(64, 64)) << HeifFit::fits;
    QTest::newRow("its configuration codes 8192 × 10 944")
        << single(coding(8192, 10944), QSize(8192, 10944)) << HeifFit::beyondLimit;
    QTest::newRow("its stream codes 8192 × 10 944")
        << single(c, QSize(64, 64), framed(withCodedSize(sequence, 8192, 10944)) + m_picture.stream)
        << HeifFit::beyondLimit;
    QTest::newRow("declares 8192 × 10 944")
        << single(c, QSize(8192, 10944)) << HeifFit::beyondLimit;
    QTest::newRow("grid of 8192 × 10 944")
        << grid(1, 1, QSize(8192, 10944), {2}, c) << HeifFit::beyondLimit;
    QTest::newRow("one tile at 18 × 19 places")
        << grid(18, 19, QSize(1216, 1152), QList<quint32>(18 * 19, 2), c) << HeifFit::beyondLimit;
    QTest::newRow("codes more than it declares")
        << heicCodingMoreThanDeclared() << HeifFit::unreadable;
    QTest::newRow("1 000 000 delimiters")
        << single(c, QSize(64, 64), framedUnits(35, 1000000) + m_picture.stream)
        << HeifFit::unreadable;
    QTest::newRow("a trailing picture")
        << single(c, QSize(64, 64), withSliceType(m_picture.stream, 1)) << HeifFit::unreadable;
    const QByteArray whole = single(c, QSize(64, 64));
    QTest::newRow("file cut") << whole.left(whole.size() - 10) << HeifFit::unreadable;
  }
  void refusalsTellWhy() {
    QFETCH(QByteArray, heic);
    QFETCH(platform::HeifFit, fit);
    QVERIFY(!heic.isEmpty());
    QImageReader::setAllocationLimit(128);
    QCOMPARE(platform::heifPixelFit(heic), fit);
  }

  // The limit for any size, up to the largest on both sides, without overflow.
  void pixelLimit_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("megabytes");
    QTest::addColumn<bool>("fits");
    QTest::newRow("8192 × 4096 at 128 MB") << QSize(8192, 4096) << 128 << true;
    QTest::newRow("8192 × 4097 at 128 MB") << QSize(8192, 4097) << 128 << false;
    QTest::newRow("largest × largest") << QSize(kMax, kMax) << 128 << false;
    QTest::newRow("largest × largest at the most") << QSize(kMax, kMax) << kMax << false;
    QTest::newRow("largest × 1") << QSize(kMax, 1) << 128 << false;
    QTest::newRow("no width") << QSize(0, 10) << 128 << false;
    QTest::newRow("negative") << QSize(-1, -1) << 128 << false;
    QTest::newRow("limit off") << QSize(kMax, kMax) << 0 << true;
  }
  void pixelLimit() {
    QFETCH(QSize, size);
    QFETCH(int, megabytes);
    QFETCH(bool, fits);
    QImageReader::setAllocationLimit(megabytes);
    QCOMPARE(platform::fitsPixelLimit(size), fits);
  }

  // A small HEIC whose declared size is beyond the limit is refused before libheif decodes
  // it; within the limit it decodes. At 256 MB, 35 791 394 pixels of 7.5 bytes.
  void declaredHeicSize_data() {
    QTest::addColumn<quint32>("width");
    QTest::addColumn<quint32>("height");
    QTest::addColumn<bool>("decoded");
    QTest::newRow("32768 × 32768 (1.5 GiB)") << 32768u << 32768u << false;
    QTest::newRow("16 384 × 2185, just above") << 16384u << 2185u << false;
    QTest::newRow("16 384 × 2184, within") << 16384u << 2184u << true;
    QTest::newRow("as coded") << 64u << 64u << true;
    QTest::newRow("no width") << 0u << 64u << false;
  }
  void declaredHeicSize() {
    QFETCH(quint32, width);
    QFETCH(quint32, height);
    QFETCH(bool, decoded);
    const QByteArray heic = single(m_picture.configuration, QSize(int(width), int(height)));
    QVERIFY(platform::looksLikeHeif(heic));
    QImageReader::setAllocationLimit(256);
    const QImage bild = platform::decodeImage(heic);
    QCOMPARE(!bild.isNull(), decoded);
  }

  // Each decoder counts what it holds at its peak: Qt's readers a picture of 4 bytes a pixel (8
  // for a PNG of 16 bits), a progressive JPEG its coefficients (2 bytes a sample, 1.5 samples a
  // pixel here) with its picture, libheif 7.5 bytes a pixel here. At 1 MB that is 512 × 512,
  // 256 × 512, 149 796 and 139 810 pixels.
  void eachDecoderCountsItsPicture_data() {
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<QSize>("decoded"); // invalid: refused
    QTest::newRow("PNG of 512 × 512") << png(512, 512) << QSize(512, 512);
    QTest::newRow("PNG of 513 × 512") << png(513, 512) << QSize();
    QTest::newRow("16-bit PNG of 256 × 512") << png16(256, 512, false) << QSize(256, 512);
    QTest::newRow("16-bit PNG of 257 × 512") << png16(257, 512, false) << QSize();
    QTest::newRow("progressive JPEG of 384 × 384")
        << progressiveJpegDeclaring(384, 384) << QSize(384, 384);
    QTest::newRow("progressive JPEG of 400 × 400") << progressiveJpegDeclaring(400, 400) << QSize();
    QTest::newRow("baseline JPEG of 512 × 512")
        << baselineJpegDeclaring(512, 512) << QSize(512, 512);
    QTest::newRow("HEIC of 320 × 320") << heicPhoto(320, 320) << QSize(320, 320);
    QTest::newRow("HEIC of 384 × 384") << heicPhoto(384, 384) << QSize();
  }
  void eachDecoderCountsItsPicture() {
    QFETCH(QByteArray, picture);
    QFETCH(QSize, decoded);
    QVERIFY2(!picture.isEmpty(), "the fixture could not be encoded");
    QImageReader::setAllocationLimit(1);
    const QImage bild = platform::decodeImage(picture);
    QCOMPARE(bild.isNull() ? QSize() : bild.size(), decoded);
    if (decoded.isValid() && platform::looksLikeHeif(picture)) {
      QVERIFY(isReddish(bild.pixelColor(8, 32)));
      QVERIFY(isBluish(bild.pixelColor(decoded.width() - 8, 32)));
    }
  }

  // Qt's readers decode a picture whole here: the size they check is the size they decode, so a
  // small JPEG that declares a huge progressive picture is refused without its coefficients.
  void qtReadersCheckTheDeclaredSize() {
    const QByteArray jpeg = progressiveJpegDeclaring(8193, 60000);
    QVERIFY(!jpeg.isEmpty());
    QVERIFY(jpeg.size() < 1024);
    PeakMemory peak;
    QVERIFY2(peak.reset(), "the peak resident memory cannot be reset here");
    QVERIFY(platform::decodeImage(jpeg).isNull());
    const qint64 rise = peak.riseMegabytes();
    QVERIFY2(rise >= 0 && rise < 32, qPrintable(QStringLiteral("peak rose by %1 MB").arg(rise)));
    QCOMPARE(platform::decodeImage(progressiveJpegDeclaring(16, 16)).size(), QSize(16, 16));
  }

  // What Qt's readers need, whole or reduced to 2048 on the longest side, at 128 MB: a
  // sequential JPEG decodes at the smallest eighth of it not below the reduced size, a
  // progressive one keeps 2 bytes for each of its samples (1.5 a pixel at 4:2:0, 4 in CMYK)
  // beside that picture, a GIF paints its frames onto its logical screen, a PNG of 16 bits takes
  // 8 bytes a pixel. What is read whole and then scaled is copied once more.
  void qtReading_data() {
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<bool>("reduced");
    QTest::addColumn<bool>("fits");
    const auto baseline = &baselineJpegDeclaring;
    const auto progressive = &progressiveJpegDeclaring;
    QTest::newRow("baseline 8160 × 6144, whole") << baseline(8160, 6144) << false << false;
    QTest::newRow("baseline 8160 × 6144, reduced") << baseline(8160, 6144) << true << true;
    QTest::newRow("baseline 16 320 × 12 240, reduced") << baseline(16320, 12240) << true << true;
    // Decoded at an eighth, 8188 × 8188 pixels: 256 MB.
    QTest::newRow("baseline 65 500 × 65 500, reduced") << baseline(65500, 65500) << true << false;
    // The coefficients and the picture decoded at three eighths.
    QTest::newRow("progressive 8192 × 4592, reduced") << progressive(8192, 4592) << true << true;
    QTest::newRow("progressive 8192 × 4608, reduced") << progressive(8192, 4608) << true << false;
    QTest::newRow("baseline 5000 × 5000, whole") << baseline(5000, 5000) << false << true;
    QTest::newRow("progressive 5000 × 5000, whole") << progressive(5000, 5000) << false << false;
    QTest::newRow("progressive CMYK 5792 × 5792, whole")
        << progressiveFullColourJpeg(5792, 5792, true) << false << false;
    QTest::newRow("progressive CMYK 3000 × 2000, whole")
        << progressiveFullColourJpeg(3000, 2000, true) << false << true;
    QTest::newRow("PNG 8192 × 4096, whole") << pngDeclaring(8192, 4096, 8) << false << true;
    QTest::newRow("16-bit PNG 4096 × 4096, whole") << pngDeclaring(4096, 4096, 16) << false << true;
    QTest::newRow("16-bit PNG 4096 × 4097, whole")
        << pngDeclaring(4096, 4097, 16) << false << false;
    QTest::newRow("16-bit PNG 4096 × 2048, reduced")
        << pngDeclaring(4096, 2048, 16) << true << true;
    QTest::newRow("16-bit PNG 4096 × 2049, reduced")
        << pngDeclaring(4096, 2049, 16) << true << false;
    QTest::newRow("progressive 8192 × 5472, reduced") << progressive(8192, 5472) << true << false;
    QTest::newRow("progressive 8193 × 60 000, reduced")
        << progressive(8193, 60000) << true << false;
    QTest::newRow("GIF of 1 × 1") << gifOnScreen(1, 1) << false << true;
    QTest::newRow("GIF of 1 × 1 on 8192 × 4096") << gifOnScreen(8192, 4096) << false << true;
    QTest::newRow("GIF of 1 × 1 on 8192 × 4097") << gifOnScreen(8192, 4097) << false << false;
    QTest::newRow("GIF of 1 × 1 on 8192 × 4097, reduced")
        << gifOnScreen(8192, 4097) << true << false;
    QTest::newRow("GIF of 1 × 1 on 8192 × 2048, reduced")
        << gifOnScreen(8192, 2048) << true << true;
    QTest::newRow("GIF of 1 × 1 on 8192 × 2049, reduced")
        << gifOnScreen(8192, 2049) << true << false;
    QTest::newRow("no picture") << QByteArray("kein Bild") << false << false;
  }
  void qtReading() {
    QFETCH(QByteArray, picture);
    QFETCH(bool, reduced);
    QFETCH(bool, fits);
    QVERIFY(!picture.isEmpty());
    QImageReader::setAllocationLimit(128);
    QCOMPARE(platform::qtReadingFitsLimit(picture, reduced ? QSize(2048, 1536) : QSize()), fits);
  }

  // What a JPEG's headers tell up to the first scan: its samples, and whether the decoder keeps
  // all their coefficients (progressive, or a first scan without every component).
  void jpegFrames_data() {
    QTest::addColumn<QByteArray>("jpeg");
    QTest::addColumn<qint64>("samples"); // -1: no frame
    QTest::addColumn<bool>("keepsCoefficients");
    QTest::newRow("baseline, 4:2:0")
        << baselineJpegDeclaring(4000, 3000) << qint64(4000 * 3000 * 3 / 2) << false;
    QTest::newRow("progressive, 4:2:0")
        << progressiveJpegDeclaring(4000, 3000) << qint64(4000 * 3000 * 3 / 2) << true;
    QTest::newRow("sequential, 4:4:4, one scan")
        << sequentialJpeg(3) << qint64(640 * 480 * 3) << false;
    QTest::newRow("sequential, 4:4:4, a scan for each component")
        << sequentialJpeg(1) << qint64(640 * 480 * 3) << true;
    QTest::newRow("progressive, 4:4:4")
        << progressiveFullColourJpeg(4000, 3000, false) << qint64(4000 * 3000 * 3) << true;
    QTest::newRow("progressive, CMYK")
        << progressiveFullColourJpeg(4000, 3000, true) << qint64(4000 * 3000 * 4) << true;
    QTest::newRow("no scan") << sequentialJpeg(3).left(21) << qint64(-1) << false;
    QTest::newRow("no JPEG") << png(16, 16) << qint64(-1) << false;
  }
  void jpegFrames() {
    QFETCH(QByteArray, jpeg);
    QFETCH(qint64, samples);
    QFETCH(bool, keepsCoefficients);
    const std::optional<platform::JpegFrame> frame = platform::jpegFrame(jpeg);
    QCOMPARE(frame ? frame->samples : -1, samples);
    if (frame) QCOMPARE(frame->keepsCoefficients, keepsCoefficients);
  }

  // Every scan is counted, up to the end of the picture: coded data with stuffed bytes and
  // restart markers holds no marker, and a cut file counts what it has.
  void jpegScans_data() {
    QTest::addColumn<QByteArray>("jpeg");
    QTest::addColumn<int>("scans");
    const QByteArray colour = progressiveJpeg(64, 48);
    QTest::newRow("baseline") << baselineJpegDeclaring(640, 480) << 1;
    QTest::newRow("progressive, colour") << colour << 10;
    QTest::newRow("progressive, grey") << progressiveJpeg(64, 48, true) << 6;
    QTest::newRow("last scan 1000 times more") << withLastScanRepeated(colour, 1000) << 1010;
    const QByteArray twoScans =
        sequentialJpeg(1) + QByteArray("\xFF\x00\x55\xFF\xD3\x55\xFF\xFF", 8) +
        QByteArray("\xFF\xDA\x00\x08\x01\x02\x00\x00\x3F\x00\x55\xFF\x00\xFF\xD9", 15);
    QTest::newRow("stuffed bytes and a restart marker") << twoScans << 2;
    qsizetype third = -2;
    for (int scan = 0; scan < 3; ++scan)
      third = colour.indexOf("\xFF\xDA", third + 2);
    QTest::newRow("cut in its third scan") << colour.left(third + 20) << 3;
    QTest::newRow("no JPEG") << png(16, 16) << 0;
  }
  void jpegScans() {
    QFETCH(QByteArray, jpeg);
    QFETCH(int, scans);
    QVERIFY(!jpeg.isEmpty());
    QCOMPARE(platform::jpegScanCount(jpeg), scans);
  }

  // Only the raster formats that pictures from outside come in are read; Qt's other readers,
  // the vector one among them, are never asked.
  void onlyRasterFormatsRead_data() {
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<bool>("read");
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    const auto written = [&picture](const char *format) {
      QByteArray bytes;
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      QImageWriter(&buffer, format).write(picture);
      return bytes;
    };
    QTest::newRow("JPEG") << written("jpeg") << true;
    QTest::newRow("PNG") << written("png") << true;
    QTest::newRow("BMP") << written("bmp") << true;
    QTest::newRow("GIF") << gifOnScreen(40, 30) << true;
    QTest::newRow("SVG") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" "
                                       "height=\"30\"><circle cx=\"20\" cy=\"15\" r=\"9\"/></svg>")
                         << false;
    QTest::newRow("SVG after an XML declaration")
        << QByteArray("<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" "
                      "width=\"40\" height=\"30\"/>")
        << false;
    QTest::newRow("XPM") << written("xpm") << false;
    QTest::newRow("ICO") << written("ico") << false;
    QTest::newRow("PPM") << written("ppm") << false;
  }
  void onlyRasterFormatsRead() {
    QFETCH(QByteArray, picture);
    QFETCH(bool, read);
    QVERIFY(!picture.isEmpty());
    const auto bild = platform::decodePicture(picture, QSize(100, 100));
    QCOMPARE(bild.has_value(), read);
    if (!read) QCOMPARE(bild.error(), platform::DecodeRefusal::unreadable);
    QCOMPARE(platform::decodeImage(picture).isNull(), !read);
  }

  // Of the boxes that describe the items there is one each: with two, the gate and libheif could
  // read different ones. Each second box here would pass on its own.
  void secondDescriptionBoxRefused_data() {
    QTest::addColumn<QByteArray>("box");
    QByteArray info, location, reference, primary;
    appendBig(info, 9, 2);
    appendBig(info, 0, 2);
    const QByteArray infoEntry = fullBox("infe", 2, 0, info + QByteArray("Exif\0", 5));
    QByteArray infos;
    appendBig(infos, 1, 2);
    appendBig(location, 1, 2); // one item: 9, in this file, without extents
    appendBig(location, 9, 2);
    appendBig(location, 0, 2);
    appendBig(location, 0, 2);
    appendBig(location, 0, 2);
    appendBig(reference, 9, 2);
    appendBig(reference, 1, 2);
    appendBig(reference, 1, 2);
    appendBig(primary, 1, 2);
    const QByteArray file = inItemData();
    QTest::newRow("pitm") << fullBox("pitm", 0, 0, primary);
    QTest::newRow("iinf") << fullBox("iinf", 0, 0, infos + infoEntry);
    QTest::newRow("iloc") << fullBox("iloc", 1, 0, QByteArray("\x44\0", 2) + location);
    QTest::newRow("iref") << fullBox("iref", 0, 0, box("cdsc", reference));
    // The same properties again, without associations of their own.
    const QByteArray properties = metaChild(file, "iprp");
    const qsizetype container = findBox(properties, "ipco", 8, properties.size());
    QTest::newRow("iprp") << box(
        "iprp",
        properties.mid(container, qFromBigEndian<quint32>(properties.constData() + container)));
    QTest::newRow("idat") << metaChild(file, "idat");
  }
  void secondDescriptionBoxRefused() {
    QFETCH(QByteArray, box);
    QVERIFY(box.size() > 8);
    const QByteArray file = inItemData();
    QVERIFY(platform::heifFitsPixelLimit(file));
    const QByteArray twice = withMetaChild(file, box);
    QVERIFY(twice.size() > file.size());
    QVERIFY(!platform::heifFitsPixelLimit(twice));
  }

  // An item's data that run past the end of the file are not read from the memory behind it,
  // which here holds the rest of the real picture.
  void extentPastTheEndRefused() {
    QByteArray whole = single(m_picture.configuration, QSize(64, 64));
    QVERIFY(platform::heifFitsPixelLimit(whole));
    // The media data are the last box: it is made to end 16 bytes early, the item still reads
    // to the real end.
    const qsizetype media = findBox(whole, "mdat", 0, whole.size());
    QVERIFY(media > 0);
    qToBigEndian<quint32>(quint32(whole.size() - media - 16), whole.data() + media);
    const QByteArray cut = QByteArray::fromRawData(whole.constData(), whole.size() - 16);
    QVERIFY(!platform::heifFitsPixelLimit(cut));
    QVERIFY(platform::decodeImage(cut).isNull());
  }

  // A canvas of the allowed pixels in an extreme shape, one tile wide: libheif's own limit of
  // 32 767 on each side refuses it before it allocates the canvas.
  void extremeShapesRefused_data() {
    QTest::addColumn<QSize>("canvas");
    QTest::addColumn<bool>("decoded");
    QTest::newRow("32 767 × 64") << QSize(32767, 64) << true;
    QTest::newRow("1 048 576 × 16") << QSize(1048576, 16) << false;
    QTest::newRow("4 194 304 × 4") << QSize(4194304, 4) << false;
    QTest::newRow("16 777 216 × 1") << QSize(16777216, 1) << false;
  }
  void extremeShapesRefused() {
    QFETCH(QSize, canvas);
    QFETCH(bool, decoded);
    QImageReader::setAllocationLimit(128);
    // The tile declares what its place holds and codes a block of 64 × 64.
    const QByteArray heic = grid(1, 1, canvas, {2}, m_picture.configuration, true, {}, QSize(),
                                 QSize(64, std::min(64, canvas.height())));
    QVERIFY(heic.size() < 1024);
    QVERIFY(platform::heifFitsPixelLimit(heic));
    PeakMemory peak;
    QVERIFY2(peak.reset(), "the peak resident memory cannot be reset here");
    QElapsedTimer timer;
    timer.start();
    const QImage bild = platform::decodeImage(heic);
    const qint64 rise = peak.riseMegabytes();
    QCOMPARE(bild.isNull() ? QSize() : bild.size(), decoded ? canvas : QSize());
    QVERIFY2(rise >= 0 && rise < 48, qPrintable(QStringLiteral("peak rose by %1 MB").arg(rise)));
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
  }

  // A grid decodes a tile for every place: a picture of small tiles of their own decodes, one
  // tile named at thousands of places is refused before libheif starts on them. At the
  // reader's limit.
  void placesOfTiles_data() {
    QTest::addColumn<QByteArray>("heic");
    QTest::addColumn<bool>("decoded");
    QTest::newRow("16 × 16 tiles of 64 × 64") << heicOfTiles(1024, 1024, 64) << true;
    QTest::newRow("one tile at 64 × 64 places")
        << grid(64, 64, QSize(4096, 4096), QList<quint32>(64 * 64, 2), m_picture.configuration)
        << false;
  }
  void placesOfTiles() {
    QFETCH(QByteArray, heic);
    QFETCH(bool, decoded);
    QVERIFY(!heic.isEmpty());
    QImageReader::setAllocationLimit(platform::kReaderDecodingLimitMB);
    QElapsedTimer timer;
    timer.start();
    const QImage bild = platform::decodeImage(heic);
    QCOMPARE(!bild.isNull(), decoded);
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
  }

  // Pictures of more than 8 bits are converted from libheif's planar RGB picture here: the
  // colours are libheif's own, for every sampling, with alpha.
  void deepHeicConvertedAsLibheifDoes_data() {
    QTest::addColumn<QByteArray>("heic");
    QTest::newRow("monochrome, 10 bits") << heicSampled(128, 96, 0, 10);
    QTest::newRow("4:2:0, 10 bits") << heicSampled(128, 96, 1, 10);
    QTest::newRow("4:2:2, 10 bits") << heicSampled(128, 96, 2, 10);
    QTest::newRow("4:4:4, 10 bits") << heicSampled(128, 96, 3, 10);
    QTest::newRow("4:2:0, 12 bits") << heicSampled(128, 96, 1, 12);
    QTest::newRow("4:2:0, 10 bits, with alpha") << heicSampled(128, 96, 1, 10, true);
    QTest::newRow("grid of 4:2:0, 10 bits") << heicOfTiles(192, 128, 64, 10);
  }
  void deepHeicConvertedAsLibheifDoes() {
    QFETCH(QByteArray, heic);
    QVERIFY2(!heic.isEmpty(), "libheif could not encode the fixture");
    const QImage theirs = libheifPicture(heic);
    QVERIFY(!theirs.isNull());
    const QImage ours = platform::decodeImage(heic);
    QCOMPARE(ours.size(), theirs.size());
    QCOMPARE(ours.hasAlphaChannel(),
             theirs.convertToFormat(QImage::Format_ARGB32).pixel(0, 0) >> 24 != 255);
    // Compared as premultiplied pixels, the form a picture with alpha comes back in.
    const QImage reference = theirs.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int worst = 0;
    for (int y = 0; y < ours.height(); ++y)
      for (int x = 0; x < ours.width(); ++x) {
        const QRgb a = ours.pixel(x, y), b = reference.pixel(x, y);
        worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
      }
    QVERIFY2(worst <= 1, qPrintable(QStringLiteral("differs by %1").arg(worst)));
  }

  // What the gate counts for a HEIC is not less than what decoding it really takes, for every
  // sampling and depth, single pictures and grids.
  void heicCountedAsAllocated_data() {
    QTest::addColumn<QByteArray>("heic");
    const char *names[] = {"monochrome", "4:2:0", "4:2:2", "4:4:4"};
    for (const int bits : {8, 10})
      for (int chroma = 0; chroma < 4; ++chroma)
        QTest::addRow("%s, %d bits", names[chroma], bits) << heicSampled(2048, 2048, chroma, bits);
    QTest::newRow("grid, 8 bits") << heicOfTiles(3072, 2048);
    QTest::newRow("grid, 10 bits") << heicOfTiles(3072, 2048, 512, 10);
  }
  void heicCountedAsAllocated() {
    QFETCH(QByteArray, heic);
    QVERIFY2(!heic.isEmpty(), "libheif could not encode the fixture");
    if (kSanitized) QSKIP("the sanitizer's own allocations hide what the decoder holds");
    const int counted = smallestLimitTaking(heic);
    QVERIFY(counted > 0);
    QImageReader::setAllocationLimit(counted);
    PeakMemory peak;
    QVERIFY2(peak.reset(), "the peak resident memory cannot be reset here");
    const QImage bild = platform::decodeImage(heic);
    const qint64 rise = peak.riseMegabytes();
    QVERIFY(!bild.isNull());
    QVERIFY2(rise <= counted,
             qPrintable(QStringLiteral("counted %1 MB, rose by %2 MB").arg(counted).arg(rise)));
  }

  // Files as phones, cameras and photo editors write them are taken at the reader's limit into
  // a damage photo's and a preview's bounds, and the decoding stays below 600 MB.
  void ordinaryFilesTaken_data() {
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<QSize>("bounds");
    QTest::addColumn<QSize>("taken");
    const QSize photo(2048, 2048), preview(1200, 900);
    QTest::newRow("HEIC 10-bit 8064 × 6048")
        << heicOfTiles(8064, 6048, 512, 10) << photo << QSize(2048, 1536);
    QTest::newRow("PNG 16-bit RGB 6000 × 4000")
        << png16(6000, 4000, false) << photo << QSize(2048, 1365);
    QTest::newRow("PNG 16-bit RGBA 6000 × 4000")
        << png16(6000, 4000, true) << preview << QSize(1200, 800);
    QTest::newRow("JPEG progressive 4:4:4 6000 × 4000")
        << progressiveFullColourJpeg(6000, 4000, false) << photo << QSize(2048, 1365);
    QTest::newRow("JPEG progressive CMYK 6000 × 4000")
        << progressiveFullColourJpeg(6000, 4000, true) << photo << QSize(2048, 1365);
    QTest::newRow("GIF 64 × 48 on 16 384 × 2048")
        << gifFrameOnScreen(16384, 2048, 64, 48) << photo << QSize(2048, 256);
    QTest::newRow("GIF 64 × 48 on 16 384 × 2048, preview")
        << gifFrameOnScreen(16384, 2048, 64, 48) << preview << QSize(1200, 150);
    // Qt reports this one as 16 384 × 100.
    QTest::newRow("GIF 4000 × 100 on 16 384 × 2048")
        << gifFrameOnScreen(16384, 2048, 4000, 100) << photo << QSize(2048, 256);
    QTest::newRow("JPEG baseline 8160 × 6144")
        << baselineJpegDeclaring(8160, 6144) << photo << QSize(2048, 1542);
    QTest::newRow("JPEG baseline 8160 × 6144, preview")
        << baselineJpegDeclaring(8160, 6144) << preview << QSize(1195, 900);
    QTest::newRow("JPEG baseline 16 320 × 12 240")
        << baselineJpegDeclaring(16320, 12240) << photo << QSize(2048, 1536);
    QTest::newRow("JPEG progressive of as many scans as the limit")
        << withLastScanRepeated(progressiveJpeg(512, 384), platform::kJpegScanLimit - 10) << photo
        << QSize(512, 384);
  }
  void ordinaryFilesTaken() {
    QFETCH(QByteArray, picture);
    QFETCH(QSize, bounds);
    QFETCH(QSize, taken);
    QVERIFY2(!picture.isEmpty(), "the fixture could not be encoded");
    QImageReader::setAllocationLimit(platform::kReaderDecodingLimitMB);
    PeakMemory peak;
    QVERIFY2(peak.reset(), "the peak resident memory cannot be reset here");
    const auto bild = platform::decodePicture(picture, bounds);
    const qint64 rise = peak.riseMegabytes();
    QVERIFY2(bild.has_value(), "refused");
    QCOMPARE(bild->size(), taken);
    if (!kSanitized)
      QVERIFY2(rise < 600, qPrintable(QStringLiteral("peak rose by %1 MB").arg(rise)));
  }

  // Small files that would hold the reader for seconds or take hundreds of megabytes are refused
  // by the gate before anything is decoded, at the reader's limit.
  void hostileFilesRefused_data() {
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<platform::DecodeRefusal>("refusal");
    using platform::DecodeRefusal;
    const QByteArray &c = m_picture.configuration;
    const QByteArray &stream = m_picture.stream;
    QTest::newRow("100 000 delimiters at 2 × 170 places")
        << grid(2, 170, QSize(10880, 128), QList<quint32>(340, 2), c, true,
                framedUnits(35, 100000) + stream)
        << DecodeRefusal::unreadable;
    QTest::newRow("100 000 messages at 2 × 170 places")
        << grid(2, 170, QSize(10880, 128), QList<quint32>(340, 2), c, true,
                framedUnits(39, 100000) + stream)
        << DecodeRefusal::unreadable;
    QTest::newRow("60 000 delimiters in the configuration")
        << single(configurationWithDelimiters(c, 60000), QSize(64, 64))
        << DecodeRefusal::unreadable;
    QTest::newRow("1 000 000 delimiters")
        << single(c, QSize(64, 64), framedUnits(35, 1000000) + stream) << DecodeRefusal::unreadable;
    QTest::newRow("8 000 000 delimiters before 16 × 16")
        << single(c, QSize(16, 16), framedUnits(35, 8000000) + stream) << DecodeRefusal::unreadable;
    // One tile with a hundred delimiters at 200 places hands the decoder 20 000 units.
    QTest::newRow("100 delimiters at 200 places")
        << grid(10, 20, QSize(1280, 640), QList<quint32>(200, 2), c, true,
                framedUnits(35, 100) + stream)
        << DecodeRefusal::unreadable;
    const HevcPicture mono = hevcPicture(heicSampled(64, 64, 0, 8));
    QTest::newRow("monochrome 11 500 × 11 500")
        << single(configurationCoding(mono.configuration, 11520, 11520), QSize(11500, 11500),
                  mono.stream)
        << DecodeRefusal::tooLarge;
    QTest::newRow("4:2:0 9400 × 9400")
        << single(configurationCoding(c, 9408, 9408), QSize(9400, 9400)) << DecodeRefusal::tooLarge;
    // Each scan is a pass over every block of the picture.
    QTest::newRow("progressive JPEG, its last scan 1000 times more")
        << withLastScanRepeated(progressiveJpeg(512, 384), 1000) << DecodeRefusal::unreadable;
    QTest::newRow("progressive JPEG, one scan past the limit")
        << withLastScanRepeated(progressiveJpeg(512, 384), platform::kJpegScanLimit - 9)
        << DecodeRefusal::unreadable;
  }
  void hostileFilesRefused() {
    QFETCH(QByteArray, picture);
    QFETCH(platform::DecodeRefusal, refusal);
    QVERIFY(!picture.isEmpty());
    QImageReader::setAllocationLimit(platform::kReaderDecodingLimitMB);
    PeakMemory peak;
    QVERIFY2(peak.reset(), "the peak resident memory cannot be reset here");
    QElapsedTimer timer;
    timer.start();
    const auto bild = platform::decodePicture(picture, QSize(2048, 2048));
    const qint64 rise = peak.riseMegabytes();
    qDebug("refused in %lld ms, peak rose by %lld MB", timer.elapsed(), rise);
    QVERIFY(!bild.has_value());
    QCOMPARE(bild.error(), refusal);
    QVERIFY(platform::decodeImage(picture).isNull());
  }

  // Fewer places of the same tile with its hundred delimiters pass: it is the sum that counts.
  void unitsAtEveryPlaceCounted() {
    QImageReader::setAllocationLimit(platform::kReaderDecodingLimitMB);
    const QByteArray withUnits = framedUnits(35, 100) + m_picture.stream;
    QVERIFY(platform::heifFitsPixelLimit(grid(10, 10, QSize(640, 640), QList<quint32>(100, 2),
                                              m_picture.configuration, true, withUnits)));
    QVERIFY(!platform::heifFitsPixelLimit(grid(10, 20, QSize(1280, 640), QList<quint32>(200, 2),
                                               m_picture.configuration, true, withUnits)));
  }

private:
  HeifItem plain(const QByteArray &configuration) const {
    HeifItem item;
    item.configuration = configuration;
    item.declared = QSize(64, 64);
    item.data = m_picture.stream;
    return item;
  }

  QByteArray single(const QByteArray &configuration, QSize declared,
                    const QByteArray &stream = {}) const {
    HeifItem item = plain(configuration);
    item.declared = declared;
    if (!stream.isNull()) item.data = stream;
    return heifFile({item}, 1);
  }

  // A grid item 1 of rows × columns on a canvas, its tiles from item 2.
  QByteArray grid(int rows, int columns, QSize canvas, const QList<quint32> &tiles,
                  const QByteArray &tileConfiguration, bool inItemData = true,
                  const QByteArray &tileStream = {}, QSize declared = {},
                  QSize tileDeclared = QSize(64, 64)) const {
    HeifItem grid;
    grid.type = "grid";
    grid.declared = declared.isValid() ? declared : canvas;
    grid.data = gridDescription(rows, columns, quint32(canvas.width()), quint32(canvas.height()));
    grid.inItemData = inItemData;
    grid.derivedFrom = tiles;
    HeifItem tile = plain(tileConfiguration);
    tile.id = 2;
    tile.declared = tileDeclared;
    if (!tileStream.isNull()) tile.data = tileStream;
    return heifFile({grid, tile}, 1);
  }

  // A grid of 1 × 2 places whose tile is a grid of 2 × 1 tiles, directly or through an identity
  // (`through` "iden").
  QByteArray gridOfGrid(const QByteArray &configuration, const QByteArray &through) const {
    HeifItem outer;
    outer.type = "grid";
    outer.declared = QSize(256, 128);
    outer.data = gridDescription(1, 2, 256, 128);
    outer.inItemData = true;
    outer.derivedFrom = {2, 2};
    HeifItem inner = outer;
    inner.id = through == "iden" ? 4 : 2;
    inner.declared = QSize(128, 128);
    inner.data = gridDescription(2, 1, 128, 128);
    inner.derivedFrom = {3, 3};
    HeifItem tile = plain(configuration);
    tile.id = 3;
    QList<HeifItem> items{outer, inner, tile};
    if (through == "iden") {
      HeifItem identity;
      identity.id = 2;
      identity.type = "iden";
      identity.declared = QSize(128, 128);
      identity.derivedFrom = {4};
      items.append(identity);
    }
    return heifFile(items, 1);
  }

  // An identity of the picture, the picture's data in the description's own "idat" box.
  QByteArray inItemData() const {
    HeifItem identity;
    identity.type = "iden";
    identity.declared = QSize(64, 64);
    identity.derivedFrom = {2};
    HeifItem source = plain(m_picture.configuration);
    source.id = 2;
    source.inItemData = true;
    return heifFile({identity, source}, 1);
  }

  // The picture's stream with 4 000 bytes of filler data in front.
  QByteArray padded() const {
    QByteArray filler("\x4c\x01", 2);
    filler += QByteArray(4000, '\xff');
    return framed(filler) + m_picture.stream;
  }

  // Two tiles as two items that both point at the one coded picture, which is most of the file.
  QByteArray sharedTileData(const QByteArray &configuration) const {
    HeifItem grid;
    grid.type = "grid";
    grid.declared = QSize(128, 64);
    grid.data = gridDescription(1, 2, 128, 64);
    grid.inItemData = true;
    grid.derivedFrom = {2, 3};
    HeifItem first = plain(configuration);
    first.id = 2;
    first.data = padded();
    HeifItem second = first;
    second.id = 3;
    second.dataOf = 2;
    return heifFile({grid, first, second}, 1);
  }

  QByteArray withAlpha(const QByteArray &alphaConfiguration) const {
    HeifItem alpha = plain(alphaConfiguration);
    alpha.id = 3;
    alpha.alphaOf = 1;
    return heifFile({plain(m_picture.configuration), alpha}, 1);
  }

  QByteArray identity(const QByteArray &sourceConfiguration) const {
    HeifItem identity;
    identity.type = "iden";
    identity.declared = QSize(64, 64);
    identity.derivedFrom = {2};
    HeifItem source = plain(sourceConfiguration);
    source.id = 2;
    return heifFile({identity, source}, 1);
  }

  int m_defaultLimit = 0;
  HevcPicture m_picture;
};

QTEST_GUILESS_MAIN(ImageDecoderTest)
#include "tst_imagedecoder.moc"
