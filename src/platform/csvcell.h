#pragma once

#include <QList>
#include <QString>
#include <QStringList>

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

// One cell as written in `style`, as the first of a text. A cell that begins with "=", "+",
// "-", "@", a tab or a CR and is no number gets a leading "'"; a quoted cell has its double
// quotes doubled. In the fleet style a cell whose first or last character would join the quote
// or delimiter beside it (a combining mark, a joiner, an emoji modifier at the start, a
// prepended mark at the end) is quoted with a space on that side, which the fleet import
// trims away, and a quote that the import takes as part of a larger character stays single.
QString csvCell(const QString &text, CSVCellStyle style);

// A whole text: the records' cells as csvCell writes them, joined by ";", each record ended by
// CR LF. In the fleet style the quotes are written as the import reads them in this whole
// text, so that the import reads every cell back as it was (trimmed).
QString csvText(const QList<QStringList> &records, CSVCellStyle style);

// How the fleet import cuts a text into characters, shared with the writer: Qt's grapheme
// clusters of the whole text. Whether a quote or delimiter is a character of its own depends
// only on the characters beside it and on the script of the text around it (Qt joins marks
// differently in Indic, Thai, Tibetan, Myanmar and Khmer text).

// Whether `c` has a script of its own (not common, inherited or unknown), and whether it is a
// combining mark.
bool csvHasOwnScript(char32_t c);
bool csvIsMark(char32_t c);
// The character that sets the script after `c` when `script` set it before (0: none yet), as
// Qt divides a text into runs of one script: characters without a script of their own, and
// marks once a run has a script, continue the run.
char32_t csvScriptAfter(char32_t script, char32_t c);
// Whether the quote or delimiter `stop` between `before` and `after` (0: the text starts or
// ends there) is a character of its own. `script` is csvScriptAfter over all of the text before
// it or, where that is 0, the first character of the text with a script of its own (0: none).
bool csvStopStandsAlone(char32_t script, char32_t before, char32_t stop, char32_t after);

} // namespace platform
