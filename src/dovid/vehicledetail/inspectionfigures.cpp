/*
 * Works out how near a vehicle's inspection is and words it for the status card and the fact rows.
 * inspectionProgress picks the interval and leaves the calculation to dueSummary, while dueTexts
 * and dueTint count the days from the date text themselves. The limits of 10 and 30 days appear in
 * both dueSummary and dueTint and have to change together. Today's date comes in from outside,
 * through the clock or as a parameter, so the results depend only on the arguments and the
 * locale's digit grouping.
 */
#include "dovid/vehicledetail/inspectionfigures.h"

#include "dovid/vehicledata/vehicledue.h"
#include "dovid/vehicledetail/detailformat.h"

#include <algorithm>

using DetailFormat::grouped;

namespace InspectionFigures {

DueSummary dueSummary(const QDate &due, const std::optional<QDate> &start, const QDate &today) {
  DueSummary summary;
  // With an invalid date the summary stays at level 0 without texts or progress.
  if (!today.isValid() || !due.isValid()) return summary;
  const qint64 daysLeft = today.daysTo(due);
  // An interval of at least one day rules out a division by zero. With 365 of 730 days gone the
  // progress is 0.5; a start after today would be negative and becomes 0.
  if (start && *start < due && start->daysTo(due) >= 1)
    summary.progress = std::max(0.0, double(start->daysTo(today)) / double(start->daysTo(due)));
  if (daysLeft < 0) {
    // An overdue inspection counts as fully used even without a start date. A larger share is
    // kept: 803 of 730 days stays 1.1.
    summary.progress = std::max(1.0, summary.progress.value_or(1.0));
    summary.dueText = daysLeft == -1 ? QStringLiteral("Seit 1 Tag überfällig")
                                     : QStringLiteral("Seit ") + grouped(-daysLeft) +
                                           QStringLiteral(" Tagen überfällig");
  } else if (daysLeft == 0) {
    summary.dueText = QStringLiteral("Heute fällig");
  } else if (daysLeft == 1) {
    summary.dueText = QStringLiteral("Noch 1 Tag");
  } else {
    summary.dueText = QStringLiteral("Noch ") + grouped(daysLeft) + QStringLiteral(" Tage");
  }
  summary.dueTextWithDate =
      summary.dueText + QStringLiteral(" · ") + DetailFormat::germanDateText(due);
  // 31 days give level 1, 30 and 11 give 2, and 10 gives 3, as does any negative count.
  summary.level = daysLeft <= 10 ? 3 : (daysLeft <= 30 ? 2 : 1);
  return summary;
}

DueSummary inspectionProgress(const Vehicle &v, const platform::DayClock &clock) {
  const auto due = DetailFormat::serverDay(v.tuvDueDate);
  if (!due) return {};
  auto start = DetailFormat::serverDay(v.inspectionDate);
  // A last inspection on or after the due date cannot start the interval, so it is replaced like a
  // missing one. A due date of 31.03.2026 then starts at 31.03.2024.
  if (!start || *start >= *due) start = due->addMonths(-24);
  return dueSummary(*due, start, clock.today());
}

QString intervalCaption(const Vehicle &v) {
  const auto due = DetailFormat::serverDay(v.tuvDueDate);
  const auto last = DetailFormat::serverDay(v.inspectionDate);
  // The same condition by which inspectionProgress accepts the stored date, so the caption matches
  // the interval behind the progress.
  if (due && last && *last < *due) return QStringLiteral("Prüfintervall");
  return QStringLiteral("gesetzl. 24 Monate · letzte HU fehlt");
}

DueTexts dueTexts(const Vehicle &v, const platform::DayClock &clock) {
  if (!v.tuvDueDate) return {QStringLiteral("Nicht hinterlegt"), {}};
  const QString date = formatAPIDateGerman(*v.tuvDueDate);
  const auto days = daysUntilAPIDate(*v.tuvDueDate, clock);
  // A due date that is present but yields no day count still appears in the headline, just without
  // a detail line.
  if (!days) return {QStringLiteral("Fällig am ") + date, {}};
  if (*days == -1)
    return {QStringLiteral("Überfällig seit ") + date, {QStringLiteral("Seit 1 Tag")}};
  if (*days < -1)
    return {QStringLiteral("Überfällig seit ") + date,
            {QStringLiteral("Seit ") + grouped(-*days) + QStringLiteral(" Tagen")}};
  // Today the headline carries no date, so the date moves to the detail line.
  if (*days == 0) return {QStringLiteral("Fällig heute"), {date}};
  if (*days == 1) return {QStringLiteral("Fällig am ") + date, {QStringLiteral("Noch 1 Tag")}};
  return {QStringLiteral("Fällig am ") + date,
          {QStringLiteral("Noch ") + grouped(*days) + QStringLiteral(" Tage")}};
}

Tint dueTint(const Vehicle &v, const platform::DayClock &clock) {
  const auto days = v.tuvDueDate ? daysUntilAPIDate(*v.tuvDueDate, clock) : std::nullopt;
  if (!days) return Tint::secondary;
  if (*days <= 10) return Tint::red;
  return *days <= 30 ? Tint::orange : Tint::green;
}

// The two flags affect only the tints: a stored inspection date is still shown when its flag is
// false, but in the secondary colour.
QList<StatusRow> statusRows(const Vehicle &v, bool hasInspectionDate, bool hasInspectionMileage,
                            const platform::DayClock &clock) {
  const Tint due = dueTint(v, clock);
  QString mileage = QStringLiteral("Nicht hinterlegt");
  // Separates a missing mileage from a stored value below 1, which counts as not recorded.
  if (v.inspectionMileage)
    mileage = *v.inspectionMileage < 1 ? QStringLiteral("Nicht erfasst")
                                       : grouped(*v.inspectionMileage) + QStringLiteral(" km");
  // The values follow the field order of StatusRowModel: label, symbol, value, caption, tint,
  // indicator. Only the two rows about the due date share its tint and show the dot.
  return {
      {QStringLiteral("TÜV-Status"), QStringLiteral("checkmark.seal.fill"), v.tuvDueText(clock),
       QStringLiteral("Nächste Hauptuntersuchung"), due, true},
      {QStringLiteral("Letzte Prüfung"), QStringLiteral("calendar.badge.checkmark"),
       v.inspectionDate ? formatAPIDateGerman(*v.inspectionDate)
                        : QStringLiteral("Nicht hinterlegt"),
       QStringLiteral("Datum der letzten Prüfung"),
       hasInspectionDate ? Tint::green : Tint::secondary, false},
      {QStringLiteral("Prüfkilometer"), QStringLiteral("gauge.with.dots.needle.50percent"), mileage,
       QStringLiteral("Kilometerstand bei der Prüfung"),
       hasInspectionMileage ? Tint::blue : Tint::secondary, false},
      {QStringLiteral("Nächster TÜV"), QStringLiteral("calendar.badge.clock"),
       v.tuvDueDate ? formatAPIDateGerman(*v.tuvDueDate) : QStringLiteral("Kein Termin"),
       QStringLiteral("Fälligkeit der Hauptuntersuchung"), due, true},
  };
}

} // namespace InspectionFigures
