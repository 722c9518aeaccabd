/*
 * Runs the driver list's requests as coroutines and publishes their results through one changed()
 * signal. Loads go through loadDrivers(). The sheets' changes share sendChange(), which hands an
 * outcome back to the caller, while the active and archive changes report into the store's own
 * error fields and then reload. Each coroutine takes a QPointer to the store before its first
 * suspension and tests it after resuming, because the store may have been destroyed in between.
 */
#include "dovid/drivers/driversstore.h"

#include "dovid/drivers/driverrequests.h"

#include <QPointer>

DriversStore::DriversStore(QNetworkAccessManager &network, QObject *parent)
    : QObject(parent), m_network(network) {}

// An unchanged message returns early, so changed() fires only when there is something new to draw.
void DriversStore::setError(std::optional<QString> message) {
  if (m_errorMessage == message) return;
  m_errorMessage = std::move(message);
  Q_EMIT changed();
}

void DriversStore::setActionError(std::optional<QString> message) {
  if (m_actionErrorMessage == message) return;
  m_actionErrorMessage = std::move(message);
  Q_EMIT changed();
}

void DriversStore::clearActionError() {
  setActionError(std::nullopt);
}

// Without a request only the page error is set: no ticket is drawn and the in-flight count stays
// untouched. A failed or unreadable answer leaves the previous m_drivers in place beside the
// error.
QCoro::Task<> DriversStore::loadDrivers() {
  QPointer<DriversStore> self(this);
  auto request = driverapi::makeRequest(QByteArrayLiteral("GET"), QStringLiteral("/api/drivers"));
  if (!request) {
    setError(driverapi::kNotConfiguredText);
    co_return;
  }
  const LoadTickets::Ticket ticket = m_tickets.draw();
  m_inFlight.begin();
  // Reset directly rather than through setError(), so that the cleared error and the raised
  // loading flag go out in a single changed().
  m_errorMessage.reset();
  Q_EMIT changed();

  const platform::HttpResult result = co_await platform::send(m_network, *request, this);
  if (!self) co_return;
  // end() balances begin() for stale answers too. If load 2 answers before load 1, load 2's list
  // is published; load 1's later answer is dropped, but it still has to lower the count or
  // isLoading() would stay true.
  m_inFlight.end();
  if (m_tickets.isNewest(ticket)) {
    if (!result.isSuccess()) {
      m_errorMessage = driverapi::listFailureText(result);
    } else if (auto envelope = DriverEnvelope::fromJson(result.body); !envelope) {
      m_errorMessage = driverapi::kUnreadableListText;
    } else {
      m_drivers = std::move(envelope->drivers);
    }
  }
  Q_EMIT changed();
}

// Shared path of the sheets' requests and setDriverActive(). It writes no store field. The outcome
// tells the cases apart: {false, false, text} means nothing was sent, {true, true} accepted,
// {true, false, text} refused, and a final true that the owner is gone. The parameters are taken
// by value because the coroutine outlives the call that started it.
QCoro::Task<DriverChangeOutcome> DriversStore::sendChange(QByteArray verb, QString path,
                                                          QJsonObject body, SendingHook onSending) {
  QPointer<DriversStore> self(this);
  auto request = driverapi::makeRequest(verb, path, body);
  if (!request) co_return DriverChangeOutcome{false, false, driverapi::kNotConfiguredText};
  if (onSending) onSending();
  const platform::HttpResult result = co_await platform::send(m_network, *request, this);
  if (!self || result.ownerGone) co_return DriverChangeOutcome{true, false, {}, true};
  if (result.isSuccess()) co_return DriverChangeOutcome{true, true, {}};
  co_return DriverChangeOutcome{true, false, driverapi::changeFailureText(result)};
}

// A refusal is recorded before the reload, so the action error shows at once while the list is
// fetched again.
QCoro::Task<> DriversStore::setDriverActive(Driver driver, bool active) {
  QPointer<DriversStore> self(this);
  const QJsonObject body{{QStringLiteral("active"), active}};
  const QByteArray verb = QByteArrayLiteral("PATCH");
  const QString path = driverapi::driverPath(driver.id);
  const DriverChangeOutcome outcome = co_await sendChange(verb, path, body);
  if (!self || outcome.ownerGone) co_return;
  if (!outcome.sent) {
    setError(outcome.message);
    co_return;
  }
  if (!outcome.accepted) setActionError(outcome.message);
  co_await loadDrivers();
}

// The busy flag is tested and set with no suspension in between, so a second call cannot slip
// past. It stays set through the reload and falls only once that has finished.
QCoro::Task<> DriversStore::setDriverArchived(Driver driver, bool archived) {
  if (m_isChangingArchive) co_return;
  QPointer<DriversStore> self(this);
  auto request =
      driverapi::makeRequest(QByteArrayLiteral("PATCH"), driverapi::driverPath(driver.id),
                             QJsonObject{{QStringLiteral("archived"), archived}});
  if (!request) {
    setActionError(driverapi::kNotConfiguredText);
    co_return;
  }
  m_isChangingArchive = true;
  Q_EMIT changed();
  const platform::HttpResult result = co_await platform::send(m_network, *request, this);
  if (!self || result.ownerGone) co_return;
  if (!result.isSuccess()) setActionError(driverapi::changeFailureText(result));
  co_await loadDrivers();
  if (!self) co_return;
  m_isChangingArchive = false;
  Q_EMIT changed();
}

QCoro::Task<DriverChangeOutcome> DriversStore::createDriver(QString firstName, QString lastName,
                                                            QString pin, SendingHook onSending) {
  const QJsonObject body = driverapi::createBody(firstName, lastName, pin);
  const QByteArray verb = QByteArrayLiteral("POST");
  const QString path = QStringLiteral("/api/drivers");
  co_return co_await sendChange(verb, path, body, std::move(onSending));
}

// The PIN pair is checked first; a failed check returns sent == false with the text, and onSending
// does not run.
QCoro::Task<DriverChangeOutcome> DriversStore::changePIN(qint64 driverID, QString newPIN,
                                                         QString repeatedPIN,
                                                         SendingHook onSending) {
  if (auto error = driverapi::pinInputError(newPIN, repeatedPIN))
    co_return DriverChangeOutcome{false, false, error};
  const QJsonObject body = driverapi::pinBody(newPIN);
  const QByteArray verb = QByteArrayLiteral("PATCH");
  const QString path = driverapi::driverPath(driverID);
  co_return co_await sendChange(verb, path, body, std::move(onSending));
}

QCoro::Task<DriverChangeOutcome> DriversStore::saveName(qint64 driverID, QString firstName,
                                                        QString lastName, SendingHook onSending) {
  if (auto error = driverapi::nameLengthError(firstName, lastName))
    co_return DriverChangeOutcome{false, false, error};
  const QJsonObject body = driverapi::nameBody(firstName, lastName);
  const QByteArray verb = QByteArrayLiteral("PATCH");
  const QString path = driverapi::driverPath(driverID);
  co_return co_await sendChange(verb, path, body, std::move(onSending));
}
