#pragma once

#include "dovid/workshops/workshop.h"
#include "platform/httpexchange.h"
#include "platform/loadtickets.h"
#include "platform/networkaccess.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>

class QNetworkAccessManager;

// The client of the workshop requests and holder of the loaded workshop list. Every owner
// keeps its own store; requests are children of the store, so a store destroyed mid-request
// aborts them and publishes nothing. The operations never throw: every failure ends as a
// German text in `errorMessage`.
class WorkshopStore : public QObject {
  Q_OBJECT

public:
  explicit WorkshopStore(QNetworkAccessManager &network = platform::sharedNetworkAccess(),
                         QObject *parent = nullptr);

  // In the service's order.
  const QList<Workshop> &workshops() const { return m_workshops; }
  bool isLoading() const { return m_loading.any(); }
  bool isSaving() const { return m_saving.any(); }
  const std::optional<QString> &errorMessage() const { return m_errorMessage; }
  // Whether `workshops` holds the service's answer: false before the first answer and after a
  // failed load (which empties the list), so pages draw "–" rather than 0 workshops.
  bool isListKnown() const { return m_listKnown; }

  // GET /api/workshops. A failed load empties the list. Loads may overlap: only the newest
  // answer is published, and the loading flag holds while any runs.
  QCoro::Task<> loadWorkshops();
  // PUT /api/workshops/<id>/vehicles with the complete assignment (ids ascending), then a
  // reload of the list. True when the service accepted it.
  QCoro::Task<bool> assignVehicles(qint64 workshopID, QSet<qint64> vehicleIDs);
  // POST /api/workshops, then a reload; the new workshop's id, or none on any failure.
  QCoro::Task<std::optional<qint64>> create(WorkshopDraft draft);
  // PUT /api/workshops/<id>, then a reload. True when the service accepted it.
  QCoro::Task<bool> update(qint64 workshopID, WorkshopDraft draft);
  // DELETE /api/workshops/<id>, then a reload. The service refuses while vehicles are
  // assigned; its text then lands in `errorMessage`.
  QCoro::Task<bool> deleteWorkshop(qint64 workshopID);

Q_SIGNALS:
  void changed(); // any published field

private:
  struct Answer {
    std::optional<QByteArray> body;    // the 2xx body
    std::optional<QString> storeError; // the service refused, or the answer was no HTTP answer
    bool ownerGone = false;
  };

  // The shared course of the four writes: send, on a readable 2xx answer reload the list and
  // hand back the body; otherwise leave the failure text. `accepts` tells a readable answer.
  QCoro::Task<std::optional<QByteArray>>
  write(platform::HttpRequest request, bool (*accepts)(const QByteArray &), QString failureText);
  std::optional<platform::HttpRequest> makeRequest(const QString &path, const QByteArray &verb);
  QCoro::Task<Answer> send(platform::HttpRequest request);
  void setErrorMessage(std::optional<QString> message);

  QNetworkAccessManager &m_network;
  QList<Workshop> m_workshops;
  bool m_listKnown = false;
  std::optional<QString> m_errorMessage;
  LoadTickets m_tickets;
  RequestsInFlight m_loading;
  RequestsInFlight m_saving;
};
