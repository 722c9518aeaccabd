/*
 * Tests the dashboard's widgets with data built in memory: the action centre, the energy card, the
 * now band, the usage panel and the assembled page. Each test fills a widget through its setter,
 * shows it and reads back what a user would see, mostly by collecting the visible texts or finding
 * a control by title. Some rebuilt panels show their new content only after pending events have
 * run, so texts() processes events before it reads. A fixed clock keeps words such as "heute" and
 * the month name the same on every run.
 */
#include "designkit/buttons.h"
#include "designkit/console.h"
#include "designkit/designtext.h"
#include "designkit/fleetpulsedot.h"
#include "dovid/dashboard/actioncenter.h"
#include "dovid/dashboard/dashboardpage.h"
#include "dovid/dashboard/dashboardpanels.h"
#include "dovid/dashboard/nowband.h"
#include "dovid/dashboard/usagepanel.h"
#include "dovid/livemap/fleetdaytimelineview.h"
#include "dovid/livetripdata/livetripstore.h"
#include "support/accessiblenames.h"
#include "support/taborder.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

namespace {

// Must stand before kClock, which is built from it; objects in one source file are initialised in
// the order they are written.
const QTimeZone kBerlin("Europe/Berlin");
// Now is 16 December 2026, 10:00 in Berlin. The dates in the tests below are chosen around this
// day.
const platform::DayClock kClock(kBerlin, QDateTime(QDate(2026, 12, 16), QTime(10, 0), kBerlin));

// The id is part of the title and the detail, so a test can find one item's row by its text: "u0"
// gives "Titel u0" and "Detail u0". The status follows from the level, overdue for act-now items
// and warning for the rest.
DashboardActionItem item(const QString &id, DashboardActionLevel level) {
  DashboardActionItem result;
  result.id = id;
  result.level = level;
  result.title = QStringLiteral("Titel ") + id;
  result.vehicleName = QStringLiteral("Crafter");
  result.detail = QStringLiteral("Detail ") + id;
  result.actionTitle = QStringLiteral("Fahrzeug öffnen");
  result.status =
      level == DashboardActionLevel::actNow ? TelmokarStatus::overdue : TelmokarStatus::warning;
  return result;
}

// Act-now items are u0, u1 and so on, review items r0, r1 and so on. A later call with higher
// numbers repeats the earlier ids, which lets a test check that state kept by id survives.
QList<DashboardActionItem> items(int urgent, int review) {
  QList<DashboardActionItem> list;
  for (int i = 0; i < urgent; ++i)
    list << item(QStringLiteral("u%1").arg(i), DashboardActionLevel::actNow);
  for (int i = 0; i < review; ++i)
    list << item(QStringLiteral("r%1").arg(i), DashboardActionLevel::review);
  return list;
}

QStringList texts(const QWidget *root) {
  QCoreApplication::processEvents(); // rebuilt panels show their new content deferred
  QStringList result;
  // Visibility is asked relative to the window, so text counts even if the window itself is not on
  // screen, while text in a folded or hidden part is left out.
  for (const DesignText *text : root->findChildren<DesignText *>())
    if (text->isVisibleTo(root->window()) && !text->text().isEmpty()) result << text->text();
  for (const QLabel *label : root->findChildren<QLabel *>())
    if (label->isVisibleTo(root->window()) && !label->text().isEmpty()) result << label->text();
  return result;
}

// Does not process events itself. The limits test, which uses it, calls texts() first, so the rows
// are already in place.
QStringList actionTitles(const QWidget *root) {
  QStringList result;
  for (const TelmokarTextAction *action : root->findChildren<TelmokarTextAction *>())
    if (!action->parentWidget()->isHidden() && action->isVisibleTo(root->window()))
      result << action->title();
  return result;
}

// Compares beginnings, so "Titel u" counts act-now rows and "Titel " counts both groups.
int visibleTitles(const QWidget *root, const QString &prefix) {
  int count = 0;
  for (const QString &text : texts(root))
    if (text.startsWith(prefix)) ++count;
  return count;
}

} // namespace

