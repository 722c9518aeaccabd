#pragma once

#include <functional>
#include <mutex>
#include <thread>

namespace platform {

// One piece of start-up work on a worker thread of its own. Whoever needs its result waits for
// it; the process waits for it before it ends. Only the first `start` does anything.
class BackgroundPreparation {
public:
  BackgroundPreparation() = default;
  ~BackgroundPreparation() { wait(); }
  BackgroundPreparation(const BackgroundPreparation &) = delete;
  BackgroundPreparation &operator=(const BackgroundPreparation &) = delete;

  void start(std::function<void()> work) {
    const std::lock_guard lock(m_mutex);
    if (m_started) return;
    m_started = true;
    m_thread = std::thread(std::move(work));
  }

  void wait() {
    const std::lock_guard lock(m_mutex);
    if (m_thread.joinable()) m_thread.join();
  }

private:
  std::mutex m_mutex;
  std::thread m_thread;
  bool m_started = false;
};

} // namespace platform
