/*
 * Checks the QR card of a vehicle from the encoded text through the image and the PDF page to the
 * suggested file name. The expected pattern comes from calling libqrencode directly; the image and
 * the rendered page are then sampled at the centre of each module and compared with it. The PDF
 * makes a full round trip: its bytes are written to a temporary file, loaded with QPdfDocument and
 * read back both as text and as pixels.
 */
#include "dovid/vehicleedit/vehicleqrcode.h"
#include "platform/atomicfile.h"

#include <QFile>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <qrencode.h>

namespace {

// The reference: the module pattern libqrencode gives for the text in byte mode, level M.
struct Modules {
  // Modules are stored row by row. A width of 0 means that encoding failed, so callers that divide
  // by it have to check first.
  int width = 0;
  QList<bool> dark;
  bool at(int row, int column) const { return dark.at(row * width + column); }
};

Modules referenceModules(const QString &text) {
  const QByteArray bytes = text.toUtf8();
  // Version 0 lets the library pick the smallest symbol that fits. The length is passed along
  // because the data is treated as bytes, not as a terminated string.
  QRcode *code = QRcode_encodeData(int(bytes.size()),
                                   reinterpret_cast<const unsigned char *>(bytes.constData()), 0,
                                   QR_ECLEVEL_M);
  Modules modules;
  if (!code) return modules;
  modules.width = code->width;
  // Only the lowest bit of each byte says dark or light; the others carry flags about the module's
  // role and must be masked off. The values are copied out before the code is freed.
  for (int i = 0; i < code->width * code->width; ++i)
    modules.dark.append(code->data[i] & 1);
  QRcode_free(code);
  return modules;
}

// Coordinates are cut to whole pixels and must lie inside the image. Splitting at mid-grey
// tolerates softened edges in a rendered page.
bool isDark(const QImage &image, double x, double y) {
  return qGray(image.pixel(int(x), int(y))) < 128;
}

// The id is fixed at 42, which is where the expected "vehicle:42" of the fallback rows comes from.
Vehicle vehicle(std::optional<QString> uuid, QString plate) {
  Vehicle v;
  v.id = 42;
  v.vehicleUUID = std::move(uuid);
  v.name = QStringLiteral("Transporter Nord");
  v.licensePlate = std::move(plate);
  return v;
}

} // namespace

class VehicleQRCardTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void content_data() {
    QTest::addColumn<std::optional<QString>>("uuid");
    QTest::addColumn<QString>("expected");
    using U = std::optional<QString>;
    // Whitespace is trimmed at both ends only; the blank inside " 3f2a-b 9" stays.
    QTest::newRow("uuid with blanks and a line break")
        << U(QStringLiteral(" 3f2a-b 9\n")) << "kd://vehicle/3f2a-b 9";
    QTest::newRow("capital letters stay")
        << U(QStringLiteral("0A1B2C3D-AAAA-4BBB-8CCC-000000000042"))
        << "kd://vehicle/0A1B2C3D-AAAA-4BBB-8CCC-000000000042";
    // A missing, an empty and a blank uuid must end the same way, with the id in place of the
    // link.
    QTest::newRow("missing uuid") << U() << "vehicle:42";
    QTest::newRow("empty uuid") << U(QString()) << "vehicle:42";
    QTest::newRow("blank uuid") << U(QStringLiteral(" \t\n")) << "vehicle:42";
  }

  void content() {
    QFETCH(std::optional<QString>, uuid);
    QFETCH(QString, expected);
    QCOMPARE(vehicleQRContent(vehicle(uuid, QStringLiteral("M-AB 1"))), expected);
  }

  void imageHasTwelvePixelsPerModule() {
    const QString text = QStringLiteral("vehicle:42");
    const Modules reference = referenceModules(text);
    const auto image = makeVehicleQRImage(text);
    QVERIFY(image);
    // The image has no white border, so module 0 starts at pixel 0. The 10 bytes of "vehicle:42"
    // fit the smallest symbol of 21 modules, which gives 252 pixels.
    QCOMPARE(image->width(), reference.width * 12);
    QCOMPARE(image->height(), reference.width * 12);
    for (int row = 0; row < reference.width; ++row)
      for (int column = 0; column < reference.width; ++column)
        QCOMPARE(isDark(*image, column * 12 + 6, row * 12 + 6), reference.at(row, column));
    // Too long for any QR code: no image, no crash.
    QVERIFY(!makeVehicleQRImage(QString(8000, QLatin1Char('x'))));
  }

  // The saved card is one A4 page whose code, rendered back from the PDF, has exactly the
  // modules of the reference encoder, in the 316-point square centred at y 174.
  void pdfPageCarriesAReadableCode_data() {
    QTest::addColumn<QString>("content");
    // The two contents differ in length and so in module count, 33 against 21, while the square on
    // the page keeps its size. The size of a module therefore has to follow from the content.
    QTest::newRow("uuid link") << QStringLiteral(
        "kd://vehicle/0a1b2c3d-aaaa-4bbb-8ccc-000000000042");
    QTest::newRow("id") << QStringLiteral("vehicle:42");
  }

  void pdfPageCarriesAReadableCode() {
    QFETCH(QString, content);
    const Vehicle v = vehicle(std::nullopt, QStringLiteral("M-AB 123"));
    const QByteArray pdf = vehicleQRCardPDF(v, content);
    QVERIFY(pdf.startsWith("%PDF"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("card.pdf"));
    // The result of the write is true in a condition when something went wrong, hence the
    // negation.
    QVERIFY(!platform::writeFileAtomically(path, pdf));
    QPdfDocument document;
    QCOMPARE(document.load(path), QPdfDocument::Error::None);
    QCOMPARE(document.pageCount(), 1);
    QCOMPARE(document.pagePointSize(0), QSizeF(595, 842));
    const QString text = document.getAllText(0).text();
    // Inter draws the hyphen between capitals with a contextual glyph that has no character
    // of its own in the PDF's text map, so "QR-Code" is looked for from "Code" on.
    for (const QString &expected :
         {QStringLiteral("TELMOKAR"), QStringLiteral("Fahrzeug scannen"), v.name,
          QStringLiteral("M-AB 123"), QStringLiteral("Code scannen und Fahrt starten"), content,
          QStringLiteral("TELMOKAR Dovid")})
      QVERIFY2(text.contains(expected), qPrintable(expected));

    // Two pixels per point keep a module of the denser code, about 9.6 points, at some 19 pixels,
    // enough for its centre to be clear of the neighbours.
    const double scale = 2;
    const QImage page = document.render(0, QSize(595 * scale, 842 * scale));
    QVERIFY(!page.isNull());
    const Modules reference = referenceModules(content);
    QVERIFY(reference.width > 0);
    const double module = 316.0 / reference.width;
    // 139.5 centres the square across the page: (595 - 316) / 2. 174 is its upper edge, so it
    // reaches down to 490.
    const double left = 139.5, top = 174;
    for (int row = 0; row < reference.width; ++row)
      for (int column = 0; column < reference.width; ++column) {
        const bool dark = isDark(page, (left + (column + 0.5) * module) * scale,
                                 (top + (row + 0.5) * module) * scale);
        QVERIFY2(dark == reference.at(row, column),
                 qPrintable(QStringLiteral("module %1,%2").arg(row).arg(column)));
      }
    // The square ends where it should: white just outside its corners.
    QVERIFY(!isDark(page, (left - 2) * scale, (top - 2) * scale));
    // 318 is the side of 316 plus the same 2 points of distance as at the opposite corner.
    QVERIFY(!isDark(page, (left + 318) * scale, (top + 318) * scale));
  }

  void emptyPlateDrawsNoPlateLine() {
    const QByteArray pdf = vehicleQRCardPDF(vehicle(std::nullopt, QString()), "vehicle:42");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("card.pdf"));
    QVERIFY(!platform::writeFileAtomically(path, pdf));
    QPdfDocument document;
    QCOMPARE(document.load(path), QPdfDocument::Error::None);
    // One pixel per point, so the bounds of the loops below can be read as page coordinates. 36 to
    // 559 is the page width less 36 points on either side.
    const QImage page = document.render(0, QSize(595, 842));
    // The band of the plate line (y 562 to 594) stays white.
    for (int y = 562; y < 594; y += 2)
      for (int x = 36; x < 559; x += 2)
        QVERIFY(!isDark(page, x, y));
    // Nor may a placeholder for the missing plate appear anywhere else on the page.
    QVERIFY(!document.getAllText(0).text().contains(QStringLiteral("Ohne Kennzeichen")));
  }

  void fileNames_data() {
    QTest::addColumn<QString>("plate");
    QTest::addColumn<QString>("expected");
    // Blanks are replaced just like the characters that file systems reject.
    QTest::newRow("slash and blank") << "M/AB 123"
                                     << "TELMOKAR-M-AB-123.pdf";
    // Each character is replaced by itself and runs are not merged, so different plates are less
    // likely to end in the same name.
    QTest::newRow("two slashes stay two hyphens") << "A//B"
                                                  << "TELMOKAR-A--B.pdf";
    // The first hyphen belongs to the fixed prefix and stays even without a plate.
    QTest::newRow("empty") << ""
                           << "TELMOKAR-.pdf";
    QTest::newRow("one blank") << " "
                               << "TELMOKAR--.pdf";
    // Ten replaced characters plus the hyphen of the prefix make eleven in a row.
    QTest::newRow("all ten characters") << "/\\?%*|\"<>:"
                                        << "TELMOKAR-----------.pdf";
    QTest::newRow("case and umlauts stay") << "ö-Ab 1"
                                           << "TELMOKAR-ö-Ab-1.pdf";
  }

  void fileNames() {
    QFETCH(QString, plate);
    QFETCH(QString, expected);
    QCOMPARE(vehicleQRCardFileName(plate), expected);
  }
};

// Drawing text into a PDF needs a GUI application object, which this macro creates before the
// slots run.
QTEST_MAIN(VehicleQRCardTest)
#include "tst_vehicleqrcard.moc"