// No service runs here. The page tests create a LiveTripStore because the page needs one, but do
// not refresh it.
class DashboardPageTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // Group limits and the show-all toggles, regular and compact.
  void actionCenterLimits_data() {
    QTest::addColumn<int>("urgent");
    QTest::addColumn<int>("review");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<int>("shownUrgent");
    QTest::addColumn<int>("shownReview");
    QTest::addColumn<QStringList>("toggles");
    // Three act-now rows are exactly the limit, so all are shown and there is no toggle.
    QTest::newRow("three act-now rows") << 3 << 0 << false << 3 << 0 << QStringList{};
    // One more than the limit: three rows are shown and the toggle names the 4 - 3 = 1 that is
    // left.
    QTest::newRow("four act-now rows")
        << 4 << 0 << false << 3 << 0 << QStringList{"1 weitere anzeigen"};
    // Review rows have a limit of their own: four are shown, and 5 - 4 = 1 is left.
    QTest::newRow("five review rows")
        << 0 << 5 << false << 0 << 4 << QStringList{"1 weitere anzeigen"};
    // In compact form both groups stop at two, so 3 - 2 = 1 and 5 - 2 = 3 are left. Each group has
    // its own toggle, act-now first.
    QTest::newRow("compact") << 3 << 5 << true << 2 << 2
                             << QStringList{"1 weitere anzeigen", "3 weitere anzeigen"};
  }
  void actionCenterLimits() {
    QFETCH(int, urgent);
    QFETCH(int, review);
    QFETCH(bool, compact);
    QFETCH(int, shownUrgent);
    QFETCH(int, shownReview);
    QFETCH(QStringList, toggles);
    DashboardActionCenter center(nullptr);
    center.setItems(items(urgent, review), false, {}, compact);
    center.show();
    QCOMPARE(visibleTitles(&center, QStringLiteral("Titel u")), shownUrgent);
    QCOMPARE(visibleTitles(&center, QStringLiteral("Titel r")), shownReview);
    // The head counts the hidden rows too; the compact case shows four rows and reads "8 offen".
    QVERIFY(texts(&center).contains(QString::number(urgent + review) + QStringLiteral(" offen")));
    QStringList shownToggles;
    // "Schäden anzeigen" ends in the same word but is a link and no toggle, so it is left out.
    for (const QString &title : actionTitles(&center))
      if (title.endsWith(QStringLiteral("anzeigen")) && title != QStringLiteral("Schäden anzeigen"))
        shownToggles << title;
    QCOMPARE(shownToggles, toggles);
    QVERIFY2(controlsWithoutName(&center).isEmpty(),
             qPrintable(controlsWithoutName(&center).join(QStringLiteral(", "))));
  }

  // A long vehicle name gives way to the plate and ends in "…"; no text of a row is cut.
  void actionCenterShortensLongNames() {
    DashboardActionCenter center(nullptr);
    QList<DashboardActionItem> list = items(1, 0);
    list[0].vehicleName = QStringLiteral("Renault Kangoo E-Tech Maxi Doppelkabine Langversion");
    list[0].licensePlate = QStringLiteral("M-TK 1064");
    center.setItems(list, false, {}, false);
    // Narrow enough that name and plate do not fit side by side, so one of them has to give way.
    center.resize(277, 400);
    center.show();
    QVERIFY(QTest::qWaitForWindowExposed(&center));
    QTRY_VERIFY(texts(&center).contains(QStringLiteral(" · M-TK 1064")));
    // Collects plain labels that got less width than their text needs. Wrapping labels are left
    // out because they may be narrower and grow in height instead.
    QStringList cut;
    for (const QLabel *text : center.findChildren<QLabel *>())
      if (text->isVisible() && !text->wordWrap() && text->width() < text->sizeHint().width())
        cut << text->text();
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(" | "))));
    for (const DesignText *text : center.findChildren<DesignText *>())
      if (text->text() == list[0].vehicleName) {
        QVERIFY(text->isVisible());
        // The name is the text that is allowed to shrink: less than its full width, but not less
        // than its own minimum.
        QVERIFY(text->width() < text->sizeHint().width());
        QVERIFY(text->width() >= text->minimumSizeHint().width());
      }
  }

  void actionCenterTogglesAndUnfolds() {
    QList<DashboardActionItem> triggered;
    DashboardActionCenter center([&](const DashboardActionItem &item) { triggered << item; });
    center.setItems(items(4, 1), false, {}, false);
    center.show();
    auto toggle = [&](const QString &title) {
      for (TelmokarTextAction *action : center.findChildren<TelmokarTextAction *>())
        if (action->title() == title && action->isVisibleTo(&center)) return action;
      // The cast gives this return the same type as the one above; a lambda without a written
      // return type needs them to agree, and a bare nullptr would not.
      return static_cast<TelmokarTextAction *>(nullptr);
    };
    QVERIFY(toggle(QStringLiteral("1 weitere anzeigen")));
    toggle(QStringLiteral("1 weitere anzeigen"))->click();
    // Rows are rebuilt after the click, so the fourth title is waited for.
    QTRY_COMPARE(visibleTitles(&center, QStringLiteral("Titel u")), 4);
    QVERIFY(toggle(QStringLiteral("Weniger anzeigen")));

    // A review row unfolds on a click, shows its action, and stays unfolded for new items.
    QVERIFY(!texts(&center).contains(QStringLiteral("Detail r0")));
    // The clickable part of a row is found by its accessible name, which joins title and vehicle.
    // The name thus has to stay in this form for the test to find the row.
    QWidget *summary = nullptr;
    for (QWidget *widget : center.findChildren<QWidget *>())
      if (widget->accessibleName() == QStringLiteral("Titel r0, Crafter") && widget->isVisible())
        summary = widget;
    QVERIFY(summary);
    QTest::mouseClick(summary, Qt::LeftButton);
    QTRY_VERIFY(center.expandedIDs().contains(QStringLiteral("r0")));
    QTRY_VERIFY(texts(&center).contains(QStringLiteral("Detail r0")));
    // Adds r1 and repeats the other ids. Unfolded rows are remembered by id, so r0 stays open
    // although the list was set anew.
    center.setItems(items(4, 2), false, {}, false);
    QVERIFY(texts(&center).contains(QStringLiteral("Detail r0")));
    QCOMPARE(visibleTitles(&center, QStringLiteral("Titel u")), 4); // show-all stays set
    // The row's button is recognised by its accessible name, which contains the item's title,
    // since all items share the same visible action title.
    for (TelmokarTextAction *action : center.findChildren<TelmokarTextAction *>())
      if (action->accessibleName().contains(QStringLiteral("Titel r0")) && action->isVisible())
        action->click();
    // Exactly one call: the click must not also reach another row or fire twice.
    QTRY_COMPARE(triggered.size(), 1);
    QCOMPARE(triggered.first().id, QStringLiteral("r0"));
    // Running the action does not fold the row.
    QVERIFY(center.expandedIDs().contains(QStringLiteral("r0")));
  }

  void actionCenterEmptyStates_data() {
    QTest::addColumn<bool>("loading");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QString>("shown");
    QTest::newRow("nothing to do") << false << QStringList{} << "Nichts zu tun";
    // Both reasons are needed: the row checks that the second one is shown, and the test body
    // looks for the first.
    QTest::newRow("errors") << false << QStringList{"Fehler A", "Fehler B"} << "Fehler B";
  }
  void actionCenterEmptyStates() {
    QFETCH(bool, loading);
    QFETCH(QStringList, errors);
    QFETCH(QString, shown);
    int retries = 0;
    // The second argument is the retry callback, run when the user asks to load the failed lists
    // again.
    DashboardActionCenter center(nullptr, [&retries] { ++retries; });
    center.setItems({}, loading, errors, false);
    center.show();
    QVERIFY(texts(&center).contains(shown));
    // An empty centre shows its own sentence and no count of zero.
    QVERIFY(!texts(&center).contains(QStringLiteral("0 offen")));
    // With items, a list that failed is still named above them: the items are then not all.
    center.setItems(items(1, 0), loading, errors, false);
    QCOMPARE(texts(&center).contains(QStringLiteral("Fehler A")), !errors.isEmpty());
    TelmokarTextAction *again = nullptr;
    for (TelmokarTextAction *action : center.findChildren<TelmokarTextAction *>())
      if (action->title() == QStringLiteral("Erneut versuchen") && action->isVisibleTo(&center))
        again = action;
    // The retry action is tied to errors; without them it must be absent.
    QCOMPARE(again != nullptr, !errors.isEmpty());
    // Without an error there is nothing to click, so that row ends here.
    if (!again) return;
    again->click();
    QCOMPARE(retries, 1);
  }

  // With items present, the head counts them only when every list behind them has come: while
  // one loads it reads "– offen" beside a progress indicator, after a failure "– offen" beside
  // the reason.
  void actionCenterCountsOnlyAKnownNumber_data() {
    QTest::addColumn<bool>("loading");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("head");
    QTest::newRow("all came") << false << QStringList{} << true << "3 offen";
    // Loading alone does not hide the number. Once every list has come, a reload keeps the count
    // on display, so "3 offen" stands while the lists are fetched again.
    QTest::newRow("reloading with every list") << true << QStringList{} << true << "3 offen";
    // The same loading flag, but a list is still missing: the three items present may not be all,
    // and the head shows a dash.
    QTest::newRow("a list still loading") << true << QStringList{} << false << "– offen";
    QTest::newRow("a list failed") << false << QStringList{"Fehler A"} << false << "– offen";
  }
  void actionCenterCountsOnlyAKnownNumber() {
    QFETCH(bool, loading);
    QFETCH(QStringList, errors);
    QFETCH(bool, known);
    QFETCH(QString, head);
    DashboardActionCenter center(nullptr);
    // The last argument says whether the lists behind the items are complete. It affects the head
    // and the progress indicator, not the rows.
    center.setItems(items(1, 2), loading, errors, false, known);
    center.show();
    QStringList heads;
    for (const QString &text : texts(&center))
      if (text.endsWith(QStringLiteral(" offen"))) heads << text;
    // Comparing the whole list also catches a second head left over from before.
    QCOMPARE(heads, QStringList{head});
    bool progress = false;
    for (const QProgressBar *bar : center.findChildren<QProgressBar *>())
      progress = progress || bar->isVisibleTo(&center);
    // The indicator shows only while a list is loading and the number is unknown; a failed list
    // shows its reason instead.
    QCOMPARE(progress, loading && !known);
    QCOMPARE(texts(&center).contains(QStringLiteral("Fehler A")), !errors.isEmpty());
    // One act-now and two review rows are shown in each case, whether or not the number is known.
    QCOMPARE(visibleTitles(&center, QStringLiteral("Titel ")), 3);
  }

  void energyPanelStates() {
    int retries = 0;
    DashboardEnergyCostPanel panel([&retries] { ++retries; });
    panel.show();
    DashboardEnergySummary summary;
    // The card takes the month's name from this date, which gives "Dezember" even when loading
    // failed.
    summary.monthStart = QDateTime(QDate(2026, 12, 1), QTime(0, 0), kBerlin);
    // Nothing has been loaded and there is a reason, so the card must show the failure and not the
    // sentence for an empty month.
    panel.setSummary(summary, false, QStringLiteral("Der API-Schlüssel wurde nicht gesetzt."),
                     kClock);
    QVERIFY(texts(&panel).contains(QStringLiteral("Energiedaten konnten nicht geladen werden.")));
    // The reason stands on the card, with a retry.
    QVERIFY(texts(&panel).contains(QStringLiteral("Der API-Schlüssel wurde nicht gesetzt.")));
    for (TelmokarTextAction *action : panel.findChildren<TelmokarTextAction *>())
      if (action->title() == QStringLiteral("Erneut versuchen") && action->isVisibleTo(&panel))
        action->click();
    QCOMPARE(retries, 1);
    QVERIFY(texts(&panel).contains(QStringLiteral("Dezember")));
    // Loaded without an error and without events. This is the real empty state, and the earlier
    // failure text must make room for it.
    panel.setSummary(summary, true, std::nullopt, kClock);
    QVERIFY(texts(&panel).contains(QStringLiteral("Noch keine Tank- oder Ladevorgänge")));

    // One event this month has no amount. The card then shows a dash for the cost, because a zero
    // would read as a month without expenses.
    summary.loadedEventCount = 3;
    summary.monthEventCount = 1;
    summary.monthEventsWithoutCost = 1;
    DashboardEnergyLastEvent last;
    last.eventType = QStringLiteral("fuel");
    last.occurredAt = QDateTime(QDate(2026, 12, 16), QTime(7, 5), kBerlin);
    // The last event has an amount of its own although the month lacks one; the two parts of the
    // summary are filled and shown independently.
    last.totalCost = platform::Decimal::parsePlain(u"82.4");
    last.quantity = platform::Decimal::parsePlain(u"52.3");
    last.unit = QStringLiteral("l");
    last.mileage = 123456;
    last.provider = QStringLiteral("Tankhof");
    last.licensePlate = QStringLiteral("M-TK 1");
    summary.lastEvent = last;
    panel.setSummary(summary, true, std::nullopt, kClock);
    const QStringList shown = texts(&panel);
    QVERIFY2(shown.contains(QStringLiteral("–")), qPrintable(shown.join('|')));
    QVERIFY(shown.contains(QStringLiteral("Tank- und Ladekosten · 1 Vorgang")));
    QVERIFY(shown.contains(QStringLiteral("Ohne Betrag: 1 Vorgang")));
    // The event is on the clock's own day, so the date is written as "heute"; on another clock
    // this text would differ.
    QVERIFY(shown.contains(QStringLiteral("Getankt · heute 07:05")));
    QVERIFY(shown.contains(QStringLiteral("M-TK 1")));
    // German number format: 52.3 becomes "52,3" and 123456 becomes "123.456".
    QVERIFY(shown.contains(QStringLiteral("52,3 l · 123.456 km · Tankhof")));
    // One decimal is filled up to two, and a no-break space before the sign keeps amount and
    // currency on one line.
    QCOMPARE(DashboardEnergyCostPanel::euroText(*platform::Decimal::parsePlain(u"1234.5")),
             QStringLiteral("1.234,50\u00A0€"));
  }

  // Each trip is written "<raw status>[@<age>]" (a position in Munich with that age) or
  // "<raw status>@0,0" (the null island, which is no position).
  void nowBandTexts_data() {
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QStringList>("trips");
    QTest::addColumn<QString>("gps");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("warns");
    QTest::addColumn<bool>("pulses");
    // Before the first answer the detail is a single blank and not an empty string, so the
    // comparison has to carry that blank.
    QTest::newRow("loading") << false << false << QStringList() << ""
                             << "Live lädt"
                             << " " << false << false;
    QTest::newRow("unreachable") << false << true << QStringList() << ""
                                 << "Live nicht erreichbar"
                                 << " " << true << false;
    QTest::newRow("no trips") << true << false << QStringList() << ""
                              << "0 von 12 unterwegs"
                              << "Keine Fahrt aktiv" << false << false;
    // An answer came earlier and a later poll failed: count and pulse stay, the detail says that
    // the data is out of date, and it warns.
    QTest::newRow("failed after loading")
        << true << true << QStringList{"live@5", "live@8", "live@9"} << "GPS vor 5 s"
        << "3 von 12 unterwegs"
        << "Live-Daten nicht aktuell" << true << true;
    // These trips have no position, so no age is known. That is stated but is no reason to warn,
    // and the dot still pulses because the trips are live.
    QTest::newRow("live without any age")
        << true << false << QStringList{"live", "live", "live"} << ""
        << "3 von 12 unterwegs"
        << "Keine Positionsmeldung" << false << true;
    // live@400 and stale@130 are the two outdated positions, and the waiting trip is counted
    // apart. With no live trip left the dot stands still. The GPS text is handed in ready-made and
    // appended.
    QTest::newRow("stale, waiting and a gps age")
        << true << false << QStringList{"live@400", "stale@130", "waiting"} << "GPS vor 2 min"
        << "3 von 12 unterwegs"
        << "2 Positionen veraltet · 1 wartend · GPS vor 2 min" << true << false;
    // One second past the limit: at 121 s the trip is stale although its raw status still says
    // live. The singular "Position" is checked as well.
    QTest::newRow("one stale position") << true << false << QStringList{"live@121"} << ""
                                        << "1 von 12 unterwegs"
                                        << "1 Position veraltet" << true << false;
    // The limit belongs to the live side, so exactly 120 s still pulses and does not warn.
    QTest::newRow("120 s is still live")
        << true << false << QStringList{"live@120"} << "GPS vor 2 min"
        << "1 von 12 unterwegs"
        << "GPS vor 2 min" << false << true;
    QTest::newRow("null island is no position") << true << false << QStringList{"waiting@0,0"} << ""
                                                << "1 von 12 unterwegs"
                                                << "1 wartend" << false << false;
  }
  void nowBandTexts() {
    QFETCH(bool, loaded);
    QFETCH(bool, failed);
    QFETCH(QStringList, trips);
    QFETCH(QString, gps);
    QFETCH(QString, count);
    QFETCH(QString, detail);
    QFETCH(bool, warns);
    QFETCH(bool, pulses);
    DashboardNowBand::Inputs inputs;
    inputs.hasLoaded = loaded;
    for (const QString &written : trips) {
      LiveTrip trip;
      // Numbers the trips from 1 so that each has an id of its own.
      trip.tripID = inputs.trips.size() + 1;
      const QStringList parts = written.split(QLatin1Char('@'));
      trip.statusRaw = parts[0];
      if (parts.size() > 1) {
        LiveTripLocation location;
        // This form sets no age; what matters is that coordinates of zero are present and still
        // not taken for a position.
        if (parts[1] == QStringLiteral("0,0")) {
          location.latitude = 0;
          location.longitude = 0;
        } else {
          location.latitude = 48.137;
          location.longitude = 11.575;
          location.ageSeconds = parts[1].toLongLong();
        }
        trip.location = location;
      }
      inputs.trips.append(trip);
    }
    // An empty cell means that no GPS text is known, so the member is left unset and is not set to
    // an empty text.
    if (!gps.isEmpty()) inputs.latestGPSText = gps;
    inputs.vehicleTotal = 12;
    if (failed) inputs.liveErrorMessage = QStringLiteral("Fehler");
    // The texts come from static functions of the inputs and need no widget; the band below is
    // built just for the dot.
    QCOMPARE(DashboardNowBand::liveCountText(inputs), count);
    QCOMPARE(DashboardNowBand::liveDetailText(inputs), detail);
    QCOMPARE(DashboardNowBand::liveDetailWarns(inputs), warns);

    DashboardNowBand band({});
    band.setInputs(inputs);
    QCOMPARE(band.pulseDot()->pulses(), pulses);
  }

  // The time line moves under the status and vehicles blocks when the row cannot hold all
  // three with the time line at 300 pt; the blocks themselves are never squeezed.
  void nowBandArrangementFollowsTheWidth() {
    DashboardNowBand band({});
    DashboardNowBand::Inputs inputs;
    inputs.hasLoaded = true;
    inputs.vehicleTotal = 24;
    inputs.okayCount = 20;
    inputs.dueSoonCount = 3;
    inputs.overdueCount = 1;
    band.setInputs(inputs);
    band.resize(1400, band.sizeHint().height());
    band.show();
    QVERIFY(QTest::qWaitForWindowExposed(&band));
    QVERIFY(!band.isCompact());
    // 300 is the least width at which the time line may stay in the row with the other blocks.
    QVERIFY(band.timeline()->width() >= 300);
    const int wideHeight = band.sizeHint().height();

    // The height stays as it was, so the larger size hint below comes from the new arrangement and
    // not from this call.
    band.resize(560, wideHeight);
    QTRY_VERIFY(band.isCompact());
    QVERIFY(band.sizeHint().height() > wideHeight);
    // mapTo turns the button's corner into band coordinates, since the button's own position is
    // relative to its parent.
    QTRY_VERIFY(band.timeline()->geometry().top() >
                band.vehiclesButton()->mapTo(&band, QPoint()).y());
    // At its minimum width the block is neither squeezed below what its texts need nor stretched.
    QCOMPARE(band.vehiclesButton()->width(), band.vehiclesButton()->minimumWidth());
    QVERIFY(controlsWithoutName(&band).isEmpty());
  }

  // The readiness counts grow from "–" to their numbers once the lists have come; every word
  // beside them keeps its whole width, at the window's default size too.
  void nowBandCountsStayWholeWhenTheyArrive() {
    DashboardNowBand band({});
    DashboardNowBand::Inputs inputs;
    inputs.hasLoaded = true;
    inputs.vehicleTotal = 24;
    // The total is known but the readiness of the vehicles is not, so the counts stand as dashes,
    // which are narrower than the numbers that follow.
    inputs.vehiclesKnown = false;
    band.setInputs(inputs);
    band.resize(1070, band.sizeHint().height());
    band.show();
    QVERIFY(QTest::qWaitForWindowExposed(&band));
    // 19, 2 and 3 add up to the 24 vehicles. The two-digit number makes the block wider than it
    // was with dashes.
    inputs.vehiclesKnown = true;
    inputs.overdueCount = 19;
    inputs.dueSoonCount = 2;
    inputs.okayCount = 3;
    band.setInputs(inputs);
    // Returns the texts that are cut rather than a yes or no, so a failure names them.
    const auto clipped = [&band] {
      QStringList texts;
      for (const QLabel *text : band.vehiclesButton()->findChildren<QLabel *>())
        if (text->width() < text->sizeHint().width()) texts << text->text();
      return texts;
    };
    QTRY_COMPARE(clipped(), QStringList());
    // The order is overdue, due soon, in order, the same as the fields set above.
    QCOMPARE(band.vehiclesButton()->accessibleName(),
             QStringLiteral("Fahrzeuge öffnen: 19 dringend, 2 bald fällig, 3 in Ordnung"));
  }

  void usagePeriodClearsTheSelection() {
    DashboardUsagePanel panel(kClock);
    panel.show();
    DashboardAnalysisTrip trip;
    trip.startedAt = QDateTime(QDate(2026, 12, 15), QTime(8, 0), kBerlin);
    trip.finishedAt = QDateTime(QDate(2026, 12, 15), QTime(9, 0), kBerlin);
    trip.distanceKm = 35;
    panel.setTrips({trip});
    // Without a chosen day there is no callout, even though a trip is present.
    QVERIFY(!panel.calloutText());
    // The time of day differs from the trip's 08:00 to 09:00 on purpose: a day is selected, and
    // the callout sums the trips of that day.
    panel.setSelectedDate(QDateTime(QDate(2026, 12, 15), QTime(15, 42), kBerlin));
    QCOMPARE(panel.calloutText(), std::optional<QString>("Di., 15.12. · 35 km · 1 Fahrt"));
    QPushButton *month = nullptr;
    for (QPushButton *button : panel.findChildren<QPushButton *>())
      if (button->text() == QStringLiteral("30 Tage")) month = button;
    QVERIFY(month);
    // A new period may not contain the chosen day, so the selection and its callout are dropped
    // together.
    month->click();
    QTRY_COMPARE(panel.period(), DashboardAnalysisPeriod::month);
    QVERIFY(!panel.selectedDate());
    QVERIFY(!panel.calloutText());
  }

  void pageShowsTheModelWithNamedControls() {
    QList<QString> opened;
    DashboardPageActions actions;
    // Both callbacks write into one list, so the comparison at the end also shows that no other
    // action ran.
    actions.performAction = [&](const DashboardActionItem &item) { opened << item.id; };
    actions.openAllTrips = [&] { opened << QStringLiteral("alle Fahrten"); };
    QNetworkAccessManager network;
    LiveTripStore liveTrips(network);
    DashboardPage page(liveTrips, actions, kClock);
    DashboardPageModel model;
    model.summary = {{QStringLiteral("vehicles"), 12, QStringLiteral("Fahrzeug"),
                      QStringLiteral("Fahrzeuge"), std::nullopt}};
    model.actionItems = items(2, 3);
    model.analysisStatus = QStringLiteral("Serverfehler 500.");
    OperationsEvent event;
    event.item.id = QStringLiteral("tuv-12-2027-01-10");
    event.item.type = QStringLiteral("TÜV");
    event.item.vehicleName = QStringLiteral("Crafter");
    // The due date is a calendar day kept at midnight UTC. The text beside it is handed in
    // ready-made: from 16 December to 10 January is 15 + 10 = 25 days.
    event.item.date = QDateTime(QDate(2027, 1, 10), QTime(0, 0), QTimeZone::utc());
    event.statusText = QStringLiteral("in 25 Tagen");
    event.status = TelmokarStatus::warning;
    model.upcomingEvents = {event};
    page.resize(1300, 900);
    page.setModel(model);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(page.analysisStatusText(), std::optional<QString>("Serverfehler 500."));
    QVERIFY(page.header()->summaryText().contains(QStringLiteral("12")));
    // Accepts either the heading's text or at least four card heads on the page.
    QVERIFY(texts(&page).contains(QStringLiteral("NÄCHSTE EREIGNISSE")) ||
            page.findChildren<ConsoleCardHead *>().size() >= 4);
    // The message lists the controls without an accessible name, so the one at fault can be found
    // from the log.
    QVERIFY2(controlsWithoutName(&page).isEmpty(),
             qPrintable(controlsWithoutName(&page).join(QStringLiteral(", "))));

    for (TelmokarTextAction *action : page.findChildren<TelmokarTextAction *>())
      if (action->title() == QStringLiteral("Alle anzeigen")) action->click();
    // The list must hold one entry: the click opens the trips and does not set off an item's
    // action.
    QCOMPARE(opened, QStringList{"alle Fahrten"});

    // Setting a model without a status has to remove the old text; the page must not keep it from
    // the model before.
    model.analysisStatus.reset();
    page.setModel(model);
    QVERIFY(!page.analysisStatusText());
  }

  // The action centre stands above the activities and the next events; Tab reaches it first,
  // however often its rows were rebuilt after theirs.
  void tabReachesTheActionCentreBeforeTheAnalysis() {
    // Network manager and store are created before the page, so they are destroyed after it.
    QNetworkAccessManager network;
    LiveTripStore liveTrips(network);
    DashboardPage page(liveTrips, DashboardPageActions{}, kClock);
    DashboardPageModel model;
    OperationsEvent event;
    event.item.id = QStringLiteral("tuv-12-2027-01-10");
    event.item.type = QStringLiteral("TÜV");
    event.item.vehicleName = QStringLiteral("Crafter");
    event.item.date = QDateTime(QDate(2027, 1, 10), QTime(0, 0), QTimeZone::utc());
    event.statusText = QStringLiteral("in 25 Tagen");
    event.status = TelmokarStatus::warning;
    model.upcomingEvents = {event};
    page.resize(1300, 900);
    // The first model has an event and no action items, so the events' widgets exist before the
    // centre's rows do.
    page.setModel(model);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // The centre's rows are created last. By default Qt's tab chain follows creation, so without a
    // correction they would come after the events.
    model.actionItems = items(2, 1);
    page.setModel(model);
    QCoreApplication::processEvents(); // rebuilt panels show their new content deferred

    auto *centre = page.findChild<DashboardActionCenter *>();
    auto *events = page.findChild<DashboardUpcomingEventsPanel *>();
    auto *activity = page.findChild<DashboardActivityCard *>();
    QVERIFY(centre && events && activity);
    // Compares the last stop in the centre with the first stop in either panel below. This is
    // stricter than comparing first stops, as it also rules out a mixed order.
    qsizetype lastInCentre = -1, firstBelow = -1;
    const QList<QWidget *> order = tabOrderWidgets(&page);
    for (qsizetype i = 0; i < order.size(); ++i) {
      if (centre->isAncestorOf(order.at(i))) lastInCentre = i;
      if (firstBelow < 0 &&
          (events->isAncestorOf(order.at(i)) || activity->isAncestorOf(order.at(i))))
        firstBelow = i;
    }
    // Both places must have been found. Otherwise -1 for the centre would be smaller than any
    // index and the comparison below would pass without a single stop in the centre.
    QVERIFY(lastInCentre >= 0);
    QVERIFY(firstBelow >= 0);
    // On failure the message prints the whole tab order.
    QVERIFY2(lastInCentre < firstBelow,
             qPrintable(tabOrderNames(&page).join(QStringLiteral(" | "))));
  }
};

// Labels, buttons and windows need a full application object, which this main creates.
QTEST_MAIN(DashboardPageTest)
#include "tst_dashboardpage.moc"
