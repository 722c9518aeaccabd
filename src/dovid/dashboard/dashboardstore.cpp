/*
 * Fetches the dashboard snapshot in a coroutine and publishes the data, an error text and the
 * loading state through change signals. Each load draws a ticket, counts itself as in flight,
 * awaits the transfer and publishes its outcome only if its ticket is still the newest. A load
 * that has called holdLoading(true) has to release that hold exactly once on every later path,
 * except when the store itself is gone.
 */
#include "dovid/dashboard/dashboardstore.h"

#include "platform/apibase.h"
#include "platform/apirequest.h"
#include "platform/httpexchange.h"
#include "platform/transporterrortext.h"

#include <QLoggingCategory>
#include <QPointer>

using namespace std::chrono_literals;

namespace {

Q_LOGGING_CATEGORY(dashboardLog, "telmokar.dashboard", QtInfoMsg)

QString transportCodeText(const platform::HttpResult &result) {
  // A timeout is flagged apart from the transport error, so it is mapped to TimeoutError, which
  // prints as 4.
  return QString::number(
      int(result.timedOut ? QNetworkReply::TimeoutError : result.transportError));
}

// The report of a transfer that failed without an answer. It names the failure and the API
// host, never a request header or the key.
void reportTransportFailure(const platform::HttpResult &result, const QUrl &url) {
  const QNetworkReply::NetworkError error =
      result.timedOut ? QNetworkReply::TimeoutError : result.transportError;
  const QString rule(40, QLatin1Char('='));
  QStringList userInfo;
  if (result.timedOut) userInfo << QStringLiteral("timedOut: true");
  if (result.cancelled) userInfo << QStringLiteral("cancelled: true");
  if (result.tooLarge) userInfo << QStringLiteral("tooLarge: true");
  // Removing path, query, fragment and user info leaves the scheme, the host and an explicit port.
  const QUrl server = QUrl(platform::apiBaseUrl())
                          .adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                                    QUrl::RemoveUserInfo);
  const QString lines[] = {
      rule,
      QStringLiteral("TELMOKAR DASHBOARD NETWORK ERROR"),
      QStringLiteral("DOMAIN: QNetworkReply"),
      QStringLiteral("CODE: ") + transportCodeText(result),
      QStringLiteral("MESSAGE: ") + transportErrorText(error),
      QStringLiteral("SERVER: ") + server.toString(),
      QStringLiteral("USERINFO: {") + userInfo.join(QStringLiteral(", ")) + QLatin1Char('}'),
      QStringLiteral("URLERROR CODE: ") + transportCodeText(result),
      QStringLiteral("FAILING URL: ") +
          (url.isValid() ? url.toString(QUrl::RemoveUserInfo) : QStringLiteral("—")),
      rule,
  };
  // Each line becomes its own log record; noquote keeps Qt from putting the strings in quotation
  // marks.
  for (const QString &line : lines)
    qCInfo(dashboardLog).noquote() << line;
}

} // namespace

DashboardStore::DashboardStore(QNetworkAccessManager &network, QObject *parent)
    : QObject(parent), m_network(network) {}

// The new value is stored before the signal, so a slot that reads the getter sees it. An equal
// snapshot emits nothing.
void DashboardStore::setDashboard(std::optional<DashboardData> dashboard) {
  if (m_dashboard == dashboard) return;
  m_dashboard = std::move(dashboard);
  Q_EMIT dashboardChanged();
}

void DashboardStore::setError(std::optional<QString> message) {
  if (m_errorMessage == message) return;
  m_errorMessage = std::move(message);
  Q_EMIT errorMessageChanged();
}

void DashboardStore::holdLoading(bool hold) {
  if (hold ? m_inFlight.begin() : m_inFlight.end()) Q_EMIT isLoadingChanged();
}

QCoro::Task<> DashboardStore::load() {
  // The store can be destroyed while the coroutine is suspended, and this guarded pointer is how
  // the code notices after resuming.
  QPointer<DashboardStore> self(this);
  // Drawn before the request is built, so a load that ends for want of a valid request still
  // outdates earlier ones, and their answers cannot bring back the cleared snapshot.
  const LoadTickets::Ticket ticket = m_tickets.draw();
  const auto request =
      platform::apiRequest(QByteArrayLiteral("GET"), QStringLiteral("/api/dashboard"), 15s);
  if (!request) {
    setDashboard(std::nullopt);
    setError(platform::apiRequestProblemText(request.error()));
    co_return;
  }
  holdLoading(true);
  setError(std::nullopt);

  const platform::HttpResult result = co_await platform::send(m_network, *request, this);
  // No member may be touched from here on once the store is gone, not even to release the loading
  // hold.
  if (!self) co_return;
  if (!m_tickets.isNewest(ticket)) {
    // A newer load was started meanwhile; its answer decides.
    holdLoading(false);
    co_return;
  }

  if (!result.isHttpAnswer()) {
    reportTransportFailure(result, request->url);
    const QNetworkReply::NetworkError error =
        result.timedOut ? QNetworkReply::TimeoutError : result.transportError;
    setError(QStringLiteral("Serverfehler ") + transportCodeText(result) + QStringLiteral(": ") +
             transportErrorText(error));
  } else if (!result.isSuccess()) {
    // Both refusal codes give the key message; a status of 500 reads "Serverfehler 500."
    setError(result.status == 401 || result.status == 403
                 ? QStringLiteral("Der API-Schlüssel wurde nicht akzeptiert.")
                 : QStringLiteral("Serverfehler ") + QString::number(result.status) +
                       QLatin1Char('.'));
  } else if (Decoded<DashboardData> data = decodeDashboardEnvelope(result.body); !data) {
    setError(QStringLiteral("Die Dashboard-Daten konnten nicht gelesen werden."));
  } else {
    setDashboard(std::move(*data));
    setError(std::nullopt);
  }
  // Released last, so listeners told that loading has ended already find the new snapshot or
  // error.
  holdLoading(false);
}
