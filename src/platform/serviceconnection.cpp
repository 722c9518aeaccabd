/*
 * Keeps the outcome of the last ended request for the whole process and emits changed() only when
 * it differs.
 */
#include "platform/serviceconnection.h"

namespace platform {

ServiceConnection &ServiceConnection::instance() {
  // Never deleted, so it stays usable during static destruction.
  static ServiceConnection *connection = new ServiceConnection;
  return *connection;
}

void ServiceConnection::requestEnded(bool answered) {
  // An empty optional equals neither true nor false, so the first outcome is always announced.
  if (m_lastRequestAnswered == answered) return;
  m_lastRequestAnswered = answered;
  Q_EMIT changed();
}

void ServiceConnection::fleetKeyRefusedBy401() {
  Q_EMIT fleetKeyRefused();
}

void ServiceConnection::reset() {
  if (!m_lastRequestAnswered) return;
  m_lastRequestAnswered.reset();
  Q_EMIT changed();
}

} // namespace platform
