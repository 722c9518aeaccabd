#pragma once

#include "dovid/duedates/dueindicators.h"

#include <QList>
#include <QString>
#include <optional>

// What the due-dates page derives from the vehicle list, its search text and its filter:
// pure functions, evaluated anew on every drawing.

// The filter chips, in chip order; the raw value is the chip's label.
enum class DueDatesFilter { all, service, inspection, leasing };

QList<DueDatesFilter> allDueDatesFilters();
QString rawValue(DueDatesFilter filter);
std::optional<DueDatesFilter> dueDatesFilterFromRaw(const QString &raw);
// The title of the empty state under the filter.
QString emptyStateTitle(DueDatesFilter filter);

// The indicators of vehicles whose name or plate contains the trimmed search text (case
// ignored); all of them for a blank search.
QList<DueIndicator> searchedIndicators(const QList<DueIndicator> &indicators,
                                       const QString &searchText);

// One row per vehicle, in the order of first appearance.
QList<VehicleDueRow> groupedRows(const QList<DueIndicator> &indicators);

bool rowPassesFilter(const VehicleDueRow &row, DueDatesFilter filter);
// The rows of the filter in table order (stable).
QList<VehicleDueRow> visibleRows(const QList<VehicleDueRow> &rows, DueDatesFilter filter);
int rowCount(const QList<VehicleDueRow> &rows, DueDatesFilter filter);

// Counts of the page header: all indicators, the rot ones and the gelb ones.
struct DueSummaryCounts {
  int due = 0;
  int red = 0;
  int orange = 0;
  bool operator==(const DueSummaryCounts &) const = default;
};
DueSummaryCounts dueSummaryCounts(const QList<DueIndicator> &indicators);

// "1 Fahrzeug", "12 Fahrzeuge".
QString vehicleCountText(qsizetype rows);
// "Keine Fälligkeiten zur Suche" for a search, else the filter's title.
QString emptyTitle(const QString &searchText, DueDatesFilter filter);

// Texts of the cells.
QString dueCategoryTitle(DueCategory category); // "Service", "HU/TÜV", "Leasing"
QString stateWord(const std::optional<DueIndicator> &indicator);
QStringList detailLines(const QString &detail);
QString indicatorToolTip(const DueIndicator &indicator);
// "<id>-vehicle" and "<id>-<category>".
QString clickAreaKey(qint64 vehicleID, std::optional<DueCategory> category);
