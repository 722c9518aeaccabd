/*
 * Merges trips and damage reports into one short, dated list for the activity card. A record
 * becomes an event with its date, detail text and a copy of its source; the events are then sorted
 * and cut. Records without a usable date are left out, since the order rests on it.
 */
#include "dovid/dashboard/activityevents.h"

#include "dovid/livemap/fleetdaytimeline.h"

#include <QLocale>
#include <QTimeZone>
#include <algorithm>

// The private flag matters only for a finished trip. A damage leaves the switch and takes the
// final return.
QString DashboardActivityEvent::title() const {
  switch (kind) {
  case Kind::tripRunning:
    return QStringLiteral("Fahrt gestartet · läuft");
  case Kind::tripFinished:
    return isPrivateTrip ? QStringLiteral("Privatfahrt abgeschlossen")
                         : QStringLiteral("Fahrt abgeschlossen");
  case Kind::damageReported:
    break;
  }
  return QStringLiteral("Schaden gemeldet");
}

// The zone is applied before the day is taken: 23:30 UTC on 4 March is already 5 March in Berlin.
QString DashboardActivityEvent::dateText(const QTimeZone &zone) const {
  return date.toTimeZone(zone).date().toString(QStringLiteral("dd.MM.yyyy"));
}

QList<DashboardActivityEvent>
dashboardActivityEvents(const QList<DashboardAnalysisTrip> &trips,
                        const QList<DashboardAnalysisDamage> &damages) {
  const QLocale german(QLocale::German, QLocale::Germany);
  QList<DashboardActivityEvent> events;
  for (const DashboardAnalysisTrip &trip : trips) {
    const QString driver = trip.driverName.trimmed();
    QStringList parts;
    if (!driver.isEmpty()) parts << driver;
    DashboardActivityEvent event;
    event.id = QStringLiteral("trip-") + QString::number(trip.id);
    event.vehicleName = trip.vehicleName;
    event.licensePlate = trip.licensePlate;
    event.source = trip;
    if (trip.isActive) {
      if (!trip.startedAt) continue;
      event.kind = DashboardActivityEvent::Kind::tripRunning;
      event.date = *trip.startedAt;
      parts << QStringLiteral("unterwegs");
    } else {
      // A trip whose end time could not be read is not active and has no end date, so it is
      // dropped here.
      if (!trip.finishedAt) continue;
      event.kind = DashboardActivityEvent::Kind::tripFinished;
      event.date = *trip.finishedAt;
      event.isPrivateTrip = trip.isPrivate;
      if (trip.distanceKm) parts << german.toString(*trip.distanceKm) + QStringLiteral(" km");
      // An end before the start adds no duration. Seconds are cut to whole minutes, so 3,599 s
      // counts as 59.
      if (trip.startedAt && *trip.finishedAt >= *trip.startedAt)
        parts << fleetMinutesText(trip.startedAt->secsTo(*trip.finishedAt) / 60);
    }
    event.detail = parts.join(QStringLiteral(" · "));
    events.append(std::move(event));
  }
  for (const DashboardAnalysisDamage &damage : damages) {
    if (!damage.createdAt) continue;
    DashboardActivityEvent event;
    event.id = QStringLiteral("damage-") + QString::number(damage.id);
    event.kind = DashboardActivityEvent::Kind::damageReported;
    event.date = *damage.createdAt;
    event.vehicleName = damage.vehicleName;
    event.licensePlate = damage.licensePlate;
    event.detail = damage.typeText + QStringLiteral(" · ") + damage.statusText;
    // Other states leave the event's status empty.
    if (damage.status == QStringLiteral("open"))
      event.status = TelmokarStatus::open;
    else if (damage.status == QStringLiteral("in_progress"))
      event.status = TelmokarStatus::inProgress;
    event.source = damage;
    events.append(std::move(event));
  }
  // The stable sort keeps trips ahead of damages at equal dates, as they were appended first.
  std::stable_sort(events.begin(), events.end(),
                   [](const DashboardActivityEvent &a, const DashboardActivityEvent &b) {
                     return a.date > b.date;
                   });
  // Cutting must follow the sort, or newer events could be lost.
  if (events.size() > 5) events.resize(5);
  return events;
}
