/*
 * Checks how a trip's beacon record becomes a status with its German title, and which colour that
 * status gets in light and dark appearance. The status test is table driven: each row says whether
 * the trip has a beacon record, and the two helpers build the trip from its id and age. The colour
 * test needs no trip and calls the colour function with the status values directly.
 */
#include "dovid/livemap/dashboardbeaconstatus.h"

#include <QStandardPaths>
#include <QTest>

// Makes the enum a metatype, the form in which the data table stores and fetches its cells.
Q_DECLARE_METATYPE(DashboardBeaconStatus::Value)

namespace {
LiveTrip tripWithBeacon(std::optional<LiveTripBeacon> beacon) {
  LiveTrip trip;
  trip.tripID = 1;
  trip.statusRaw = QStringLiteral("live");
  // An empty optional leaves the trip without any beacon record, which is a different case from a
  // record that has no id.
  trip.beacon = std::move(beacon);
  return trip;
}

LiveTripBeacon beacon(std::optional<qint64> id, std::optional<qint64> ageSeconds) {
  LiveTripBeacon b;
  b.id = id;
  b.ageSeconds = ageSeconds;
  return b;
}
} // namespace

class DashboardBeaconStatusTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Test mode redirects the standard paths to separate test locations, so a run does not touch the
  // user's own files.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void statusOfATrip_data() {
    QTest::addColumn<bool>("hasBeacon");
    QTest::addColumn<std::optional<qint64>>("id");
    QTest::addColumn<std::optional<qint64>>("age");
    QTest::addColumn<DashboardBeaconStatus::Value>("status");
    QTest::addColumn<QString>("title");
    // A typed empty value: a bare std::nullopt has another type than the column and would not be
    // accepted there.
    const std::optional<qint64> none;
    QTest::newRow("no beacon record")
        << false << none << none << DashboardBeaconStatus::unknown << "Beacon-Status unbekannt";
    // The missing id decides before the age does: even a fresh age of 5 seconds gives "Kein
    // Beacon".
    QTest::newRow("record without id, fresh age")
        << true << none << std::optional<qint64>(5) << DashboardBeaconStatus::notAssigned
        << "Kein Beacon";
    QTest::newRow("heard now") << true << std::optional<qint64>(7) << std::optional<qint64>(0)
                               << DashboardBeaconStatus::detected << "Beacon erkannt";
    // The limit is inclusive: 120 seconds still counts as detected, and 121 in the next row is the
    // first age that counts as lost.
    QTest::newRow("heard 120 s ago")
        << true << std::optional<qint64>(7) << std::optional<qint64>(120)
        << DashboardBeaconStatus::detected << "Beacon erkannt";
    QTest::newRow("heard 121 s ago")
        << true << std::optional<qint64>(7) << std::optional<qint64>(121)
        << DashboardBeaconStatus::signalLost << "Beacon-Signal verloren";
    // A negative age lies below the 120 second limit too, yet it must give unknown and not
    // detected.
    QTest::newRow("negative age") << true << std::optional<qint64>(7) << std::optional<qint64>(-1)
                                  << DashboardBeaconStatus::unknown << "Beacon-Status unbekannt";
    QTest::newRow("no age") << true << std::optional<qint64>(7) << none
                            << DashboardBeaconStatus::unknown << "Beacon-Status unbekannt";
  }
  void statusOfATrip() {
    QFETCH(bool, hasBeacon);
    QFETCH(std::optional<qint64>, id);
    QFETCH(std::optional<qint64>, age);
    QFETCH(DashboardBeaconStatus::Value, status);
    QFETCH(QString, title);
    const DashboardBeaconStatus result(
        tripWithBeacon(hasBeacon ? std::optional(beacon(id, age)) : std::nullopt));
    QCOMPARE(result.value(), status);
    QCOMPARE(result.title(), title);
  }

  void colourFollowsTheAppearance() {
    QCOMPARE(beaconStateColor(Appearance::dark, DashboardBeaconStatus::detected),
             QColor::fromRgbF(0.45f, 0.75f, 0.55f));
    QCOMPARE(beaconStateColor(Appearance::light, DashboardBeaconStatus::detected),
             QColor::fromRgbF(0.18f, 0.49f, 0.31f));
    QCOMPARE(beaconStateColor(Appearance::light, DashboardBeaconStatus::signalLost),
             QColor::fromRgbF(0.70f, 0.42f, 0.12f));
    QCOMPARE(beaconStateColor(Appearance::dark, DashboardBeaconStatus::signalLost),
             QColor::fromRgbF(0.88f, 0.63f, 0.35f));
    // Both states that have no signal to report share the theme's secondary colour, resolved for
    // the same appearance as the call.
    for (const Appearance scheme : {Appearance::light, Appearance::dark}) {
      const QColor secondary = AppTheme::Colors::secondary().resolve(scheme);
      QCOMPARE(beaconStateColor(scheme, DashboardBeaconStatus::unknown), secondary);
      QCOMPARE(beaconStateColor(scheme, DashboardBeaconStatus::notAssigned), secondary);
    }
  }
};

QTEST_GUILESS_MAIN(DashboardBeaconStatusTest)
#include "tst_dashboardbeaconstatus.moc"
