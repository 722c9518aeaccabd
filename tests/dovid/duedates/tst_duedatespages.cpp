/*
 * Tests the HU/TÜV and leasing management pages with their edit and completion sheets against one
 * shared fake service. A test either queues a small fleet of its own before it shows the page or
 * takes the demo fleet and picks vehicles by id. Input then runs from a sheet or a direct call
 * through the page and its store to the service. The tests check both ends of that path: the
 * requests the service received, and the vehicles, texts and toasts that come back. Held answers
 * freeze a load midway, so that what happens during it can be checked without relying on time.
 */
#include "accounts.h"
#include "designkit/buttons.h"
#include "designkit/cards.h"
#include "designkit/compactdatefield.h"
#include "designkit/fieldmessage.h"
#include "designkit/toast.h"
#include "designkit/windownotifications.h"
#include "dovid/duedates/inspectioncompletionview.h"
#include "dovid/duedates/inspectioneditview.h"
#include "dovid/duedates/inspectionmanagementview.h"
#include "dovid/duedates/leasingeditview.h"
#include "dovid/duedates/leasingmanagementview.h"
#include "dovid/duedates/vehiclemanagementpage.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "fakeservice.h"
#include "platform/privatetemp.h"
#include "routes.h"
#include "support/accessiblenames.h"
#include "support/modaldialogstep.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// Dates are derived from today, so "3 Tage überfällig" for day(-3) holds on whatever day the test
// runs.
QString day(int offset) {
  return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyy-MM-dd"));
}

// Carries neither due dates nor leasing data; tests insert what they need. The plate may be a null
// string, which is sent as an empty one.
QJsonObject vehicleJson(qint64 id, const QString &name, const QString &plate) {
  return QJsonObject{
      {"id", id}, {"name", name}, {"license_plate", plate}, {"current_mileage", 50000}};
}

fake::Response fleetAnswer(const QJsonArray &vehicles) {
  return fake::Response::json(200, QJsonObject{{"vehicles", vehicles}});
}

const QString kVehicles = QStringLiteral("/api/vehicles");

// Golf overdue with an appointment; Sprinter due today without one; Caddy in 20 days with one;
// Vito in 200 days; Polo without a readable due date.
QJsonArray inspectionFleet() {
  // The five vehicles are spread over the filters: the Golf is overdue, the Sprinter and the Caddy
  // are due soon, the Sprinter and the Polo lack an appointment or a date. The Vito is in none of
  // these groups and shows up only under the first chip.
  QJsonObject golf = vehicleJson(1, QStringLiteral("VW Golf"), QStringLiteral("M-AB 1234"));
  golf.insert("tuv_due_date", day(-3));
  golf.insert("tuv_appointment_date", day(2));
  QJsonObject sprinter = vehicleJson(2, QStringLiteral("Sprinter"), QString());
  sprinter.insert("tuv_due_date", day(0));
  QJsonObject caddy = vehicleJson(3, QStringLiteral("Caddy"), QStringLiteral("B-C 3"));
  caddy.insert("tuv_due_date", day(20));
  caddy.insert("tuv_appointment_date", day(10));
  QJsonObject vito = vehicleJson(4, QStringLiteral("Vito"), QStringLiteral("HH-V 44"));
  vito.insert("tuv_due_date", day(200));
  vito.insert("tuv_appointment_date", day(150));
  QJsonObject polo = vehicleJson(5, QStringLiteral("Polo"), QStringLiteral("K-P 5"));
  // Not in the yyyy-MM-dd form of the other dates, so the page can't grade it, though the detail
  // card still shows the text as it stands.
  polo.insert("tuv_due_date", QStringLiteral("31.12.2030"));
  return {golf, sprinter, caddy, vito, polo};
}

// Keeps the order of the list, so comparing names checks the sorting as well.
QStringList names(const QList<Vehicle> &vehicles) {
  QStringList result;
  for (const Vehicle &vehicle : vehicles)
    result << vehicle.name;
  return result;
}

// Records the toasts posted during its lifetime. Create it before the action under test, since
// earlier posts are not caught up on.
struct ToastLog {
  QList<AppToastMessage> toasts;
  QMetaObject::Connection connection;
  ToastLog() {
    // The lambda holds this, so a log must stay where it was created. Posts that carry no toast
    // message are passed over.
    connection = QObject::connect(&WindowNotifications::instance(), &WindowNotifications::posted,
                                  [this](const QString &, const QVariantMap &info) {
                                    if (auto message = appToastMessageFromUserInfo(info))
                                      toasts << *message;
                                  });
  }
  // The connection has no receiver object that would end it, so it is cut by hand; otherwise a
  // later post would write into a destroyed log.
  ~ToastLog() { QObject::disconnect(connection); }
};

// Returns a copy, so a state taken before a save can be compared with the one after it. Callers
// dereference the result at once and must ask for an id that is in the fleet.
std::optional<Vehicle> vehicleIn(const VehicleStore &store, qint64 id) {
  for (const Vehicle &vehicle : store.vehicles())
    if (vehicle.id == id) return vehicle;
  return std::nullopt;
}

