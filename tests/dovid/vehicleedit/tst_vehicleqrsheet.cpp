/*
 * Checks the sheet that shows a vehicle's QR code: its header, the PDF it saves, the messages it
 * shows, its keys, and the card it prints. SheetFixture swaps the save and print panels for
 * lambdas that answer from its own fields, so a case sets the answer, triggers the action and
 * reads the message. Two cases build the sheet themselves, because there the panel deletes it
 * halfway through the flow. The last case needs no sheet and compares painted pixels with the code
 * image.
 */
#include "dovid/vehicleedit/vehicleqrcode.h"
#include "dovid/vehicleedit/vehicleqrcodeview.h"
#include "support/accessiblenames.h"

#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The blanks around the UUID are deliberate: headerNamesTheVehicle() expects the QR content
// without them.
Vehicle vehicle(QString plate) {
  Vehicle v;
  v.id = 42;
  v.vehicleUUID = QStringLiteral(" 0a1b2c3d-aaaa-4bbb-8ccc-000000000042 ");
  v.name = QStringLiteral("Transporter Nord");
  v.licensePlate = std::move(plate);
  return v;
}

// A sheet that is shown, with panels that answer as the test says.
struct SheetFixture {
  // Turns null when the sheet deletes itself, which keyboard() waits for and which makes the
  // delete in the destructor a no-op.
  QPointer<VehicleQRCodeView> sheet;
  QStringList proposedNames;
  // An empty optional plays the cancelled panel. The chooser reads this field when it is called,
  // so a case can set it after construction.
  std::optional<QString> savePath;
  bool printResult = true;
  int printRuns = 0;

  explicit SheetFixture(QString plate = QStringLiteral("M/AB 123"))
      : sheet(new VehicleQRCodeView(vehicle(std::move(plate)))) {
    sheet->setSavePathChooser([this](QWidget *, const QString &proposed) {
      proposedNames.append(proposed);
      return savePath;
    });
    sheet->setCardPrinter([this](QWidget *, VehicleQRCodePrintCard &) {
      ++printRuns;
      return printResult;
    });
    sheet->show();
  }
  ~SheetFixture() { delete sheet.data(); }
};

const QString kWriteFailed = QStringLiteral("Die PDF-Datei konnte nicht gespeichert werden.");
const QString kPrintFailed = QStringLiteral("Der Druckauftrag wurde nicht ausgeführt.");

} // namespace

class VehicleQRSheetTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void headerNamesTheVehicle() {
    SheetFixture fixture;
    QCOMPARE(fixture.sheet->subtitleText(), QStringLiteral("Transporter Nord · M/AB 123"));
    QCOMPARE(fixture.sheet->qrContent(),
             QStringLiteral("kd://vehicle/0a1b2c3d-aaaa-4bbb-8ccc-000000000042"));
    SheetFixture noPlate{QString()};
    QCOMPARE(noPlate.sheet->subtitleText(), QStringLiteral("Transporter Nord · "));
    QVERIFY(controlsWithoutName(fixture.sheet).isEmpty());
  }

  void savesTheCardWhereTheUserChooses() {
    SheetFixture fixture;
    QTemporaryDir dir;
    fixture.savePath = dir.filePath(QStringLiteral("karte.pdf"));
    fixture.sheet->saveButton()->click();
    // The plate "M/AB 123" becomes "M-AB-123": both the slash and the blank turn into hyphens in
    // the proposed name.
    QCOMPARE(fixture.proposedNames, QStringList{QStringLiteral("TELMOKAR-M-AB-123.pdf")});
    QCOMPARE(fixture.sheet->errorMessage(), std::nullopt);
    QPdfDocument document;
    QCOMPARE(document.load(*fixture.savePath), QPdfDocument::Error::None);
    QCOMPARE(document.pageCount(), 1);
    // A4 in whole points.
    QCOMPARE(document.pagePointSize(0), QSizeF(595, 842));
  }

  void cancelledPanelWritesNothingAndSaysNothing() {
    SheetFixture fixture;
    fixture.savePath.reset();
    fixture.sheet->saveAsPDF();
    QCOMPARE(fixture.proposedNames.size(), 1);
    QCOMPARE(fixture.sheet->errorMessage(), std::nullopt);
  }

  // Each action clears the message of the one before and shows only its own failure.
  void messagesFollowTheLastAction() {
    SheetFixture fixture;
    QTemporaryDir dir;
    // The folder "fehlt" is never created, so writing the PDF has to fail.
    fixture.savePath = dir.filePath(QStringLiteral("fehlt/karte.pdf"));
    fixture.sheet->saveAsPDF();
    QCOMPARE(fixture.sheet->errorMessage(), kWriteFailed);

    fixture.printResult = true;
    fixture.sheet->printButton()->click();
    QCOMPARE(fixture.printRuns, 1);
    QCOMPARE(fixture.sheet->errorMessage(), std::nullopt);

    // Brings the write failure back, so the next check proves that the print message replaces it.
    fixture.sheet->saveAsPDF();
    fixture.printResult = false; // also what a cancelled print panel reports
    fixture.sheet->printCard();
    QCOMPARE(fixture.sheet->errorMessage(), kPrintFailed);
  }

  void keyboard() {
    SheetFixture fixture;
    // Shortcuts are matched against the active window, so the keys have to wait for it.
    QVERIFY(QTest::qWaitForWindowActive(fixture.sheet));
    QTest::keyClick(fixture.sheet, Qt::Key_P, Qt::ControlModifier);
    QTRY_COMPARE(fixture.printRuns, 1);
    QTest::keyClick(fixture.sheet, Qt::Key_Escape);
    QTRY_VERIFY(!fixture.sheet); // closed, and gone with it
  }

  // The page may close the sheet while a panel is open: the flow then stops without touching
  // the closed sheet and writes nothing.
  void sheetClosedWhileThePanelIsOpen() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("karte.pdf"));
    QPointer<VehicleQRCodeView> sheet = new VehicleQRCodeView(vehicle(QStringLiteral("M-AB 1")));
    sheet->setSavePathChooser([&](QWidget *parent, const QString &) {
      delete parent;
      return std::optional<QString>(path);
    });
    sheet->saveAsPDF();
    QVERIFY(!sheet);
    QVERIFY(!QFile::exists(path));

    sheet = new VehicleQRCodeView(vehicle(QStringLiteral("M-AB 1")));
    sheet->setCardPrinter([](QWidget *parent, VehicleQRCodePrintCard &) {
      delete parent;
      return false;
    });
    sheet->printCard();
    QVERIFY(!sheet);
  }

  // The printed card carries the code and the plate line the sheet shows.
  void printedCardCarriesTheCode() {
    const Vehicle v = vehicle(QStringLiteral("M-AB 123"));
    const QString content = vehicleQRContent(v);
    VehicleQRCodePrintCard card(v, content);
    QCOMPARE(card.qrImage(), *makeVehicleQRImage(content));
    QVERIFY(card.showsPlateView());

    QImage page(595, 842, QImage::Format_RGB32);
    // Red is neither card nor code, so a white pixel later shows that the card was painted there.
    page.fill(Qt::red);
    {
      // The inner scope ends the painter before the page is read.
      QPainter painter(&page);
      paintVehicleQRCard(painter, QRectF(page.rect()), card, QSize(595, 842));
    }
    // A white card whose code has the modules of the reference image, each where it belongs.
    QCOMPARE(page.pixelColor(5, 5), QColor(Qt::white));
    const QRectF code = card.codeRect();
    QVERIFY2(code.width() > 200 && code.width() <= 280, qPrintable(QString::number(code.width())));
    const QImage reference = card.qrImage();
    const int modules = reference.width() / kVehicleQRPixelsPerModule;
    const double module = code.width() / modules;
    for (int row = 0; row < modules; ++row)
      for (int column = 0; column < modules; ++column) {
        // Samples the centre of a module 12 pixels wide: column 0 is read at x 6, column 1 at x
        // 18.
        const bool expected = qGray(reference.pixel(column * 12 + 6, row * 12 + 6)) < 128;
        // Half a module is added so that rounding to whole pixels stays clear of the module's
        // edges.
        const QPoint at(int(code.left() + (column + 0.5) * module),
                        int(code.top() + (row + 0.5) * module));
        QCOMPARE(qGray(page.pixel(at)) < 128, expected);
      }

    VehicleQRCodePrintCard withoutPlate(vehicle(QString()), content);
    QVERIFY(!withoutPlate.showsPlateView());
    // A plate of blanks still gets the plate view; only the empty one above goes without.
    VehicleQRCodePrintCard blankPlate(vehicle(QStringLiteral(" ")), content);
    QVERIFY(blankPlate.showsPlateView());
  }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(VehicleQRSheetTest)
#include "tst_vehicleqrsheet.moc"
