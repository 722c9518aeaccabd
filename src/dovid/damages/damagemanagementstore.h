#pragma once

#include "dovid/damages/damagemanagementitem.h"
#include "platform/networkaccess.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QNetworkAccessManager;

// The client of the three damage requests: the list of reports, a report's status change and
// its deletion. Each owner keeps its own store. The operations never throw; every failure ends
// as a German text in `errorMessage`, which each operation clears when it starts. Requests are
// children of the store: destroying it aborts them and nothing is published afterwards.
//
// After a successful status change or deletion the store posts "telmokarDamageStatusChanged",
// so that the sidebar's open-damage mark and the window's damage counts follow whoever made
// the change.
class DamageManagementStore : public QObject {
  Q_OBJECT

public:
  explicit DamageManagementStore(QNetworkAccessManager &network = platform::sharedNetworkAccess(),
                                 QObject *parent = nullptr);

  // The reports of the last successful load, in the service's order; replaced whole.
  const QList<DamageManagementItem> &damages() const { return m_damages; }
  bool isLoading() const { return m_isLoading; }
  // Whether a load has answered with a list yet; until then no count is known.
  bool hasLoaded() const { return m_hasLoaded; }
  const std::optional<QString> &errorMessage() const { return m_errorMessage; }

  // GET /api/damages. Returns at once, sending nothing, while a load runs.
  QCoro::Task<> loadDamages();
  // PATCH /api/damages/<id> with {"status": status}; on success the list is reloaded before
  // the result comes back. True when the service accepted the change.
  QCoro::Task<bool> updateStatus(qint64 damageID, QString status);
  // DELETE /api/damages/<id>; on success the list is reloaded. The service deletes only
  // finished reports (409 otherwise).
  QCoro::Task<bool> deleteDamage(qint64 damageID);

Q_SIGNALS:
  void damagesChanged();
  void isLoadingChanged();
  void errorMessageChanged();
  void changed(); // after any of the above

private:
  QCoro::Task<> reloadAfterChange();
  // A change of one report: true when the service took it (the list is reloaded first).
  // Otherwise the message names `failure` with the transfer's error or the status, unless
  // `refusalText` words that status itself.
  QCoro::Task<bool> sendChange(QByteArray verb, qint64 damageID, std::optional<QJsonObject> body,
                               QString failure,
                               std::function<std::optional<QString>(int)> refusalText);
  void setErrorMessage(std::optional<QString> message);
  void setLoading(bool loading);

  QNetworkAccessManager &m_network;
  QList<DamageManagementItem> m_damages;
  bool m_isLoading = false;
  bool m_hasLoaded = false;
  // A change succeeded while a load ran: that load may hold the list from before the change,
  // so one more load follows it.
  bool m_reloadAfterLoad = false;
  std::optional<QString> m_errorMessage;
};
