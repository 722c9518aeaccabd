#pragma once

#include "dovid/damages/damagemanagementitem.h"
#include "platform/telmokarstatus.h"

#include <QDate>
#include <QString>
#include <optional>

// Number and date texts shared by the sections of a vehicle's detail.
namespace DetailFormat {

// A whole number in the user's locale with its digit grouping (12.345 in German).
QString grouped(qint64 value);

// "Kilometerstand nicht erfasst" for 0 or less, else the grouped number and " km".
QString mileageText(qint64 mileage);

// A "yyyy-MM-dd" text as a calendar day; nothing for any other text.
std::optional<QDate> serverDay(const std::optional<QString> &text);

// The date in the German medium style ("14.12.2025").
QString germanDateText(const QDate &date);

// The colour of a row, ring or card, named by meaning; the widgets map it to the theme.
enum class DetailTint { red, orange, green, blue, secondary };

// okay green, warning orange, overdue red, everything else secondary.
DetailTint tintOf(TelmokarStatus status);
// A damage report's state colour.
DetailTint tintOf(DamageStatusColor color);

// One fact row of a record card: a tinted symbol tile, the label, the value over its caption
// and, for a fact with a due state, the status dot.
struct StatusRowModel {
  QString label;
  QString symbol;
  QString value;
  QString caption;
  DetailTint tint = DetailTint::secondary;
  bool indicator = false;
};

// progress × 100, rounded half away from zero, and " %" (above 100 for values above 1).
QString percentText(double progress);

// The urgency of a status when two aspects are compared: neutral 0, okay 1, warning 2,
// overdue 3, any other 0.
int urgencyRank(TelmokarStatus status);

} // namespace DetailFormat
