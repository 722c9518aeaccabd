#include "platform/csvcell.h"

#include <QRegularExpression>
#include <cctype>
#include <clocale>
#include <cstdlib>

namespace platform {
namespace {

// Whether the C library reads the whole text as one floating-point number in the C locale, as
// a spreadsheet would take it for a number rather than a formula.
bool readsAsCNumber(const QString &text) {
  const QByteArray bytes = text.toUtf8();
  if (bytes.isEmpty() || std::isspace(static_cast<unsigned char>(bytes.front()))) return false;
  locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  if (!c) return false;
  char *end = nullptr;
  strtod_l(bytes.constData(), &end, c);
  freelocale(c);
  return end && end != bytes.constData() && *end == '\0';
}

bool isPlainNegativeNumber(const QString &text) {
  static const QRegularExpression number(QStringLiteral("^-[0-9]+([.,][0-9]+)*$"));
  return number.match(text).hasMatch();
}

bool isNumber(const QString &text, CSVCellStyle style) {
  if (style == CSVCellStyle::reimportable) return isPlainNegativeNumber(text);
  QString probe = text;
  probe.replace(QLatin1Char(','), QLatin1Char('.'));
  return readsAsCNumber(probe);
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
