#pragma once

#include "platform/decodeerror.h"

#include <QByteArray>
#include <QDateTime>
#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <optional>

// One trip of the driver's logbook as the service reports it. Timestamps stay the service's
// texts. A trip runs while `finishedAt` is absent.
struct Trip {
  qint64 id = 0;
  qint64 vehicleID = 0;
  QString driverName;
  qint64 startMileage = 0;
  std::optional<qint64> endMileage;
  std::optional<QString> startLocation;
  std::optional<QString> destination;
  std::optional<QString> stopover;
  std::optional<QString> purpose;
  qint64 passengers = 0;
  QString startedAt;
  std::optional<QString> finishedAt;
  bool damageReported = false;
  std::optional<bool> hasOpenDamage; // absent: not stated
  QString vehicleName;
  QString licensePlate;
  std::optional<QString> tripPurpose;
  std::optional<QString> endLocation;
  std::optional<QString> exportedAt;

  bool isRunning() const { return !finishedAt.has_value(); }
  // `hasOpenDamage` when stated, else `damageReported`.
  bool hasOpenDamageFlag() const { return hasOpenDamage.value_or(damageReported); }

  bool operator==(const Trip &) const = default;

  // Strict: a required member must be present with its JSON type (no numbers as texts, no
  // numbers for Booleans); an optional one may be missing or null.
  static Decoded<Trip> fromJson(const QJsonObject &object);
};

size_t qHash(const Trip &trip, size_t seed = 0);

// A damage report attached to a trip.
struct TripDamage {
  qint64 id = 0;
  qint64 tripID = 0;
  QString damageType; // "technical", "exterior" or what the service sends
  std::optional<QString> description;
  std::optional<QString> photoPath;
  std::optional<QString> reportedBy;
  QString status;
  QString createdAt;
  QString updatedAt;

  // "Offen", "In Bearbeitung", "Erledigt", else the status itself.
  QString statusText() const;
  std::optional<QString> trimmedDescription() const;
  bool hasPhoto() const;

  bool operator==(const TripDamage &) const = default;
  static Decoded<TripDamage> fromJson(const QJsonObject &object);
};

size_t qHash(const TripDamage &damage, size_t seed = 0);

// {"trips": [...]}; one trip that does not decode fails the whole answer.
struct TripsEnvelope {
  QList<Trip> trips;

  // Decodes the answer's bytes directly (a year of a fleet's trips is long) with the result of
  // the document path: QJsonDocument, then Trip::fromJson on every element.
  static Decoded<TripsEnvelope> fromJson(const QByteArray &body);

  // The direct decoding alone: the list, or nullopt where it leaves the body to the document
  // path. For the tests and the benchmark; everything else calls fromJson.
  static std::optional<TripsEnvelope> fastPath(const QByteArray &body);
};

// {"damages": [...]}; one report that does not decode fails the whole answer.
struct TripDamagesEnvelope {
  QList<TripDamage> damages;
  static Decoded<TripDamagesEnvelope> fromJson(const QByteArray &body);
};

// What the finish sheet hands to the store.
struct TripFinishDraft {
  qint64 endMileage = 0;
  bool fueled = false;
  bool damageReported = false;
  std::optional<QString> damageType;
  QString damageDescription;
  std::optional<QString> damagePhotoPath; // a local file the user picked

  // The plain finish: "end_mileage", "fueled" and "damage_reported", nothing else.
  QJsonObject requestBody() const;
};

// A server timestamp as "dd.MM.yyyy, HH:mm" in `zone`; the text unchanged when it is none.
// Reads with the one server date reader (parseServerDate), so every timestamp the service
// writes is shown, fractions included.
QString formatServerDateTime(const QString &text,
                             const QTimeZone &zone = QTimeZone::systemTimeZone());
