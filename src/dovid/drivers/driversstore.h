#pragma once

#include "dovid/drivers/driver.h"
#include "platform/loadtickets.h"
#include "platform/networkaccess.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QNetworkAccessManager;

// What a sheet's change request came to: nothing sent (a check or the missing key stopped
// it), sent and accepted, or sent and refused. `message` is the text for the sheet's error line.
struct DriverChangeOutcome {
  bool sent = false;
  bool accepted = false;
  std::optional<QString> message;
  bool ownerGone = false; // the store went away while the request ran
};

// The drivers page's data: the service's driver list and the changes to it. One store per
// page; requests are children of the store, so a store destroyed mid-request aborts them and
// publishes nothing.
class DriversStore : public QObject {
  Q_OBJECT

public:
  explicit DriversStore(QNetworkAccessManager &network = platform::sharedNetworkAccess(),
                        QObject *parent = nullptr);

  const QList<Driver> &drivers() const { return m_drivers; }
  bool isLoading() const { return m_inFlight.any(); }
  const std::optional<QString> &errorMessage() const { return m_errorMessage; }
  const std::optional<QString> &actionErrorMessage() const { return m_actionErrorMessage; }
  bool isChangingArchive() const { return m_isChangingArchive; }
  void clearActionError();

  // Loads the list. Loads may overlap (a reload after a change while the first load still
  // runs): only the newest answer is published, and the loading flag holds while any runs.
  QCoro::Task<> loadDrivers();
  // PATCH {"active": ...}, then a reload whatever the answer. Without a key the text goes to
  // the page error and nothing is reloaded.
  QCoro::Task<> setDriverActive(Driver driver, bool active);
  // PATCH {"archived": ...}, then a reload; a second archive change while one runs does
  // nothing.
  QCoro::Task<> setDriverArchived(Driver driver, bool archived);

  // The sheets' requests. They do not touch the list; the page reloads it after a success.
  // `onSending` runs once the checks have passed, right before the request leaves, so that a
  // sheet shows its progress only for a request that is really sent.
  using SendingHook = std::function<void()>;
  QCoro::Task<DriverChangeOutcome> createDriver(QString firstName, QString lastName, QString pin,
                                                SendingHook onSending = {});
  QCoro::Task<DriverChangeOutcome> changePIN(qint64 driverID, QString newPIN, QString repeatedPIN,
                                             SendingHook onSending = {});
  QCoro::Task<DriverChangeOutcome> saveName(qint64 driverID, QString firstName, QString lastName,
                                            SendingHook onSending = {});

Q_SIGNALS:
  void changed(); // any published field

private:
  QCoro::Task<DriverChangeOutcome> sendChange(QByteArray verb, QString path, QJsonObject body,
                                              SendingHook onSending = {});
  void setError(std::optional<QString> message);
  void setActionError(std::optional<QString> message);

  QNetworkAccessManager &m_network;
  QList<Driver> m_drivers;
  std::optional<QString> m_errorMessage;
  std::optional<QString> m_actionErrorMessage;
  bool m_isChangingArchive = false;
  LoadTickets m_tickets;
  RequestsInFlight m_inFlight;
};
