#pragma once

#include "dovid/uploads/energyevent.h"
#include "platform/networkaccess.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <optional>

class QNetworkAccessManager;

// The fuel and charging events of the fleet or of one vehicle. One load at a time: a load
// asked for while one runs returns at once; when it asks for another vehicle than the running
// one, the newest such wish is loaded as soon as the running load ends, so a quick change of
// vehicle never leaves the new vehicle without its events. Destroying the store aborts its
// request.
class EnergyEventStore : public QObject {
  Q_OBJECT

public:
  explicit EnergyEventStore(QNetworkAccessManager &network = platform::sharedNetworkAccess(),
                            QObject *parent = nullptr);

  const QList<EnergyEvent> &events() const { return m_events; }
  bool isLoading() const { return m_isLoading; }
  bool hasLoaded() const { return m_hasLoaded; }
  std::optional<QString> errorMessage() const { return m_errorMessage; }

  // The events of `vehicleID`, or of the whole fleet without one.
  QCoro::Task<> load(std::optional<qint64> vehicleID);

Q_SIGNALS:
  void eventsChanged();
  void isLoadingChanged();
  void errorMessageChanged();

private:
  QCoro::Task<> loadOnce(std::optional<qint64> vehicleID);
  void setLoading(bool loading);
  void setError(std::optional<QString> message);

  QNetworkAccessManager &m_network;
  QList<EnergyEvent> m_events;
  bool m_isLoading = false;
  bool m_hasLoaded = false;
  std::optional<QString> m_errorMessage;
  // The vehicle of the running load (none: the fleet), and the newest other one asked for.
  std::optional<qint64> m_loadingVehicle;
  std::optional<std::optional<qint64>> m_pendingVehicle;
};
