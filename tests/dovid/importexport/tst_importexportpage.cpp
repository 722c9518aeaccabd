// The page "Import / Export": its vehicle count, the two exports and what an import tells the
// window.
#include "accounts.h"
#include "designkit/pageheader.h"
#include "designkit/toast.h"
#include "designkit/windownotifications.h"
#include "dovid/importexport/drivercsvimportview.h"
#include "dovid/importexport/importexportview.h"
#include "dovid/importexport/vehiclecsvimportview.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "fakeservice.h"
#include "platform/appnotifications.h"
#include "routes.h"
#include "support/accessiblenames.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// An unreadable file reads as empty, so a missing export fails the content checks instead of
// stopping the test.
QByteArray fileBytes(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// All tests share one service, whose fleet is set up once in initTestCase(); vehicles an import
// creates are therefore part of later tests' fleet. Expected counts come from fleetSize() for that
// reason. The recorded lists and the dialog answer belong to a single test and are reset in
// init().
class ImportExportPageTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  QNetworkAccessManager m_network;
  QTemporaryDir m_folder;
  QStringList m_posted;
  QList<AppToastMessage> m_toasts;
  // The answer of the replaced save dialog: a path means the user chose that file, no value means
  // the panel was cancelled.
  std::optional<QString> m_savePath;
  // One entry for each opening of the save dialog; an empty list proves that an export ended
  // before asking for a file.
  QStringList m_proposedNames;

  // Returns once the store has stopped loading, or nullptr after 5 seconds. A failed load also
  // ends the loading, so a page returned here may have no vehicle list. An answer meant for the
  // first load has to be scripted before this call.
  std::unique_ptr<ImportExportView> loadedPage(bool withHeader = true) {
    auto page = std::make_unique<ImportExportView>(
        withHeader ? std::optional<FleetHeaderControls>(FleetHeaderControls{}) : std::nullopt,
        m_network);
    // Replaced dialogs keep a native panel from opening and blocking the run. The first callback
    // offers no file, so the import tests pass their path straight to loadFile().
    page->setFileDialogs({[](QWidget *, const QString &) { return std::optional<QString>(); },
                          [this](QWidget *, const QString &, const QString &proposed) {
                            m_proposedNames << proposed;
                            return m_savePath;
                          }});
    page->show();
    // qWaitFor keeps the event loop running, without which no reply could arrive.
    if (!QTest::qWaitFor([&] { return !page->store().isLoading(); }, 5000)) return nullptr;
    return page;
  }

  // Reads the service's present state at each call, so the number follows vehicles that earlier
  // imports created.
  qsizetype fleetSize() { return m_service.state("vehicles").value("vehicles").toArray().size(); }

private Q_SLOTS:
  // Runs once before the first test. The notification senders are singletons, so connecting here
  // and not in init() keeps each post from being recorded several times.
  void initTestCase() {
    // Test mode points the standard paths to separate locations, away from the user's own data.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_folder.isValid());
    QVERIFY(fake::serveDemoFleet(m_service));
    connect(&AppNotifications::instance(), &AppNotifications::posted, this,
            [this](const QString &name) { m_posted << name; });
    connect(&WindowNotifications::instance(), &WindowNotifications::posted, this,
            [this](const QString &name, const QVariantMap &userInfo) {
              // The signal carries the notification's name, so other window notifications have to
              // be dropped before the user info is read as a toast.
              if (name != notifications::kAppToast) return;
              if (const auto message = appToastMessageFromUserInfo(userInfo)) m_toasts << *message;
            });
  }
  // Runs before each test. Without it a scripted answer nobody fetched would hit the next test's
  // first load, and driverImportTellsTheWindow(), which compares the whole of m_posted, would see
  // posts of earlier imports.
  void init() {
    m_service.clearScripts();
    m_posted.clear();
    m_toasts.clear();
    m_savePath.reset();
    m_proposedNames.clear();
  }

  void showsTheFleetCount() {
    const auto page = loadedPage();
    QCOMPARE(page->store().vehicles().size(), fleetSize());
    QCOMPARE(page->vehicleCountText(), QString::number(fleetSize()) + " Fahrzeuge");
    QVERIFY(page->vehicleImportButton()->isEnabled());
    QVERIFY(page->vehicleExportButton()->isEnabled());
    QVERIFY(page->header());
    QCOMPARE(page->header()->refreshAction()->button()->toolTip(),
             QStringLiteral("Fahrzeugdaten aktualisieren"));
    // The painted count reaches a screen reader.
    bool named = false;
    for (QWidget *widget : page->findChildren<QWidget *>())
      named = named || widget->accessibleName() == page->vehicleCountText();
    QVERIFY(named);
    QCOMPARE(controlsWithoutName(page.get()), QStringList());
    // Without header controls the page has to build no header at all. The temporary page lives
    // until the end of this statement, long enough for the check.
    QVERIFY(!loadedPage(false)->header());
  }

  // Runs the export three times on one page, and only m_savePath differs: a writable path, no
  // path, and a path that cannot be written.
  void exportsVehicles() {
    const auto page = loadedPage();
    m_savePath = m_folder.filePath("fahrzeuge.csv");
    QCoro::waitFor(page->exportVehicles());
    QCOMPARE(m_proposedNames.size(), 1);
    QVERIFY(m_proposedNames.first().startsWith("TELMOKAR-Fahrzeuge-"));
    QCOMPARE(*page->exportMessage(),
             QString::number(fleetSize()) + " Fahrzeuge exportiert: fahrzeuge.csv");
    QVERIFY(!page->exportFailed());
    const QByteArray bytes = fileBytes(*m_savePath);
    // The file starts with the UTF-8 byte order mark. The literal is split because a hex escape
    // takes as many hex digits as follow: joined, the "Fa" of "Fahrzeugname" would become part of
    // \xBF.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"
                             "Fahrzeugname;Kennzeichen;"));
    // One line end per vehicle plus one for the header, the last line included: 3 vehicles give 4.
    QCOMPARE(bytes.count("\r\n"), fleetSize() + 1);
    QCOMPARE(m_toasts,
             (QList<AppToastMessage>{{"Fahrzeugexport gespeichert", AppToastStyle::success}}));

    // A cancelled panel clears the last outcome and says nothing.
    m_savePath.reset();
    QCoro::waitFor(page->exportVehicles());
    QVERIFY(!page->exportMessage());
    // Still the one toast of the first export, so the cancelled run added none.
    QCOMPARE(m_toasts.size(), 1);

    // A write that fails says why.
    m_savePath = m_folder.filePath("fehlt/fahrzeuge.csv");
    // The folder "fehlt" is never created, so the file cannot be opened for writing.
    QCoro::waitFor(page->exportVehicles());
    QVERIFY(page->exportFailed());
    QVERIFY(page->exportMessage()->startsWith("Die Datei konnte nicht gespeichert werden: "));
  }

  // The export always reloads: a failed reload that leaves no list is not an empty fleet.
  void vehicleExportAfterFailedReload() {
    const auto page = loadedPage();
    m_savePath = m_folder.filePath("nie.csv");
    // Scripted after loadedPage(), so the first load succeeds and the export's own reload gets the
    // 500.
    m_service.scriptNext("GET", "/api/vehicles", fake::Response::error(500, "kaputt"));
    QCoro::waitFor(page->exportVehicles());
    QVERIFY(page->exportFailed());
    QCOMPARE(*page->exportMessage(), QStringLiteral("Die Fahrzeuge konnten nicht geladen werden."));
    // The failed reload ends the export before the dialog opens. As m_savePath is set, a dialog
    // that did open would have led to a file.
    QVERIFY(m_proposedNames.isEmpty());
    QVERIFY(!QFile::exists(*m_savePath));
    // A failed list is no empty fleet.
    QCOMPARE(page->vehicleCountText(), QStringLiteral("– Fahrzeuge"));
    QVERIFY(!page->vehicleExportButton()->isEnabled());

    // An empty list that loads properly is a different outcome from a failed one and has its own
    // message.
    m_service.scriptNext("GET", "/api/vehicles",
                         fake::Response::json(200, QJsonObject{{"vehicles", QJsonArray{}}}));
    QCoro::waitFor(page->exportVehicles());
    QCOMPARE(*page->exportMessage(), QStringLiteral("Keine Fahrzeuge zum Exportieren vorhanden."));
  }

  // A first load that fails shows no count and says on the card why the export is off.
  void failedListBlocksTheExportVisibly() {
    // Scripted before the page exists, so that its very first load fails.
    m_service.scriptNext("GET", "/api/vehicles", fake::Response::error(500, "kaputt"));
    const auto page = loadedPage();
    QVERIFY(page);
    QCOMPARE(page->vehicleCountText(), QStringLiteral("– Fahrzeuge"));
    QVERIFY(!page->vehicleExportButton()->isEnabled());
    const QString reason = page->vehicleExportButton()->toolTip();
    QVERIFY2(reason.startsWith("Die Fahrzeuge konnten nicht geladen werden: "), qPrintable(reason));
    // Collects the accessible names of the widgets visible within the page. The tool tip alone
    // would not do: the reason has to be on the card without hovering.
    QStringList shown;
    for (QWidget *widget : page->findChildren<QWidget *>())
      if (widget->isVisibleTo(page.get())) shown << widget->accessibleName();
    QVERIFY2(shown.contains(reason), qPrintable(shown.join(" | ")));
    QVERIFY(!shown.contains("0 Fahrzeuge"));

    // The scripted error is used up, so this reload gets the real fleet and must take the reason
    // off the card again.
    QCoro::waitFor(page->reloadVehicles());
    QCOMPARE(page->vehicleCountText(), QString::number(fleetSize()) + " Fahrzeuge");
    QVERIFY(page->vehicleExportButton()->isEnabled());
    shown.clear();
    for (QWidget *widget : page->findChildren<QWidget *>())
      if (widget->isVisibleTo(page.get())) shown << widget->accessibleName();
    QVERIFY(!shown.contains(reason));
  }

  void exportsDrivers() {
    const auto page = loadedPage();
    m_savePath = m_folder.filePath("fahrer.csv");
    QCoro::waitFor(page->exportDrivers());
    QVERIFY(m_proposedNames.first().startsWith("TELMOKAR-Fahrer-"));
    QVERIFY(!page->driverExportFailed());
    // Only the ending is compared, which leaves the number of drivers open.
    QVERIFY(page->driverExportMessage()->endsWith(" Fahrer exportiert: fahrer.csv"));
    const QByteArray bytes = fileBytes(*m_savePath);
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"
                             "Vorname;Nachname;Aktiv\r\n"));
    QVERIFY(bytes.contains("Anna;Müller;ja"));
    QVERIFY(bytes.contains("Sabine;Wagner;nein"));
    QVERIFY(!bytes.contains("4711"));

    m_service.scriptNext("GET", "/api/drivers", fake::Response::error(503, "Wartung"));
    QCoro::waitFor(page->exportDrivers());
    QVERIFY(page->driverExportFailed());
    QCOMPARE(*page->driverExportMessage(),
             QStringLiteral("Die Fahrer konnten nicht geladen werden."));

    m_service.scriptNext("GET", "/api/drivers",
                         fake::Response::json(200, QJsonObject{{"drivers", QJsonArray{}}}));
    QCoro::waitFor(page->exportDrivers());
    QCOMPARE(*page->driverExportMessage(),
             QStringLiteral("Keine Fahrer zum Exportieren vorhanden."));
  }

  // The import sheet gets the page's plates; after a run the page reloads and tells the window.
  void vehicleImportReloadsAndTellsTheWindow() {
    const auto page = loadedPage();
    page->openVehicleImport();
    VehicleCSVImportView *sheet = page->vehicleImportSheet();
    QVERIFY(sheet);
    const QString path = m_folder.filePath("import.csv");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The first plate is new. The second is written in lower case and must still match the fleet's
    // existing plate.
    file.write("Fahrzeugname;Kennzeichen;Kilometerstand\nNeu;B-PAGE 1;5\nAlt;m-tk 1001;5\n");
    file.close();
    sheet->loadFile(path);
    // loadFile() returns before the file is read; result() is looked at only after reading has
    // ended.
    QTRY_VERIFY(!sheet->isReading());
    // The existing plate is flagged before anything is sent.
    QCOMPARE(sheet->result()->rows[1].issues,
             QStringList{"Kennzeichen ist bereits als Fahrzeug angelegt"});
    // Only the row without issues is sent, so two rows in the file raise the count by one. The
    // store must already be reloaded when runImport() finishes.
    const qsizetype before = page->store().vehicles().size();
    QCoro::waitFor(sheet->runImport());
    QCOMPARE(page->store().vehicles().size(), before + 1);
    QVERIFY(m_posted.contains(notifications::kVehicleListDataChanged));
    sheet->reject();
    // The page lets go of the sheet with a delay, so the test waits for it. The sheet pointer is
    // not used after this.
    QVERIFY(QTest::qWaitFor([&] { return !page->vehicleImportSheet(); }, 2000));
  }

  // A vehicle list that failed to load is no empty fleet: the import sheet says its duplicate
  // check cannot run and imports nothing.
  void vehicleImportWithoutTheListChecksNothing() {
    m_service.scriptNext("GET", "/api/vehicles", fake::Response::error(500, "kaputt"));
    const auto page = loadedPage();
    // This flag tells a list that failed to load from a fleet that is truly empty; the vehicle
    // count alone could not.
    QVERIFY(!page->store().isVehicleListKnown());
    page->openVehicleImport();
    VehicleCSVImportView *sheet = page->vehicleImportSheet();
    QVERIFY(sheet);
    QCOMPARE(sheet->bodyTexts(),
             QStringList{"Vorhandene Fahrzeuge konnten nicht geladen werden – ohne "
                         "Duplikatprüfung ist kein Import möglich."});
    QVERIFY(!sheet->importButton()->isEnabled());
    sheet->reject();
    QVERIFY(QTest::qWaitFor([&] { return !page->vehicleImportSheet(); }, 2000));
  }

  // The demo files: valid rows are created, faulty ones shown, one refused by the service.
  void demoFilesImport() {
    const QString files = fake::defaultFixturesDir() + QStringLiteral("/../files/");
    const auto page = loadedPage();
    page->openVehicleImport();
    VehicleCSVImportView *vehicles = page->vehicleImportSheet();
    vehicles->loadFile(files + QStringLiteral("fahrzeuge-import.csv"));
    QTRY_VERIFY(!vehicles->isReading());
    QVERIFY(vehicles->result() && !vehicles->result()->fileError);
    QCOMPARE(vehicles->result()->recognizedColumns.size(), 25);
    QCOMPARE(vehicles->result()->ignoredColumns, QStringList{"Farbe"});
    QCOMPARE(vehicles->result()->rows.size(), 7);
    QCoro::waitFor(vehicles->runImport());
    // Rows are numbered with the header as 1, so 2 and 3 are the first two data rows.
    QCOMPARE(vehicles->importedLines(), (QSet<int>{2, 3}));
    // Row 7 got through the local checks and was sent, and only the service refused it. Such an
    // error is kept by row number, apart from the issues found while parsing.
    QCOMPARE(vehicles->serverErrors(),
             (QHash<int, QString>{{7, "Die E-Mail-Adresse für Erinnerungen ist ungültig."}}));
    vehicles->reject();
    QVERIFY(QTest::qWaitFor([&] { return !page->vehicleImportSheet(); }, 2000));

    page->openDriverImport();
    DriverCSVImportView *drivers = page->driverImportSheet();
    // The driver sheet loads the existing drivers itself, so the test waits for them before it
    // hands over the file.
    QVERIFY(QTest::qWaitFor([&] { return !drivers->isLoadingExisting(); }, 5000));
    drivers->loadFile(files + QStringLiteral("fahrer-import.csv"));
    QTRY_VERIFY(!drivers->isReading());
    QCOMPARE(drivers->result()->rows.size(), 7);
    QCoro::waitFor(drivers->runImport());
    QCOMPARE(drivers->importedLines(), (QSet<int>{2, 3}));
    QCOMPARE(drivers->serverErrors(),
             (QHash<int, QString>{{6, "Diese PIN ist bereits vergeben."}}));
  }

  // Calls the page's handler directly, without a file. Comparing the whole list proves exactly one
  // post, under the same name the vehicle import uses.
  void driverImportTellsTheWindow() {
    const auto page = loadedPage();
    page->openDriverImport();
    QVERIFY(page->driverImportSheet());
    QCoro::waitFor(page->driversImported());
    QCOMPARE(m_posted, QStringList{notifications::kVehicleListDataChanged});
  }
};

// The page consists of widgets, so the test needs the full QApplication this macro creates. The
// moc file is included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(ImportExportPageTest)
#include "tst_importexportpage.moc"
