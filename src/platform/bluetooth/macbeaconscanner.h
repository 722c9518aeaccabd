#pragma once

#include "platform/bluetooth/beaconsource.h"
#include "platform/bluetooth/detectedbeacon.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

// Listens for iBeacon advertisements and keeps one sighting per beacon, fleet tags first and
// then the strongest, dropping beacons silent for 15 s. Pages create one per opening, start it
// when shown and stop it when they go; they only read what it publishes.
class MacBeaconScanner : public QObject {
  Q_OBJECT

public:
  using SourceFactory = std::function<BeaconAdvertisementSource *(QObject *parent)>;
  using Clock = std::function<QDateTime()>;

  static constexpr int staleIntervalMs = 15'000;

  // Without a factory the first start opens the desktop's adapter.
  explicit MacBeaconScanner(QObject *parent = nullptr);
  MacBeaconScanner(SourceFactory factory, Clock clock, QObject *parent = nullptr);

  const QList<DetectedBeacon> &beacons() const { return m_beacons; }
  const std::optional<QString> &statusText() const { return m_statusText; }
  bool isScanning() const { return m_isScanning; }
  int deviceCount() const { return m_deviceCount; }
  int packetCount() const { return m_packetCount; }
  const std::optional<QDateTime> &scanStartedAt() const { return m_scanStartedAt; }

  void startScanning();
  void stopScanning();

  // The authorization in German ("erlaubt", "verweigert", …).
  QString authorizationText() const;
  // True once the computer is known to have no Bluetooth LE adapter: there is then no
  // authorization and nothing to count.
  bool hasNoAdapter() const;

  // One ageing step at `now`; the timer calls it once a second.
  void prune(const QDateTime &now);

Q_SIGNALS:
  void beaconsChanged();
  void statusTextChanged();
  void isScanningChanged();
  void countsChanged();

private:
  void handleState();
  void handleAdvertisement(const QString &peripheralID,
                           const std::optional<QByteArray> &manufacturerData, int rssi);
  void record(const QString &uuid, int major, int minor, int rssi, const QString &peripheralID);
  void setStatusText(std::optional<QString> text);
  void setScanning(bool scanning);

  SourceFactory m_factory;
  Clock m_clock;
  QPointer<BeaconAdvertisementSource> m_source;
  QList<DetectedBeacon> m_beacons;
  std::optional<QString> m_statusText;
  bool m_isScanning = false;
  int m_deviceCount = 0;
  int m_packetCount = 0;
  std::optional<QDateTime> m_scanStartedAt;
  bool m_wantsScan = false;
  QSet<QString> m_seenDevices;
  QPointer<QTimer> m_pruneTimer;
};