// The HU/TÜV page or the leasing page.
std::unique_ptr<VehicleManagementPage> managementPage(bool inspection) {
  // Tests work through the shared base class, so the same steps run against both pages.
  if (inspection) return std::make_unique<InspectionManagementView>();
  return std::make_unique<LeasingManagementView>();
}

} // namespace

// Lets the test tables carry a response as a column. The macro has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(fake::Response)

class DueDatesPagesTest : public QObject {
  Q_OBJECT
  fake::Service m_service;

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    // With German number rules the point groups thousands: QLocale() reads "26.100" as 26100,
    // which the mileage comparison below relies on.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QVERIFY(fake::serveDemoFleet(m_service));
  }

  // Runs before each test and each data row. An answer that an earlier one queued but did not use
  // up would otherwise go to the next test's request.
  void init() { m_service.clearScripts(); }

  void inspectionPageGradesFiltersAndSearches() {
    m_service.scriptNext("GET", kVehicles, fleetAnswer(inspectionFleet()));
    InspectionManagementView page;
    page.resize(1300, 900);
    page.show();
    QTRY_COMPARE(page.listState(), QStringLiteral("list"));
    QCOMPARE(page.countText(), QStringLiteral("5 Fahrzeuge im Fuhrpark"));
    QCOMPARE(page.rows().size(), 5);
    // Nobody has chosen a vehicle yet: the page takes the first one in its list by itself.
    QCOMPARE(page.selectedVehicle()->name, QStringLiteral("VW Golf"));
    QCOMPARE(page.rows().first()->accessibleDescription(),
             QStringLiteral("M-AB 1234, 3 Tage überfällig, ausgewählt"));
    QCOMPARE(controlsWithoutName(&page), QStringList());

    page.filterChips()[1]->click(); // Bald: today and in 20 days
    QCOMPARE(names(page.filteredVehicles()), (QStringList{"Sprinter", "Caddy"}));
    QCOMPARE(page.selectedVehicle()->name, QStringLiteral("Sprinter")); // moved off the Golf
    // Only a date before today is overdue; the Sprinter, due today, stays out.
    page.filterChips()[2]->click();
    QCOMPARE(names(page.filteredVehicles()), QStringList{"VW Golf"});
    // The Golf, the Caddy and the Vito have both dates. The Sprinter has no appointment, and the
    // Polo lacks a readable due date as well.
    page.filterChips()[3]->click(); // Ohne Termin: no appointment or no due date
    QCOMPARE(names(page.filteredVehicles()), (QStringList{"Sprinter", "Polo"}));
    // The heading counts the fleet, so it still says 5 while the filter shows 2.
    QCOMPARE(page.countText(), QStringLiteral("5 Fahrzeuge im Fuhrpark"));

    // Back to the first chip before searching, because the Vito has an appointment and the filter
    // chosen last would hide it.
    page.filterChips()[0]->click();
    // The blanks around the text and the letter case don't matter: "  hh-v " finds the plate "HH-V
    // 44".
    page.searchField()->setText(QStringLiteral("  hh-v "));
    QCOMPARE(names(page.filteredVehicles()), QStringList{"Vito"});
    QCOMPARE(page.selectedVehicleID(), std::optional<qint64>(4));
    page.searchField()->setText(QStringLiteral("nichts"));
    QCOMPARE(page.listState(), QStringLiteral("empty"));
    QCOMPARE(page.listStateTitle(), QStringLiteral("Keine Fahrzeuge gefunden"));
    // With no row left there is no selection either, and the edit action goes off with it.
    QVERIFY(!page.selectedVehicle());
    QVERIFY(!page.editAction()->isEnabled());
    page.searchField()->clear();

    // A reload that fails after a good one.
    m_service.scriptNext("GET", kVehicles, fake::Response::error(500, QStringLiteral("kaputt")));
    // The failure takes the place of the list that was there: the count turns to "–" and the
    // selection is gone, although five vehicles had been loaded.
    page.refreshAction()->click();
    QTRY_COMPARE(page.listState(), QStringLiteral("error"));
    QCOMPARE(page.listStateTitle(), QStringLiteral("TÜV nicht erreichbar"));
    QCOMPARE(page.countText(), QStringLiteral("– Fahrzeuge im Fuhrpark"));
    QVERIFY(!page.selectedVehicle());
  }

  // The heading counts the fleet only when there is a list to count: while the first list is on
  // its way and after a load failed it reads "–"; once the list has come, its true number, 0
  // for an empty fleet.
  void headingCountNeedsAList_data() {
    // A slow row holds back the first answer; a failing row gets a 500 first and the fleet on
    // refresh. Both must pass through the unknown text before the known one.
    QTest::addColumn<bool>("inspection");
    QTest::addColumn<bool>("slow");
    QTest::addColumn<QJsonArray>("fleet");
    QTest::addColumn<QString>("unknown");
    QTest::addColumn<QString>("known");
    QTest::newRow("HU/TÜV slow") << true << true << inspectionFleet() << "– Fahrzeuge im Fuhrpark"
                                 << "5 Fahrzeuge im Fuhrpark";
    QTest::newRow("HU/TÜV failing")
        << true << false << inspectionFleet() << "– Fahrzeuge im Fuhrpark"
        << "5 Fahrzeuge im Fuhrpark";
    QTest::newRow("HU/TÜV failing, then an empty fleet")
        << true << false << QJsonArray() << "– Fahrzeuge im Fuhrpark"
        << "0 Fahrzeuge im Fuhrpark";
    // Five vehicles arrive, but none has leasing data, so the true number on this page is 0.
    QTest::newRow("Leasing slow") << false << true << inspectionFleet() << "– Leasingfahrzeuge"
                                  << "0 Leasingfahrzeuge";
    QTest::newRow("Leasing failing") << false << false << inspectionFleet() << "– Leasingfahrzeuge"
                                     << "0 Leasingfahrzeuge";
  }
  void headingCountNeedsAList() {
    QFETCH(bool, inspection);
    QFETCH(bool, slow);
    QFETCH(QJsonArray, fleet);
    QFETCH(QString, unknown);
    QFETCH(QString, known);
    fake::Response first = fake::Response::error(500, QStringLiteral("kaputt"));
    // A held answer stays at the service until releaseHeld(), which makes the loading state last
    // as long as the test needs it.
    if (slow) {
      first = fleetAnswer(fleet);
      first.held = true;
    }
    m_service.scriptNext("GET", kVehicles, first);
    const std::unique_ptr<VehicleManagementPage> page = managementPage(inspection);
    page->resize(1300, 900);
    page->show();
    QTRY_COMPARE(page->listState(), slow ? QStringLiteral("loading") : QStringLiteral("error"));
    QCOMPARE(page->countText(), unknown);
    if (slow) {
      // The request has to reach the service before it can be released; releasing earlier would
      // find nothing to let go.
      QTRY_COMPARE(m_service.heldCount(), 1);
      m_service.releaseHeld();
    } else {
      m_service.scriptNext("GET", kVehicles, fleetAnswer(fleet));
      page->refreshAction()->click();
    }
    // The final state is "list" or "empty" depending on the row, so the wait only rules out the
    // two unfinished ones.
    QTRY_VERIFY(page->listState() != QStringLiteral("loading") &&
                page->listState() != QStringLiteral("error"));
    QCOMPARE(page->countText(), known);
  }

  void inspectionDetailCards() {
    m_service.scriptNext("GET", kVehicles, fleetAnswer(inspectionFleet()));
    InspectionManagementView page;
    page.resize(1300, 900);
    page.show();
    QTRY_COMPARE(page.listState(), QStringLiteral("list"));
    // The Polo has an unreadable due date and neither appointment nor mileage, so its cards show
    // the fallback texts.
    page.selectVehicle(5);
    QStringList cards;
    // A card's accessible name joins its title and its value, so one string checks both.
    for (auto *card : page.detailPane()->findChildren<TelmokarDetailCard *>())
      cards << card->accessibleName();
    QVERIFY2(cards.contains(QStringLiteral("Status: TÜV-Termin fehlt")),
             qPrintable(cards.join('|')));
    // The due date can't be parsed, yet its text appears unchanged instead of being dropped.
    QVERIFY(cards.contains(QStringLiteral("Nächste Hauptuntersuchung: 31.12.2030")));
    QVERIFY(cards.contains(QStringLiteral("Vereinbarter Prüftermin: Kein Termin vereinbart")));
    QVERIFY(cards.contains(QStringLiteral("Kilometerstand beim TÜV: Nicht hinterlegt")));
    QCOMPARE(page.reportCardTitle(), QStringLiteral("Kein Prüfbericht hinterlegt"));
    QCOMPARE(controlsWithoutName(&page), QStringList());
  }

  // Open, replace and delete the report stored on demo vehicle 101.
  void storedReportOpenReplaceDelete() {
    ToastLog log;
    InspectionManagementView page;
    QList<QUrl> opened;
    // Takes the place of the system's file opener, so no outside program starts. Returning true
    // reports that the file was opened.
    page.setFileOpener([&opened](const QUrl &url) {
      opened << url;
      return true;
    });
    page.resize(1300, 900);
    page.show();
    QTRY_COMPARE(page.listState(), QStringLiteral("list"));
    page.selectVehicle(101);
    QCOMPARE(page.reportCardTitle(), QStringLiteral("Prüfbericht vorhanden"));
    QCOMPARE(page.reportMenuButton()->accessibleName(),
             QStringLiteral("Weitere Aktionen für den Prüfbericht"));

    page.reportPrimaryButton()->click(); // "Öffnen"
    // The report has to be fetched from the service first, so the opener is called some time after
    // the click.
    QTRY_COMPARE(opened.size(), 1);
    const QString expected = platform::privateTempFolder(QStringLiteral("TELMOKAR-Pruefberichte")) +
                             QStringLiteral("/Pruefbericht-101.pdf");
    QCOMPARE(opened.first().toLocalFile(), expected);
    QVERIFY(QFileInfo(expected).size() > 0);

    // Replace with a PNG picked in the panel.
    QTemporaryDir folder;
    // The ending is in capitals on purpose: the stored path below must end in ".png".
    QFile png(folder.filePath(QStringLiteral("Scan.PNG")));
    QVERIFY(png.open(QIODevice::WriteOnly));
    // The length is given by hand: eight leading bytes and the five of "-scan" make 13.
    png.write(QByteArray("\x89PNG\r\n\x1a\n-scan", 13));
    png.close();
    // Answers in place of the file dialog, which would wait for a user.
    page.setReportChooser([&png](QWidget *) { return std::optional<QString>(png.fileName()); });
    QMenu *menu = page.reportMenuButton()->menu();
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("Prüfbericht ersetzen"));
    menu->actions().first()->trigger();
    // Waits for the path in the store, not just for the request, so the upload and the vehicle's
    // new state have both arrived.
    QTRY_COMPARE(vehicleIn(page.store(), 101)->inspectionReportPath,
                 std::optional<QString>(QStringLiteral("vehicles/101/pruefbericht.png")));
    const auto posts =
        m_service.receivedFor("POST", QStringLiteral("/api/vehicles/101/inspection-report"));
    QCOMPARE(posts.size(), 1);

    // A refused file never leaves the computer and is said.
    QFile empty(folder.filePath(QStringLiteral("leer.pdf")));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    page.setReportChooser([&empty](QWidget *) { return std::optional<QString>(empty.fileName()); });
    // The refusal is there when the call returns, so the message is checked without waiting. The
    // number of uploads stays at 1, the PNG from before.
    page.pickAndUploadReport(*page.selectedVehicle());
    QCOMPARE(page.store().errorMessage(),
             std::optional<QString>(QStringLiteral("Die ausgewählte Datei ist leer.")));
    QCOMPARE(log.toasts.last().text, QStringLiteral("Die ausgewählte Datei ist leer."));
    QCOMPARE(
        m_service.receivedFor("POST", QStringLiteral("/api/vehicles/101/inspection-report")).size(),
        1);

    // A failed delete is shown; cancelling sends nothing; a confirmed delete reloads.
    QTRY_VERIFY(page.reportMenuButton());
    page.reportMenuButton()->menu()->actions().last()->trigger();
    QVERIFY(page.reportDeletionConfirmation());
    QAbstractButton *cancel = nullptr;
    QAbstractButton *remove = nullptr;
    // The conditional picks the variable to assign to, not a value: the button reading "Abbrechen"
    // goes to cancel, another one to remove.
    for (QAbstractButton *button : page.reportDeletionConfirmation()->buttons())
      (button->text() == QStringLiteral("Abbrechen") ? cancel : remove) = button;
    QCOMPARE(page.reportDeletionConfirmation()->windowTitle(),
             QStringLiteral("Prüfbericht löschen?"));
    cancel->click();
    // The dialog goes away some time after the click. Only once it is gone does the missing DELETE
    // show that cancelling sent nothing.
    QTRY_VERIFY(!page.reportDeletionConfirmation());
    QVERIFY(m_service.receivedFor("DELETE", QStringLiteral("/api/vehicles/101/inspection-report"))
                .isEmpty());

    // Holds for one DELETE only; the second confirmation further down gets the service's regular
    // answer.
    m_service.scriptNext("DELETE", QStringLiteral("/api/vehicles/101/inspection-report"),
                         fake::Response::error(500, QStringLiteral("Löschen fehlgeschlagen.")));
    page.askToDeleteReport(*page.selectedVehicle());
    for (QAbstractButton *button : page.reportDeletionConfirmation()->buttons())
      if (button->text() == QStringLiteral("Prüfbericht löschen")) button->click();
    QTRY_COMPARE(log.toasts.last().text, QStringLiteral("Löschen fehlgeschlagen."));
    QCOMPARE(log.toasts.last().style, AppToastStyle::error);
    // The report is still there after the failed delete, so the card must not claim otherwise.
    QCOMPARE(page.reportCardTitle(), QStringLiteral("Prüfbericht vorhanden"));

    page.askToDeleteReport(*page.selectedVehicle());
    for (QAbstractButton *button : page.reportDeletionConfirmation()->buttons())
      if (button->text() == QStringLiteral("Prüfbericht löschen")) button->click();
    QTRY_COMPARE(page.reportCardTitle(), QStringLiteral("Kein Prüfbericht hinterlegt"));
    QCOMPARE(page.reportPrimaryButton()->text(), QStringLiteral("Prüfbericht auswählen"));

    // A failed open is shown too.
    page.openReport(*page.selectedVehicle());
    QTRY_COMPARE(log.toasts.last().style, AppToastStyle::error);
    // The count is still the 1 from the first opening: without a report the opener is not called.
    QCOMPARE(opened.size(), 1);
  }

  // A completed inspection through the page: the record moves the due date and ends the
  // appointment; a failed report upload is told once, and the record stays.
  void completedInspection() {
    ToastLog log;
    InspectionManagementView page;
    page.resize(1300, 900);
    page.show();
    QTRY_COMPARE(page.listState(), QStringLiteral("list"));
    // A copy from before the first save. The later calls pass this same copy, while the
    // comparisons use what the store holds by then.
    const Vehicle vehicle = *vehicleIn(page.store(), 106); // has an appointment
    QVERIFY(vehicle.tuvAppointmentDate);
    const std::optional<QString> nextService = vehicle.nextServiceDate;
    TUVCompletionInput input{QDate::currentDate(), vehicle.currentMileage,
                             QDate::currentDate().addYears(2), std::nullopt};
    // waitFor() runs the event loop until the coroutine has finished, so the store can be read
    // directly afterwards.
    const TUVCompletionResult done = QCoro::waitFor(page.completeInspection(vehicle, input));
    QCOMPARE(done.kind, TUVCompletionResult::Kind::saved);
    const Vehicle after = *vehicleIn(page.store(), 106);
    QCOMPARE(after.tuvDueDate,
             std::optional<QString>(QDate::currentDate().addYears(2).toString(Qt::ISODate)));
    QCOMPARE(after.tuvAppointmentDate, std::nullopt);
    QCOMPARE(after.inspectionDate, std::optional<QString>(day(0)));
    // The inspection is stored through the vehicle's service path, but the next service date must
    // not move with it.
    QCOMPARE(after.nextServiceDate, nextService);
    QVERIFY(log.toasts.isEmpty());

    input.inspectionReport = TUVInspectionReportFile{
        QByteArray("%PDF-1.4"), QStringLiteral("HU.pdf"), QStringLiteral("application/pdf")};
    // The path is a pattern because the service picks the record's id only when it saves the
    // record. The record goes through and just the upload after it fails.
    m_service.scriptNext("POST", QStringLiteral("/api/service-records/\\d+/inspection-report"),
                         fake::Response::error(500, QStringLiteral("Speicher voll.")));
    const TUVCompletionResult failedUpload =
        QCoro::waitFor(page.completeInspection(vehicle, input));
    QCOMPARE(failedUpload.kind, TUVCompletionResult::Kind::savedReportUploadFailed);
    // Compares the whole list, so a second toast for the same failure would show up here.
    QCOMPARE(log.toasts,
             (QList<AppToastMessage>{
                 {QStringLiteral("TÜV/HU wurde gespeichert, der Prüfbericht konnte nicht "
                                 "hochgeladen werden."),
                  AppToastStyle::error}}));

    // This time the record itself is refused. The service's reason comes back in the result, where
    // the caller can show it.
    m_service.scriptNext("POST", QStringLiteral("/api/vehicles/106/service"),
                         fake::Response::error(422, QStringLiteral("Datum fehlt.")));
    const TUVCompletionResult refused = QCoro::waitFor(page.completeInspection(vehicle, input));
    QCOMPARE(refused.kind, TUVCompletionResult::Kind::failed);
    QCOMPARE(refused.message, std::optional<QString>(QStringLiteral("Datum fehlt.")));
  }

  // "Kilometerstand bei Prüfung" is passed on as typed, below 0 too; only a text that is no
  // whole number is refused beside the field. When the service refuses the save, the banner
  // gives its reason after the sheet's own text.
  void inspectionEditRefusesAndSaysWhy_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("fieldMessage");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<fake::Response>("answer");
    QTest::addColumn<QString>("banner"); // empty: saved, the sheet closes
    const QString failed = QStringLiteral("Die TÜV-Daten konnten nicht gespeichert werden.");
    // The answer column is not used in rows without a banner; the test queues an answer only where
    // a banner is expected.
    QTest::newRow("negative") << "-5" << QString() << true << fake::Response() << QString();
    QTest::newRow("lone minus") << "-"
                                << QStringLiteral("Bitte eine ganze Kilometerzahl eintragen.")
                                << false << fake::Response() << QString();
    QTest::newRow("refused with a reason")
        << "100" << QString() << true
        << fake::Response::error(422, QStringLiteral("Der Kilometerstand ist unplausibel."))
        << failed + QStringLiteral(" Der Kilometerstand ist unplausibel.");
    // An empty body gives no reason, so the banner ends with the status number instead.
    QTest::newRow("refused without a reason")
        << "100" << QString() << true << fake::Response::raw(500, QByteArray())
        << failed + QStringLiteral(" Serverfehler 500.");
    QTest::newRow("saved") << "26.100" << QString() << true << fake::Response() << QString();
  }
  void inspectionEditRefusesAndSaysWhy() {
    QFETCH(QString, typed);
    QFETCH(QString, fieldMessage);
    QFETCH(bool, sent);
    QFETCH(fake::Response, answer);
    QFETCH(QString, banner);
    InspectionManagementView page;
    page.resize(1300, 900);
    page.show();
    QTRY_COMPARE(page.listState(), QStringLiteral("list"));
    page.selectVehicle(103);
    page.editSelectedVehicle();
    InspectionEditView *sheet = page.editSheet();
    QVERIFY(sheet);
    // Selecting the old value first makes the typed keys replace it. Real key presses also pass
    // through whatever the field does while someone types.
    sheet->mileageField()->setFocus();
    sheet->mileageField()->selectAll();
    QTest::keyClicks(sheet->mileageField(), typed);
    QCOMPARE(sheet->mileageField()->text(), typed);
    QCOMPARE(sheet->mileageField()->accessibleDescription(), fieldMessage);
    QCOMPARE(sheet->saveButton()->isEnabled(), fieldMessage.isEmpty());

    // Drops the requests from loading the page, so the single PUT counted at the end belongs to
    // this save.
    m_service.clearReceived();
    if (!banner.isEmpty()) m_service.scriptNext("PUT", QStringLiteral("/api/vehicles/103"), answer);
    // Turns null once the sheet is deleted, which is how the test notices that a successful save
    // has closed it.
    QPointer<InspectionEditView> open(sheet);
    // Calls save() directly and so goes around the disabled button: the sheet must refuse the bad
    // text here too.
    sheet->save();
    if (!sent) {
      QVERIFY(!sheet->isSaving());
      QVERIFY(m_service.receivedFor("PUT", QStringLiteral("/api/vehicles/103")).isEmpty());
      sheet->reject();
      return;
    }
    if (banner.isEmpty()) {
      QTRY_VERIFY(!open);
    } else {
      QTRY_VERIFY(!sheet->isSaving());
      QCOMPARE(sheet->errorMessage(), std::optional<QString>(banner));
      QVERIFY(sheet->isVisible());
      // After a refusal the sheet keeps the typed text, so the user can correct it.
      QCOMPARE(sheet->mileageField()->text(), typed);
      sheet->reject();
    }
    const QList<fake::Request> puts =
        m_service.receivedFor("PUT", QStringLiteral("/api/vehicles/103"));
    QCOMPARE(puts.size(), 1);
    // The request carries a number, not the text: "26.100" must arrive as 26100 and "-5" as -5.
    QCOMPARE(puts.first().json().value("inspection_mileage").toInteger(),
             QLocale().toLongLong(typed));
  }

  // "TÜV durchgeführt" below the vehicle's mileage is saved as typed, without a question.
  void completionSavesALowerMileage() {
    InspectionManagementView page;
    page.resize(1300, 900);
    page.show();
    QTRY_COMPARE(page.listState(), QStringLiteral("list"));
    const Vehicle vehicle = *vehicleIn(page.store(), 104);
    // Makes sure that 100 really is below the vehicle's mileage; otherwise the test would prove
    // nothing.
    QVERIFY(vehicle.currentMileage > 100);
    page.completeInspectionOf(vehicle);
    InspectionCompletionView *sheet = page.completionSheet();
    QVERIFY(sheet);
    sheet->show();
    sheet->mileageField()->setFocus();
    sheet->mileageField()->selectAll();
    QTest::keyClicks(sheet->mileageField(), QStringLiteral("100"));
    QVERIFY(sheet->saveButton()->isEnabled());
    m_service.clearReceived();

    telmokar::test::TurnedDownMessageBoxes boxes;
    QPointer<InspectionCompletionView> open(sheet);
    sheet->save();
    // Ends when the sheet closes or a message box turns up, so an unexpected question fails at the
    // next comparison with its text instead of after a timeout.
    QTRY_VERIFY(!open || !boxes.texts().isEmpty());
    QCOMPARE(boxes.texts(), QStringList());
    QTRY_VERIFY(!open);
    const QList<fake::Request> records =
        m_service.receivedFor("POST", QStringLiteral("/api/vehicles/104/service"));
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().json().value("service_mileage").toInteger(), 100);
  }

  // The HU/TÜV sheet sends a typed date exactly as typed, or refuses the text beside its field,
  // keeps "TÜV speichern" disabled and sends nothing.
  void inspectionSheetSendsTypedDates_data() {
    // The block is also the key in the sent JSON: it picks the date field here and the value to
    // compare at the end.
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("sent");
    // A due date in the coming year lies ahead of today on whatever day the test runs.
    const int next = QDate::currentDate().year() + 1;
    QTest::newRow("due date") << "tuv_due_date" << QStringLiteral("15.01.%1").arg(next) << QString()
                              << QStringLiteral("%1-01-15").arg(next);
    QTest::newRow("last inspection") << "inspection_date" << QStringLiteral("01.03.2024")
                                     << QString() << QStringLiteral("2024-03-01");
    QTest::newRow("due 30 February")
        << "tuv_due_date" << QStringLiteral("30.02.%1").arg(next)
        << QStringLiteral("Den 30.02.%1 gibt es nicht.").arg(next) << QString();
    QTest::newRow("inspection 31 February")
        << "inspection_date" << QStringLiteral("31.02.2026")
        << QStringLiteral("Den 31.02.2026 gibt es nicht.") << QString();
    // Unfinished text gets a hint at the format and an empty field its own message, while a full
    // date that doesn't exist is named as such.
    QTest::newRow("due partial") << "tuv_due_date" << QStringLiteral("15.01.")
                                 << QStringLiteral(
                                        "Bitte ein gültiges Datum eingeben (TT.MM.JJJJ).")
                                 << QString();
    QTest::newRow("due cleared") << "tuv_due_date" << QString()
                                 << QStringLiteral("Bitte ein Datum eingeben.") << QString();
  }
  void inspectionSheetSendsTypedDates() {
    QFETCH(QString, block);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, sent);
    InspectionManagementView page;
    page.resize(1300, 900);
    page.show();
    QTRY_COMPARE(page.listState(), QStringLiteral("list"));
    page.selectVehicle(106);
    page.editSelectedVehicle();
    InspectionEditView *sheet = page.editSheet();
    QVERIFY(sheet);
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    OptionalDateBlock *dates =
        block == "tuv_due_date" ? sheet->dueBlock() : sheet->inspectionBlock();
    QVERIFY(dates->dateField()->isVisible());
    QLineEdit *text = dates->dateField()->textField();
    text->setFocus();
    text->selectAll();
    // Empties the field even when typed is empty, as in the "due cleared" row, where keyClicks()
    // sends nothing.
    QTest::keyClick(text, Qt::Key_Backspace);
    QTest::keyClicks(text, typed);
    // Leaving the field ends the input. The text is compared afterwards to show that the field
    // does not rewrite it, not even a date that doesn't exist.
    QTest::keyClick(text, Qt::Key_Tab);
    QCOMPARE(text->text(), typed);
    QCOMPARE(dates->dateField()->message(), message);
    QCOMPARE(sheet->saveButton()->isEnabled(), message.isEmpty());

    m_service.clearReceived();
    // click() does nothing on a disabled button, so the refused rows send no request this way.
    sheet->saveButton()->click();
    const QString path = QStringLiteral("/api/vehicles/106");
    if (sent.isEmpty()) {
      QCOMPARE(m_service.receivedFor("PUT", path).size(), 0);
      QVERIFY(sheet->isVisible());
      return;
    }
    QTRY_COMPARE(m_service.receivedFor("PUT", path).size(), 1);
    QCOMPARE(m_service.receivedFor("PUT", path).first().json().value(block).toString(), sent);
  }

  void leasingPage() {
    LeasingManagementView page;
    page.resize(1300, 900);
    page.show();
    QTRY_COMPARE(page.listState(), QStringLiteral("list"));
    // Eight leased demo vehicles and one company car with a contract.
    QCOMPARE(page.countText(), QStringLiteral("9 Leasingfahrzeuge"));
    QVERIFY(names(page.filteredVehicles()).contains(QStringLiteral("Skoda Octavia Combi")));
    QCOMPARE(controlsWithoutName(&page), QStringList());

    page.selectVehicle(119); // allowance used up
    // Beyond the allowance the bar stops at 1000, its full length.
    QCOMPARE(page.kilometerBar()->value(), 1000);
    QCOMPARE(page.recordText(), QStringLiteral("Die Vertragsdaten sind vollständig hinterlegt."));
    QStringList cards;
    for (auto *card : page.detailPane()->findChildren<TelmokarDetailCard *>())
      cards << card->accessibleName();
    QVERIFY2(cards.contains(QStringLiteral("Leasingstatus: Kilometerlimit überschritten")),
             qPrintable(cards.join('|')));
    QVERIFY(cards.contains(QStringLiteral("Vereinbarte Laufleistung: 60.000 km")));
    // The time bar moves with today's date, so only its range is checked: the contract has begun
    // and has not run out.
    QVERIFY(page.timeBar()->value() > 0 && page.timeBar()->value() < 1000);

    page.filterChips()[2]->click(); // Kritisch
    QVERIFY(names(page.filteredVehicles()).contains(QStringLiteral("BMW iX1 2")));
    // Back to the first chip, so that the empty list below comes from the search alone.
    page.filterChips()[0]->click();

    // A search that matches nothing does not claim the fleet has no leasing vehicles.
    page.searchField()->setText(QStringLiteral("xyz"));
    QCOMPARE(page.listState(), QStringLiteral("empty"));
    QCOMPARE(page.listStateTitle(), QStringLiteral("Keine passenden Leasingverträge"));
    QVERIFY(!page.editAction()->isEnabled());
    page.searchField()->clear();
    QCOMPARE(page.listState(), QStringLiteral("list"));
  }

  void leasingPageWithoutContracts() {
    QJsonObject owned = vehicleJson(1, QStringLiteral("Caddy"), QStringLiteral("B-C 3"));
    owned.insert("vehicle_type", QStringLiteral("Leased")); // letter case counts
    m_service.scriptNext("GET", kVehicles, fleetAnswer({owned}));
    LeasingManagementView page;
    page.show();
    QTRY_COMPARE(page.listState(), QStringLiteral("empty"));
    QCOMPARE(page.listStateTitle(), QStringLiteral("Keine Leasingfahrzeuge"));
    QCOMPARE(page.countText(), QStringLiteral("0 Leasingfahrzeuge"));
    // The fleet is as empty as before, but with a filter on, the title speaks of contracts that
    // don't match instead of a fleet without leasing.
    page.filterChips()[1]->click();
    QCOMPARE(page.listStateTitle(), QStringLiteral("Keine passenden Leasingverträge"));
  }

  // Each page keeps its own rule for a chosen vehicle the list does not show and for a choice
  // made while a reload runs: the HU/TÜV page falls back to the first vehicle and returns to the
  // choice from before the reload; the leasing page shows none and keeps the newer choice.
  void selectionRules_data() {
    QTest::addColumn<bool>("inspection");
    QTest::addColumn<qint64>("shownForHidden"); // 0: none
    QTest::addColumn<qint64>("chosenAfterReload");
    QTest::newRow("HU/TÜV") << true << qint64(1) << qint64(2);
    QTest::newRow("Leasing") << false << qint64(0) << qint64(3);
  }

  void selectionRules() {
    QFETCH(bool, inspection);
    QFETCH(qint64, shownForHidden);
    QFETCH(qint64, chosenAfterReload);
    QJsonArray fleet;
    for (qint64 id : {1, 2, 3}) {
      // Leasing type and HU/TÜV date together put each of the three vehicles on both pages, so one
      // fleet serves both rows.
      QJsonObject vehicle = vehicleJson(id, QStringLiteral("Wagen %1").arg(id), QString());
      vehicle.insert("vehicle_type", QStringLiteral("leased"));
      vehicle.insert("tuv_due_date", day(100));
      fleet.append(vehicle);
    }
    m_service.scriptNext("GET", kVehicles, fleetAnswer(fleet));
    const std::unique_ptr<VehicleManagementPage> page = managementPage(inspection);
    page->resize(1300, 900);
    page->show();
    QTRY_COMPARE(page->listState(), QStringLiteral("list"));
    QCOMPARE(page->filteredVehicles().size(), 3);

    // No vehicle has the id 99, so this choice points to something the list can't show. The ids
    // start at 1, which leaves 0 free to mean "none" in the comparison.
    page->selectVehicle(99);
    const std::optional<Vehicle> shown = page->selectedVehicle();
    QCOMPARE(shown ? shown->id : qint64(0), shownForHidden);

    page->selectVehicle(2);
    fake::Response held = fleetAnswer(fleet);
    held.held = true;
    m_service.scriptNext("GET", kVehicles, held);
    // Starts the reload without waiting for it. The task is kept so that its end can be awaited
    // after the answer is released.
    QCoro::Task<> reload = page->reload();
    // Only when the request is waiting at the service does the choice of vehicle 3 fall in the
    // middle of the reload.
    QTRY_COMPARE(m_service.heldCount(), 1);
    page->selectVehicle(3);
    QCOMPARE(m_service.releaseHeld(), 1);
    // The task can't be copied, so it is moved in. Afterwards the HU/TÜV page is back on 2, chosen
    // before the reload, and the leasing page stays on 3.
    QCoro::waitFor(std::move(reload));
    QCOMPARE(page->selectedVehicleID(), std::optional<qint64>(chosenAfterReload));
  }

  // The sheet's save goes through the page's store and selects the edited vehicle.
  void leasingSaveSelectsVehicle() {
    LeasingManagementView page;
    page.resize(1300, 900);
    page.show();
    QTRY_COMPARE(page.listState(), QStringLiteral("list"));
    // The first row must be another vehicle, or a selection of 116 could come from loading the
    // list and not from the save.
    const qint64 first = page.filteredVehicles().first().id;
    const Vehicle edited = *vehicleIn(page.store(), 116);
    QVERIFY(first != edited.id);
    // The sheet is never shown; it only supplies a draft filled from the vehicle, in which the
    // test changes a single value.
    LeasingEditView sheet(edited, {});
    VehicleUpdateDraft draft = sheet.draft();
    draft.leaseTotalMileage = 75000;
    QVERIFY(QCoro::waitFor(page.saveLeasing(edited, draft)));
    QCOMPARE(page.selectedVehicleID(), std::optional<qint64>(116));
    // Reads the vehicle from the store again, because edited is a copy and still holds the old
    // mileage.
    QCOMPARE(vehicleIn(page.store(), 116)->leaseTotalMileage, std::optional<qint64>(75000));
  }
};

QTEST_MAIN(DueDatesPagesTest)
#include "tst_duedatespages.moc"
