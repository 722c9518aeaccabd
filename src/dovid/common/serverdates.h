#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <optional>

// The one reader for the date-time texts of the service: ISO 8601 with an offset ("Z",
// "+02:00"), with or without a fraction, and "yyyy-MM-dd HH:mm:ss" or "yyyy-MM-ddTHH:mm:ss",
// with or without a fraction, in `zone`. White space and line breaks around the text are
// ignored. No text, a blank text, a bare day or anything else gives nothing.
std::optional<QDateTime> parseServerDate(const std::optional<QString> &text,
                                         const QTimeZone &zone = QTimeZone::systemTimeZone());
