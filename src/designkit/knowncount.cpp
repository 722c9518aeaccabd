/*
 * Keeps a count that is not known apart from a real zero, up to its text.
 */
#include "designkit/knowncount.h"

std::optional<qint64> knownCount(bool listArrived, qint64 count) {
  if (!listArrived) return std::nullopt;
  return count;
}

QString countText(std::optional<qint64> count) {
  return count ? QString::number(*count) : QStringLiteral("–");
}
