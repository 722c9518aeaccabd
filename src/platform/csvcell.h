#pragma once

#include <QString>

// The one place that decides how a cell of a CSV file the program writes looks, so that every
// export guards against spreadsheet formulas alike.
namespace platform {

// The two CSV dialects the program writes. Both guard a cell a spreadsheet would run as a
// formula; they differ in line breaks, quoting and what counts as a number.
enum class CSVCellStyle {
  // The fleet exports, which the fleet import reads back: line breaks and a space at either end
  // are quoted. A leading "+" is always guarded; a "-" is spared only before a plain number
  // ("-5", "-1,5").
  reimportable,
  // The tools reports: every CR and LF becomes a space first; only ";" and a double quote are
  // quoted. A German or plain decimal number with its sign ("-1.234,5", "+12.5") is not
  // guarded.
  report,
};

// One cell as written in `style`. A cell that begins with "=", "+", "-", "@", a tab or a CR
// and is no number gets a leading "'"; a quoted cell has its double quotes doubled.
QString csvCell(const QString &text, CSVCellStyle style);

} // namespace platform
