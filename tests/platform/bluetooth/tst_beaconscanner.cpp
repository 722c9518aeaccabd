/*
 * Tests the iBeacon parser, the signal labels and the scanner's life from start to stop. Most
 * scanner tests inject a fake advertisement source and a clock that the test moves by hand, so
 * power changes, packets and time are all under their control. States and packets go in through
 * the fake source, and the scanner's list, counters and status text are read back. The fake exists
 * once the scanner has called its factory, so a test starts the scan before it touches the source.
 * One test runs the real source and adapts to whether this computer has an adapter.
 */
#include "platform/bluetooth/detectedbeacon.h"
#include "platform/bluetooth/ibeaconparser.h"
#include "platform/bluetooth/macbeaconscanner.h"
#include "platform/bluetooth/qtbeaconsource.h"
#include "support/fakebeaconsource.h"

#include <QBluetoothLocalDevice>
#include <QPointer>
#include <QStandardPaths>
#include <QtTest>

using State = BeaconAdvertisementSource::State;

namespace {
// Upper case with dashes, and compared as plain text through id(), so the letter case of the
// parsed UUID counts.
const QString kUuid = QStringLiteral("0A1B2C3D-4E5F-6A7B-8C9D-AEBFC0D1E2F3");
const QString kOther = QStringLiteral("11111111-2222-3333-4444-555555555555");
} // namespace

class TestBeaconScanner : public QObject {
  Q_OBJECT

  QDateTime m_now = QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
  // Set by the factory in scanner(). A QPointer turns null when its object is deleted, so a
  // finished test leaves no dangling pointer to the next one.
  QPointer<FakeBeaconSource> m_source;

