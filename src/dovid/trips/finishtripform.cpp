/*
 * Reads the finish sheet's entries, decides whether the trip may be finished and builds the draft
 * from them. The functions keep no state and parse the mileage text anew on each call.
 * finishBlockedReason is the gate: canFinish only negates it, and it reuses endMileageMessage, so
 * the button and the field give the same reason.
 */
#include "dovid/trips/finishtripform.h"

#include "dovid/trips/triptexts.h"

#include <QRegularExpression>
#include <limits>

namespace finishtrip {

std::optional<qint64> parseEndMileage(const QString &text) {
  QString digits = text.trimmed();
  // Chopping "48.350 km" leaves a trailing space, hence the second trim.
  if (digits.endsWith(QStringLiteral("km"), Qt::CaseInsensitive))
    digits = digits.chopped(2).trimmed();
  // Dots must split off groups of exactly three digits: "48.350" passes, "48.35" does not. A sign
  // is refused too, so a parsed mileage is zero or more.
  static const QRegularExpression whole(QStringLiteral("^(?:[0-9]+|[0-9]{1,3}(?:\\.[0-9]{3})+)$"));
  if (!whole.match(digits).hasMatch()) return std::nullopt;
  digits.remove(QLatin1Char('.'));
  bool ok = false;
  const qint64 value = digits.toLongLong(&ok);
  // Only digits get this far, so a failure here means the number exceeds 64 bits.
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
  return !finishBlockedReason(trip, entries);
}

std::optional<QString> endMileageMessage(const Trip &trip, const Entries &entries) {
  // An empty field is left to finishBlockedReason, which asks for it by name.
  if (entries.endMileageText.trimmed().isEmpty()) return std::nullopt;
  const auto end = parseEndMileage(entries.endMileageText);
  if (!end)
    return QStringLiteral("Der Kilometerstand am Ende ist keine ganze Zahl (z. B. 48.350).");
  if (*end < trip.startMileage)
    return QStringLiteral("Der Kilometerstand am Ende liegt unter dem Start (%1 km).")
        .arg(triptexts::groupedNumber(trip.startMileage));
  return std::nullopt;
}

std::optional<QString> finishBlockedReason(const Trip &trip, const Entries &entries) {
  if (entries.endMileageText.trimmed().isEmpty())
    return QStringLiteral("Bitte ausfüllen: Endkilometer");
  if (const auto message = endMileageMessage(trip, entries)) return message;
  if (!entries.damageReported) return std::nullopt;
  if (entries.damageType == u"exterior")
    return entries.damagePhotoPath
               ? std::nullopt
               : std::optional(QStringLiteral("Für einen Außenschaden ist ein Foto erforderlich."));
  if (entries.damageType == u"technical")
    return entries.damageDescription.trimmed().isEmpty()
               ? std::optional(
                     QStringLiteral("Bitte ausfüllen: Beschreibung des technischen Schadens"))
               : std::nullopt;
  return QStringLiteral("Bitte eine Schadensart wählen.");
}

TripFinishDraft makeDraft(const Entries &entries) {
  TripFinishDraft draft;
  // The 0 stands in for unreadable text, which canFinish has ruled out beforehand.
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
