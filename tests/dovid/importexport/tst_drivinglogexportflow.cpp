// The logbook export as the trips page runs it: the store's vehicles and finished trips from
// the fake service, the preview above the export sheet, and the alert for a PDF that could not
// be made.
#include "accounts.h"
#include "designkit/compactdatefield.h"
#include "dovid/importexport/drivinglogexportflow.h"
#include "dovid/importexport/drivinglogexportsheet.h"
#include "fakeservice.h"
#include "routes.h"

#include <QComboBox>
#include <QJsonArray>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QtTest>

namespace {

// Mileage follows from the id: trip 3 starts at 3000 and, if finished, ends at 3042. An unfinished
// trip lacks the end mileage and finish time altogether instead of carrying empty values.
QJsonObject tripJson(qint64 id, qint64 vehicleID, const QString &started, bool finished) {
  QJsonObject trip{{"id", id},
                   {"vehicle_id", vehicleID},
                   {"driver_name", "Anna Müller"},
                   {"start_mileage", 1000 * id},
                   {"passengers", 0},
                   {"started_at", started},
                   {"damage_reported", false},
                   {"vehicle_name", "Crafter"},
                   {"license_plate", "M-TK 1001"},
                   {"start_location", QStringLiteral("Startort %1").arg(id)},
                   {"destination", QStringLiteral("Zielort %1").arg(id)}};
  if (finished) {
    trip.insert("end_mileage", 1000 * id + 42);
    // The first 11 characters are the date and the space after it, so "2025-05-20 08:00:00"
    // becomes "2025-05-20 18:00:00", ten hours after the start.
    trip.insert("finished_at", started.left(11) + "18:00:00");
  }
  return trip;
}

} // namespace

