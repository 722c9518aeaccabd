#pragma once

#include "platform/decodeerror.h"
#include "platform/map/geo.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// The records of the live-trips answer and of a trip's recorded GPS points. Numbers may come
// as JSON numbers or as numeric texts; dates stay the server's texts (parseServerDate reads
// them where they are shown or compared). One element that does not decode fails the answer.

using MapCoordinate = platform::map::GeoCoordinate;

// Finite, latitude within ±90 and longitude within ±180.
bool isValidCoordinate(double latitude, double longitude);

struct LiveTripVehicle {
  qint64 id = 0;
  std::optional<QString> uuid;
  QString name; // empty when the service sends none
  std::optional<QString> licensePlate;

  bool operator==(const LiveTripVehicle &) const = default;
  static Decoded<LiveTripVehicle> fromJson(const QJsonObject &object,
                                           const QStringList &codingPath = {});
};

struct LiveTripBeacon {
  std::optional<qint64> id;
  std::optional<QString> uuid;
  std::optional<QString> name;
  std::optional<QString> lastSeenAt;
  std::optional<qint64> ageSeconds;
  std::optional<qint64> rssi;

  bool operator==(const LiveTripBeacon &) const = default;
  static Decoded<LiveTripBeacon> fromJson(const QJsonObject &object,
                                          const QStringList &codingPath = {});
};

struct LiveTripLocation {
  std::optional<double> latitude;
  std::optional<double> longitude;
  std::optional<QString> recordedAt;
  std::optional<qint64> ageSeconds;
  std::optional<double> speedKmh;
  std::optional<double> accuracyM;
  std::optional<qint64> sequenceNo;

  // The position when both numbers are present and form a valid coordinate; (0, 0) counts.
  std::optional<MapCoordinate> coordinate() const;

  bool operator==(const LiveTripLocation &) const = default;
  static Decoded<LiveTripLocation> fromJson(const QJsonObject &object,
                                            const QStringList &codingPath = {});
};

enum class LiveTripStatus { waiting, live, stale, unknown };

struct LiveTrip {
  qint64 tripID = 0;
  LiveTripVehicle vehicle;
  std::optional<QString> driverName;
  std::optional<QString> startedAt;
  QString statusRaw;
  std::optional<LiveTripBeacon> beacon;
  std::optional<LiveTripLocation> location;

  // The server's state, overruled by the age of a usable position: below 121 s live, from
  // 121 s on stale; a usable position without an age turns "waiting" into stale.
  LiveTripStatus liveStatus() const;

  bool operator==(const LiveTrip &) const = default;
  static Decoded<LiveTrip> fromJson(const QJsonObject &object, const QStringList &codingPath = {});
};

struct LiveTripsEnvelope {
  QList<LiveTrip> liveTrips;
  qint64 count = 0; // the number of trips when the service sends none
  std::optional<QString> generatedAt;

  static Decoded<LiveTripsEnvelope> fromJson(const QByteArray &body);
};

struct TripLocationPoint {
  std::optional<QString> clientPointUUID;
  qint64 sequenceNo = 0;
  double latitude = 0;
  double longitude = 0;
  std::optional<QString> recordedAt;
  std::optional<double> speedKmh;
  std::optional<double> accuracyM;

  bool operator==(const TripLocationPoint &) const = default;
  static Decoded<TripLocationPoint> fromJson(const QJsonObject &object,
                                             const QStringList &codingPath = {});
};

struct TripLocationsEnvelope {
  QList<TripLocationPoint> points;

  static Decoded<TripLocationsEnvelope> fromJson(const QByteArray &body);
};

// By ascending sequence number; points with equal numbers keep their order.
void sortTripLocationPoints(QList<TripLocationPoint> &points);

size_t qHash(const LiveTripVehicle &vehicle, size_t seed = 0);
size_t qHash(const LiveTripBeacon &beacon, size_t seed = 0);
size_t qHash(const LiveTripLocation &location, size_t seed = 0);
size_t qHash(const LiveTrip &trip, size_t seed = 0);
size_t qHash(const TripLocationPoint &point, size_t seed = 0);
