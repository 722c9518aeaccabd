/*
 * Shows the due dates page over a fake service and checks rows, chips, search, clicks, hover, keys
 * and the header's bell. A page test queues the answer to the next vehicle request first and shows
 * or reloads the page afterwards, because that is what sends the request. It then waits until
 * contentState() names the expected state before it reads rows or cells. Due dates are counted
 * from today, so the expected grades hold whenever the test runs. The bell tests need no page:
 * they build the header alone and leave most checks to shared helpers.
 */
#include "accounts.h"
#include "designkit/pageheader.h"
#include "designkit/windownotifications.h"
#include "dovid/common/texthelpers.h"
#include "dovid/duedates/duedatesview.h"
#include "dovid/reminders/reminderstore.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "fakeservice.h"
#include "routes.h"
#include "support/accessiblenames.h"
#include "support/accessibletexts.h"
#include "support/reminderbell.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Counts from today in the form the service uses; a negative offset lies in the past. day(-2) is
// what later reads "seit 2 Tagen überfällig".
QString day(int offset) {
  return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyy-MM-dd"));
}

// No due date is set here, so a vehicle is due only through what a test inserts afterwards. A null
// plate goes out as an empty string, which the page shows as "Ohne Kennzeichen".
QJsonObject vehicleJson(qint64 id, const QString &name, const QString &plate) {
  return QJsonObject{
      {"id", id}, {"name", name}, {"license_plate", plate}, {"current_mileage", 50000}};
}

// A delay keeps the page in "loading" long enough for a test to look at that state; with 0 the
// answer is not held back.
fake::Response fleetAnswer(const QJsonArray &vehicles, int delayMs = 0) {
  fake::Response response = fake::Response::json(200, QJsonObject{{"vehicles", vehicles}});
  response.delayMs = delayMs;
  return response;
}

// Golf: service overdue (rot) and leasing ending in 40 days (gelb); Sprinter: HU/TÜV in 20
// days (gelb); Caddy: nothing due.
QJsonArray fleet() {
  QJsonObject golf = vehicleJson(1, QStringLiteral("VW Golf"), QStringLiteral("M-AB 1234"));
  golf.insert("next_service_date", day(-2));
  golf.insert("lease_end_date", day(40));
  QJsonObject sprinter = vehicleJson(2, QStringLiteral("Sprinter"), QString());
  sprinter.insert("tuv_due_date", day(20));
  return {golf, sprinter, vehicleJson(3, QStringLiteral("Caddy"), QStringLiteral("B-C 3"))};
}

const QString kVehicles = QStringLiteral("/api/vehicles");

} // namespace

class DueDatesPageTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  // Declared after the service, so it is destroyed first and the service outlives the network
  // manager that talks to it.
  QNetworkAccessManager m_network;

