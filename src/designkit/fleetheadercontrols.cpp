/*
 * Formats dates and times in German, with one locale object shared by all three functions.
 */
#include "designkit/fleetheadercontrols.h"

#include <QLocale>

namespace {
const QLocale &german() {
  static const QLocale locale(QLocale::German, QLocale::Germany);
  return locale;
}
} // namespace

QString fleetLongDateText(const QDateTime &date) {
  // Local time comes first because it can change the day: 23:30 UTC is already tomorrow at UTC+2.
  return german().toString(date.toLocalTime().date(), QStringLiteral("dddd, d. MMMM"));
}

QString fleetShortDateText(const QDateTime &date) {
  return german().toString(date.toLocalTime().date(), QStringLiteral("ddd, d. MMM"));
}

QString fleetTimeText(const QDateTime &date) {
  return german().toString(date.toLocalTime().time(), QStringLiteral("HH:mm"));
}
