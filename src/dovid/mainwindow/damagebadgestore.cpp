/*
 * Asks the service for the damage list and reduces the answer to one flag: is a damage open or in
 * progress. A load draws a ticket, sends the request, and drops the answer if the object is gone
 * or a newer load has begun. What is left goes through decodeHasActiveDamage. A usable answer may
 * change the flag; a failure sets only the failure mark and leaves the flag as it was.
 */
#include "dovid/mainwindow/damagebadgestore.h"

#include "platform/apirequest.h"
#include "platform/httpexchange.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

using namespace std::chrono_literals;

std::optional<bool> decodeHasActiveDamage(const QByteArray &body) {
  const QJsonDocument document = QJsonDocument::fromJson(body);
  if (!document.isObject()) return std::nullopt;
  const QJsonValue damages = document.object().value(QLatin1String("damages"));
  if (!damages.isArray()) return std::nullopt;
  // Every element must decode before the answer counts, as a decoder of the whole list would.
  bool active = false;
  for (const QJsonValue &damage : damages.toArray()) {
    // toObject() turns an element that is no object into an empty one, so status may be read
    // first; the check below then rejects the element.
    const QJsonValue status = damage.toObject().value(QLatin1String("status"));
    if (!damage.isObject() || !status.isString()) return std::nullopt;
    const QString text = status.toString();
    if (text == QLatin1String("open") || text == QLatin1String("in_progress")) active = true;
  }
  return active;
}

SidebarDamageBadge::SidebarDamageBadge(QNetworkAccessManager &network, QObject *parent)
    : QObject(parent), m_network(network) {}

QCoro::Task<> SidebarDamageBadge::loadSidebarDamageStatus() {
  // The store guard, for a plain QObject: checked after every co_await (a widget checks the
  // result's ownerGone instead).
  QPointer<SidebarDamageBadge> self(this);
  const LoadTickets::Ticket ticket = m_tickets.draw();
  const auto request =
      platform::apiRequest(QByteArrayLiteral("GET"), QStringLiteral("/api/damages"), 15s);
  if (!request) co_return;
  const platform::HttpResult result = co_await platform::send(m_network, *request, this);
  if (!self || !m_tickets.isNewest(ticket)) co_return;
  // A slot on this signal may delete the badge, so self is checked again before a member is
  // touched.
  Q_EMIT requestEnded(result.isHttpAnswer());
  if (!self) co_return;
  const std::optional<bool> active =
      result.isSuccess() ? decodeHasActiveDamage(result.body) : std::nullopt;
  setLoadFailed(!active);
  if (!active || *active == m_hasActiveDamage) co_return;
  m_hasActiveDamage = *active;
  Q_EMIT hasActiveDamageChanged(m_hasActiveDamage);
}

void SidebarDamageBadge::setLoadFailed(bool failed) {
  if (m_loadFailed == failed) return;
  m_loadFailed = failed;
  Q_EMIT loadFailedChanged();
}
