#include "platform/csvcell.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <functional>
#include <optional>

namespace platform {
namespace {

bool isPlainNegativeNumber(const QString &text) {
  static const QRegularExpression number(QStringLiteral("^-[0-9]+([.,][0-9]+)*$"));
  return number.match(text).hasMatch();
}

// A number as a German spreadsheet shows it ("-1.234,5") or in plain decimals ("-1234.5",
// "-1234,5"), with its sign. Exponents, hexadecimal numbers and the words for infinity and
// not-a-number are none: a spreadsheet may take them for text or a formula.
bool isGermanOrPlainNumber(const QString &text) {
  static const QRegularExpression number(
      QStringLiteral("^[+-]?([0-9]+([.,][0-9]+)?|[0-9]{1,3}(\\.[0-9]{3})+(,[0-9]+)?)$"));
  return number.match(text).hasMatch();
}

bool isNumber(const QString &text, CSVCellStyle style) {
  if (style == CSVCellStyle::reimportable) return isPlainNegativeNumber(text);
  return isGermanOrPlainNumber(text);
}

// A spreadsheet runs a cell that begins with one of these as a formula, or (tab, CR) lets
// one through when it drops the leading blank.
bool startsLikeFormula(const QString &text) {
  if (text.isEmpty()) return false;
  const QChar first = text.front();
  return first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' ||
         first == u'\r';
}

// A cell of either style before quoting: line breaks of a report cell become spaces, and a
// cell a spreadsheet would run gets its guard.
QString guardedCell(const QString &text, CSVCellStyle style) {
  QString cell = text;
  if (style == CSVCellStyle::report)
    cell.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  if (startsLikeFormula(cell) && !isNumber(cell, style)) cell.prepend(QLatin1Char('\''));
  return cell;
}

QString reportCell(const QString &text) {
  QString cell = guardedCell(text, CSVCellStyle::report);
  if (!cell.contains(QLatin1Char(';')) && !cell.contains(QLatin1Char('"'))) return cell;
  cell.replace(QStringLiteral("\""), QStringLiteral("\"\""));
  return QLatin1Char('"') + cell + QLatin1Char('"');
}

void appendCodePoint(QString &text, char32_t c) {
  text += QStringView(QChar::fromUcs4(c));
}

// Writes fleet cells one after another, keeping the script of what it wrote so far, which
// decides how the import reads a quote beside a mark.
class FleetCellWriter {
public:
  // `firstOwnScript`: the first character with a script of its own in everything written, found
  // only when a quote needs it.
  explicit FleetCellWriter(std::function<char32_t()> firstOwnScript)
      : m_firstOwnScript(std::move(firstOwnScript)) {}

  QString write(const QString &text) {
    const QString guarded = guardedCell(text, CSVCellStyle::reimportable);
    const QList<uint> points = guarded.toUcs4();
    // A padding space keeps a mark at the start or a prepended mark at the end off the quote;
    // tested in a text without a script of its own, where marks join.
    const bool padStart =
        !points.isEmpty() && !csvStopStandsAlone(u'a', u'a', u'"', points.first());
    const bool padEnd = !points.isEmpty() && !csvStopStandsAlone(u'a', points.last(), u'"', u'a');
    const bool quote = padStart || padEnd || guarded.contains(QLatin1Char(';')) ||
                       guarded.contains(QLatin1Char('"')) || guarded.contains(QLatin1Char('\n')) ||
                       guarded.contains(QLatin1Char('\r')) ||
                       guarded.startsWith(QLatin1Char(' ')) || guarded.endsWith(QLatin1Char(' '));
    if (!quote) {
      for (const uint c : points)
        m_script = csvScriptAfter(m_script, c);
      return guarded;
    }
    QString cell(QLatin1Char('"'));
    cell.reserve(guarded.size() + 4);
    if (padStart) cell += QLatin1Char(' ');
    for (qsizetype i = 0; i < points.size(); ++i) {
      const char32_t c = points[i];
      if (c == u'"') {
        // The import reads a doubled quote as one only where a single one would stand alone;
        // where it joins a mark beside it, the single quote is read as text.
        const char32_t before = i > 0 ? char32_t(points[i - 1]) : padStart ? u' ' : u'"';
        const char32_t after = i + 1 < points.size() ? char32_t(points[i + 1])
                               : padEnd              ? u' '
                                                     : u'"';
        const char32_t script = m_script ? m_script : m_firstOwnScript();
        cell += csvStopStandsAlone(script, before, u'"', after) ? QStringLiteral("\"\"")
                                                                : QStringLiteral("\"");
      } else {
        appendCodePoint(cell, c);
      }
      m_script = csvScriptAfter(m_script, c);
    }
    if (padEnd) cell += QLatin1Char(' ');
    cell += QLatin1Char('"');
    return cell;
  }

private:
  std::function<char32_t()> m_firstOwnScript;
  char32_t m_script = 0;
};

char32_t firstOwnScript(const QList<QStringList> &records) {
  for (const QStringList &record : records)
    for (const QString &cell : record)
      for (const uint c : cell.toUcs4())
        if (csvHasOwnScript(c)) return c;
  return 0;
}

} // namespace

QString csvCell(const QString &text, CSVCellStyle style) {
  if (style == CSVCellStyle::report) return reportCell(text);
  return FleetCellWriter([&text] { return firstOwnScript({{text}}); }).write(text);
}

QString csvText(const QList<QStringList> &records, CSVCellStyle style) {
  std::optional<char32_t> first;
  FleetCellWriter fleet([&records, &first] {
    if (!first) first = firstOwnScript(records);
    return *first;
  });
  QString text;
  for (const QStringList &record : records) {
    for (qsizetype column = 0; column < record.size(); ++column) {
      if (column > 0) text += QLatin1Char(';');
      text +=
          style == CSVCellStyle::report ? reportCell(record[column]) : fleet.write(record[column]);
    }
    text += QStringLiteral("\r\n");
  }
  return text;
}

bool csvHasOwnScript(char32_t c) {
  return QChar::script(c) > QChar::Script_Common;
}

bool csvIsMark(char32_t c) {
  const QChar::Category category = QChar::category(c);
  return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
         category == QChar::Mark_Enclosing;
}

char32_t csvScriptAfter(char32_t script, char32_t c) {
  if (!csvHasOwnScript(c)) return script;
  if (script == 0) return c;
  if (csvIsMark(c) || QChar::script(c) == QChar::script(script)) return script;
  return c;
}

bool csvStopStandsAlone(char32_t script, char32_t before, char32_t stop, char32_t after) {
  // Below U+0300 no character joins a quote or delimiter, in any script.
  if (before < 0x0300 && after < 0x0300) return true;
  // Qt's answer for the stop with its neighbours, in a run of the same script: a line break
  // after the script's character starts the clusters afresh, as it does in the whole text.
  QString piece;
  if (script) {
    appendCodePoint(piece, script);
    piece += QLatin1Char('\n');
  }
  if (before) appendCodePoint(piece, before);
  const qsizetype position = piece.size();
  appendCodePoint(piece, stop);
  if (after) appendCodePoint(piece, after);
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, piece);
  finder.setPosition(position);
  if (!finder.isAtBoundary()) return false;
  finder.setPosition(position + 1);
  return finder.isAtBoundary();
}

} // namespace platform
