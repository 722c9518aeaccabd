#pragma once

#include "dovid/beacons/fleetbeacon.h"
#include "dovid/vehicledata/vehicle.h"
#include "platform/bluetooth/detectedbeacon.h"
#include "platform/httpexchange.h"
#include "platform/loadtickets.h"
#include "platform/networkaccess.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <optional>

class QNetworkAccessManager;

// The account's registered beacons and the assignment of one vehicle's beacon. A store belongs
// to one vehicle beacon section; its requests are its children, so a store destroyed
// mid-request aborts them and publishes nothing. Failures end as German texts in
// `errorMessage`.
class BeaconAssignmentStore : public QObject {
  Q_OBJECT

public:
  explicit BeaconAssignmentStore(QNetworkAccessManager &network = platform::sharedNetworkAccess(),
                                 QObject *parent = nullptr);

  const QList<FleetBeacon> &beacons() const { return m_beacons; }
  bool isLoading() const { return m_loading.any(); }
  bool isSaving() const { return m_saving.any(); }
  // Whether a load has answered with the list at least once: before that, and while only
  // failed loads came back, nobody knows which beacon a vehicle has.
  bool hasLoaded() const { return m_hasLoaded; }
  const std::optional<QString> &errorMessage() const { return m_errorMessage; }
  void clearErrorMessage();

  // GET /api/beacons. A failed load keeps the old list. Loads may overlap: only the newest
  // answer is published.
  QCoro::Task<> loadBeacons();
  // Makes `beacon` the vehicle's beacon after checking it against the freshly loaded list.
  QCoro::Task<bool> assignBeacon(DetectedBeacon beacon, Vehicle vehicle);
  // DELETE /api/beacons/<id>, then a reload.
  QCoro::Task<bool> removeBeacon(FleetBeacon beacon);

  // The vehicle's active vehicle beacon, the first in the service's order.
  std::optional<FleetBeacon> assignedBeacon(qint64 vehicleID) const;
  // The record of a heard beacon (UUID in any case, major and minor).
  std::optional<FleetBeacon> registeredBeacon(const DetectedBeacon &beacon) const;
  BeaconAssignmentStatus assignmentStatus(const DetectedBeacon &beacon, qint64 vehicleID) const;

Q_SIGNALS:
  void changed(); // any published field

private:
  struct Outcome {
    std::optional<QByteArray> body; // the 2xx body
    QString error;                  // otherwise, the German text
    bool ownerGone = false;
  };

  QCoro::Task<Outcome> sendBeaconRequest(QByteArray verb, QString path,
                                         std::optional<QJsonObject> body);
  QCoro::Task<Outcome> updateBeacon(FleetBeacon record, qint64 vehicleID,
                                    std::optional<qint64> major, std::optional<qint64> minor,
                                    bool active);
  void finishSaving();
  // The end of a save: on success the error clears and the list is read again (after a
  // failure too when asked), then the saving flag drops. Whether the save succeeded.
  QCoro::Task<bool> settleSave(Outcome outcome, bool reloadAfterFailure);

  QNetworkAccessManager &m_network;
  QList<FleetBeacon> m_beacons;
  bool m_hasLoaded = false;
  std::optional<QString> m_errorMessage;
  LoadTickets m_tickets;
  RequestsInFlight m_loading;
  RequestsInFlight m_saving;
};
