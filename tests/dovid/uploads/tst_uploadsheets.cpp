#include "accounts.h"
#include "designkit/buttons.h"
#include "dovid/uploads/archivedocumentform.h"
#include "dovid/uploads/documentuploadrouterview.h"
#include "dovid/uploads/energyeventstore.h"
#include "dovid/uploads/energyreceiptform.h"
#include "dovid/uploads/vehicledocumentuploadview.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "fakeservice.h"
#include "platform/appnotifications.h"
#include "support/accessiblenames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Stage = DocumentUploadRouterView::Stage;

Vehicle vehicle(qint64 id, const QString &name, const QString &plate) {
  Vehicle v;
  v.id = id;
  v.name = name;
  v.licensePlate = plate;
  return v;
}

QCoro::Task<> countSaved(int *count) {
  ++*count;
  co_return;
}

void type(QLineEdit *field, const QString &text) {
  field->clear();
  QTest::keyClicks(field, text);
}

} // namespace

class UploadSheetsTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  QTemporaryDir m_dir;
  QJsonObject m_vehicles;
  std::unique_ptr<VehicleStore> m_store;

  QString file(const QString &name, const QByteArray &content) {
    const QString path = m_dir.filePath(name);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return {};
    out.write(content);
    return path;
  }
  uploadwidgets::FileChooser choosing(const QString &path) {
    return [path](QWidget *) { return std::optional<QString>(path); };
  }
  QList<fake::Request> sent(const QByteArray &method, const QString &pattern) {
    QList<fake::Request> matching;
    const QRegularExpression expression(QStringLiteral("^") + pattern + QStringLiteral("$"));
    for (const fake::Request &request : m_service.received())
      if (request.method == method && expression.match(request.path).hasMatch())
        matching << request;
    return matching;
  }
  qsizetype eventsOf(qint64 vehicleID) {
    qsizetype count = 0;
    for (const QJsonValue &event : m_service.state("vehicles")["energy_events"].toArray())
      if (event[QStringLiteral("vehicle_id")].toInteger() == vehicleID) ++count;
    return count;
  }

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QVERIFY(m_dir.isValid());
    QVERIFY(fake::serveDemoFleet(m_service));
    m_vehicles = m_service.state("vehicles");
  }
  void init() {
    m_service.state("vehicles") = m_vehicles;
    m_service.clearReceived();
    m_service.clearScripts();
    m_store = std::make_unique<VehicleStore>();
  }
  void cleanup() { m_store.reset(); }

  // A quick change of vehicle while a load runs: the newest vehicle asked for is loaded as
  // soon as the running load ends; asking again for the running vehicle adds nothing.
  void energyEventsFollowTheNewestVehicle() {
    EnergyEventStore store;
    fake::Response slow = fake::Response::json(
        200, QJsonObject{{QStringLiteral("energy_events"),
                          QJsonArray{QJsonObject{{QStringLiteral("id"), 1},
                                                 {QStringLiteral("vehicle_id"), 102}}}}});
    slow.delayMs = 400;
    m_service.scriptNext("GET", QStringLiteral("/api/energy-events"), slow);
    QCoro::Task<> first = store.load(102);
    store.load(102);
    store.load(101);
    store.load(105);
    QCoro::waitFor(std::move(first));
    QTRY_VERIFY(!store.isLoading());
    QTRY_COMPARE(m_service.receivedFor("GET", "/api/energy-events").size(), 2);
    const QList<fake::Request> loads = m_service.receivedFor("GET", "/api/energy-events");
    QCOMPARE(loads.at(0).query.toString(), "vehicle_id=102");
    QCOMPARE(loads.at(1).query.toString(), "vehicle_id=105");
    QVERIFY(!store.events().isEmpty());
    for (const EnergyEvent &event : store.events())
      QCOMPARE(event.vehicleID, std::optional<qint64>(105));

    // Asking for the running vehicle again while it loads queues nothing.
    m_service.clearReceived();
    fake::Response again = slow;
    m_service.scriptNext("GET", QStringLiteral("/api/energy-events"), again);
    QCoro::Task<> running = store.load(105);
    store.load(101);
    store.load(105);
    QCoro::waitFor(std::move(running));
    QTest::qWait(200);
    QCOMPARE(m_service.receivedFor("GET", "/api/energy-events").size(), 1);
  }

  // The AI path with a fuel receipt image: both analyses, the review suggests "Tanken & Laden",
  // the energy form opens prefilled (a total over 1000 included) and saves event and receipt.
  void aiPathSavesAFuelReceipt() {
    int saved = 0;
    DocumentUploadRouterView router(vehicle(105, "Ford Transit Custom", "DAH-TK 1029"), *m_store,
                                    [&saved] { return countSaved(&saved); });
    router.setFileChooser(choosing(file("tankbeleg.png", "\x89PNG fuel")));
    router.show();
    QVERIFY(controlsWithoutName(&router).isEmpty());
    router.chooseAIEntry();
    QCOMPARE(router.stage(), Stage::picker);
    router.pickFile();
    QVERIFY(router.isAnalyzing());
    QCOMPARE(router.mimeType(), "image/png");
    QVERIFY(router.stageContent()->findChild<QWidget *>("analysisBox"));
    QTRY_COMPARE(router.stage(), Stage::review);
    QVERIFY(!router.isAnalyzing());
    QCOMPARE(router.classification()->hintLabel, "Tankbeleg erkannt");
    QCOMPARE(router.reviewSelection(), std::optional<DocumentKind>(DocumentKind::energy()));
    // The document analysis first, then the receipt.
    QStringList order;
    for (const fake::Request &request : m_service.received())
      if (request.method == "POST") order << request.path;
    QCOMPARE(order, (QStringList{"/api/vehicles/105/documents/analyze",
                                 "/api/energy-events/receipt-analysis"}));
    QVERIFY(controlsWithoutName(&router).isEmpty());

    router.confirmReviewSelection();
    QCOMPARE(router.stage(), Stage::energy);
    QCOMPARE(router.stageTitle(), "Tankbeleg erkannt");
    EnergyReceiptForm *form = router.energyForm();
    QVERIFY(form);
    QCOMPARE(form->quantityField()->text(), "648,62");
    QCOMPARE(form->totalCostField()->text(), "1095,52");
    QCOMPARE(form->kindPicker()->currentText(), "Diesel");
    QVERIFY(form->dateSwitch()->isChecked());
    QVERIFY(form->saveButton()->isEnabled());
    QTRY_VERIFY(form->knownProviders().contains("Tankstelle Moosach"));
    QVERIFY(controlsWithoutName(&router).isEmpty());

    const qsizetype before = eventsOf(105);
    m_service.clearReceived();
    QSignalSpy closed(&router, &QDialog::rejected);
    form->save();
    form->save(); // a second click while saving sends nothing
    QVERIFY(form->isSaving());
    QVERIFY(!form->cancelButton()->isEnabled());
    QTRY_COMPARE(closed.size(), 1);
    QCOMPARE(saved, 1);
    QCOMPARE(sent("POST", "/api/energy-events").size(), 1);
    const QJsonObject body = sent("POST", "/api/energy-events").first().json();
    QCOMPARE(body["total_cost"].toDouble(), 1095.52);
    QCOMPARE(body["quantity"].toDouble(), 648.62);
    QCOMPARE(body["archive_receipt"].toInt(), 1);
    QCOMPARE(body["energy_type"].toString(), "Diesel");
    QVERIFY(!body.contains("mileage"));
    const QList<fake::Request> receipts = sent("POST", "/api/energy-events/\\d+/receipt");
    QCOMPARE(receipts.size(), 1);
    QVERIFY(receipts.first().body.contains("name=\"skip_analysis\"\r\n\r\n1"));
    QCOMPARE(eventsOf(105), before + 1);
  }

  // A failed receipt upload rolls the event back and tells the service's own reason.
  void failedReceiptRollsBack_data() {
    QTest::addColumn<bool>("deletionFails");
    QTest::addColumn<QString>("message");
    QTest::newRow("deleted") << false << "Speicher voll.";
    QTest::newRow("not deleted") << true << "Speicher voll.\nLöschen gesperrt.";
  }
  void failedReceiptRollsBack() {
    QFETCH(bool, deletionFails);
    QFETCH(QString, message);
    DocumentUploadRouterView router(vehicle(101, "Volkswagen Crafter", "M-TK 1001"), *m_store, {});
    router.setFileChooser(choosing(file("quittung.pdf", "%PDF-1.4")));
    router.show();
    router.chooseManualEntry();
    router.selectKind(DocumentKind::energy());
    router.pickFile();
    QCOMPARE(router.stage(), Stage::energy);
    EnergyReceiptForm *form = router.energyForm();
    QVERIFY(form);
    // Entered by hand: nothing prefilled, "Speichern" waits for date, quantity and kind.
    QCOMPARE(form->kindPicker()->currentText(), "Andere …");
    QVERIFY(!form->dateSwitch()->isChecked());
    QVERIFY(!form->saveButton()->isEnabled());
    form->dateSwitch()->setChecked(true);
    type(form->quantityField(), "12,5");
    QVERIFY(!form->saveButton()->isEnabled());
    QVERIFY(!form->saveButton()->toolTip().isEmpty());
    type(form->customKindField(), "Benzin");
    QVERIFY(form->saveButton()->isEnabled());
    // An unreadable total keeps "Speichern" disabled and says why.
    type(form->totalCostField(), "12 Euro");
    QVERIFY(!form->saveButton()->isEnabled());
    QCOMPARE(form->saveButton()->toolTip(), "Preis und Gesamtbetrag bitte als Zahl eingeben.");
    QVERIFY(!form->findChild<QWidget *>("amountHint")->isHidden());
    type(form->totalCostField(), "-1,5");
    QVERIFY(form->saveButton()->isEnabled());

    m_service.scriptNext("POST", QStringLiteral("/api/energy-events/\\d+/receipt"),
                         fake::Response::error(500, QStringLiteral("Speicher voll.")));
    if (deletionFails)
      m_service.scriptNext("DELETE", QStringLiteral("/api/energy-events/\\d+"),
                           fake::Response::error(409, QStringLiteral("Löschen gesperrt.")));
    const qsizetype before = eventsOf(101);
    form->save();
    QTRY_COMPARE(router.stage(), Stage::failure);
    QCOMPARE(router.failureMessage(), std::optional<QString>(message));
    QCOMPARE(sent("DELETE", "/api/energy-events/\\d+").size(), 1);
    QCOMPARE(eventsOf(101), before + (deletionFails ? 1 : 0));
    const QJsonObject body = sent("POST", "/api/energy-events").first().json();
    QCOMPARE(body["total_cost"].toDouble(), -1.5);
    QVERIFY(body["unit_price"].isNull());
    QVERIFY(
        !sent("POST", "/api/energy-events/\\d+/receipt").first().body.contains("skip_analysis"));

    // "Erneut versuchen" returns to the picker with the file still picked.
    router.retryFileChoice();
    QCOMPARE(router.stage(), Stage::picker);
    QCOMPARE(router.fileName(), "quittung.pdf");
  }

  // "Manuell erfassen" while the analysis runs: the late result changes nothing.
  void lateAnalysisIsDropped() {
    DocumentUploadRouterView router(vehicle(101, "Volkswagen Crafter", "M-TK 1001"), *m_store, {});
    router.setFileChooser(choosing(file("versicherung.pdf", "%PDF-1.4")));
    router.show();
    fake::Response slow = fake::Response::json(
        200, QJsonObject{{QStringLiteral("status"), QStringLiteral("completed")},
                         {QStringLiteral("analysis"),
                          QJsonObject{{QStringLiteral("category"), QStringLiteral("leasing")},
                                      {QStringLiteral("vehicle_match"), QStringLiteral("match")},
                                      {QStringLiteral("warnings"), QJsonArray()}}}});
    slow.delayMs = 300;
    m_service.scriptNext("POST", QStringLiteral("/api/vehicles/\\d+/documents/analyze"), slow);
    router.chooseAIEntry();
    router.pickFile();
    QVERIFY(router.isAnalyzing());
    router.switchToManualEntry();
    QCOMPARE(router.stage(), Stage::kind);
    QTRY_COMPARE(sent("POST", "/api/vehicles/\\d+/documents/analyze").size(), 1);
    QTest::qWait(500);
    QCOMPARE(router.stage(), Stage::kind);
    QVERIFY(!router.classification());
    QVERIFY(!router.vehicleAnalysis());
    QCOMPARE(router.fileName(), "versicherung.pdf"); // until a kind is chosen
    // A PDF gets no receipt analysis.
    QCOMPARE(sent("POST", "/api/energy-events/receipt-analysis").size(), 0);
  }

  // The archive path: the kind's default title, the upload under its category, the page's
  // reload; a refused upload shows the service's text.
  void archiveDocumentIsFiled() {
    int saved = 0;
    DocumentUploadRouterView router(vehicle(101, "Volkswagen Crafter", "M-TK 1001"), *m_store,
                                    [&saved] { return countSaved(&saved); });
    router.setFileChooser(choosing(file("police.pdf", "%PDF-1.4 police")));
    router.show();
    router.chooseManualEntry();
    router.selectKind(DocumentKind::contract(DocumentKind::ContractKind::insurance));
    QCOMPARE(router.stageTitle(), "Versicherung hinzufügen – Datei wählen");
    router.pickFile();
    QCOMPARE(router.stage(), Stage::legacy);
    ArchiveDocumentForm *form = router.archiveForm();
    QVERIFY(form);
    QCOMPARE(form->title(), "Versicherung");
    QVERIFY(controlsWithoutName(&router).isEmpty());
    type(form->titleField(), "   ");
    QVERIFY(!form->saveButton()->isEnabled());
    type(form->titleField(), " Police 2026 ");

    m_service.scriptNext("POST", QStringLiteral("/api/vehicles/\\d+/documents"),
                         fake::Response::error(422, QStringLiteral("Datei beschädigt.")));
    form->saveArchiveDocument();
    QTRY_COMPARE(router.stage(), Stage::failure);
    QCOMPARE(router.failureMessage(), std::optional<QString>("Datei beschädigt."));
    QCOMPARE(saved, 0);
    router.retryFileChoice();
    QCOMPARE(router.stage(), Stage::picker);
    router.pickFile();
    QCOMPARE(router.stage(), Stage::legacy);

    QSignalSpy closed(&router, &QDialog::rejected);
    router.archiveForm()->saveArchiveDocument();
    QTRY_COMPARE(closed.size(), 1);
    QCOMPARE(saved, 1);
    const fake::Request upload = sent("POST", "/api/vehicles/101/documents").last();
    QVERIFY(upload.body.contains("name=\"category\"\r\n\r\ninsurance"));
    QVERIFY(upload.body.contains("name=\"title\"\r\n\r\nVersicherung"));
  }

  // The router refuses a file over 15 MB unread and keeps the one picked before.
  void routerRefusesHugeFiles() {
    DocumentUploadRouterView router(vehicle(101, "Volkswagen Crafter", "M-TK 1001"), *m_store, {});
    router.show();
    router.chooseManualEntry();
    router.selectKind(DocumentKind::damage());
    router.setFileChooser(choosing(file("schaden.png", "\x89PNG")));
    router.pickFile();
    router.pickAnotherFile();
    QCOMPARE(router.stage(), Stage::picker);
    const QString huge = m_dir.filePath("riesig.pdf");
    QFile out(huge);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QVERIFY(out.resize(15728641));
    out.close();
    router.setFileChooser(choosing(huge));
    router.pickFile();
    QCOMPARE(router.stage(), Stage::failure);
    QCOMPARE(router.failureMessage(),
             std::optional<QString>("Die Datei darf nicht leer und höchstens 15 MB groß sein."));
  }

  // The per-vehicle form against the service: the analysis fills category, title and dates
  // with their marks; a refused save keeps everything; a stored one closes with a toast.
  void vehicleDocumentUploadSuggests() {
    const Vehicle crafter = vehicle(101, "Volkswagen Crafter", "M-TK 1001");
    VehicleStore *store = m_store.get();
    VehicleDocumentUploadView sheet(
        crafter, std::nullopt,
        [store,
         crafter](VehicleDocumentSelectedFile file) -> QCoro::Task<VehicleDocumentAnalysisOutcome> {
          return
              [](VehicleStore *store, qint64 id,
                 VehicleDocumentSelectedFile file) -> QCoro::Task<VehicleDocumentAnalysisOutcome> {
                QCoro::Task<std::optional<VehicleDocumentAnalysis>> analyzing =
                    store->analyzeVehicleDocument(id, file.data, file.fileName, file.mimeType);
                const std::optional<VehicleDocumentAnalysis> analysis =
                    co_await std::move(analyzing);
                if (analysis) co_return VehicleDocumentAnalysisOutcome::fromAnalysis(*analysis);
                co_return VehicleDocumentAnalysisOutcome::failure(
                    store->vehicleDocumentAnalysisErrorMessage().value_or(QString()));
              }(store, crafter.id, std::move(file));
        },
        [store, crafter](VehicleDocumentUploadInput input) -> QCoro::Task<bool> {
          return store->uploadVehicleDocument(
              crafter.id, input.category, input.title,
              input.documentDate ? std::optional<QString>(input.documentDate->toString(Qt::ISODate))
                                 : std::nullopt,
              input.validUntil ? std::optional<QString>(input.validUntil->toString(Qt::ISODate))
                               : std::nullopt,
              input.data, input.fileName, input.mimeType);
        });
    sheet.show();
    sheet.setFileChooser(choosing(file("fehler-scan.pdf", "%PDF-1.4")));
    sheet.chooseFile();
    QVERIFY(sheet.state().selectedFile);
    QCOMPARE(sheet.state().fileSummaryText(), "PDF · 8 Bytes");
    sheet.startAnalysis();
    QTRY_VERIFY(!sheet.state().isAnalyzing);
    QCOMPARE(sheet.state().analysisErrorMessage,
             std::optional<QString>("Das Dokument ist nicht lesbar."));

    sheet.setFileChooser(choosing(file("versicherung-fremd.pdf", "%PDF-1.4 police")));
    sheet.chooseFile();
    sheet.startAnalysis();
    QVERIFY(!sheet.saveButton()->isEnabled()); // not while analysing
    QTRY_VERIFY(sheet.state().analysis);
    QCOMPARE(sheet.state().category, VehicleDocumentCategory::insurance);
    QVERIFY(sheet.state().categoryFromAI && sheet.state().titleFromAI);
    QCOMPARE(sheet.state().title, "Versicherungsschein");
    QVERIFY(sheet.state().hasDocumentDate && sheet.state().hasValidUntil);
    QVERIFY(sheet.analysisCard());
    QCOMPARE(sheet.state().analysis->vehicleMatch, "mismatch");
    QVERIFY(controlsWithoutName(&sheet).isEmpty());

    // The user's own title is kept through the next analysis; the mark goes.
    sheet.toggleManualFields();
    type(sheet.titleField(), "Police 2026");
    QVERIFY(!sheet.state().titleFromAI);
    sheet.startAnalysis();
    QTRY_VERIFY(!sheet.state().isAnalyzing);
    QCOMPARE(sheet.state().title, "Police 2026");
    QVERIFY(sheet.state().categoryFromAI);

    m_service.scriptNext("POST", QStringLiteral("/api/vehicles/\\d+/documents"),
                         fake::Response::error(500, QStringLiteral("Speicher voll.")));
    sheet.saveDocument();
    QTRY_VERIFY(sheet.state().didFailSave);
    QVERIFY(sheet.isVisible());
    QCOMPARE(sheet.state().title, "Police 2026");

    QSignalSpy posted(&AppNotifications::instance(), &AppNotifications::posted);
    QSignalSpy accepted(&sheet, &QDialog::accepted);
    sheet.saveDocument();
    QTRY_COMPARE(accepted.size(), 1);
    QVERIFY(!posted.isEmpty());
    QCOMPARE(posted.last().at(1).toMap().value("text").toString(), "Dokument gespeichert");
    const fake::Request upload = sent("POST", "/api/vehicles/101/documents").last();
    QVERIFY(upload.body.contains("name=\"title\"\r\n\r\nPolice 2026"));
    QVERIFY(upload.body.contains("name=\"valid_until\""));
  }
};

QTEST_MAIN(UploadSheetsTest)
#include "tst_uploadsheets.moc"
