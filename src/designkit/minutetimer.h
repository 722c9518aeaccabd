#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <functional>

// Signals just after every full minute of its clock, for a line that shows the time. Never sooner
// than a second apart, so a clock that stands still (a pinned one) makes no busy loop.
class MinuteTimer : public QObject {
  Q_OBJECT

public:
  explicit MinuteTimer(QObject *parent = nullptr);

  // The clock it follows; the system clock until set. Setting it does not restart the wait.
  void setClock(std::function<QDateTime()> clock);
  QDateTime now() const { return m_clock(); }
  // Waits (again) for the clock's next full minute.
  void start();

Q_SIGNALS:
  void minute();

private:
  std::function<QDateTime()> m_clock;
  QTimer m_timer;
};
