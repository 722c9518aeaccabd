#pragma once

#include "platform/decodeerror.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>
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

  // Street, then postal code and city: "Hauptstr. 1, 80331 München"; "Nicht hinterlegt"
  // when all three are blank.
  QString addressText() const;
  // The links a workshop offers; none where there is nothing to link. Each URL is built from
  // its parts, never by joining the stored text into a link.
  std::optional<QUrl> phoneURL() const;
  std::optional<QUrl> mailURL() const;
  // Only http and https: a stored address of any other scheme (file:, javascript:, a custom
  // handler) is never opened.
  std::optional<QUrl> websiteURL() const;
  std::optional<QUrl> mapsURL() const;
};

// The map web address a workshop's address opens at (scheme and host, root path "/").
QUrl workshopMapsBaseURL();

// The list answer {"workshops": [...]}; one bad workshop fails the whole list.
struct WorkshopsEnvelope {
  QList<Workshop> workshops;

  static Decoded<WorkshopsEnvelope> fromJson(const QByteArray &body);
};

// The answer of a creation.
struct WorkshopCreateResponse {
  QString message;
  qint64 id = 0;

  static Decoded<WorkshopCreateResponse> fromJson(const QByteArray &body);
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

// The values of the workshop form. Texts are kept as typed; the body trims them.
struct WorkshopDraft {
  QString name;
  QString contactPerson;
  QString phone;
  QString email;
  QString street;
  QString postalCode;
  QString city;
  QString website;
  QString notes;
  bool isFavorite = false;
  bool offersService = false;
  bool offersInspection = false;
  bool offersTires = false;
  bool offersLeasingReturn = false;

  bool operator==(const WorkshopDraft &) const = default;

  // The fourteen members of POST and PUT /api/workshops: every text trimmed and always
  // present (empty as ""), the flags as the integers 1 and 0.
  QJsonObject requestBody() const;
};
