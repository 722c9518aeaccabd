/*
 * Derives a beacon state from an open trip and gives the German label and the label colour for it.
 */
#include "dovid/livemap/dashboardbeaconstatus.h"

namespace {
constexpr qint64 kDetectedWithinSeconds = 120;
}

// Starts as unknown, and the early returns without an assignment leave it so: no beacon record, or
// a record with an id but no usable age. The id is tested before the age, so a record without id
// is notAssigned whatever its age. An age of 120 is still detected, 121 is signalLost.
DashboardBeaconStatus::DashboardBeaconStatus(const LiveTrip &trip) : m_value(unknown) {
  if (!trip.beacon) return;
  if (!trip.beacon->id) {
    m_value = notAssigned;
    return;
  }
  const std::optional<qint64> age = trip.beacon->ageSeconds;
  if (!age || *age < 0) return;
  m_value = *age > kDetectedWithinSeconds ? signalLost : detected;
}

QString DashboardBeaconStatus::title() const {
  switch (m_value) {
  case detected:
    return QStringLiteral("Beacon erkannt");
  case signalLost:
    return QStringLiteral("Beacon-Signal verloren");
  case notAssigned:
    return QStringLiteral("Kein Beacon");
  case unknown:
    break;
  }
  return QStringLiteral("Beacon-Status unbekannt");
}

QColor beaconStateColor(Appearance scheme, DashboardBeaconStatus status) {
  const bool dark = scheme == Appearance::dark;
  switch (status.value()) {
  case DashboardBeaconStatus::detected:
    return dark ? QColor::fromRgbF(0.45f, 0.75f, 0.55f) : QColor::fromRgbF(0.18f, 0.49f, 0.31f);
  case DashboardBeaconStatus::signalLost:
    return dark ? QColor::fromRgbF(0.88f, 0.63f, 0.35f) : QColor::fromRgbF(0.70f, 0.42f, 0.12f);
  // Both states without a signal to judge share the neutral secondary colour.
  case DashboardBeaconStatus::notAssigned:
  case DashboardBeaconStatus::unknown:
    break;
  }
  return AppTheme::Colors::secondary().resolve(scheme);
}
