/*
 * Drives the live trips page against a fake HTTP service and looks at what it shows, requests and
 * selects. listTrips sets what the service answers, a LiveTripStore fetches that on refresh(), and
 * the view built on the store follows it into its header, rows, map and detail card. init() puts
 * service, settings and recorded callbacks back before each test. The store has to outlive its
 * view and is therefore created first. A shown view also polls on its own, which is why some
 * checks after a refresh wait with QTRY.
 */
#include "accounts.h"
#include "designkit/console.h"
#include "designkit/designtext.h"
#include "designkit/pageheader.h"
#include "dovid/livemap/fleetplacenamestore.h"
#include "dovid/livetripdata/livetripstore.h"
#include "dovid/livetrips/livetripdetailpanel.h"
#include "dovid/livetrips/livetriprows.h"
#include "dovid/livetrips/livetripsview.h"
#include "fakeservice.h"
#include "platform/reversegeocoder.h"
#include "routes.h"
#include "support/accessiblenames.h"
#include "support/accessibletexts.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace std::chrono_literals;

namespace {

const QString kTripsPath = QStringLiteral("/api/live-trips");
const QTimeZone kBerlin("Europe/Berlin");
const QDateTime kNow(QDate(2025, 3, 5), QTime(10, 0), kBerlin);

// One trip as the service sends it. The latitude is a QJsonValue so that a test can send null, and
// the vehicle id is 100 higher than the trip id, so taking one for the other shows up.
QJsonObject liveTrip(qint64 id, const QString &plate, const QString &driver,
                     QJsonValue latitude = 48.1, int age = 12) {
  // The start follows from the id: trip 1 left at 01:30, trip 2 at 02:30. The remainder by 10
  // keeps the hour at two digits, so trip 12 would start at 02:30 as well.
  return QJsonObject{
      {"trip_id", id},
      {"vehicle", QJsonObject{{"id", 100 + id},
                              {"name", QStringLiteral("Wagen %1").arg(id)},
                              {"license_plate", plate}}},
      {"driver_name", driver},
      {"started_at", QStringLiteral("2025-03-05 0%1:30:00").arg(id % 10)},
      {"status", "live"},
      {"location", QJsonObject{{"latitude", latitude}, {"longitude", 11.5}, {"age_seconds", age}}}};
}

// All texts drawn below a widget, for "is it shown" checks.
QStringList texts(const QWidget *root) {
  QCoreApplication::processEvents(); // widgets added to a shown page show one turn later
  QStringList result;
  // isVisibleTo asks whether a text would show if root did, so this also works for a view that was
  // never shown. Texts on hidden parts are left out, which the checks for absent lines rely on.
  for (const DesignText *text : root->findChildren<DesignText *>())
    if (text->isVisibleTo(root)) result << text->text();
  return result;
}

FleetFinishedTrip finished(qint64 id) {
  FleetFinishedTrip trip;
  trip.id = id;
  trip.vehicleName = QStringLiteral("Crafter %1").arg(id);
  trip.licensePlate = QStringLiteral("M-TK %1").arg(id);
  trip.driverName = QStringLiteral("Anna Müller");
  trip.timeText = QStringLiteral("08:00–09:00");
  return trip;
}

} // namespace

// Lets the enum be a column of test data. It has to stand outside the unnamed namespace and ahead
// of its first use in addColumn.
Q_DECLARE_METATYPE(FinishedTripsState)

class LiveTripsViewTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  // Used by every store and by the geocoder. Declared before m_geocoder, so it is destroyed after
  // it.
  QNetworkAccessManager m_network;
  std::unique_ptr<platform::HttpReverseGeocoder> m_geocoder;
  QList<FleetFinishedTrip> m_opened;
  int m_allTrips = 0;

  // Replaces the whole list but tells nobody: a store keeps its old trips until its next refresh.
  void listTrips(const QJsonArray &trips) {
    m_service.state("livetrips") = QJsonObject{{"live_trips", trips}};
  }
  qsizetype tripRequests() const { return m_service.receivedFor("GET", kTripsPath).size(); }

  LiveTripsViewInputs inputs(FleetFinishedTripsSummary finishedTrips = {}) {
    LiveTripsViewInputs in;
    in.finishedTrips = std::move(finishedTrips);
    in.onOpenTrip = [this](const FleetFinishedTrip &trip) { m_opened << trip; };
    in.onOpenAllTrips = [this] { ++m_allTrips; };
    in.clock = platform::DayClock(kBerlin, kNow);
    return in;
  }

  // A store that answered once with the listed trips.
  std::unique_ptr<LiveTripStore> loadedStore() {
    auto store = std::make_unique<LiveTripStore>(m_network);
    QCoro::waitFor(store->refresh());
    return store;
  }

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(fake::serveDemoFleet(m_service));
    m_geocoder = std::make_unique<platform::HttpReverseGeocoder>(
        QUrl(m_service.baseUrl() + QStringLiteral("/geocoding/reverse")), m_network);
    m_geocoder->setMinimumInterval(0ms);
  }

  void init() {
    // Trips 1 and 2 have a position 12 s old, trip 3 one of 400 s, which is stale. The letters ab
    // occur in the plate of 2 and the driver of 3, which the search test counts on.
    listTrips({liveTrip(1, "M-TK 1001", "Anna Müller"), liveTrip(2, "AB-CD 12", "Jonas Becker"),
               liveTrip(3, "M-TK 1003", "Abel Kurz", 48.2, 400)});
    QJsonObject tracks;
    for (int id = 1; id <= 3; ++id)
      tracks.insert(
          QString::number(id),
          QJsonArray{QJsonObject{{"sequence_no", 1}, {"latitude", 48.0}, {"longitude", 11.5}},
                     QJsonObject{{"sequence_no", 2}, {"latitude", 48.1}, {"longitude", 11.5}}});
    m_service.state("trips").insert("locations", tracks);
    m_service.clearReceived();
    m_opened.clear();
    m_allTrips = 0;
    // Stored settings outlive a view, so what one test leaves there must not reach the next.
    QSettings().clear();
  }

  // ---- Loading states -----------------------------------------------------------------

  void beforeTheFirstAnswer() {
    LiveTripStore store(m_network);
    // This view is not shown and so does not poll; the refreshes below are the only requests for
    // trips, and the scripted answer goes to the first.
    LiveTripsView view(store, nullptr, inputs());
    QVERIFY(!view.header()->isSummaryVisible());
    QVERIFY(texts(&view).contains(QStringLiteral("Live-Fahrten werden geladen …")));

    // Scripted for one request; the next one gets the normal list again. The page does not repeat
    // the body text but puts a 401 in its own words.
    m_service.scriptNext("GET", kTripsPath, fake::Response::error(401, "nein"));
    QCoro::waitFor(store.refresh());
    QVERIFY(!view.header()->isSummaryVisible());
    QVERIFY(texts(&view).contains(QStringLiteral("Live-Daten nicht erreichbar")));
    QVERIFY(texts(&view).contains(QStringLiteral("Der API-Schlüssel wurde nicht akzeptiert.")));

    // The first success switches to the loaded page.
    QCoro::waitFor(store.refresh());
    QVERIFY(texts(&view).contains(QStringLiteral("Live-System aktiv")));
  }

  void headerCountsTheTrips() {
    auto store = loadedStore();
    LiveTripsView view(*store, nullptr, inputs());
    // Of the ages 12, 12 and 400 s one is stale. That part of the summary disappears once no
    // position is stale, and a single vehicle takes the singular.
    QCOMPARE(view.header()->summaryText(),
             QStringLiteral("3 Fahrzeuge unterwegs  ·  1 Position veraltet"));
    listTrips({liveTrip(1, "M-TK 1001", "Anna Müller")});
    QCoro::waitFor(store->refresh());
    QCOMPARE(view.header()->summaryText(), QStringLiteral("1 Fahrzeug unterwegs"));
  }

  // ---- List, search, focus ------------------------------------------------------------

  void searchFiltersTheListOnly() {
    auto store = loadedStore();
    LiveTripsView view(*store, nullptr, inputs());
    view.resize(1200, 800);
    view.show();
    QCOMPARE(view.activeRows().size(), 3);
    // Found by type alone, so the clear button has to stay the first QToolButton in the view.
    auto *clear = view.findChild<QToolButton *>();
    QVERIFY(clear && clear->isHidden());

    QTest::keyClicks(view.searchField(), QStringLiteral("  ab "));
    QCOMPARE(view.activeRows().size(), 2); // the plate AB-CD 12 and the driver Abel
    QVERIFY(texts(&view).contains(QStringLiteral("2 / 3")));
    QVERIFY(!clear->isHidden());
    QCOMPARE(view.liveMap()->trips().size(), 3); // the map keeps every vehicle

    QTest::mouseClick(clear, Qt::LeftButton);
    QVERIFY(view.searchField()->text().isEmpty());
    QCOMPARE(view.activeRows().size(), 3);
    QVERIFY(clear->isHidden());

    // Blanks filter nothing, but they are text in the field, so the button to clear them shows.
    QTest::keyClicks(view.searchField(), QStringLiteral("   "));
    QCOMPARE(view.activeRows().size(), 3);
    QVERIFY(!clear->isHidden());

    view.searchField()->setText(QStringLiteral("xyz"));
    QVERIFY(view.activeRows().isEmpty());
    QVERIFY(texts(&view).contains(QStringLiteral("Keine passenden Fahrzeuge")));
  }

  void pickingAndClearingTheFocus() {
    auto store = loadedStore();
    LiveTripsView view(*store, nullptr, inputs());
    view.resize(1200, 800);
    view.show();
    // With three trips and no focus there is none to describe, so a hint takes the place of the
    // panel.
    QVERIFY(!view.detailPanel());
    QVERIFY(texts(&view).contains(QStringLiteral("Fahrt auswählen, um Details zu sehen.")));

    LiveActiveTripRow *row = view.activeRows().at(1);
    const qint64 picked = row->trip().tripID;
    // One click sets the focus in the view and the selection in the store; the detail card, the
    // map and the row marks must then agree on the same trip.
    QTest::mouseClick(row, Qt::LeftButton);
    QCOMPARE(view.focusTripID(), picked);
    QCOMPARE(store->selectedTripID(), picked);
    QCOMPARE(view.liveFocusTrigger(), 1);
    QVERIFY(view.detailPanel());
    QCOMPARE(view.detailPanel()->value(QStringLiteral("Fahrer")), row->trip().driverName.value());
    // The track arrives without waiting for a poll.
    QTRY_COMPARE(store->routeTripID(), picked);
    QCOMPARE(view.liveMap()->selectedTripID(), picked);
    QList<bool> selected;
    for (LiveActiveTripRow *r : view.activeRows())
      selected << r->isSelected();
    QCOMPARE(selected.count(true), 1);

    // Clearing the focus raises this number by exactly one. It is read after the pick, so whatever
    // the pick did to it does not matter here.
    const int identity = view.mapIdentity();
    QList<ConsoleHeadAction *> actions = view.findChildren<ConsoleHeadAction *>();
    QCOMPARE(actions.size(), 2); // on the map card and on the detail card
    QTest::mouseClick(actions.first(), Qt::LeftButton);
    QVERIFY(!view.focusTripID());
    QVERIFY(!store->selectedTripID());
    QCOMPARE(view.mapIdentity(), identity + 1);
    QVERIFY(!view.detailPanel());

    // The focused trip ends: the focus goes as by "Alle Fahrzeuge".
    view.focusTrip(store->liveTrips().at(0));
    // Trip 1, focused just now, is missing from this answer. Two others remain, so the focus must
    // go and there is no only trip to fall back on.
    listTrips({liveTrip(2, "AB-CD 12", "Jonas Becker"), liveTrip(3, "M-TK 1003", "Abel Kurz")});
    QCoro::waitFor(store->refresh()); // or the page's own poll, when it runs just now
    QTRY_VERIFY(!view.focusTripID());
  }

  void theOnlyTripShowsItsDetailsWithoutFocus() {
    listTrips({liveTrip(1, "M-TK 1001", " ")});
    auto store = loadedStore();
    LiveTripsView view(*store, nullptr, inputs());
    view.resize(1200, 800);
    view.show();
    QVERIFY(view.detailPanel());
    QCOMPARE(view.detailPanel()->value(QStringLiteral("Fahrer")),
             QStringLiteral("Fahrer unbekannt"));
    QCOMPARE(view.detailPanel()->value(QStringLiteral("Start")), QStringLiteral("01:30"));
    // Neither the service's answer nor inputs() says anything about a beacon or a route, so both
    // lines show a fallback instead of staying empty.
    QCOMPARE(view.detailPanel()->value(QStringLiteral("Beacon")),
             QStringLiteral("Beacon-Status unbekannt"));
    QCOMPARE(view.detailPanel()->value(QStringLiteral("Strecke")), QStringLiteral("—"));
    // Marked without a focus, because it is the trip on display. There are no other vehicles to go
    // back to either, so neither card offers its action.
    QVERIFY(view.activeRows().first()->isSelected());
    QVERIFY(view.findChildren<ConsoleHeadAction *>().isEmpty());
    // With a single trip "Alle Fahrzeuge" keeps the store's selection.
    view.focusTrip(store->liveTrips().first());
    view.clearFocus();
    QCOMPARE(store->selectedTripID(), 1);
  }

  // Return and Space pick an active trip's row as a click does.
  void keysPickATripRow_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Space") << int(Qt::Key_Space);
  }

  void keysPickATripRow() {
    QFETCH(int, key);
    auto store = loadedStore();
    LiveTripsView view(*store, nullptr, inputs());
    view.resize(1200, 800);
    view.show();
    LiveActiveTripRow *row = view.activeRows().at(1);
    const qint64 picked = row->trip().tripID;
    // Sent to the row itself, so this tests how the row handles keys and not how the keyboard
    // focus gets there.
    QTest::keyClick(row, Qt::Key(key));
    QCOMPARE(view.focusTripID(), picked);
  }

  // The detail panel and the rows are painted; what they show reaches a reader all the same.
  void detailAndRowsReachAReader() {
    listTrips({liveTrip(1, "M-TK 1001", " ")});
    auto store = loadedStore();
    LiveTripsView view(*store, nullptr, inputs());
    view.resize(1200, 800);
    view.show();
    QVERIFY(view.detailPanel());
    QTRY_VERIFY(view.detailPanel()->isVisible());
    for (const QString &text :
         {QStringLiteral("Fahrer: Fahrer unbekannt"), QStringLiteral("Start: 01:30"),
          QStringLiteral("Dauer: "), QStringLiteral("GPS: "), QStringLiteral("Tempo: "),
          QStringLiteral("Beacon: Beacon-Status unbekannt"), QStringLiteral("Strecke: —")})
      QVERIFY2(accessibleTextsContain(view.detailPanel(), text), qPrintable(text));
    LiveActiveTripRow *row = view.activeRows().first();
    QVERIFY(accessibleTextsContain(row, QStringLiteral("M-TK 1001")));
    QVERIFY(accessibleTextsContain(row, QStringLiteral("Fahrer unbekannt")));
    QVERIFY(accessibleTextsContain(row, row->detailText()));
  }

  void placeNamesReachTheRows() {
    auto store = loadedStore();
    FleetPlaceNameStore places(*m_geocoder);
    LiveTripsView view(*store, &places, inputs());
    // The lookup runs in the background, and building the view is enough to start it. Names are
    // found by trip id: 1 here, where the vehicle has 101.
    QTRY_VERIFY(places.placeName(1).has_value());
    const QString name = *places.placeName(1);
    QString detail;
    for (LiveActiveTripRow *row : view.activeRows())
      if (row->trip().tripID == 1) detail = row->detailText();
    QCOMPARE(detail, QStringLiteral("Live · ") + name + QStringLiteral(" · vor 12 s"));
  }

  // ---- Feed state ---------------------------------------------------------------------

  void failureAfterSuccessKeepsTheList() {
    auto store = loadedStore();
    LiveTripsView view(*store, nullptr, inputs());
    view.resize(1200, 800);
    view.show();
    // Answers one request with an error, whichever comes first; the refresh further down succeeds
    // again.
    m_service.scriptNext("GET", kTripsPath, fake::Response::raw(500, "kaputt"));
    QCoro::waitFor(store->refresh()); // or the page's own poll takes the answer
    QTRY_VERIFY(
        texts(&view).contains(QStringLiteral("Live-Daten konnten nicht aktualisiert werden.")));
    QCOMPARE(view.activeRows().size(), 3);
    // The old list stays, but nothing claims it is live or current.
    QVERIFY(!texts(&view).contains(QStringLiteral("Live-System aktiv")));
    QVERIFY(texts(&view).contains(QStringLiteral("Live-Daten nicht verfügbar")));
    QVERIFY(texts(&view).contains(QStringLiteral("Serverfehler 500.")));
    QVERIFY2(view.checkLineText().endsWith(QStringLiteral("GPS nicht verfügbar")),
             qPrintable(view.checkLineText()));
    // The header counts the list the page still shows, as its card and map do; the status line
    // above says that it is not current.
    QVERIFY2(view.header()->summaryText().startsWith(QStringLiteral("3 Fahrzeuge unterwegs")),
             qPrintable(view.header()->summaryText()));
    QVERIFY(texts(&view).contains(QStringLiteral("3 unterwegs")));
    bool tooltip = false;
    for (QWidget *widget : view.findChildren<QWidget *>())
      tooltip = tooltip || (widget->isVisible() && widget->toolTip() == "Serverfehler 500.");
    QVERIFY(tooltip);
    QCoro::waitFor(store->refresh());
    QTRY_VERIFY(
        !texts(&view).contains(QStringLiteral("Live-Daten konnten nicht aktualisiert werden.")));
    QVERIFY(texts(&view).contains(QStringLiteral("Live-System aktiv")));
    QVERIFY(!view.checkLineText().contains(QStringLiteral("GPS nicht verfügbar")));
  }

  void checkLineRunsOnWithTheClock() {
    LiveTripStore store(m_network);
    QDateTime now = kNow;
    // Gives the store the same moment as the view's clock, so the age of the refresh is exactly 0
    // s: kNow minus kNow.
    store.setClock([&now] { return now; });
    QCoro::waitFor(store.refresh());
    LiveTripsViewInputs in = inputs();
    LiveTripsView view(store, nullptr, in);
    QVERIFY(view.checkLineText().startsWith(
        QStringLiteral("Prüfung alle 10 s · Zuletzt aktualisiert vor 0 s")));
  }

  void pollsWhileShown() {
    auto store = loadedStore();
    // At 100 ms the wait of 250 ms below has room for two polls, so a count of 0 means that an
    // unshown view does not poll.
    store->setPollInterval(100ms);
    m_service.clearReceived();
    auto view = std::make_unique<LiveTripsView>(*store, nullptr, inputs());
    QTest::qWait(250);
    QCOMPARE(tripRequests(), 0); // built, not shown
    view->show();
    // The first request may come from showing the page; the second shows that polling repeats.
    QTRY_VERIFY(tripRequests() >= 2);
    view->hide();
    // A request under way when the page hides may still finish. The count is taken after it, and
    // the following 300 ms, three intervals, must add nothing.
    QTRY_VERIFY(!store->isLoading());
    qsizetype after = tripRequests();
    QTest::qWait(300);
    QCOMPARE(tripRequests(), after);

    // Closing the page in the middle of a refresh stops it without a message.
    view->show();
    // The error is held back for 300 ms, which leaves time to destroy the view while the store is
    // loading.
    m_service.scriptNext("GET", kTripsPath, [] {
      fake::Response slow = fake::Response::raw(500, "x");
      slow.delayMs = 300;
      return slow;
    }());
    QTRY_VERIFY(store->isLoading());
    view.reset();
    QTRY_VERIFY(!store->isLoading());
    // Longer than the 300 ms delay, so an error that was still coming would have set the message
    // by now.
    QTest::qWait(400);
    QVERIFY(!store->errorMessage());
  }

  void refreshByHandRunsOnce() {
    auto store = loadedStore();
    LiveTripsView view(*store, nullptr, inputs());
    m_service.clearReceived();
    m_service.scriptNext("GET", kTripsPath, [] {
      fake::Response slow = fake::Response::json(200, QJsonObject{{"live_trips", QJsonArray{}}});
      slow.delayMs = 200;
      return slow;
    }());
    view.refreshByHand();
    QVERIFY(view.isManualRefreshing());
    view.refreshByHand();
    QTRY_VERIFY(!view.isManualRefreshing());
    // The second call was dropped, not queued. The view is not shown, so no poll adds to the
    // count.
    QCOMPARE(tripRequests(), 1);
  }

  // ---- Nothing under way --------------------------------------------------------------

  void idleLayoutShowsTodaysTrips_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("today");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("meta");
    // Seven trips are cut to five rows, and the count beside them must match the rows, not the
    // trips handed in.
    QTest::newRow("seven today") << 7 << true << 5 << "5 Fahrten";
    QTest::newRow("one today") << 1 << true << 1 << "1 Fahrt";
    // Trips of another day leave the card without rows, and a line about the last finished trip
    // takes over.
    QTest::newRow("not today") << 2 << false << 0 << "";
  }
  void idleLayoutShowsTodaysTrips() {
    QFETCH(int, count);
    QFETCH(bool, today);
    QFETCH(int, rows);
    QFETCH(QString, meta);
    listTrips({});
    auto store = loadedStore();
    FleetFinishedTripsSummary summary;
    for (int i = 0; i < count; ++i)
      summary.trips << finished(10 + i);
    summary.isToday = today;
    summary.lastFinishedAt = kNow.addDays(-1);
    summary.state = FinishedTripsState::loaded;
    LiveTripsView view(*store, nullptr, inputs(summary));
    view.resize(1200, 800);
    view.show();
    const QStringList shown = texts(&view);
    QVERIFY(shown.contains(QStringLiteral("Live-System bereit")));
    QVERIFY(shown.contains(QStringLiteral("Keine Fahrt aktiv")));
    const QList<LiveFinishedTripRow *> finishedRows = view.findChildren<LiveFinishedTripRow *>();
    QCOMPARE(finishedRows.size(), rows);
    for (int i = 0; i < rows; ++i)
      QCOMPARE(finishedRows.at(i)->showsDivider(), i > 0);
    if (!meta.isEmpty()) QVERIFY(shown.contains(meta));
    if (rows == 0) {
      QVERIFY(shown.contains(QStringLiteral("Heute noch keine Fahrt abgeschlossen")));
      QVERIFY(std::any_of(shown.begin(), shown.end(), [](const QString &text) {
        return text.startsWith(QStringLiteral("Letzte Fahrt endete gestern um "));
      }));
    } else {
      // The first row is the first trip handed in, id 10, so the cut to five keeps the front of
      // the list.
      QTest::mouseClick(finishedRows.first(), Qt::LeftButton);
      QCOMPARE(m_opened.size(), 1);
      QCOMPARE(m_opened.first().id, 10);
    }
  }

  void emptyStateWithoutAnyTripHasOneLine() {
    listTrips({});
    auto store = loadedStore();
    // Without lastFinishedAt there is no time to name, so the second line must be missing
    // altogether.
    FleetFinishedTripsSummary none;
    none.state = FinishedTripsState::loaded;
    LiveTripsView view(*store, nullptr, inputs(none));
    view.resize(1200, 800);
    view.show();
    const QStringList shown = texts(&view);
    QVERIFY(shown.contains(QStringLiteral("Heute noch keine Fahrt abgeschlossen")));
    QVERIFY(std::none_of(shown.begin(), shown.end(), [](const QString &text) {
      return text.startsWith(QStringLiteral("Letzte Fahrt"));
    }));
  }

  // Before the window's trips answer, or when they failed, the card does not claim that no
  // trip ended today; once they answer, it follows.
  void finishedCardWaitsForTheWindowsTrips_data() {
    QTest::addColumn<FinishedTripsState>("state");
    QTest::addColumn<QString>("line");
    QTest::newRow("not answered yet")
        << FinishedTripsState::loading << QStringLiteral("Fahrten werden geladen …");
    QTest::newRow("failed") << FinishedTripsState::failed
                            << QStringLiteral("Die Fahrten konnten nicht geladen werden.");
  }
  void finishedCardWaitsForTheWindowsTrips() {
    QFETCH(FinishedTripsState, state);
    QFETCH(QString, line);
    listTrips({});
    auto store = loadedStore();
    FleetFinishedTripsSummary summary;
    // Set although no text may use it: until the state is loaded, the line about the last trip has
    // to stay away even when its time is known.
    summary.lastFinishedAt = kNow.addDays(-1);
    // A failure after an earlier answer: what is listed may be stale, so it is not shown.
    if (state == FinishedTripsState::failed) {
      summary.trips << finished(10);
      summary.isToday = true;
    }
    summary.state = state;
    LiveTripsView view(*store, nullptr, inputs(summary));
    view.resize(1200, 800);
    view.show();
    QStringList shown = texts(&view);
    QVERIFY(shown.contains(line));
    QVERIFY(!shown.contains(QStringLiteral("Heute noch keine Fahrt abgeschlossen")));
    QVERIFY(std::none_of(shown.begin(), shown.end(), [](const QString &text) {
      return text.startsWith(QStringLiteral("Letzte Fahrt"));
    }));
    QVERIFY(view.findChildren<LiveFinishedTripRow *>().isEmpty());

    FleetFinishedTripsSummary answered;
    answered.state = FinishedTripsState::loaded;
    // Replaces the data of a view already on screen, so the card must go from loading or failed to
    // loaded without a new view.
    view.setWindowData({}, answered, std::nullopt);
    shown = texts(&view);
    QVERIFY(!shown.contains(line));
    QVERIFY(shown.contains(QStringLiteral("Heute noch keine Fahrt abgeschlossen")));
  }

  void waitingTripsShowTheOverlay() {
    // Both trips have the status live, yet neither has a usable position: one sends null, the
    // other 95, outside the range of latitudes. That alone makes them waiting, and without any
    // point there is no map.
    listTrips({liveTrip(1, "M-TK 1", "A", QJsonValue::Null), liveTrip(2, "M-TK 2", "B", 95.0)});
    auto store = loadedStore();
    LiveTripsView view(*store, nullptr, inputs());
    view.resize(1200, 800);
    view.show();
    QVERIFY(!view.liveMap());
    const QStringList shown = texts(&view);
    QVERIFY(shown.contains(QStringLiteral("GPS wird initialisiert")));
    QVERIFY(shown.contains(QStringLiteral("2 Fahrten warten auf die erste Position")));
  }

  void allTripsAndNames() {
    auto store = loadedStore();
    LiveTripsView view(*store, nullptr, inputs());
    view.resize(1200, 800);
    view.show();
    // The focus brings up the detail card and its action, so the check for names covers these
    // controls too.
    view.focusTrip(store->liveTrips().first());
    QCOMPARE(controlsWithoutName(&view), QStringList());
    // The action is found by its title; the count of 1 also shows that a single control carries it
    // and fires once.
    for (TelmokarTextAction *action : view.findChildren<TelmokarTextAction *>())
      if (action->title() == QStringLiteral("Alle Fahrten"))
        QTest::mouseClick(action, Qt::LeftButton);
    QCOMPARE(m_allTrips, 1);
  }
};

// Widgets need a QApplication, which this macro starts, unlike the guiless one. A machine without
// a display therefore needs a platform plugin such as offscreen.
QTEST_MAIN(LiveTripsViewTest)
#include "tst_livetripsview.moc"
