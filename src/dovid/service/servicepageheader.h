#pragma once

#include "designkit/fleetheadercontrols.h"

#include <QDateTime>
#include <QTimer>
#include <QWidget>
#include <functional>

class DesignText;
class DotView;
class ReminderStore;
class TelmokarHeaderBellButton;

// The header bar of the service page: logo, title, reminder bell, the page's actions and a
// status line with date, time and the window's connection state.
class ServicePageHeader : public QWidget {
  Q_OBJECT

public:
  ServicePageHeader(ReminderStore &reminders, FleetHeaderControls controls,
                    QList<QWidget *> actions, QWidget *parent = nullptr);

  void setControls(FleetHeaderControls controls);
  TelmokarHeaderBellButton *bell() const { return m_bell; }
  QString statusText() const;
  // The clock of the status line; tests pin it.
  void setClock(std::function<QDateTime()> clock);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void updateBell();
  void updateStatus();
  void scheduleMinute();

  ReminderStore &m_reminders;
  FleetHeaderControls m_controls;
  TelmokarHeaderBellButton *m_bell;
  DesignText *m_date;
  DotView *m_dot;
  DesignText *m_connection;
  std::function<QDateTime()> m_clock;
  QTimer m_minute;
};
