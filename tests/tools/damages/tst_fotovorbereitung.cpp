// Damage photos are re-encoded from their pixels: bounded size, upright, no metadata.
#include "platform/imaging/imagedecoder.h"
#include "support/heicfixture.h"
#include "support/jpegfixture.h"
#include "support/peakmemory.h"
#include "support/picturereaders.h"
#include "tools/damages/fotovorbereitung.h"

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtEndian>
#include <QtTest>

namespace {

QByteArray kodiert(const QImage &bild, const char *format, const QString &kommentar = {}) {
  QByteArray daten;
  QBuffer puffer(&daten);
  puffer.open(QIODevice::WriteOnly);
  QImageWriter schreiber(&puffer, format);
  if (!kommentar.isEmpty()) schreiber.setText(QStringLiteral("Comment"), kommentar);
  schreiber.write(bild);
  return daten;
}

// Left half red, right half blue.
QImage zweifarbig(int breite, int hoehe) {
  QImage bild(breite, hoehe, QImage::Format_RGB32);
  QPainter maler(&bild);
  maler.fillRect(0, 0, breite / 2, hoehe, Qt::red);
  maler.fillRect(breite / 2, 0, breite - breite / 2, hoehe, Qt::blue);
  return bild;
}

void u16(QByteArray &b, quint16 v) {
  b.append(char(v >> 8)).append(char(v & 0xff));
}
void u32(QByteArray &b, quint32 v) {
  u16(b, quint16(v >> 16));
  u16(b, quint16(v & 0xffff));
}

// An EXIF block (big-endian TIFF) with an orientation and a GPS position: latitude "N".
QByteArray exifSegment(quint16 orientierung) {
  QByteArray tiff("MM\0*", 4);
  u32(tiff, 8);
  u16(tiff, 2);      // IFD0 with two entries
  u16(tiff, 0x0112); // Orientation
  u16(tiff, 3);      // SHORT
  u32(tiff, 1);
  u16(tiff, orientierung);
  u16(tiff, 0);
  u16(tiff, 0x8825); // GPS IFD pointer
  u16(tiff, 4);      // LONG
  u32(tiff, 1);
  u32(tiff, 8 + 2 + 2 * 12 + 4); // right after IFD0
  u32(tiff, 0);                  // no next IFD
  u16(tiff, 1);                  // GPS IFD with one entry
  u16(tiff, 0x0001);             // GPSLatitudeRef
  u16(tiff, 2);                  // ASCII
  u32(tiff, 2);
  tiff.append("N\0\0\0", 4);
  u32(tiff, 0);
  QByteArray inhalt = QByteArray("Exif\0\0", 6) + tiff;
  QByteArray segment("\xFF\xE1", 2);
  u16(segment, quint16(inhalt.size() + 2));
  return segment + inhalt;
}

// The marker bytes (second byte) of every segment before the image data.
QList<quint8> marker(const QByteArray &jpeg) {
  QList<quint8> gefunden;
  int i = 2;
  while (i + 4 <= jpeg.size() && quint8(jpeg.at(i)) == 0xFF) {
    const quint8 m = quint8(jpeg.at(i + 1));
    gefunden << m;
    if (m == 0xDA) break; // start of scan
    const int laenge = (quint8(jpeg.at(i + 2)) << 8) | quint8(jpeg.at(i + 3));
    i += 2 + laenge;
  }
  return gefunden;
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

QByteArray pngBlock(const QByteArray &art, const QByteArray &inhalt) {
  QByteArray block;
  u32(block, quint32(inhalt.size()));
  block += art + inhalt;
  u32(block, crc32(art + inhalt));
  return block;
}

// A small PNG whose header declares `breite` × `hoehe` pixels of colour, with a few bytes of
// image data.
QByteArray pngMitErklaerterGroesse(quint32 breite, quint32 hoehe) {
  QByteArray kopf;
  u32(kopf, breite);
  u32(kopf, hoehe);
  kopf.append(char(8)).append(char(2)).append(char(0)).append(char(0)).append(char(0));
  return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngBlock("IHDR", kopf) +
         pngBlock("IDAT", qCompress(QByteArray(64, '\0')).mid(4)) + pngBlock("IEND", {});
}

// Bytes, or why there are none.
using Jpeg = std::expected<QByteArray, FotoAblehnung>;

} // namespace

class FotoVorbereitungTest : public QObject {
  Q_OBJECT

