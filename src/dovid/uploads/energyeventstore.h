#pragma once

#include "dovid/uploads/energyevent.h"
#include "platform/loadtickets.h"
#include "platform/networkaccess.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <optional>

class QNetworkAccessManager;

// The fuel and charging events of the fleet or of one vehicle. Every load sends its request;
// only the answer of the newest load is published, so a reload after a save, or a quick change
// of vehicle, never ends with an older answer. The loading flag is up while any request runs.
// Destroying the store aborts its requests.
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
  void setLoading(bool loading);
  void setError(std::optional<QString> message);

  QNetworkAccessManager &m_network;
  QList<EnergyEvent> m_events;
  bool m_isLoading = false;
  bool m_hasLoaded = false;
  std::optional<QString> m_errorMessage;
  LoadTickets m_tickets;
  RequestsInFlight m_inFlight;
};
