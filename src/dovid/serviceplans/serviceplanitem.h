#pragma once

#include "platform/decodeerror.h"
#include "platform/serverdate.h"
#include "platform/telmokarstatus.h"

#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// One planned service of a vehicle as the service returns it. Plans stand on their own: a
// vehicle may have several, independent of its service history.
struct ServicePlanItem {
  qint64 id = 0;
  qint64 vehicleID = 0;
  QString title;
  std::optional<QString> note;
  std::optional<QString> plannedDate; // "yyyy-MM-dd"
  std::optional<qint64> plannedMileage;
  std::optional<QString> baselineDate;
  std::optional<qint64> baselineMileage;
  QString status; // "open", "done" or "cancelled"; anything else counts as open
  std::optional<qint64> completedServiceRecordID;
  std::optional<QString> completedAt;

  bool operator==(const ServicePlanItem &) const = default;

  // The trimmed title, "Service" when blank.
  QString displayTitle() const;
  // Whole days from today to the planned day; none without a readable date.
  std::optional<qint64> daysUntilPlannedDate(const platform::DayClock &clock = {}) const;
  TelmokarStatus dueStatus(qint64 currentMileage, const platform::DayClock &clock = {}) const;
  // The status line: done, discarded, or what is left in kilometres and days.
  QString statusText(qint64 currentMileage, const platform::DayClock &clock = {}) const;

  static Decoded<ServicePlanItem> fromJson(const QJsonObject &object);
};

inline const QString kServicePlanOpen = QStringLiteral("open");
inline const QString kServicePlanDone = QStringLiteral("done");
inline const QString kServicePlanCancelled = QStringLiteral("cancelled");

// The plan that currently drives a vehicle's next service; only its note is shown.
struct ServicePlan {
  std::optional<QString> plannedDate;
  std::optional<qint64> plannedMileage;
  std::optional<QString> note;

  bool operator==(const ServicePlan &) const = default;

  static Decoded<ServicePlan> fromJson(const QJsonObject &object);
};

// {"service_plans": [...]}; the member is required and one bad plan fails the answer.
struct ServicePlanListEnvelope {
  QList<ServicePlanItem> plans;
  static Decoded<ServicePlanListEnvelope> fromJson(const QByteArray &body);
};

// {"service_plan": {...}}; a missing member or null means the vehicle has no such plan.
struct ServicePlanEnvelope {
  std::optional<ServicePlan> plan;
  static Decoded<ServicePlanEnvelope> fromJson(const QByteArray &body);
};

// The plan day format "yyyy-MM-dd" in both directions, with ASCII digits whatever the locale.
std::optional<QDate> readServicePlanDate(const QString &text);
QString writeServicePlanDate(const QDate &date);
