#pragma once

#include "dovid/vehicledata/vehicle.h"
#include "dovid/vehicledetail/detailformat.h"
#include "platform/serverdate.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// The HU/TÜV inspection of a vehicle as figures and German texts: the due summary of the
// status card, its headline and detail lines, and the four rows of the "TÜV-AKTE" card.
namespace InspectionFigures {

// How close an inspection is: level 0 none, 1 more than 30 days left, 2 from 11 to 30
// days, 3 ten days or fewer (overdue included).
struct DueSummary {
  int level = 0;
  std::optional<double> progress; // share of the interval used; at least 1 once overdue
  QString dueText;                // "Noch 5 Tage", "Heute fällig", "Seit 2 Tagen überfällig"
  QString dueTextWithDate;        // the due text, " · " and the German date
  bool hasTexts() const { return !dueText.isEmpty(); }
};

DueSummary dueSummary(const QDate &due, const std::optional<QDate> &start, const QDate &today);
// From the due date and the last inspection, else 24 months before the due date.
DueSummary inspectionProgress(const Vehicle &vehicle, const platform::DayClock &clock);
// "Prüfintervall" with a last inspection before the due date, else
// "gesetzl. 24 Monate · letzte HU fehlt".
QString intervalCaption(const Vehicle &vehicle);

// Headline and detail lines of the HU/TÜV status card.
struct DueTexts {
  QString headline;
  QList<QString> details;
};
DueTexts dueTexts(const Vehicle &vehicle, const platform::DayClock &clock);

using Tint = DetailFormat::DetailTint;
using StatusRow = DetailFormat::StatusRowModel;

// The due tint of the HU rows: red up to 10 days (and past), orange to 30, green beyond,
// secondary without a parsable date.
Tint dueTint(const Vehicle &vehicle, const platform::DayClock &clock);

// "TÜV-Status", "Letzte Prüfung", "Prüfkilometer", "Nächster TÜV".
QList<StatusRow> statusRows(const Vehicle &vehicle, bool hasInspectionDate,
                            bool hasInspectionMileage, const platform::DayClock &clock);

} // namespace InspectionFigures
