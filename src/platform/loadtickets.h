#pragma once

#include <QtGlobal>

// For a store whose load can start again while an earlier one still runs (a page reloads, a
// notification reloads): each load draws a ticket before it sends, and after its answer
// publishes only when its ticket is still the newest. An older answer that arrives late then
// cannot replace the newer one.
class LoadTickets {
public:
  using Ticket = quint64;

  Ticket draw() { return ++m_newest; }
  bool isNewest(Ticket ticket) const { return ticket == m_newest; }

private:
  Ticket m_newest = 0;
};

// A busy flag that several overlapping requests hold at once: up while any runs.
class RequestsInFlight {
public:
  // Each returns whether the flag changed.
  bool begin() { return ++m_count == 1; }
  bool end() {
    Q_ASSERT(m_count > 0);
    return --m_count == 0;
  }
  bool any() const { return m_count > 0; }

private:
  int m_count = 0;
};
