#pragma once

#include "dovid/tripdata/trip.h"
#include "dovid/vehicledata/vehicle.h"
#include "platform/httpexchange.h"
#include "platform/loadtickets.h"
#include "platform/networkaccess.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class QNetworkAccessManager;

enum class TripFilter { all, active, finished };

// What a logbook query gave: the trips, or the text of why not.
struct FinishedTripsResult {
  QList<Trip> trips;
  std::optional<QString> errorMessage;
  bool ownerGone = false;
};

// One answer of the trip requests, read far enough for every operation: a success body, a
// text of the store's own (no key, bad address, the service's "error" or "Serverfehler N."),
// or a transfer that failed.
struct TripAnswer {
  enum class Kind { success, storeError, transportFailure };
  Kind kind = Kind::transportFailure;
  QByteArray body;
  QString message; // storeError: the text; transportFailure: a description of the failure
  bool timedOut = false;
  bool ownerGone = false;
};

// The observable client of the trip requests: the fleet's trips and vehicles, the damage
// reports of one trip, and the page's filter and search. Each owner keeps its own instance.
// Requests are children of the store, so a store destroyed mid-request publishes nothing.
class TripStore : public QObject {
  Q_OBJECT

public:
  explicit TripStore(QNetworkAccessManager &network = platform::sharedNetworkAccess(),
                     QObject *parent = nullptr);

  const QList<Trip> &trips() const { return m_trips; }
  const QList<Vehicle> &vehicles() const { return m_vehicles; }
  bool isLoading() const { return m_loads.any(); }
  const std::optional<QString> &errorMessage() const { return m_errorMessage; }
  // Whether the lists have arrived at least once. Trips and vehicles are published together or
  // not at all.
  bool hasLoaded() const { return m_hasLoaded; }
  // Why the newest finished load brought neither list (until the next load starts), told per
  // list: the list whose own answer failed has its reason, the other list has none (it was
  // cancelled or dropped with it). A failed finish or delete does not count: the lists are
  // still as loaded.
  const std::optional<QString> &tripsFailure() const { return m_tripsFailure; }
  const std::optional<QString> &vehiclesFailure() const { return m_vehiclesFailure; }
  bool lastLoadFailed() const { return m_tripsFailure || m_vehiclesFailure; }
  // Which list made the newest load fail, so a page names the list that did not come.
  enum class FailedList { none, trips, vehicles };
  FailedList failedList() const {
    return m_tripsFailure      ? FailedList::trips
           : m_vehiclesFailure ? FailedList::vehicles
                               : FailedList::none;
  }
  const QList<TripDamage> &selectedTripDamages() const { return m_damages; }
  bool isLoadingDamages() const { return m_isLoadingDamages; }
  const std::optional<QString> &damageErrorMessage() const { return m_damageErrorMessage; }
  // The trip whose damage reports the three damage fields describe; none before a load.
  std::optional<qint64> damagesTripID() const { return m_damagesTripID; }
  const QString &searchText() const { return m_searchText; }
  void setSearchText(const QString &text);
  TripFilter filter() const { return m_filter; }
  void setFilter(TripFilter filter);

  // The trips that pass the filter and the search, in the service's order.
  QList<Trip> filteredTrips() const;
  static bool matchesFilterAndSearch(const Trip &trip, TripFilter filter, const QString &search);

  // Trips and vehicles, requested together and published together. A failure of either keeps
  // both lists as they were and sets the message; a failed trips answer cancels the vehicles
  // request. Loads may overlap: only the newest one publishes, and the loading flag holds while
  // any runs.
  QCoro::Task<> load();

  // Each reloads the lists before it answers true; a failure sets `errorMessage`.
  QCoro::Task<bool> finishTrip(qint64 tripID, TripFinishDraft draft);
  QCoro::Task<bool> deleteTrip(qint64 tripID);

  // The damage reports of one trip. A load that a newer one (another trip) has overtaken
  // writes nothing, so an answer for an earlier selection never shows under the current one.
  QCoro::Task<> loadDamages(qint64 tripID);

  // The finished trips (with end time and end mileage) of a vehicle that started between two
  // days in the system's time zone, ordered by their start instant. Touches no published
  // state.
  QCoro::Task<FinishedTripsResult> fetchFinishedTrips(qint64 vehicleID, QDate from, QDate to);

Q_SIGNALS:
  void changed();        // trips, vehicles, loading, error
  void damagesChanged(); // the damage reports, their loading flag or their message
  void queryChanged();   // filter or search text

private:
  // `owner` holds the request: deleting it cancels the request.
  QCoro::Task<TripAnswer> perform(platform::HttpRequest request, QObject *owner = nullptr);
  QCoro::Task<TripAnswer> get(QString path, QObject *owner = nullptr);
  QCoro::Task<TripAnswer> sendJson(QString path, QByteArray verb, QJsonObject body);
  QCoro::Task<TripAnswer> sendExteriorFinish(qint64 tripID, TripFinishDraft draft);

  QNetworkAccessManager &m_network;
  QList<Trip> m_trips;
  QList<Vehicle> m_vehicles;
  std::optional<QString> m_errorMessage;
  bool m_hasLoaded = false;
  std::optional<QString> m_tripsFailure;
  std::optional<QString> m_vehiclesFailure;
  QList<TripDamage> m_damages;
  bool m_isLoadingDamages = false;
  std::optional<QString> m_damageErrorMessage;
  std::optional<qint64> m_damagesTripID;
  QString m_searchText;
  TripFilter m_filter = TripFilter::all;
  LoadTickets m_loadTickets;
  RequestsInFlight m_loads;
  LoadTickets m_damageTickets;
};

namespace tripstore::texts {
inline QString unreadableTrips() {
  return QStringLiteral("Die Fahrtdaten konnten nicht gelesen werden.");
}
inline QString unreadableVehicles() {
  return QStringLiteral("Die Fahrzeugdaten konnten nicht gelesen werden.");
}
} // namespace tripstore::texts
