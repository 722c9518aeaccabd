/*
 * Turns numbers, days and states into the texts, ranks and tints that the detail sections show.
 * The functions keep no state of their own, but digit grouping follows the default QLocale while
 * the date pattern is fixed. An absent day stays empty instead of becoming a substitute date.
 */
#include "dovid/vehicledetail/detailformat.h"

#include "platform/serverdate.h"

#include <QLocale>
#include <cmath>

namespace DetailFormat {

QString grouped(qint64 value) {
  return QLocale().toString(value);
}

QString mileageText(qint64 mileage) {
  if (mileage <= 0) return QStringLiteral("Kilometerstand nicht erfasst");
  return grouped(mileage) + QStringLiteral(" km");
}

std::optional<QDate> serverDay(const std::optional<QString> &text) {
  if (!text) return std::nullopt;
  return platform::parseServerDay(*text);
}

// Upper-case MM is the month, as mm would mean minutes; an invalid date gives an empty text.
QString germanDateText(const QDate &date) {
  return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString percentText(double progress) {
  // Converting NaN or infinity to an integer is undefined, hence the check. 0.125 becomes 12.5 and
  // shows as 13 %.
  const double percent = progress * 100;
  // Progress values are quotients of day or kilometre counts; anything else shows as 0.
  const qint64 whole = std::isfinite(percent) ? qint64(std::round(percent)) : 0;
  return QString::number(whole) + QStringLiteral(" %");
}

// Separate from the tint: critical is red in tintOf but ranks 0 here.
int urgencyRank(TelmokarStatus status) {
  switch (status) {
  case TelmokarStatus::okay:
    return 1;
  case TelmokarStatus::warning:
    return 2;
  case TelmokarStatus::overdue:
    return 3;
  default:
    return 0;
  }
}

DetailTint tintOf(TelmokarStatus status) {
  switch (status) {
  case TelmokarStatus::okay:
  case TelmokarStatus::active:
  case TelmokarStatus::completed:
    return DetailTint::green;
  case TelmokarStatus::warning:
  case TelmokarStatus::open:
    return DetailTint::orange;
  case TelmokarStatus::overdue:
  case TelmokarStatus::critical:
    return DetailTint::red;
  default:
    return DetailTint::secondary;
  }
}

DetailTint tintOf(DamageStatusColor color) {
  switch (color) {
  case DamageStatusColor::orange:
    return DetailTint::orange;
  case DamageStatusColor::blue:
    return DetailTint::blue;
  case DamageStatusColor::green:
    return DetailTint::green;
  case DamageStatusColor::secondary:
    break;
  }
  return DetailTint::secondary;
}

} // namespace DetailFormat
