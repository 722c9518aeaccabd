#pragma once

#include <QObject>
#include <chrono>
#include <coroutine>
#include <memory>

// Resumes a waiting coroutine once, whichever of its wake-ups comes first. A wake-up that comes
// inside a destructor or a signal (an owner's `destroyed`) resumes it from the event loop, once
// that has returned: the coroutine then finds its owner wholly gone and its guards null, instead
// of running on in an object whose members are half destroyed.
namespace platform {

class Resumption {
public:
  explicit Resumption(std::coroutine_handle<> waiting);

  // Resumes at once, unless it was resumed before. Only for a call the event loop makes itself
  // (a queued connection, a timer's call), never from inside a signal or a destructor.
  void now() const;
  // Resumes from the event loop, unless it was resumed before by then.
  void later() const;
  // Resumes from the event loop after `delay`, unless it was resumed before by then.
  void after(std::chrono::milliseconds delay) const;

private:
  struct State {
    std::coroutine_handle<> waiting;
    bool resumed = false;
  };
  static void resume(State &state);

  std::shared_ptr<State> m_state;
};

// Waits until `object` emits `signal` or is destroyed, and resumes from the event loop either
// way: after the emission has returned, or once the destruction is over.
template <typename T, typename Signal> class SignalOrEnd {
public:
  SignalOrEnd(T *object, Signal signal) : m_object(object), m_signal(signal) {}

  bool await_ready() const noexcept { return !m_object; }

  void await_suspend(std::coroutine_handle<> waiting) {
    const Resumption resumption(waiting);
    auto connections =
        std::make_shared<std::pair<QMetaObject::Connection, QMetaObject::Connection>>();
    const auto resumeLater = [resumption, connections](auto &&...) {
      QObject::disconnect(connections->first);
      QObject::disconnect(connections->second);
      resumption.later();
    };
    connections->first = QObject::connect(m_object, m_signal, m_object, resumeLater);
    connections->second = QObject::connect(m_object, &QObject::destroyed, resumeLater);
  }

  void await_resume() const noexcept {}

private:
  T *m_object;
  Signal m_signal;
};

// Resumes after `delay` from the event loop, never from inside a timer signal that the
// resumed coroutine might end by finishing.
class Sleep {
public:
  explicit Sleep(std::chrono::milliseconds delay) : m_delay(delay) {}

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiting) const { Resumption(waiting).after(m_delay); }
  void await_resume() const noexcept {}

private:
  std::chrono::milliseconds m_delay;
};

} // namespace platform