  // Reads and prepares `daten` through the picture reader, waiting for its answer.
  Jpeg jpeg(const QByteArray &daten) {
    const FotoErgebnis ergebnis =
        QCoro::waitFor(jpegOhneMetadaten(daten, kSchadenFotoMaxPixel, this));
    if (!ergebnis) return std::unexpected(ergebnis.error());
    return ergebnis->daten;
  }

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    // 8192 × 4096 pixels of four bytes.
    QImageReader::setAllocationLimit(128);
  }

  void groesse_data() {
    QTest::addColumn<QByteArray>("daten");
    QTest::addColumn<QSize>("erwartet");
    QTest::newRow("large JPEG") << kodiert(zweifarbig(4000, 3000), "jpeg") << QSize(2048, 1536);
    QTest::newRow("small JPEG kept") << kodiert(zweifarbig(1200, 800), "jpeg") << QSize(1200, 800);
    QTest::newRow("tall PNG") << kodiert(zweifarbig(1000, 3000), "png") << QSize(683, 2048);
  }
  void groesse() {
    QFETCH(QByteArray, daten);
    QFETCH(QSize, erwartet);
    const Jpeg jpeg = this->jpeg(daten);
    QVERIFY(jpeg);
    QVERIFY(jpeg->startsWith("\xFF\xD8\xFF"));
    QImage bild;
    QVERIFY(bild.loadFromData(*jpeg, "JPEG"));
    // The shorter edge may be rounded either way.
    QVERIFY2(qAbs(bild.width() - erwartet.width()) <= 1 &&
                 qAbs(bild.height() - erwartet.height()) <= 1,
             qPrintable(QStringLiteral("%1 × %2").arg(bild.width()).arg(bild.height())));
  }

  void ohneMetadatenUndAufrecht() {
    // A 400 × 200 photo stored turned: orientation 6 asks for a quarter turn clockwise.
    const QByteArray roh = kodiert(zweifarbig(400, 200), "jpeg", QStringLiteral("Kamera XY"));
    QVERIFY(marker(roh).contains(0xFE)); // the comment is really in the source
    const QByteArray mitExif = roh.left(2) + exifSegment(6) + roh.mid(2);
    QVERIFY(marker(mitExif).contains(0xE1));

    const Jpeg jpeg = this->jpeg(mitExif);
    QVERIFY(jpeg);
    const QList<quint8> gefunden = marker(*jpeg);
    QVERIFY2(!gefunden.contains(0xE1), "EXIF/XMP segment left in the upload");
    QVERIFY2(!gefunden.contains(0xFE), "comment left in the upload");
    QVERIFY(!jpeg->contains("Kamera XY"));
    QVERIFY(!jpeg->contains("Exif"));
    QImage bild;
    QVERIFY(bild.loadFromData(*jpeg, "JPEG"));
    QCOMPARE(bild.size(), QSize(200, 400));
    // Turned clockwise, the red left half is now on top.
    const QColor oben = bild.pixelColor(100, 50);
    const QColor unten = bild.pixelColor(100, 350);
    QVERIFY2(oben.red() > 200 && oben.blue() < 60, qPrintable(oben.name()));
    QVERIFY2(unten.blue() > 200 && unten.red() < 60, qPrintable(unten.name()));
  }

  void unlesbar_data() {
    QTest::addColumn<QByteArray>("daten");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("kein Bild, nur Text");
    QTest::newRow("cut JPEG") << kodiert(zweifarbig(100, 100), "jpeg").left(20);
    QTest::newRow("HEIF header only") << QByteArray("\0\0\0\x18"
                                                    "ftypheic\0\0\0\0",
                                                    16);
  }
  void unlesbar() {
    QFETCH(QByteArray, daten);
    QCOMPARE(jpeg(daten), Jpeg(std::unexpect, FotoAblehnung::keinBild));
  }

  // Small files that declare or code pictures far beyond the pixel limit are refused before they
  // are decoded, even though the upload itself would be reduced to 2048 pixels.
  void zuGrosseBilderVorDemDekodieren_data() {
    QTest::addColumn<QByteArray>("daten");
    QTest::addColumn<bool>("gelesen");
    QTest::newRow("progressive JPEG declaring 8193 × 60 000")
        << telmokar::test::progressiveJpegDeclaring(8193, 60000) << false;
    // Its coefficients take 2 bytes a sample, 1.5 samples a pixel: 768 MB.
    QTest::newRow("progressive JPEG declaring 16 384 × 16 384")
        << telmokar::test::progressiveJpegDeclaring(16384, 16384) << false;
    QTest::newRow("progressive JPEG of 16 × 16")
        << telmokar::test::progressiveJpegDeclaring(16, 16) << true;
    QTest::newRow("HEIC coding 8192 × 8192")
        << telmokar::test::heicCodingMoreThanDeclared() << false;
    QTest::newRow("HEIC grid of 16 000 × 16 000")
        << telmokar::test::heicGridBeyondDeclared() << false;
  }
  void zuGrosseBilderVorDemDekodieren() {
    QFETCH(QByteArray, daten);
    QFETCH(bool, gelesen);
    QVERIFY(!daten.isEmpty());
    QVERIFY(daten.size() < 4096);
    telmokar::test::PeakMemory spitze;
    QVERIFY2(spitze.reset(), "the peak resident memory cannot be reset here");
    const Jpeg jpeg = this->jpeg(daten);
    const qint64 anstieg = spitze.riseMegabytes();
    QCOMPARE(jpeg.has_value(), gelesen);
    QVERIFY2(anstieg >= 0 && anstieg < 32,
             qPrintable(QStringLiteral("peak rose by %1 MB").arg(anstieg)));
  }

