#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTimeZone>
#include <optional>

namespace platform {

// The current instant and the user's time zone. The default reads the system clock and zone;
// tests pass a fixed instant and zone so that "today" does not move under them.
class DayClock {
public:
  DayClock();
  DayClock(QTimeZone zone, QDateTime fixedNow);

  const QTimeZone &timeZone() const { return m_zone; }
  QDateTime now() const;
  QDate today() const;

  // Whole calendar days from today to the day (in this zone) that contains `point`:
  // negative for a past day, 0 for today, 1 for tomorrow.
  qint64 daysUntil(const QDateTime &point) const;

private:
  QTimeZone m_zone;
  std::optional<QDateTime> m_fixedNow;
};

// A calendar day written exactly "yyyy-MM-dd".
std::optional<QDate> parseServerDay(QStringView text);

// The forms the service writes: "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss" and ISO 8601
// "yyyy-MM-ddTHH:mm:ss" with or without a fraction (up to nine digits, kept to the
// millisecond) and with an offset "Z", "+01:00" or "+0100". Forms without an offset are read
// in `zone`; a bare day is its midnight there.
std::optional<QDateTime> parseServerDate(QStringView text, const QTimeZone &zone);

// The narrower forms that trip and login times come in: "yyyy-MM-dd HH:mm:ss",
// "yyyy-MM-ddTHH:mm:ss" with an optional six-digit fraction, both read in `zone`, or
// "yyyy-MM-ddTHH:mm:ss" with an offset "Z", "+01:00" or "+0100" and no fraction. A bare day or
// any other fraction is no time stamp.
std::optional<QDateTime> parseServerTimestamp(QStringView text, const QTimeZone &zone);

// "yyyy-MM-dd HH:mm:ss" of `moment` in `zone`, digits as ASCII whatever the locale.
QString formatServerDateTime(const QDateTime &moment, const QTimeZone &zone);

} // namespace platform
