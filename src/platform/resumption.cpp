#include "platform/resumption.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

namespace platform {

Resumption::Resumption(std::coroutine_handle<> waiting)
    : m_state(std::make_shared<State>(State{waiting})) {}

void Resumption::resume(State &state) {
  if (state.resumed) return;
  state.resumed = true;
  state.waiting.resume();
}

void Resumption::now() const {
  resume(*m_state);
}

// After the application object went there is no event loop to resume from: the coroutine stays
// suspended, as everything else that waited on it does.
void Resumption::later() const {
  QCoreApplication *application = QCoreApplication::instance();
  if (!application) return;
  QMetaObject::invokeMethod(
      application, [state = m_state] { resume(*state); }, Qt::QueuedConnection);
}

void Resumption::after(std::chrono::milliseconds delay) const {
  QCoreApplication *application = QCoreApplication::instance();
  if (!application) return;
  QTimer::singleShot(delay, application, [state = m_state] { resume(*state); });
}

} // namespace platform
