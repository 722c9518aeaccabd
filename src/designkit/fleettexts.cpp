/*
 * Turns a time span into minutes and hours, and a name into the upper-case initials of its first
 * two words.
 */
#include "designkit/fleettexts.h"

#include "platform/usertext.h"

#include <QStringList>

QString fleetDurationText(const QDateTime &start, const QDateTime &end) {
  // Whole minutes, rounded down; an end before the start counts as 0. So 59 gives "59 min", 120
  // gives "2 h" and 125 gives "2 h 5 min".
  const qint64 minutes = std::max<qint64>(0, start.secsTo(end) / 60);
  if (minutes <= 59) return QString::number(minutes) + QStringLiteral(" min");
  if (minutes % 60 == 0) return QString::number(minutes / 60) + QStringLiteral(" h");
  return QStringLiteral("%1 h %2 min").arg(minutes / 60).arg(minutes % 60);
}

std::optional<QString> fleetInitialsText(const std::optional<QString> &name) {
  if (!name) return std::nullopt;
  const QString trimmed = name->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  const QStringList words = trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  QString initials;
  for (qsizetype i = 0; i < words.size() && i < 2; ++i)
    initials += platform::leadingGraphemes(words.at(i), 1);
  return initials.toUpper();
}
