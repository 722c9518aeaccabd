#pragma once

#include <QString>
#include <optional>

// The text without white space and line breaks at either end, or nothing when there is no text
// or nothing is left.
std::optional<QString> trimmedNonEmpty(const std::optional<QString> &text);

// The tooltip of a page header's own reminder bell for a number of reminder entries.
QString reminderBellToolTip(int count);
