// The photo check before upload, on pictures made in memory.
#include "support/picturereaders.h"
#include "tools/client/bildpruefung.h"

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Encodes an evenly grey picture in memory. One byte per pixel keeps the raw picture of 12000 x
// 2000 at 24 million bytes, and the flat fill compresses well, so the big test pictures stay under
// the byte limit and reach the pixel checks.
QByteArray bild(int breite, int hoehe, const char *format) {
  QImage image(breite, hoehe, QImage::Format_Grayscale8);
  image.fill(128);
  QByteArray daten;
  // Writes straight into daten, which is why daten is declared first and outlives it.
  QBuffer puffer(&daten);
  puffer.open(QIODevice::WriteOnly);
  image.save(&puffer, format, 50);
  return daten;
}

using BildPruefung::Ausgang;

// Turns either outcome into one string, so a single column can expect a result such as "image/jpeg
// 40x30" or an error message.
QString text(const Ausgang &ausgang) {
  if (const auto *ergebnis = std::get_if<BildPruefung::Ergebnis>(&ausgang))
    return QStringLiteral("%1 %2x%3").arg(ergebnis->typ).arg(ergebnis->breite).arg(ergebnis->hoehe);
  return std::get<BildPruefung::Fehler>(ausgang).meldung();
}

} // namespace

// Runs the check as a blocking call and compares its outcome. The rows pin the order of the
// stages: byte size, then file type, then picture dimensions and the reader. A test picture must
// pass the earlier stages to show anything about a later one.
class BildPruefungTest : public QObject {
  Q_OBJECT

