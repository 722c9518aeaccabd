#pragma once

#include "designkit/apptheme.h"
#include "designkit/status.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <variant>

// What a hit of the fleet search opens; the main window interprets it.
struct FleetSearchTarget {
  enum class Kind { liveTrip, vehicle, trips };
  Kind kind = Kind::vehicle;
  int id = 0;         // liveTrip, vehicle
  QString searchText; // trips
  bool operator==(const FleetSearchTarget &) const = default;
};

// One hit of the fleet search, as the search field shows it.
struct FleetSearchResult {
  QString id;
  QString category;
  QString title;
  QString subtitle;
  QString systemImage;
  QString actionTitle;
  FleetSearchTarget target;
  bool operator==(const FleetSearchResult &) const = default;
};

// The search text shared by every page header: one text held by the main window.
struct FleetSearchTextBinding {
  std::function<QString()> get;
  std::function<void(const QString &)> set;
};

// The header value of the Dovid pages, built by the main window and read by the page header.
struct FleetHeaderControls {
  FleetSearchTextBinding searchText;
  QList<FleetSearchResult> searchResults;
  std::function<void(const FleetSearchResult &)> onSelectSearchResult;
  int notificationCount = 0;
  TelmokarStatus notificationStatus = TelmokarStatus::neutral;
  std::function<void()> onShowNotifications;
  bool isSystemConnected = false;
  // False until a request of the window has ended: the header then says it is still checking
  // instead of "Server nicht erreichbar".
  bool isConnectionKnown = true;
  // Why the reminders could not be loaded; the bell then shows that instead of a count.
  std::optional<QString> notificationProblem;
};

// The header's weather chip.
struct FleetHeaderWeather {
  QString symbolName;
  ThemeColor primaryColor = AppTheme::Colors::orange();
  ThemeColor secondaryColor = AppTheme::Colors::blue();
  std::optional<int> temperature;
  std::optional<QString> placeName;
  bool isLoading = false;
};

// German date and time texts of the page header (locale de_DE, the system's time zone).
QString fleetLongDateText(const QDateTime &date);  // "Mittwoch, 4. Juni"
QString fleetShortDateText(const QDateTime &date); // "Mi., 4. Juni"
QString fleetTimeText(const QDateTime &date);      // "09:05"
