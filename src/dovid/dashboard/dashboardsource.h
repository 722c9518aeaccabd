#pragma once

#include <QString>
#include <optional>

// Where a list behind a dashboard card stands: on its way, failed with its reason, or here. A
// list that arrived once stays "here" when a later reload fails: the card keeps showing it.
struct DashboardSource {
  enum class State { loading, failed, loaded };
  State state = State::loaded;
  QString failure; // why it did not come, while failed

  bool isLoaded() const { return state == State::loaded; }
  bool operator==(const DashboardSource &) const = default;

  static DashboardSource of(bool arrived, const std::optional<QString> &failure);
};
