/*
 * Arms a single-shot timer for the rest of the clock's current minute and rearms it after each
 * signal.
 */
#include "designkit/minutetimer.h"

#include <algorithm>

MinuteTimer::MinuteTimer(QObject *parent)
    : QObject(parent), m_clock([] { return QDateTime::currentDateTime(); }) {
  m_timer.setSingleShot(true);
  connect(&m_timer, &QTimer::timeout, this, [this] {
    Q_EMIT minute();
    start();
  });
}

void MinuteTimer::setClock(std::function<QDateTime()> clock) {
  m_clock = std::move(clock);
}

void MinuteTimer::start() {
  const QTime now = m_clock().time();
  // At 45.250 seconds this gives 14750; at 59.600 the remaining 400 are raised to 1000.
  const int msecs = 60000 - (now.second() * 1000 + now.msec());
  m_timer.start(std::max(msecs, 1000));
}
