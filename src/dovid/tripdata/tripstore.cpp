/*
 * Loads trips, vehicles and damage reports over HTTP, finishes and deletes trips, and keeps the
 * lists and error texts that the views read. A request is built by prepare and sent by perform,
 * which folds the outcome into a TripAnswer that the operations turn into state or text. The
 * operations are coroutines, and the store may be destroyed while one is suspended, so they check
 * a QPointer before touching members again. Overlapping loads are sorted out by tickets: only the
 * newest may publish. A successful finish or delete reloads the lists, while fetchFinishedTrips
 * returns its result and leaves the store's fields alone.
 */
#include "dovid/tripdata/tripstore.h"

#include "dovid/vehicledata/multipartbody.h"
#include "dovid/vehicledata/storetexts.h"
#include "platform/apirequest.h"
#include "platform/serverdate.h"
#include "platform/transporterrortext.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>
#include <QUrlQuery>
#include <algorithm>
#include <utility>
#include <variant>

using namespace std::chrono_literals;

namespace {

using Prepared = std::variant<platform::HttpRequest, QString>;

// The request for `path` with the fleet key, or the store's text of why it cannot be sent.
Prepared prepare(const QByteArray &verb, const QString &path, std::chrono::milliseconds timeout) {
  // The problem becomes display text at once. Callers look for the QString alternative first and
  // report it as a store error without sending anything.
  auto request = platform::apiRequest(verb, path, timeout);
  if (!request) return platform::apiRequestProblemText(request.error());
  return *request;
}

// The trips that belong into the vehicle's logbook for the days `from` to `to`: finished, with
// an end mileage, of that vehicle and started within those days in `zone`, the earliest start
// first. The service filters as well, but a trip it lets through by mistake must never be
// printed into a driver's logbook; a start that does not read cannot be placed and stays out.
QList<Trip> logbookTrips(QList<Trip> trips, qint64 vehicleID, QDate from, QDate to,
                         const QTimeZone &zone) {
  // The parsed start is kept beside its trip, so sorting need not parse again. The sort is stable:
  // trips with the same start keep the order of the answer.
  QList<std::pair<QDateTime, Trip>> kept;
  for (Trip &trip : trips) {
    // A finished trip without an end mileage is left out too.
    if (trip.vehicleID != vehicleID || !trip.finishedAt || !trip.endMileage) continue;
    const std::optional<QDateTime> start = platform::parseServerDate(trip.startedAt, zone);
    if (!start) continue;
    // The calendar day depends on the zone: a start at 23:30 UTC on 31 January is 1 February in
    // Berlin and belongs to the February logbook. Both border days count.
    const QDate day = start->toTimeZone(zone).date();
    if (day < from || day > to) continue;
    kept.append({*start, std::move(trip)});
  }
  // By the instant, not the text: the service may write starts in different forms.
  std::stable_sort(kept.begin(), kept.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  QList<Trip> ordered;
  ordered.reserve(kept.size());
  for (auto &entry : kept)
    ordered.append(std::move(entry.second));
  return ordered;
}

// tripPath(7, "/finish") gives "/api/trips/7/finish"; without a suffix it names the trip itself,
// as deleting needs.
QString tripPath(qint64 tripID, const char *suffix = "") {
  return QStringLiteral("/api/trips/") + QString::number(tripID) + QLatin1String(suffix);
}

// The message must be fit for display, since failureText prefers it to an operation's own
// fallback.
TripAnswer storeError(QString message) {
  TripAnswer answer;
  answer.kind = TripAnswer::Kind::storeError;
  answer.message = std::move(message);
  return answer;
}

// The store's own text of a failed answer, else the operation's fallback.
QString failureText(const TripAnswer &answer, const QString &fallback) {
  // A transport failure carries a message as well, but it is passed over here: a deletion that
  // cannot reach the server shows the deletion's fallback, a refused one shows the server's text.
  return answer.kind == TripAnswer::Kind::storeError ? answer.message : fallback;
}

// Both sides NFC-normalised, so a composed and a decomposed "ü" are the same letter.
bool isSearchHit(const QString &text, const QString &query) {
  return text.normalized(QString::NormalizationForm_C)
      .contains(query.normalized(QString::NormalizationForm_C), Qt::CaseInsensitive);
}

// The placeholders can be searched as well: "Ziel unbekannt" finds trips whose destination is
// missing or blank. As the route is one text, "berlin → ham" finds a trip from Berlin to Hamburg.
QString routeSearchText(const Trip &trip) {
  auto part = [](const std::optional<QString> &text, const QString &fallback) {
    const QString trimmed = text ? text->trimmed() : QString();
    return trimmed.isEmpty() ? fallback : trimmed;
  };
  return part(trip.startLocation, QStringLiteral("Start unbekannt")) + QStringLiteral(" → ") +
         part(trip.destination, QStringLiteral("Ziel unbekannt"));
}

} // namespace

// The network manager is borrowed, not owned, and must outlive the store.
TripStore::TripStore(QNetworkAccessManager &network, QObject *parent)
    : QObject(parent), m_network(network) {}

// The text is kept as typed and trimmed only when matching. A trailing space therefore emits the
// signal although the hits stay the same.
void TripStore::setSearchText(const QString &text) {
  if (m_searchText == text) return;
  m_searchText = text;
  Q_EMIT queryChanged();
}

// Changes only what filteredTrips returns; no request is sent.
void TripStore::setFilter(TripFilter filter) {
  if (m_filter == filter) return;
  m_filter = filter;
  Q_EMIT queryChanged();
}

// Works on its arguments alone, not on the store's current query. The state filter comes first,
// then one hit in any of the searched texts is enough; a blank search accepts what the filter let
// through.
bool TripStore::matchesFilterAndSearch(const Trip &trip, TripFilter filter, const QString &search) {
  if (filter == TripFilter::active && !trip.isRunning()) return false;
  if (filter == TripFilter::finished && trip.isRunning()) return false;
  const QString query = search.trimmed();
  if (query.isEmpty()) return true;
  return isSearchHit(trip.vehicleName, query) || isSearchHit(trip.licensePlate, query) ||
         isSearchHit(trip.driverName, query) || isSearchHit(routeSearchText(trip), query) ||
         (trip.purpose && isSearchHit(*trip.purpose, query));
}

// Builds a new list on each call, in the order of m_trips.
QList<Trip> TripStore::filteredTrips() const {
  QList<Trip> result;
  for (const Trip &trip : m_trips)
    if (matchesFilterAndSearch(trip, m_filter, m_searchText)) result.append(trip);
  return result;
}

// Sends the request and sorts the outcome in a fixed order: owner gone, no HTTP answer, error
// status, success. Without an owner the store itself is the owner. When the owner is gone, kind
// keeps its default and says nothing about the request.
QCoro::Task<TripAnswer> TripStore::perform(platform::HttpRequest request, QObject *owner) {
  const platform::HttpResult result =
      co_await platform::send(m_network, request, owner ? owner : this);
  TripAnswer answer;
  if (result.ownerGone) {
    answer.ownerGone = true;
    co_return answer;
  }
  // Must come before the status check, because a status means something only if an HTTP answer
  // arrived.
  if (!result.isHttpAnswer()) {
    answer.kind = TripAnswer::Kind::transportFailure;
    answer.timedOut = result.timedOut;
    answer.message =
        transportErrorText(result.timedOut ? QNetworkReply::TimeoutError : result.transportError);
    co_return answer;
  }
  if (!result.isSuccess()) {
    // The server's own text wins; without one a status of 503 reads "Serverfehler 503."
    co_return storeError(platform::serverErrorText(result.body)
                             .value_or(QStringLiteral("Serverfehler %1.").arg(result.status)));
  }
  answer.kind = TripAnswer::Kind::success;
  answer.body = result.body;
  co_return answer;
}

// The path is taken by value so that it lives in the coroutine's frame; a reference to a caller's
// temporary could dangle after the first suspension.
QCoro::Task<TripAnswer> TripStore::get(QString path, QObject *owner) {
  Prepared prepared = prepare(QByteArrayLiteral("GET"), path, 15s);
  if (auto *message = std::get_if<QString>(&prepared)) co_return storeError(*message);
  co_return co_await perform(std::get<platform::HttpRequest>(std::move(prepared)), owner);
}

// The body is attached only after prepare succeeded. Since no owner is passed, the request belongs
// to the store.
QCoro::Task<TripAnswer> TripStore::sendJson(QString path, QByteArray verb, QJsonObject body) {
  Prepared prepared = prepare(verb, path, 15s);
  if (auto *message = std::get_if<QString>(&prepared)) co_return storeError(*message);
  auto request = std::get<platform::HttpRequest>(std::move(prepared));
  request.withJson(body);
  co_return co_await perform(std::move(request));
}

// Fetches trips and vehicles side by side and replaces both lists only if both decode. While it
// runs and after a failure, the previous lists stay in place.
QCoro::Task<> TripStore::load() {
  QPointer<TripStore> self(this);
  // If a second load starts before this one ends, this ticket is no longer the newest, and the
  // late answers are not written over the newer ones.
  const LoadTickets::Ticket ticket = m_loadTickets.draw();
  m_loads.begin();
  m_errorMessage.reset();
  m_tripsFailure.reset();
  m_vehiclesFailure.reset();
  Q_EMIT changed();

  // Both requests are in flight together; the trips answer is read first. The vehicles request
  // has an owner of its own, so that a failed trips answer can cancel it.
  const QString tripsPath = QStringLiteral("/api/trips");
  const QString vehiclesPath = QStringLiteral("/api/vehicles");
  // As a child of the store, this owner also goes when the store is destroyed.
  auto *vehiclesOwner = new QObject(this);
  // A QCoro::Task starts when its function is called, not when it is awaited. Awaiting this one
  // before creating the next would make the requests run one after the other.
  QCoro::Task<TripAnswer> tripsRequest = get(tripsPath);
  QCoro::Task<TripAnswer> vehiclesRequest = get(vehiclesPath, vehiclesOwner);
  const auto failure = [](const TripAnswer &answer) {
    // Transport failures, timeouts included, get the same "unreachable" text here.
    return failureText(answer, vehicledata::texts::unreachable());
  };

  const TripAnswer tripsAnswer = co_await std::move(tripsRequest);
  // The results stay in locals until the ticket is checked; nothing of the store may be touched
  // before this test.
  if (!self) co_return;
  std::optional<QString> tripsFailure;
  QList<Trip> trips;
  if (tripsAnswer.kind != TripAnswer::Kind::success)
    tripsFailure = failure(tripsAnswer);
  else if (auto envelope = TripsEnvelope::fromJson(tripsAnswer.body))
    trips = std::move(envelope->trips);
  else
    tripsFailure = tripstore::texts::unreadableTrips();

  // Without trips the vehicles are not wanted: their request is cancelled and its end awaited.
  if (tripsFailure) delete std::exchange(vehiclesOwner, nullptr);
  const TripAnswer vehiclesAnswer = co_await std::move(vehiclesRequest);
  // The store may have gone during the second wait as well, so the first test does not cover what
  // follows.
  if (!self) co_return;
  // Let go later, as every finished reply is: its reply is a child.
  if (vehiclesOwner) vehiclesOwner->deleteLater();
  std::optional<QString> vehiclesFailure;
  // Remembered separately because the general error text differs from m_vehiclesFailure in this
  // one case.
  bool vehiclesUnreadable = false;
  QList<Vehicle> vehicles;
  if (tripsFailure) {
    // Cancelled: the vehicles have no failure of their own.
  } else if (vehiclesAnswer.kind != TripAnswer::Kind::success) {
    vehiclesFailure = failure(vehiclesAnswer);
  } else if (auto envelope = VehiclesEnvelope::fromJson(vehiclesAnswer.body)) {
    vehicles = std::move(envelope->vehicles);
  } else {
    vehiclesFailure = tripstore::texts::unreadableVehicles();
    vehiclesUnreadable = true;
  }

  // Pairs with begin() and stands outside the ticket check, so an outdated load is counted as
  // ended too.
  m_loads.end();
  if (m_loadTickets.isNewest(ticket)) {
    m_tripsFailure = tripsFailure;
    m_vehiclesFailure = vehiclesFailure;
    if (tripsFailure) {
      m_errorMessage = tripsFailure;
    } else if (vehiclesFailure) {
      // The trips already received are dropped. An unreadable answer reads the same for either
      // list.
      m_errorMessage = vehiclesUnreadable ? tripstore::texts::unreadableTrips() : *vehiclesFailure;
    } else {
      // Both lists change in one step with no suspension between, so trips and vehicles come from
      // the same load.
      m_trips = std::move(trips);
      m_vehicles = std::move(vehicles);
      m_hasLoaded = true;
    }
  }
  // Emitted for an outdated load as well, because the count of running loads has changed.
  Q_EMIT changed();
}

// The draft must hold both a damage type and a photo path, as they are dereferenced unchecked;
// finishTrip tests both before calling. Failures come back in the answer, and the store's error
// text is left to the caller.
QCoro::Task<TripAnswer> TripStore::sendExteriorFinish(qint64 tripID, TripFinishDraft draft) {
  Prepared prepared =
      prepare(QByteArrayLiteral("POST"), tripPath(tripID, "/finish-with-damage"), 30s);
  if (auto *message = std::get_if<QString>(&prepared)) co_return storeError(*message);
  auto request = std::get<platform::HttpRequest>(std::move(prepared));

  QFile photo(*draft.damagePhotoPath);
  if (!photo.open(QIODevice::ReadOnly))
    co_return storeError(QStringLiteral("Das Schadenfoto „%1“ konnte nicht gelesen werden.")
                             .arg(QFileInfo(photo.fileName()).fileName()));
  const QByteArray bytes = photo.readAll();
  photo.close();

  // PNG stays PNG; everything else goes as JPEG, its bytes unchanged.
  const bool isPng = QFileInfo(*draft.damagePhotoPath).suffix().toLower() == u"png";
  // The same boundary goes into the body and into the content type; if they differed, the receiver
  // could not split the parts.
  const QString boundary = makeMultipartBoundary();
  const QList<QPair<QString, QString>> fields{
      {QStringLiteral("end_mileage"), QString::number(draft.endMileage)},
      {QStringLiteral("fueled"), draft.fueled ? QStringLiteral("1") : QStringLiteral("0")},
      {QStringLiteral("damage_type"), *draft.damageType},
      {QStringLiteral("damage_description"), draft.damageDescription},
  };
  // The part gets a fixed file name, so the user's own name is not sent. "Foto.PNG" goes as
  // damage.png with image/png, since the suffix is compared in lower case.
  request.body =
      makeMultipartBody(boundary, fields, QStringLiteral("photo"),
                        isPng ? QStringLiteral("damage.png") : QStringLiteral("damage.jpg"),
                        isPng ? QStringLiteral("image/png") : QStringLiteral("image/jpeg"), bytes);
  request.contentType = "multipart/form-data; boundary=" + boundary.toUtf8();
  co_return co_await perform(std::move(request));
}

// Picks the request by the draft: plain finish, damage as JSON, or exterior damage with a photo as
// multipart. True means that the server accepted the finish and the store still exists; a failed
// reload afterwards does not turn it into false.
QCoro::Task<bool> TripStore::finishTrip(qint64 tripID, TripFinishDraft draft) {
  QPointer<TripStore> self(this);
  const QByteArray post = QByteArrayLiteral("POST");
  TripAnswer answer;
  QString fallback;
  // The order of the branches matters: the type is known to be set before it is compared, and the
  // photo path before the upload reads it.
  if (!draft.damageReported) {
    // The damage fields stay at home on this path, whatever they hold.
    fallback = QStringLiteral("Die Fahrt konnte nicht beendet werden.");
    const QString path = tripPath(tripID, "/finish");
    answer = co_await sendJson(path, post, draft.requestBody());
  } else if (!draft.damageType) {
    // Refused locally: nothing is sent, and the trip stays as it is.
    m_errorMessage = QStringLiteral("Die Schadenart wurde nicht angegeben.");
    Q_EMIT changed();
    co_return false;
  } else if (*draft.damageType != u"exterior") {
    // A photo path in the draft is not sent on this branch.
    fallback = QStringLiteral("Fahrt und Schaden konnten nicht gespeichert werden.");
    const QJsonObject body{{QStringLiteral("end_mileage"), draft.endMileage},
                           {QStringLiteral("fueled"), draft.fueled},
                           {QStringLiteral("damage_type"), *draft.damageType},
                           {QStringLiteral("damage_description"), draft.damageDescription}};
    const QString path = tripPath(tripID, "/finish-with-damage");
    answer = co_await sendJson(path, post, body);
  } else if (!draft.damagePhotoPath) {
    m_errorMessage = QStringLiteral("Bei einem Außenschaden ist ein Foto erforderlich.");
    Q_EMIT changed();
    co_return false;
  } else {
    answer = co_await sendExteriorFinish(tripID, draft);
    // A transfer that failed is described as it failed.
    fallback = answer.message;
  }
  // All sending branches meet here. The pointer is tested first, since the lines below write
  // members or start a load.
  if (!self || answer.ownerGone) co_return false;
  if (answer.kind == TripAnswer::Kind::success) {
    co_await load();
    // The reload suspended again, so the pointer is asked once more.
    co_return static_cast<bool>(self);
  }
  m_errorMessage = failureText(answer, fallback);
  Q_EMIT changed();
  co_return false;
}

// The trip is not taken out of the list by hand; after a success the reload brings the new list.
// True has the same meaning as for finishTrip.
QCoro::Task<bool> TripStore::deleteTrip(qint64 tripID) {
  QPointer<TripStore> self(this);
  Prepared prepared = prepare(QByteArrayLiteral("DELETE"), tripPath(tripID), 15s);
  TripAnswer answer;
  if (auto *message = std::get_if<QString>(&prepared))
    answer = storeError(*message);
  else
    answer = co_await perform(std::get<platform::HttpRequest>(std::move(prepared)));
  if (!self || answer.ownerGone) co_return false;
  if (answer.kind == TripAnswer::Kind::success) {
    co_await load();
    co_return static_cast<bool>(self);
  }
  m_errorMessage = failureText(answer, QStringLiteral("Die Fahrt konnte nicht gelöscht werden."));
  Q_EMIT changed();
  co_return false;
}

// Empties the damage fields before asking, so the reports of the trip shown before do not stand
// under the new one while the request runs.
QCoro::Task<> TripStore::loadDamages(qint64 tripID) {
  QPointer<TripStore> self(this);
  // These tickets are separate from those of load, so reloading the trips does not outdate a
  // running damage request.
  const LoadTickets::Ticket ticket = m_damageTickets.draw();
  m_damages.clear();
  m_damageErrorMessage.reset();
  m_isLoadingDamages = true;
  // Set before the signal, so that listeners already see which trip the empty list belongs to.
  m_damagesTripID = tripID;
  Q_EMIT damagesChanged();

  const QString path = tripPath(tripID, "/damages");
  const TripAnswer answer = co_await get(path);
  if (!self || answer.ownerGone) co_return;
  // A newer load (another selection) owns the damage fields now.
  if (!m_damageTickets.isNewest(ticket) || m_damagesTripID != tripID) co_return;

  if (answer.kind == TripAnswer::Kind::success) {
    if (auto envelope = TripDamagesEnvelope::fromJson(answer.body))
      m_damages = std::move(envelope->damages);
    else
      m_damageErrorMessage = QStringLiteral("Die Schadenmeldungen konnten nicht gelesen werden.");
  } else {
    m_damageErrorMessage =
        failureText(answer, QStringLiteral("Die Schadenmeldungen konnten nicht geladen werden."));
  }
  // Reached only by the newest load; an outdated one has returned above and leaves the flag to its
  // successor.
  m_isLoadingDamages = false;
  Q_EMIT damagesChanged();
}

// Fetches one vehicle's trips for the logbook. Errors travel in the result instead of
// m_errorMessage, and no ticket is drawn, so a load running alongside neither disturbs it nor is
// disturbed.
QCoro::Task<FinishedTripsResult> TripStore::fetchFinishedTrips(qint64 vehicleID, QDate from,
                                                               QDate to) {
  QPointer<TripStore> self(this);
  Prepared prepared = prepare(QByteArrayLiteral("GET"), QStringLiteral("/api/trips"), 30s);
  if (auto *message = std::get_if<QString>(&prepared)) co_return FinishedTripsResult{{}, *message};
  auto request = std::get<platform::HttpRequest>(std::move(prepared));
  QUrlQuery query;
  // January 2024 is asked for as from=2024-01-01 and to=2024-01-31; logbookTrips applies the same
  // limits again to the answer.
  query.addQueryItem(QStringLiteral("vehicle_id"), QString::number(vehicleID));
  query.addQueryItem(QStringLiteral("from"), from.toString(QStringLiteral("yyyy-MM-dd")));
  query.addQueryItem(QStringLiteral("to"), to.toString(QStringLiteral("yyyy-MM-dd")));
  request.url.setQuery(query);
  request.alwaysNetwork = true;

  const TripAnswer answer = co_await perform(std::move(request));
  // The third member has to be set here, because an empty list without an error text would read as
  // a period without trips.
  if (!self || answer.ownerGone) co_return FinishedTripsResult{{}, {}, true};
  if (answer.kind == TripAnswer::Kind::storeError)
    co_return FinishedTripsResult{{}, answer.message};
  if (answer.kind == TripAnswer::Kind::transportFailure)
    co_return FinishedTripsResult{
        {},
        answer.timedOut ? QStringLiteral("Der Server hat nicht rechtzeitig geantwortet.")
                        : QStringLiteral("Der Server ist nicht erreichbar.")};
  auto envelope = TripsEnvelope::fromJson(answer.body);
  if (!envelope) co_return FinishedTripsResult{{}, tripstore::texts::unreadableTrips()};

  // The days are taken in the system's time zone, so a trip near midnight counts for the user's
  // local day.
  co_return FinishedTripsResult{
      logbookTrips(std::move(envelope->trips), vehicleID, from, to, QTimeZone::systemTimeZone()),
      {}};
}
