/*
 * Fetches the trips under way and the track of one of them, stores the results with their signals,
 * and repeats this while a view is shown. A polling pass awaits refresh() and then
 * loadSelectedRoute(). Each runs a fetch coroutine that builds the request, sends it and decodes
 * the body, handing back either data or an error kind. Store, polling and selection can all change
 * while a request is suspended, so code after a co_await first checks that its object still
 * exists, then whether its result still counts.
 */
#include "dovid/livetripdata/livetripstore.h"

#include "platform/apirequest.h"
#include "platform/httpexchange.h"

#include <QEvent>
#include <QTimer>
#include <variant>

using namespace std::chrono_literals;

LiveTripLoadFailure liveTripFailure(const LiveTripRequestError &error) {
  using Kind = LiveTripRequestError::Kind;
  using Failure = LiveTripLoadFailure::Kind;
  // A refused key is set apart from other HTTP errors: 403 gives {auth, 403}, 500 gives {http,
  // 500}. Kinds without a case of their own leave the switch and count as network, with status 0.
  switch (error.kind) {
  case Kind::missingAPIKey:
  case Kind::invalidURL:
    return {Failure::configuration, 0};
  case Kind::http:
    if (error.statusCode == 401 || error.statusCode == 403)
      return {Failure::auth, error.statusCode};
    return {Failure::http, error.statusCode};
  case Kind::decoding:
    return {Failure::decoding, 0};
  case Kind::invalidResponse:
  case Kind::transport:
  case Kind::cancelled:
    break;
  }
  return {Failure::network, 0};
}

QString liveTripErrorText(const LiveTripRequestError &error) {
  using Kind = LiveTripRequestError::Kind;
  // The text is finer than the failure class: invalidResponse has its own sentence here but counts
  // as network above. The store's loads skip cancelled before they ask for a text.
  switch (error.kind) {
  case Kind::missingAPIKey:
    return QStringLiteral("Der API-Schlüssel wurde noch nicht gesetzt.");
  case Kind::invalidURL:
    return QStringLiteral("Die Serveradresse ist ungültig.");
  case Kind::invalidResponse:
    return QStringLiteral("Der Server hat ungültig geantwortet.");
  case Kind::http:
    if (error.statusCode == 401 || error.statusCode == 403)
      return QStringLiteral("Der API-Schlüssel wurde nicht akzeptiert.");
    return QStringLiteral("Serverfehler %1.").arg(error.statusCode);
  case Kind::decoding:
    return QStringLiteral("Die Live-Daten konnten nicht gelesen werden.");
  case Kind::transport:
  case Kind::cancelled:
    break;
  }
  return QStringLiteral("Live-Daten konnten nicht geladen werden.");
}

namespace {

using Prepared = std::variant<platform::HttpRequest, LiveTripRequestError>;

// The key is read before anything else: without one nothing is sent.
Prepared prepare(const QString &path) {
  const QByteArray verb("GET");
  auto request = platform::apiRequest(verb, path, 15s);
  // Any problem other than a missing key is reported as an invalid URL.
  if (!request)
    return LiveTripRequestError{request.error() == platform::ApiRequestProblem::missingAPIKey
                                    ? LiveTripRequestError::Kind::missingAPIKey
                                    : LiveTripRequestError::Kind::invalidURL};
  request->alwaysNetwork = true; // the live state never comes from a cache
  request->storeInCache = false;
  return *request;
}

// The body of a 2xx answer, or the error of the request.
std::variant<QByteArray, LiveTripRequestError> bodyOf(const platform::HttpResult &result) {
  using Kind = LiveTripRequestError::Kind;
  // Tested first, so that a stopped request is reported as cancelled whatever else the result
  // holds; the loads pass over that kind without an error message.
  if (result.ownerGone || result.cancelled) return LiveTripRequestError{Kind::cancelled};
  if (!result.isHttpAnswer()) return LiveTripRequestError{Kind::transport};
  if (!result.isSuccess()) return LiveTripRequestError{Kind::http, result.status};
  return result.body;
}

} // namespace

// Look at `envelope` before `error`: a success carries a default error, whose kind reads
// transport.
struct LiveTripStore::TripsAnswer {
  std::optional<LiveTripsEnvelope> envelope;
  LiveTripRequestError error;
};

struct LiveTripStore::PointsAnswer {
  std::optional<QList<TripLocationPoint>> points;
  LiveTripRequestError error;
};

LiveTripStore::LiveTripStore(QNetworkAccessManager &network, QObject *parent)
    : QObject(parent), m_network(network), m_now([] { return QDateTime::currentDateTime(); }) {}

// An empty function brings the system clock back, so m_now can be called without a check.
void LiveTripStore::setClock(std::function<QDateTime()> now) {
  m_now = now ? std::move(now) : [] { return QDateTime::currentDateTime(); };
}

