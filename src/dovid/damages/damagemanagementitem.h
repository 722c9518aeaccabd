#pragma once

#include "platform/decodeerror.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// The colour a report's status is shown in; the pages map it to the theme's colours
// (damagestatuscolor.h).
enum class DamageStatusColor { orange, blue, green, secondary };

// One damage report of GET /api/damages. Times stay the server's texts; the views parse them.
struct DamageManagementItem {
  qint64 id = 0;
  std::optional<qint64> tripID;
  QString damageType; // "exterior", "technical", ...
  std::optional<QString> description;
  std::optional<QString> photoPath;
  std::optional<QString> reportedBy;
  QString status; // "open", "in_progress", "repaired", "closed", or what the service sends
  std::optional<QString> aiAnalysisStatus;
  std::optional<qint64> aiEstimateMin; // whole euros
  std::optional<qint64> aiEstimateMax;
  std::optional<QString> aiEstimateSummary;
  std::optional<QString> aiEstimatedAt;
  QString createdAt;
  QString updatedAt;
  qint64 vehicleID = 0;
  std::optional<QString> driverName;
  std::optional<QString> startLocation;
  std::optional<QString> destination;
  std::optional<QString> purpose;
  std::optional<QString> startedAt;
  std::optional<QString> finishedAt;
  QString vehicleName;
  QString licensePlate;

  bool operator==(const DamageManagementItem &) const = default;

  // "Offen", "In Bearbeitung", "Erledigt"; any other status as it is (compared exactly).
  QString statusText() const;
  // "Außenschaden", "Technischer Schaden", else "Schaden" (the type compared exactly).
  QString kindText() const;
  DamageStatusColor statusColor() const;
  // The description without surrounding blanks and line breaks; none when nothing is left.
  std::optional<QString> trimmedDescription() const;
  // A photo path that is present and not blank.
  bool hasPhoto() const;
  // "open" or "in_progress", exactly: what the window counts as an open damage.
  bool isOpen() const;

  // Strict: required members must be there with their type; a present optional member of the
  // wrong type fails too.
  static Decoded<DamageManagementItem> fromJson(const QJsonObject &object);
};

// The answer {"damages": [...]} in the service's order; one bad report fails the whole answer.
Decoded<QList<DamageManagementItem>> decodeDamageManagementEnvelope(const QByteArray &body);

// A German description of why an answer did not decode, for the lines that name the cause.
QString decodeErrorDescription(const DecodeError &error);
