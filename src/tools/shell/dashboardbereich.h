#pragma once

#include "designkit/dashboarddaten.h"
#include "platform/loadtickets.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <optional>

class ToolsAnmeldung;

// Loads the tools dashboard and shows it: a progress view until the first result, an error
// view with "Erneut laden" while there is none, the dashboard once there is one. A failed
// refresh keeps the dashboard on screen.
class MacDashboardLadeansicht : public QWidget {
  Q_OBJECT

public:
  explicit MacDashboardLadeansicht(ToolsAnmeldung &anmeldung, QWidget *parent = nullptr);

  const std::optional<DashboardDaten> &daten() const { return m_daten; }
  const std::optional<QString> &fehler() const { return m_fehler; }

  // Starts a load; the newest load's answer is the one shown.
  void laden();

Q_SIGNALS:
  // After each load that changed what is shown.
  void geladen();

protected:
  void showEvent(QShowEvent *event) override;

private:
  QCoro::Task<> ladenAusfuehren();
  void zeigen();
  void zustandGeaendert();

  ToolsAnmeldung &m_anmeldung;
  std::optional<DashboardDaten> m_daten;
  std::optional<QString> m_fehler;
  QWidget *m_inhalt = nullptr;
  LoadTickets m_tickets;
  bool m_privat = false;
  bool m_erschienen = false;
};

// The page of the section "Dashboard": the loader, without a page frame.
class DashboardBereich : public QWidget {
  Q_OBJECT

public:
  explicit DashboardBereich(ToolsAnmeldung &anmeldung, QWidget *parent = nullptr);
  MacDashboardLadeansicht *ladeansicht() const { return m_ladeansicht; }

private:
  MacDashboardLadeansicht *m_ladeansicht;
};
