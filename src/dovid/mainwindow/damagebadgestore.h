#pragma once

#include "platform/loadtickets.h"
#include "platform/networkaccess.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <optional>

class QNetworkAccessManager;

// Whether an answer of GET /api/damages holds a damage that is "open" or "in_progress"
// (exactly); nothing when the body is not {"damages": [{"status": "..."}, ...]}.
std::optional<bool> decodeHasActiveDamage(const QByteArray &body);

// The open-damage mark of the sidebar. Keeps its value through every failure, and says that
// the last load failed, so the mark can show that the state is not known.
class SidebarDamageBadge : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool hasActiveDamage READ hasActiveDamage NOTIFY hasActiveDamageChanged)
  Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY loadFailedChanged)

public:
  explicit SidebarDamageBadge(QNetworkAccessManager &network = platform::sharedNetworkAccess(),
                              QObject *parent = nullptr);

  bool hasActiveDamage() const { return m_hasActiveDamage; }
  // The last answered load brought no usable answer (no answer, a refusal, a body that does
  // not decode).
  bool loadFailed() const { return m_loadFailed; }
  QCoro::Task<> loadSidebarDamageStatus();

Q_SIGNALS:
  void hasActiveDamageChanged(bool hasActiveDamage);
  void loadFailedChanged();
  // A request ended, with an answer of the service (whatever its status) or with none.
  void requestEnded(bool answered);

private:
  QNetworkAccessManager &m_network;
  void setLoadFailed(bool failed);

  bool m_hasActiveDamage = false;
  bool m_loadFailed = false;
  // Start-up and a notification can overlap: only the newest request's answer counts.
  LoadTickets m_tickets;
};
