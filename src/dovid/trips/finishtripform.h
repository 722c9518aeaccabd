#pragma once

#include "dovid/tripdata/trip.h"

#include <QString>
#include <optional>

// The entries of the finish sheet and the rules on them, apart from the widgets.
namespace finishtrip {

// The end mileage a field's text stands for: whole kilometres, digits with optional German
// grouping dots ("48.350") and an optional "km". Anything else ("48350,5", "", letters, a value
// past the 64-bit range) is no mileage, so the sheet never sends a number the field does not
// show.
std::optional<qint64> parseEndMileage(const QString &text);

struct Entries {
  QString endMileageText;
  bool fueled = false;
  bool damageReported = false;
  QString damageType = QStringLiteral("exterior");
  QString damageDescription;
  std::optional<QString> damagePhotoPath;
};

// The distance under "Gefahren": end − start, 0 below 1 or while the field holds no mileage.
qint64 drivenDistance(const Trip &trip, const Entries &entries);
// Whether "Fahrt abschließen" may run.
bool canFinish(const Trip &trip, const Entries &entries);
// The message beside the end mileage: a text that is no whole mileage, or one below the start;
// none while the field is empty or fine.
std::optional<QString> endMileageMessage(const Trip &trip, const Entries &entries);
// Why "Fahrt abschließen" cannot run; none when it can.
std::optional<QString> finishBlockedReason(const Trip &trip, const Entries &entries);
// The values handed to the store; only meaningful while `canFinish` holds.
TripFinishDraft makeDraft(const Entries &entries);

} // namespace finishtrip
