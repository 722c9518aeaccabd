/*
 * Checks the day timeline of the fleet in two layers. The first tests call the free functions that
 * format minutes, choose the hour window, place trips in lanes and sum up the day, passing the
 * current time in as an argument. The last one shows the real widget with a replaceable clock and
 * checks its summary text and which trip lies under a point. Times are decimal hours once they
 * reach the chart, so 11:30 is 11.5.
 */
#include "dovid/livemap/fleetdaytimeline.h"
#include "dovid/livemap/fleetdaytimelineview.h"

#include <QStandardPaths>
#include <QTest>

namespace {
// Local times of 16 December 2026 (the tests run in Europe/Berlin).
QDateTime at(int hour, int minute, int second = 0, int dayOffset = 0) {
  return QDateTime(QDate(2026, 12, 16).addDays(dayOffset), QTime(hour, minute, second));
}

// A trip without an end is still running, and one without km has no distance, which is not the
// same as a distance of 0.
FleetDayTrip trip(qint64 id, QDateTime start, std::optional<QDateTime> end,
                  std::optional<qint64> km = std::nullopt, qint64 vehicleID = 1) {
  return {id, vehicleID, QStringLiteral("Fahrt %1").arg(id), start, end, km};
}
} // namespace

class FleetDayTimelineTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void minutesText_data() {
    QTest::addColumn<qint64>("minutes");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "0 min";
    QTest::newRow("59") << qint64(59) << "59 min";
    QTest::newRow("60") << qint64(60) << "1 h";
    QTest::newRow("61") << qint64(61) << "1 h 1 min";
    QTest::newRow("150") << qint64(150) << "2 h 30 min";
    // A negative duration keeps its sign and is not split into hours.
    QTest::newRow("negative") << qint64(-5) << "-5 min";
  }
  void minutesText() {
    QFETCH(qint64, minutes);
    QFETCH(QString, text);
    QCOMPARE(fleetMinutesText(minutes), text);
  }

  // The window is 6 to 22 o'clock unless something falls outside it, and then it grows to the
  // whole hour: a start at 05:40 lowers it to 5, and a current time of 23:10 raises it to 24.
  // Ticks come every three hours counted from the lower end, so a window from 5 to 22 ends with
  // 20, because 23 would lie outside. A tick may fall on the upper end itself, as 24 does.
  void window_data() {
    QTest::addColumn<QList<FleetDayTrip>>("trips");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("lower");
    QTest::addColumn<int>("upper");
    QTest::addColumn<QList<int>>("ticks");
    QTest::newRow("day, no trips")
        << QList<FleetDayTrip>{} << at(14, 0) << 6 << 22 << QList<int>{6, 9, 12, 15, 18, 21};
    QTest::newRow("start at 05:40") << QList<FleetDayTrip>{trip(1, at(5, 40), at(6, 30))}
                                    << at(14, 0) << 5 << 22 << QList<int>{5, 8, 11, 14, 17, 20};
    QTest::newRow("at 23:10") << QList<FleetDayTrip>{} << at(23, 10) << 6 << 24
                              << QList<int>{6, 9, 12, 15, 18, 21, 24};
    QTest::newRow("running since yesterday starts at midnight")
        << QList<FleetDayTrip>{trip(1, at(0, 0), std::nullopt)} << at(9, 0) << 0 << 22
        << QList<int>{0, 3, 6, 9, 12, 15, 18, 21};
  }
  void window() {
    QFETCH(QList<FleetDayTrip>, trips);
    QFETCH(QDateTime, now);
    QFETCH(int, lower);
    QFETCH(int, upper);
    QFETCH(QList<int>, ticks);
    const FleetDayWindow w = fleetDayWindow(trips, now);
    QCOMPARE(w.lower, lower);
    QCOMPARE(w.upper, upper);
    QCOMPARE(w.span, upper - lower);
    QCOMPARE(w.ticks, ticks);
  }

  void lanes() {
    // Four overlapping trips with three lanes: the fourth overlaps in the last lane.
    QList<FleetDayTrip> overlapping;
    // The starts are 8:00, 8:10, 8:20 and 8:30 and all four end at 10:00, so no lane is free again
    // when the fourth one comes.
    for (int i = 0; i < 4; ++i)
      overlapping << trip(i + 1, at(8, i * 10), at(10, 0));
    QList<int> lanes;
    for (const FleetDaySegment &s : fleetDaySegments(overlapping, at(12, 0), 3))
      lanes << s.lane;
    QCOMPARE(lanes, (QList<int>{0, 1, 2, 2}));

    // Back to back share a lane; given out of order, they are sorted by start.
    const QList<FleetDaySegment> chained =
        fleetDaySegments({trip(2, at(9, 0), at(10, 0)), trip(1, at(8, 0), at(9, 0))}, at(12, 0), 3);
    QCOMPARE(chained.at(0).trip.id, 1);
    // The trip from 9 to 10 begins exactly when the other ends. Touching ends do not count as an
    // overlap, so it goes back to lane 0.
    QCOMPARE(chained.at(1).lane, 0);
    QCOMPARE(fleetDayLaneCount(chained), 1);

    // An end before the start lasts 0.1 hour; a running trip lasts until now.
    const QList<FleetDaySegment> odd = fleetDaySegments(
        {trip(1, at(9, 0), at(8, 0)), trip(2, at(9, 0), std::nullopt)}, at(11, 30), 3);
    // The trip from 9:00 to 8:00 is drawn from 9.0 to 9.1, which still leaves a bar to see. The
    // running one starts at the same time and therefore moves to lane 1.
    QCOMPARE(odd.at(0).end, 9.1);
    QCOMPARE(odd.at(1).end, 11.5);
    QCOMPARE(odd.at(1).lane, 1);
    // A day without trips still counts one lane.
    QCOMPARE(fleetDayLaneCount({}), 1);
  }

  void summary_data() {
    QTest::addColumn<QList<FleetDayTrip>>("trips");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("rest");
    QTest::newRow("none") << QList<FleetDayTrip>{} << ""
                          << "Heute noch keine Fahrten";
    // Without any distance the kilometre part is left out, separator included, and does not read
    // "0 km".
    QTest::newRow("one of 45 min without distance")
        << QList<FleetDayTrip>{trip(1, at(8, 0), at(8, 45))} << "1 Fahrt"
        << "45 min Fahrzeit";
    // The distances add up to 12 + 0 = 12 km, and the trip without one is skipped. The times are
    // 60 + 30 minutes; the 59 seconds of the third trip do not make up a minute.
    QTest::newRow("distances 12, 0 and none")
        << QList<FleetDayTrip>{trip(1, at(8, 0), at(9, 0), 12), trip(2, at(9, 0), at(9, 30), 0),
                               trip(3, at(10, 0), at(10, 0, 59))}
        << "3 Fahrten"
        << "12 km  ·  1 h 30 min Fahrzeit";
    // The running trip counts from 11:00 to the noon that the test passes in, so 60 + 60 minutes
    // make 2 h. Thousands are grouped with a dot in the German way.
    QTest::newRow("grouped kilometres, running trip up to now")
        << QList<FleetDayTrip>{trip(1, at(6, 0), at(7, 0), 1234), trip(2, at(11, 0), std::nullopt)}
        << "2 Fahrten"
        << "1.234 km  ·  2 h Fahrzeit";
  }
  void summary() {
    QFETCH(QList<FleetDayTrip>, trips);
    QFETCH(QString, count);
    QFETCH(QString, rest);
    const FleetDaySummary s = fleetDaySummary(trips, at(12, 0));
    QCOMPARE(s.count, count);
    QCOMPARE(s.rest, rest);
  }

  void viewTakesTheMinutesStartAsNow() {
    QDateTime now = at(11, 59, 50);
    FleetDayTimeline view(
        {trip(1, at(11, 0), std::nullopt, std::nullopt, 7), trip(2, at(8, 0), at(9, 0), 5, 8)}, 8);
    // The clock captures the variable by reference, so the later assignment to it changes what the
    // view sees as the current time.
    view.setClock([&now] { return now; });
    // 11:59:50 counts as 11:59: 59 minutes of the running trip and 60 of the finished one make 1 h
    // 59 min.
    QCOMPARE(view.summaryText(), QStringLiteral("2 Fahrten  ·  5 km  ·  1 h 59 min Fahrzeit"));
    view.resize(480, 80);
    view.show();
    // The chart's width is only read once the window is exposed, when the layout has given it its
    // final size.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Lane area: 2 points down, bars 4 points below its top; 6 to 22 o'clock over the width.
    const double W = view.chart()->width();
    // 8:30 is the middle of the finished trip's bar: (8.5 - 6) / 16 is about 0.16 of the width.
    // The height 2 + 4 + 5 lies 5 points inside the bar of the first lane.
    const QPoint onFinished(int(W * (8.5 - 6) / 16), 2 + 4 + 5);
    QCOMPARE(view.labelAt(onFinished), QStringLiteral("Fahrt 2"));
    // Neither trip reaches 20:00, so there is no label at that point, although the height is the
    // same.
    QCOMPARE(view.labelAt(QPoint(int(W * (20.0 - 6) / 16), 2 + 4 + 5)), std::nullopt);
    // 12:00:01 counts as 12:00, which makes the running trip exactly one hour long. The new trips
    // are set after the clock has moved, so the summary is worked out with the new time.
    now = at(12, 0, 1);
    view.setTrips({trip(1, at(11, 0), std::nullopt)});
    QCOMPARE(view.summaryText(), QStringLiteral("1 Fahrt  ·  1 h Fahrzeit"));
  }
};

QTEST_MAIN(FleetDayTimelineTest)
#include "tst_fleetdaytimeline.moc"
