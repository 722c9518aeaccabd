/*
 * Turns the advertisements of a source into a sorted beacon list, packet counts and a status text,
 * and signals their changes. startScanning resets the results and creates the source on the first
 * start; handleState then begins the actual scan once the adapter is powered on and a scan is
 * wanted. Advertisements pass through handleAdvertisement and the frame parser to record, while a
 * timer lets prune drop silent beacons. The source stays after stopScanning and serves the next
 * start.
 */
#include "platform/bluetooth/macbeaconscanner.h"

#include "platform/bluetooth/ibeaconparser.h"
#include "platform/bluetooth/qtbeaconsource.h"

#include <QLoggingCategory>
#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(beaconLog, "telmokar.beacons", QtInfoMsg)

const QString kPrefix = QStringLiteral("TELMOKAR-BEACON-MAC ");

void line(const QString &text) {
  qCInfo(beaconLog).noquote() << kPrefix + text;
}

} // namespace

MacBeaconScanner::MacBeaconScanner(QObject *parent)
    : MacBeaconScanner(
          [](QObject *p) -> BeaconAdvertisementSource * { return new QtBeaconSource(p); },
          [] { return QDateTime::currentDateTimeUtc(); }, parent) {}

MacBeaconScanner::MacBeaconScanner(SourceFactory factory, Clock clock, QObject *parent)
    : QObject(parent), m_factory(std::move(factory)), m_clock(std::move(clock)) {}

// Without a source the answer is the same as for notDetermined, so the first start is logged that
// way too.
QString MacBeaconScanner::authorizationText() const {
  if (!m_source) return QStringLiteral("noch nicht gefragt");
  switch (m_source->authorization()) {
  case BeaconAdvertisementSource::Authorization::notDetermined:
    return QStringLiteral("noch nicht gefragt");
  case BeaconAdvertisementSource::Authorization::restricted:
    return QStringLiteral("eingeschränkt");
  case BeaconAdvertisementSource::Authorization::denied:
    return QStringLiteral("verweigert");
  case BeaconAdvertisementSource::Authorization::allowed:
    return QStringLiteral("erlaubt");
  }
  return QStringLiteral("unbekannt");
}

// Also false before the first start, when there is no source to ask yet.
bool MacBeaconScanner::hasNoAdapter() const {
  return m_source && m_source->state() == BeaconAdvertisementSource::State::unsupported;
}

void MacBeaconScanner::startScanning() {
  // Set before handleState runs, which starts no scan without it.
  m_wantsScan = true;
  const bool hadBeacons = !m_beacons.isEmpty();
  m_beacons.clear();
  m_seenDevices.clear();
  m_deviceCount = 0;
  m_packetCount = 0;
  m_scanStartedAt.reset();
  if (hadBeacons) Q_EMIT beaconsChanged();
  Q_EMIT countsChanged();

  if (m_pruneTimer) m_pruneTimer->deleteLater();
  m_pruneTimer = new QTimer(this);
  // With a check each second, a beacon goes roughly 15 to 16 s after its last usable packet.
  m_pruneTimer->setInterval(1000);
  connect(m_pruneTimer, &QTimer::timeout, this, [this] { prune(m_clock()); });
  m_pruneTimer->start();

  line(QStringLiteral("start authorization=") + authorizationText());
  // A source kept from an earlier start may be powered on already and send no stateChanged, so its
  // state is read here.
  if (m_source) {
    handleState();
    return;
  }
  setStatusText(QStringLiteral("Bluetooth wird gestartet …"));
  m_source = m_factory(this);
  connect(m_source, &BeaconAdvertisementSource::stateChanged, this, &MacBeaconScanner::handleState);
  connect(m_source, &BeaconAdvertisementSource::advertisement, this,
          &MacBeaconScanner::handleAdvertisement);
  // A source that knows its state at once (no adapter at all) reports it without waiting.
  if (m_source->state() != BeaconAdvertisementSource::State::unknown) handleState();
}

// Clearing the wish first keeps a later poweredOn from starting a scan again. Beacons and counts
// stay readable until the next start, and the list no longer ages because the timer stops.
void MacBeaconScanner::stopScanning() {
  m_wantsScan = false;
  if (m_source) m_source->stopScan();
  setScanning(false);
  if (m_pruneTimer) {
    m_pruneTimer->stop();
    m_pruneTimer->deleteLater();
  }
}

