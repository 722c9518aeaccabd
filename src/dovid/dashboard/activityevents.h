#pragma once

#include "dovid/dashboard/analysis.h"
#include "platform/telmokarstatus.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

// One row of the activity card: a trip that runs or ended, or a reported damage.
struct DashboardActivityEvent {
  enum class Kind { tripFinished, tripRunning, damageReported };

  QString id; // "trip-12", "damage-4"
  Kind kind = Kind::tripFinished;
  QDateTime date;
  QString vehicleName;
  QString licensePlate;
  QString detail;
  std::optional<TelmokarStatus> status;
  bool isPrivateTrip = false;
  // What a click opens.
  std::variant<DashboardAnalysisTrip, DashboardAnalysisDamage> source;

  QString title() const;
  // "05.03.2025" in the given zone.
  QString dateText(const QTimeZone &zone) const;
};

// The five newest events, newest first; equal dates keep trips before damages.
QList<DashboardActivityEvent>
dashboardActivityEvents(const QList<DashboardAnalysisTrip> &trips,
                        const QList<DashboardAnalysisDamage> &damages);
