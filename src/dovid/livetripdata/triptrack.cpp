/*
 * Loads one trip's track in a single request and returns the outcome to the caller, without
 * reading or changing any LiveTripStore.
 */
#include "dovid/livetripdata/triptrack.h"

#include "platform/apirequest.h"
#include "platform/httpexchange.h"

using namespace std::chrono_literals;

// Each way out fills one side of the answer: the envelope on success, otherwise an error kind. The
// points are handed on as fromJson() yields them, with no sorting here.
QCoro::Task<TripTrackAnswer> loadTripTrack(QNetworkAccessManager &network, qint64 tripID,
                                           QObject *owner) {
  using Kind = LiveTripRequestError::Kind;
  const QByteArray verb("GET");
  const QString path =
      QStringLiteral("/api/trips/") + QString::number(tripID) + QStringLiteral("/locations");
  auto request = platform::apiRequest(verb, path, 30s);
  if (!request)
    co_return TripTrackAnswer{{},
                              {request.error() == platform::ApiRequestProblem::missingAPIKey
                                   ? Kind::missingAPIKey
                                   : Kind::invalidURL}};
  request->alwaysNetwork = true; // a running trip's track grows between two looks
  // A local of the coroutine, so the request stays alive while send() is awaited.
  const platform::HttpRequest prepared = *request;
  const platform::HttpResult result = co_await platform::send(network, prepared, owner);
  // Comes before the transport test so that a deleted owner is told apart from a lost connection.
  if (result.ownerGone || result.cancelled) co_return TripTrackAnswer{{}, {Kind::cancelled}};
  if (!result.isHttpAnswer()) co_return TripTrackAnswer{{}, {Kind::transport}};
  if (!result.isSuccess()) co_return TripTrackAnswer{{}, {Kind::http, result.status}};
  auto envelope = TripLocationsEnvelope::fromJson(result.body);
  if (!envelope) co_return TripTrackAnswer{{}, {Kind::decoding}};
  co_return TripTrackAnswer{std::move(*envelope), {}};
}
