/*
 * Turns a flat list of due indicators into one row per vehicle and supplies the German texts for
 * filters, states and counts. The list steps fit together by type: searchedIndicators() narrows
 * the indicators, groupedRows() gathers them by vehicle, and visibleRows() filters and sorts the
 * rows. The functions share no state and leave their inputs unchanged, so each can be called on
 * its own.
 */
#include "dovid/duedates/duedatesmodel.h"

#include <QHash>
#include <algorithm>

// dueDatesFilterFromRaw() searches this list, so a filter left out here could not be read back
// from its text.
QList<DueDatesFilter> allDueDatesFilters() {
  return {DueDatesFilter::all, DueDatesFilter::service, DueDatesFilter::inspection,
          DueDatesFilter::leasing};
}

// These texts are also the keys dueDatesFilterFromRaw() compares with, so changing one makes its
// earlier form unreadable.
QString rawValue(DueDatesFilter filter) {
  switch (filter) {
  case DueDatesFilter::all:
    return QStringLiteral("Alle");
  case DueDatesFilter::service:
    return QStringLiteral("Service");
  case DueDatesFilter::inspection:
    return QStringLiteral("HU/TÜV");
  case DueDatesFilter::leasing:
    return QStringLiteral("Leasing");
  }
  return {};
}

// The match is exact, including case: "Service" gives the service filter, "service" gives nullopt.
std::optional<DueDatesFilter> dueDatesFilterFromRaw(const QString &raw) {
  for (DueDatesFilter filter : allDueDatesFilters())
    if (rawValue(filter) == raw) return filter;
  return std::nullopt;
}

QString emptyStateTitle(DueDatesFilter filter) {
  switch (filter) {
  case DueDatesFilter::all:
    return QStringLiteral("Keine anstehenden Fälligkeiten");
  case DueDatesFilter::service:
    return QStringLiteral("Kein Service anstehend");
  case DueDatesFilter::inspection:
    return QStringLiteral("Keine HU/TÜV anstehend");
  case DueDatesFilter::leasing:
    return QStringLiteral("Keine Leasing-Hinweise");
  }
  return {};
}

// A blank search returns the full list. Otherwise the trimmed text must occur in the name or the
// licence plate, whatever its case; spaces inside it count.
QList<DueIndicator> searchedIndicators(const QList<DueIndicator> &indicators,
                                       const QString &searchText) {
  const QString q = searchText.trimmed();
  if (q.isEmpty()) return indicators;
  QList<DueIndicator> matches;
  for (const DueIndicator &indicator : indicators)
    if (indicator.vehicle.name.contains(q, Qt::CaseInsensitive) ||
        indicator.vehicle.licensePlate.contains(q, Qt::CaseInsensitive))
      matches.append(indicator);
  return matches;
}

// Rows appear in the order in which their vehicles first occur. Vehicle ids 7, 3, 7 give two rows:
// 7 at index 0 and 3 at index 1, and the third indicator joins row 0.
QList<VehicleDueRow> groupedRows(const QList<DueIndicator> &indicators) {
  QList<VehicleDueRow> rows;
  QHash<qint64, qsizetype> rowOf;
  for (const DueIndicator &indicator : indicators) {
    auto it = rowOf.constFind(indicator.vehicle.id);
    if (it == rowOf.constEnd()) {
      // Stores an index, not a pointer, because a growing list may move its rows. rows.size() is
      // read before the append and so is the new row's position.
      it = rowOf.insert(indicator.vehicle.id, rows.size());
      rows.append(VehicleDueRow{indicator.vehicle, {}});
    }
    rows[*it].indicators.insert(indicator.category, indicator);
  }
  return rows;
}

bool rowPassesFilter(const VehicleDueRow &row, DueDatesFilter filter) {
  switch (filter) {
  case DueDatesFilter::all:
    return !row.indicators.isEmpty();
  case DueDatesFilter::service:
    return row.indicators.contains(DueCategory::service);
  case DueDatesFilter::inspection:
    return row.indicators.contains(DueCategory::inspection);
  case DueDatesFilter::leasing:
    return row.indicators.contains(DueCategory::leasing);
  }
  return false;
}

