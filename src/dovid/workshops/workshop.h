#pragma once

#include "platform/decodeerror.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// A garage or service partner of the fleet, as GET /api/workshops delivers it. Vehicles name
// their workshop by its `name` (the vehicle's `authorizedWorkshop`).
struct Workshop {
  qint64 id = 0;
  QString name;
  std::optional<QString> contactPerson;
  std::optional<QString> phone;
  std::optional<QString> email;
  std::optional<QString> street;
  std::optional<QString> postalCode;
  std::optional<QString> city;
  std::optional<QString> website;
  std::optional<QString> notes;
  // The service's integer flags; only the value 1 counts as set.
  qint64 isFavorite = 0;
  qint64 offersService = 0;
  qint64 offersInspection = 0;
  qint64 offersTires = 0;
  qint64 offersLeasingReturn = 0;
  qint64 vehicleCount = 0;

  bool operator==(const Workshop &) const = default;

  static Decoded<Workshop> fromJson(const QJsonObject &object);
};

// The list answer {"workshops": [...]}; one bad workshop fails the whole list.
struct WorkshopsEnvelope {
  QList<Workshop> workshops;

  static Decoded<WorkshopsEnvelope> fromJson(const QByteArray &body);
};

// The answer of a change, a deletion or a vehicle assignment.
struct WorkshopMessageResponse {
  QString message;

  static Decoded<WorkshopMessageResponse> fromJson(const QByteArray &body);
};

// The body of a refusal: {"error": <text>, "vehicle_count": <optional integer>}.
struct WorkshopAPIError {
  QString error;
  std::optional<qint64> vehicleCount;

  static Decoded<WorkshopAPIError> fromJson(const QByteArray &body);
};