  // Builds a scanner around two functions: one makes the fake source and remembers it in m_source,
  // the other gives the time. The clock function reads m_now at each call, so moving m_now later
  // takes effect at once. The scanner belongs to parent, and each caller passes a local QObject
  // that deletes it when the test ends.
  MacBeaconScanner *scanner(State initial, QObject *parent) {
    auto *s = new MacBeaconScanner(
        [this, initial](QObject *p) {
          m_source = new FakeBeaconSource(initial, p);
          return m_source.data();
        },
        [this] { return m_now; }, parent);
    return s;
  }

private Q_SLOTS:
  // Test mode sends the standard paths to separate test folders, away from the user's own data.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void parses_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("uuid"); // empty: no beacon
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    // 0x1234 has two different bytes, so swapped byte order would show: 4660 is expected, swapped
    // it would be 13330. 0xFFFF must come out as 65535 and not as -1.
    const QByteArray full = FakeBeaconSource::frame(kUuid, 0x1234, 0xFFFF);
    QTest::newRow("25 bytes") << full << kUuid << 4660 << 65535;
    QTest::newRow("30 bytes read as the first 25")
        << full + QByteArray(5, '\x7F') << kUuid << 4660 << 65535;
    // One byte short of a full frame, which must be refused rather than read past the end.
    QTest::newRow("24 bytes") << full.left(24) << QString() << 0 << 0;
    // QByteArray(full) makes a copy first, because replace() changes its object in place and full
    // is const.
    QTest::newRow("wrong length byte")
        << QByteArray(full).replace(3, 1, "\x16") << QString() << 0 << 0;
    QTest::newRow("wrong company") << QByteArray(full).replace(0, 1, "\x4D") << QString() << 0 << 0;
    QTest::newRow("empty") << QByteArray() << QString() << 0 << 0;
  }
  void parses() {
    QFETCH(QByteArray, data);
    QFETCH(QString, uuid);
    QFETCH(int, major);
    QFETCH(int, minor);
    const auto frame = IBeaconParser::parse(data);
    if (uuid.isEmpty()) {
      // An empty UUID column expects no frame at all. The return keeps the code below from reading
      // an empty optional.
      QVERIFY(!frame);
      return;
    }
    QVERIFY(frame);
    QCOMPARE(*frame, (IBeaconFrame{uuid, major, minor}));
  }

  void signalLabels_data() {
    QTest::addColumn<int>("rssi");
    QTest::addColumn<QString>("label");
    // The rows sit on both sides of each limit: -65 still counts as the strongest class and -80
    // still as the middle one.
    QTest::newRow("-65") << -65 << "Stark";
    QTest::newRow("-66") << -66 << "Mittel";
    QTest::newRow("-80") << -80 << "Mittel";
    QTest::newRow("-81") << -81 << "Schwach";
  }
  void signalLabels() {
    QFETCH(int, rssi);
    QFETCH(QString, label);
    QCOMPARE(DetectedBeacon::signalLabel(rssi), label);
    // The id is made of UUID, major and minor. It is the same for each rssi row, so a changing
    // signal does not make a new beacon.
    QCOMPARE((DetectedBeacon{kUuid, 1, 23, rssi, {}, {}, 0, {}}).id(), kUuid + "-1-23");
  }

  // Bluetooth that comes up after the start: the scan begins by itself.
  void waitsForPowerThenScans() {
    QObject owner;
    MacBeaconScanner *s = scanner(State::unknown, &owner);
    s->startScanning();
    // While the state is unknown the start is only remembered, and the text says that Bluetooth is
    // coming up. The source is not started before poweredOn, which the count of 0 below confirms.
    QCOMPARE(s->statusText(), std::optional<QString>(QStringLiteral("Bluetooth wird gestartet …")));
    QVERIFY(!s->isScanning());
    m_source->setState(State::poweredOff);
    QCOMPARE(s->statusText(),
             std::optional<QString>(QStringLiteral("Bluetooth ist ausgeschaltet.")));
    QCOMPARE(m_source->starts, 0);
    m_source->setState(State::poweredOn);
    // A running scan has no status text: the optional is empty, not an empty string.
    QVERIFY(!s->statusText());
    QVERIFY(s->isScanning());
    QCOMPARE(s->scanStartedAt(), std::optional<QDateTime>(m_now));
    QCOMPARE(m_source->starts, 1);
  }

  // A computer without an adapter: a clear text, no scan, no crash.
  void noAdapterSaysSo() {
    QObject owner;
    MacBeaconScanner *s = scanner(State::unsupported, &owner);
    s->startScanning();
    QVERIFY(!s->isScanning());
    QCOMPARE(s->statusText(), std::optional<QString>(QStringLiteral(
                                  "Bluetooth LE wird auf diesem Computer nicht unterstützt.")));
    QCOMPARE(m_source->starts, 0);
  }

  // The real adapter source on this computer: whatever it finds, it answers with a state, and
  // without any adapter that state is final.
  void realSourceWithoutAdapter() {
    QObject owner;
    // Declared after owner, so it is destroyed first and removes itself from owner's children. In
    // the other order owner would try to delete an object on the stack.
    MacBeaconScanner s(&owner);
    s.startScanning();
    // Runs the event loop for 50 ms so that a state that is reported later can still arrive.
    QTest::qWait(50);
    // With an adapter the outcome depends on this computer, so then only the stop below is
    // checked.
    if (QBluetoothLocalDevice::allDevices().isEmpty()) {
      QVERIFY(!s.isScanning());
      QCOMPARE(s.statusText(), std::optional<QString>(QStringLiteral(
                                   "Bluetooth LE wird auf diesem Computer nicht unterstützt.")));
    }
    s.stopScanning();
    QVERIFY(!s.isScanning());
  }

  // Sends a fixed set of packets through one scanner and follows the counters, the order of the
  // list and the merging of two addresses into one entry.
  void recordsAndOrders() {
    QObject owner;
    MacBeaconScanner *s = scanner(State::poweredOn, &owner);
    s->startScanning();
    QVERIFY(s->isScanning());
    // A keyboard without manufacturer data and a foreign frame count but add no beacon.
    m_source->send(QStringLiteral("kbd"), std::nullopt, -40);
    // Six bytes, far fewer than the 25 of a beacon frame.
    m_source->send(QStringLiteral("phone"), QByteArray::fromHex("4C0010050B1C"), -50);
    QCOMPARE(s->deviceCount(), 2);
    QCOMPARE(s->packetCount(), 2);
    QVERIFY(s->beacons().isEmpty());

    m_source->send(QStringLiteral("a"), FakeBeaconSource::frame(kOther, 1, 1), -60);
    m_source->send(QStringLiteral("b"), FakeBeaconSource::frame(kOther, 1, 2), -60);
    m_source->send(QStringLiteral("c"), FakeBeaconSource::frame(kUuid, 7, 3), -40);
    m_source->send(QStringLiteral("d"),
                   FakeBeaconSource::frame(FleetBeaconConstants::proximityUUID(), 9, 9), -90);
    // No reading (0 or more) records nothing.
    m_source->send(QStringLiteral("e"), FakeBeaconSource::frame(kUuid, 5, 5), 0);
    QStringList order;
    for (const auto &b : s->beacons())
      order << b.id();
    // The fleet's own UUID comes first although its -90 is the weakest signal. The others follow
    // by strength: -40, then the two at -60 with 1-1 before 1-2.
    QCOMPARE(order, (QStringList{FleetBeaconConstants::proximityUUID() + "-9-9", kUuid + "-7-3",
                                 kOther + "-1-1", kOther + "-1-2"}));
    // Two packets without a beacon plus the five frames. The one with rssi 0 is counted too,
    // although it makes no entry.
    QCOMPARE(s->packetCount(), 7);

    // The same beacon through a second address is one entry.
    m_now = m_now.addSecs(2);
    m_source->send(QStringLiteral("c2"), FakeBeaconSource::frame(kUuid, 7, 3), -70);
    // Major 7 occurs in one beacon only, so it is enough to find the entry.
    const auto it = std::find_if(s->beacons().begin(), s->beacons().end(),
                                 [](const DetectedBeacon &b) { return b.major == 7; });
    QCOMPARE(it->packetCount, 2);
    QCOMPARE(it->peripheralIDs.size(), 2);
    // The newest reading replaces the old one: after -40 and -70 it is -70, neither the mean -55
    // nor the best value.
    QCOMPARE(it->rssi, -70);
    QCOMPARE(it->lastSeen, m_now);
    QVERIFY(it->firstSeen < it->lastSeen);
    QCOMPARE(s->beacons().at(1).id(), kOther + "-1-1"); // -60 now stronger than -70
  }

  void agesOutAfterFifteenSeconds() {
    QObject owner;
    MacBeaconScanner *s = scanner(State::poweredOn, &owner);
    s->startScanning();
    m_source->send(QStringLiteral("a"), FakeBeaconSource::frame(kUuid, 1, 1), -60);
    // prune() is given the time as an argument, so m_now stays put. At exactly 15 s the entry
    // remains, at 15.2 s it is gone.
    const QDateTime heard = m_now;
    s->prune(heard.addSecs(15));
    QCOMPARE(s->beacons().size(), 1);
    s->prune(heard.addMSecs(15'200));
    QVERIFY(s->beacons().isEmpty());
    QCOMPARE(s->packetCount(), 1); // ageing keeps the counts
  }

  // Stopping leaves the results readable, and the next start begins with an empty list and a
  // packet count of zero.
  void stopKeepsAndStartClears() {
    QObject owner;
    MacBeaconScanner *s = scanner(State::poweredOn, &owner);
    s->startScanning();
    m_source->send(QStringLiteral("a"), FakeBeaconSource::frame(kUuid, 1, 1), -60);
    s->stopScanning();
    QVERIFY(!s->isScanning());
    QCOMPARE(m_source->stops, 1);
    QCOMPARE(s->beacons().size(), 1);
    QCOMPARE(s->packetCount(), 1);
    m_source->setState(State::poweredOn); // no scan is wanted any more
    QVERIFY(!s->isScanning());
    s->startScanning();
    QVERIFY(s->beacons().isEmpty());
    QCOMPARE(s->packetCount(), 0);
    QVERIFY(s->isScanning());
    // One start for each startScanning(). The power report between them added none.
    QCOMPARE(m_source->starts, 2);
  }
};

// These tests need an event loop but no GUI, so a core application is enough. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestBeaconScanner)
#include "tst_beaconscanner.moc"
