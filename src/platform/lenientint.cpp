/*
 * Reads a 64-bit integer from a JSON member that holds a number or a text. Both kinds first try an
 * exact integer and fall back to a double cut toward zero, because a double cannot hold every
 * 64-bit value. decodeLenientIntIfPresent does the work and gives an empty optional for an absent
 * member; decodeLenientInt turns that into an error.
 */
#include "platform/lenientint.h"

#include <QJsonValue>
#include <QRegularExpression>
#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace {

// 2^63 is exact as a double, while the largest qint64, 2^63 - 1, is not and would round up to it.
constexpr double kTwoTo63 = 9223372036854775808.0;

DecodeError corrupted(const QStringList &path, const QString &key) {
  return {DecodeError::Kind::DataCorrupted, path + QStringList{key},
          QStringLiteral("Keine gültige Ganzzahl.")};
}

// The range is half open: -2^63 fits, 2^63 does not. The check comes before the cast, which is
// undefined for values out of range. -2.9 gives -2.
std::optional<qint64> truncatedInRange(double value) {
  if (!std::isfinite(value) || value < -kTwoTo63 || value >= kTwoTo63) return std::nullopt;
  return static_cast<qint64>(std::trunc(value));
}

// Spaces and tabs only: line breaks stay and make the text invalid.
QString trimSpacesAndTabs(const QString &text) {
  // A tab counts as a control character, not as a space separator, so it is named separately.
  auto isBlank = [](QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
  };
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && isBlank(text.at(begin)))
    ++begin;
  while (end > begin && isBlank(text.at(end - 1)))
    --end;
  return text.mid(begin, end - begin);
}

// strtod in the C locale's notation, whatever locale the application runs in.
std::optional<double> parseCDouble(const QString &text) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
  const QByteArray bytes = text.toUtf8();
  // strtod would skip leading white space itself and so let through a line break that the trimming
  // left in place.
  if (bytes.isEmpty() || std::isspace(static_cast<unsigned char>(bytes.front())))
    return std::nullopt;
  char *end = nullptr;
  const double value = strtod_l(bytes.constData(), &end, cLocale);
  // The whole text must be used up: "12abc" stops after 12 and is refused.
  if (end != bytes.constData() + bytes.size()) return std::nullopt;
  return value;
}

} // namespace

Decoded<std::optional<qint64>> decodeLenientIntIfPresent(const QJsonObject &object,
                                                         const QString &key,
                                                         const QStringList &codingPath) {
  const auto it = object.constFind(key);
  if (it == object.constEnd() || it->isNull() || it->isUndefined()) return std::optional<qint64>();

  const QJsonValue value = *it;
  if (value.isDouble()) {
    // Qt keeps JSON integers that fit 64 bits exactly; everything else arrives as a double.
    constexpr qint64 sentinel = std::numeric_limits<qint64>::min();
    // The sentinel is itself a valid value, so when it comes back, the double tells a real -2^63
    // from "not an integer". For 3.7 it means the latter, and the cut below gives 3.
    const qint64 asInteger = value.toInteger(sentinel);
    if (asInteger != sentinel || value.toDouble() == -kTwoTo63)
      return std::optional<qint64>(asInteger);
    if (const auto truncated = truncatedInRange(value.toDouble()))
      return std::optional<qint64>(*truncated);
    return std::unexpected(corrupted(codingPath, key));
  }
  if (!value.isString()) {
    return std::unexpected(DecodeError{DecodeError::Kind::TypeMismatch,
                                       codingPath + QStringList{key},
                                       QStringLiteral("Text erwartet.")});
  }

  const QString text = trimSpacesAndTabs(value.toString());
  static const QRegularExpression integerPattern(QStringLiteral("\\A[+-]?[0-9]+\\z"));
  // Digits go past the double: "9007199254740993" would lose its last unit there. An integer too
  // long for 64 bits falls through to the double below.
  if (!text.isEmpty() && integerPattern.match(text).hasMatch()) {
    bool ok = false;
    const qint64 parsed = text.toLongLong(&ok);
    if (ok) return std::optional<qint64>(parsed);
  }
  // Takes forms such as "12.9", which gives 12, and "1e3", which gives 1000; "1e999" becomes
  // infinity and fails the range check.
  if (const auto parsed = parseCDouble(text)) {
    if (const auto truncated = truncatedInRange(*parsed)) return std::optional<qint64>(*truncated);
  }
  return std::unexpected(corrupted(codingPath, key));
}

Decoded<qint64> decodeLenientInt(const QJsonObject &object, const QString &key,
                                 const QStringList &codingPath) {
  const auto present = decodeLenientIntIfPresent(object, key, codingPath);
  if (!present) return std::unexpected(present.error());
  if (!present->has_value()) {
    return std::unexpected(DecodeError{DecodeError::Kind::ValueNotFound,
                                       codingPath + QStringList{key},
                                       QStringLiteral("Pflichtwert fehlt.")});
  }
  // The first star opens the Decoded, the second the optional; both were checked above.
  return **present;
}
