/*
 * Tests the on-the-road panel by itself and then within the dashboard page's operations row. Trips
 * are written into a fake service, a LiveTripStore fetches them on refresh, and the panel follows
 * the store, switching between loading, unreachable, a roster of several trips and a focus card
 * for one. A test therefore lists its trips first, refreshes the store and then reads the widgets.
 * The panel's two callbacks write into members of the test class, which shows whether a click left
 * the page.
 */
#include "accounts.h"
#include "designkit/buttons.h"
#include "dovid/dashboard/dashboardpage.h"
#include "dovid/dashboard/focussteprow.h"
#include "dovid/dashboard/situationmappanel.h"
#include "dovid/dashboard/unterwegspanel.h"
#include "dovid/dashboard/vehiclefocusview.h"
#include "dovid/livemap/fleetrosterrow.h"
#include "dovid/livetripdata/livetripstore.h"
#include "fakeservice.h"
#include "routes.h"
#include "support/accessiblenames.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QLabel>
#include <QLayout>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>
#include <memory>

namespace {

const QString kTripsPath = QStringLiteral("/api/live-trips");

// An open trip in Munich whose position is `age` seconds old (none: no position at all).
QJsonObject liveTrip(qint64 id, std::optional<int> age, const QString &status = "live") {
  // The vehicle id is the trip id plus 100, so trip 4 drives vehicle 104 and a mix-up of the two
  // ids shows in the comparisons.
  QJsonObject trip{{"trip_id", id},
                   {"vehicle", QJsonObject{{"id", 100 + id},
                                           {"name", QStringLiteral("Wagen %1").arg(id)},
                                           {"license_plate", QStringLiteral("M-TK %1").arg(id)}}},
                   {"driver_name", QStringLiteral("Fahrer %1").arg(id)},
                   {"started_at", "2026-12-16 08:30:00"},
                   {"status", status}};
  // Each id has its own latitude, for example 48.12 for trip 2, so no two trips share a position.
  if (age)
    trip.insert(
        "location",
        QJsonObject{{"latitude", 48.1 + id / 100.0}, {"longitude", 11.5}, {"age_seconds", *age}});
  return trip;
}

// Reads the ids from the row widgets in display order and not from the store, so it checks what
// the panel really lists.
QList<qint64> rowIDs(const DashboardUnterwegsPanel &panel) {
  QList<qint64> ids;
  for (const FleetRosterRow *row : panel.rosterRows())
    ids << row->tripID();
  return ids;
}

} // namespace

