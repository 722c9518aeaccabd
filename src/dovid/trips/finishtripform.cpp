#include "dovid/trips/finishtripform.h"

#include <QRegularExpression>
#include <limits>

namespace finishtrip {

std::optional<qint64> parseEndMileage(const QString &text) {
  QString digits = text.trimmed();
  if (digits.endsWith(QStringLiteral("km"), Qt::CaseInsensitive))
    digits = digits.chopped(2).trimmed();
  static const QRegularExpression whole(QStringLiteral("^(?:[0-9]+|[0-9]{1,3}(?:\\.[0-9]{3})+)$"));
  if (!whole.match(digits).hasMatch()) return std::nullopt;
  digits.remove(QLatin1Char('.'));
  bool ok = false;
  const qint64 value = digits.toLongLong(&ok);
  if (!ok) return std::nullopt;
  return value;
}

qint64 drivenDistance(const Trip &trip, const Entries &entries) {
  const auto end = parseEndMileage(entries.endMileageText);
  if (!end) return 0;
  qint64 difference = 0;
  if (__builtin_sub_overflow(*end, trip.startMileage, &difference))
    return *end > trip.startMileage ? std::numeric_limits<qint64>::max() : 0;
  return difference < 1 ? 0 : difference;
}

bool canFinish(const Trip &trip, const Entries &entries) {
  const auto end = parseEndMileage(entries.endMileageText);
  if (!end || *end < trip.startMileage) return false;
  if (!entries.damageReported) return true;
  if (entries.damageType == u"exterior") return entries.damagePhotoPath.has_value();
  if (entries.damageType == u"technical") return !entries.damageDescription.trimmed().isEmpty();
  return false;
}

TripFinishDraft makeDraft(const Entries &entries) {
  TripFinishDraft draft;
  draft.endMileage = parseEndMileage(entries.endMileageText).value_or(0);
  draft.fueled = entries.fueled;
  draft.damageReported = entries.damageReported;
  if (entries.damageReported) {
    draft.damageType = entries.damageType;
    draft.damagePhotoPath = entries.damagePhotoPath;
  }
  draft.damageDescription = entries.damageDescription.trimmed();
  return draft;
}

} // namespace finishtrip
