// The logbook's export sheet (choice, loading, status) and its preview sheet (texts, printing,
// saving).
#include "designkit/compactdatefield.h"
#include "dovid/importexport/drivinglogexportsheet.h"
#include "dovid/importexport/drivinglogpdfgenerator.h"
#include "dovid/importexport/drivinglogpdfpreviewsheet.h"
#include "support/accessiblenames.h"

#include <QBuffer>
#include <QComboBox>
#include <QCoro/QCoroSignal>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Unlike a default vehicle, the id is chosen by the caller, since the sheet tests tell vehicles
// apart by it.
Vehicle vehicle(qint64 id, const QString &name, const QString &plate) {
  Vehicle v;
  v.id = id;
  v.name = name;
  v.licensePlate = plate;
  return v;
}

// Only the mileages vary between trips, because the sheets' texts depend on the number of trips
// and their distances. The day lies inside the periods requested below.
Trip trip(qint64 id, qint64 start, std::optional<qint64> end) {
  Trip t;
  t.id = id;
  t.vehicleID = 1;
  t.driverName = QStringLiteral("Anna Schmidt");
  t.startMileage = start;
  t.endMileage = end;
  t.startedAt = QStringLiteral("2024-05-02 08:00:00");
  t.finishedAt = QStringLiteral("2024-05-02 09:00:00");
  return t;
}

// The first has a plate and the second has none, which covers both label forms. In the picker they
// stand at index 1 and 2, behind the placeholder at 0, so here index and id agree.
const QList<Vehicle> twoVehicles{vehicle(1, QStringLiteral("Passat"), QStringLiteral("M-AB 123")),
                                 vehicle(2, QStringLiteral("Golf"), QString())};

// Holds a load until the test lets it finish with a result.
class Gate : public QObject {
  Q_OBJECT
public:
  // Read by the waiting loader after the signal, so it has to be set before the signal is sent.
  FinishedTripsResult result;
  // Filled as soon as a load starts, before it waits, so a test can check the request while the
  // sheet is still loading.
  QList<DrivingLogExportRequest> requests;
  // Stores the answer first and then wakes the waiting load; in the opposite order the load could
  // resume with an old result.
  void release(FinishedTripsResult answer) {
    result = std::move(answer);
    Q_EMIT released();
  }
  // Returns the function that the sheet calls for its trips. Each call records its request and
  // then waits for released(), so a load lasts exactly as long as the test wants.
  DrivingLogExportSheet::LoadTrips loader() {
    return [this](DrivingLogExportRequest request) -> QCoro::Task<FinishedTripsResult> {
      requests.append(request);
      // The captures belong to the lambda object, not to the running coroutine, and may be gone
      // with the sheet when the wait ends. This local copy lives in the coroutine itself, and it
      // turns null if the gate is destroyed, in which case an empty result is returned.
      QPointer<Gate> gate(this);
      co_await qCoro(this, &Gate::released);
      co_return gate ? gate->result : FinishedTripsResult{};
    };
  }
Q_SIGNALS:
  void released();
};

// Builds the item as a real export would have it: the PDF bytes and the file name both come from
// the generator, made from the same data the sheet shows.
DrivingLogPDFPreviewItem previewItem(QList<Trip> trips, Vehicle v = twoVehicles.first()) {
  DrivingLogExportData data{{std::move(v), QDate(2024, 5, 1), QDate(2024, 5, 31)},
                            std::move(trips)};
  return DrivingLogPDFPreviewItem{QUuid::createUuid(), data, DrivingLogPDFGenerator::generate(data),
                                  DrivingLogPDFGenerator::fileName(data.request)};
}

// A file that cannot be opened gives empty bytes, so comparing the result with real content fails
// instead of passing by accident.
QByteArray fileBytes(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

} // namespace