// One fake service and one network manager serve all tests. The fleet is set up once, the trips
// and the request log are reset before each test, and each test opens a page of its own.
class DrivingLogExportFlowTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  QNetworkAccessManager m_network;

  // A page with its loaded store and the export sheet open on the first vehicle for May 2025.
  struct Page {
    QWidget widget;
    TripStore store;
    // Null until openPage creates it, which happens after the store has loaded. The struct does
    // not delete it itself; it is created with the page's widget as its second argument.
    DrivingLogExportFlow *flow = nullptr;
    explicit Page(QNetworkAccessManager &network) : store(network) {}
  };

  // The page is returned early if no sheet opened, so a caller can check for the sheet itself.
  std::unique_ptr<Page> openPage(qint64 vehicleID) {
    auto page = std::make_unique<Page>(m_network);
    // Runs an event loop until the load has ended, so the flow is built on a store that is no
    // longer loading.
    QCoro::waitFor(page->store.load());
    page->flow = new DrivingLogExportFlow(page->store, &page->widget);
    page->widget.show();
    page->flow->open();
    DrivingLogExportSheet *sheet = page->flow->exportSheet();
    if (!sheet) return page;
    QComboBox *picker = sheet->vehiclePicker();
    // The vehicle is found by the id in the item data, not by its position. An id that is not in
    // the list leaves the selection as it was.
    for (int i = 0; picker && i < picker->count(); ++i)
      if (picker->itemData(i).toLongLong() == vehicleID) picker->setCurrentIndex(i);
    sheet->fromField()->setDate(QDate(2025, 5, 1));
    sheet->toField()->setDate(QDate(2025, 5, 31));
    return page;
  }

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    // If this fails, QtTest skips the test functions, as they all need the fleet.
    QVERIFY(fake::serveDemoFleet(m_service));
  }

  // Runs before every test. For vehicle 101 in May only trips 3 and 1 are finished; trip 2 is
  // still open, trip 4 belongs to vehicle 102 and trip 5 falls in June. Trip 3 is served before
  // trip 1 so that the order of the result can be checked.
  void init() {
    m_service.state("trips") =
        QJsonObject{{"trips", QJsonArray{tripJson(3, 101, "2025-05-20 08:00:00", true),
                                         tripJson(1, 101, "2025-05-02 08:00:00", true),
                                         tripJson(2, 101, "2025-05-10 08:00:00", false),
                                         tripJson(4, 102, "2025-05-03 08:00:00", true),
                                         tripJson(5, 101, "2025-06-02 08:00:00", true)}}};
    // Drops the requests of earlier tests, so a search of the log finds only those of the current
    // one.
    m_service.clearReceived();
  }

  void finishedTripsOfTheChoiceOpenThePreview() {
    auto page = openPage(101);
    DrivingLogExportSheet *sheet = page->flow->exportSheet();
    QVERIFY(sheet);
    QVERIFY(page->flow->isShowingDrivingLogExport());
    QCOMPARE(sheet->selectedVehicleID(), std::optional<qint64>(101));

    // The spy must exist before the click, or a signal sent early would be missed.
    QSignalSpy shown(page->flow, &DrivingLogExportFlow::previewShown);
    QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
    QVERIFY(shown.wait());
    // A copy, because the flow's own preview is gone once the sheet closes and the id is compared
    // after that.
    const DrivingLogPDFPreviewItem first = *page->flow->drivingLogPreview();
    QList<qint64> ids;
    for (const Trip &trip : first.data.trips)
      ids << trip.id;
    // Sorted by start, 2 May before 20 May, although the service sent them the other way round.
    QCOMPARE(ids, (QList<qint64>{1, 3}));
    QVERIFY(first.pdfData.startsWith("%PDF"));
    QVERIFY(first.fileName.startsWith(QStringLiteral("Fahrtenbuch_")));
    QVERIFY(first.fileName.endsWith(QStringLiteral("_2025-05-01_2025-05-31.pdf")));
    // Filtering the trips locally would give the same ids, so the log is searched for a request
    // that names both vehicle and period. Opening the page may cause other requests; one match is
    // enough.
    bool askedForPeriod = false;
    for (const fake::Request &request : m_service.received())
      if (request.method == "GET" && request.path == "/api/trips" &&
          request.query.queryItemValue("vehicle_id") == "101" &&
          request.query.queryItemValue("from") == "2025-05-01" &&
          request.query.queryItemValue("to") == "2025-05-31")
        askedForPeriod = true;
    QVERIFY(askedForPeriod);
    // The preview is a child of the export sheet, which stays open beneath it.
    QCOMPARE(page->flow->previewSheet()->parentWidget(), sheet);

    // Closing the preview returns to the export sheet, which makes the next one anew.
    page->flow->previewSheet()->reject();
    QTRY_VERIFY(!page->flow->drivingLogPreview());
    QVERIFY(page->flow->isShowingDrivingLogExport());
    // A click on a disabled button does nothing, so the second export has to wait until the button
    // is usable again.
    QTRY_VERIFY(sheet->createButton()->isEnabled());
    QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
    QVERIFY(shown.wait());
    QVERIFY(page->flow->drivingLogPreview()->id != first.id);
  }

  // April has no trips. The sheet reports this in its status text, with neither a preview nor an
  // alert.
  void anEmptyPeriodOpensNothing() {
    auto page = openPage(101);
    DrivingLogExportSheet *sheet = page->flow->exportSheet();
    sheet->fromField()->setDate(QDate(2025, 4, 1));
    sheet->toField()->setDate(QDate(2025, 4, 30));
    sheet->startExport();
    QTRY_VERIFY(!sheet->isLoading());
    QCOMPARE(sheet->statusText(),
             QStringLiteral("Im gewählten Zeitraum gibt es keine abgeschlossenen Fahrten."));
    QVERIFY(!page->flow->drivingLogPreview());
    QVERIFY(!page->flow->errorAlert());
  }

  void aPDFThatCannotBeMadeShowsTheAlert() {
    auto page = openPage(101);
    // An empty byte array from the generator counts as a failed PDF. It is replaced before the
    // export starts, while the trips still load as usual.
    page->flow->setGenerator([](const DrivingLogExportData &) { return QByteArray(); });
    DrivingLogExportSheet *sheet = page->flow->exportSheet();
    sheet->startExport();
    // The trips load asynchronously, so the alert appears only after the event loop has run; the
    // pointer is fetched once it is there.
    QTRY_VERIFY(page->flow->errorAlert());
    QMessageBox *alert = page->flow->errorAlert();
    QCOMPARE(alert->text(), QStringLiteral("Das Fahrtenbuch-PDF konnte nicht erzeugt werden."));
    QCOMPARE(alert->windowTitle(), QStringLiteral("PDF konnte nicht erstellt werden"));
    QVERIFY(!page->flow->drivingLogPreview());
    QCOMPARE(
        page->flow->drivingLogPDFError(),
        std::optional<QString>(QStringLiteral("Das Fahrtenbuch-PDF konnte nicht erzeugt werden.")));
    // Dismissing the alert clears the stored error text, and the export sheet remains open for
    // another try.
    alert->buttons().first()->click();
    QTRY_VERIFY(!page->flow->drivingLogPDFError());
    QVERIFY(page->flow->isShowingDrivingLogExport());
  }

  void aFailedLoadIsTheSheetsMessage() {
    auto page = openPage(101);
    // Scripted after openPage, so that the page's first load cannot use up the failing answer.
    m_service.scriptNext("GET", "/api/trips",
                         fake::Response::json(500, QJsonObject{{"error", "Datenbank belegt"}}));
    DrivingLogExportSheet *sheet = page->flow->exportSheet();
    sheet->startExport();
    QTRY_VERIFY(!sheet->isLoading());
    // A failed load stays within the sheet; the alert is not used for it.
    QVERIFY(sheet->errorMessage());
    QVERIFY(!page->flow->drivingLogPreview());
    QVERIFY(!page->flow->errorAlert());
  }

  // The page is destroyed while its request is still unanswered. There is nothing to compare at
  // the end: the test passes if the late answer does no harm.
  void aPageClosedDuringTheLoadIsLeftAlone() {
    auto page = openPage(101);
    fake::Response slow = fake::Response::json(200, QJsonObject{{"trips", QJsonArray{}}});
    slow.delayMs = 300;
    m_service.scriptNext("GET", "/api/trips", slow);
    page->flow->exportSheet()->startExport();
    page.reset();
    // Longer than the 300 ms delay, so the answer arrives while the event loop still runs and the
    // page is already gone.
    QTest::qWait(500);
  }
};

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(DrivingLogExportFlowTest)
#include "tst_drivinglogexportflow.moc"