private Q_SLOTS:
  // Runs once before the tests. Test mode moves the standard paths away from the user's own files,
  // and if the demo fleet can't be served, Qt Test runs none of the tests.
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(fake::serveDemoFleet(m_service));
  }

  // One page goes through loading, clicks, chips and search in turn. The steps build on each
  // other: the chips must be back on "Alle" before the search counts are compared.
  void showsRowsChipsAndOpensTabs() {
    VehicleStore store(m_network);
    ReminderStore reminders(m_network);
    // The lambdas below hold references to opened and search, so both are declared before the page
    // and outlive it.
    QList<std::pair<qint64, VehicleDetailDestination>> opened;
    QString search;
    FleetHeaderControls controls;
    controls.searchText = {[&search] { return search; },
                           [&search](const QString &text) { search = text; }};
    DueDatesView page(store, controls, reminders, [&opened](qint64 id, VehicleDetailDestination d) {
      opened.append({id, d});
    });
    // The 150 ms leave time to see "loading" and the still empty summary once the window is
    // exposed.
    m_service.scriptNext("GET", kVehicles, fleetAnswer(fleet(), 150));
    page.resize(1200, 800);
    page.show(); // loads
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(page.contentState(), QStringLiteral("loading"));
    QCOMPARE(page.header()->summaryText(), QString());
    QTRY_COMPARE(page.contentState(), QStringLiteral("table"));

    const auto rows = page.visibleRows();
    // Three vehicles came, but the Caddy has nothing due and gets no row.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].vehicle.name, QStringLiteral("VW Golf")); // rot before gelb
    QCOMPARE(page.vehicleCountText(), QStringLiteral("2 Fahrzeuge"));
    QStringList counts;
    // An unknown count becomes "–", so it can't pass for a 0. The Golf is due in two categories
    // but counts once in the first chip: two vehicles give 2, then 1, 1, 1.
    for (DueFilterChip *chip : page.chips())
      counts << (chip->count() ? QString::number(*chip->count()) : QStringLiteral("–"));
    QCOMPARE(counts, (QStringList{"2", "1", "1", "1"}));
    // The summary counts the Caddy too, so it says 3 where the table has 2 rows.
    QVERIFY(page.header()->summaryText().contains(QStringLiteral("3")));
    QVERIFY(controlsWithoutName(&page).isEmpty());

    // Every cell opens its tab, the "—" of a missing category too.
    page.clickAreas().value(QStringLiteral("1-vehicle"))->click();
    page.clickAreas().value(QStringLiteral("2-leasing"))->click();
    page.clickAreas().value(QStringLiteral("1-inspection"))->click();
    QCOMPARE(opened, (QList<std::pair<qint64, VehicleDetailDestination>>{
                         {1, VehicleDetailDestination::overview},
                         {2, VehicleDetailDestination::leasing},
                         {1, VehicleDetailDestination::inspection}}));
    QCOMPARE(page.clickAreas().value(QStringLiteral("1-service"))->toolTip(),
             QStringLiteral("Service: %1 · seit 2 Tagen überfällig · Überfällig")
                 .arg(QDate::currentDate().addDays(-2).toString(QStringLiteral("dd.MM.yyyy"))));

    // Chips: select, select again returns to "Alle", "Alle" stays.
    page.chips()[2]->click();
    QCOMPARE(page.selectedFilter(), DueDatesFilter::inspection);
    QCOMPARE(page.visibleRows().size(), 1);
    page.chips()[2]->click();
    QCOMPARE(page.selectedFilter(), DueDatesFilter::all);
    page.chips()[0]->click();
    QCOMPARE(page.selectedFilter(), DueDatesFilter::all);

    // The search narrows rows and chip counts; the header keeps counting the whole fleet.
    page.setSearchText(QStringLiteral("m-ab"));
    QCOMPARE(page.visibleRows().size(), 1);
    QCOMPARE(page.chips()[2]->count(), std::optional<int>(0));
    page.setSearchText(QStringLiteral("Kangoo"));
    QCOMPARE(page.contentState(), QStringLiteral("empty"));
    QCOMPARE(page.emptyTitleText(), QStringLiteral("Keine Fälligkeiten zur Suche"));
    QCOMPARE(page.vehicleCountText(), QStringLiteral("0 Fahrzeuge"));
    // Blanks alone count as no search, so both rows return.
    page.setSearchText(QStringLiteral("   "));
    QCOMPARE(page.visibleRows().size(), 2);
    page.chips()[3]->click();
    QCOMPARE(page.visibleRows().size(), 1);
  }

  // Each cell is one button named by where it leads; what it shows reaches a reader too, and
  // Return opens it as Space and a click do.
  void cellsReadWhatTheyShowAndOpenByKey_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QStringList>("texts");
    // The key travels as an int and is cast back to Qt::Key in the test. Return is the main key
    // and Enter the one on the keypad, so both have a row.
    QTest::addColumn<int>("key");
    QTest::newRow("vehicle, Return")
        << "1-vehicle" << QStringList{"VW Golf", "M-AB 1234"} << int(Qt::Key_Return);
    QTest::newRow("no plate, Space")
        << "2-vehicle" << QStringList{"Sprinter", "Ohne Kennzeichen"} << int(Qt::Key_Space);
    QTest::newRow("overdue service, Enter")
        << "1-service" << QStringList{"seit 2 Tagen überfällig"} << int(Qt::Key_Enter);
    QTest::newRow("nothing due, Return")
        << "2-service" << QStringList{"Keine Angabe"} << int(Qt::Key_Return);
  }

  void cellsReadWhatTheyShowAndOpenByKey() {
    QFETCH(QString, cell);
    QFETCH(QStringList, texts);
    QFETCH(int, key);
    VehicleStore store(m_network);
    ReminderStore reminders(m_network);
    int opened = 0;
    DueDatesView page(store, FleetHeaderControls{}, reminders,
                      [&opened](qint64, VehicleDetailDestination) { ++opened; });
    m_service.scriptNext("GET", kVehicles, fleetAnswer(fleet()));
    page.resize(1200, 800);
    page.show();
    QTRY_COMPARE(page.contentState(), QStringLiteral("table"));
    // value() gives null for a key that is not there yet, so the pointer is tested before
    // isVisible().
    QTRY_VERIFY(page.clickAreas().value(cell) && page.clickAreas().value(cell)->isVisible());
    DueClickArea *area = page.clickAreas().value(cell);
    for (const QString &text : texts)
      QVERIFY2(accessibleTextsContain(area, text), qPrintable(text));
    QTest::keyClick(area, Qt::Key(key));
    // keyClick() presses and releases; a cell that reacted to both would count 2 here.
    QCOMPARE(opened, 1);
  }

  // The page remembers one hovered key. Entering a cell replaces it, and leaving clears it only if
  // that cell is still the remembered one, so a leave that arrives late can't wipe out the newer
  // cell.
  void hoverFollowsTheLastEnteredCell() {
    VehicleStore store(m_network);
    ReminderStore reminders(m_network);
    m_service.scriptNext("GET", kVehicles, fleetAnswer(fleet()));
    DueDatesView page(store, std::nullopt, reminders, {});
    page.show();
    QTRY_COMPARE(page.contentState(), QStringLiteral("table"));
    page.setHover(QStringLiteral("1-service"), true);
    page.setHover(QStringLiteral("1-inspection"), true);
    page.setHover(QStringLiteral("1-service"), false); // the late leave of the first cell
    QCOMPARE(page.hoveredClickArea(), QStringLiteral("1-inspection"));
    QVERIFY(page.clickAreas().value(QStringLiteral("1-inspection"))->isHovered());
    QVERIFY(!page.clickAreas().value(QStringLiteral("1-service"))->isHovered());
    page.setHover(QStringLiteral("1-inspection"), false);
    QCOMPARE(page.hoveredClickArea(), std::nullopt);
  }

  void failedFirstLoadShowsTheError() {
    VehicleStore store(m_network);
    ReminderStore reminders(m_network);
    fake::Response failure = fake::Response::error(500, QStringLiteral("x"));
    // Delays the failure so that the loading state can be checked before the error replaces it.
    failure.delayMs = 300;
    m_service.scriptNext("GET", kVehicles, failure);
    DueDatesView page(store, FleetHeaderControls{}, reminders, {});
    page.show();
    // Neither while loading nor after the failure is anything counted as 0.
    const auto nothingCounted = [&] {
      QCOMPARE(page.header()->summaryText(), QString());
      QCOMPARE(page.vehicleCountText(), QStringLiteral("–"));
      for (DueFilterChip *chip : page.chips()) {
        QCOMPARE(chip->count(), std::nullopt);
        QVERIFY(chip->accessibleName().contains(QStringLiteral("unbekannt")));
      }
    };
    QTRY_COMPARE(page.contentState(), QStringLiteral("loading"));
    nothingCounted();
    QTRY_COMPARE(page.contentState(), QStringLiteral("error"));
    nothingCounted();
  }

  void reloadOverAListKeepsTheTable() {
    VehicleStore store(m_network);
    ReminderStore reminders(m_network);
    m_service.scriptNext("GET", kVehicles, fleetAnswer(fleet()));
    DueDatesView page(store, FleetHeaderControls{}, reminders, {});
    page.show();
    QTRY_COMPARE(page.contentState(), QStringLiteral("table"));
    // Kept to compare addresses: if the reload with equal data rebuilt the table, the lookup would
    // give another object.
    const DueClickArea *cell = page.clickAreas().value(QStringLiteral("1-service"));
    m_service.scriptNext("GET", kVehicles, fleetAnswer(fleet(), 200));
    page.reload();
    // Must be checked right after reload(), before the event loop runs, to prove that the table
    // stays while a load is under way.
    QVERIFY(store.isLoading());
    QCOMPARE(page.contentState(), QStringLiteral("table"));
    QTRY_VERIFY(!store.isLoading());
    // The same rows: the table and its photos are kept.
    QCOMPARE(page.clickAreas().value(QStringLiteral("1-service")), cell);
    QJsonArray changed = fleet();
    // toObject() gives a copy, so the changed Golf has to be written back into the array.
    QJsonObject golf = changed[0].toObject();
    golf.insert("tuv_due_date", day(3));
    changed[0] = golf;
    m_service.scriptNext("GET", kVehicles, fleetAnswer(changed));
    page.reload();
    // The cell is looked up anew each time, since changed rows may replace it. Its tooltip starts
    // with "HU/TÜV von" without a date and with "HU/TÜV: " once day(3) has arrived.
    QTRY_VERIFY(page.clickAreas().value(QStringLiteral("1-inspection")) &&
                !page.clickAreas()
                     .value(QStringLiteral("1-inspection"))
                     ->toolTip()
                     .startsWith(QStringLiteral("HU/TÜV von")));
    QVERIFY(page.clickAreas()
                .value(QStringLiteral("1-inspection"))
                ->toolTip()
                .startsWith(QStringLiteral("HU/TÜV: ")));
  }

  void ownHeaderWithoutControls() {
    VehicleStore store(m_network);
    ReminderStore reminders(m_network);
    m_service.scriptNext("GET", kVehicles, fleetAnswer({}));
    DueDatesView page(store, std::nullopt, reminders, {});
    // Without controls from outside the page builds its own header, and header() is null. The
    // state is read before show(), while nothing has been loaded.
    QVERIFY(page.ownHeader());
    QVERIFY(!page.header());
    QCOMPARE(page.ownHeader()->stateText(), QStringLiteral("Status unbekannt"));
    QVERIFY(!page.ownHeader()->bell()->isEnabled()); // no reminders
    page.show();
    QTRY_COMPARE(page.contentState(), QStringLiteral("empty"));
    QCOMPARE(page.emptyTitleText(), QStringLiteral("Keine anstehenden Fälligkeiten"));
    QVERIFY(controlsWithoutName(&page).isEmpty());
  }

  // A failed reminder load is no "keine": the own header's bell shows "!" with the reason and
  // opens the reminder list, whether or not reminders had come before; the next good load
  // counts again.
  void ownHeaderBellNamesAFailedLoad_data() {
    QTest::addColumn<bool>("cameBefore");
    QTest::newRow("first load fails") << false;
    QTest::newRow("reload fails") << true;
  }
  void ownHeaderBellNamesAFailedLoad() {
    QFETCH(bool, cameBefore);
    ReminderStore reminders(m_network);
    DueDatesHeader header(reminders, std::nullopt);
    // The helper drives the loads itself; the tooltip function is passed in because the wording
    // belongs to this page.
    telmokar::test::checkBellNamesAFailedLoad(reminders, header.bell(), m_service, cameBefore,
                                              &reminderBellToolTip);
  }

  // The own header's bell counts the reminder entries: outlined and off without any, filled from
  // one on, with the page's own tooltip.
  void ownHeaderBellCountsEntries_data() {
    // Names and types must match what addBellCountRows() fills in and what QFETCH reads below.
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QString>("toolTip");
    telmokar::test::addBellCountRows();
  }
  void ownHeaderBellCountsEntries() {
    QFETCH(int, entries);
    QFETCH(QString, symbol);
    QFETCH(QString, badge);
    QFETCH(QString, toolTip);
    ReminderStore reminders(m_network);
    DueDatesHeader header(reminders, std::nullopt);
    telmokar::test::checkBellCountsEntries(reminders, header.bell(), m_service, entries, symbol,
                                           badge, toolTip);
    // A failed check in the helper returns from the helper only, so the test has to stop here
    // itself.
    if (QTest::currentTestFailed()) return;
    QCOMPARE(header.bell()->isEnabled(), entries > 0);
  }
};

// Supplies main() with the application object and runs the private slots. The moc output is
// included below because the Q_OBJECT class lives in a source file.
QTEST_MAIN(DueDatesPageTest)
#include "tst_duedatespage.moc"