// Returns a copy found by a linear search. The result is empty when nothing is selected, and also
// when the selected id is not in the current list.
std::optional<LiveTrip> LiveTripStore::selectedTrip() const {
  if (!m_selectedTripID) return std::nullopt;
  for (const LiveTrip &trip : m_liveTrips)
    if (trip.tripID == *m_selectedTripID) return trip;
  return std::nullopt;
}

// The path is taken by value because the coroutine frame must own it across the suspension; a
// reference could outlive the caller's string.
QCoro::Task<LiveTripStore::TripsAnswer> LiveTripStore::fetchLiveTrips(QString path,
                                                                      QObject *owner) {
  Prepared prepared = prepare(path);
  if (auto *error = std::get_if<LiveTripRequestError>(&prepared)) co_return TripsAnswer{{}, *error};
  const platform::HttpResult result =
      co_await platform::send(m_network, std::get<platform::HttpRequest>(prepared), owner);
  auto body = bodyOf(result);
  if (auto *error = std::get_if<LiveTripRequestError>(&body)) co_return TripsAnswer{{}, *error};
  auto envelope = LiveTripsEnvelope::fromJson(std::get<QByteArray>(body));
  if (!envelope) co_return TripsAnswer{{}, {LiveTripRequestError::Kind::decoding}};
  co_return TripsAnswer{std::move(*envelope), {}};
}

QCoro::Task<LiveTripStore::PointsAnswer> LiveTripStore::fetchRoutePoints(QString path,
                                                                         QObject *owner) {
  Prepared prepared = prepare(path);
  if (auto *error = std::get_if<LiveTripRequestError>(&prepared))
    co_return PointsAnswer{{}, *error};
  const platform::HttpResult result =
      co_await platform::send(m_network, std::get<platform::HttpRequest>(prepared), owner);
  auto body = bodyOf(result);
  if (auto *error = std::get_if<LiveTripRequestError>(&body)) co_return PointsAnswer{{}, *error};
  auto envelope = TripLocationsEnvelope::fromJson(std::get<QByteArray>(body));
  if (!envelope) co_return PointsAnswer{{}, {LiveTripRequestError::Kind::decoding}};
  co_return PointsAnswer{std::move(envelope->points), {}};
}

// The guard against a second refresh is set before the early return. The signals follow only on a
// real change, so a refresh that replaces a stopped one, with loading still true, emits nothing
// here.
void LiveTripStore::setLoading(bool loading) {
  m_isLoadingLiveTrips = loading;
  if (m_isLoading == loading) return;
  m_isLoading = loading;
  Q_EMIT loadingChanged();
  Q_EMIT changed();
}

QCoro::Task<> LiveTripStore::refresh(QObject *canceller) {
  // A running refresh blocks a new one only while its owner exists. Once the owner is deleted the
  // pointer is null and a new refresh may start, even if the stopped one has not resumed yet.
  if (m_isLoadingLiveTrips && m_refreshCanceller) co_return;
  QPointer<LiveTripStore> self(this);
  QObject *owner = canceller ? canceller : this;
  // Example: refresh 1 loses its owner and refresh 2 starts. When 1 resumes, 1 != 2 makes it
  // leave; otherwise it would end the loading state that now belongs to 2.
  const quint64 ticket = ++m_refreshTicket;
  // Set before setLoading() emits, so a slot that calls refresh() again finds a running load and
  // returns.
  m_refreshCanceller = owner;
  setLoading(true);

  const QString path = QStringLiteral("/api/live-trips");
  TripsAnswer answer = co_await fetchLiveTrips(path, owner);
  // `self` comes first, since reading m_refreshTicket needs a living store.
  if (!self || ticket != m_refreshTicket) co_return;

  if (answer.envelope) {
    m_liveTrips = std::move(answer.envelope->liveTrips);
    m_generatedAt = answer.envelope->generatedAt;
    // Read before the resets below, so failureChanged is emitted only when there was a failure to
    // clear.
    const bool hadFailure = m_errorMessage || m_lastFailure;
    m_errorMessage.reset();
    m_lastFailure.reset();
    m_lastSuccessfulRefresh = m_now();
    m_hasLoaded = true;
    // The selection may still name a trip that has left the list while these slots run;
    // selectedTrip() is then empty until reconcileSelection() below.
    Q_EMIT liveTripsChanged();
    if (hadFailure) Q_EMIT failureChanged();
    reconcileSelection();
  } else if (answer.error.kind != LiveTripRequestError::Kind::cancelled) {
    m_lastFailure = liveTripFailure(answer.error);
    m_errorMessage = liveTripErrorText(answer.error);
    Q_EMIT failureChanged();
  }
  setLoading(false);
  Q_EMIT changed();
}

// Dropping a vanished trip comes first so that a lone remaining one can take its place at once:
// with 7 selected and only 9 listed, the selection goes from 7 to none to 9. With two or more
// trips none is picked.
void LiveTripStore::reconcileSelection() {
  if (m_selectedTripID && !selectedTrip()) selectTrip(std::nullopt);
  if (!m_selectedTripID && m_liveTrips.size() == 1) selectTrip(m_liveTrips.first().tripID);
}

