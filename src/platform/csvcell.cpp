#include "platform/csvcell.h"

#include <QRegularExpression>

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

} // namespace

QString csvCell(const QString &text, CSVCellStyle style) {
  QString cell = text;
  if (style == CSVCellStyle::report)
    cell.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  if (startsLikeFormula(cell) && !isNumber(cell, style)) cell.prepend(QLatin1Char('\''));
  bool quote = cell.contains(QLatin1Char(';')) || cell.contains(QLatin1Char('"'));
  if (style == CSVCellStyle::reimportable)
    quote = quote || cell.contains(QLatin1Char('\n')) || cell.contains(QLatin1Char('\r')) ||
            cell.startsWith(QLatin1Char(' ')) || cell.endsWith(QLatin1Char(' '));
  if (!quote) return cell;
  cell.replace(QStringLiteral("\""), QStringLiteral("\"\""));
  return QLatin1Char('"') + cell + QLatin1Char('"');
}

} // namespace platform
