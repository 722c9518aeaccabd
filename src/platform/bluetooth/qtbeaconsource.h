#pragma once

#include "platform/bluetooth/beaconsource.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QPointer>

// The desktop's Bluetooth LE adapter through Qt Bluetooth. A computer without an adapter (or
// without a Bluetooth service) reports `unsupported` and never starts anything.
class QtBeaconSource : public BeaconAdvertisementSource {
  Q_OBJECT

public:
  explicit QtBeaconSource(QObject *parent = nullptr);

  State state() const override { return m_state; }
  Authorization authorization() const override;
  void startScan() override;
  void stopScan() override;

private:
  void setState(State state);
  void readHostMode(QBluetoothLocalDevice::HostMode mode);
  void agentError(QBluetoothDeviceDiscoveryAgent::Error error);
  void report(const QBluetoothDeviceInfo &info);
  void restartWhileWanted();

  QPointer<QBluetoothLocalDevice> m_local;
  QPointer<QBluetoothDeviceDiscoveryAgent> m_agent;
  State m_state = State::unknown;
  bool m_wanted = false;
};
