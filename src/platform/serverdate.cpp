/*
 * Turns the service's date texts into Qt dates and back, and counts calendar days against a clock
 * that can be held fixed. The parsers are built from small readers that hand back nothing on bad
 * input: parseServerDate reads the day, then the time, then an offset, with the position moving on
 * as the time is read. parseServerTimestamp first narrows the accepted shapes by length and
 * separator, then leaves the reading to parseServerDate.
 */
#include "platform/serverdate.h"

#include <QTime>

namespace platform {
namespace {

// Reads `count` ASCII digits at `pos`; -1 when any of them is not a digit.
int digits(QStringView text, qsizetype pos, int count) {
  if (pos + count > text.size()) return -1;
  int value = 0;
  for (int i = 0; i < count; ++i) {
    const char16_t c = text[pos + i].unicode();
    // Signs, spaces and the digits of other scripts fail here, so a field such as "+1" is no
    // number and a result of -1 can only mean failure.
    if (c < u'0' || c > u'9') return -1;
    value = value * 10 + (c - u'0');
  }
  return value;
}

std::optional<QDate> dayAt(QStringView text) {
  // The length comes first because the indexing after it needs those characters. Longer text
  // passes; the callers judge what follows the day.
  if (text.size() < 10 || text[4] != u'-' || text[7] != u'-') return std::nullopt;
  const int year = digits(text, 0, 4);
  const int month = digits(text, 5, 2);
  const int day = digits(text, 8, 2);
  if (year < 0 || month < 0 || day < 0) return std::nullopt;
  const QDate date(year, month, day);
  // Good digits can still name no day: "2023-02-29" ends here.
  if (!date.isValid()) return std::nullopt;
  return date;
}

// "HH:mm:ss" at `pos`, then an optional fraction; `pos` ends after what was read.
std::optional<QTime> timeAt(QStringView text, qsizetype &pos) {
  if (pos + 8 > text.size() || text[pos + 2] != u':' || text[pos + 5] != u':') return std::nullopt;
  const int hour = digits(text, pos, 2);
  const int minute = digits(text, pos + 3, 2);
  const int second = digits(text, pos + 6, 2);
  if (hour < 0 || minute < 0 || second < 0) return std::nullopt;
  pos += 8;
  int millis = 0;
  if (pos < text.size() && text[pos] == u'.') {
    ++pos;
    int count = 0;
    while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
      // Digits past the third are counted but cut off, not rounded: ".1239" gives 123.
      if (count < 3) millis = millis * 10 + (text[pos].unicode() - u'0');
      ++count;
      ++pos;
    }
    if (count == 0 || count > 9) return std::nullopt;
    // A short fraction is scaled up to milliseconds: ".5" is read as 5 and becomes 500.
    for (int i = count; i < 3; ++i)
      millis *= 10;
  }
  const QTime time(hour, minute, second, millis);
  if (!time.isValid()) return std::nullopt;
  return time;
}

// "Z", "+HH:MM" or "+HHMM" filling the rest of the text; the offset in seconds.
std::optional<int> offsetAt(QStringView text, qsizetype pos) {
  const QStringView rest = text.mid(pos);
  if (rest == u"Z") return 0;
  if (rest.size() != 6 && rest.size() != 5) return std::nullopt;
  const int sign = rest[0] == u'+' ? 1 : rest[0] == u'-' ? -1 : 0;
  if (sign == 0) return std::nullopt;
  const int hours = digits(rest, 1, 2);
  int minutes = -1;
  // Six characters without the colon leave `minutes` at -1 and fail the range check below.
  if (rest.size() == 6 && rest[3] == u':')
    minutes = digits(rest, 4, 2);
  else if (rest.size() == 5)
    minutes = digits(rest, 3, 2);
  if (hours < 0 || hours > 18 || minutes < 0 || minutes > 59) return std::nullopt;
  // The sign covers hours and minutes alike: "-0530" gives -(5 * 3600 + 30 * 60) = -19800.
  return sign * (hours * 3600 + minutes * 60);
}

} // namespace

DayClock::DayClock() : m_zone(QTimeZone::systemTimeZone()) {}

DayClock::DayClock(QTimeZone zone, QDateTime fixedNow)
    : m_zone(std::move(zone)), m_fixedNow(std::move(fixedNow)) {}

QDateTime DayClock::now() const {
  return m_fixedNow ? *m_fixedNow : QDateTime::currentDateTimeUtc();
}

QDate DayClock::today() const {
  // The zone is applied before the date is taken: 23:30 UTC is already the next day at +01:00.
  return now().toTimeZone(m_zone).date();
}

qint64 DayClock::daysUntil(const QDateTime &point) const {
  // Both ends become dates first, so hours don't count: 23:59 to 00:01 the next day is 1.
  return today().daysTo(point.toTimeZone(m_zone).date());
}

std::optional<QDate> parseServerDay(QStringView text) {
  if (text.size() != 10) return std::nullopt;
  return dayAt(text);
}

std::optional<QDateTime> parseServerDate(QStringView text, const QTimeZone &zone) {
  const auto day = dayAt(text);
  if (!day) return std::nullopt;
  // Returning here for a bare day also keeps the index 10 below within the text.
  if (text.size() == 10) return QDateTime(*day, QTime(0, 0), zone);
  if (text[10] != u' ' && text[10] != u'T') return std::nullopt;
  qsizetype pos = 11;
  const auto time = timeAt(text, pos);
  if (!time) return std::nullopt;
  if (pos == text.size()) return QDateTime(*day, *time, zone);
  // Only the "T" form may carry an offset.
  if (text[10] != u'T') return std::nullopt;
  const auto offset = offsetAt(text, pos);
  if (!offset) return std::nullopt;
  return QDateTime(*day, *time, QTimeZone(*offset));
}

std::optional<QDateTime> parseServerTimestamp(QStringView text, const QTimeZone &zone) {
  // Ten characters of day, one separator and eight of time.
  constexpr qsizetype secondsEnd = 19;
  if (text.size() < secondsEnd) return std::nullopt;
  if (text.size() > secondsEnd) {
    if (text[10] != u'T') return std::nullopt;
    // A fraction and an offset exclude each other here: the text ends after 26 characters or holds
    // just an offset from 19 on.
    if (text[secondsEnd] == u'.') {
      // Six fraction digits and nothing after them.
      if (text.size() != secondsEnd + 7 || digits(text, secondsEnd + 1, 6) < 0) return std::nullopt;
    } else if (!offsetAt(text, secondsEnd)) {
      return std::nullopt;
    }
  }
  return parseServerDate(text, zone);
}

QString formatServerDateTime(const QDateTime &moment, const QTimeZone &zone) {
  const QDateTime local = moment.toTimeZone(zone);
  const QDate d = local.date();
  const QTime t = local.time();
  return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(),
                           t.minute(), t.second());
}

} // namespace platform
