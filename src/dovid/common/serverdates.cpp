#include "dovid/common/serverdates.h"

#include "platform/serverdate.h"

std::optional<QDateTime> parseServerDate(const std::optional<QString> &text,
                                         const QTimeZone &zone) {
  if (!text) return std::nullopt;
  const QString trimmed = text->trimmed();
  // A bare day is a calendar date, not a point in time.
  if (trimmed.size() <= 10) return std::nullopt;
  return platform::parseServerDate(trimmed, zone);
}
