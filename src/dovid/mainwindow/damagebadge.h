#pragma once

#include "dovid/vehicledata/loadtickets.h"
#include "platform/networkaccess.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <optional>

class QNetworkAccessManager;

// Whether an answer of GET /api/damages holds a damage that is "open" or "in_progress"
// (exactly); nothing when the body is not {"damages": [{"status": "..."}, ...]}.
std::optional<bool> decodeHasActiveDamage(const QByteArray &body);

// The open-damage mark of the sidebar. Keeps its value through every failure.
class SidebarDamageBadge : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool hasActiveDamage READ hasActiveDamage NOTIFY hasActiveDamageChanged)

public:
  explicit SidebarDamageBadge(QNetworkAccessManager &network = platform::sharedNetworkAccess(),
                              QObject *parent = nullptr);

  bool hasActiveDamage() const { return m_hasActiveDamage; }
  QCoro::Task<> loadSidebarDamageStatus();

Q_SIGNALS:
  void hasActiveDamageChanged(bool hasActiveDamage);

private:
  QNetworkAccessManager &m_network;
  bool m_hasActiveDamage = false;
  // Start-up and a notification can overlap: only the newest request's answer counts.
  LoadTickets m_tickets;
};
