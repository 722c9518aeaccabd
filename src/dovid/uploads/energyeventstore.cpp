/*
 * Fetches energy events over HTTP in a coroutine and publishes them, together with the loading and
 * error state, through change signals. A load draws a ticket and counts itself as running before
 * it waits. When it resumes it first gives the count back, then publishes its outcome only if its
 * ticket is still the newest. The setters signal real changes only.
 */
#include "dovid/uploads/energyeventstore.h"

#include "platform/apirequest.h"
#include "platform/httpexchange.h"
#include "platform/transporterrortext.h"

#include <QPointer>
#include <QUrlQuery>

using namespace std::chrono_literals;

EnergyEventStore::EnergyEventStore(QNetworkAccessManager &network, QObject *parent)
    : QObject(parent), m_network(network) {}

void EnergyEventStore::setLoading(bool loading) {
  if (loading == m_isLoading) return;
  m_isLoading = loading;
  Q_EMIT isLoadingChanged();
}

void EnergyEventStore::setError(std::optional<QString> message) {
  if (message == m_errorMessage) return;
  m_errorMessage = std::move(message);
  Q_EMIT errorMessageChanged();
}

QCoro::Task<> EnergyEventStore::load(std::optional<qint64> vehicleID) {
  // The store can be destroyed during the wait, so this guard is tested before any member is
  // touched again.
  QPointer<EnergyEventStore> self(this);
  auto request =
      platform::apiRequest(QByteArrayLiteral("GET"), QStringLiteral("/api/energy-events"), 15s);
  if (!request) {
    setError(platform::apiRequestProblemText(request.error()));
    co_return;
  }
  if (vehicleID) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("vehicle_id"), QString::number(*vehicleID));
    request->url.setQuery(query);
  }
  // A request that could not be built has returned above: it takes no ticket and so does not
  // outdate a load still running.
  const LoadTickets::Ticket ticket = m_tickets.draw();
  m_inFlight.begin();
  setLoading(true);

  const platform::HttpResult result = co_await platform::send(m_network, *request, this);
  if (!self) co_return;
  m_inFlight.end();

  // An older load that answers late changes nothing: the newest one speaks for the store.
  if (m_tickets.isNewest(ticket)) {
    if (!result.isHttpAnswer()) {
      setError(QStringLiteral("Serverfehler ") + QString::number(int(result.transportError)) +
               QStringLiteral(": ") + transportErrorText(result.transportError));
    } else if (!result.isSuccess()) {
      setError(result.status == 401 || result.status == 403
                   ? QStringLiteral("Der API-Schlüssel wurde nicht akzeptiert.")
                   : QStringLiteral("Serverfehler ") + QString::number(result.status) +
                         QStringLiteral("."));
    } else if (Decoded<EnergyEventEnvelope> envelope = EnergyEventEnvelope::fromJson(result.body);
               !envelope) {
      setError(QStringLiteral("Die Energiedaten konnten nicht gelesen werden."));
    } else {
      // Later failures neither reset this nor clear the events; the last good list stays beside
      // the error.
      m_hasLoaded = true;
      if (m_events != envelope->events) {
        m_events = std::move(envelope->events);
        Q_EMIT eventsChanged();
      }
      setError(std::nullopt);
    }
  }
  setLoading(m_inFlight.any());
}
