/*
 * Drives the upload sheets as a user would, with key clicks, picked files and button states, and
 * checks both what the screen says and which requests reach a fake HTTP service. A test usually
 * builds a sheet on the shared store, hands it a file chooser that opens no dialog, walks it stage
 * by stage and then reads the requests the service recorded. Failures and slow answers are
 * scripted just before the request they are meant for. The service state, the request log, the
 * scripts and the store are shared through the test object and put back before each test and each
 * data row, so rows do not depend on one another. Sheets are locals of their test and so go before
 * the store they refer to.
 */
#include "accounts.h"
#include "designkit/buttons.h"
#include "designkit/compactdatefield.h"
#include "designkit/windownotifications.h"
#include "dovid/uploads/archivedocumentform.h"
#include "dovid/uploads/documentuploadrouterview.h"
#include "dovid/uploads/energyeventstore.h"
#include "dovid/uploads/energyreceiptform.h"
#include "dovid/uploads/vehicledocumentuploadview.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "fakeservice.h"
#include "support/accessiblenames.h"
#include "support/accessibletexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

// Test data columns travel through QVariant, so addColumn and QFETCH need these types declared as
// metatypes. The macro has to stand outside any namespace and before the first use of the type in
// a column.
Q_DECLARE_METATYPE(std::optional<DocumentKind>)
Q_DECLARE_METATYPE(DocumentUploadRouterView::Stage)
Q_DECLARE_METATYPE(std::optional<QDate>)

namespace {

using Stage = DocumentUploadRouterView::Stage;

// Sets just the three values the sheets are opened with; everything else keeps the defaults of
// Vehicle.
Vehicle vehicle(qint64 id, const QString &name, const QString &plate) {
  Vehicle v;
  v.id = id;
  v.name = name;
  v.licensePlate = plate;
  return v;
}

// A free coroutine that gets the counter by pointer, so its frame refers to no lambda closure. The
// counter must outlive the router; the tests declare it before the router for that reason.
QCoro::Task<> countSaved(int *count) {
  ++*count;
  co_return;
}

// An analysis that proposes both dates, so both carry their "KI-Vorschlag" mark.
QCoro::Task<VehicleDocumentAnalysisOutcome> datedAnalysis(VehicleDocumentSelectedFile) {
  VehicleDocumentAnalysis analysis;
  analysis.category = QStringLiteral("insurance");
  analysis.title = QStringLiteral("Versicherungsschein");
  // Dates are ISO text here, while the sheet's state holds them as days. Both must be set, or one
  // date row would lack its mark and the layout test would measure a narrower row than the widest
  // one.
  analysis.documentDate = QStringLiteral("2026-01-05");
  analysis.validUntil = QStringLiteral("2027-01-04");
  analysis.vehicleMatch = QStringLiteral("match");
  co_return VehicleDocumentAnalysisOutcome::fromAnalysis(analysis);
}

// Stands in for a save that is refused. The layout test needs some save function to build the
// sheet but does not call save.
QCoro::Task<bool> notSaved(VehicleDocumentUploadInput) {
  co_return false;
}

// Goes through key events because setText() does not emit textEdited, so a form could not tell it
// from a prefill. The field is cleared first, since key clicks add to what is already there.
void type(QLineEdit *field, const QString &text) {
  field->clear();
  QTest::keyClicks(field, text);
}

} // namespace

// Holds the fake service for the whole run and one store per test. Tests may change the service's
// vehicles state and leave scripts unused, because init() resets both.
class UploadSheetsTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  // Removed with its files when the test object goes. Tests reuse names such as police.pdf, which
  // simply overwrites the earlier file.
  QTemporaryDir m_dir;
  // The demo fleet's state as first served, kept as the master copy that init() restores from;
  // tests must not change it.
  QJsonObject m_vehicles;
  // Rebuilt for every test because error messages stay in it after a failed save. Routers take it
  // by reference and the document sheet's closures by raw pointer, so it has to outlive both.
  std::unique_ptr<VehicleStore> m_store;

  // Returns the full path of the written file, or an empty string if it cannot be opened. The data
  // is flushed when the local QFile closes on return, so the file is complete before a sheet reads
  // it.
  QString file(const QString &name, const QByteArray &content) {
    const QString path = m_dir.filePath(name);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return {};
    out.write(content);
    return path;
  }
  // The path is copied into the closure, which may therefore outlive the argument. The parent
  // widget is ignored and a path is returned every time, so a cancelled choice is not covered by
  // this helper.
  uploadwidgets::FileChooser choosing(const QString &path) {
    return [path](QWidget *) { return std::optional<QString>(path); };
  }
  // Returns copies in the order received, so a result stays valid after clearReceived(). The
  // pattern is a regular expression, which lets callers write \\d+ for an id they do not know
  // beforehand.
  QList<fake::Request> sent(const QByteArray &method, const QString &pattern) {
    QList<fake::Request> matching;
    // Anchored at both ends so that "/api/energy-events" does not also count
    // "/api/energy-events/12/receipt". A pattern with a top-level alternation would need its own
    // group, because the anchors would bind to its outer branches.
    const QRegularExpression expression(QStringLiteral("^") + pattern + QStringLiteral("$"));
    for (const fake::Request &request : m_service.received())
      if (request.method == method && expression.match(request.path).hasMatch())
        matching << request;
    return matching;
  }
  // Counts in the service's own state and not in a client store, so a difference before and after
  // a save shows what was really kept or rolled back.
  qsizetype eventsOf(qint64 vehicleID) {
    qsizetype count = 0;
    for (const QJsonValue &event : m_service.state("vehicles")["energy_events"].toArray())
      if (event[QStringLiteral("vehicle_id")].toInteger() == vehicleID) ++count;
    return count;
  }

  // The per-vehicle upload form, analysing and saving through the test's store.
  std::unique_ptr<VehicleDocumentUploadView> documentSheet(const Vehicle &crafter) {
    // The closures below are copied into std::function-like holders, which a unique_ptr could not
    // follow, so they take the raw pointer. The sheet must not be used after cleanup() has dropped
    // the store.
    VehicleStore *store = m_store.get();
    return std::make_unique<VehicleDocumentUploadView>(
        crafter,
        [store,
         crafter](VehicleDocumentSelectedFile file) -> QCoro::Task<VehicleDocumentAnalysisOutcome> {
          // The coroutine is a lambda without captures that receives everything as parameters.
          // Parameters are copied into the coroutine frame, while captures stay in the closure
          // object, which may be gone when the coroutine resumes after its co_await.
          return
              [](VehicleStore *store, qint64 id,
                 VehicleDocumentSelectedFile file) -> QCoro::Task<VehicleDocumentAnalysisOutcome> {
                QCoro::Task<std::optional<VehicleDocumentAnalysis>> analyzing =
                    store->analyzeVehicleDocument(id, file.data, file.fileName, file.mimeType);
                const std::optional<VehicleDocumentAnalysis> analysis =
                    co_await std::move(analyzing);
                // No value means the analysis failed. The reason is then read from the store,
                // after the await, and becomes an empty string if the store has none.
                if (analysis) co_return VehicleDocumentAnalysisOutcome::fromAnalysis(*analysis);
                co_return VehicleDocumentAnalysisOutcome::failure(
                    store->vehicleDocumentAnalysisErrorMessage().value_or(QString()));
              }(store, crafter.id, std::move(file));
        },
        [store, crafter](VehicleDocumentUploadInput input) -> QCoro::Task<bool> {
          // Passes the store's task straight on, without a coroutine of its own. A date that is
          // not set stays nullopt, which leaves its part out of the upload; a set one goes as ISO
          // text, for example 2026-02-01.
          return store->uploadVehicleDocument(
              crafter.id, input.category, input.title,
              input.documentDate ? std::optional<QString>(input.documentDate->toString(Qt::ISODate))
                                 : std::nullopt,
              input.validUntil ? std::optional<QString>(input.validUntil->toString(Qt::ISODate))
                               : std::nullopt,
              input.data, input.fileName, input.mimeType);
        });
  }

  // Walks the sheet to the receipt form that is filled by hand, with a small PDF picked.
  void openManualReceipt(DocumentUploadRouterView &router) {
    // The order matters: the kind is selected before the file is picked, so that picking leads
    // straight to Stage::energy and callers can use energyForm() at once.
    router.setFileChooser(choosing(file("quittung.pdf", "%PDF-1.4")));
    router.show();
    router.chooseManualEntry();
    router.selectKind(DocumentKind::energy());
    router.pickFile();
  }

