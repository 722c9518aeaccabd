#include "platform/bluetooth/qtbeaconsource.h"

#include <QTimer>

QtBeaconSource::QtBeaconSource(QObject *parent) : BeaconAdvertisementSource(parent) {
  // Without any adapter there is nothing to ask; the answer is final.
  if (QBluetoothLocalDevice::allDevices().isEmpty()) {
    m_state = State::unsupported;
    return;
  }
  m_local = new QBluetoothLocalDevice(this);
  if (!m_local->isValid()) {
    m_state = State::unsupported;
    return;
  }
  connect(m_local, &QBluetoothLocalDevice::hostModeStateChanged, this,
          &QtBeaconSource::readHostMode);
  connect(m_local, &QBluetoothLocalDevice::errorOccurred, this,
          [this] { setState(State::unsupported); });

  m_agent = new QBluetoothDeviceDiscoveryAgent(m_local->address(), this);
  // Zero: listen until stopped instead of a fixed discovery window.
  m_agent->setLowEnergyDiscoveryTimeout(0);
  connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this,
          &QtBeaconSource::report);
  connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
          [this](const QBluetoothDeviceInfo &info, QBluetoothDeviceInfo::Fields) { report(info); });
  connect(m_agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
          &QtBeaconSource::agentError);
  connect(m_agent, &QBluetoothDeviceDiscoveryAgent::finished, this,
          &QtBeaconSource::restartWhileWanted);
  // The first state arrives a moment later, as it would from the adapter.
  const auto mode = m_local->hostMode();
  QTimer::singleShot(0, this, [this, mode] { readHostMode(mode); });
}

BeaconAdvertisementSource::Authorization QtBeaconSource::authorization() const {
  // The desktop has no per-program Bluetooth permission; a refusal shows as an agent error.
  return m_state == State::unauthorized ? Authorization::denied : Authorization::allowed;
}

void QtBeaconSource::startScan() {
  m_wanted = true;
  if (m_state != State::poweredOn || !m_agent || m_agent->isActive()) return;
  m_agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
}

void QtBeaconSource::stopScan() {
  m_wanted = false;
  if (m_agent && m_agent->isActive()) m_agent->stop();
}

void QtBeaconSource::setState(State state) {
  if (state == m_state) return;
  m_state = state;
  if (m_state != State::poweredOn && m_agent && m_agent->isActive()) m_agent->stop();
  Q_EMIT stateChanged();
}

void QtBeaconSource::readHostMode(QBluetoothLocalDevice::HostMode mode) {
  setState(mode == QBluetoothLocalDevice::HostPoweredOff ? State::poweredOff : State::poweredOn);
}

void QtBeaconSource::agentError(QBluetoothDeviceDiscoveryAgent::Error error) {
  switch (error) {
  case QBluetoothDeviceDiscoveryAgent::PoweredOffError:
    setState(State::poweredOff);
    break;
  case QBluetoothDeviceDiscoveryAgent::MissingPermissionsError:
    setState(State::unauthorized);
    break;
  case QBluetoothDeviceDiscoveryAgent::InvalidBluetoothAdapterError:
  case QBluetoothDeviceDiscoveryAgent::UnsupportedPlatformError:
  case QBluetoothDeviceDiscoveryAgent::UnsupportedDiscoveryMethod:
    setState(State::unsupported);
    break;
  default:
    // A passing input/output fault: the adapter is restarting.
    setState(State::resetting);
    break;
  }
}

void QtBeaconSource::report(const QBluetoothDeviceInfo &info) {
  if (!(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration)) return;
  const QString peripheral = info.deviceUuid().isNull()
                                 ? info.address().toString()
                                 : info.deviceUuid().toString(QUuid::WithoutBraces).toUpper();
  std::optional<QByteArray> data;
  const QMultiHash<quint16, QByteArray> alle = info.manufacturerData();
  for (auto it = alle.cbegin(); it != alle.cend(); ++it) {
    // The parser reads the company identifier in front of the data, as it was on the air.
    QByteArray mitFirma;
    mitFirma.append(static_cast<char>(it.key() & 0xFF));
    mitFirma.append(static_cast<char>(it.key() >> 8));
    mitFirma.append(it.value());
    // An Apple frame first, so one advertisement with several entries is read as the beacon.
    if (!data || it.key() == 0x004C) data = mitFirma;
  }
  Q_EMIT advertisement(peripheral, data, info.rssi());
}

void QtBeaconSource::restartWhileWanted() {
  if (m_wanted && m_state == State::poweredOn && m_agent) startScan();
}
