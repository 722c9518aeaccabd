/*
 * Arrival is tested before failure, so a reported failure matters only while nothing has arrived.
 */
#include "dovid/dashboard/dashboardsource.h"

DashboardSource DashboardSource::of(bool arrived, const std::optional<QString> &failure) {
  if (arrived) return {};
  if (failure) return {State::failed, *failure};
  return {State::loading, {}};
}