private Q_SLOTS:
  void initTestCase() {
    // Redirects the standard paths to test locations, so that nothing the widgets or stores write
    // there touches the real settings of whoever runs the test.
    QStandardPaths::setTestModeEnabled(true);
    // The expected texts depend on it, such as "1.095,52" with a point for thousands and a comma
    // for decimals. It is set before the first widget is built, because widgets take over the
    // default locale when they are created.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QVERIFY(m_dir.isValid());
    QVERIFY(fake::serveDemoFleet(m_service));
    // Has to come after serveDemoFleet(), which fills the state that is copied here.
    m_vehicles = m_service.state("vehicles");
  }
  // Qt Test calls this before every test function and, for data-driven ones, before every row.
  // Without it an event saved by one row would shift the counts of the next.
  void init() {
    m_service.state("vehicles") = m_vehicles;
    m_service.clearReceived();
    // A script that was not used up would otherwise answer a matching request of a later test.
    m_service.clearScripts();
    // A fresh store also drops the remembered error message and any cached lists of the previous
    // test.
    m_store = std::make_unique<VehicleStore>();
  }
  // Runs after the test function has returned, when its routers and sheets are already destroyed,
  // so nothing is left pointing at the store.
  void cleanup() { m_store.reset(); }

  // Every load asks the service and only the newest answer is kept: an older answer that
  // arrives later (a reload after a save, a quick change of vehicle) changes nothing, be it a
  // list or a failure, and the store counts as loading until both have answered.
  void energyEventsKeepTheNewestAnswer_data() {
    // The vehicle asked for first; the second request goes to vehicle 105 in every row.
    QTest::addColumn<qint64>("olderVehicle");
    QTest::addColumn<int>("olderStatus");
    QTest::newRow("same vehicle, stale list") << qint64(105) << 200;
    QTest::newRow("same vehicle, stale failure") << qint64(105) << 500;
    // The stale event belongs to vehicle 102 here, so taking it over would show the wrong
    // vehicle's data and not just an outdated list.
    QTest::newRow("other vehicle") << qint64(102) << 200;
  }
  void energyEventsKeepTheNewestAnswer() {
    QFETCH(qint64, olderVehicle);
    QFETCH(int, olderStatus);
    // With no events for 105, the loop at the end would check nothing and pass for an empty list.
    QVERIFY(eventsOf(105) > 0);
    EnergyEventStore store;
    fake::Response older =
        olderStatus == 200
            ? fake::Response::json(
                  200,
                  QJsonObject{
                      {QStringLiteral("energy_events"),
                       QJsonArray{QJsonObject{{QStringLiteral("id"), 9901},
                                              {QStringLiteral("vehicle_id"), olderVehicle}}}}})
            : fake::Response::error(olderStatus, QStringLiteral("Alt."));
    // Long enough for the second, undelayed answer to overtake this one, which is the order the
    // test is about.
    older.delayMs = 400;
    // The script serves one request, so it goes to whichever load asks first. The second load gets
    // the regular answer from the service's state.
    m_service.scriptNext("GET", QStringLiteral("/api/energy-events"), older);
    // QCoro tasks start running when they are called, not when they are awaited. Both requests are
    // therefore on their way before the first wait, the scripted one in front.
    QCoro::Task<> first = store.load(olderVehicle);
    QCoro::Task<> second = store.load(105);
    QCoro::waitFor(std::move(second));
    QVERIFY(store.isLoading()); // the older request is still out
    // The newer list is shown already, without waiting for the older request.
    QCOMPARE(store.events().size(), eventsOf(105));
    // Now the stale answer arrives; everything checked from here on must be the same as before it
    // came.
    QCoro::waitFor(std::move(first));
    QVERIFY(!store.isLoading());
    const QList<fake::Request> loads = m_service.receivedFor("GET", "/api/energy-events");
    QCOMPARE(loads.size(), 2);
    // Confirms that the first request was the older one, so the delayed script really hit it and
    // the race took place as planned.
    QCOMPARE(loads.at(0).query.toString(), QStringLiteral("vehicle_id=%1").arg(olderVehicle));
    QCOMPARE(loads.at(1).query.toString(), "vehicle_id=105");
    // The stale list holds a single event with id 9901. The size alone would miss a replacement if
    // 105 had just one event, so the loop below also looks at the ids.
    QCOMPARE(store.events().size(), eventsOf(105));
    for (const EnergyEvent &event : store.events()) {
      QCOMPARE(event.vehicleID, std::optional<qint64>(105));
      QVERIFY(event.id != 9901);
    }
    // In the row with status 500 this shows that the late failure is dropped as well and leaves no
    // message over a good list.
    QVERIFY(!store.errorMessage());
    QVERIFY(store.hasLoaded());
  }

  // The AI path with a fuel receipt image: both analyses, the review suggests "Tanken & Laden",
  // the energy form opens prefilled (a total over 1000 included) and saves event and receipt.
  void aiPathSavesAFuelReceipt() {
    // Counts calls of the callback by which the router tells its opener that something was saved.
    int saved = 0;
    DocumentUploadRouterView router(vehicle(105, "Ford Transit Custom", "DAH-TK 1029"), *m_store,
                                    [&saved] { return countSaved(&saved); });
    // The .png file makes the router see an image, which is what leads to the second, receipt
    // analysis; a PDF gets the document analysis alone.
    router.setFileChooser(choosing(file("tankbeleg.png", "\x89PNG fuel")));
    router.show();
    // Repeated at each stage because every stage brings its own controls, and each of them needs a
    // name for screen readers.
    QVERIFY(controlsWithoutName(&router).isEmpty());
    router.chooseAIEntry();
    QCOMPARE(router.stage(), Stage::picker);
    router.pickFile();
    // Checked without waiting: picking a file on the AI path starts the analysis at once, with no
    // further click.
    QVERIFY(router.isAnalyzing());
    QCOMPARE(router.mimeType(), "image/png");
    QVERIFY(router.stageContent()->findChild<QWidget *>("analysisBox"));
    // QTRY_COMPARE runs the event loop until the stage matches or its time is up; a plain
    // comparison would fail because the answers have not been handled yet.
    QTRY_COMPARE(router.stage(), Stage::review);
    QVERIFY(!router.isAnalyzing());
    QCOMPARE(router.classification()->hintLabel, "Tankbeleg erkannt");
    QCOMPARE(router.reviewSelection(), std::optional<DocumentKind>(DocumentKind::energy()));
    // The document analysis first, then the receipt.
    QStringList order;
    // Reads with GET are left out, since their place among the analyses does not matter.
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
    // The form shows figures in German notation. The body checked further down must carry them as
    // plain numbers again: "648,62" as 648.62 and "1.095,52" as 1095.52.
    QCOMPARE(form->quantityField()->text(), "648,62");
    QCOMPARE(form->totalCostField()->text(), "1.095,52");
    QCOMPARE(form->kindPicker()->currentText(), "Diesel");
    QVERIFY(form->dateSwitch()->isChecked());
    QVERIFY(form->saveButton()->isEnabled());
    // The providers come from a request of their own and may arrive after the form has opened,
    // hence the wait.
    QTRY_VERIFY(form->knownProviders().contains("Tankstelle Moosach"));
    QVERIFY(controlsWithoutName(&router).isEmpty());

    const qsizetype before = eventsOf(105);
    // Drops the analysis requests, so that the counts below cover the save alone.
    m_service.clearReceived();
    // The router closes through rejected() even after a successful save, so this signal tells that
    // it closed and not that the save failed; success is read from the callback and the requests.
    QSignalSpy closed(&router, &QDialog::rejected);
    form->save();
    form->save(); // a second click while saving sends nothing
    QVERIFY(form->isSaving());
    // Closing in the middle of a save could part the event from its receipt, as they go out in two
    // requests.
    QVERIFY(!form->cancelButton()->isEnabled());
    QTRY_COMPARE(closed.size(), 1);
    QCOMPARE(saved, 1);
    // One request for two calls of save(): the second one was ignored while the first was running.
    QCOMPARE(sent("POST", "/api/energy-events").size(), 1);
    const QJsonObject body = sent("POST", "/api/energy-events").first().json();
    QCOMPARE(body["total_cost"].toDouble(), 1095.52);
    QCOMPARE(body["quantity"].toDouble(), 648.62);
    QCOMPARE(body["archive_receipt"].toInt(), 1);
    QCOMPARE(body["energy_type"].toString(), "Diesel");
    // The day and the time of day the receipt states.
    QCOMPARE(body["occurred_at"].toString(),
             QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(" 08:12:00"));
    // A mileage that was not entered is left out of the body altogether, not sent as null.
    QVERIFY(!body.contains("mileage"));
    const QList<fake::Request> receipts = sent("POST", "/api/energy-events/\\d+/receipt");
    QCOMPARE(receipts.size(), 1);
    // In a multipart body an empty line parts a field's header from its value, so this matches the
    // value 1. The receipt has been analysed already, and the flag tells the service not to do it
    // again; a receipt entered by hand carries no such field.
    QVERIFY(receipts.first().body.contains("name=\"skip_analysis\"\r\n\r\n1"));
    QCOMPARE(eventsOf(105), before + 1);
  }

  // A failed receipt upload rolls the event back and tells the service's own reason.
  void failedReceiptRollsBack_data() {
    QTest::addColumn<bool>("deletionFails");
    QTest::addColumn<QString>("message");
    // When the rollback fails too, both reasons are shown on lines of their own, the upload's
    // first.
    QTest::newRow("deleted") << false << "Speicher voll.";
    QTest::newRow("not deleted") << true << "Speicher voll.\nLöschen gesperrt.";
  }
  // Fills the form by hand while watching when saving becomes possible, lets the receipt upload
  // fail, checks rollback and message, and then saves the same form again.
  void failedReceiptRollsBack() {
    QFETCH(bool, deletionFails);
    QFETCH(QString, message);
    DocumentUploadRouterView router(vehicle(101, "Volkswagen Crafter", "M-TK 1001"), *m_store, {});
    openManualReceipt(router);
    QCOMPARE(router.stage(), Stage::energy);
    EnergyReceiptForm *form = router.energyForm();
    QVERIFY(form);
    // Entered by hand: nothing prefilled, "Speichern" waits for date, quantity and kind.
    QCOMPARE(form->kindPicker()->currentText(), "Andere …");
    QVERIFY(!form->dateSwitch()->isChecked());
    QVERIFY(!form->saveButton()->isEnabled());
    form->dateSwitch()->setChecked(true);
    type(form->quantityField(), "12,5");
    // Date and quantity are set, but the picker stands on "Andere …" and the own name for the kind
    // is still empty.
    QVERIFY(!form->saveButton()->isEnabled());
    QVERIFY(!form->saveButton()->toolTip().isEmpty());
    type(form->customKindField(), "Benzin");
    QVERIFY(form->saveButton()->isEnabled());
    type(form->totalCostField(), "21,11");
    QVERIFY(form->saveButton()->isEnabled());

    // Serves one upload, so the retry at the end of the test gets the service's regular answer.
    m_service.scriptNext("POST", QStringLiteral("/api/energy-events/\\d+/receipt"),
                         fake::Response::error(500, QStringLiteral("Speicher voll.")));
    if (deletionFails)
      m_service.scriptNext("DELETE", QStringLiteral("/api/energy-events/\\d+"),
                           fake::Response::error(409, QStringLiteral("Löschen gesperrt.")));
    const qsizetype before = eventsOf(101);
    form->save();
    // save() raises the saving flag before it returns, so this cannot pass before the failure has
    // been handled.
    QTRY_VERIFY(!form->isSaving());
    // The rollback is attempted in both rows; they differ in whether the service accepts it.
    QCOMPARE(sent("DELETE", "/api/energy-events/\\d+").size(), 1);
    // Storing the event adds one and deleting it takes one away, which leaves the count as it was.
    // If the deletion is refused, the event stays and the count is one higher.
    QCOMPARE(eventsOf(101), before + (deletionFails ? 1 : 0));
    const QJsonObject body = sent("POST", "/api/energy-events").first().json();
    QCOMPARE(body["total_cost"].toDouble(), 21.11);
    // The unit price was left empty and goes as null; it is not worked out from 21,11 and 12,5.
    QVERIFY(body["unit_price"].isNull());
    QVERIFY(
        !sent("POST", "/api/energy-events/\\d+/receipt").first().body.contains("skip_analysis"));

    // The form stays with everything typed and says why at its top.
    QCoreApplication::processEvents();
    QCOMPARE(router.stage(), Stage::energy);
    // The same pointer proves that the form was kept and not rebuilt with copied values.
    QCOMPARE(router.energyForm(), form);
    QCOMPARE(form->failureText(), message);
    QVERIFY(
        accessibleTextsContain(&router, QStringLiteral("Beleg konnte nicht gespeichert werden")));
    QCOMPARE(form->quantityField()->text(), "12,5");
    QCOMPARE(form->customKindField()->text(), "Benzin");
    QCOMPARE(form->totalCostField()->text(), "21,11");

    // Saved again, it goes through and the sheet closes.
    QSignalSpy closed(&router, &QDialog::rejected);
    form->save();
    // Checked right after the call, before any answer: a new attempt clears the old message at
    // once.
    QVERIFY(form->failureText().isEmpty());
    QTRY_COMPARE(closed.size(), 1);
  }

  // The receipt form refuses beside its field what does not read as typed, keeps the text,
  // says on screen why "Speichern" waits, and sends nothing.
  void receiptFormRefusesWhatDoesNotRead_data() {
    // The short name in this column selects both the widget to type into and the message getter to
    // compare.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("impossible day") << "date"
                                    << "31.02.2026"
                                    << "Den 31.02.2026 gibt es nicht.";
    // A day and month without a year are not completed to the current year.
    QTest::newRow("no date") << "date"
                             << "5.3."
                             << "Bitte ein gültiges Datum eingeben (TT.MM.JJJJ).";
    // The 20 digits before the comma already exceed the limit of 18.
    QTest::newRow("price too long") << "unitPrice"
                                    << "12345678901234567890,5"
                                    << "Der Preis hat zu viele Stellen (höchstens 18).";
    QTest::newRow("total no number") << "totalCost"
                                     << "12 Euro"
                                     << "Den Gesamtbetrag bitte als Zahl eingeben, z. B. 81,72.";
    QTest::newRow("quantity no number") << "quantity"
                                        << "viel"
                                        << "Die Menge bitte als Zahl eingeben, z. B. 45,3.";
    // Number parsers in the C style accept "inf" as well as hexadecimal figures like the one in
    // the next row, so a successful conversion alone is not enough.
    QTest::newRow("quantity infinite") << "quantity"
                                       << "inf"
                                       << "Die Menge bitte als Zahl eingeben, z. B. 45,3.";
    QTest::newRow("price hexadecimal") << "unitPrice"
                                       << "0x10"
                                       << "Den Preis bitte als Zahl eingeben, z. B. 1,789.";
    QTest::newRow("quantity too long") << "quantity"
                                       << "12345678901234567890"
                                       << "Die Menge hat zu viele Stellen (höchstens 18).";
    // This reads as a number but is not above zero, so it gets a message of its own. Prices and
    // totals have no such limit, as the refund row of the next test shows.
    QTest::newRow("quantity zero") << "quantity"
                                   << "0,0"
                                   << "Bitte eine Menge größer als 0 eingeben.";
    // The point is followed by two digits, so it is no thousands separator, and the comma after it
    // rules it out as a decimal point.
    QTest::newRow("total grouped wrongly") << "totalCost"
                                           << "1.23,4"
                                           << "Den Gesamtbetrag bitte als Zahl eingeben, z. B. "
                                              "81,72.";
  }
  // Brings the form to a state that can be saved, spoils exactly one field and checks the text,
  // the message, the button and the requests. Starting from a valid form makes sure that this
  // field alone blocks saving.
  void receiptFormRefusesWhatDoesNotRead() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    DocumentUploadRouterView router(vehicle(101, "Volkswagen Crafter", "M-TK 1001"), *m_store, {});
    openManualReceipt(router);
    EnergyReceiptForm *form = router.energyForm();
    QVERIFY(form);
    // The rows keep together in the taller sheet: no gap opens around the own name.
    QTRY_VERIFY(form->customKindField()->isVisible());
    // The picker's lower edge in the form's coordinates. Both positions are mapped to the form
    // because the two widgets may sit in different parents, where plain y values could not be
    // compared.
    const int pickerBottom =
        form->kindPicker()->mapTo(form, QPoint(0, form->kindPicker()->height())).y();
    QVERIFY2(form->customKindField()->mapTo(form, QPoint(0, 0)).y() - pickerBottom <= 16,
             qPrintable(QString::number(form->customKindField()->mapTo(form, QPoint(0, 0)).y() -
                                        pickerBottom)));
    // Before anything is set, the reason stands in the sheet, not only in a tool tip.
    QCOMPARE(form->saveBlockerText(), "Bitte ein Datum setzen.");
    form->dateSwitch()->setChecked(true);
    type(form->dateField()->textField(), "05.03.2026");
    type(form->quantityField(), "12,5");
    // With date and quantity given, the blocker text moves on to the next thing that is missing.
    QCOMPARE(form->saveBlockerText(), "Bitte eine eigene Bezeichnung der Energieart eingeben.");
    type(form->customKindField(), "Benzin");
    type(form->unitPriceField(), "1,689");
    type(form->totalCostField(), "21,11");
    QVERIFY(form->saveButton()->isEnabled());
    QVERIFY(form->saveBlockerText().isEmpty());

    // Any name other than the three listed ends at the total, here and in the message lookup
    // below. A new field in the data needs a branch in both places.
    QLineEdit *edited = field == "date"        ? form->dateField()->textField()
                        : field == "quantity"  ? form->quantityField()
                        : field == "unitPrice" ? form->unitPriceField()
                                               : form->totalCostField();
    type(edited, typed);
    QTest::keyClick(edited, Qt::Key_Return); // committing keeps the text as typed
    QCOMPARE(edited->text(), typed);
    const QString shown = field == "date"        ? form->dateMessage()
                          : field == "quantity"  ? form->quantityMessage()
                          : field == "unitPrice" ? form->unitPriceMessage()
                                                 : form->totalCostMessage();
    QCOMPARE(shown, message);
    // The message is also attached to the field itself, so a screen reader announces it when the
    // field gets focus.
    QCOMPARE(edited->accessibleDescription(), message);
    QVERIFY(!form->saveButton()->isEnabled());
    // The text by the button points to the marked fields in general; the exact reason stands
    // beside the field.
    QCOMPARE(form->saveBlockerText(), "Bitte die markierten Angaben korrigieren.");
    QTRY_VERIFY(accessibleTextsContain(&router, message));

    m_service.clearReceived();
    // Calls save() directly, past the disabled button: the form has to refuse by itself, since not
    // every caller needs to come through the button.
    form->save();
    QVERIFY(!form->isSaving());
    QVERIFY(sent("POST", "/api/energy-events").isEmpty());
  }

  // Figures are sent as typed: a decimal comma or point, an exponent, any sign of price and
  // total, grouped thousands as a prefill writes them; the day may lie in any year.
  void receiptFormSendsWhatWasTyped_data() {
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("unitPrice");
    QTest::addColumn<QString>("totalCost");
    QTest::addColumn<double>("sentQuantity");
    QTest::addColumn<double>("sentUnitPrice");
    QTest::addColumn<double>("sentTotal");
    QTest::addColumn<QString>("sentDay");
    QTest::newRow("decimal comma") << "05.03.2026"
                                   << "45,3"
                                   << "1,789"
                                   << "81,04" << 45.3 << 1.789 << 81.04 << "2026-03-05";
    // A comma later in the text makes the points thousands separators: "1.234,5" is 1234.5 and
    // "1.851,75" is 1851.75.
    QTest::newRow("grouped") << "05.03.2026"
                             << "1.234,5"
                             << "1,5"
                             << "1.851,75" << 1234.5 << 1.5 << 1851.75 << "2026-03-05";
    // Without a comma a single point is the decimal point, even with three digits behind it:
    // "1.789" is sent as 1.789 and not as 1789.
    QTest::newRow("decimal point") << "05.03.2026"
                                   << "45.3"
                                   << "1.789"
                                   << "81.04" << 45.3 << 1.789 << 81.04 << "2026-03-05";
    // Covers a small and a capital E and a leading plus: "1e3" is 1000, and "+1.789e3" is 1789.
    QTest::newRow("exponent") << "05.03.2026"
                              << "1e3"
                              << "1,789E0"
                              << "+1.789e3" << 1000.0 << 1.789 << 1789.0 << "2026-03-05";
    // Price and total may be negative while the quantity stays positive: 12,5 times -1,5 gives
    // -18,75.
    QTest::newRow("a refund") << "05.03.2026"
                              << "12,5"
                              << "-1,5"
                              << "-18,75" << 12.5 << -1.5 << -18.75 << "2026-03-05";
    // A day far ahead is accepted; the form sets no upper limit here.
    QTest::newRow("a day in a later year") << "31.12.2099"
                                           << "45,3"
                                           << "1,789"
                                           << "81,04" << 45.3 << 1.789 << 81.04 << "2099-12-31";
  }
  void receiptFormSendsWhatWasTyped() {
    QFETCH(QString, day);
    QFETCH(QString, quantity);
    QFETCH(QString, unitPrice);
    QFETCH(QString, totalCost);
    QFETCH(double, sentQuantity);
    QFETCH(double, sentUnitPrice);
    QFETCH(double, sentTotal);
    QFETCH(QString, sentDay);
    DocumentUploadRouterView router(vehicle(101, "Volkswagen Crafter", "M-TK 1001"), *m_store, {});
    openManualReceipt(router);
    EnergyReceiptForm *form = router.energyForm();
    QVERIFY(form);
    form->dateSwitch()->setChecked(true);
    // The date is typed without Return, so the form has to read the day from the text and not wait
    // for it to be committed.
    type(form->dateField()->textField(), day);
    type(form->customKindField(), "Benzin");
    type(form->quantityField(), quantity);
    type(form->unitPriceField(), unitPrice);
    type(form->totalCostField(), totalCost);
    // An empty message means that the figure was accepted as typed.
    QCOMPARE(form->quantityMessage(), QString());
    QCOMPARE(form->unitPriceMessage(), QString());
    QCOMPARE(form->totalCostMessage(), QString());
    QCOMPARE(form->dateMessage(), QString());
    QVERIFY(form->saveButton()->isEnabled());
    QSignalSpy closed(&router, &QDialog::rejected);
    form->save();
    QTRY_COMPARE(closed.size(), 1);
    const QJsonObject body = sent("POST", "/api/energy-events").last().json();
    // QCOMPARE compares doubles with a small relative tolerance, so 45.3 need not match to the
    // last bit.
    QCOMPARE(body["quantity"].toDouble(), sentQuantity);
    QCOMPARE(body["unit_price"].toDouble(), sentUnitPrice);
    QCOMPARE(body["total_cost"].toDouble(), sentTotal);
    // Entered by hand: the day from its start.
    QCOMPARE(body["occurred_at"].toString(), sentDay + " 00:00:00");
  }

  // A failed save leaves its message in the shared store; the next, unrelated document form
  // starts without it, and nothing has been sent for it.
  void aSheetStartsWithoutAnOldError() {
    {
      // Lives in a scope of its own, so this sheet is gone before the next one opens and the store
      // is the one place where its error can survive.
      DocumentUploadRouterView failed(vehicle(101, "Volkswagen Crafter", "M-TK 1001"), *m_store,
                                      {});
      failed.setFileChooser(choosing(file("police.pdf", "%PDF-1.4 police")));
      failed.show();
      failed.chooseManualEntry();
      failed.selectKind(DocumentKind::contract(DocumentKind::ContractKind::insurance));
      failed.pickFile();
      QVERIFY(failed.archiveForm());
      // The answer has an empty body, so there is no reason to quote and the message is made from
      // the status code.
      m_service.scriptNext("POST", QStringLiteral("/api/vehicles/\\d+/documents"),
                           fake::Response::raw(500, QByteArray()));
      failed.archiveForm()->saveArchiveDocument();
      QTRY_VERIFY(!failed.archiveForm()->isSaving());
      QCOMPARE(failed.archiveForm()->saveErrorText(), "Serverfehler 500.");
    }
    // Makes sure the old message is still in the store. Without it the checks on the next sheet
    // would pass for the wrong reason.
    QCOMPARE(m_store->documentErrorMessage(), std::optional<QString>("Serverfehler 500."));

    // The failed upload has to leave the log, because the last check expects no request
    // whatsoever.
    m_service.clearReceived();
    DocumentUploadRouterView next(vehicle(102, "Mercedes Sprinter", "M-TK 1002"), *m_store, {});
    next.setFileChooser(choosing(file("zulassung.pdf", "%PDF-1.4 zulassung")));
    next.show();
    next.chooseManualEntry();
    next.selectKind(DocumentKind::vehicleDocument(DocumentKind::VehicleDocKind::registration));
    next.pickFile();
    ArchiveDocumentForm *form = next.archiveForm();
    QVERIFY(form);
    // Lets queued updates run first, so that the missing message is not just one that has yet to
    // appear.
    QCoreApplication::processEvents();
    QCOMPARE(form->saveErrorText(), QString());
    QVERIFY(!accessibleTextsContain(&next, QStringLiteral("Serverfehler 500.")));
    QVERIFY(m_service.received().isEmpty());
  }

  // "Manuell erfassen" while the analysis runs: the late result changes nothing.
  void lateAnalysisIsDropped() {
    DocumentUploadRouterView router(vehicle(101, "Volkswagen Crafter", "M-TK 1001"), *m_store, {});
    router.setFileChooser(choosing(file("versicherung.pdf", "%PDF-1.4")));
    router.show();
    // A complete and valid result for another kind. If it were accepted, the stage and the
    // classification would visibly change.
    fake::Response slow = fake::Response::json(
        200, QJsonObject{{QStringLiteral("status"), QStringLiteral("completed")},
                         {QStringLiteral("analysis"),
                          QJsonObject{{QStringLiteral("category"), QStringLiteral("leasing")},
                                      {QStringLiteral("vehicle_match"), QStringLiteral("match")},
                                      {QStringLiteral("warnings"), QJsonArray()}}}});
    // Leaves time to switch to manual entry while the request is still out.
    slow.delayMs = 300;
    m_service.scriptNext("POST", QStringLiteral("/api/vehicles/\\d+/documents/analyze"), slow);
    router.chooseAIEntry();
    router.pickFile();
    QVERIFY(router.isAnalyzing());
    router.switchToManualEntry();
    QCOMPARE(router.stage(), Stage::kind);
    // The request must really have reached the service, or there would be no late answer to drop.
    QTRY_COMPARE(sent("POST", "/api/vehicles/\\d+/documents/analyze").size(), 1);
    // Longer than the 300 ms delay, so the answer has come in by the time the stage is compared
    // again.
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
    // Stage::legacy is the stage that shows the archive form.
    QCOMPARE(router.stage(), Stage::legacy);
    ArchiveDocumentForm *form = router.archiveForm();
    QVERIFY(form);
    QCOMPARE(form->title(), "Versicherung");
    QVERIFY(controlsWithoutName(&router).isEmpty());
    // A title made of blanks counts as empty, so saving stays blocked.
    type(form->titleField(), "   ");
    QVERIFY(!form->saveButton()->isEnabled());
    // The blanks at both ends are typed on purpose: the field keeps them, as checked after the
    // refusal, while the upload starts the title without one.
    type(form->titleField(), " Police 2026 ");

    m_service.scriptNext("POST", QStringLiteral("/api/vehicles/\\d+/documents"),
                         fake::Response::error(422, QStringLiteral("Datei beschädigt.")));
    form->saveArchiveDocument();
    QTRY_VERIFY(!form->isSaving());
    // The opener is not told to reload after a refused upload.
    QCOMPARE(saved, 0);
    QCOMPARE(router.stage(), Stage::legacy);
    QCOMPARE(router.archiveForm(), form);
    QCOMPARE(form->title(), " Police 2026 ");
    QCOMPARE(form->saveErrorText(), "Datei beschädigt.");

    QSignalSpy closed(&router, &QDialog::rejected);
    // The scripted refusal is used up, so the same form now goes through without being filled in
    // again.
    form->saveArchiveDocument();
    QTRY_COMPARE(closed.size(), 1);
    QCOMPARE(saved, 1);
    // The refused attempt is in the log as well, therefore the last upload is the one to look at.
    const fake::Request upload = sent("POST", "/api/vehicles/101/documents").last();
    QVERIFY(upload.body.contains("name=\"category\"\r\n\r\ninsurance"));
    QVERIFY(upload.body.contains("name=\"title\"\r\n\r\nPolice 2026"));
  }

  // A title the store refuses keeps the form with what was typed and says why; nothing is
  // sent.
  void archiveTitleTooLongKeepsTheForm() {
    DocumentUploadRouterView router(vehicle(101, "Volkswagen Crafter", "M-TK 1001"), *m_store, {});
    router.setFileChooser(choosing(file("police.pdf", "%PDF-1.4 police")));
    router.show();
    router.chooseManualEntry();
    router.selectKind(DocumentKind::contract(DocumentKind::ContractKind::insurance));
    router.pickFile();
    ArchiveDocumentForm *form = router.archiveForm();
    QVERIFY(form);
    // One character more than the 200 that are allowed.
    const QString longTitle = QString(201, u'x');
    // Sets the text in one go; 201 key clicks would add nothing, since the refusal happens on
    // saving.
    form->titleField()->setText(longTitle);
    m_service.clearReceived();
    form->saveArchiveDocument();
    // Saving ends even though no request goes out, so the form does not stay locked in its saving
    // state.
    QTRY_VERIFY(!form->isSaving());
    QCoreApplication::processEvents();
    QCOMPARE(router.stage(), Stage::legacy);
    QCOMPARE(router.archiveForm(), form);
    QCOMPARE(form->title(), longTitle);
    QCOMPARE(form->saveErrorText(), "Der Titel ist erforderlich (maximal 200 Zeichen).");
    QVERIFY(sent("POST", "/api/vehicles/\\d+/documents").isEmpty());
  }

  // "Manuell erfassen" on the failure screen opens the form of the kind chosen, and lets the
  // user choose one when none was.
  void manualEntryAfterAFailureFollowsTheKind_data() {
    // An empty optional stands for the AI path, where no kind has been selected before the file is
    // picked.
    QTest::addColumn<std::optional<DocumentKind>>("kind");
    QTest::addColumn<Stage>("opens");
    QTest::newRow("insurance") << std::optional(
                                      DocumentKind::contract(DocumentKind::ContractKind::insurance))
                               << Stage::legacy;
    QTest::newRow("fuel") << std::optional(DocumentKind::energy()) << Stage::energy;
    QTest::newRow("no kind yet") << std::optional<DocumentKind>() << Stage::kind;
  }
  void manualEntryAfterAFailureFollowsTheKind() {
    QFETCH(std::optional<DocumentKind>, kind);
    QFETCH(Stage, opens);
    DocumentUploadRouterView router(vehicle(101, "Volkswagen Crafter", "M-TK 1001"), *m_store, {});
    router.show();
    if (kind) {
      router.chooseManualEntry();
      router.selectKind(*kind);
    } else {
      router.chooseAIEntry();
    }
    // An empty file is refused on picking, which leads to the failure screen without a request
    // that would have to be scripted.
    router.setFileChooser(choosing(file("leer.pdf", QByteArray())));
    router.pickFile();
    QCOMPARE(router.stage(), Stage::failure);
    // With a kind selected, its form opens directly, although no usable file was picked.
    router.enterManually();
    QCOMPARE(router.stage(), opens);
    if (opens == Stage::legacy) {
      QVERIFY(router.archiveForm());
      QCOMPARE(router.archiveForm()->title(), "Versicherung");
    }
    if (opens == Stage::energy) QVERIFY(router.energyForm());
  }

  // A failed analysis says so and why, instead of "not recognised"; the kind is chosen by hand.
  void failedAnalysisSaysWhy_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");
    QTest::newRow("server error") << "scan.pdf" << 500 << "Analysedienst nicht verfügbar.";
    // This answer has no JSON and no text, so the wording comes from the client's handling of
    // status 415.
    QTest::newRow("unreadable type")
        << "scan.pdf" << 415
        << "Der Server kann diese Datei nicht lesen (Dateityp nicht unterstützt).";
    // Both analyses are scripted to fail here, and the reason shown must be the one of the
    // document analysis, not "Belegdienst aus.".
    QTest::newRow("image, both fail") << "scan.png" << 500 << "Analysedienst nicht verfügbar.";
  }
  void failedAnalysisSaysWhy() {
    QFETCH(QString, fileName);
    QFETCH(int, status);
    QFETCH(QString, reason);
    DocumentUploadRouterView router(vehicle(101, "Volkswagen Crafter", "M-TK 1001"), *m_store, {});
    router.setFileChooser(choosing(file(fileName, "%PDF-1.4 scan")));
    router.show();
    m_service.scriptNext("POST", QStringLiteral("/api/vehicles/\\d+/documents/analyze"),
                         status == 415 ? fake::Response::raw(415, QByteArray(), "text/plain")
                                       : fake::Response::error(status, reason));
    // Scripted in every row; where the receipt analysis is not asked for, the script stays unused
    // until init() clears it.
    m_service.scriptNext("POST", QStringLiteral("/api/energy-events/receipt-analysis"),
                         fake::Response::error(500, QStringLiteral("Belegdienst aus.")));
    router.chooseAIEntry();
    router.pickFile();
    // A failed analysis still leads to the review stage, so the user can go on by choosing a kind
    // there.
    QTRY_COMPARE(router.stage(), Stage::review);
    QCOMPARE(router.analysisFailure(), std::optional<QString>(reason));
    // Nothing is preselected, because a failed analysis gives no ground for a suggestion.
    QVERIFY(!router.reviewSelection());
    QTRY_VERIFY(accessibleTextsContain(&router, QStringLiteral("Die Analyse ist fehlgeschlagen.")));
    QVERIFY(accessibleTextsContain(&router, reason));
    // Checked after the failure text has appeared, so the page is known to be on screen and the
    // missing text means something.
    QVERIFY(!accessibleTextsContain(&router, QStringLiteral("nicht eindeutig erkannt")));
  }

  // The router files a document under the vehicle it was opened for without a word about the
  // plate the analysis read: checking the vehicle is the vehicle's own upload form's job.
  void routerNamesNoOtherVehicle_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("match");
    // The content is the same in both rows, so the fake service tells the two cases apart by the
    // file name.
    QTest::newRow("other plate") << "versicherung-fremd.pdf"
                                 << "mismatch";
    QTest::newRow("own plate") << "versicherung.pdf"
                               << "match";
  }
  void routerNamesNoOtherVehicle() {
    QFETCH(QString, fileName);
    QFETCH(QString, match);
    DocumentUploadRouterView router(vehicle(101, "Volkswagen Crafter", "M-TK 1001"), *m_store, {});
    router.setFileChooser(choosing(file(fileName, "%PDF-1.4 police")));
    router.show();
    router.chooseAIEntry();
    router.pickFile();
    QTRY_COMPARE(router.stage(), Stage::review);
    // The page is on screen once its recognition is.
    QTRY_VERIFY(accessibleTextsContain(&router, QStringLiteral("Versicherung · ")));
    // The analysis did compare the plate it read with the vehicle; the page does not repeat it.
    QVERIFY(router.vehicleAnalysis());
    QCOMPARE(router.vehicleAnalysis()->vehicleMatch, match);
    QVERIFY(!accessibleTextsContain(&router, QStringLiteral("Fahrzeugzuordnung prüfen")));
    QVERIFY(!accessibleTextsContain(&router, QStringLiteral("Erkanntes Kennzeichen")));
    // The foreign plate itself must not show up either, whatever wording surrounds it.
    QVERIFY(!accessibleTextsContain(&router, QStringLiteral("HH-ZZ 999")));
    router.confirmReviewSelection();
    QCOMPARE(router.stage(), Stage::legacy);
    QVERIFY(router.archiveForm());
    // Waits until the form can be seen before looking for texts that must not be there; on a page
    // not yet shown they would be missing anyway.
    QTRY_VERIFY(router.archiveForm()->titleField()->isVisible());
    QVERIFY(!accessibleTextsContain(&router, QStringLiteral("Fahrzeugzuordnung prüfen")));
    QVERIFY(!accessibleTextsContain(&router, QStringLiteral("Erkanntes Kennzeichen")));
  }

  // The router refuses a file over 15 MB unread and keeps the one picked before.
  void routerRefusesHugeFiles() {
    DocumentUploadRouterView router(vehicle(101, "Volkswagen Crafter", "M-TK 1001"), *m_store, {});
    router.show();
    router.chooseManualEntry();
    router.selectKind(DocumentKind::damage());
    router.setFileChooser(choosing(file("schaden.png", "\x89PNG")));
    router.pickFile();
    // Goes back from the form to the picker, so that the next pick replaces an existing file and
    // is not the first one.
    router.pickAnotherFile();
    QCOMPARE(router.stage(), Stage::picker);
    const QString huge = m_dir.filePath("riesig.pdf");
    QFile out(huge);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // 15 MB is counted as 15 * 1024 * 1024 = 15728640 bytes, so this is one byte too many.
    // resize() sets the length without writing the content.
    QVERIFY(out.resize(15728641));
    out.close();
    router.setFileChooser(choosing(huge));
    router.pickFile();
    QCOMPARE(router.stage(), Stage::failure);
    // Empty and oversized files share this message.
    QCOMPARE(router.failureMessage(),
             std::optional<QString>("Die Datei darf nicht leer und höchstens 15 MB groß sein."));
  }

  // The two date fields stand side by side while both fit the sheet's width, else one under
  // the other; either way each is whole inside the sheet.
  void documentDatesStackWhenNarrow_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("sideBySide");
    // The two widths lie well to either side of the point where the layout changes, so the test
    // does not fix the exact width.
    QTest::newRow("wide") << 1000 << true;
    QTest::newRow("narrowest") << 620 << false;
  }
  // Needs no service: the analysis and the save are the two free functions at the top, and only
  // the geometry is checked.
  void documentDatesStackWhenNarrow() {
    QFETCH(int, width);
    QFETCH(bool, sideBySide);
    VehicleDocumentUploadView sheet(vehicle(101, "Volkswagen Crafter", "M-TK 1001"), datedAnalysis,
                                    notSaved);
    sheet.resize(width, 680);
    sheet.show();
    // Positions are reliable only once the window has been shown and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    sheet.setFileChooser(choosing(file("police.pdf", "%PDF-1.4 police")));
    sheet.chooseFile();
    sheet.startAnalysis();
    QTRY_VERIFY(sheet.state().analysis);
    // The call toggles, so without the condition it would hide fields that the analysis has
    // already opened.
    if (!sheet.state().showsManualFields) sheet.toggleManualFields();
    // The marks take up width in both rows, so the layout is measured with them present.
    QVERIFY(sheet.state().documentDateFromAI && sheet.state().validUntilFromAI);
    QTRY_VERIFY(sheet.validUntilField()->isVisible());
    QCoreApplication::processEvents();

    // Switches and fields may have different parents, so their positions are compared in the
    // sheet's coordinates.
    const auto rectIn = [&sheet](QWidget *widget) {
      return QRect(widget->mapTo(&sheet, QPoint(0, 0)), widget->size());
    };
    const QRect firstSwitch = rectIn(sheet.documentDateSwitch());
    const QRect firstField = rectIn(sheet.documentDateField());
    const QRect secondSwitch = rectIn(sheet.validUntilSwitch());
    const QRect secondField = rectIn(sheet.validUntilField());
    if (sideBySide) {
      QCOMPARE(secondSwitch.top(), firstSwitch.top());
      // The second date starts to the right of the whole first one, so the two do not overlap.
      QVERIFY(secondSwitch.left() > firstField.right());
    } else {
      // Stacked rows share their left edge, and the second one begins below the first field.
      QCOMPARE(secondSwitch.left(), firstSwitch.left());
      QVERIFY(secondSwitch.top() > firstField.bottom());
    }
    // Nothing of either date runs out of the sheet's visible width, and its calendar button
    // lies beside its text, not over it.
    QWidget *viewport = sheet.findChild<QScrollArea *>()->viewport();
    for (CompactDateField *part : {sheet.documentDateField(), sheet.validUntilField()}) {
      QVERIFY(!part->calendarButton()->geometry().intersects(part->textField()->geometry()));
      // Measured against the scroll area's viewport, because a part that is too wide could still
      // lie inside the scrolled content. QRect::right() is left + width - 1, so a part from 0 with
      // width 600 ends at 599 and just fits a viewport 600 wide.
      const QRect inViewport(part->mapTo(viewport, QPoint(0, 0)), part->size());
      QVERIFY2(
          inViewport.right() < viewport->width(),
          qPrintable(QStringLiteral("%1 >= %2").arg(inViewport.right()).arg(viewport->width())));
    }
  }

  // The per-vehicle form against the service: the analysis fills category, title and dates
  // with their marks; a refused save keeps everything; a stored one closes with a toast.
  void vehicleDocumentUploadSuggests() {
    // Goes through one sheet from a failed analysis over a good one and a refused save to the
    // stored document, so every step also shows that the one before left nothing in the way.
    const std::unique_ptr<VehicleDocumentUploadView> shown =
        documentSheet(vehicle(101, "Volkswagen Crafter", "M-TK 1001"));
    VehicleDocumentUploadView &sheet = *shown;
    sheet.show();
    // The fake service answers this file name with a failed analysis.
    sheet.setFileChooser(choosing(file("fehler-scan.pdf", "%PDF-1.4")));
    sheet.chooseFile();
    QVERIFY(sheet.state().selectedFile);
    // "%PDF-1.4" is 8 characters long, which gives the 8 bytes.
    QCOMPARE(sheet.state().fileSummaryText(), "PDF · 8 Bytes");
    sheet.startAnalysis();
    QTRY_VERIFY(!sheet.state().isAnalyzing);
    QCOMPARE(sheet.state().analysisErrorMessage,
             std::optional<QString>("Das Dokument ist nicht lesbar."));

    // A second file on the same sheet; the earlier failure must not keep it from being analysed.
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
    // The state keeps the result of the plate comparison, which this sheet, unlike the router, is
    // there to deal with.
    QCOMPARE(sheet.state().analysis->vehicleMatch, "mismatch");
    QVERIFY(controlsWithoutName(&sheet).isEmpty());

    // The user's own title is kept through the next analysis; the mark goes.
    sheet.toggleManualFields();
    // Typing in the field turns the suggested title into the user's own, which protects it from
    // the analysis started next.
    type(sheet.titleField(), "Police 2026");
    QVERIFY(!sheet.state().titleFromAI);
    sheet.startAnalysis();
    QTRY_VERIFY(!sheet.state().isAnalyzing);
    QCOMPARE(sheet.state().title, "Police 2026");
    // The category was not touched by the user, so the new analysis may suggest it again and it
    // keeps its mark.
    QVERIFY(sheet.state().categoryFromAI);

    m_service.scriptNext("POST", QStringLiteral("/api/vehicles/\\d+/documents"),
                         fake::Response::error(500, QStringLiteral("Speicher voll.")));
    sheet.saveDocument();
    QTRY_VERIFY(sheet.state().didFailSave);
    // A refused save must not close the sheet, or the input would be lost.
    QVERIFY(sheet.isVisible());
    QCOMPARE(sheet.state().title, "Police 2026");

    // Both spies have to be in place before the save, as they record only what is emitted after
    // they were created.
    QSignalSpy posted(&WindowNotifications::instance(), &WindowNotifications::posted);
    // This sheet reports success through accepted(), whereas the router closes with rejected().
    QSignalSpy accepted(&sheet, &QDialog::accepted);
    sheet.saveDocument();
    QTRY_COMPARE(accepted.size(), 1);
    QVERIFY(!posted.isEmpty());
    // The signal's second argument is a map holding the toast's text.
    QCOMPARE(posted.last().at(1).toMap().value("text").toString(), "Dokument gespeichert");
    const fake::Request upload = sent("POST", "/api/vehicles/101/documents").last();
    QVERIFY(upload.body.contains("name=\"title\"\r\n\r\nPolice 2026"));
    QVERIFY(upload.body.contains("name=\"valid_until\""));
  }

  // A date box ticked before the analysis takes the day the analysis recognises; a day the user
  // typed stays, and a box switched off stays off.
  void dateBoxesTakeTheRecognisedDay_data() {
    // An empty string means that the user left the box alone; any other value ticks it first.
    QTest::addColumn<QString>("before"); // what the user did to "Dokumentdatum" first
    QTest::addColumn<std::optional<QDate>>("sent");
    // The service's answer is relative to today, so the expected day has to be worked out as well.
    const QDate recognised = QDate::currentDate().addMonths(-1);
    QTest::newRow("ticked") << "tick" << std::optional<QDate>(recognised);
    QTest::newRow("ticked and typed") << "type" << std::optional<QDate>(QDate(2026, 2, 1));
    QTest::newRow("untouched") << "" << std::optional<QDate>(recognised);
    // Switched on and off again counts as the user's decision, unlike a box that was never
    // touched, so the recognised day is not taken.
    QTest::newRow("ticked and switched off") << "off" << std::optional<QDate>();
  }
  void dateBoxesTakeTheRecognisedDay() {
    QFETCH(QString, before);
    // This local hides the member function of the same name, which is why the request is fetched
    // through this-> further down.
    QFETCH(std::optional<QDate>, sent);
    const std::unique_ptr<VehicleDocumentUploadView> sheet =
        documentSheet(vehicle(101, "Volkswagen Crafter", "M-TK 1001"));
    sheet->show();
    sheet->setFileChooser(choosing(file("versicherung.pdf", "%PDF-1.4 police")));
    sheet->chooseFile();
    sheet->toggleManualFields();
    if (!before.isEmpty()) sheet->documentDateSwitch()->setChecked(true);
    // "Gültig bis" is ticked in every row and keeps today until the analysis fills it in.
    sheet->validUntilSwitch()->setChecked(true);
    // Ticking a box fills in today's date, which is a placeholder and not yet a day the user has
    // chosen.
    QCOMPARE(sheet->validUntilField()->date(), QDate::currentDate());
    if (before == "type") {
      QLineEdit *text = sheet->documentDateField()->textField();
      type(text, "01.02.2026");
      // Key clicks do not emit editingFinished; it normally comes with Return or when the field
      // loses focus. Emitting it commits the typed day.
      Q_EMIT text->editingFinished();
    }
    if (before == "off") sheet->documentDateSwitch()->setChecked(false);
    sheet->startAnalysis();
    QTRY_VERIFY(sheet->state().analysis);
    // Today's placeholder has given way to the recognised day, one year ahead.
    QCOMPARE(sheet->validUntilField()->date(), QDate::currentDate().addYears(1));
    QCOMPARE(sheet->documentDateSwitch()->isChecked(), sent.has_value());
    // In the typed row this is still 1 February 2026, although the analysis recognised another
    // day.
    if (sent) QCOMPARE(sheet->documentDateField()->date(), *sent);

    m_service.clearReceived();
    QSignalSpy accepted(sheet.get(), &QDialog::accepted);
    sheet->saveDocument();
    QTRY_COMPARE(accepted.size(), 1);
    const fake::Request upload = this->sent("POST", "/api/vehicles/101/documents").last();
    // A date that is switched off leaves its part out of the upload entirely; no empty value is
    // sent for it.
    if (sent)
      QVERIFY(upload.body.contains("name=\"document_date\"\r\n\r\n" +
                                   sent->toString(Qt::ISODate).toUtf8()));
    else
      QVERIFY(!upload.body.contains("name=\"document_date\""));
    QVERIFY(upload.body.contains("name=\"valid_until\"\r\n\r\n" +
                                 QDate::currentDate().addYears(1).toString(Qt::ISODate).toUtf8()));
  }
};

// Creates the application object that widgets need and runs the private slots as tests. The class
// is declared in this source file, so the moc output has to be included after it.
QTEST_MAIN(UploadSheetsTest)
#include "tst_uploadsheets.moc"