  // The whole check, waiting for the picture reader; a check whose owner went away (which this
  // test never is) gives a size of -1 bytes.
  Ausgang pruefe(const QByteArray &daten) {
    // No real file has this size, so an absent answer shows up as a failed comparison and cannot
    // pass for a result.
    const BildPruefung::Fehler ohne{BildPruefung::Fehler::Art::zuGross, -1};
    // waitFor runs an event loop until the task has finished, which lets a plain test function use
    // the asynchronous check.
    return QCoro::waitFor(BildPruefung::pruefe(daten, this)).value_or(ohne);
  }

private Q_SLOTS:
  // Moves the standard paths to test locations, away from the user's own data.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void checks_data() {
    QTest::addColumn<QByteArray>("daten");
    QTest::addColumn<QString>("ergebnis");
    const QByteArray jpeg = bild(40, 30, "JPEG");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("Die Datei ist leer.");
    QTest::newRow("jpeg") << jpeg << QStringLiteral("image/jpeg 40x30");
    QTest::newRow("png") << bild(3, 5, "PNG") << QStringLiteral("image/png 3x5");
    QTest::newRow("gif") << QByteArray("GIF89a\x01\x00\x01\x00")
                         << QStringLiteral("Nur JPEG- oder PNG-Fotos sind erlaubt.");
    QTest::newRow("pdf") << QByteArray("%PDF-1.7")
                         << QStringLiteral("Nur JPEG- oder PNG-Fotos sind erlaubt.");
    QTest::newRow("two bytes") << QByteArray("\xFF\xD8")
                               << QStringLiteral("Nur JPEG- oder PNG-Fotos sind erlaubt.");
    QTest::newRow("text") << QByteArray("Hallo")
                          << QStringLiteral("Nur JPEG- oder PNG-Fotos sind erlaubt.");
    // Three bytes are enough to be taken for a JPEG, so this is an unreadable photo, while the two
    // bytes above are a wrong file type.
    QTest::newRow("jpeg cut off") << jpeg.left(3)
                                  << QStringLiteral("Die Datei ist kein lesbares Foto.");
    QTest::newRow("png signature and garbage")
        << QByteArray("\x89PNG\r\n\x1A\n garbage garbage")
        << QStringLiteral("Die Datei ist kein lesbares Foto.");
    // 12000 x 2000 is exactly 24,000,000 pixels with one side at exactly 12000, so both limits are
    // inclusive.
    QTest::newRow("exactly 24 megapixels")
        << bild(12000, 2000, "JPEG") << QStringLiteral("image/jpeg 12000x2000");
    // 12000 x 2001 is 24,012,000 pixels: the side still fits, the area does not.
    QTest::newRow("one row more")
        << bild(12000, 2001, "JPEG")
        << QStringLiteral("Das Foto hat 12000 × 2001 Pixel. Erlaubt sind höchstens 24 Megapixel.");
    // 4899 x 4899 is 24,000,201 pixels, 201 too many, with both sides far below 12000.
    QTest::newRow("square over the area")
        << bild(4899, 4899, "JPEG")
        << QStringLiteral("Das Foto hat 4899 × 4899 Pixel. Erlaubt sind höchstens 24 Megapixel.");
    // 12001 x 100 is about 1.2 million pixels, so the side alone is at fault and the message names
    // that limit.
    QTest::newRow("strip over the side")
        << bild(12001, 100, "JPEG")
        << QStringLiteral(
               "Das Foto hat 12001 × 100 Pixel. Erlaubt sind höchstens 12000 Pixel je Seite.");
  }
  void checks() {
    QFETCH(QByteArray, daten);
    QFETCH(QString, ergebnis);
    QCOMPARE(text(pruefe(daten)), ergebnis);
  }

  // The header passes, and the picture reader decides: a reader that ends on it makes the photo
  // unreadable, as bytes that decode to nothing are, and the next photo is checked by a fresh
  // one.
  void readerDecides() {
    const QByteArray jpeg = bild(40, 30, "JPEG");
    {
      // Stays in force until the block ends; the check after the block needs the normal reader
      // back.
      const telmokar::test::AbortingPictureReader abbruch;
      const Ausgang ausgang = pruefe(jpeg);
      const auto *fehler = std::get_if<BildPruefung::Fehler>(&ausgang);
      QVERIFY(fehler);
      QCOMPARE(fehler->art, BildPruefung::Fehler::Art::unlesbar);
      QCOMPARE(fehler->meldung(), QStringLiteral("Die Datei ist kein lesbares Foto."));
    }
    QCOMPARE(text(pruefe(jpeg)), QStringLiteral("image/jpeg 40x30"));
  }

  // The file style of the size: "Byte", whole kB, one decimal above that unless it is zero.
  void writesFileSizes_data() {
    // Units step by 1000 and are chosen before rounding: 999999 stays in kB and becomes "1.000
    // kB", not "1 MB". 10040000 is 10.04 MB, rounds to 10,0 and loses its zero.
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("groesse");
    QTest::newRow("bytes") << qint64(999) << QStringLiteral("999 Byte");
    QTest::newRow("one kB") << qint64(1000) << QStringLiteral("1 kB");
    QTest::newRow("kB without fraction") << qint64(5400) << QStringLiteral("5 kB");
    QTest::newRow("kB grouped") << qint64(999999) << QStringLiteral("1.000 kB");
    QTest::newRow("one MB") << qint64(1000000) << QStringLiteral("1 MB");
    QTest::newRow("MB with fraction") << qint64(8388609) << QStringLiteral("8,4 MB");
    QTest::newRow("MB zero fraction") << qint64(9000000) << QStringLiteral("9 MB");
    QTest::newRow("ten MB") << qint64(10040000) << QStringLiteral("10 MB");
    QTest::newRow("GB") << qint64(1500000000) << QStringLiteral("1,5 GB");
  }
  void writesFileSizes() {
    QFETCH(qint64, bytes);
    QFETCH(QString, groesse);
    QCOMPARE(BildPruefung::dateiGroesse(bytes), groesse);
  }

  // Tests the byte limit from both sides: exactly kMaxBytes passes, one byte more fails.
  void sizeLimitComesFirst() {
    QByteArray genau = bild(40, 30, "JPEG");
    // Null bytes after the end of the JPEG raise the size without changing the picture, so it
    // still reads as 40x30.
    genau.append(QByteArray(BildPruefung::kMaxBytes - genau.size(), '\0'));
    QCOMPARE(genau.size(), qsizetype(8388608));
    QCOMPARE(text(pruefe(genau)), QStringLiteral("image/jpeg 40x30"));
    genau.append('\0');
    const auto zuGross = std::get<BildPruefung::Fehler>(pruefe(genau));
    QCOMPARE(zuGross.art, BildPruefung::Fehler::Art::zuGross);
    QCOMPARE(zuGross.bytes, qint64(8388609));
    QVERIFY(zuGross.meldung().startsWith(QStringLiteral("Das Foto ist ")));
    QVERIFY(zuGross.meldung().endsWith(QStringLiteral(" groß. Erlaubt sind höchstens 8 MB.")));
    // 8388609 bytes are 8.39 in steps of a million and read "8,4 MB", while the limit of 8 x 1024
    // x 1024 bytes is written as 8 MB.
    QCOMPARE(zuGross.meldung(),
             QStringLiteral("Das Foto ist 8,4 MB groß. Erlaubt sind höchstens 8 MB."));
    // Not even a picture: the size decides before anything is parsed.
    QCOMPARE(std::get<BildPruefung::Fehler>(pruefe(QByteArray(9000000, 'x'))).art,
             BildPruefung::Fehler::Art::zuGross);
    // Errors of the same kind with different sizes must differ, so the comparison has to include
    // bytes.
    QVERIFY(!(BildPruefung::Fehler{BildPruefung::Fehler::Art::zuGross, 9000000} ==
              BildPruefung::Fehler{BildPruefung::Fehler::Art::zuGross, 9000001}));
  }
};

// QImage works without a window system, so no GUI application is created.
QTEST_GUILESS_MAIN(BildPruefungTest)
#include "tst_bildpruefung.moc"
