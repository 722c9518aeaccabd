/*
 * Counts running loads, reports each count change, and cancels by replacing their owner.
 */
#include "dovid/common/photoloads.h"

PhotoLoads::PhotoLoads(QObject *view, std::function<void()> changed)
    : m_view(view), m_owner(new QObject(view)), m_changed(std::move(changed)) {}

void PhotoLoads::started() {
  setRunning(m_running + 1);
}

void PhotoLoads::finished() {
  setRunning(m_running - 1);
}

void PhotoLoads::cancelAll() {
  delete m_owner;
  m_owner = new QObject(m_view);
  // The new owner stands before the callback runs, which may ask for it.
  setRunning(0);
}

void PhotoLoads::setRunning(int count) {
  m_running = count;
  if (m_changed) m_changed();
}
