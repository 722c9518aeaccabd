#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>

// Where the scanner's advertisements come from: the desktop's Bluetooth LE adapter, or a
// scripted source in tests. A source reports the adapter's state and every advertisement it
// hears; it never throws and never stops on its own except through its state.
class BeaconAdvertisementSource : public QObject {
  Q_OBJECT

public:
  enum class State {
    unknown,      // not yet known
    resetting,    // the adapter is restarting
    unsupported,  // no Bluetooth LE adapter on this computer
    unauthorized, // the program may not use Bluetooth
    poweredOff,   // the adapter is switched off
    poweredOn,    // ready to scan
  };
  Q_ENUM(State)

  enum class Authorization { notDetermined, restricted, denied, allowed };

  using QObject::QObject;

  virtual State state() const = 0;
  virtual Authorization authorization() const = 0;
  // Starts listening once the state is poweredOn; the caller asks again after a state change.
  virtual void startScan() = 0;
  virtual void stopScan() = 0;

  // The numbers used in the console lines (0 unknown … 5 powered on).
  static int stateNumber(State state);

Q_SIGNALS:
  void stateChanged();
  // One advertisement: the radio address of the sender, its manufacturer data (company
  // identifier first, little-endian) when it carried any, and its signal strength in dBm.
  void advertisement(const QString &peripheralID, const std::optional<QByteArray> &manufacturerData,
                     int rssi);
};
