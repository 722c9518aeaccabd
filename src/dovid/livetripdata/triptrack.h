#pragma once

#include "dovid/livetripdata/livetriprecords.h"
#include "dovid/livetripdata/livetripstore.h"

#include <QCoro/QCoroTask>
#include <optional>

class QNetworkAccessManager;
class QObject;

// The recorded track of one trip, finished or running, as a trip's detail shows it.
struct TripTrackAnswer {
  std::optional<TripLocationsEnvelope> envelope; // set on success
  LiveTripRequestError error;                    // why not, when `envelope` is empty
};

// Loads GET /api/trips/{tripID}/locations, always from the network. The request lives on
// `owner`: deleting it stops the request, and the answer then says `cancelled`.
QCoro::Task<TripTrackAnswer> loadTripTrack(QNetworkAccessManager &network, qint64 tripID,
                                           QObject *owner);
