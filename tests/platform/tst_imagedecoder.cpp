// Pictures from the service and from the user are decoded under one pixel limit, whether Qt's
// readers or libheif decode them.
#include "platform/imaging/imagedecoder.h"
#include "support/heicfixture.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QtTest>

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

} // namespace

class ImageDecoderTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void cleanup() { QImageReader::setAllocationLimit(256); }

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
    const QByteArray echt = telmokar::test::heicPhoto(64, 48);
    if (echt.isEmpty()) QSKIP("libheif has no HEVC encoder here");
    const QByteArray heic = telmokar::test::mitErklaerterGroesse(echt, width, height);
    QVERIFY(!heic.isEmpty());
    QVERIFY(platform::looksLikeHeif(heic));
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
    const QByteArray heic = telmokar::test::heicPhoto(width, 512);
    if (heic.isEmpty()) QSKIP("libheif has no HEVC encoder here");
    QImageReader::setAllocationLimit(1);
    QCOMPARE(platform::fitsPixelLimit(QSize(width, 512)), decoded);
    const QImage ausHeic = platform::decodeImage(heic);
    const QImage ausPng = platform::decodeImage(png(width, 512));
    QCOMPARE(!ausHeic.isNull(), decoded);
    QCOMPARE(!ausPng.isNull(), decoded);
    if (decoded) QCOMPARE(ausHeic.size(), QSize(width, 512));
  }
};

QTEST_GUILESS_MAIN(ImageDecoderTest)
#include "tst_imagedecoder.moc"
