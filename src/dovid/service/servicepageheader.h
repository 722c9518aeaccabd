#pragma once

#include "designkit/fleetheadercontrols.h"
#include "designkit/pageheaderband.h"

#include <QDateTime>
#include <functional>

class ReminderStore;
class TelmokarHeaderBellButton;

// The header bar of the service page: logo, title, reminder bell, the page's actions and a
// status line with date, time and the window's connection state.
class ServicePageHeader : public PageHeaderBand {
  Q_OBJECT

public:
  ServicePageHeader(ReminderStore &reminders, FleetHeaderControls controls,
                    QList<QWidget *> actions, QWidget *parent = nullptr);

  void setControls(FleetHeaderControls controls);
  TelmokarHeaderBellButton *bell() const { return m_side->bell(); }
  QString statusText() const { return m_side->statusText(); }
  // The clock of the status line; tests pin it.
  void setClock(std::function<QDateTime()> clock) { m_side->setClock(std::move(clock)); }

private:
  void updateBell();
  void updateConnection();

  ReminderStore &m_reminders;
  FleetHeaderControls m_controls;
  PageHeaderSide *m_side;
};
