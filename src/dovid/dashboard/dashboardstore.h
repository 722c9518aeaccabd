#pragma once

#include "dovid/dashboard/dashboarddata.h"
#include "platform/loadtickets.h"
#include "platform/networkaccess.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <optional>

class QNetworkAccessManager;

// The service's dashboard snapshot, one store per main window. Holds no cache and never
// retries: the window's start-up sequence and the dashboard's refresh call `load`.
class DashboardStore : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
  explicit DashboardStore(QNetworkAccessManager &network = platform::sharedNetworkAccess(),
                          QObject *parent = nullptr);

  // The last snapshot that decoded; a failed load keeps it, a missing key clears it.
  const std::optional<DashboardData> &dashboard() const { return m_dashboard; }
  bool isLoading() const { return m_inFlight.any(); }
  const std::optional<QString> &errorMessage() const { return m_errorMessage; }

  // Never fails: every failure ends in `errorMessage`. Overlapping loads send one request each;
  // only the newest one's answer is published.
  QCoro::Task<> load();

Q_SIGNALS:
  void dashboardChanged();
  void isLoadingChanged();
  void errorMessageChanged();

private:
  void setDashboard(std::optional<DashboardData> dashboard);
  void setError(std::optional<QString> message);
  void holdLoading(bool hold);

  QNetworkAccessManager &m_network;
  std::optional<DashboardData> m_dashboard;
  std::optional<QString> m_errorMessage;
  LoadTickets m_tickets;
  RequestsInFlight m_inFlight;
};