void LiveTripStore::selectTrip(std::optional<qint64> tripID) {
  if (m_selectedTripID == tripID) return;
  m_selectedTripID = tripID;
  Q_EMIT selectionChanged();
  if (m_routeTripID != tripID) {
    const bool hadRoute = !m_routePoints.isEmpty() || m_routeTripID || m_routeErrorMessage;
    m_routePoints.clear();
    m_routeTripID.reset();
    m_routeErrorMessage.reset();
    if (hadRoute) Q_EMIT routeChanged();
  }
  Q_EMIT changed();
}

QCoro::Task<> LiveTripStore::loadSelectedRoute(QObject *canceller) {
  // A load for the same trip blocks this one only while its owner exists; a load for another trip
  // does not block it.
  if (!m_selectedTripID || !selectedTrip() ||
      (m_loadingRouteTripID == m_selectedTripID && m_routeCanceller))
    co_return;
  QPointer<LiveTripStore> self(this);
  const qint64 tripID = *m_selectedTripID;
  QObject *owner = canceller ? canceller : this;
  const quint64 ticket = ++m_routeTicket;
  m_loadingRouteTripID = tripID;
  m_routeCanceller = owner;

  const QString path = QStringLiteral("/api/trips/%1/locations").arg(tripID);
  PointsAnswer answer = co_await fetchRoutePoints(path, owner);
  if (!self) co_return;

  // Done before the selection check, or a load for a trip since deselected would stay marked as
  // running. The ticket keeps an older load from clearing a newer one's mark.
  if (ticket == m_routeTicket) m_loadingRouteTripID.reset();
  if (m_selectedTripID != tripID) co_return; // the user moved on: not this trip's place
  if (answer.points) {
    sortTripLocationPoints(*answer.points);
    m_routePoints = std::move(*answer.points);
    m_routeTripID = tripID;
    m_routeErrorMessage.reset();
  } else if (answer.error.kind != LiveTripRequestError::Kind::cancelled) {
    // The points already held stay, so a failed reload adds a message without emptying the track.
    m_routeErrorMessage = liveTripErrorText(answer.error);
  } else {
    co_return;
  }
  Q_EMIT routeChanged();
  Q_EMIT changed();
}

// ---- Polling ------------------------------------------------------------------------

LiveTripPolling::LiveTripPolling(LiveTripStore &store, QObject *parent)
    : QObject(parent), m_store(&store), m_timer(new QTimer(this)) {
  // Single shot, because pass() restarts the timer itself at its end; a slow pass therefore cannot
  // overlap the next.
  m_timer->setSingleShot(true);
  m_timer->setTimerType(Qt::PreciseTimer);
  connect(m_timer, &QTimer::timeout, this, [this] { pass(); });
  pass();
}

LiveTripPolling::~LiveTripPolling() {
  // The requests of a running pass are children of this object and end with it as cancelled.
  m_running = false;
}

QCoro::Task<> LiveTripPolling::pass() {
  // The polling may be deleted during either co_await, so members are touched again only after
  // `self` is checked.
  QPointer<LiveTripPolling> self(this);
  m_running = true;
  if (m_store) co_await m_store->refresh(this);
  if (!self) co_return;
  // Follows the refresh because that may change the selection: a lone trip picked there gets its
  // track in the same pass.
  if (m_store) co_await m_store->loadSelectedRoute(this);
  if (!self) co_return;
  if (!m_store) co_return;
  // The pause counts from the end of the pass: one that takes 2 s with a 10 s interval puts 12 s
  // between two starts.
  m_timer->start(m_store->pollInterval());
}

namespace {

// Starts a polling at each Show of the watched object and ends it at each Hide.
class PollWhileShown : public QObject {
public:
  PollWhileShown(LiveTripStore &store, QObject *view, bool shownNow)
      : QObject(view), m_store(&store) {
    view->installEventFilter(this);
    if (shownNow) start();
  }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    // The filter is a child of the view it watches, so parent() is that view. Returning false lets
    // the view handle the event as usual.
    if (watched == parent()) {
      if (event->type() == QEvent::Show)
        start();
      else if (event->type() == QEvent::Hide)
        delete m_polling.data();
    }
    return false;
  }

private:
  void start() {
    // The check keeps a Show event that follows `shownNow` from starting a second polling. The
    // pointer turns null when Hide deletes the polling, which allows the next start.
    if (!m_polling && m_store) m_polling = new LiveTripPolling(*m_store, this);
  }

  QPointer<LiveTripStore> m_store;
  QPointer<LiveTripPolling> m_polling;
};

} // namespace

QObject *LiveTripPolling::whileShown(LiveTripStore &store, QObject *view, bool shownNow) {
  return new PollWhileShown(store, view, shownNow);
}
