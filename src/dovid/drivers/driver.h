#pragma once

#include "platform/decodeerror.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

// A Boolean the service writes in several ways: true/false, an integer (not 0 is true) or a
// text ("1", "true", "yes" in any case). Anything else reads as false without an error.
struct DriverFlexibleBool {
  bool value = false;

  static DriverFlexibleBool fromJson(const QJsonValue &value);
  // Absent or null give no value.
  static std::optional<DriverFlexibleBool> optionalMember(const QJsonObject &object,
                                                          QLatin1StringView key);
  bool operator==(const DriverFlexibleBool &) const = default;
};

// One driver of GET /api/drivers. The time stamps stay the server's text.
struct Driver {
  qint64 id = 0;
  QString userUUID;
  QString firstName;
  QString lastName;
  qint64 active = 0;
  qint64 pinConfigured = 0;
  std::optional<QString> pinUpdatedAt;
  std::optional<QString> lastPinLoginAt;
  std::optional<QString> createdAt;
  std::optional<QString> updatedAt;
  std::optional<QString> archivedAt;
  std::optional<DriverFlexibleBool> hasPhotoFlag;

  bool operator==(const Driver &) const = default;

  // Only the value 1 means active.
  bool isActive() const { return active == 1; }
  // Any non-empty "archived_at" text, a single blank included, means archived.
  bool isArchived() const { return archivedAt && !archivedAt->isEmpty(); }
  bool hasPINConfigured() const { return pinConfigured == 1; }
  bool hasPhoto() const { return hasPhotoFlag && hasPhotoFlag->value; }
  // First name, one blank, last name, as stored.
  QString fullName() const { return firstName + QLatin1Char(' ') + lastName; }

  static Decoded<Driver> fromJson(const QJsonObject &object);
};

// The list answer {"drivers": [...]}; one bad driver fails the whole list.
struct DriverEnvelope {
  QList<Driver> drivers;

  static Decoded<DriverEnvelope> fromJson(const QByteArray &body);
};