// The sort is stable, so rows that compare equal keep their input order. The collator is built
// once and shared by all comparisons.
QList<VehicleDueRow> visibleRows(const QList<VehicleDueRow> &rows, DueDatesFilter filter) {
  QList<VehicleDueRow> visible;
  for (const VehicleDueRow &row : rows)
    if (rowPassesFilter(row, filter)) visible.append(row);
  const QCollator collator = dueRowNameCollator();
  std::stable_sort(visible.begin(), visible.end(),
                   [&collator](const VehicleDueRow &a, const VehicleDueRow &b) {
                     return dueRowComesBefore(a, b, collator);
                   });
  return visible;
}

// Gives the same number as visibleRows() has rows for this filter, without copying or sorting.
int rowCount(const QList<VehicleDueRow> &rows, DueDatesFilter filter) {
  return int(std::count_if(rows.begin(), rows.end(), [filter](const VehicleDueRow &row) {
    return rowPassesFilter(row, filter);
  }));
}

// Counts indicators, not vehicles: one with service and leasing due adds 2. Stufen rot, gelb and
// grün together give due 3, red 1, orange 1.
DueSummaryCounts dueSummaryCounts(const QList<DueIndicator> &indicators) {
  DueSummaryCounts counts;
  counts.due = int(indicators.size());
  for (const DueIndicator &indicator : indicators) {
    if (indicator.stufe == DueIndicatorStufe::rot) ++counts.red;
    if (indicator.stufe == DueIndicatorStufe::gelb) ++counts.orange;
  }
  return counts;
}

QString vehicleCountText(qsizetype rows) {
  if (rows == 1) return QStringLiteral("1 Fahrzeug");
  return QString::number(rows) + QStringLiteral(" Fahrzeuge");
}

// A search text takes precedence over the filter; one of spaces only counts as none, as in
// searchedIndicators().
QString emptyTitle(const QString &searchText, DueDatesFilter filter) {
  if (!searchText.trimmed().isEmpty()) return QStringLiteral("Keine Fälligkeiten zur Suche");
  return emptyStateTitle(filter);
}

QString dueCategoryTitle(DueCategory category) {
  switch (category) {
  case DueCategory::service:
    return QStringLiteral("Service");
  case DueCategory::inspection:
    return QStringLiteral("HU/TÜV");
  case DueCategory::leasing:
    return QStringLiteral("Leasing");
  }
  return {};
}

// A missing indicator reads the same as grün. isOverdue is consulted only for rot.
QString stateWord(const std::optional<DueIndicator> &indicator) {
  if (!indicator) return QStringLiteral("In Ordnung");
  switch (indicator->stufe) {
  case DueIndicatorStufe::grün:
    return QStringLiteral("In Ordnung");
  case DueIndicatorStufe::gelb:
    return QStringLiteral("Bald fällig");
  case DueIndicatorStufe::rot:
    return indicator->isOverdue ? QStringLiteral("Überfällig") : QStringLiteral("Dringend");
  }
  return {};
}

// "A · B" gives two lines; an empty detail gives no lines rather than one empty one.
QStringList detailLines(const QString &detail) {
  return detail.split(QStringLiteral(" · "), Qt::SkipEmptyParts);
}

QString indicatorToolTip(const DueIndicator &indicator) {
  QString text = dueCategoryTitle(indicator.category) + QStringLiteral(": ") + indicator.dueText;
  if (!indicator.detail.isEmpty()) text += QStringLiteral(" · ") + indicator.detail;
  return text + QStringLiteral(" · ") + stateWord(indicator);
}

// For vehicle 7 the key is "7-vehicle" without a category, otherwise "7-" followed by the
// category's raw value.
QString clickAreaKey(qint64 vehicleID, std::optional<DueCategory> category) {
  return QString::number(vehicleID) +
         (category ? QLatin1Char('-') + rawValue(*category) : QStringLiteral("-vehicle"));
}