  // Photos as phones write them are taken under the picture reader's limit, and what reading
  // them costs stays bounded: a sequential JPEG is decoded directly at about the reduced size,
  // whatever it declares; a HEIC is decoded whole, with room for 48 and 50 MP. Much larger HEIC
  // pictures are refused. The reader decodes; the program's own memory stays flat.
  void handyfotos_data() {
    QTest::addColumn<QByteArray>("daten");
    QTest::addColumn<QSize>("erwartet"); // invalid: refused
    QTest::addColumn<int>("hoechstensMB");
    using telmokar::test::baselineJpegDeclaring;
    using telmokar::test::heicOfTiles;
    QTest::newRow("JPEG 4000 × 3000")
        << kodiert(zweifarbig(4000, 3000), "jpeg") << QSize(2048, 1536) << 100;
    QTest::newRow("JPEG 8160 × 6144")
        << baselineJpegDeclaring(8160, 6144) << QSize(2048, 1542) << 200;
    QTest::newRow("JPEG 12 000 × 9000")
        << baselineJpegDeclaring(12000, 9000) << QSize(2048, 1536) << 200;
    QTest::newRow("JPEG 16 320 × 12 240")
        << baselineJpegDeclaring(16320, 12240) << QSize(2048, 1536) << 200;
    QTest::newRow("HEIC 5712 × 4284") << heicOfTiles(5712, 4284) << QSize(2048, 1536) << 600;
    QTest::newRow("HEIC 8064 × 6048") << heicOfTiles(8064, 6048) << QSize(2048, 1536) << 600;
    QTest::newRow("HEIC 12 000 × 9000") << heicOfTiles(12000, 9000) << QSize() << 32;
  }
  void handyfotos() {
    QFETCH(QByteArray, daten);
    QFETCH(QSize, erwartet);
    QFETCH(int, hoechstensMB);
    QVERIFY2(!daten.isEmpty(), "the fixture could not be encoded");
    telmokar::test::PeakMemory spitze;
    QVERIFY2(spitze.reset(), "the peak resident memory cannot be reset here");
    const Jpeg jpeg = this->jpeg(daten);
    const qint64 anstieg = spitze.riseMegabytes();
    QImage bild;
    if (jpeg) QVERIFY(bild.loadFromData(*jpeg, "JPEG"));
    QCOMPARE(bild.isNull() ? QSize() : bild.size(), erwartet);
    QVERIFY2(anstieg >= 0 && anstieg < hoechstensMB,
             qPrintable(QStringLiteral("peak rose by %1 MB").arg(anstieg)));
  }

  // A reader that ends on a photo names it as too large or damaged; a fresh reader takes the
  // next one.
  void leserEndeIstGrund() {
    const QByteArray daten = kodiert(zweifarbig(80, 60), "jpeg");
    Jpeg ende;
    {
      const telmokar::test::AbortingPictureReader abbruch;
      ende = jpeg(daten);
    }
    QCOMPARE(ende, Jpeg(std::unexpect, FotoAblehnung::zuGrossOderBeschaedigt));
    QCOMPARE(ablehnungsGrund(ende.error()), QStringLiteral("zu groß oder beschädigt"));
    QVERIFY(jpeg(daten));
  }

  // Its owner going away ends the reading, and says so instead of naming a reason.
  void besitzerWegBrichtAb() {
    auto *besitzer = new QObject;
    auto ergebnis = std::make_shared<std::optional<FotoErgebnis>>();
    [](QByteArray daten, QObject *besitzer,
       std::shared_ptr<std::optional<FotoErgebnis>> ergebnis) -> QCoro::Task<> {
      auto aufgabe = jpegOhneMetadaten(std::move(daten), kSchadenFotoMaxPixel, besitzer);
      *ergebnis = co_await std::move(aufgabe);
    }(kodiert(zweifarbig(800, 600), "png"), besitzer, ergebnis);
    QVERIFY(!ergebnis->has_value());
    delete besitzer;
    QTRY_VERIFY_WITH_TIMEOUT(ergebnis->has_value(), 20000);
    QCOMPARE(**ergebnis, FotoErgebnis(std::unexpect, FotoAblehnung::abgebrochen));
  }

