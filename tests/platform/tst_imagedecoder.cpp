// Pictures from the service and from the user are decoded under one pixel limit, whether Qt's
// readers or libheif decode them, and for HEIC at the size its streams code, not only the size
// the file declares.
#include "platform/imaging/heifpictures.h"
#include "platform/imaging/imagedecoder.h"
#include "support/heicfixture.h"
#include "support/jpegfixture.h"
#include "support/peakmemory.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QtTest>
#include <limits>

using namespace telmokar::test;

namespace {

QByteArray png(int width, int height) {
  QImage bild(width, height, QImage::Format_RGB32);
  bild.fill(Qt::darkGreen);
  QByteArray daten;
  QBuffer puffer(&daten);
  puffer.open(QIODevice::WriteOnly);
  QImageWriter(&puffer, "png").write(bild);
  return daten;
}

constexpr int kMax = std::numeric_limits<int>::max();

} // namespace

class ImageDecoderTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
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

  // What decoding the primary picture makes, read from the boxes: every coded picture, a grid's
  // canvas and its tiles together, an alpha plane. At 128 MB the limit is 8192 × 4096 pixels.
  void codedSizes_data() {
    QTest::addColumn<QByteArray>("heic");
    QTest::addColumn<bool>("fits");
    const QByteArray &c = m_picture.configuration;
    const auto coding = [&c](quint32 w, quint32 h) { return configurationCoding(c, w, h); };
    const QByteArray &stream = m_picture.stream;
    const QByteArray sequence = sequenceUnit(c);

    QTest::newRow("as coded") << single(c, QSize(64, 64)) << true;
    QTest::newRow("codes 8192 × 4096, the limit")
        << single(coding(8192, 4096), QSize(64, 64)) << true;
    QTest::newRow("codes 8192 × 4097") << single(coding(8192, 4097), QSize(64, 64)) << false;
    QTest::newRow("codes 8192 × 8192, declares 64 × 64") << heicCodingMoreThanDeclared() << false;
    QTest::newRow("codes the largest size") << single(coding(kMax, kMax), QSize(64, 64)) << false;
    QTest::newRow("declares more than it codes") << single(c, QSize(20000, 20000)) << true;
    QTest::newRow("its stream codes 8192 × 8192 again")
        << single(c, QSize(64, 64), framed(withCodedSize(sequence, 8192, 8192)) + stream) << false;
    QTest::newRow("its stream repeats the size")
        << single(c, QSize(64, 64), framed(sequence) + stream) << true;
    QTest::newRow("two pictures in one item") << single(c, QSize(64, 64), stream + stream) << false;
    QByteArray shortLengths = c;
    shortLengths[21] = char((quint8(c.at(21)) & ~3) | 1);
    QTest::newRow("units with two-byte lengths") << single(shortLengths, QSize(64, 64)) << false;
    QTest::newRow("no sequence parameter set")
        << single(c.left(22) + QByteArray(1, '\0'), QSize(64, 64)) << false;
    QTest::newRow("stream cut") << single(c, QSize(64, 64), stream.left(stream.size() - 1))
                                << false;

    QTest::newRow("grid of 2 × 2 tiles") << grid(2, 2, QSize(128, 128), {2, 2, 2, 2}, c) << true;
    QTest::newRow("grid of 16 000 × 16 000, declares 64 × 64") << heicGridBeyondDeclared() << false;
    QTest::newRow("grid of 8192 × 4096, the limit")
        << grid(1, 1, QSize(8192, 4096), {2}, c) << true;
    QTest::newRow("grid of 8193 × 4096") << grid(1, 1, QSize(8193, 4096), {2}, c) << false;
    QTest::newRow("grid of the largest size") << grid(1, 1, QSize(kMax, kMax), {2}, c) << false;
    QTest::newRow("grid whose tile codes 8192 × 8192")
        << grid(1, 1, QSize(64, 64), {2}, coding(8192, 8192)) << false;
    QTest::newRow("two tiles of 4096 × 4096, the limit together")
        << grid(1, 2, QSize(128, 64), {2, 2}, coding(4096, 4096)) << true;
    QTest::newRow("three tiles of 4096 × 4096")
        << grid(1, 3, QSize(192, 64), {2, 2, 2}, coding(4096, 4096)) << false;
    QTest::newRow("grid of 2 × 2 with three tiles")
        << grid(2, 2, QSize(128, 128), {2, 2, 2}, c) << false;
    QTest::newRow("grid that is its own tile") << grid(1, 1, QSize(64, 64), {1}, c) << false;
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
  // it; within the limit it decodes.
  void declaredHeicSize_data() {
    QTest::addColumn<quint32>("width");
    QTest::addColumn<quint32>("height");
    QTest::addColumn<bool>("decoded");
    QTest::newRow("32768 × 32768 (4 GiB)") << 32768u << 32768u << false;
    QTest::newRow("30 000 × 2 300, a long strip") << 30000u << 2300u << false;
    QTest::newRow("8 193 × 8 192, just above") << 8193u << 8192u << false;
    QTest::newRow("8 192 × 8 192, the limit") << 8192u << 8192u << true;
    QTest::newRow("as coded") << 64u << 48u << true;
    QTest::newRow("no width") << 0u << 48u << false;
  }
  void declaredHeicSize() {
    QFETCH(quint32, width);
    QFETCH(quint32, height);
    QFETCH(bool, decoded);
    const QByteArray echt = heicPhoto(64, 48);
    QVERIFY2(!echt.isEmpty(), "libheif could not encode the fixture");
    const QByteArray heic = mitErklaerterGroesse(echt, width, height);
    QVERIFY(!heic.isEmpty());
    QVERIFY(platform::looksLikeHeif(heic));
    // 256 MB: 8192 × 8192 pixels of four bytes.
    QImageReader::setAllocationLimit(256);
    const QImage bild = platform::decodeImage(heic);
    QCOMPARE(!bild.isNull(), decoded);
  }

  // A lowered limit holds for both decoders alike.
  void oneLimitForBothDecoders_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("decoded");
    // 1 MB: 512 × 512 pixels of four bytes.
    QTest::newRow("at the limit") << 512 << true;
    QTest::newRow("above the limit") << 513 << false;
  }
  void oneLimitForBothDecoders() {
    QFETCH(int, width);
    QFETCH(bool, decoded);
    const QByteArray heic = heicPhoto(width, 512);
    QVERIFY2(!heic.isEmpty(), "libheif could not encode the fixture");
    QImageReader::setAllocationLimit(1);
    QCOMPARE(platform::fitsPixelLimit(QSize(width, 512)), decoded);
    const QImage ausHeic = platform::decodeImage(heic);
    const QImage ausPng = platform::decodeImage(png(width, 512));
    QCOMPARE(!ausHeic.isNull(), decoded);
    QCOMPARE(!ausPng.isNull(), decoded);
    if (decoded) QCOMPARE(ausHeic.size(), QSize(width, 512));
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
                  const QByteArray &tileStream = {}) const {
    HeifItem grid;
    grid.type = "grid";
    grid.declared = canvas;
    grid.data = gridDescription(rows, columns, quint32(canvas.width()), quint32(canvas.height()));
    grid.inItemData = inItemData;
    grid.derivedFrom = tiles;
    HeifItem tile = plain(tileConfiguration);
    tile.id = 2;
    if (!tileStream.isNull()) tile.data = tileStream;
    return heifFile({grid, tile}, 1);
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