// Drives both sheets without a server, a file panel or a printer. The export sheet gets a Gate as
// its loader and a fixed day as today, and the preview sheet gets functions in place of its
// dialogs. Tests therefore decide when a load ends and what a dialog answers, and then read the
// sheet's status.
class DrivingLogSheetsTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // Export sheet

  void initialChoice_data() {
    QTest::addColumn<QList<Vehicle>>("vehicles");
    // Handed to the sheet in place of the real date, since the first period depends on it: it runs
    // from the first of that month up to this day.
    QTest::addColumn<QDate>("today");
    QTest::addColumn<std::optional<qint64>>("selected");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<bool>("canCreate");
    QTest::newRow("no vehicles") << QList<Vehicle>{} << QDate(2024, 5, 17)
                                 << std::optional<qint64>() << QDate(2024, 5, 1) << false;
    // With one vehicle there is nothing to choose, so its id is selected at once and the export
    // can start.
    QTest::newRow("the only vehicle is chosen")
        << QList<Vehicle>{twoVehicles.at(1)} << QDate(2024, 5, 17) << std::optional<qint64>(2)
        << QDate(2024, 5, 1) << true;
    // On the first of a month both ends of the period are the same day. The button is disabled
    // only because no vehicle has been chosen.
    QTest::newRow("two vehicles: none chosen")
        << twoVehicles << QDate(2024, 5, 1) << std::optional<qint64>() << QDate(2024, 5, 1)
        << false;
  }

  void initialChoice() {
    QFETCH(QList<Vehicle>, vehicles);
    QFETCH(QDate, today);
    QFETCH(std::optional<qint64>, selected);
    QFETCH(QDate, from);
    QFETCH(bool, canCreate);
    Gate gate;
    // The gate is declared before the sheet, so it outlives it. The empty third argument means
    // that no callback receives the trips.
    DrivingLogExportSheet sheet(vehicles, gate.loader(), {}, nullptr, today);
    QCOMPARE(sheet.selectedVehicleID(), selected);
    QCOMPARE(sheet.fromDate(), from);
    QCOMPARE(sheet.toDate(), today);
    QCOMPARE(sheet.createButton()->isEnabled(), canCreate);
    // Without vehicles there is no picker at all, so the accessor returns null and has to be
    // checked before use.
    QCOMPARE(sheet.vehiclePicker() == nullptr, vehicles.isEmpty());
    if (sheet.vehiclePicker()) {
      QCOMPARE(sheet.vehiclePicker()->itemText(0), QStringLiteral("Fahrzeug auswählen"));
      // One entry more than there are vehicles, for the placeholder at index 0.
      QCOMPARE(sheet.vehiclePicker()->count(), vehicles.size() + 1);
    }
    sheet.show();
    QCOMPARE(controlsWithoutName(&sheet), QStringList());
  }

  void vehicleLabels() {
    QCOMPARE(DrivingLogExportSheet::vehicleLabel(twoVehicles.at(0)),
             QStringLiteral("Passat · M-AB 123"));
    // Without a plate the separator is left out as well.
    QCOMPARE(DrivingLogExportSheet::vehicleLabel(twoVehicles.at(1)), QStringLiteral("Golf"));
  }

  // The end stays at 17 May throughout, and only the start moves around it. A period of one day is
  // allowed; a start one day later is not.
  void periodMustNotEndBeforeItStarts() {
    Gate gate;
    DrivingLogExportSheet sheet(twoVehicles, gate.loader(), {}, nullptr, QDate(2024, 5, 17));
    sheet.show();
    sheet.vehiclePicker()->setCurrentIndex(1);
    QVERIFY(sheet.createButton()->isEnabled());
    sheet.fromField()->setDate(QDate(2024, 5, 17));
    QVERIFY(!sheet.showsPeriodWarning());
    QVERIFY(sheet.createButton()->isEnabled());
    sheet.fromField()->setDate(QDate(2024, 5, 18));
    QVERIFY(sheet.showsPeriodWarning());
    QVERIFY(!sheet.createButton()->isEnabled());
    // Calls the export directly, past the disabled button, so the method itself has to refuse a
    // bad period. The empty request list shows that the loader was never asked.
    sheet.startExport();
    QVERIFY(gate.requests.isEmpty());
    sheet.fromField()->setDate(QDate(2024, 5, 3));
    QVERIFY(!sheet.showsPeriodWarning());
    QVERIFY(sheet.createButton()->isEnabled());
  }

  // A typed period that does not read stays as typed, is refused under its field and holds the
  // export back; the other date keeps its place.
  void refusedDateHoldsTheExport_data() {
    QTest::addColumn<bool>("from");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // A complete date that does not exist is named in the message, while an incomplete one gets
    // the hint about the format.
    QTest::newRow("from: no such day")
        << true << QStringLiteral("31.02.2024") << QStringLiteral("Den 31.02.2024 gibt es nicht.");
    QTest::newRow("to: partial") << false << QStringLiteral("15.05.")
                                 << QStringLiteral(
                                        "Bitte ein gültiges Datum eingeben (TT.MM.JJJJ).");
  }
  void refusedDateHoldsTheExport() {
    QFETCH(bool, from);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    Gate gate;
    DrivingLogExportSheet sheet(twoVehicles, gate.loader(), {}, nullptr, QDate(2024, 5, 17));
    sheet.show();
    // Key events and focus need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    sheet.vehiclePicker()->setCurrentIndex(1);
    CompactDateField *field = from ? sheet.fromField() : sheet.toField();
    QCOMPARE(field->textField()->accessibleName(),
             from ? QStringLiteral("Von") : QStringLiteral("Bis"));
    field->textField()->setFocus();
    // Selecting everything first makes the typed text replace the preset date instead of being
    // added to it.
    field->textField()->selectAll();
    QTest::keyClicks(field->textField(), typed);
    // Leaving the field is what has it checked. The typed text must stay as it was, so that the
    // user can correct it.
    QTest::keyClick(field->textField(), Qt::Key_Tab);
    QCOMPARE(field->textField()->text(), typed);
    QCOMPARE(field->message(), message);
    QVERIFY(!sheet.createButton()->isEnabled());
    // The period warning is about two readable dates in the wrong order; a refused date has its
    // own message and must not raise it as well.
    QVERIFY(!sheet.showsPeriodWarning());
    sheet.startExport();
    QVERIFY(gate.requests.isEmpty());
    // Lets the layout take in the new message before positions are measured.
    QCoreApplication::processEvents();
    // Mapped to the sheet, because positions inside different parents could not be compared.
    const auto top = [&sheet](CompactDateField *date) {
      return date->textField()->mapTo(&sheet, QPoint(0, 0)).y();
    };
    // The message under one field must not push that field out of line with the other.
    QCOMPARE(top(sheet.fromField()), top(sheet.toField()));
  }

  void loadOutcome_data() {
    QTest::addColumn<FinishedTripsResult>("answer");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("handedOver"); // trips handed to the callback; -1: not called
    // The distances are 12, 0 for the open trip and 1250, together 1262 km. The open trip still
    // counts among the three.
    QTest::newRow("three trips") << FinishedTripsResult{{trip(1, 100, 112),
                                                         trip(2, 112, std::nullopt),
                                                         trip(3, 112, 1362)},
                                                        {}}
                                 << "3 abgeschlossene Fahrten · 1.262 km" << 3;
    QTest::newRow("one trip") << FinishedTripsResult{{trip(1, 100, 112)}, {}}
                              << "1 abgeschlossene Fahrt · 12 km" << 1;
    // An empty result is a success: the callback is called with no trips, unlike the two failures
    // below.
    QTest::newRow("no trips") << FinishedTripsResult{}
                              << "Im gewählten Zeitraum gibt es keine abgeschlossenen Fahrten."
                              << 0;
    QTest::newRow("failure with a text")
        << FinishedTripsResult{{}, QStringLiteral("Der Server ist nicht erreichbar.")}
        << "Der Server ist nicht erreichbar." << -1;
    // What makes this a failure is that an error is present, even with an empty text. The sheet
    // then falls back to its own wording.
    QTest::newRow("failure without a text")
        << FinishedTripsResult{{}, QString()} << "Die Fahrten konnten nicht geladen werden." << -1;
  }

  void loadOutcome() {
    QFETCH(FinishedTripsResult, answer);
    QFETCH(QString, status);
    QFETCH(int, handedOver);
    Gate gate;
    // Stays at −1 unless the callback runs, which tells "not called" apart from "called with no
    // trips".
    int handed = -1;
    std::optional<DrivingLogExportData> received;
    // The callback writes to the local variables above, which are declared first and so outlive
    // the sheet.
    DrivingLogExportSheet sheet(
        twoVehicles, gate.loader(),
        [&](const DrivingLogExportData &data) {
          handed = int(data.trips.size());
          received = data;
        },
        nullptr, QDate(2024, 5, 17));
    sheet.show();
    sheet.vehiclePicker()->setCurrentIndex(1);
    sheet.fromField()->setDate(QDate(2024, 5, 2));
    // The loader runs up to its wait within this click, so the loading state and the recorded
    // request can be checked at once.
    QTest::mouseClick(sheet.createButton(), Qt::LeftButton);
    QVERIFY(sheet.isLoading());
    QCOMPARE(sheet.statusText(), QStringLiteral("Fahrten werden geladen …"));
    QVERIFY(!sheet.createButton()->isEnabled());
    QCOMPARE(gate.requests.size(), 1);
    QCOMPARE(gate.requests.first().vehicle.id, 1);
    QCOMPARE(gate.requests.first().from, QDate(2024, 5, 2));
    QCOMPARE(gate.requests.first().to, QDate(2024, 5, 17));

    gate.release(answer);
    // The answer may arrive through the event loop, so the check is repeated until the sheet has
    // finished.
    QTRY_VERIFY(!sheet.isLoading());
    QCOMPARE(sheet.statusText(), status);
    QCOMPARE(handed, handedOver);
    if (received) QCOMPARE(received->request.vehicle.id, 1);
    // The sheet stays open and may load again.
    QVERIFY(sheet.isVisible());
    QVERIFY(sheet.createButton()->isEnabled());
  }

  // The result belongs to the request that was sent, not to what the picker shows when the answer
  // arrives.
  void choicesChangedDuringALoadKeepItsResult() {
    Gate gate;
    DrivingLogExportSheet sheet(twoVehicles, gate.loader(), {}, nullptr, QDate(2024, 5, 17));
    sheet.vehiclePicker()->setCurrentIndex(1);
    sheet.startExport();
    // Moves to vehicle 2 while the request for vehicle 1 is still open; the loaded data below has
    // to name vehicle 1.
    sheet.vehiclePicker()->setCurrentIndex(2);
    gate.release(FinishedTripsResult{{trip(1, 100, 112)}, {}});
    QTRY_VERIFY(!sheet.isLoading());
    QCOMPARE(sheet.statusText(), QStringLiteral("1 abgeschlossene Fahrt · 12 km"));
    QCOMPARE(sheet.loadedData()->request.vehicle.id, 1);
    // A change outside a load clears the result.
    sheet.toField()->setDate(QDate(2024, 5, 16));
    QCOMPARE(sheet.statusText(), QString());
    // The old trips no longer fit the new period, so the data goes together with the status text.
    QVERIFY(!sheet.loadedData());
  }

  void aSheetClosedDuringTheLoadReportsNothing() {
    Gate gate;
    int calls = 0;
    // Created on the heap because it has to be destroyed in the middle of a load.
    auto *sheet = new DrivingLogExportSheet(
        twoVehicles, gate.loader(), [&](const DrivingLogExportData &) { ++calls; }, nullptr,
        QDate(2024, 5, 17));
    sheet->vehiclePicker()->setCurrentIndex(1);
    sheet->startExport();
    delete sheet;
    // The answer comes after the sheet is gone. The waiting load may finish, but nothing may reach
    // the deleted sheet or its callback.
    gate.release(FinishedTripsResult{{trip(1, 100, 112)}, {}});
    // There is no state to wait for when nothing should happen, so the event loop simply gets time
    // to deliver a late call.
    QTest::qWait(50);
    QCOMPARE(calls, 0);
  }

  // Preview sheet

  void previewTexts_data() {
    QTest::addColumn<Vehicle>("vehicle");
    QTest::addColumn<QList<Trip>>("trips");
    QTest::addColumn<QString>("line");
    QTest::newRow("one trip") << twoVehicles.at(0) << QList<Trip>{trip(1, 100, 112)}
                              << "Passat · M-AB 123 · 1 Fahrt · 12 km";
    // All three trips are counted, but only the first adds distance: 1400 − 100 = 1300. The last
    // would otherwise take 100 km off.
    QTest::newRow("no plate, trips without or below the start add nothing")
        << twoVehicles.at(1)
        << QList<Trip>{trip(1, 100, 1400), trip(2, 1400, std::nullopt), trip(3, 1400, 1300)}
        << "Golf · 3 Fahrten · 1.300 km";
  }

  void previewTexts() {
    // Hides the helper function of the same name inside this method, so the helper cannot be
    // called here.
    QFETCH(Vehicle, vehicle);
    QFETCH(QList<Trip>, trips);
    QFETCH(QString, line);
    const DrivingLogPDFPreviewItem item = previewItem(trips, vehicle);
    QCOMPARE(DrivingLogPDFPreviewSheet::vehicleText(item.data) + QStringLiteral(" · ") +
                 DrivingLogPDFPreviewSheet::summaryText(item.data),
             line);
    DrivingLogPDFPreviewSheet sheet(item);
    sheet.show();
    QCOMPARE(sheet.document()->status(), QPdfDocument::Status::Ready);
    QCOMPARE(controlsWithoutName(&sheet), QStringList());
    // The default button is the one that Enter triggers, so Enter saves.
    QVERIFY(sheet.saveButton()->isDefault());
  }

  // Goes through four saves on one sheet, so that each outcome also has to replace the message of
  // the one before.
  void savingWritesTheBytesAndSaysWhere() {
    QTemporaryDir folder;
    const DrivingLogPDFPreviewItem item = previewItem({trip(1, 100, 112)});
    DrivingLogPDFPreviewSheet sheet(item);
    QStringList proposed;
    QString chosen = folder.filePath(QStringLiteral("erstes.pdf"));
    // Captures the path by reference, so a later change to it redirects the next save without a
    // new chooser. It also records the name that the sheet proposes.
    sheet.setSavePathChooser([&](QWidget *, const QString &name) -> std::optional<QString> {
      proposed.append(name);
      return chosen;
    });
    sheet.save();
    QCOMPARE(proposed, QStringList{item.fileName});
    QCOMPARE(fileBytes(chosen), item.pdfData);
    // The message names only the file, not its folder.
    QCOMPARE(sheet.statusText(), QStringLiteral("Gesichert: erstes.pdf"));

    // A second save replaces an existing file and names the new one.
    chosen = folder.filePath(QStringLiteral("zweites.pdf"));
    {
      QFile old(chosen);
      QVERIFY(old.open(QIODevice::WriteOnly));
      old.write("alt und viel länger als nichts, damit ein Rest auffiele");
    }
    sheet.save();
    QCOMPARE(fileBytes(chosen), item.pdfData);
    QCOMPARE(sheet.statusText(), QStringLiteral("Gesichert: zweites.pdf"));

    // Cancelling the panel clears the message and writes nothing.
    sheet.setSavePathChooser([](QWidget *, const QString &) { return std::optional<QString>(); });
    // An empty optional is how the chooser reports that the user cancelled.
    sheet.save();
    QCOMPARE(sheet.statusText(), QString());

    // A failed write says so and keeps the sheet's bytes.
    chosen = folder.filePath(QStringLiteral("fehlt/drittes.pdf"));
    sheet.setSavePathChooser(
        [&](QWidget *, const QString &) -> std::optional<QString> { return chosen; });
    sheet.save();
    QVERIFY(sheet.errorMessage());
    QVERIFY(sheet.errorMessage()->startsWith(
        QStringLiteral("Das PDF konnte nicht gesichert werden: ")));
    // Longer than the fixed beginning, which means that a reason has to follow it.
    QVERIFY(sheet.errorMessage()->size() >
            QStringLiteral("Das PDF konnte nicht gesichert werden: ").size());
    QVERIFY(!sheet.savedMessage());
  }

  void printing_data() {
    QTest::addColumn<bool>("readable");
    QTest::addColumn<DrivingLogPDFPreviewSheet::PrintOutcome>("outcome");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("printerCalls");
    // Printing and cancelling share one outcome, and neither leaves a message.
    QTest::newRow("printed") << true << DrivingLogPDFPreviewSheet::PrintOutcome::printedOrCancelled
                             << QString() << 1;
    QTest::newRow("no printer") << true << DrivingLogPDFPreviewSheet::PrintOutcome::noPrinter
                                << "Der Druckdialog konnte nicht geöffnet werden." << 1;
    // The sheet stops before it calls the printer, so the outcome in this row is never used.
    QTest::newRow("unreadable bytes")
        << false << DrivingLogPDFPreviewSheet::PrintOutcome::printedOrCancelled
        << "Das PDF konnte nicht gelesen werden." << 0;
  }

  void printing() {
    QFETCH(bool, readable);
    QFETCH(DrivingLogPDFPreviewSheet::PrintOutcome, outcome);
    QFETCH(QString, message);
    QFETCH(int, printerCalls);
    DrivingLogPDFPreviewItem item = previewItem({trip(1, 100, 112)});
    // Has to be replaced before the sheet is built from the item.
    if (!readable) item.pdfData = QByteArrayLiteral("kein PDF");
    DrivingLogPDFPreviewSheet sheet(item);
    int calls = 0;
    int pages = 0;
    // Stands in for the print dialog: it counts its calls, notes the page count of the document it
    // is given and returns the outcome of the data row.
    sheet.setDocumentPrinter([&](QWidget *, QPdfDocument &document) {
      ++calls;
      pages = document.pageCount();
      return outcome;
    });
    sheet.print();
    QCOMPARE(calls, printerCalls);
    if (calls) QCOMPARE(pages, 1);
    QCOMPARE(sheet.statusText(), message);
  }

  // Saving writes the item's bytes and does not depend on whether the viewer could load them.
  void unreadableBytesAreStillSavedAsTheyAre() {
    QTemporaryDir folder;
    DrivingLogPDFPreviewItem item = previewItem({trip(1, 100, 112)});
    item.pdfData = QByteArrayLiteral("kein PDF");
    DrivingLogPDFPreviewSheet sheet(item);
    const QString path = folder.filePath(QStringLiteral("a.pdf"));
    sheet.setSavePathChooser(
        [&](QWidget *, const QString &) -> std::optional<QString> { return path; });
    sheet.save();
    QCOMPARE(fileBytes(path), item.pdfData);
  }

  // Prints into a PDF file and reads that back, so pages and orientation can be checked without a
  // real printer.
  void printedPagesAreLandscapeAndComplete() {
    QList<Trip> trips;
    for (int i = 0; i < 40; ++i)
      trips.append(trip(i, 1000 + i * 10, 1005 + i * 10));
    const DrivingLogPDFPreviewItem item = previewItem(trips);
    QBuffer source;
    source.setData(item.pdfData);
    source.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&source);
    // With a single page, the comparison of page counts below would not show that printing goes
    // past the first page.
    QVERIFY(document.pageCount() > 1);

    QTemporaryDir folder;
    QPrinter printer(QPrinter::HighResolution);
    // At 72 dots per inch one device dot equals one point, which keeps the printed pages small.
    printer.setResolution(72);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(QStringLiteral("gedruckt.pdf")));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    QVERIFY(printDrivingLogPages(printer, document));

    QPdfDocument printed;
    // Reading the file here requires that the print function has finished writing it by the time
    // it returns.
    QCOMPARE(printed.load(printer.outputFileName()), QPdfDocument::Error::None);
    QCOMPARE(printed.pageCount(), document.pageCount());
    const QSizeF size = printed.pagePointSize(0);
    QVERIFY(size.width() > size.height());
  }

  // The key goes to the sheet itself, which has to be on screen first; closing is seen by its no
  // longer being visible.
  void escapeClosesThePreview() {
    DrivingLogPDFPreviewSheet sheet(previewItem({trip(1, 100, 112)}));
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    QTest::keyClick(&sheet, Qt::Key_Escape);
    QVERIFY(!sheet.isVisible());
  }
};

QTEST_MAIN(DrivingLogSheetsTest)
#include "tst_drivinglogsheets.moc"
