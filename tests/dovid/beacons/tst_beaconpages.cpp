/*
 * Drives the vehicle page's beacon section and the scan sheet against a local fake HTTP service
 * and a fake Bluetooth source. Sections and stores load and save over real requests, so tests wait
 * with QTRY_ macros or QCoro::waitFor(), while advertisements arrive by direct calls and time is
 * read from m_now. The service is shared by all tests; init() puts its beacons back before each
 * one, because some tests delete, add or replace them. Scripted answers stand in for the service's
 * normal ones where a test needs a delay or a failure.
 */
#include "accounts.h"
#include "designkit/buttons.h"
#include "dovid/beacons/beaconscansheet.h"
#include "dovid/beacons/vehiclebeaconsection.h"
#include "fakeservice.h"
#include "routes.h"
#include "support/accessiblenames.h"
#include "support/fakebeaconsource.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

// Lets a whole fake::Response be a test data column, as sectionFailedLoad_data() uses it.
Q_DECLARE_METATYPE(fake::Response)

using State = BeaconAdvertisementSource::State;

namespace {

const QString kFleet = FleetBeaconConstants::proximityUUID();
// Any UUID other than the fleet's will do: such a tag is listed in the sheet but cannot be chosen.
const QString kOther = QStringLiteral("11111111-2222-3333-4444-555555555555");

// Sets just the id, name and plate; the other fields keep their defaults.
Vehicle vehicle(qint64 id, const QString &name, const QString &plate) {
  Vehicle v;
  v.id = id;
  v.name = name;
  v.licensePlate = plate;
  return v;
}

} // namespace

class BeaconPagesTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  // Declared after m_service and therefore destroyed before it, so the manager never outlives the
  // server it talks to.
  QNetworkAccessManager m_network;
  // The demo beacons as they were after setup; init() copies them back into the service.
  QJsonObject m_beacons;
  // Shared by scanner and sheet as their clock. It is not reset between tests, and
  // sheetEmptyStateTexts() moves it on by 12 s, so times have to be counted from m_now and not
  // from 10:00.
  QDateTime m_now = QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
  // The source created last. It is null until a scanner has called its factory, and again once
  // that source is deleted.
  QPointer<FakeBeaconSource> m_source;

  // The source is made by a factory that the scanner calls itself, so the initial state is
  // captured by value and stays valid after this function returns.
  MacBeaconScanner *scanner(State initial) {
    return new MacBeaconScanner(
        [this, initial](QObject *p) {
          m_source = new FakeBeaconSource(initial, p);
          return m_source.data();
        },
        [this] { return m_now; });
  }

  // A sheet on a loaded store, shown so that its scanner runs.
  BeaconScanSheet *sheet(BeaconAssignmentStore &store, const Vehicle &v, State initial,
                         bool isChange = false) {
    // The caller owns the sheet and puts it in a unique_ptr. Sheet and scanner read the same
    // m_now, so their elapsed times agree.
    auto *s = new BeaconScanSheet(v, store, isChange, scanner(initial), [this] { return m_now; });
    s->show();
    return s;
  }

  // Needs a living m_source, so a sheet with a scanner must exist first. Different peripheral
  // names count as different devices.
  void send(const QString &peripheral, const QString &uuid, int major, int minor, int rssi) {
    m_source->send(peripheral, FakeBeaconSource::frame(uuid, major, minor), rssi);
  }

