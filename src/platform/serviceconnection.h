#pragma once

#include <QObject>
#include <optional>

namespace platform {

// The sign of the connection to the TELMOKAR service that both products show in their headers:
// the fate of the last request to the API host that ended. Any HTTP answer, an error status
// included, means the service is reachable; a request that ended without one means it is not.
// A cancelled request says nothing. The request road reports every request it ends.
class ServiceConnection : public QObject {
  Q_OBJECT

public:
  static ServiceConnection &instance();

  // Whether the last request that ended got an answer; none before one has ended since the
  // last reset.
  std::optional<bool> lastRequestAnswered() const { return m_lastRequestAnswered; }

  void requestEnded(bool answered);
  // The service answered 401 to a request that carried the current fleet key.
  void fleetKeyRefusedBy401();
  // Back to "not known yet", as at the program's start.
  void reset();

Q_SIGNALS:
  void changed();
  // The fleet key no longer opens the service: the fleet product's session has expired.
  void fleetKeyRefused();

private:
  using QObject::QObject;

  std::optional<bool> m_lastRequestAnswered;
};

} // namespace platform
