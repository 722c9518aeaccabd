#pragma once

#include <QString>
#include <optional>

// A figure counted from a list that may not have arrived: none while its load runs or after it
// failed, so that a list nobody has seen never reads as 0. An empty list that did arrive is a
// true 0.
std::optional<qint64> knownCount(bool listArrived, qint64 count);

// The figure as a page shows it: the number, or "–" while it is not known.
QString countText(std::optional<qint64> count);
