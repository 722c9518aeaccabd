/*
 * Builds roster rows from one running trip and compares their title, subtitle, duration,
 * accessible name and detail texts with fixed German strings. runningTrip supplies the live data
 * and detailOf the stored trip that goes with it; a test that needs a gap resets fields on its own
 * copy. A separate data-driven test checks when the status line pulses.
 */
#include "dovid/livemap/fleetrosterrow.h"
#include "livetripfixtures.h"
#include "support/accessiblenames.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {
// The values lie between round ones, so rounding shows in the texts: an age of 75 s reads "vor 1
// min" and 48.4 km/h reads "48 km/h".
LiveTrip runningTrip() {
  LiveTrip trip = liveTrip(5, QStringLiteral("M-RS 5"), QStringLiteral("Rita Sommer"), 48.14, 11.58,
                           QStringLiteral("live"), 75, 48.4);
  // Counted back from the current time, so the duration is 65 minutes whenever the test runs,
  // shown as "1 h 5 min".
  trip.startedAt = QDateTime::currentDateTime().addSecs(-65 * 60).toString(Qt::ISODate);
  LiveTripBeacon beacon;
  beacon.id = 7;
  beacon.ageSeconds = 121;
  trip.beacon = beacon;
  return trip;
}

Trip detailOf(const LiveTrip &live) {
  Trip trip;
  trip.id = live.tripID;
  // The row must trim these blanks: the unfolded detail is expected to read "Garching".
  trip.startLocation = QStringLiteral("  Garching ");
  trip.destination = QStringLiteral("Freising");
  return trip;
}
} // namespace

class FleetRosterRowTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void rowShowsTheTripAndSelectsOnClick() {
    const LiveTrip trip = runningTrip();
    FleetRosterRow row(trip, detailOf(trip), false, true, QStringLiteral("München"));
    row.resize(360, row.sizeHint().height());
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    QCOMPARE(row.titleText(), QStringLiteral("Fahrzeug-5"));
    QCOMPARE(row.subtitleText(), QStringLiteral("M-RS 5 · Rita Sommer"));
    QCOMPARE(row.durationText(), QStringLiteral("1 h 5 min"));
    QVERIFY(!row.showsDetail());
    QCOMPARE(row.detailTexts(), QStringList());
    QCOMPARE(row.accessibleName(),
             QStringLiteral("Fahrzeug-5, M-RS 5 · Rita Sommer, Live · München · vor 1 min"));
    QCOMPARE(controlsWithoutName(&row), QStringList());

    QSignalSpy clicked(&row, &QAbstractButton::clicked);
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(200, 10));
    QCOMPARE(clicked.size(), 1);
  }

  void longNamesWrapInsteadOfBeingCut() {
    LiveTrip trip = runningTrip();
    trip.vehicle.name = QStringLiteral("Transporter mit Kühlaufbau und Hebebühne für die "
                                       "Auslieferung im Münchner Norden");
    FleetRosterRow row(trip, std::nullopt, false, false, std::nullopt);
    QVERIFY(row.hasHeightForWidth());
    // The same text needs more lines at 240 px than at 900 px, so the narrower row must ask for
    // more height.
    QVERIFY(row.heightForWidth(240) > row.heightForWidth(900));
  }

  void selectedRowUnfoldsItsDetail() {
    const LiveTrip trip = runningTrip();
    FleetRosterRow row(trip, detailOf(trip), true, false, std::nullopt);
    const QString start =
        QStringLiteral("START ") +
        QLocale().toString(QDateTime::fromString(*trip.startedAt, Qt::ISODate).time(),
                           QLocale::ShortFormat);
    // The start title is upper-cased as a whole, including letters the locale's short time format
    // may add, such as "pm". The place names keep their case.
    QCOMPARE(row.detailTexts(), (QStringList{start.toUpper(), "Garching", "ZIEL", "Freising",
                                             "48 km/h", "Beacon-Signal verloren"}));
    row.setSelected(false);
    QVERIFY(!row.showsDetail());
  }

  void selectedRowWithoutStartOrDetail() {
    // No start: no start block, but the destination; no detail: the start title alone.
    LiveTrip trip = runningTrip();
    trip.startedAt.reset();
    trip.location->speedKmh.reset();
    trip.beacon.reset();
    FleetRosterRow noStart(trip, detailOf(trip), true, true, std::nullopt);
    QCOMPARE(noStart.durationText(), std::nullopt);
    // A missing speed drops its text altogether, while a missing beacon still gets a line that
    // says its status is unknown.
    QCOMPARE(noStart.detailTexts(), (QStringList{"ZIEL", "Freising", "Beacon-Status unbekannt"}));
    FleetRosterRow noDetail(runningTrip(), std::nullopt, true, true, std::nullopt);
    QCOMPARE(noDetail.detailTexts().size(), 3); // start title, speed, beacon
  }

  void statusLinePulsesOnlyWhileLive_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<std::optional<qint64>>("age");
    QTest::addColumn<bool>("pulses");
    QTest::newRow("live") << "live" << std::optional<qint64>(5) << true;
    QTest::newRow("stale") << "live" << std::optional<qint64>(500) << false;
    QTest::newRow("waiting without position") << "waiting" << std::optional<qint64>() << false;
  }
  void statusLinePulsesOnlyWhileLive() {
    QFETCH(QString, status);
    QFETCH(std::optional<qint64>, age);
    QFETCH(bool, pulses);
    // Without an age the trip gets no coordinates either, which makes the "waiting" row a trip
    // that has no position at all.
    const bool located = age.has_value();
    FleetTripStatusLine line(
        liveTrip(1, {}, {}, located ? std::optional<double>(48.1) : std::nullopt,
                 located ? std::optional<double>(11.5) : std::nullopt, status, age),
        std::nullopt);
    QCOMPARE(line.pulses(), pulses);
  }
};

QTEST_MAIN(FleetRosterRowTest)
#include "tst_fleetrosterrow.moc"