  void dateiLesen() {
    QTemporaryFile klein;
    QVERIFY(klein.open());
    klein.write("abc");
    klein.close();
    QCOMPARE(fotoDateiLesen(klein.fileName()), Jpeg("abc"));
    QCOMPARE(fotoDateiLesen(klein.fileName() + QStringLiteral(".fehlt")),
             Jpeg(std::unexpect, FotoAblehnung::dateiUnlesbar));
    QTemporaryFile gross;
    QVERIFY(gross.open());
    QVERIFY(gross.resize(kFotoHoechstBytes + 1));
    gross.close();
    QCOMPARE(fotoDateiLesen(gross.fileName()), Jpeg(std::unexpect, FotoAblehnung::dateiZuGross));
  }

  // A picked file is taken, or refused with the reason the pick names beside it.
  void vorbereiten_data() {
    QTest::addColumn<QByteArray>("inhalt"); // "fehlt": no such file; "riesig": one byte too many
    QTest::addColumn<QString>("grund");     // empty: taken
    QTest::newRow("JPEG") << kodiert(zweifarbig(80, 60), "jpeg") << QString();
    QTest::newRow("PNG") << kodiert(zweifarbig(80, 60), "png") << QString();
    QTest::newRow("missing") << QByteArray("fehlt") << QStringLiteral("Datei nicht lesbar");
    QTest::newRow("above 64 MB") << QByteArray("riesig")
                                 << QStringLiteral("zu groß, mehr als 64 MB");
    QTest::newRow("JPEG declaring 12 000 × 9000")
        << telmokar::test::baselineJpegDeclaring(12000, 9000) << QString();
    QTest::newRow("progressive JPEG declaring 8193 × 60 000")
        << telmokar::test::progressiveJpegDeclaring(8193, 60000)
        << QStringLiteral("zu groß, zu viele Bildpunkte");
    // Its frame is 1 × 1, its logical screen 32 768 × 32 768: 4 GB at 4 bytes a pixel.
    QTest::newRow("GIF on a screen of 32 768 × 32 768")
        << telmokar::test::gifOnScreen(32768, 32768)
        << QStringLiteral("zu groß, zu viele Bildpunkte");
    QTest::newRow("GIF on a screen of 64 × 48") << telmokar::test::gifOnScreen(64, 48) << QString();
    QTest::newRow("PNG declaring 20000 × 20000")
        << pngMitErklaerterGroesse(20000, 20000) << QStringLiteral("zu groß, zu viele Bildpunkte");
    QTest::newRow("HEIC declaring 32 768 × 32 768")
        << telmokar::test::mitErklaerterGroesse(telmokar::test::heicPhoto(64, 48), 32768, 32768)
        << QStringLiteral("zu groß, zu viele Bildpunkte");
    QTest::newRow("HEIC coding more than it declares")
        << telmokar::test::heicCodingMoreThanDeclared() << QStringLiteral("kein lesbares Bild");
    QTest::newRow("text") << QByteArray("kein Bild, nur Text")
                          << QStringLiteral("kein lesbares Bild");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("kein lesbares Bild");
    QTest::newRow("cut JPEG") << kodiert(zweifarbig(100, 100), "jpeg").left(20)
                              << QStringLiteral("kein lesbares Bild");
  }
  void vorbereiten() {
    QFETCH(QByteArray, inhalt);
    QFETCH(QString, grund);
    QTemporaryDir ordner;
    const QString pfad = ordner.filePath(QStringLiteral("foto.jpg"));
    if (inhalt != "fehlt") {
      QFile datei(pfad);
      QVERIFY(datei.open(QIODevice::WriteOnly));
      if (inhalt == "riesig")
        QVERIFY(datei.resize(kFotoHoechstBytes + 1));
      else
        datei.write(inhalt);
    }
    const FotoErgebnis jpeg = QCoro::waitFor(fotoVorbereiten(pfad, kSchadenFotoMaxPixel, this));
    QCOMPARE(jpeg ? QString() : ablehnungsGrund(jpeg.error()), grund);
    if (jpeg) QVERIFY(jpeg->daten.startsWith("\xFF\xD8\xFF"));
  }
};

QTEST_MAIN(FotoVorbereitungTest)
#include "tst_fotovorbereitung.moc"
