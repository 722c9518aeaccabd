#pragma once

// A scripted advertisement source: a test sets the adapter's state and sends advertisements
// as the adapter would.
#include "platform/bluetooth/beaconsource.h"

#include <QByteArray>
#include <QList>

class FakeBeaconSource : public BeaconAdvertisementSource {
public:
  explicit FakeBeaconSource(State initial = State::unknown, QObject *parent = nullptr)
      : BeaconAdvertisementSource(parent), m_state(initial) {}

  State state() const override { return m_state; }
  Authorization authorization() const override { return Authorization::allowed; }
  void startScan() override { ++starts; }
  void stopScan() override { ++stops; }

  void setState(State state) {
    m_state = state;
    Q_EMIT stateChanged();
  }
  void send(const QString &peripheral, const std::optional<QByteArray> &data, int rssi) {
    Q_EMIT advertisement(peripheral, data, rssi);
  }

  // An iBeacon frame with company prefix, as it comes off the air.
  static QByteArray frame(const QString &uuid, int major, int minor) {
    QByteArray data = QByteArray::fromHex("4C000215");
    data += QByteArray::fromHex(QString(uuid).remove(QLatin1Char('-')).toLatin1());
    data.append(char(major >> 8)).append(char(major & 0xFF));
    data.append(char(minor >> 8)).append(char(minor & 0xFF));
    data.append(char(0xC5)); // measured power
    return data;
  }

  int starts = 0;
  int stops = 0;

private:
  State m_state;
};
