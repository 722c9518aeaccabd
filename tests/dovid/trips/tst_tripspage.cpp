/*
 * Drives the trips page, its detail page, the finish sheet, the damage photo view and the map card
 * as real widgets against a fake service. Before each test init() restores three seeded trips; a
 * test then queues special answers with scriptNext, shows a widget and waits for its signal before
 * looking at it. Answers can be delayed or held back to observe states in between and replies that
 * come too late. Spies are created before the action they watch, because a signal sent earlier
 * would be missed. One network manager is shared by all tests, including what its file loader
 * remembers.
 */
#include "accounts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/fieldmessage.h"
#include "designkit/fleetsearchfield.h"
#include "designkit/pageheader.h"
#include "dovid/importexport/drivinglogexportflow.h"
#include "dovid/pictureactor.h"
#include "dovid/trips/finishtripsheet.h"
#include "dovid/trips/tripdamagecard.h"
#include "dovid/trips/tripdetailpage.h"
#include "dovid/trips/triplist.h"
#include "dovid/trips/tripmapcard.h"
#include "dovid/trips/tripsview.h"
#include "fakeservice.h"
#include "platform/appnotifications.h"
#include "platform/authenticatedfiles.h"
#include "platform/map/mapview.h"
#include "platform/privatetemp.h"
#include "routes.h"
#include "support/accessiblenames.h"
#include "support/accessibletexts.h"
#include "support/jpegfixture.h"
#include "support/modaldialogstep.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {

// The JSON of one trip as the service lists it. A finished trip drives 48042 - 48000 = 42 km, the
// figure behind the distances expected below.
QJsonObject tripJson(qint64 id, const QString &vehicle, const QString &driver, bool finished) {
  QJsonObject trip{{"id", id},
                   {"vehicle_id", 101},
                   {"driver_name", driver},
                   {"start_mileage", 48000},
                   {"passengers", 1},
                   {"started_at", "2025-03-05 08:00:00"},
                   {"damage_reported", false},
                   {"vehicle_name", vehicle},
                   {"license_plate", "M-TK 1001"},
                   {"start_location", "Marienplatz 8, 80331 München"},
                   {"destination", "Lichtenbergstraße 8, 85748 Garching bei München"}};
  // A running trip lacks both keys altogether instead of carrying null or an empty text.
  if (finished) {
    trip.insert("end_mileage", 48042);
    trip.insert("finished_at", "2025-03-05 09:10:00");
  }
  return trip;
}

// The order matters: tests reach the running trip 2 as row 1 and the finished trips 1 and 3 as
// rows 0 and 2. The search tests rely on the driver names being different.
QJsonArray seededTrips() {
  return {tripJson(1, "Crafter", "Anna Müller", true), tripJson(2, "ID.4", "Jonas Becker", false),
          tripJson(3, "Sprinter", "Leonie Schröder", true)};
}

// The sequence number also sets the minute of the time: point 1 is recorded at 07:11, point 3 at
// 07:13. Numbers from 0 to 49 give a valid two-digit minute.
QJsonObject point(int sequence, double latitude, double longitude) {
  return {{"sequence_no", sequence},
          {"latitude", latitude},
          {"longitude", longitude},
          {"recorded_at", QStringLiteral("2025-03-05T07:%1:00Z").arg(10 + sequence)}};
}

// Works on its own copy of the response, so it can wrap a freshly made one directly inside a
// scriptNext call.
fake::Response delayed(fake::Response response, int delayMs) {
  response.delayMs = delayMs;
  return response;
}

} // namespace

class TripsPageTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  QNetworkAccessManager m_network;
  // Stands in for the search text the page's owner would hold. controls() reads and writes it
  // through two functions, so a test can set it beforehand and the header can change it.
  QString m_search;

  // The functions capture `this` and read m_search at the time of the call, so a later change of
  // the text is seen without building new controls.
  FleetHeaderControls controls() {
    FleetHeaderControls value;
    value.searchText = {[this] { return m_search; }, [this](const QString &t) { m_search = t; }};
    return value;
  }

  // The card of a damage with a photo, whose photo the service answers with `photo`, or with 404
  // without one.
  std::unique_ptr<TripDamageCard> damageCard(qint64 id, std::optional<QByteArray> photo) {
    // The answer is queued before the card exists, so it is ready whenever the view asks for the
    // photo. It answers one request; a second card needs its own.
    m_service.scriptNext("GET", QStringLiteral("/api/damages/%1/photo").arg(id),
                         photo ? fake::Response::raw(200, *photo, "image/jpeg")
                               : fake::Response::error(404, QStringLiteral("fehlt")));
    TripDamage damage;
    damage.id = id;
    damage.damageType = QStringLiteral("exterior");
    damage.description = QStringLiteral("Kratzer an der Tür");
    damage.photoPath = QStringLiteral("/uploads/damage.jpg");
    damage.status = QStringLiteral("open");
    auto made = std::make_unique<TripDamageCard>(damage);
    // Set before the caller shows the card, since the tests expect the photo to load from show()
    // on.
    made->photoView()->setNetworkAccess(&m_network);
    return made;
  }

  // Returns a page whose first load has ended, whether it went well or not, or nullptr after five
  // seconds. Callers check the pointer themselves, because QVERIFY returns without a value and
  // cannot be used in a function that returns one.
  std::unique_ptr<TripsView> shownPage(QString initialSearch = {},
                                       std::optional<qint64> initialTrip = {},
                                       bool withHeader = true) {
    // Without header controls the page builds no header and offers its actions in a toolbar
    // instead.
    auto page = std::make_unique<TripsView>(initialSearch,
                                            withHeader ? std::optional(controls()) : std::nullopt,
                                            initialTrip, m_network);
    page->resize(1300, 800);
    // The spy has to exist before show(), which starts the first load.
    QSignalSpy ended(page.get(), &TripsView::operationEnded);
    page->show();
    if (!ended.wait(5000)) return nullptr;
    return page;
  }

