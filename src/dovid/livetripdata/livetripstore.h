#pragma once

#include "dovid/livetripdata/livetriprecords.h"
#include "platform/networkaccess.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QTimer;

// The class of a failed refresh. Two failures are equal when kind and status are.
struct LiveTripLoadFailure {
  enum class Kind { auth, http, configuration, network, decoding };
  Kind kind = Kind::network;
  int statusCode = 0; // auth and http only

  bool operator==(const LiveTripLoadFailure &) const = default;
};

// How one of the store's requests ended when it brought no usable answer.
struct LiveTripRequestError {
  enum class Kind {
    http,
    missingAPIKey,
    invalidURL,
    invalidResponse,
    decoding,
    transport, // no connection, time-out, an answer past its limit
    cancelled  // the request's owner stopped it
  };
  Kind kind = Kind::transport;
  int statusCode = 0; // http only
};

LiveTripLoadFailure liveTripFailure(const LiveTripRequestError &error);
QString liveTripErrorText(const LiveTripRequestError &error);

// The trips under way, shared by every page of the window that shows them: the list of the
// last good refresh (kept through failures), the selected trip and the recorded track of the
// selected trip. Refreshes never overlap; a track answer for a trip that is no longer selected
// is dropped. The store starts no polling itself: a page that shows it holds a
// `LiveTripPolling` while it is shown.
class LiveTripStore : public QObject {
  Q_OBJECT

public:
  static constexpr std::chrono::milliseconds kPollInterval{10000};

  explicit LiveTripStore(QNetworkAccessManager &network = platform::sharedNetworkAccess(),
                         QObject *parent = nullptr);

  const QList<LiveTrip> &liveTrips() const { return m_liveTrips; }
  const std::optional<QString> &generatedAt() const { return m_generatedAt; }
  bool hasLoaded() const { return m_hasLoaded; }
  bool isLoading() const { return m_isLoading; }
  const std::optional<QString> &errorMessage() const { return m_errorMessage; }
  const std::optional<LiveTripLoadFailure> &lastFailure() const { return m_lastFailure; }
  const std::optional<QDateTime> &lastSuccessfulRefresh() const { return m_lastSuccessfulRefresh; }
  std::optional<qint64> selectedTripID() const { return m_selectedTripID; }
  const QList<TripLocationPoint> &routePoints() const { return m_routePoints; }
  std::optional<qint64> routeTripID() const { return m_routeTripID; }
  const std::optional<QString> &routeErrorMessage() const { return m_routeErrorMessage; }

  // The listed trip with the selected id, if any.
  std::optional<LiveTrip> selectedTrip() const;

  // The wall clock of `lastSuccessfulRefresh`; tests fix it.
  void setClock(std::function<QDateTime()> now);
  // The pause after each polling pass; tests shorten it.
  void setPollInterval(std::chrono::milliseconds interval) { m_pollInterval = interval; }
  std::chrono::milliseconds pollInterval() const { return m_pollInterval; }

  // Loads the open trips. Returns at once while another refresh runs. `canceller`, when
  // given, is where the request lives: deleting it stops the request silently, and the next
  // refresh need not wait for the stopped one to wind down.
  QCoro::Task<> refresh(QObject *canceller = nullptr);
  // Loads the whole track of the selected trip, unless a load for it is already running (one
  // whose canceller went no longer counts).
  QCoro::Task<> loadSelectedRoute(QObject *canceller = nullptr);
  // Changes the selection; a track of another trip is cleared. Loads nothing.
  void selectTrip(std::optional<qint64> tripID);

Q_SIGNALS:
  void liveTripsChanged(); // liveTrips, generatedAt, hasLoaded, lastSuccessfulRefresh
  void loadingChanged();
  void failureChanged(); // errorMessage, lastFailure
  void selectionChanged();
  void routeChanged(); // routePoints, routeTripID, routeErrorMessage
  void changed();      // after any of the above

private:
  friend class LiveTripPolling;

  struct TripsAnswer;
  struct PointsAnswer;
  QCoro::Task<TripsAnswer> fetchLiveTrips(QString path, QObject *owner);
  QCoro::Task<PointsAnswer> fetchRoutePoints(QString path, QObject *owner);
  void setLoading(bool loading);
  void reconcileSelection();

  QNetworkAccessManager &m_network;
  std::function<QDateTime()> m_now;
  std::chrono::milliseconds m_pollInterval = kPollInterval;

  QList<LiveTrip> m_liveTrips;
  std::optional<QString> m_generatedAt;
  bool m_hasLoaded = false;
  bool m_isLoading = false;
  std::optional<QString> m_errorMessage;
  std::optional<LiveTripLoadFailure> m_lastFailure;
  std::optional<QDateTime> m_lastSuccessfulRefresh;
  std::optional<qint64> m_selectedTripID;
  QList<TripLocationPoint> m_routePoints;
  std::optional<qint64> m_routeTripID;
  std::optional<QString> m_routeErrorMessage;

  // The loads under way, each with the object whose going stops it. A stopped load winds down
  // from the event loop; a newer one of the same kind may start meanwhile, and its ticket tells
  // the stopped one to leave the state alone.
  bool m_isLoadingLiveTrips = false;
  QPointer<QObject> m_refreshCanceller;
  quint64 m_refreshTicket = 0;
  std::optional<qint64> m_loadingRouteTripID;
  QPointer<QObject> m_routeCanceller;
  quint64 m_routeTicket = 0;
};

// Keeps `store` polling for as long as it lives: a refresh and a track load at once, then the
// same again 10 s after each pass ended. Destroying it ends the polling and silently stops
// the requests this polling started.
class LiveTripPolling : public QObject {
  Q_OBJECT

public:
  explicit LiveTripPolling(LiveTripStore &store, QObject *parent = nullptr);
  ~LiveTripPolling() override;

  bool isRunning() const { return m_running; }

  // Polls while `view` is shown (between its Show and Hide events), also when it is shown
  // already. The returned filter lives as a child of `view`. A view that also observes the
  // store deletes the filter in its own destructor, after disconnecting from the store: the
  // requests it stops end at once, and their last signals must not reach a view that is
  // already half gone.
  static QObject *whileShown(LiveTripStore &store, QObject *view, bool shownNow);

private:
  QCoro::Task<> pass();

  QPointer<LiveTripStore> m_store;
  QTimer *m_timer;
  bool m_running = false;
};