// The store is created before the panel or page in each test and so is destroyed after it, which
// the widgets need because they follow the store by reference.
class DashboardOperationsTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  QNetworkAccessManager m_network;
  // Filled by the callbacks that panelFor hands to the panel and emptied in init.
  QList<qint64> m_openedVehicles;
  int m_livePageOpened = 0;

  // Replaces the whole list in the service. A store notices nothing until its next refresh.
  void listTrips(const QJsonArray &trips) {
    m_service.state("livetrips") = QJsonObject{{"live_trips", trips}};
  }

  std::unique_ptr<DashboardUnterwegsPanel> panelFor(LiveTripStore &store) {
    return std::make_unique<DashboardUnterwegsPanel>(
        store, [this] { ++m_livePageOpened; },
        [this](qint64 vehicleID) { m_openedVehicles << vehicleID; });
  }

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(fake::serveDemoFleet(m_service));
  }

  void init() {
    m_service.clearReceived();
    m_openedVehicles.clear();
    m_livePageOpened = 0;
    // Gives trips 1 to 9, which cover the ids used below, a track of one point, so that selecting
    // a trip gets a route. The live trips are not reset here; tests that need them call listTrips.
    QJsonObject tracks;
    for (int id = 1; id <= 9; ++id)
      tracks.insert(
          QString::number(id),
          QJsonArray{QJsonObject{{"sequence_no", 1}, {"latitude", 48.0}, {"longitude", 11.5}}});
    m_service.state("trips").insert("locations", tracks);
  }

  // ---- On the road ----------------------------------------------------------------------

  void rosterOrder_data() {
    QTest::addColumn<QStringList>("statuses"); // raw status, "@age" for a position
    QTest::addColumn<QList<qint64>>("order");
    // A "live" trip whose position is 300 s old ranks as stale and moves ahead of the fresh one.
    QTest::newRow("stale first") << QStringList{"live@10", "live@300"} << QList<qint64>{2, 1};
    // The ids follow the written order: waiting 1, unterwegs 2, live@5 3, stale 4, live@7 5. The
    // stale trip comes first, then the live ones 3 and 5, then 1 and 2, which share a rank and so
    // stay as they were.
    QTest::newRow("by rank, equal ranks keep their order")
        << QStringList{"waiting", "unterwegs", "live@5", "stale", "live@7"}
        << QList<qint64>{4, 3, 5, 1, 2};
  }
  void rosterOrder() {
    QFETCH(QStringList, statuses);
    QFETCH(QList<qint64>, order);
    QList<LiveTrip> trips;
    for (const QString &written : statuses) {
      LiveTrip trip;
      // Counts from 1, so an id in the expected order is the entry's place in the written list.
      trip.tripID = trips.size() + 1;
      const QStringList parts = written.split('@');
      trip.statusRaw = parts[0];
      // An entry without "@" keeps no location at all, which differs from a location of unknown
      // age.
      if (parts.size() > 1)
        trip.location = LiveTripLocation{48.1, 11.5, std::nullopt, parts[1].toLongLong()};
      trips << trip;
    }
    QList<qint64> ids;
    for (const LiveTrip &trip : DashboardUnterwegsPanel::rosterOrder(trips))
      ids << trip.tripID;
    QCOMPARE(ids, order);
  }

  void beforeTheFirstAnswer() {
    LiveTripStore store(m_network);
    auto panel = panelFor(store);
    QCOMPARE(panel->content(), DashboardUnterwegsPanel::Content::loading);
    // No count is given yet, because a zero would claim that the road is empty.
    QVERIFY(!panel->countText());
    QVERIFY(panel->showsLiveLink());
    QVERIFY(controlsWithoutName(panel.get()).isEmpty());

    // The very first answer fails, so there are no earlier trips to keep and the panel shows the
    // unreachable state.
    m_service.scriptNext("GET", kTripsPath, fake::Response::raw(500, "kaputt"));
    QCoro::waitFor(store.refresh());
    QCOMPARE(panel->content(), DashboardUnterwegsPanel::Content::unreachable);
    const QList<QLabel *> labels = panel->findChildren<QLabel *>();
    const auto unreachable = std::find_if(labels.cbegin(), labels.cend(), [](const QLabel *label) {
      return label->text() == QStringLiteral("Live-Daten nicht erreichbar");
    });
    QVERIFY(unreachable != labels.cend());
    // The label stays short; the store's full message is found in its tooltip.
    QCOMPARE((*unreachable)->toolTip(), *store.errorMessage());
    // The warning line is meant for rows that are out of date and must stay away here. isHidden is
    // used because the panel is not shown in this test, so isVisible would be false in either
    // case.
    QVERIFY(panel->refreshWarning()->parentWidget()->isHidden());
  }

  // Two trips: the stale one first; a click selects the other and loads its track, without
  // leaving the page.
  void rosterSelectsAndLoadsTheRoute() {
    listTrips({liveTrip(1, 10), liveTrip(2, 300)});
    LiveTripStore store(m_network);
    QCoro::waitFor(store.refresh());
    auto panel = panelFor(store);
    // Size and show come before the click, so that the rows are laid out when the mouse event
    // reaches them.
    panel->resize(400, 500);
    panel->show();
    QCOMPARE(panel->content(), DashboardUnterwegsPanel::Content::roster);
    QCOMPARE(rowIDs(*panel), (QList<qint64>{2, 1}));
    QCOMPARE(panel->countText(), std::optional<QString>("2"));
    QVERIFY(panel->showsLiveLink());

    // The second row is trip 1, since trip 2 with its 300 s stands first.
    FleetRosterRow *live = panel->rosterRows().at(1);
    QTest::mouseClick(live, Qt::LeftButton);
    QCOMPARE(store.selectedTripID(), std::optional<qint64>(1));
    // The selection is immediate, but the track comes over the network and has to be waited for.
    QTRY_COMPARE(store.routeTripID(), std::optional<qint64>(1));
    QVERIFY(!m_service.receivedFor("GET", QStringLiteral("/api/trips/1/locations")).isEmpty());
    QVERIFY(live->isSelected());
    QVERIFY(!panel->rosterRows().at(0)->isSelected());
    QCOMPARE(m_livePageOpened, 0);
    QVERIFY(m_openedVehicles.isEmpty());

    // The rows follow the polls: the same row object keeps its trip, a new trip gets one.
    listTrips({liveTrip(1, 10), liveTrip(2, 20), liveTrip(3, 500)});
    QCoro::waitFor(store.refresh());
    QCOMPARE(rowIDs(*panel), (QList<qint64>{3, 1, 2}));
    // The same pointer proves that the row moved and was not rebuilt; a rebuild would also lose
    // state held by the widget.
    QCOMPARE(panel->rosterRows().at(1), live);
    QVERIFY(controlsWithoutName(panel.get()).isEmpty());
  }

  void oneTripGetsTheFocusCard() {
    listTrips({liveTrip(4, 12)});
    LiveTripStore store(m_network);
    QCoro::waitFor(store.refresh());
    auto panel = panelFor(store);
    Trip detail;
    detail.id = 4;
    detail.startLocation = QStringLiteral("Depot Nord");
    detail.destination = QStringLiteral("Baustelle Pasing");
    // Three maps with different keys: details and places go by trip id 4, the day's figures by
    // vehicle id 104. The card must look up the figures through the trip's vehicle.
    panel->setInputs(
        {{{4, detail}}, {{4, QStringLiteral("München")}}, {{104, FleetVehicleDayStats{3, 57}}}});
    QCOMPARE(panel->content(), DashboardUnterwegsPanel::Content::focus);
    FleetVehicleFocusView *card = panel->focusView();
    QVERIFY(card);
    QCOMPARE(panel->countText(), std::optional<QString>("1"));
    QVERIFY(!panel->showsLiveLink()); // the card offers it
    // The card gets this trip's entries: place, start and destination, the vehicle's day.
    QVERIFY(card->positionText().startsWith(QStringLiteral("München · ")));
    QCOMPARE(card->step(0)->value(), QStringLiteral("Depot Nord"));
    QCOMPARE(card->step(2)->value(), QStringLiteral("Baustelle Pasing"));
    QVERIFY(card->dayStatsText().startsWith(QStringLiteral("3 Fahrten · 57 km")));
    // The click reports vehicle 104 and not trip 4.
    card->vehicleButton()->click();
    card->livePageButton()->click();
    QCOMPARE(m_openedVehicles, QList<qint64>{104});
    QCOMPARE(m_livePageOpened, 1);

    // The next poll updates the same card.
    QCoro::waitFor(store.refresh());
    QCOMPARE(panel->focusView(), card);
  }

  // A failed poll after an answer keeps the trips and warns below them.
  void failedRefreshKeepsTheRows() {
    listTrips({liveTrip(1, 10), liveTrip(2, 20)});
    LiveTripStore store(m_network);
    QCoro::waitFor(store.refresh());
    auto panel = panelFor(store);
    // The same failure as before the first answer, but trips are already known now, so the rows
    // stay and the warning appears.
    m_service.scriptNext("GET", kTripsPath, fake::Response::raw(500, "kaputt"));
    QCoro::waitFor(store.refresh());
    QCOMPARE(rowIDs(*panel), (QList<qint64>{1, 2}));
    QVERIFY(!panel->refreshWarning()->parentWidget()->isHidden());
    QCOMPARE(panel->refreshWarning()->text(),
             QStringLiteral("Live-Daten konnten nicht aktualisiert werden."));
    QCOMPARE(panel->refreshWarning()->toolTip(), *store.errorMessage());
  }

  void manyTripsScroll() {
    QJsonArray trips;
    // Nine trips aged 10 to 90 s, more than fit into a panel 340 high.
    for (int id = 1; id <= 9; ++id)
      trips.append(liveTrip(id, 10 * id));
    listTrips(trips);
    LiveTripStore store(m_network);
    QCoro::waitFor(store.refresh());
    auto panel = panelFor(store);
    panel->resize(380, 340);
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    // A maximum above zero means that the rows are taller than the visible area. It settles only
    // after layout, hence the wait.
    QTRY_VERIFY(panel->rosterScrollArea()->verticalScrollBar()->maximum() > 0);
  }

  // ---- The page's operations row ------------------------------------------------------------

  // Before the first answer and with open trips the row has three parts; an empty road leaves
  // the map beside the action centre. Below 1060 the road stands above the map.
  void operationsRowFollowsTheRoadAndTheWidth() {
    listTrips({liveTrip(1, 10), liveTrip(2, 20)});
    LiveTripStore store(m_network);
    DashboardPage page(store, {});
    DashboardPageModel model;
    page.setModel(model);
    page.resize(1300, 900);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(!page.showsCompactOperationsRow());
    QVERIFY(page.unterwegsPanel()->isVisible());
    // The now band keeps its own height above the row (a layout once squeezed it to nothing).
    QVERIFY(page.nowBand()->height() >= page.nowBand()->sizeHint().height());

    QCoro::waitFor(store.refresh());
    // The map panel's parent is the row itself; the three frames compared below are read as
    // positions in it.
    QWidget *row = page.situationMapPanel()->parentWidget();
    auto frames = [&] {
      return QList<QRect>{page.unterwegsPanel()->geometry(), page.situationMapPanel()->geometry(),
                          page.operationsColumn()->geometry()};
    };
    // Takes the margins away around the row, so they add nothing to the widths set below.
    row->parentWidget()->layout()->setContentsMargins(0, 0, 0, 0);
    // The two sides of the limit: 1060 still puts road and map side by side, 1059 stacks them.
    for (int width : {1060, 1059}) {
      row->setFixedWidth(width);
      QTRY_COMPARE(row->width(), width);
      // Waits until the layout has followed the new width; the frames are read once after that, so
      // they belong together.
      QTRY_VERIFY(frames()[2].right() <= width);
      const QList<QRect> f = frames();
      if (width >= 1060) {
        QCOMPARE(f[0].top(), f[1].top()); // side by side
        QVERIFY(f[0].right() < f[1].left());
        QVERIFY(f[0].height() >= 340);
      } else {
        QVERIFY(f[0].bottom() < f[1].top()); // road above map
        QCOMPARE(f[1].height(), 200);
      }
    }

    // An empty road has to reach the page twice: through the store, which feeds the panel, and
    // through the model flag, which sets the row's arrangement.
    listTrips({});
    QCoro::waitFor(store.refresh());
    model.isRoadEmpty = true;
    page.setModel(model);
    QVERIFY(page.showsCompactOperationsRow());
    QTRY_VERIFY(page.unterwegsPanel()->isHidden());
    QTRY_VERIFY(page.situationMapPanel()->height() >= 240);
    QVERIFY(page.situationMapPanel()->geometry().right() < page.operationsColumn()->x());

    listTrips({liveTrip(1, 10)});
    QCoro::waitFor(store.refresh());
    model.isRoadEmpty = false;
    page.setModel(model);
    QTRY_VERIFY(page.unterwegsPanel()->isVisible());
    // One trip is back, so the panel returns with the focus card and not with the roster.
    QCOMPARE(page.unterwegsPanel()->content(), DashboardUnterwegsPanel::Content::focus);
  }
};

// Widgets need a full application object, unlike tests that check data alone.
QTEST_MAIN(DashboardOperationsTest)
#include "tst_dashboardoperations.moc"