private Q_SLOTS:
  // Runs once. The demo fleet gives the service its vehicles and other data; init() then replaces
  // the trips and damages.
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(fake::serveDemoFleet(m_service));
  }

  // Runs before each test function and each data row. Assigning the whole "trips" object also
  // removes the "locations" the map tests insert, and clearing the received requests lets a test
  // count its own from zero.
  void init() {
    m_service.state("trips") = QJsonObject{{"trips", seededTrips()}};
    m_service.state("damages") = QJsonObject{{"damages", QJsonArray{}}};
    m_service.clearReceived();
    m_search.clear();
  }

  // ---- List ---------------------------------------------------------------------------

  void listShowsTheLoadedTrips() {
    auto page = shownPage();
    QVERIFY(page);
    QCOMPARE(page->listArea()->shown(), TripListArea::Shown::table);
    QCOMPARE(page->listArea()->rows().size(), 3);
    QCOMPARE(page->footerText(), QStringLiteral("3 Fahrten geladen · neueste zuerst"));
    // Two finished trips of 42 km make 84 km. The running trip adds no distance but is one of the
    // three.
    QCOMPARE(page->metaText(), QStringLiteral("84 km · letzte 3 Fahrten"));
    QCOMPARE(page->headerSummary().size(), 2);
    // The second summary entry counts the running trips, here trip 2. Its row is also the one that
    // offers "Beenden", while the finished trip in row 0 has no such action.
    QCOMPARE(page->headerSummary().at(1).count, 1);
    QVERIFY(page->listArea()->rows().at(1)->finishAction());
    QVERIFY(!page->listArea()->rows().at(0)->finishAction());
    QVERIFY2(controlsWithoutName(page.get()).isEmpty(),
             qPrintable(controlsWithoutName(page.get()).join(", ")));
  }

  // A second click on the active chip returns to all trips. The first chip stands for all, so
  // clicking it while nothing is filtered changes nothing.
  void chipsToggleBackToAll() {
    auto page = shownPage();
    QVERIFY(page);
    TripFilterChip *running = page->chips().at(1);
    QCOMPARE(running->accessibleName(), QStringLiteral("Unterwegs, 1"));
    running->click();
    QCOMPARE(page->store()->filter(), TripFilter::active);
    QCOMPARE(page->listArea()->rows().size(), 1);
    QCOMPARE(page->footerText(),
             QStringLiteral("1 von 3 Fahrten geladen angezeigt · neueste zuerst"));
    running->click();
    QCOMPARE(page->store()->filter(), TripFilter::all);
    page->chips().at(0)->click();
    QCOMPARE(page->store()->filter(), TripFilter::all);
  }

  // A search handed over at the start takes precedence over the header's text and is shown as a
  // chip. resetSearch() drops it and falls back to what the header holds, "Crafter", not to an
  // empty search.
  void initialSearchShowsChipUntilReset() {
    m_search = QStringLiteral("Crafter");
    auto page = shownPage(QStringLiteral("Schröder"));
    QVERIFY(page);
    QCOMPARE(page->store()->searchText(), QStringLiteral("Schröder"));
    QVERIFY(page->showsSearchChip());
    QCOMPARE(page->searchChipText(), QStringLiteral("Suche: „Schröder“"));
    QCOMPARE(page->listArea()->rows().size(), 1);
    page->resetSearch();
    QCOMPARE(page->store()->searchText(), QStringLiteral("Crafter"));
    QVERIFY(!page->showsSearchChip());
    // Typing in the header filters at once and shows no chip.
    page->header()->searchField()->lineEdit()->setText(QStringLiteral("Becker"));
    QCOMPARE(page->listArea()->rows().size(), 1);
    // "Becker" is the driver of trip 2, so the text typed in the header has replaced both earlier
    // searches.
    QCOMPARE(page->listArea()->rows().first()->trip().id, 2);
  }

  void failedFirstLoadSaysSo() {
    m_service.scriptNext("GET", "/api/trips", fake::Response::error(500, "Wartung läuft"));
    auto page = shownPage();
    QVERIFY(page);
    QCOMPARE(page->listArea()->shown(), TripListArea::Shown::failure);
    QVERIFY(page->headerSummary().isEmpty()); // no list, so no count
    // A failed reload with trips loaded keeps the table.
    m_service.scriptNext("GET", "/api/trips", fake::Response::error(500, "Wartung läuft"));
    // This reload also fails while no trips have ever arrived, so the failure stays. The reload
    // after it succeeds and brings the table, and only then is there a list for the last failure
    // to keep.
    QSignalSpy ended(page.get(), &TripsView::operationEnded);
    page->refresh();
    QVERIFY(ended.wait(5000));
    QCOMPARE(page->listArea()->shown(), TripListArea::Shown::failure);
    page->refresh();
    QVERIFY(ended.wait(5000));
    QCOMPARE(page->listArea()->shown(), TripListArea::Shown::table);
    // Now three trips are loaded. The same error that filled the page before leaves the table
    // standing.
    m_service.scriptNext("GET", "/api/trips", fake::Response::error(500, "Wartung läuft"));
    page->refresh();
    QVERIFY(ended.wait(5000));
    QCOMPARE(page->listArea()->shown(), TripListArea::Shown::table);
  }

  // A first load that fails, for the trips or for the vehicles, shows "Fahrten nicht erreichbar"
  // with the store's message, and no chip counts trips it does not have.
  void failedListIsBlamedOnItsOwnLoad_data() {
    // The rows cross the two requests of a load with two kinds of failure: an error status, and a
    // 200 whose body cannot be read. An error text sent as JSON is shown as it is, while a 500
    // with an unreadable body becomes "Serverfehler 500.".
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::newRow("trips fail") << "/api/trips" << 500 << QByteArray(R"({"error":"Wartung"})")
                                << "Fahrten nicht erreichbar"
                                << "Wartung";
    QTest::newRow("trips garbage")
        << "/api/trips" << 200 << QByteArray("<html>") << "Fahrten nicht erreichbar"
        << "Die Fahrtdaten konnten nicht gelesen werden.";
    QTest::newRow("vehicles fail")
        << "/api/vehicles" << 500 << QByteArray("kaputt") << "Fahrten nicht erreichbar"
        << "Serverfehler 500.";
    QTest::newRow("vehicles garbage")
        << "/api/vehicles" << 200 << QByteArray("<html>") << "Fahrten nicht erreichbar"
        << "Die Fahrtdaten konnten nicht gelesen werden.";
  }
  void failedListIsBlamedOnItsOwnLoad() {
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, title);
    QFETCH(QString, message);
    m_service.scriptNext("GET", path, fake::Response::raw(status, body));
    auto page = shownPage();
    QVERIFY(page);
    QCOMPARE(page->listArea()->shown(), TripListArea::Shown::failure);
    // Collects the texts anew on each call, because QTRY_VERIFY2 repeats the check until the
    // failure view is filled. isHidden() looks at the widget's own flag, not at whether its
    // parents are visible.
    auto drawn = [&] {
      QStringList texts;
      for (const DesignText *text : page->listArea()->findChildren<DesignText *>())
        if (!text->isHidden()) texts << text->text();
      return texts;
    };
    QTRY_VERIFY2(drawn().contains(title), qPrintable(drawn().join(" | ")));
    QVERIFY2(drawn().contains(message), qPrintable(drawn().join(" | ")));
    // The count is unset rather than 0: no list was loaded, and 0 would claim that there are no
    // trips.
    for (TripFilterChip *chip : page->chips())
      QCOMPARE(chip->count(), std::nullopt);
  }

  // A vehicle list that fails after a good load drops the trips that came with it: the table
  // keeps the trips of the earlier load, the message stays off the page, and the logbook keeps
  // the vehicles it had.
  void failedVehiclesKeepTheEarlierTrips_data() {
    // An empty body with status 200 is no vehicle list either and has to be treated like the other
    // two failures.
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("500") << 500 << QByteArray("kaputt");
    QTest::newRow("garbage") << 200 << QByteArray("<html>");
    QTest::newRow("empty") << 200 << QByteArray();
  }
  void failedVehiclesKeepTheEarlierTrips() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    auto page = shownPage();
    QVERIFY(page);
    QCOMPARE(page->listArea()->shown(), TripListArea::Shown::table);
    QCOMPARE(page->listArea()->rows().size(), 3);
    // The server now has one trip. If the page took over the trips of the failed load it would
    // show one row, so three rows below prove that the earlier list is still in use.
    m_service.state("trips") = QJsonObject{{"trips", QJsonArray{seededTrips().at(0)}}};
    m_service.scriptNext("GET", "/api/vehicles",
                         fake::Response::raw(status, body, "application/json"));
    QSignalSpy ended(page.get(), &TripsView::operationEnded);
    page->refresh();
    QVERIFY(ended.wait(5000));
    // The store does hold an error here. The loop at the end makes sure that no text on the page
    // repeats it.
    QVERIFY(page->store()->errorMessage());
    QCOMPARE(page->listArea()->shown(), TripListArea::Shown::table);
    QCOMPARE(page->listArea()->rows().size(), 3);
    QCOMPARE(page->chips().at(0)->count(), std::optional<int>(3));
    // The export needs a vehicle, so an enabled button shows that the vehicles of the first load
    // were kept.
    QVERIFY(page->drivingLogButton()->isEnabled());
    for (const DesignText *text : page->findChildren<DesignText *>())
      QVERIFY2(text->isHidden() || text->text() != *page->store()->errorMessage(),
               qPrintable(text->text()));
  }

  // Without a header there must still be a way to reload, and the toolbar's controls need
  // accessible names like the header's.
  void withoutHeaderTheToolbarRefreshes() {
    auto page = shownPage({}, {}, false);
    QVERIFY(page);
    QVERIFY(!page->header());
    QVERIFY(page->toolbarRefresh());
    QVERIFY2(controlsWithoutName(page.get()).isEmpty(),
             qPrintable(controlsWithoutName(page.get()).join(", ")));
  }

  // The export is reachable from the header or from the toolbar, depending on how the page was
  // built; both have to lead to the same sheet. The last row covers a page whose vehicles never
  // loaded.
  void logbookExportNeedsAVehicle_data() {
    QTest::addColumn<bool>("withHeader");
    QTest::addColumn<bool>("vehiclesLoad");
    QTest::newRow("header button") << true << true;
    QTest::newRow("toolbar action") << false << true;
    QTest::newRow("no vehicles loaded") << true << false;
  }

  // drivingLogButton() returns the button of whichever place is in use. Without vehicles it is
  // still there and named but disabled, and the test ends at that point.
  void logbookExportNeedsAVehicle() {
    QFETCH(bool, withHeader);
    QFETCH(bool, vehiclesLoad);
    if (!vehiclesLoad)
      m_service.scriptNext("GET", "/api/vehicles", fake::Response::error(500, "Wartung läuft"));
    auto page = shownPage({}, {}, withHeader);
    QVERIFY(page);
    QAbstractButton *button = page->drivingLogButton();
    QVERIFY(button);
    QCOMPARE(button->accessibleName(), QStringLiteral("Fahrtenbuch exportieren"));
    QCOMPARE(button->isEnabled(), vehiclesLoad);
    if (!vehiclesLoad) return;
    button->click();
    DrivingLogExportSheet *sheet = page->drivingLogExport()->exportSheet();
    QVERIFY(sheet);
    QVERIFY(sheet->isVisible());
    // The picker has one entry more than there are vehicles.
    QCOMPARE(sheet->vehiclePicker()->count(), page->store()->vehicles().size() + 1);
    sheet->cancelButton()->click();
    // Cancelling is not required to finish within the click, so the closed state is waited for.
    QTRY_VERIFY(!page->drivingLogExport()->isShowingDrivingLogExport());
  }

  // ---- Detail -------------------------------------------------------------------------

  void deepLinkOpensDetailOnce() {
    // The trip to open is passed at construction, before the list is there, and is resolved once
    // the load has ended.
    auto page = shownPage({}, 3);
    QVERIFY(page);
    QVERIFY(page->showsDetail());
    QCOMPARE(page->detailPage()->trip()->id, 3);
    QVERIFY(page->detailPage()->deleteButton()->isVisibleTo(page->detailPage()));
    // The damages come with their own request, which can still be running after operationEnded.
    // Without this wait the text for an empty list might not be there yet.
    QVERIFY(QTest::qWaitFor([&] { return !page->store()->isLoadingDamages(); }, 5000));
    QCOMPARE(page->detailPage()->damagesText(),
             QStringLiteral("Keine Schadenmeldungen vorhanden."));
    QVERIFY2(controlsWithoutName(page.get()).isEmpty(),
             qPrintable(controlsWithoutName(page.get()).join(", ")));

    // An id that is not in the list opens nothing, and the page stays on the table.
    auto unknown = shownPage({}, 99);
    QVERIFY(unknown);
    QVERIFY(!unknown->showsDetail());
  }

  // A selected trip that a reload no longer has: the detail page shows only its empty state,
  // nothing of the trip; the page's own refresh then clears the selection and the list is back.
  void vanishedTripShowsOnlyTheEmptyDetail() {
    auto page = shownPage({}, 3);
    QVERIFY(page);
    QVERIFY(page->showsDetail());
    TripDetailPage *detail = page->detailPage();
    m_service.state("trips") =
        QJsonObject{{"trips", QJsonArray{tripJson(1, "Crafter", "Anna Müller", true),
                                         tripJson(2, "ID.4", "Jonas Becker", false)}}};
    // Reloads through the store directly instead of page->refresh(), because the page's own
    // refresh would clear the selection and skip the state under test. waitFor runs the event loop
    // until the load is done.
    QCoro::waitFor(page->store()->load());
    QVERIFY(page->showsDetail());
    // The selected id outlives the trip: the page still remembers 3, while the detail page finds
    // no trip for it.
    QCOMPARE(page->selectedTripID(), std::optional<qint64>(3));
    QVERIFY(!detail->trip());
    QVERIFY(detail->noTripView()->isVisible());
    QVERIFY(!detail->deleteButton()->isVisible());
    QVERIFY(!detail->header()->isVisible());
    QVERIFY(accessibleTextsContain(detail, QStringLiteral("Keine Fahrt ausgewählt")));
    QVERIFY(accessibleTextsContain(detail,
                                   QStringLiteral("Wähle eine Fahrt aus der Fahrtenübersicht.")));
    QVERIFY(!accessibleTextsContain(detail, QStringLiteral("Sprinter")));

    QSignalSpy ended(page.get(), &TripsView::operationEnded);
    page->refresh();
    QVERIFY(ended.wait(5000));
    QVERIFY(!page->showsDetail());
    QVERIFY(!page->selectedTripID());
    QCOMPARE(page->listArea()->rows().size(), 2);
  }

  // A running trip can be finished but not deleted. isVisibleTo() asks whether the button would be
  // visible if the detail page were, so the result does not depend on the window.
  void runningTripShowsNoticeInsteadOfDelete() {
    auto page = shownPage({}, 2);
    QVERIFY(page);
    TripDetailPage *detail = page->detailPage();
    QVERIFY(detail->finishAction()->isVisibleTo(detail));
    QVERIFY(!detail->deleteButton()->isVisibleTo(detail));
  }

  // A failed delete says why, where "Fahrt löschen" was pressed, and stays on the trip.
  void failedDeleteIsShownOnTheDetailPage() {
    auto page = shownPage({}, 1);
    QVERIFY(page);
    TripDetailPage *detail = page->detailPage();
    detail->askToDelete();
    QVERIFY(detail->deleteConfirmation());
    // The confirmation names vehicle, licence plate and start, so it is clear which trip is about
    // to go.
    QVERIFY(detail->deleteConfirmation()->informativeText().startsWith(
        QStringLiteral("Crafter – M-TK 1001\n05.03.2025, 08:00")));
    m_service.scriptNext("DELETE", "/api/trips/1",
                         fake::Response::error(409, "Die Fahrt wurde bereits exportiert."));
    QSignalSpy ended(page.get(), &TripsView::operationEnded);
    // The button is found by its text, since a message box also holds others such as the one that
    // cancels.
    for (QAbstractButton *button : detail->deleteConfirmation()->buttons())
      if (button->text() == QStringLiteral("Fahrt löschen")) button->click();
    QVERIFY(ended.wait(5000));
    QVERIFY(page->showsDetail());
    QCOMPARE(detail->deleteErrorText(), QStringLiteral("Die Fahrt wurde bereits exportiert."));

    // Confirmed again, it succeeds and the list comes back without the trip.
    QTest::qWait(50);
    detail->askToDelete();
    QVERIFY(detail->deleteConfirmation());
    // No answer is scripted this time, so the service handles the delete itself and the list comes
    // back with two trips. The spy from the first attempt serves again, as wait() looks for a new
    // signal.
    for (QAbstractButton *button : detail->deleteConfirmation()->buttons())
      if (button->text() == QStringLiteral("Fahrt löschen")) button->click();
    QVERIFY(ended.wait(5000));
    QVERIFY(!page->showsDetail());
    QCOMPARE(page->listArea()->rows().size(), 2);
  }

  // The damages of an earlier selection that answer late never show under the current trip.
  void damagesFollowTheSelection() {
    // One damage that belongs to trip 3. Trip 1 has none of its own, so anything else under trip 3
    // could only come from the earlier selection.
    m_service.state("damages").insert(
        "damages", QJsonArray{QJsonObject{{"id", 501},
                                          {"trip_id", 3},
                                          {"damage_type", "technical"},
                                          {"description", "Reifendruck"},
                                          {"status", "open"},
                                          {"created_at", "2025-03-05 09:10:00"},
                                          {"updated_at", "2025-03-05 09:10:00"}}});
    auto page = shownPage();
    QVERIFY(page);
    // The answer for trip 1 is an error and takes 400 ms, so it arrives after trip 3 has been
    // selected and its damages are there.
    m_service.scriptNext("GET", "/api/trips/1/damages",
                         delayed(fake::Response::error(500, "Alte Auswahl"), 400));
    page->selectTrip(1);
    page->selectTrip({});
    page->selectTrip(3);
    QVERIFY(QTest::qWaitFor([&] { return page->detailPage()->damageCards().size() == 1; }, 5000));
    // Waits past the 400 ms of the late answer. Without this the last checks could pass simply
    // because it had not arrived yet.
    QTest::qWait(500);
    QCOMPARE(page->detailPage()->damageCards().size(), 1);
    QCOMPARE(page->detailPage()->damageCountText(), QStringLiteral("1 Eintrag"));
  }

  // ---- Finish -------------------------------------------------------------------------

  // "Beenden" in a running trip's row takes the mouse (the widget under the pointer gets the
  // click) and opens the finish sheet; anywhere else in the row belongs to the row.
  void rowClicksOpenTheFinishSheetOrTheTrip() {
    auto page = shownPage();
    QVERIFY(page);
    TripOverviewRow *running = nullptr;
    for (TripOverviewRow *row : page->listArea()->rows())
      if (row->finishAction()) running = row;
    QVERIFY(running);
    QWidget *action = running->finishAction();
    // childAt() returns the widget that a mouse press at that point would reach, in the page's
    // coordinates. It skips widgets that are transparent for the mouse, which a direct click on
    // `action` would not reveal.
    const auto widgetUnder = [&](QWidget *widget, QPoint point) {
      return page->childAt(widget->mapTo(page.get(), point));
    };
    // Retried until the layout has placed the row; before that, another widget may lie at this
    // point.
    QTRY_COMPARE(widgetUnder(action, action->rect().center()), action);
    QTest::mouseClick(action, Qt::LeftButton, {}, action->rect().center());
    QTRY_VERIFY(page->finishSheet());
    QVERIFY(!page->showsDetail());

    // The status cell around the action and the other cells: the row.
    for (const QPoint point : {QPoint(running->width() - 60, 8), QPoint(40, 30)}) {
      QWidget *hit = widgetUnder(running, point);
      QVERIFY(hit);
      QVERIFY(hit == running || !hit->testAttribute(Qt::WA_TransparentForMouseEvents));
      QVERIFY(hit == running || running->isAncestorOf(hit));
      // Neither the action nor anything inside it may lie here, or a click beside "Beenden" would
      // open the finish sheet instead of the trip.
      QVERIFY(hit != action && !action->isAncestorOf(hit));
    }
  }

  // Return, Enter and Space open a finished trip's row as a click does; the detail then reads
  // its trip: vehicle, driver, start and figures.
  void keysOpenATripRow_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
  }

  // The key goes to the row itself, so the row has to handle it without help from the list. Trip 3
  // is looked up by id, which keeps the test independent of the order of the rows.
  void keysOpenATripRow() {
    QFETCH(int, key);
    auto page = shownPage();
    QVERIFY(page);
    TripOverviewRow *row = nullptr;
    for (TripOverviewRow *candidate : page->listArea()->rows())
      if (candidate->trip().id == 3) row = candidate;
    QVERIFY(row);
    QTRY_VERIFY(row->isVisible());
    QVERIFY(accessibleTextsContain(row, QStringLiteral("Leonie Schröder")));
    QTest::keyClick(row, Qt::Key(key));
    QTRY_VERIFY(page->showsDetail());
    QCOMPARE(page->detailPage()->trip()->id, 3);
    QTRY_VERIFY(page->detailPage()->isVisible());
    // "Strecke: 42 km" comes from 48042 - 48000. "Fahrtdauer: " is checked without a value, so
    // only the presence of the figure matters here.
    for (const QString &text : {QStringLiteral("Sprinter"), QStringLiteral("Leonie Schröder"),
                                QStringLiteral("05.03.2025"), QStringLiteral("Strecke: 42 km"),
                                QStringLiteral("Fahrtdauer: ")})
      QVERIFY2(accessibleTextsContain(page->detailPage(), text), qPrintable(text));
  }

  void finishFromTheListReturnsToIt() {
    auto page = shownPage({}, 2);
    QVERIFY(page);
    // The notification object is shared by the whole application, so the spy may also record
    // unrelated posts. The loop below therefore searches for the one name it needs.
    QSignalSpy posted(&AppNotifications::instance(), &AppNotifications::posted);
    page->openFinishSheet(*page->selectedTrip());
    FinishTripSheet *sheet = page->finishSheet();
    QVERIFY(sheet);
    // The field starts with the trip's start mileage, which is already a valid end: 0 km driven
    // and the button enabled.
    QCOMPARE(sheet->endMileageField()->text(), QStringLiteral("48000"));
    QVERIFY(sheet->finishButton()->isEnabled());
    QCOMPARE(sheet->distanceText(), QStringLiteral("0 km"));
    QVERIFY2(controlsWithoutName(sheet).isEmpty(),
             qPrintable(controlsWithoutName(sheet).join(", ")));

    // A decimal is no mileage: the button waits for a whole number.
    sheet->endMileageField()->setText(QStringLiteral("48350,5"));
    QVERIFY(!sheet->finishButton()->isEnabled());
    sheet->endMileageField()->setText(QStringLiteral("48.350 km"));
    QCOMPARE(sheet->distanceText(), QStringLiteral("350 km"));
    QVERIFY(sheet->finishButton()->isEnabled());

    QSignalSpy ended(page.get(), &TripsView::operationEnded);
    sheet->finishButton()->click();
    QVERIFY(ended.wait(5000));
    QVERIFY(!page->showsDetail());
    // The request must carry the number 48350, although "48.350 km" was typed.
    QCOMPARE(
        m_service.receivedFor("POST", "/api/trips/2/finish").first().json().value("end_mileage"),
        QJsonValue(48350));
    bool notified = false;
    for (const auto &args : posted)
      notified |= args.at(0).toString() == notifications::kDamageStatusChanged;
    QVERIFY(notified);
    // The sheet may go a little after the operation has ended, so its end is waited for.
    QTRY_VERIFY(!page->finishSheet());
  }

  // The disabled "Fahrt abschließen" says why, and the field says what is wrong with it; the
  // end mileage is sent only as typed.
  void finishButtonSaysWhy_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("reason");
    // Both texts name the start mileage, so the driver sees the limit without leaving the sheet.
    QTest::newRow("below the start")
        << u"47999"_qs << u"Der Kilometerstand am Ende liegt unter dem Start (48.000 km)."_qs
        << u"Der Kilometerstand am Ende liegt unter dem Start (48.000 km)."_qs;
    QTest::newRow("letters")
        << u"48a00"_qs << u"Der Kilometerstand am Ende ist keine ganze Zahl (z. B. 48.350)."_qs
        << u"Der Kilometerstand am Ende ist keine ganze Zahl (z. B. 48.350)."_qs;
    // An empty field gets no message of its own, as nothing wrong was typed; the button alone says
    // what is missing.
    QTest::newRow("empty") << QString() << QString() << u"Bitte ausfüllen: Endkilometer"_qs;
    QTest::newRow("fine") << u"48.120"_qs << QString() << QString();
  }
  // The message below the field is repeated as its accessible description, and the button's reason
  // as tooltip and description, so each is checked in both places. An empty reason stands for an
  // enabled button.
  void finishButtonSaysWhy() {
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, reason);
    auto page = shownPage({}, 2);
    QVERIFY(page);
    page->openFinishSheet(*page->selectedTrip());
    QPointer<FinishTripSheet> sheet = page->finishSheet();
    QVERIFY(sheet);
    sheet->endMileageField()->setText(typed);
    QCOMPARE(sheet->endMileageMessage()->message(), message);
    QCOMPARE(sheet->endMileageField()->accessibleDescription(), message);
    QCOMPARE(sheet->finishButton()->isEnabled(), reason.isEmpty());
    QCOMPARE(sheet->finishButton()->toolTip(), reason);
    QCOMPARE(sheet->finishButton()->accessibleDescription(), reason);
    // Called directly, past the disabled button, so the check inside completeTrip() itself has to
    // stop an invalid entry.
    sheet->completeTrip();
    if (!reason.isEmpty()) {
      // Gives a request that should not exist time to reach the service; an immediate look would
      // find none in any case.
      QTest::qWait(100);
      QVERIFY(m_service.receivedFor("POST", "/api/trips/2/finish").isEmpty());
      sheet->reject();
      return;
    }
    QTRY_COMPARE(m_service.receivedFor("POST", "/api/trips/2/finish").size(), 1);
    QCOMPARE(
        m_service.receivedFor("POST", "/api/trips/2/finish").first().json().value("end_mileage"),
        QJsonValue(48120));
    // The QPointer turns null when the sheet is destroyed, so this waits for the object to go and
    // not just for it to be hidden.
    QTRY_VERIFY(!sheet);
  }

  void failedFinishKeepsTheSheetWithTheMessage() {
    auto page = shownPage();
    QVERIFY(page);
    page->openFinishSheet(page->listArea()->rows().at(1)->trip());
    FinishTripSheet *sheet = page->finishSheet();
    QVERIFY(sheet);
    sheet->damageSwitch()->setChecked(true);
    QVERIFY(!sheet->finishButton()->isEnabled()); // an exterior damage needs a photo
    QVERIFY(sheet->photoRow()->isVisibleTo(sheet));
    QString photoPath = QDir::temp().filePath("tst_tripspage-foto.png");
    {
      // The inner block closes the file before the sheet uses it, which makes sure the bytes are
      // written to disk.
      QFile file(photoPath);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("\x89PNG\r\n\x1a\nbytes");
    }
    // Replaces the file dialog, which would otherwise wait for a user. The chooser returns the
    // path at once, and the sheet shows just the file name.
    sheet->setPhotoChooser([photoPath](QWidget *) { return std::optional(photoPath); });
    sheet->chooseDamagePhoto();
    QCOMPARE(sheet->photoText(), QStringLiteral("tst_tripspage-foto.png"));
    QVERIFY(sheet->finishButton()->isEnabled());
    // With a damage the sheet posts to another address than a plain finish, so the error is queued
    // for that one.
    m_service.scriptNext("POST", "/api/trips/2/finish-with-damage",
                         fake::Response::error(409, "Die Fahrt ist bereits beendet."));
    QSignalSpy ended(page.get(), &TripsView::operationEnded);
    sheet->finishButton()->click();
    QVERIFY(ended.wait(5000));
    QVERIFY(page->finishSheet());
    QCOMPARE(sheet->errorMessage(), QStringLiteral("Die Fahrt ist bereits beendet."));
    // After the error the entries are still valid and the button is enabled again, so the driver
    // can retry without filling in the sheet anew.
    QVERIFY(sheet->finishButton()->isEnabled());
    QFile::remove(photoPath);
    sheet->reject();
  }

  // The sheet goes (the page is rebuilt) while its photo panel is open: the panel goes with it
  // once, and nothing is written into the closed sheet.
  void finishSheetClosedWhileThePhotoPanelIsOpen() {
    auto page = shownPage();
    QVERIFY(page);
    page->openFinishSheet(page->listArea()->rows().at(1)->trip());
    QPointer<FinishTripSheet> sheet = page->finishSheet();
    QVERIFY(sheet);
    sheet->damageSwitch()->setChecked(true);
    QString panelTitle;
    // Registered before chooseDamagePhoto(), because that call does not return until its dialog is
    // closed. The function runs while the dialog is up and deletes the sheet underneath it.
    telmokar::test::whenModalDialogIsUp([&](QWidget *panel) {
      panelTitle = panel->windowTitle();
      delete sheet.data();
    });
    sheet->chooseDamagePhoto();
    QCOMPARE(panelTitle, QStringLiteral("Schadenfoto auswählen"));
    // chooseDamagePhoto() has returned into a sheet that no longer exists. It must notice this and
    // touch no member afterwards, or the test would crash here or earlier.
    QVERIFY(!sheet);
    QVERIFY(!page->finishSheet());
  }

  // ---- Damage photo -------------------------------------------------------------------

  void damagePhotoOpensFromThePrivateFolder() {
    // The length is given because the data contains zero bytes, at which the text would otherwise
    // end. The literal is split after \x9c because the following c would be read as a further hex
    // digit.
    const QByteArray png(
        "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0\x90wS\xde\0\0\0\x0cIDATx"
        "\x9c"
        "c\xf8\xcf\xc0\0\0\x03\x01\x01\0\xc9\xfe\x92\xef\0\0\0\0IEND\xae\x42\x60\x82",
        69);
    m_service.scriptNext("GET", "/api/damages/777/photo",
                         fake::Response::raw(200, png, "image/png"));
    TripDamagePhotoView view(777);
    view.setNetworkAccess(&m_network);
    QString opened;
    // Records the path instead of starting the system's viewer, so the test can compare it with
    // the file that was written.
    view.setFileOpener([&](const QString &path) { opened = path; });
    QSignalSpy loaded(&view, &TripDamagePhotoView::loadFinished);
    view.show();
    QVERIFY(loaded.wait(5000));
    QVERIFY(!view.image().isNull());
    QVERIFY(view.openButton()->isEnabled());
    const QString path = view.openPhoto();
    QCOMPARE(path,
             QDir(platform::privateTempFolder("TELMOKARDamagePhotos")).filePath("Schaden-777.png"));
    QCOMPARE(opened, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The stored file holds the received bytes unchanged, not a picture encoded again from the one
    // on screen.
    QCOMPARE(file.readAll(), png);
    QVERIFY(!view.openError());

    // A file that cannot be written says so beside the button and opens nothing.
    const QString folder = platform::privateTempFolder("TELMOKARDamagePhotos");
    QVERIFY(QDir(folder).removeRecursively());
    // A plain file now takes the folder's name, so the folder cannot be created and saving must
    // fail.
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    opened.clear();
    QVERIFY(view.openPhoto().isEmpty());
    QVERIFY(opened.isEmpty());
    QVERIFY(view.openError());
    QVERIFY(view.openError()->startsWith(u"Das Schadenfoto konnte nicht gespeichert werden."_qs));
    // With the obstacle gone the same view can save again. openPhoto() creates the folder anew,
    // returns the same path as before and clears the old error.
    QVERIFY(QFile::remove(folder));
    QCOMPARE(view.openPhoto(), path);
    QVERIFY(!view.openError());

    // A 200 whose bytes are no picture still ends in loadFinished. There is nothing to open then:
    // the button is disabled, and a direct call returns an empty path.
    m_service.scriptNext("GET", "/api/damages/778/photo",
                         fake::Response::raw(200, "kein Bild", "text/plain"));
    TripDamagePhotoView broken(778);
    broken.setNetworkAccess(&m_network);
    QSignalSpy brokenLoaded(&broken, &TripDamagePhotoView::loadFinished);
    broken.show();
    QVERIFY(brokenLoaded.wait(5000));
    QVERIFY(!broken.openButton()->isEnabled());
    QVERIFY(broken.openPhoto().isEmpty());
  }

  // While the reader prepares the photo the card says so below the box; hidden meanwhile it
  // stays quiet.
  void damagePhotoSaysWhileItIsPrepared() {
    // The reader setup applies to the whole process, so it is put back at the end for the tests
    // that follow.
    platform::setPictureReaderSetup(telmokar::test::pictureActor());
    const QString preparing = QStringLiteral("Foto wird vorbereitet …");
    // A picture the reader never finishes with, so the state of preparation lasts long enough to
    // be examined.
    auto held = damageCard(781, telmokar::test::hangingPicture());
    QSignalSpy heldLoaded(held->photoView(), &TripDamagePhotoView::loadFinished);
    held->show();
    QTRY_COMPARE(held->photoView()->photoStatus(), std::optional(preparing));
    QVERIFY(held->photoView()->isLoading());
    QVERIFY(accessibleTextsContain(held.get(), preparing));
    // Hiding the view ends the loading and removes the text. This counts as given up, not as a
    // result, so loadFinished must not have been sent.
    held->photoView()->hide();
    QVERIFY(!held->photoView()->isLoading());
    QVERIFY(!held->photoView()->photoStatus());
    QCOMPARE(heldLoaded.count(), 0);
    platform::setPictureReaderSetup({});
  }

  // A photo that came but gave the reader no picture (bytes that are none, a picture too large,
  // a reader that crashes on it) shows the box of a photo that could not be loaded, without a
  // line of text; the reason stands only in the box's tooltip and description, and the rest of
  // the card is whole.
  void damagePhotoTheReaderGivesNoPictureShowsTheBrokenPhoto_data() {
    // The helper fills the rows and relies on these two columns, so their names, types and order
    // must match what it adds.
    QTest::addColumn<QByteArray>("photo");
    QTest::addColumn<QString>("why");
    telmokar::test::addRowsWithoutAPicture();
  }
  void damagePhotoTheReaderGivesNoPictureShowsTheBrokenPhoto() {
    QFETCH(QByteArray, photo);
    QFETCH(QString, why);
    platform::setPictureReaderSetup(telmokar::test::pictureActor());
    // Each row's photo comes from the service, not from the loader's memory of the last row.
    platform::AuthenticatedFileLoader::of(m_network).clear();
    // A card whose photo is answered with 404 serves as the model of the broken photo. Both cards
    // are drawn in the same run, so no stored image is needed for the comparison.
    auto missing = damageCard(783, std::nullopt);
    QSignalSpy missingLoaded(missing->photoView(), &TripDamagePhotoView::loadFinished);
    missing->show();
    QVERIFY(missingLoaded.wait(5000));
    auto failed = damageCard(782, photo);
    QSignalSpy loaded(failed->photoView(), &TripDamagePhotoView::loadFinished);
    failed->show();
    QVERIFY(loaded.wait(5000));
    TripDamagePhotoView *view = failed->photoView();
    QVERIFY(!view->photoStatus());
    QVERIFY(view->image().isNull());
    QVERIFY(!view->openButton()->isEnabled());
    // The two boxes are compared pixel by pixel: a photo the reader refused has to look the same
    // as one that was not found. The difference lies in tooltip and description, which the model
    // leaves empty.
    QCOMPARE(view->thumbnail()->grab().toImage(),
             missing->photoView()->thumbnail()->grab().toImage());
    QCOMPARE(view->thumbnail()->toolTip(), why);
    QCOMPARE(view->thumbnail()->accessibleDescription(), why);
    QVERIFY(accessibleTexts(failed.get()).contains(QStringLiteral("Kratzer an der Tür")));
    QCOMPARE(missing->photoView()->thumbnail()->toolTip(), QString());
    platform::setPictureReaderSetup({});
  }

  // ---- Map card -----------------------------------------------------------------------

  void mapCardStates() {
    // The points are sent as 2, 1, 3. The first displayed latitude is 48.13, that of point 1, so
    // the card sorts them before it marks Start and Ziel.
    const QJsonArray points{point(2, 48.14, 11.58), point(1, 48.13, 11.57), point(3, 48.15, 11.59)};
    QJsonObject locations{{"1", points}, {"3", QJsonArray{}}};
    m_service.state("trips").insert("locations", locations);
    TripMapOverviewCard card;
    card.setNetworkAccess(&m_network);
    card.resize(700, 300);
    Trip finished = *Trip::fromJson(tripJson(1, "Crafter", "Anna", true));
    card.setTrip(finished);
    QSignalSpy loaded(&card, &TripMapOverviewCard::loadFinished);
    card.show();
    QVERIFY(loaded.wait(5000));
    QCOMPARE(card.loadState(), tripmap::LoadState::loaded);
    QCOMPARE(card.recordedPointCount(), 3);
    QCOMPARE(card.displayCoordinates().first().latitude, 48.13);
    QCOMPARE(card.markerTitles(), (QStringList{"Start", "Ziel"}));
    QCOMPARE(card.summaryText(), QStringLiteral("GPS-Aufzeichnung · 3 Punkte"));
    QVERIFY2(controlsWithoutName(&card).isEmpty(),
             qPrintable(controlsWithoutName(&card).join(", ")));

    // The same card gets another trip while it is visible, which starts a new load. Trip 3 has an
    // empty track, so the card names the addresses stored with the trip instead.
    card.setTrip(*Trip::fromJson(tripJson(3, "Sprinter", "Leonie", true)));
    QVERIFY(loaded.wait(5000));
    QCOMPARE(card.stateTitle(), QStringLiteral("Keine GPS-Aufzeichnung"));
    QCOMPARE(
        card.storedRouteLine(),
        QStringLiteral(
            "Marienplatz 8, 80331 München  →  Lichtenbergstraße 8, 85748 Garching bei München"));

    // Just the track of trip 2 fails. The card then says the recording is not available, which
    // differs from having none.
    m_service.scriptNext("GET", "/api/trips/2/locations", fake::Response::error(500, "kaputt"));
    card.setTrip(*Trip::fromJson(tripJson(2, "ID.4", "Jonas", false)));
    QVERIFY(loaded.wait(5000));
    QCOMPARE(card.loadState(), tripmap::LoadState::failed);
    QCOMPARE(card.summaryText(), QStringLiteral("GPS-Aufzeichnung nicht verfügbar"));
  }

  // While the track is on its way the card shows a small progress indicator above "GPS-
  // Aufzeichnung wird geladen …"; whatever the answer, the indicator goes with it.
  void mapCardShowsProgressWhileLoading_data() {
    QTest::addColumn<fake::Response>("answer");
    QTest::addColumn<tripmap::LoadState>("after");
    QTest::newRow("track") << fake::Response::json(
                                  200, QJsonObject{{"points", QJsonArray{point(1, 48.13, 11.57),
                                                                         point(2, 48.14, 11.58)}}})
                           << tripmap::LoadState::loaded;
    // An empty track is a successful answer, so the state ends as loaded; only the failing row
    // below ends as failed.
    QTest::newRow("no track") << fake::Response::json(200, QJsonObject{{"points", QJsonArray{}}})
                              << tripmap::LoadState::loaded;
    QTest::newRow("failing") << fake::Response::error(500, "kaputt") << tripmap::LoadState::failed;
  }
  void mapCardShowsProgressWhileLoading() {
    QFETCH(fake::Response, answer);
    QFETCH(tripmap::LoadState, after);
    // A held answer stays with the service until releaseHeld(), so the loading state lasts as long
    // as the checks need, without any timing.
    answer.held = true;
    m_service.scriptNext("GET", "/api/trips/1/locations", answer);
    TripMapOverviewCard card;
    card.setNetworkAccess(&m_network);
    card.resize(700, 300);
    card.setTrip(*Trip::fromJson(tripJson(1, "Crafter", "Anna", true)));
    QSignalSpy loaded(&card, &TripMapOverviewCard::loadFinished);
    card.show();
    // Makes sure the request has reached the service before the state is read and, later, before
    // it is released.
    QTRY_COMPARE(m_service.heldCount(), 1);
    QCOMPARE(card.loadState(), tripmap::LoadState::loading);
    auto *indicator = card.findChild<ActivitySpinner *>();
    QVERIFY(indicator);
    QVERIFY(indicator->isVisible());
    // The message of the card's centre (the header chip says the same in its summary line),
    // under the indicator.
    const DesignText *message = nullptr;
    // Searches below the indicator's parent rather than the whole card, so the same words in the
    // header chip are not picked up.
    for (const DesignText *text : indicator->parentWidget()->findChildren<DesignText *>())
      if (text->isVisible() && text->text() == QStringLiteral("GPS-Aufzeichnung wird geladen …"))
        message = text;
    QVERIFY(message);
    // geometry() is relative to the parent, so the comparison holds as long as both sit directly
    // in the same container.
    QVERIFY(indicator->geometry().bottom() < message->geometry().top());
    QVERIFY(accessibleTextsContain(&card, QStringLiteral("GPS-Aufzeichnung wird geladen …")));

    QCOMPARE(m_service.releaseHeld(), 1);
    QVERIFY(loaded.wait(5000));
    QCOMPARE(card.loadState(), after);
    QVERIFY(!indicator->isVisible());
  }

  // The fitted route keeps clear of the legend in the upper corner and of the buttons in the
  // lower one, with room for the balloons above Start and Ziel; the wheel scrolls the page
  // until the map is clicked.
  void mapCardFitsTheRouteBesideItsOverlays() {
    // A drive from north-west to south-east: without room kept, Start lands under the legend
    // and Ziel under the buttons.
    const QJsonArray points{point(1, 48.40, 11.20), point(2, 48.20, 11.60), point(3, 48.00, 12.00)};
    // Inserted into the object that init() made, so the seeded trips stay and just the track is
    // added.
    m_service.state("trips").insert("locations", QJsonObject{{"1", points}});
    TripMapOverviewCard card;
    card.setNetworkAccess(&m_network);
    card.resize(700, 300);
    card.setTrip(*Trip::fromJson(tripJson(1, "Crafter", "Anna", true)));
    QSignalSpy loaded(&card, &TripMapOverviewCard::loadFinished);
    card.show();
    QVERIFY(loaded.wait(5000));
    platform::map::MapView *map = card.mapView();
    QTRY_VERIFY(map->isVisible());
    QWidget *legend = nullptr;
    QWidget *buttons = nullptr;
    // The overlays are direct children of the card and are told apart by their content: the one
    // with a button in it is the button group, and one without that starts within the top 30
    // pixels is the legend.
    for (QWidget *child : card.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
      if (child == map || !child->isVisible()) continue;
      if (child->findChild<QAbstractButton *>())
        buttons = child;
      else if (child->geometry().top() < 30)
        legend = child;
    }
    QVERIFY(legend && buttons);
    QTRY_VERIFY(!map->isPositionedByUser());
    QTest::qWait(300); // the fit's animation ends
    for (const auto &[latitude, longitude] : {std::pair{48.40, 11.20}, std::pair{48.00, 12.00}}) {
      // viewPointFor() counts from the map's corner. Adding the map's position gives card
      // coordinates, in which the overlays' geometry is expressed too.
      const QPointF at = map->viewPointFor({latitude, longitude}) + map->pos();
      // The space a marker takes up: 16 pixels to each side, 38 above the point for the balloon
      // and 16 below. A marker at 100, 80 covers 84 to 116 across and 42 to 96 down.
      const QRectF balloon(at.x() - 16, at.y() - 38, 32, 38 + 16);
      QVERIFY2(
          !balloon.intersects(QRectF(legend->geometry())),
          qPrintable(QStringLiteral("marker at %1, %2 under the legend").arg(at.x()).arg(at.y())));
      QVERIFY(!balloon.intersects(QRectF(buttons->geometry())));
      QVERIFY(QRectF(card.rect()).contains(balloon));
    }

    // Until the click the wheel belongs to the page, so scrolling past the card does not zoom the
    // map by accident.
    QVERIFY(!map->isWheelZoomActive());
    QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(map->width() / 2, map->height() / 2));
    QVERIFY(map->isWheelZoomActive());
  }

  // A slow answer for the trip before never replaces the current trip's track.
  void mapCardIgnoresTheEarlierTrip() {
    m_service.state("trips").insert(
        "locations", QJsonObject{{"3", QJsonArray{point(1, 48.2, 11.6), point(2, 48.21, 11.61)}}});
    // Trip 1 answers after 400 ms with a single point at 10, 10, far from trip 3's track, so a
    // wrong takeover would show in both the count and the latitude.
    m_service.scriptNext(
        "GET", "/api/trips/1/locations",
        delayed(fake::Response::json(200, QJsonObject{{"points", QJsonArray{point(1, 10, 10)}}}),
                400));
    TripMapOverviewCard card;
    card.setNetworkAccess(&m_network);
    card.resize(700, 300);
    card.setTrip(*Trip::fromJson(tripJson(1, "Crafter", "Anna", true)));
    card.show();
    // Lets the request for trip 1 go out before the trip changes; otherwise there might be no late
    // answer to ignore.
    QTest::qWait(50);
    QSignalSpy loaded(&card, &TripMapOverviewCard::loadFinished);
    card.setTrip(*Trip::fromJson(tripJson(3, "Sprinter", "Leonie", true)));
    // The state returns to loading within setTrip() itself, so the card does not present the old
    // track as that of the new trip.
    QCOMPARE(card.loadState(), tripmap::LoadState::loading);
    QVERIFY(loaded.wait(5000));
    // By now the delayed answer has arrived. Two points starting at 48.2 mean that it was
    // discarded.
    QTest::qWait(500);
    QCOMPARE(card.displayCoordinates().size(), 2);
    QCOMPARE(card.displayCoordinates().first().latitude, 48.2);
  }
};

// Widgets need a full QApplication, so this uses QTEST_MAIN and not the variant without a GUI.
QTEST_MAIN(TripsPageTest)
#include "tst_tripspage.moc"
