// The vehicle and driver import sheets against the fake service, with the file panels handed
// in as functions.
#include "accounts.h"
#include "designkit/toast.h"
#include "designkit/windownotifications.h"
#include "dovid/importexport/drivercsvimportview.h"
#include "dovid/importexport/vehiclecsvimportview.h"
#include "fakeservice.h"
#include "routes.h"
#include "support/accessiblenames.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>

namespace {

// Drives the vehicle and driver import sheets from choosing a CSV file to the finished import, and
// checks visible texts, table cells, button states, posted requests and toasts. A test writes its
// file into a shared temporary folder, has the sheet read it in the background, turns the event
// loop until isReading() is false, and then awaits runImport() or lets it run while looking at the
// sheet. The service, the network manager and the folder live as long as the test object, so
// init() clears scripts, received requests, toasts and the callback count before each test.
// Vehicle tests that create rows use plates of their own, because vehicles created earlier may
// still be on the service.
const QString kVehicleHeader =
    QStringLiteral("Fahrzeugname;Kennzeichen;Kilometerstand;Baujahr;Farbe");

// Three valid rows (the second's plate is one the service already has), one faulty row.
const QString kVehicleFile = kVehicleHeader + QStringLiteral("\n"
                                                             "Sprinter Süd;B-CSV 1;12345;2021;rot\n"
                                                             "Doppelt;M-TK 1001;10;;blau\n"
                                                             ";B-CSV 2;;1899;\n"
                                                             "Caddy;B-CSV 3;0;;grün\n");

QByteArray utf8WithBOM(const QString &text) {
  return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

// Turns characters such as ü into single bytes (FC), which are not valid UTF-8 in such text, so a
// reader has to notice that and decode the file differently.
QByteArray windows1252(const QString &text) {
  QStringEncoder encoder("windows-1252");
  // encode() hands back a lazy object; the conversion to QByteArray happens in this return, while
  // the encoder and the text still exist.
  return encoder.encode(text);
}

// A vehicle file of all 25 columns, every row valid.
QByteArray largeVehicleFile(int rows) {
  QStringList titles;
  // The titles follow the order of allFields(), while the cells below are written out by hand. A
  // field added or moved there needs the same change in the row text, or values land under the
  // wrong title. The closing semicolon of a row supplies the empty 25th cell.
  for (const VehicleCSVField field : vehiclecsvfield::allFields())
    titles << vehiclecsvfield::header(field);
  QByteArray bytes = titles.join(';').toUtf8() + "\r\n";
  // The longest rows, those with a five-digit i and a six-digit mileage, take 230 bytes, so the
  // buffer hardly has to grow. 100000 rows make about 23 million bytes, which stays below the
  // import's size limit of 64 MB. The product is an int and would overflow beyond roughly 9.3
  // million rows.
  bytes.reserve(rows * 230);
  // The counter goes into name, plate and mileage, so each row has its own plate, from M-TK 100000
  // upwards.
  for (int i = 0; i < rows; ++i)
    bytes += "Transporter " + QByteArray::number(i) + ";M-TK " + QByteArray::number(100000 + i) +
             ";" + QByteArray::number(20000 + i) +
             ";Volkswagen;Crafter;2020;Diesel;Automatik;120;Leasing;Autohaus Müller GmbH;12;"
             "30.000;14.01.2025;40000;02.05.2024;30000;02.05.2026;;01.01.2023;31.12.2026;1000;"
             "90000;fuhrpark@musterbau.example;\r\n";
  return bytes;
}

// A missing or unreadable file gives empty bytes, so a startsWith() check on the result fails
// instead of needing an error path of its own.
QByteArray fileBytes(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test calls the private slots in the order they are declared, with init() before each test and
// once more for each row of a _data slot. Sheets are created inside the tests and end there,
// before the members they refer to.
class CSVImportSheetsTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  QNetworkAccessManager m_network;
  // Names such as "gross.csv" are used by several tests; a later write replaces the earlier
  // content. The folder goes with the test object.
  QTemporaryDir m_folder;
  // Filled by the connection made in initTestCase(), in the order the toasts are posted.
  QList<AppToastMessage> m_toasts;
  // How often a sheet ran its ImportedAction. The tests expect one call for a run that created at
  // least one row, however many rows that were, and none otherwise.
  int m_importedCalls = 0;

  // Returns the full path, or an empty string if the file could not be opened or was written
  // short. dialogs() takes an empty path as a cancelled panel, so a failed write then shows as a
  // sheet without a file.
  QString writeFile(const QString &name, const QByteArray &bytes) {
    const QString path = m_folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
    return path;
  }

  // Builds the open and save panels as functions that answer at once. An empty path means the user
  // cancelled and gives nullopt. The paths are captured by value because the sheet calls the
  // functions long after this one has returned.
  CSVFileDialogs dialogs(const QString &openPath, const QString &savePath = {}) {
    return {[openPath](QWidget *, const QString &) -> std::optional<QString> {
              if (openPath.isEmpty()) return std::nullopt;
              return openPath;
            },
            [savePath](QWidget *, const QString &, const QString &) -> std::optional<QString> {
              if (savePath.isEmpty()) return std::nullopt;
              return savePath;
            }};
  }

  CSVImportSheet::ImportedAction countingImported() {
    // A QCoro task starts running when it is called, and this one never suspends, so the count is
    // up before the caller gets the task back.
    return [this]() -> QCoro::Task<> {
      ++m_importedCalls;
      // Without co_return the lambda would be no coroutine and could not return a Task this way.
      co_return;
    };
  }

  // Gives back a shown sheet that has read the given text through chooseFile(), so the panel
  // functions are exercised as well. Tests that need another list of existing plates, or want to
  // watch the reading, build their sheet themselves.
  std::unique_ptr<VehicleCSVImportView> vehicleSheet(const QString &file) {
    // The sheet is told only of HH-AB 999, not of the plates the service holds. M-TK 1001
    // therefore passes the sheet's own duplicate check and is refused by the service, which is how
    // the tests get a server error.
    auto sheet = std::make_unique<VehicleCSVImportView>(QStringList{"HH-AB 999"},
                                                        countingImported(), m_network);
    sheet->setFileDialogs(dialogs(writeFile("fahrzeuge.csv", file.toUtf8())));
    sheet->show();
    sheet->chooseFile();
    // A timeout only warns: QVERIFY returns without a value and cannot be used in a function that
    // returns the sheet. The caller's own checks then fail.
    if (!QTest::qWaitFor([&] { return !sheet->isReading(); }, 10000))
      qWarning("the file was not read in time");
    return sheet;
  }

  static QString cellText(CSVImportSheet &sheet, int row, int column) {
    return sheet.previewModel()->index(row, column).data(Qt::DisplayRole).toString();
  }

private Q_SLOTS:
  void initTestCase() {
    // Sends QStandardPaths to test locations, so a run does not touch the user's own settings and
    // data.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_folder.isValid());
    // The demo data is part of what the tests rely on: the plate M-TK 1001, the driver Anna Müller
    // and a driver who already has Paul's PIN.
    QVERIFY(fake::serveDemoFleet(m_service));
    // Connected once for the whole run. WindowNotifications is a single shared instance, so
    // connecting in init() would record each toast several times.
    connect(&WindowNotifications::instance(), &WindowNotifications::posted, this,
            [this](const QString &name, const QVariantMap &userInfo) {
              if (name != notifications::kAppToast) return;
              if (const auto message = appToastMessageFromUserInfo(userInfo)) m_toasts << *message;
            });
  }
  void init() {
    // Clearing here rather than at the end of a test also covers a test that failed halfway and
    // left an answer scripted. The request counts checked below are therefore those of the current
    // test alone.
    m_service.clearScripts();
    m_service.clearReceived();
    m_toasts.clear();
    m_importedCalls = 0;
  }

  // ---- Vehicle sheet ---------------------------------------------------------------

  void vehicleSheetStartsWithHelp() {
    VehicleCSVImportView sheet(QStringList{}, countingImported(), m_network);
    sheet.show();
    QCOMPARE(sheet.bodyTexts().size(), 2);
    QVERIFY(sheet.bodyTexts().first().startsWith("Pflichtspalten: Fahrzeugname"));
    QCOMPARE(sheet.importButton()->text(), QStringLiteral("0 Fahrzeuge importieren"));
    QVERIFY(!sheet.importButton()->isEnabled());
    // A disabled button has to say why it is disabled, so the tooltip must not be empty.
    QVERIFY(!sheet.importButton()->toolTip().isEmpty());
    QCOMPARE(sheet.closeButton()->text(), QStringLiteral("Abbrechen"));
    QCOMPARE(controlsWithoutName(&sheet), QStringList());
  }

  void vehicleSheetPreviewsAndImports() {
    const auto sheet = vehicleSheet(kVehicleFile);
    QCOMPARE(*sheet->fileName(), QStringLiteral("fahrzeuge.csv"));
    QCOMPARE(sheet->bodyTexts(),
             (QStringList{"4 Zeilen", "3 gültig", "1 fehlerhaft",
                          "Erkannte Spalten: Fahrzeugname, Kennzeichen, Kilometerstand, Baujahr",
                          "Nicht zugeordnet (ignoriert): Farbe"}));
    QCOMPARE(sheet->footerHint(), QStringLiteral("Fehlerhafte Zeilen werden nicht importiert."));
    QCOMPARE(sheet->importButton()->text(), QStringLiteral("3 Fahrzeuge importieren"));
    QCOMPARE(cellText(*sheet, 0, 1), QStringLiteral("Gültig"));
    QCOMPARE(cellText(*sheet, 0, 4), QStringLiteral("12.345 km"));
    QCOMPARE(cellText(*sheet, 2, 1), QStringLiteral("Fehlerhaft"));
    // A missing value shows as a dash, so an empty cell cannot be mistaken for one that was not
    // filled in.
    QCOMPARE(cellText(*sheet, 2, 2), QStringLiteral("–"));
    QCOMPARE(cellText(*sheet, 2, 4), QStringLiteral("–"));
    QCOMPARE(
        cellText(*sheet, 2, 5),
        QStringLiteral("Fahrzeugname fehlt · Kilometerstand fehlt · Baujahr ungültig: „1899“"));
    QCOMPARE(controlsWithoutName(sheet.get()), QStringList());

    // waitFor() turns the event loop until the run has ended, so answers, callback and toast are
    // all in when the next line looks at them.
    QCoro::waitFor(sheet->runImport());
    QCOMPARE(m_service.receivedFor("POST", "/api/vehicles").size(), 3);
    QCOMPARE(sheet->importedLines(), (QSet<int>{2, 5}));
    QCOMPARE(sheet->serverErrors().keys(), QList<int>{3});
    QCOMPARE(cellText(*sheet, 0, 1), QStringLiteral("Angelegt"));
    QCOMPARE(cellText(*sheet, 1, 1), QStringLiteral("Abgelehnt"));
    QVERIFY(cellText(*sheet, 1, 5).startsWith("Server: "));
    QVERIFY(sheet->bodyTexts().contains("2 angelegt"));
    QVERIFY(sheet->bodyTexts().contains("1 vom Server abgelehnt"));
    QVERIFY(!sheet->importButton()->isVisible());
    QCOMPARE(sheet->closeButton()->text(), QStringLiteral("Schließen"));
    QCOMPARE(m_importedCalls, 1);
    // One refused row does not turn the toast into a warning: it counts the created rows, and a
    // warning comes when there are none.
    QCOMPARE(m_toasts,
             (QList<AppToastMessage>{{"2 Fahrzeuge importiert", AppToastStyle::success}}));

    // Another file starts afresh.
    sheet->loadFile(writeFile("noch.csv", (kVehicleHeader + "\nT;B-CSV 9;1;;\n").toUtf8()));
    // loadFile() returns before the file is read, so the checks on the new content must wait for
    // the reading to end.
    QTRY_VERIFY(!sheet->isReading());
    QCOMPARE(sheet->closeButton()->text(), QStringLiteral("Abbrechen"));
    QVERIFY(sheet->importButton()->isVisible());
    QCOMPARE(sheet->importButton()->text(), QStringLiteral("1 Fahrzeug importieren"));
    QVERIFY(sheet->serverErrors().isEmpty());
  }

  void vehicleRunWithoutCreationWarns() {
    const auto sheet = vehicleSheet(kVehicleHeader + "\nA;B-REF 1;1;;\n");
    // The scripted answer replaces the service's own for the next matching request, so the only
    // row of the file fails with status 500.
    m_service.scriptNext("POST", "/api/vehicles",
                         fake::Response::raw(500, "{}", "application/json"));
    QCoro::waitFor(sheet->runImport());
    QCOMPARE(sheet->serverErrors().value(2), QStringLiteral("Serverfehler 500."));
    QCOMPARE(m_importedCalls, 0);
    QCOMPARE(m_toasts,
             (QList<AppToastMessage>{{"0 Fahrzeuge importiert", AppToastStyle::warning}}));
  }

  // While a run goes on the window's close is refused and nothing else can change the sheet;
  // destroyed anyway, the run ends quietly.
  void runningSheetStaysOpen() {
    auto sheet = vehicleSheet(kVehicleHeader + "\nA;B-RUN 1;1;;\nB;B-RUN 2;1;;\n");
    // The delay keeps the first request open long enough to look at the sheet in the middle of a
    // run.
    fake::Response slow = fake::Response::json(201, QJsonObject{});
    slow.delayMs = 300;
    m_service.scriptNext("POST", "/api/vehicles", slow);
    // The task is not awaited. The run has already begun when the call returns and goes on from
    // the event loop, which the waits below keep turning.
    sheet->runImport();
    QVERIFY(sheet->isImporting());
    QCOMPARE(sheet->footerHint(), QStringLiteral("0 von 2"));
    for (QPushButton *button :
         {sheet->templateButton(), sheet->chooseFileButton(), sheet->importButton()})
      QVERIFY(!button->isEnabled());
    QVERIFY(!sheet->close());
    QVERIFY(sheet->isVisible());
    // progress() counts answered rows, so 1 means that the first answer is in and the second row's
    // turn has come.
    QVERIFY(QTest::qWaitFor([&] { return sheet->progress() == 1; }, 5000));
    QCOMPARE(sheet->footerHint(), QStringLiteral("1 von 2"));
    m_service.scriptNext("POST", "/api/vehicles", slow);
    // The sheet must be destroyed while a request is under way, so the test first waits until the
    // service has received the second one.
    QVERIFY(QTest::qWaitFor(
        [&] { return m_service.receivedFor("POST", "/api/vehicles").size() == 2; }, 5000));
    sheet.reset();
    // Longer than the 300 ms delay, so the late answer has time to arrive and would reveal a run
    // still working on the destroyed sheet.
    QTest::qWait(500);
    // The first row was answered with 201, yet neither callback nor toast may follow once the
    // sheet is gone.
    QCOMPARE(m_importedCalls, 0);
    QVERIFY(m_toasts.isEmpty());
  }

  // While a run sends its rows "Abbrechen" is disabled and Escape does nothing: every valid row
  // is sent, and the sheet closes only once the run has ended.
  void cancelWaitsForTheRun_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Abbrechen") << false;
    QTest::newRow("Escape") << true;
  }
  void cancelWaitsForTheRun() {
    QFETCH(bool, escape);
    // Both data rows post to the same service, so each needs plates of its own; otherwise the
    // second would meet those created by the first.
    const QString plate = escape ? QStringLiteral("B-ESC") : QStringLiteral("B-STOP");
    QString file = kVehicleHeader;
    for (int i = 1; i <= 5; ++i)
      file += QStringLiteral("\nStopp %1;%2 %1;1;;").arg(i).arg(plate);
    auto sheet = vehicleSheet(file);
    fake::Response held = fake::Response::json(201, QJsonObject{});
    // A held answer waits until it is released, so the state during the run can be checked without
    // depending on timing.
    held.held = true;
    m_service.scriptNext("POST", "/api/vehicles", held);
    sheet->runImport();
    // From here on the first request is known to be with the service and unanswered.
    QTRY_COMPARE(m_service.heldCount(), 1);
    QCOMPARE(sheet->closeButton()->text(), QStringLiteral("Abbrechen"));
    QVERIFY(!sheet->closeButton()->isEnabled());
    if (escape)
      QTest::keyClick(sheet.get(), Qt::Key_Escape);
    else
      QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
    QVERIFY(sheet->isVisible());
    QVERIFY(sheet->isImporting());
    QCOMPARE(sheet->footerHint(), QStringLiteral("0 von 5"));
    QVERIFY(m_service.releaseHeldTo(m_network));
    QTRY_VERIFY(!sheet->isImporting());
    // Only the first answer was held. All five requests arriving shows that the click or key did
    // not cut the run short.
    QCOMPARE(m_service.receivedFor("POST", "/api/vehicles").size(), 5);
    QCOMPARE(sheet->importedLines(), (QSet<int>{2, 3, 4, 5, 6}));
    QVERIFY(sheet->bodyTexts().contains("5 angelegt"));
    QCOMPARE(m_importedCalls, 1);
    QCOMPARE(m_toasts,
             (QList<AppToastMessage>{{"5 Fahrzeuge importiert", AppToastStyle::success}}));
    QCOMPARE(sheet->closeButton()->text(), QStringLiteral("Schließen"));
    QVERIFY(sheet->closeButton()->isEnabled());
    QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
    QVERIFY(!sheet->isVisible());
  }

  // A large file is read off the window's thread: the event loop keeps turning, the body says
  // how far the reading is, then the preview follows.
  void largeFileKeepsTheWindowAnswering() {
    VehicleCSVImportView sheet(QStringList{}, countingImported(), m_network);
    sheet.show();
    const QString path = writeFile("gross.csv", largeVehicleFile(100000));
    // Counts how often the event loop came round while the file was being read; a reading that
    // blocked the window's thread would leave it at 0.
    int turns = 0;
    QStringList shown;
    QTimer idle;
    // A timer with interval 0 fires each time the event loop has nothing else to do, which makes
    // it a measure of how free the thread is.
    idle.setInterval(0);
    connect(&idle, &QTimer::timeout, this, [&] {
      if (!sheet.isReading()) return;
      ++turns;
      shown << sheet.bodyTexts().value(0);
    });
    sheet.loadFile(path);
    // Still reading right after the call: loadFile() has only started the work.
    QVERIFY(sheet.isReading());
    QVERIFY(!sheet.importButton()->isEnabled());
    idle.start();
    QTRY_VERIFY_WITH_TIMEOUT(!sheet.isReading(), 60000);
    idle.stop();
    QVERIFY2(turns >= 3, qPrintable(QString::number(turns)));
    // The body may show the opening text or a line count with dots between the thousands, such as
    // "Zeile 20.000 von 100.000". Anything else seen during the reading fails the test.
    static const QRegularExpression progress(
        QStringLiteral("^(Datei wird gelesen …|Zeile [0-9.]+ von 100\\.000)$"));
    shown.removeDuplicates();
    for (const QString &text : std::as_const(shown))
      QVERIFY2(progress.match(text).hasMatch(), qPrintable(text));
    QCOMPARE(sheet.result()->rows.size(), 100000);
    QCOMPARE(sheet.previewModel()->rowCount(), 100000);
    QCOMPARE(sheet.bodyTexts().mid(0, 3),
             (QStringList{"100000 Zeilen", "100000 gültig", "0 fehlerhaft"}));
    QCOMPARE(sheet.importButton()->text(), QStringLiteral("100000 Fahrzeuge importieren"));
  }

  // Closing the sheet stops the reading at once; no result comes later.
  void closingStopsTheReading() {
    auto sheet =
        std::make_unique<VehicleCSVImportView>(QStringList{}, countingImported(), m_network);
    sheet->show();
    sheet->loadFile(writeFile("gross.csv", largeVehicleFile(100000)));
    QVERIFY(sheet->isReading());
    sheet->reject();
    // Checked without turning the event loop in between, so reject() itself must have ended the
    // reading.
    QVERIFY(!sheet->isReading());
    // Whatever the worker posted is handled by now.
    bool drained = false;
    // A queued call goes to the back of this thread's event queue. When it runs, whatever the
    // worker posted before it has been delivered, so a result that slipped through would be
    // visible in the check that follows.
    QMetaObject::invokeMethod(
        this, [&] { drained = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(drained);
    QVERIFY(!sheet->result());
    sheet.reset();
  }

  // The reading shows its progress while the check runs, hands the result to the window's
  // thread, and when dropped stops the check and waits for it.
  void readingReportsProgressAndStops() {
    // The content does not matter here, because the check below replaces the parsing and ignores
    // the bytes.
    const QString path = writeFile("klein.csv", "x");
    // Atomic because the worker's check and this thread both use these flags. appliedHere can be a
    // plain bool, as it is written by the function that is handed over to this thread.
    std::atomic<bool> release = false;
    std::atomic<bool> cancelled = false;
    bool appliedHere = false;
    // The check captures locals by reference and runs on another thread. That holds only because a
    // CSVFileReading waits for its check when destroyed, and both readings end before these
    // variables do.
    const CSVFileReading::Check check = [&](QByteArray, CSVParseControl &control) {
      control.rowCount = 10;
      control.rowsChecked = 4;
      // Keeps the check busy until the test lets it go or the reading is dropped, so the row
      // counts can be observed while it is unfinished.
      while (!release && !control.isCancelled())
        std::this_thread::yield();
      cancelled = control.isCancelled();
      // What the check returns is the second half of the work: a function to be run on the
      // window's thread, where the result may touch the sheet.
      return std::function<void()>([&] {
        appliedHere = QThread::currentThread() == QCoreApplication::instance()->thread();
      });
    };
    {
      CSVFileReading reading(path, check);
      QTRY_COMPARE(reading.rowCount(), 10);
      QCOMPARE(reading.rowsChecked(), 4);
      // The spy must exist before the check is released, or the signal could come before anyone
      // listens.
      QSignalSpy finished(&reading, &CSVFileReading::finished);
      release = true;
      QVERIFY(finished.wait());
      QVERIFY(appliedHere);
    }
    // Put back so that the second check blocks again; left at true, it would finish by itself and
    // there would be nothing to cancel.
    release = false;
    appliedHere = false;
    auto reading = std::make_unique<CSVFileReading>(path, check);
    QTRY_COMPARE(reading->rowCount(), 10);
    reading.reset();
    // The worker sets this flag as it leaves the loop. Finding it set directly after reset() shows
    // that the destructor both cancelled the check and waited for it.
    QVERIFY(cancelled);
    QVERIFY(!appliedHere);
  }

  // Each answered row changes its own row of the table, never the whole table: the cost per row
  // stays the same to the last one.
  void runChangesOneRowPerAnswer() {
    const auto sheet = vehicleSheet(kVehicleHeader +
                                    "\nA;B-ROW 1;1;;\nFehler;;1;;\nB;B-ROW 2;1;;\nC;B-ROW 3;1;;\n");
    // The spies start after the file is loaded, so they see the signals of the run and not those
    // of filling the table.
    QSignalSpy changed(sheet->previewModel(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(sheet->previewModel(), &QAbstractItemModel::modelReset);
    QCoro::waitFor(sheet->runImport());
    QCOMPARE(sheet->importedLines(), (QSet<int>{2, 4, 5}));
    QCOMPARE(reset.size(), 0);
    QSet<int> rows;
    for (const QList<QVariant> &signal : std::as_const(changed)) {
      const int top = signal[0].toModelIndex().row();
      const int bottom = signal[1].toModelIndex().row();
      QCOMPARE(bottom, top);
      rows.insert(top);
    }
    // A set, because a row may signal more than once during a run. Row 1 is the faulty line
    // without a plate; it is never sent and must not change.
    QCOMPARE(rows, (QSet<int>{0, 2, 3}));
  }

  // A second import of the same file in the same sheet finds the rows the first one created.
  void secondImportFindsItsOwnRows() {
    const QString file = kVehicleHeader + "\nNeu;B-LERN 1;5;;\n";
    // The sheet was given only HH-AB 999, so it can know B-LERN 1 in the second round only from
    // its own first run.
    const auto sheet = vehicleSheet(file);
    QCoro::waitFor(sheet->runImport());
    QCOMPARE(sheet->importedLines(), QSet<int>{2});
    sheet->loadFile(writeFile("nochmal.csv", file.toUtf8()));
    QTRY_VERIFY(!sheet->isReading());
    QCOMPARE(sheet->result()->rows.first().issues,
             QStringList{"Kennzeichen ist bereits als Fahrzeug angelegt"});
    QVERIFY(!sheet->importButton()->isEnabled());
    QCOMPARE(m_service.receivedFor("POST", "/api/vehicles").size(), 1);
  }

  // No answer in time is no refusal: the service may have created the vehicle. The same file
  // again in this sheet sends neither the unclear row nor the created one.
  void timedOutRowIsUnknown() {
    const QString file = kVehicleHeader + "\nSpät;B-ZEIT 1;5;;\nDanach;B-ZEIT 2;5;;\n";
    const auto sheet = vehicleSheet(file);
    // Far shorter than the 2000 ms of the scripted answer, so the first row surely runs into the
    // timeout.
    sheet->setRequestTimeout(std::chrono::milliseconds(200));
    fake::Response late = fake::Response::json(201, QJsonObject{});
    late.delayMs = 2000;
    m_service.scriptNext("POST", "/api/vehicles", late);
    QCoro::waitFor(sheet->runImport());
    QVERIFY(sheet->serverErrors().isEmpty());
    QCOMPARE(sheet->unknownLines().keys(), QList<int>{2});
    QCOMPARE(sheet->importedLines(), QSet<int>{3});
    QCOMPARE(cellText(*sheet, 0, 1), QStringLiteral("Unklar"));
    QCOMPARE(cellText(*sheet, 0, 5),
             QStringLiteral("Zeitüberschreitung: Ob das Fahrzeug angelegt wurde, ist unbekannt. "
                            "Vor einem erneuten Versuch die Fahrzeugliste neu laden."));
    QVERIFY(sheet->bodyTexts().contains("1 angelegt"));
    QVERIFY(sheet->bodyTexts().contains("0 vom Server abgelehnt"));
    QVERIFY(sheet->bodyTexts().contains("1 ohne Antwort (unklar)"));
    QCOMPARE(m_importedCalls, 1);

    sheet->loadFile(writeFile("nochmal.csv", file.toUtf8()));
    QTRY_VERIFY(!sheet->isReading());
    QCOMPARE(cellText(*sheet, 0, 1), QStringLiteral("Fehlerhaft"));
    QCOMPARE(cellText(*sheet, 0, 5),
             QStringLiteral("Kennzeichen wurde bereits gesendet, Status unbekannt – vor einem "
                            "erneuten Versuch die Fahrzeugliste neu laden"));
    // The two rows are held back for different reasons: one plate is known to exist, the other was
    // only sent.
    QCOMPARE(cellText(*sheet, 1, 5),
             QStringLiteral("Kennzeichen ist bereits als Fahrzeug angelegt"));
    QVERIFY(!sheet->importButton()->isEnabled());
    QCOMPARE(m_service.receivedFor("POST", "/api/vehicles").size(), 2);
  }

  // A driver whose connection was lost after the request went out is unclear, and the same
  // file again in this sheet does not send it a second time.
  void lostDriverIsUnclearAndNotSentAgain() {
    DriverCSVImportView sheet(countingImported(), m_network);
    sheet.show();
    // This sheet fetches the existing drivers by itself when it is created, and files can be
    // chosen only after that.
    QVERIFY(QTest::qWaitFor([&] { return !sheet.isLoadingExisting(); }, 5000));
    const QByteArray file = "Vorname;Nachname;PIN\nLea;Verloren;2581\n";
    sheet.loadFile(writeFile("fahrer.csv", file));
    QTRY_VERIFY(!sheet.isReading());
    fake::Response reset;
    // The connection is reset instead of answered, so the client cannot tell whether the driver
    // was created.
    reset.hangup = fake::Response::Hangup::reset;
    m_service.scriptNext("POST", "/api/drivers", reset);
    QCoro::waitFor(sheet.runImport());
    QCOMPARE(sheet.unknownLines().keys(), QList<int>{2});
    QCOMPARE(cellText(sheet, 0, 1), QStringLiteral("Unklar"));
    QVERIFY(cellText(sheet, 0, 6).startsWith("Verbindung unterbrochen: "));
    QVERIFY(sheet.serverErrors().isEmpty());

    sheet.loadFile(writeFile("fahrer-nochmal.csv", file));
    QTRY_VERIFY(!sheet.isReading());
    QCOMPARE(sheet.result()->rows.first().issues,
             QStringList{"Fahrer wurde bereits gesendet, Status unbekannt – vor einem erneuten "
                         "Versuch die Fahrerliste neu laden"});
    QVERIFY(!sheet.importButton()->isEnabled());
    QCOMPARE(m_service.receivedFor("POST", "/api/drivers").size(), 1);
  }

  // Without the caller's vehicle list the duplicate check cannot run: the sheet says so, shows
  // the file, and imports nothing.
  void vehicleSheetWithoutExistingListImportsNothing() {
    // nullopt means the list is unknown, unlike an empty list, which means that there are no
    // vehicles and lets the check run.
    VehicleCSVImportView sheet(std::nullopt, countingImported(), m_network);
    sheet.show();
    const QString failure = QStringLiteral("Vorhandene Fahrzeuge konnten nicht geladen werden – "
                                           "ohne Duplikatprüfung ist kein Import möglich.");
    QCOMPARE(sheet.bodyTexts(), QStringList{failure});
    sheet.loadFile(writeFile("fahrzeuge.csv", (kVehicleHeader + "\nAlt;M-TK 1001;5;;\n").toUtf8()));
    QTRY_VERIFY(!sheet.isReading());
    QVERIFY(sheet.result());
    QCOMPARE(sheet.bodyTexts().first(), failure);
    QVERIFY(!sheet.importButton()->isEnabled());
    QCOMPARE(sheet.importButton()->toolTip(),
             QStringLiteral("Ohne Duplikatprüfung ist kein Import möglich."));
    // Called directly, past the disabled button: the sheet itself has to refuse the run, not just
    // its button.
    QCoro::waitFor(sheet.runImport());
    QVERIFY(m_service.receivedFor("POST", "/api/vehicles").isEmpty());
  }

  void decodesAnyEncodingAlike_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QString text = kVehicleHeader + "\nTransporter Müßig;B-ÄÖ 1;1;;\n";
    QTest::newRow("UTF-8") << text.toUtf8();
    QTest::newRow("UTF-8 with BOM") << utf8WithBOM(text);
    QTest::newRow("Windows-1252") << windows1252(text);
    // The mark alone must not settle the encoding: what follows it here is not valid UTF-8 and
    // still has to be read as Windows-1252.
    QTest::newRow("Windows-1252 with BOM") << QByteArray("\xEF\xBB\xBF") + windows1252(text);
  }
  void decodesAnyEncodingAlike() {
    QFETCH(QByteArray, bytes);
    VehicleCSVImportView sheet(QStringList{}, countingImported(), m_network);
    sheet.loadFile(writeFile("kodiert.csv", bytes));
    QTRY_VERIFY(!sheet.isReading());
    QVERIFY(sheet.result());
    QCOMPARE(sheet.result()->recognizedColumns.size(), 4);
    QCOMPARE(sheet.result()->rows.first().name, QStringLiteral("Transporter Müßig"));
    QCOMPARE(sheet.result()->rows.first().licensePlate, QStringLiteral("B-ÄÖ 1"));
  }

  void refusesFilesItCannotRead() {
    VehicleCSVImportView sheet(QStringList{}, countingImported(), m_network);
    sheet.loadFile(m_folder.filePath("gibt-es-nicht.csv"));
    QTRY_VERIFY(!sheet.isReading());
    QCOMPARE(sheet.bodyTexts(), QStringList{"Die Datei konnte nicht gelesen werden."});
    QCOMPARE(*sheet.fileName(), QStringLiteral("gibt-es-nicht.csv"));

    const QString large = m_folder.filePath("gross.csv");
    QFile file(large);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One byte over the limit of 64 * 1024 * 1024, which is 67108865 bytes. resize() sets the
    // length without the test having to write the content.
    QVERIFY(file.resize(64LL * 1024 * 1024 + 1));
    file.close();
    sheet.loadFile(large);
    QTRY_VERIFY(!sheet.isReading());
    QCOMPARE(sheet.bodyTexts(),
             QStringList{"Die Datei ist zu groß für den Import (höchstens 64 MB)."});
    QVERIFY(!sheet.result());
    QFile::remove(large);

    // Plate and mileage columns are missing, so the body names them instead of showing row counts.
    sheet.loadFile(writeFile("ohne.csv", "Fahrzeugname;Farbe\nA;rot\n"));
    QTRY_VERIFY(!sheet.isReading());
    QCOMPARE(sheet.bodyTexts(), (QStringList{"Pflichtspalte fehlt: Kennzeichen, Kilometerstand",
                                             "Erkannte Spalten: Fahrzeugname",
                                             "Nicht zugeordnet (ignoriert): Farbe"}));
    QVERIFY(!sheet.previewTable()->isVisible());
  }

  void savesTemplates() {
    const QString vehiclePath = m_folder.filePath("vorlage-fahrzeuge.csv");
    VehicleCSVImportView vehicles(QStringList{}, countingImported(), m_network);
    // The empty open path makes chooseFile() below behave as if the panel had been cancelled,
    // while saving goes to a real path.
    vehicles.setFileDialogs(dialogs(QString(), vehiclePath));
    vehicles.saveTemplate();
    QVERIFY(fileBytes(vehiclePath)
                .startsWith("\xEF\xBB\xBF"
                            "Fahrzeugname;Kennzeichen;"));
    vehicles.chooseFile(); // no file chosen: nothing changes
    QVERIFY(!vehicles.fileName());
    // Reads the saved template back: it must be a file the sheet itself accepts, with a valid
    // sample row.
    vehicles.loadFile(vehiclePath);
    QTRY_VERIFY(!vehicles.isReading());
    QCOMPARE(vehicles.result()->rows.size(), 1);
    QVERIFY(vehicles.result()->rows.first().isValid());

    // A template that could not be written says so.
    vehicles.setFileDialogs(dialogs(QString(), m_folder.filePath("fehlt/vorlage.csv")));
    // The folder "fehlt" does not exist, so the file cannot be created and the error toast is the
    // only one of this test.
    vehicles.saveTemplate();
    QCOMPARE(m_toasts.size(), 1);
    QCOMPARE(m_toasts.first().style, AppToastStyle::error);
    QVERIFY(m_toasts.first().text.startsWith("Die Vorlage konnte nicht gespeichert werden: "));

    const QString driverPath = m_folder.filePath("vorlage-fahrer.csv");
    DriverCSVImportView drivers(countingImported(), m_network);
    QVERIFY(QTest::qWaitFor([&] { return !drivers.isLoadingExisting(); }, 5000));
    drivers.setFileDialogs(dialogs(driverPath, driverPath));
    drivers.saveTemplate();
    QVERIFY(fileBytes(driverPath)
                .startsWith("\xEF\xBB\xBF"
                            "Vorname;Nachname;PIN;Aktiv\r\n"));
    drivers.chooseFile();
    QTRY_VERIFY(!drivers.isReading());
    QCOMPARE(drivers.result()->rows.size(), 2);
    QCOMPARE(drivers.importButton()->text(), QStringLiteral("2 Fahrer importieren"));
    QVERIFY(drivers.importButton()->isEnabled());
  }

  // ---- Driver sheet ----------------------------------------------------------------

  void driverSheetLoadsExistingDriversFirst() {
    fake::Response slow = fake::Response::json(200, QJsonObject{{"drivers", QJsonArray{}}});
    slow.delayMs = 200;
    // Scripted before the sheet is built, because the sheet asks for the drivers straight away.
    m_service.scriptNext("GET", "/api/drivers", slow);
    DriverCSVImportView sheet(countingImported(), m_network);
    sheet.show();
    QVERIFY(sheet.isLoadingExisting());
    QCOMPARE(sheet.bodyTexts(),
             QStringList{"Vorhandene Fahrer werden für die Duplikatprüfung geladen …"});
    QVERIFY(!sheet.chooseFileButton()->isEnabled());
    QVERIFY(!sheet.chooseFileButton()->toolTip().isEmpty());
    QVERIFY(QTest::qWaitFor([&] { return !sheet.isLoadingExisting(); }, 5000));
    QVERIFY(sheet.chooseFileButton()->isEnabled());
    QCOMPARE(sheet.bodyTexts().size(), 3);
    QVERIFY(sheet.bodyTexts().last().contains("(z. B. 0815)"));
    QCOMPARE(controlsWithoutName(&sheet), QStringList());
  }

  void driverSheetWithoutExistingListImportsNothing() {
    m_service.scriptNext("GET", "/api/drivers", fake::Response::error(500, "kaputt"));
    DriverCSVImportView sheet(countingImported(), m_network);
    // Loading also counts as finished when it fails; the sheet then shows the failure instead of
    // the help.
    QVERIFY(QTest::qWaitFor([&] { return !sheet.isLoadingExisting(); }, 5000));
    const QString failure = QStringLiteral("Vorhandene Fahrer konnten nicht geladen werden – ohne "
                                           "Duplikatprüfung ist kein Import möglich.");
    QCOMPARE(sheet.bodyTexts(), QStringList{failure});
    sheet.loadFile(writeFile("fahrer.csv", "Vorname;Nachname;PIN\nMax;Neu;1357\n"));
    QTRY_VERIFY(!sheet.isReading());
    QVERIFY(sheet.result());
    QCOMPARE(sheet.bodyTexts().first(), failure);
    QVERIFY(!sheet.importButton()->isEnabled());
    QCoro::waitFor(sheet.runImport());
    QVERIFY(m_service.receivedFor("POST", "/api/drivers").isEmpty());
  }

  void driverSheetImportsRows() {
    // Each line of the file ends differently: Nina (2) is created, Otto (3) is created but not
    // deactivated, Anna (4) is held back as a duplicate and Paul (5) is refused by the service.
    DriverCSVImportView sheet(countingImported(), m_network);
    sheet.show();
    QVERIFY(QTest::qWaitFor([&] { return !sheet.isLoadingExisting(); }, 5000));
    sheet.loadFile(writeFile("fahrer.csv", "Vorname;Nachname;PIN;Aktiv\n"
                                           "Nina;Neu;2468;ja\n"
                                           "Otto;Ohnestatus;1470;nein\n"
                                           "Anna;Müller;1122;ja\n"
                                           "Paul;Pin;4711;ja\n"));
    QTRY_VERIFY(!sheet.isReading());
    QCOMPARE(cellText(sheet, 0, 4), QStringLiteral("••••"));
    QCOMPARE(cellText(sheet, 1, 5), QStringLiteral("Nein"));
    // "Anna Müller" exists on the service.
    QCOMPARE(cellText(sheet, 2, 1), QStringLiteral("Fehlerhaft"));
    // Nina's PIN must not show up in any of the four rows and seven columns, messages included.
    for (int row = 0; row < 4; ++row)
      for (int column = 0; column < 7; ++column)
        QVERIFY(!cellText(sheet, row, column).contains("2468"));
    // The deactivation of Otto fails; Paul's PIN is taken on the service.
    m_service.alterAnswers("/api/drivers/\\d+", [](fake::Response answer) {
      // Only successful answers to paths with a driver number are turned into errors. Creating
      // goes to /api/drivers without a number, so Otto is still created and just the second step,
      // setting him inactive, fails.
      return answer.status == 200 ? fake::Response::error(500, "") : answer;
    });
    QCoro::waitFor(sheet.runImport());
    // The service outlives this test, so the altered answers are put back to passing through
    // unchanged.
    m_service.alterAnswers("/api/drivers/\\d+", [](fake::Response answer) { return answer; });
    QCOMPARE(sheet.importedLines(), QSet<int>{2});
    QCOMPARE(sheet.partialLines(), QSet<int>{3});
    QCOMPARE(cellText(sheet, 1, 1), QStringLiteral("Angelegt*"));
    QCOMPARE(
        cellText(sheet, 1, 6),
        QStringLiteral("Server: Angelegt, aber Status „inaktiv“ nicht gesetzt: Serverfehler 500."));
    QCOMPARE(cellText(sheet, 3, 1), QStringLiteral("Abgelehnt"));
    QVERIFY(sheet.bodyTexts().contains("2 angelegt"));
    QVERIFY(sheet.bodyTexts().contains("1 vom Server abgelehnt"));
    QCOMPARE(m_importedCalls, 1);
    // Otto counts as imported although his status was not set, which makes two with Nina.
    QCOMPARE(m_toasts, (QList<AppToastMessage>{{"2 Fahrer importiert", AppToastStyle::success}}));
  }
};

// Creates the QApplication that the sheets need as widgets. The moc file is included after it
// because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(CSVImportSheetsTest)
#include "tst_csvimportsheets.moc"