void MacBeaconScanner::handleState() {
  if (!m_source) return;
  using State = BeaconAdvertisementSource::State;
  const State state = m_source->state();
  line(QStringLiteral("state=%1 authorization=%2")
           .arg(BeaconAdvertisementSource::stateNumber(state))
           .arg(authorizationText()));
  switch (state) {
  case State::poweredOn:
    setStatusText(std::nullopt);
    // The old status text is cleared even when no scan is wanted; a repeated poweredOn during a
    // scan leaves its start time alone.
    if (!m_wantsScan || m_isScanning) return;
    m_source->startScan();
    m_scanStartedAt = m_clock();
    setScanning(true);
    return;
  case State::unsupported:
    setScanning(false);
    setStatusText(QStringLiteral("Bluetooth LE wird auf diesem Computer nicht unterstützt."));
    return;
  case State::unauthorized:
    setScanning(false);
    setStatusText(QStringLiteral("Keine Bluetooth-Berechtigung. Bitte TELMOKAR den Zugriff auf "
                                 "Bluetooth erlauben."));
    return;
  case State::poweredOff:
    setScanning(false);
    setStatusText(QStringLiteral("Bluetooth ist ausgeschaltet."));
    return;
  case State::unknown:
  case State::resetting:
    setStatusText(QStringLiteral("Bluetooth wird vorbereitet …"));
    return;
  }
}

void MacBeaconScanner::handleAdvertisement(const QString &peripheralID,
                                           const std::optional<QByteArray> &manufacturerData,
                                           int rssi) {
  // Packets and devices are counted before parsing, so the totals include senders that are no
  // iBeacon.
  ++m_packetCount;
  if (!m_seenDevices.contains(peripheralID)) {
    m_seenDevices.insert(peripheralID);
    m_deviceCount = int(m_seenDevices.size());
  }
  Q_EMIT countsChanged();
  if (!manufacturerData) return;
  const auto frame = IBeaconParser::parse(*manufacturerData);
  if (!frame) return;
  record(frame->uuid, frame->major, frame->minor, rssi, peripheralID);
}

// A beacon is identified by UUID, major and minor, so packets from several radio addresses can
// feed one entry. A packet without a reading does not renew lastSeen; a beacon that sends only
// such packets ages out.
void MacBeaconScanner::record(const QString &uuid, int major, int minor, int rssi,
                              const QString &peripheralID) {
  // 0 and above are the adapter's "no reading", not a signal.
  if (rssi >= 0) return;
  const QDateTime now = m_clock();
  const auto it = std::find_if(m_beacons.begin(), m_beacons.end(), [&](const DetectedBeacon &b) {
    return b.uuid == uuid && b.major == major && b.minor == minor;
  });
  if (it != m_beacons.end()) {
    it->rssi = rssi;
    it->lastSeen = now;
    ++it->packetCount;
    it->peripheralIDs.insert(peripheralID);
  } else {
    line(QStringLiteral("neu uuid=%1 major=%2 minor=%3 rssi=%4 geraet=%5")
             .arg(uuid)
             .arg(major)
             .arg(minor)
             .arg(rssi)
             .arg(peripheralID.toUpper()));
    m_beacons.append(DetectedBeacon{uuid, major, minor, rssi, now, now, 1, {peripheralID}});
  }
  // A fleet beacon at -90 dBm stands above a foreign one at -50. The stable sort keeps equally
  // strong beacons in their previous order, so rows do not swap needlessly.
  std::stable_sort(m_beacons.begin(), m_beacons.end(),
                   [](const DetectedBeacon &a, const DetectedBeacon &b) {
                     if (a.isFleetBeacon() != b.isFleetBeacon()) return a.isFleetBeacon();
                     return a.rssi > b.rssi;
                   });
  Q_EMIT beaconsChanged();
}

void MacBeaconScanner::prune(const QDateTime &now) {
  // At 12:00:20 the cutoff is 12:00:05: a beacon last heard exactly then stays, an earlier one
  // goes.
  const QDateTime cutoff = now.addMSecs(-staleIntervalMs);
  QList<DetectedBeacon> kept;
  for (const DetectedBeacon &b : std::as_const(m_beacons)) {
    if (b.lastSeen < cutoff) {
      line(QStringLiteral("entfernt major=%1 minor=%2 letztesPaket=%3 pakete=%4")
               .arg(b.major)
               .arg(b.minor)
               .arg(b.lastSeen.toUTC().toString(Qt::ISODate))
               .arg(b.packetCount));
    } else {
      kept.append(b);
    }
  }
  // Beacons are only ever left out here, so equal sizes mean no change and no signal each second.
  if (kept.size() == m_beacons.size()) return;
  m_beacons = kept;
  Q_EMIT beaconsChanged();
}

// Absent means there is nothing to report. The field is set before the signal, so listeners read
// the new text.
void MacBeaconScanner::setStatusText(std::optional<QString> text) {
  if (text == m_statusText) return;
  m_statusText = std::move(text);
  Q_EMIT statusTextChanged();
}

void MacBeaconScanner::setScanning(bool scanning) {
  if (scanning == m_isScanning) return;
  m_isScanning = scanning;
  Q_EMIT isScanningChanged();
}