private Q_SLOTS:
  // The order matters: the service must listen before its address is handed on, and the demo data
  // must be in place before m_beacons copies it.
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_service.listen());
    fake::setUpDemo(m_service);
    m_beacons = m_service.state("beacons");
    qputenv("TELMOKAR_API_BASE", m_service.baseUrl().toUtf8());
    fake::useDemoFleetKey(m_service);
  }
  // Runs before each test and each data row. A scripted answer left unused would otherwise reach
  // the next test's request, and the request counts would include earlier tests.
  void init() {
    m_service.state("beacons") = m_beacons;
    m_service.clearScripts();
    m_service.clearReceived();
  }

  void sectionShowsTheAssignedBeacon() {
    VehicleBeaconSection section(vehicle(101, "Volkswagen Crafter", "M-TK 1001"), m_network, {});
    section.show();
    // Nothing here asks for a load; the section starts it on its own, and the list arrives only
    // once the event loop runs.
    QTRY_VERIFY(!section.store().beacons().isEmpty());
    QCOMPARE(section.headMetaText(), "Zugewiesen");
    // The facts come in a fixed order: name, major and minor, UUID, last contact.
    QCOMPARE(section.factValues(), (QStringList{"Fahrzeug M-TK 1001", "Major 100 · Minor 1", kFleet,
                                                "16.12.2026, 07:42"}));
    QVERIFY(section.changeButton() && section.removeButton());
    QVERIFY(!section.assignButton());
    QVERIFY2(controlsWithoutName(&section).isEmpty(),
             qPrintable(controlsWithoutName(&section).join(", ")));
  }

  void sectionFacts_data() {
    QTest::addColumn<QJsonObject>("record");
    QTest::addColumn<QStringList>("facts"); // empty: not assigned
    // The record has no minor and no time of last contact, which show as "–" and "Noch nie". Its
    // lower-case UUID is expected in capitals.
    const QJsonObject base{
        {"id", 1},           {"beacon_uuid", "abcdef00-0000-0000-0000-00000000000a"},
        {"name", ""},        {"beacon_type", "vehicle"},
        {"vehicle_id", 104}, {"major", 12},
        {"active", 1}};
    QTest::newRow("empty name, no minor")
        << base
        << QStringList{"–", "Major 12 · Minor –", "ABCDEF00-0000-0000-0000-00000000000A",
                       "Noch nie"};
    // Each variant changes one field of the base record and keeps vehicle_id 104, so that field
    // alone decides that the vehicle counts as having no beacon.
    QJsonObject inactive = base;
    inactive.insert("active", 0);
    QTest::newRow("inactive") << inactive << QStringList{};
    QJsonObject tool = base;
    tool.insert("beacon_type", "tool");
    QTest::newRow("tool beacon") << tool << QStringList{};
  }
  void sectionFacts() {
    QFETCH(QJsonObject, record);
    QFETCH(QStringList, facts);
    m_service.state("beacons") = QJsonObject{{"beacons", QJsonArray{record}}};
    VehicleBeaconSection section(vehicle(104, "Mercedes Vito", "FS-TK 1022"), m_network, {});
    section.show();
    // Inactive and tool beacons are in the store's list too, so this wait ends in every row. An
    // empty facts list then means "loaded, but not assigned" and not "still loading".
    QTRY_VERIFY(!section.store().beacons().isEmpty());
    QCOMPARE(section.factValues(), facts);
    QCOMPARE(section.headMetaText(), facts.isEmpty() ? "Nicht zugewiesen" : "Zugewiesen");
    QCOMPARE(section.assignButton() != nullptr, facts.isEmpty());
  }

  void sectionLoadsFirstThenKeepsItsState() {
    fake::Response slow = fake::Response::json(200, m_beacons);
    // The delay leaves time to look at the section before the answer is in.
    slow.delayMs = 300;
    m_service.scriptNext("GET", "/api/beacons", slow);
    VehicleBeaconSection section(vehicle(101, "Crafter", "M-TK 1001"), m_network, {});
    section.show();
    QVERIFY(section.showsLoadingRow());
    // Unknown until the list answers: neither "Zugewiesen" nor "Nicht zugewiesen".
    QCOMPARE(section.headMetaText(), "–");
    QVERIFY(!section.assignButton());
    QTRY_VERIFY(!section.showsLoadingRow());
    QCOMPARE(section.headMetaText(), "Zugewiesen");
    // A reload with beacons present keeps the facts.
    m_service.scriptNext("GET", "/api/beacons", slow);
    // The task is kept and not awaited at once. The coroutine has already run up to its first wait
    // when load() returns, so the store reports loading on the next line.
    auto reload = section.load();
    QVERIFY(section.store().isLoading());
    QVERIFY(!section.showsLoadingRow());
    // Lets the reload finish before the section it works on goes out of scope.
    QCoro::waitFor(std::move(reload));
  }

  // A first load that fails says so and offers no assignment for a vehicle that may have a
  // beacon; trying again with an answer shows the vehicle's real state.
  void sectionFailedLoad_data() {
    QTest::addColumn<fake::Response>("answer");
    QTest::addColumn<QString>("error");
    QTest::newRow("server error") << fake::Response::error(500, "Interner Fehler")
                                  << "Interner Fehler";
    // Status 200 is not enough: a body that is no beacon list must lead to the failure row. Read
    // as an empty list, it would show the vehicle as unassigned and offer a second assignment.
    QTest::newRow("garbage") << fake::Response::raw(200, "<html>", "text/html") << QString();
    QTest::newRow("empty answer") << fake::Response::raw(200, "", "application/json") << QString();
  }
  void sectionFailedLoad() {
    QFETCH(fake::Response, answer);
    QFETCH(QString, error);
    m_service.scriptNext("GET", "/api/beacons", answer);
    VehicleBeaconSection section(vehicle(101, "Crafter", "M-TK 1001"), m_network, {});
    section.show();
    QTRY_VERIFY(section.showsFailureRow());
    QVERIFY(!section.errorText().isEmpty());
    // Rows without an expected text only require that some error is shown.
    if (!error.isEmpty()) QCOMPARE(section.errorText(), error);
    QCOMPARE(section.headMetaText(), "–");
    QVERIFY(!section.assignButton());
    QVERIFY(!section.changeButton());
    section.openScanSheet(); // nothing to assign against
    QVERIFY(!section.scanSheet());
    QVERIFY(section.retryButton());
    QVERIFY2(controlsWithoutName(&section).isEmpty(),
             qPrintable(controlsWithoutName(&section).join(", ")));

    // The scripted answer served the first load only, so the retry gets the service's normal list
    // with this vehicle's beacon.
    section.retryButton()->click();
    QTRY_COMPARE(section.headMetaText(), "Zugewiesen");
    QVERIFY(!section.showsFailureRow());
    QCOMPARE(section.errorText(), QString());
    QVERIFY(section.changeButton());
  }

  void sectionRemovesAfterConfirmation() {
    VehicleBeaconSection section(vehicle(101, "Volkswagen Crafter", "M-TK 1001"), m_network, {});
    section.show();
    QTRY_COMPARE(section.headMetaText(), "Zugewiesen");
    // Returns while the dialog is still open, so the test can read its text and press its button.
    section.confirmRemoval();
    QMessageBox *dialog = section.removalConfirmation();
    QVERIFY(dialog);
    QCOMPARE(dialog->text(), "Der Beacon wird von Volkswagen Crafter gelöst. Fahrten werden dann "
                             "nicht mehr über diesen Beacon erkannt.");
    QPushButton *confirm = nullptr;
    // The button is found by its label; if the wording changes, confirm stays null and the test
    // stops at the check below.
    for (QAbstractButton *b : dialog->buttons())
      if (b->text() == "Entfernen") confirm = qobject_cast<QPushButton *>(b);
    QVERIFY(confirm);
    confirm->click();
    QTRY_COMPARE(section.headMetaText(), "Nicht zugewiesen");
    // The path carries the beacon's own id, 1, and not the vehicle's 101.
    QCOMPARE(m_service.receivedFor("DELETE", "/api/beacons/1").size(), 1);
    QVERIFY(section.assignButton());
  }

  void sectionShowsAFailedRemovalAndDisablesWhileSaving() {
    VehicleBeaconSection section(vehicle(101, "Crafter", "M-TK 1001"), m_network, {});
    section.show();
    QTRY_COMPARE(section.headMetaText(), "Zugewiesen");
    fake::Response refused =
        fake::Response::raw(409, R"({"error": "Beacon gesperrt"})", "application/json");
    // Keeps the store in its saving state long enough for the checks on the disabled buttons.
    refused.delayMs = 200;
    m_service.scriptNext("DELETE", "/api/beacons/\\d+", refused);
    // Goes straight to the request, past the confirmation that sectionRemovesAfterConfirmation()
    // covers.
    section.removeAssignment();
    QVERIFY(section.store().isSaving());
    QVERIFY(!section.changeButton()->isEnabled());
    QVERIFY(!section.removeButton()->isEnabled());
    QVERIFY(!section.changeButton()->toolTip().isEmpty());
    QTRY_COMPARE(section.errorText(), "Beacon gesperrt");
    QVERIFY(section.changeButton()->isEnabled());
    // A refused removal must leave the assignment as it was, with the buttons usable again.
    QCOMPARE(section.headMetaText(), "Zugewiesen");
  }

  void sectionOpensTheSheetWithItsTitle() {
    // The section gets a factory and not a finished scanner. Unsupported Bluetooth is enough here,
    // since only the sheet's title is checked.
    VehicleBeaconSection assigned(vehicle(101, "Crafter", "M-TK 1001"), m_network,
                                  [this](QObject *) { return scanner(State::unsupported); });
    assigned.show();
    QTRY_COMPARE(assigned.headMetaText(), "Zugewiesen");
    assigned.openScanSheet();
    auto *change = qobject_cast<BeaconScanSheet *>(assigned.scanSheet());
    QVERIFY(change);
    QCOMPARE(change->titleText(), "Beacon ändern");
    change->reject();

    VehicleBeaconSection free(vehicle(104, "Vito", "FS-TK 1022"), m_network,
                              [this](QObject *) { return scanner(State::unsupported); });
    free.show();
    QTRY_VERIFY(free.assignButton());
    // Opens the sheet through the button, while the first section called openScanSheet() directly,
    // so both ways are covered.
    free.assignButton()->click();
    auto *assign = qobject_cast<BeaconScanSheet *>(free.scanSheet());
    QVERIFY(assign);
    QCOMPARE(assign->titleText(), "Beacon zuweisen");
  }

  // A computer without Bluetooth says why it finds nothing.
  void sheetWithoutBluetooth() {
    BeaconAssignmentStore store(m_network);
    QCoro::waitFor(store.loadBeacons());
    std::unique_ptr<BeaconScanSheet> s(
        sheet(store, vehicle(104, "Vito", " \t "), State::unsupported));
    // A plate made up of blanks counts as no plate, so the name stands alone without a separator.
    QCOMPARE(s->subtitleText(), "Vito");
    QCOMPARE(s->shownStatusText(), "Bluetooth LE wird auf diesem Computer nicht unterstützt.");
    // No adapter, so no "Bluetooth erlaubt · 0 Geräte" beside it.
    QCOMPARE(s->shownStatusLine(), QString());
    QCOMPARE(s->shownEmptyText(), "Keine Fahrzeug-Beacons gefunden.");
    QVERIFY(!s->saveButton()->isEnabled());
    QVERIFY(!s->saveButton()->toolTip().isEmpty());
    QVERIFY2(controlsWithoutName(s.get()).isEmpty(),
             qPrintable(controlsWithoutName(s.get()).join(", ")));
  }

  void sheetEmptyStateTexts() {
    BeaconAssignmentStore store(m_network);
    std::unique_ptr<BeaconScanSheet> s(sheet(store, vehicle(104, "Vito", ""), State::poweredOn));
    QVERIFY(s->scanner().isScanning());
    // Up to 9 s without data the sheet just says it is searching. At 10.9 s the hint reads "10 s",
    // so the seconds are cut off and not rounded.
    QCOMPARE(s->emptyStateText(m_now.addSecs(9)), "Suche nach Fahrzeug-Beacons in der Nähe …");
    QCOMPARE(s->emptyStateText(m_now.addMSecs(10'900)),
             "Seit 10 s keine Bluetooth-Daten empfangen.\n"
             "Bluetooth-Berechtigung für TELMOKAR prüfen.");
    // Three names make three devices, and their data is not an iBeacon frame. After the same 10 s
    // the hint therefore changes from no data at all to no iBeacon among the devices heard.
    for (const QString &device : {"A", "B", "C"})
      m_source->send(device, QByteArray::fromHex("0600010920"), -50);
    QCOMPARE(s->emptyStateText(m_now.addSecs(10)),
             "3 Bluetooth-Geräte empfangen, aber kein iBeacon.\n"
             "Beacons im iBeacon-Modus und in Reichweite?");
    m_now = m_now.addSecs(12);
    // emptyStateText() works from the time it is given, but the shown label follows the clock only
    // when the sheet ticks, here by hand.
    s->tick();
    QCOMPARE(s->shownEmptyText(), s->emptyStateText(m_now));
    // Once scanning has stopped, the elapsed time and the devices heard no longer matter to the
    // text.
    s->scanner().stopScanning();
    QCOMPARE(s->emptyStateText(m_now), "Keine Fahrzeug-Beacons gefunden.");
  }

  void sheetListsAndSavesAFreeBeacon() {
    BeaconAssignmentStore store(m_network);
    QCoro::waitFor(store.loadBeacons());
    std::unique_ptr<BeaconScanSheet> s(
        sheet(store, vehicle(104, "Mercedes Vito", "FS-TK 1022"), State::poweredOn));
    // Lets the wait after saving ask whether the sheet still exists before it calls isVisible().
    QPointer<BeaconScanSheet> guard(s.get());
    // Sent first and with the strongest signal, yet expected last: the fleet's UUID outranks
    // signal strength. Within the fleet, -70 comes before -90.
    send("AA:00", kOther, 1, 1, -40);
    send("AA:01", kFleet, 100, 2, -70); // vehicle 102's
    send("AA:02", kFleet, 300, 4, -90); // unknown: free
    QCOMPARE(s->rows().size(), 3);
    // Fleet tags first, then by signal.
    QCOMPARE(s->rows().at(0)->stateText(), "Vergeben an Volkswagen ID.4 · M-TK 1008");
    QCOMPARE(s->rows().at(1)->stateText(), "Frei");
    QCOMPARE(s->rows().at(2)->stateText(), "Andere UUID – vom iPhone nicht erkannt");
    QVERIFY(!s->rows().at(2)->isEnabled());
    QVERIFY(s->rows().at(2)->accessibleName().contains(kOther));
    QCOMPARE(s->shownStatusLine(), "Suche läuft · Bluetooth erlaubt · 3 Geräte · 3 iBeacons");
    QVERIFY2(controlsWithoutName(s.get()).isEmpty(),
             qPrintable(controlsWithoutName(s.get()).join(", ")));

    s->rows().at(0)->click(); // not free: nothing
    QVERIFY(!s->selectedID());
    QVERIFY(!s->saveButton()->isEnabled());
    s->rows().at(1)->click();
    // The id is made of UUID, major and minor, so major 300 and minor 4 end it in "-300-4".
    QCOMPARE(s->selectedID(), std::optional<QString>(kFleet + "-300-4"));
    QVERIFY(s->rows().at(1)->isSelected());
    QVERIFY(s->saveButton()->isEnabled());

    // Manual entry and back keeps the choice.
    s->toggleMode();
    // Manual mode judges its own fields, which are still empty, so saving is off although the
    // scanned choice is kept.
    QVERIFY(!s->saveButton()->isEnabled());
    s->toggleMode();
    QVERIFY(s->saveButton()->isEnabled());

    s->saveButton()->click();
    QTRY_VERIFY(!guard || !s->isVisible());
    QCOMPARE(s->result(), int(QDialog::Accepted));
    // The sheet's store already knows the new beacon when the sheet closes; no reload is needed in
    // between.
    QCOMPARE(store.assignedBeacon(104)->major, std::optional<qint64>(300));
    QCOMPARE(m_service.receivedFor("POST", "/api/beacons").size(), 1);
  }

  void sheetManualEntry_data() {
    QTest::addColumn<QString>("major");
    QTest::addColumn<QString>("minor");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("color"); // secondary, red, green, accent
    QTest::addColumn<bool>("canSave");
    const QString prompt =
        "Major und Minor eingeben (z. B. aus der iPhone-App oder der Beacon-Hersteller-App).";
    const QString range = "Major und Minor müssen ganze Zahlen von 0 bis 65535 sein.";
    QTest::newRow("both empty") << ""
                                << "" << prompt << "secondary" << false;
    QTest::newRow("one empty") << "5"
                               << "" << prompt << "secondary" << false;
    // Typed blanks keep the prompt but turn it red, unlike two untouched fields, which keep it in
    // the secondary colour.
    QTest::newRow("blanks only") << "  "
                                 << " " << prompt << "red" << false;
    // 65535 is the largest value a 16-bit major can hold, so 65536 is the first one refused.
    QTest::newRow("too large") << "65536"
                               << "1" << range << "red" << false;
    QTest::newRow("letters") << "ab"
                             << "1" << range << "red" << false;
    // The pair 100 and 1 already belongs to vehicle 101, the one the sheet is opened for, so there
    // is nothing to save.
    QTest::newRow("this vehicle's beacon") << "100"
                                           << "1"
                                           << "Bereits diesem Fahrzeug zugewiesen"
                                           << "accent" << false;
    // Blanks around a number and a leading plus are accepted: the two fields count as 7 and 8, a
    // pair no vehicle has.
    QTest::newRow("unknown pair") << " 7 "
                                  << "+8"
                                  << "Frei"
                                  << "green" << true;
  }
  void sheetManualEntry() {
    QFETCH(QString, major);
    QFETCH(QString, minor);
    QFETCH(QString, hint);
    QFETCH(QString, color);
    QFETCH(bool, canSave);
    BeaconAssignmentStore store(m_network);
    QCoro::waitFor(store.loadBeacons());
    std::unique_ptr<BeaconScanSheet> s(
        sheet(store, vehicle(101, "Crafter", "M-TK 1001"), State::unsupported, true));
    // Clicks the real button instead of calling toggleMode(), so its connection is tested too. Its
    // label then names the mode it leads back to.
    s->modeButton()->click();
    QVERIFY(s->isManual());
    QCOMPARE(s->modeButton()->text(), "Scanliste");
    // Types key by key, so the hint is worked out again after each character, as it is for a user.
    QTest::keyClicks(s->majorField(), major);
    QTest::keyClicks(s->minorField(), minor);
    QCOMPARE(s->shownHintText(), hint);
    // The table names colours by word; any word other than red, green or accent ends up as the
    // secondary text colour.
    const QColor expected = color == "red"      ? AppTheme::Colors::systemRed().color()
                            : color == "green"  ? AppTheme::Colors::green().color()
                            : color == "accent" ? AppTheme::Colors::accent().color()
                                                : AppTheme::Colors::textSecondary().color();
    QCOMPARE(s->manualHintColor(), expected);
    QCOMPARE(s->saveButton()->isEnabled(), canSave);
    QCOMPARE(s->majorField()->text(), major); // nothing filtered while typing
  }

  // A refused save stays open with the store's text; typing clears it.
  void sheetShowsARefusedSave() {
    BeaconAssignmentStore store(m_network);
    QCoro::waitFor(store.loadBeacons());
    std::unique_ptr<BeaconScanSheet> s(sheet(store, vehicle(104, "Vito", ""), State::unsupported));
    s->toggleMode();
    QTest::keyClicks(s->majorField(), "7");
    QTest::keyClicks(s->minorField(), "8");
    // Scripted after the list has loaded and for POST only, so the save is the request that gets
    // refused.
    m_service.scriptNext(
        "POST", "/api/beacons",
        fake::Response::raw(409, R"({"error": "Beacon gesperrt"})", "application/json"));
    s->save();
    QTRY_COMPARE(s->shownErrorText(), "Beacon gesperrt");
    QVERIFY(s->isVisible());
    // Changes the minor from 8 to 81. The edit alone must clear the error, without another attempt
    // to save.
    QTest::keyClicks(s->minorField(), "1");
    QCOMPARE(s->shownErrorText(), QString());
  }
};

// Supplies main() with an application object. The moc include must follow because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(BeaconPagesTest)
#include "tst_beaconpages.moc"
