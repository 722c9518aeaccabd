// The vehicle and driver import sheets against the fake service, with the file panels handed
// in as functions.
#include "accounts.h"
#include "designkit/toast.h"
#include "dovid/importexport/drivercsvimportview.h"
#include "dovid/importexport/vehiclecsvimportview.h"
#include "fakeservice.h"
#include "platform/appnotifications.h"
#include "routes.h"
#include "support/accessiblenames.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QStringEncoder>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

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

QByteArray windows1252(const QString &text) {
  QStringEncoder encoder("windows-1252");
  return encoder.encode(text);
}

QByteArray fileBytes(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class CSVImportSheetsTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  QNetworkAccessManager m_network;
  QTemporaryDir m_folder;
  QList<AppToastMessage> m_toasts;
  int m_importedCalls = 0;

  QString writeFile(const QString &name, const QByteArray &bytes) {
    const QString path = m_folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
    return path;
  }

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
    return [this]() -> QCoro::Task<> {
      ++m_importedCalls;
      co_return;
    };
  }

  std::unique_ptr<VehicleCSVImportView> vehicleSheet(const QString &file) {
    auto sheet = std::make_unique<VehicleCSVImportView>(QStringList{"HH-AB 999"},
                                                        countingImported(), m_network);
    sheet->setFileDialogs(dialogs(writeFile("fahrzeuge.csv", file.toUtf8())));
    sheet->show();
    sheet->chooseFile();
    return sheet;
  }

  static QString cellText(CSVImportSheet &sheet, int row, int column) {
    return sheet.previewModel()->index(row, column).data(Qt::DisplayRole).toString();
  }

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_folder.isValid());
    QVERIFY(fake::serveDemoFleet(m_service));
    connect(&AppNotifications::instance(), &AppNotifications::posted, this,
            [this](const QString &name, const QVariantMap &userInfo) {
              if (name != notifications::kAppToast) return;
              if (const auto message = appToastMessageFromUserInfo(userInfo)) m_toasts << *message;
            });
  }
  void init() {
    m_service.clearScripts();
    m_service.clearReceived();
    m_toasts.clear();
    m_importedCalls = 0;
  }

  // ---- Vehicle sheet ---------------------------------------------------------------

  void vehicleSheetStartsWithHelp() {
    VehicleCSVImportView sheet({}, countingImported(), m_network);
    sheet.show();
    QCOMPARE(sheet.bodyTexts().size(), 2);
    QVERIFY(sheet.bodyTexts().first().startsWith("Pflichtspalten: Fahrzeugname"));
    QCOMPARE(sheet.importButton()->text(), QStringLiteral("0 Fahrzeuge importieren"));
    QVERIFY(!sheet.importButton()->isEnabled());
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
    QCOMPARE(cellText(*sheet, 2, 2), QStringLiteral("–"));
    QCOMPARE(cellText(*sheet, 2, 4), QStringLiteral("–"));
    QCOMPARE(
        cellText(*sheet, 2, 5),
        QStringLiteral("Fahrzeugname fehlt · Kilometerstand fehlt · Baujahr ungültig: „1899“"));
    QCOMPARE(controlsWithoutName(sheet.get()), QStringList());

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
    QCOMPARE(m_toasts,
             (QList<AppToastMessage>{{"2 Fahrzeuge importiert", AppToastStyle::success}}));

    // Another file starts afresh.
    sheet->loadFile(writeFile("noch.csv", (kVehicleHeader + "\nT;B-CSV 9;1;;\n").toUtf8()));
    QCOMPARE(sheet->closeButton()->text(), QStringLiteral("Abbrechen"));
    QVERIFY(sheet->importButton()->isVisible());
    QCOMPARE(sheet->importButton()->text(), QStringLiteral("1 Fahrzeug importieren"));
    QVERIFY(sheet->serverErrors().isEmpty());
  }

  void vehicleRunWithoutCreationWarns() {
    const auto sheet = vehicleSheet(kVehicleHeader + "\nA;B-REF 1;1;;\n");
    m_service.scriptNext("POST", "/api/vehicles",
                         fake::Response::raw(500, "{}", "application/json"));
    QCoro::waitFor(sheet->runImport());
    QCOMPARE(sheet->serverErrors().value(2), QStringLiteral("Serverfehler 500."));
    QCOMPARE(m_importedCalls, 0);
    QCOMPARE(m_toasts,
             (QList<AppToastMessage>{{"0 Fahrzeuge importiert", AppToastStyle::warning}}));
  }

  // While a run goes on nothing closes the sheet; closed anyway, the run ends quietly.
  void runningSheetStaysOpen() {
    auto sheet = vehicleSheet(kVehicleHeader + "\nA;B-RUN 1;1;;\nB;B-RUN 2;1;;\n");
    fake::Response slow = fake::Response::json(201, QJsonObject{});
    slow.delayMs = 300;
    m_service.scriptNext("POST", "/api/vehicles", slow);
    sheet->runImport();
    QVERIFY(sheet->isImporting());
    QCOMPARE(sheet->footerHint(), QStringLiteral("0 von 2"));
    for (QPushButton *button : {sheet->closeButton(), sheet->templateButton(),
                                sheet->chooseFileButton(), sheet->importButton()})
      QVERIFY(!button->isEnabled());
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    sheet->reject();
    QVERIFY(!sheet->close());
    QVERIFY(sheet->isVisible());
    QVERIFY(QTest::qWaitFor([&] { return sheet->progress() == 1; }, 5000));
    QCOMPARE(sheet->footerHint(), QStringLiteral("1 von 2"));
    m_service.scriptNext("POST", "/api/vehicles", slow);
    QVERIFY(QTest::qWaitFor(
        [&] { return m_service.receivedFor("POST", "/api/vehicles").size() == 2; }, 5000));
    sheet.reset();
    QTest::qWait(500);
    QCOMPARE(m_importedCalls, 0);
    QVERIFY(m_toasts.isEmpty());
  }

  void decodesAnyEncodingAlike_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QString text = kVehicleHeader + "\nTransporter Müßig;B-ÄÖ 1;1;;\n";
    QTest::newRow("UTF-8") << text.toUtf8();
    QTest::newRow("UTF-8 with BOM") << utf8WithBOM(text);
    QTest::newRow("Windows-1252") << windows1252(text);
  }
  void decodesAnyEncodingAlike() {
    QFETCH(QByteArray, bytes);
    VehicleCSVImportView sheet({}, countingImported(), m_network);
    sheet.loadFile(writeFile("kodiert.csv", bytes));
    QVERIFY(sheet.result());
    QCOMPARE(sheet.result()->recognizedColumns.size(), 4);
    QCOMPARE(sheet.result()->rows.first().name, QStringLiteral("Transporter Müßig"));
    QCOMPARE(sheet.result()->rows.first().licensePlate, QStringLiteral("B-ÄÖ 1"));
  }

  void refusesFilesItCannotRead() {
    VehicleCSVImportView sheet({}, countingImported(), m_network);
    sheet.loadFile(m_folder.filePath("gibt-es-nicht.csv"));
    QCOMPARE(sheet.bodyTexts(), QStringList{"Die Datei konnte nicht gelesen werden."});
    QCOMPARE(*sheet.fileName(), QStringLiteral("gibt-es-nicht.csv"));

    const QString large = m_folder.filePath("gross.csv");
    QFile file(large);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(64LL * 1024 * 1024 + 1));
    file.close();
    sheet.loadFile(large);
    QCOMPARE(sheet.bodyTexts(),
             QStringList{"Die Datei ist zu groß für den Import (höchstens 64 MB)."});
    QVERIFY(!sheet.result());
    QFile::remove(large);

    sheet.loadFile(writeFile("ohne.csv", "Fahrzeugname;Farbe\nA;rot\n"));
    QCOMPARE(sheet.bodyTexts(), (QStringList{"Pflichtspalte fehlt: Kennzeichen, Kilometerstand",
                                             "Erkannte Spalten: Fahrzeugname",
                                             "Nicht zugeordnet (ignoriert): Farbe"}));
    QVERIFY(!sheet.previewTable()->isVisible());
  }

  void savesTemplates() {
    const QString vehiclePath = m_folder.filePath("vorlage-fahrzeuge.csv");
    VehicleCSVImportView vehicles({}, countingImported(), m_network);
    vehicles.setFileDialogs(dialogs(QString(), vehiclePath));
    vehicles.saveTemplate();
    QVERIFY(fileBytes(vehiclePath)
                .startsWith("\xEF\xBB\xBF"
                            "Fahrzeugname;Kennzeichen;"));
    vehicles.chooseFile(); // no file chosen: nothing changes
    QVERIFY(!vehicles.fileName());
    vehicles.loadFile(vehiclePath);
    QCOMPARE(vehicles.result()->rows.size(), 1);
    QVERIFY(vehicles.result()->rows.first().isValid());

    // A template that could not be written says so.
    vehicles.setFileDialogs(dialogs(QString(), m_folder.filePath("fehlt/vorlage.csv")));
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
    QCOMPARE(drivers.result()->rows.size(), 2);
    QCOMPARE(drivers.importButton()->text(), QStringLiteral("2 Fahrer importieren"));
    QVERIFY(drivers.importButton()->isEnabled());
  }

  // ---- Driver sheet ----------------------------------------------------------------

  void driverSheetLoadsExistingDriversFirst() {
    fake::Response slow = fake::Response::json(200, QJsonObject{{"drivers", QJsonArray{}}});
    slow.delayMs = 200;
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
    QVERIFY(QTest::qWaitFor([&] { return !sheet.isLoadingExisting(); }, 5000));
    const QString failure = QStringLiteral("Vorhandene Fahrer konnten nicht geladen werden – ohne "
                                           "Duplikatprüfung ist kein Import möglich.");
    QCOMPARE(sheet.bodyTexts(), QStringList{failure});
    sheet.loadFile(writeFile("fahrer.csv", "Vorname;Nachname;PIN\nMax;Neu;1357\n"));
    QVERIFY(sheet.result());
    QCOMPARE(sheet.bodyTexts().first(), failure);
    QVERIFY(!sheet.importButton()->isEnabled());
    QCoro::waitFor(sheet.runImport());
    QVERIFY(m_service.receivedFor("POST", "/api/drivers").isEmpty());
  }

  void driverSheetImportsRows() {
    DriverCSVImportView sheet(countingImported(), m_network);
    sheet.show();
    QVERIFY(QTest::qWaitFor([&] { return !sheet.isLoadingExisting(); }, 5000));
    sheet.loadFile(writeFile("fahrer.csv", "Vorname;Nachname;PIN;Aktiv\n"
                                           "Nina;Neu;2468;ja\n"
                                           "Otto;Ohnestatus;1470;nein\n"
                                           "Anna;Müller;1122;ja\n"
                                           "Paul;Pin;4711;ja\n"));
    QCOMPARE(cellText(sheet, 0, 4), QStringLiteral("••••"));
    QCOMPARE(cellText(sheet, 1, 5), QStringLiteral("Nein"));
    // "Anna Müller" exists on the service.
    QCOMPARE(cellText(sheet, 2, 1), QStringLiteral("Fehlerhaft"));
    for (int row = 0; row < 4; ++row)
      for (int column = 0; column < 7; ++column)
        QVERIFY(!cellText(sheet, row, column).contains("2468"));
    // The deactivation of Otto fails; Paul's PIN is taken on the service.
    m_service.alterAnswers("/api/drivers/\\d+", [](fake::Response answer) {
      return answer.status == 200 ? fake::Response::error(500, "") : answer;
    });
    QCoro::waitFor(sheet.runImport());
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
    QCOMPARE(m_toasts, (QList<AppToastMessage>{{"2 Fahrer importiert", AppToastStyle::success}}));
  }
};

QTEST_MAIN(CSVImportSheetsTest)
#include "tst_csvimportsheets.moc"
