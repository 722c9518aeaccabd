#include "platform/lenientnumber.h"

#include "platform/strictjson.h"

#include <QJsonValue>
#include <QRegularExpression>
#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {

DecodeError corrupted(const QStringList &path, const QString &key) {
  return {DecodeError::Kind::DataCorrupted, path + QStringList{key},
          QStringLiteral("Keine gültige Ganzzahl.")};
}

// A fraction is cut toward zero; the result then follows the one whole-number rule.
std::optional<qint64> truncated(double value) {
  return platform::json::wholeNumber(std::trunc(value));
}

// Spaces and tabs only: line breaks stay and make the text invalid.
QString trimSpacesAndTabs(const QString &text) {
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
  if (bytes.isEmpty() || std::isspace(static_cast<unsigned char>(bytes.front())))
    return std::nullopt;
  char *end = nullptr;
  const double value = strtod_l(bytes.constData(), &end, cLocale);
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
    if (const auto whole = platform::json::wholeNumber(value)) return std::optional<qint64>(*whole);
    if (const auto cut = truncated(value.toDouble())) return std::optional<qint64>(*cut);
    return std::unexpected(corrupted(codingPath, key));
  }
  if (!value.isString()) {
    return std::unexpected(DecodeError{DecodeError::Kind::TypeMismatch,
                                       codingPath + QStringList{key},
                                       QStringLiteral("Text erwartet.")});
  }

  const QString text = trimSpacesAndTabs(value.toString());
  static const QRegularExpression integerPattern(QStringLiteral("\\A[+-]?[0-9]+\\z"));
  if (!text.isEmpty() && integerPattern.match(text).hasMatch()) {
    bool ok = false;
    const qint64 parsed = text.toLongLong(&ok);
    if (ok) return std::optional<qint64>(parsed);
  }
  if (const auto parsed = parseCDouble(text)) {
    if (const auto cut = truncated(*parsed)) return std::optional<qint64>(*cut);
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
  return **present;
}

Decoded<std::optional<double>> decodeLenientOptionalDouble(const QJsonObject &object,
                                                           const QString &key,
                                                           const QStringList &codingPath) {
  const auto it = object.constFind(key);
  if (it == object.constEnd() || it->isNull() || it->isUndefined()) return std::optional<double>();
  const QJsonValue value = *it;
  if (value.isDouble()) return std::optional<double>(value.toDouble());
  if (!value.isString())
    return std::unexpected(DecodeError{DecodeError::Kind::TypeMismatch,
                                       codingPath + QStringList{key},
                                       QStringLiteral("Text erwartet.")});
  if (const auto parsed = parseCDouble(trimSpacesAndTabs(value.toString())))
    return std::optional<double>(*parsed);
  return std::unexpected(DecodeError{DecodeError::Kind::DataCorrupted,
                                     codingPath + QStringList{key},
                                     QStringLiteral("Keine gültige Zahl.")});
}

Decoded<double> decodeLenientDouble(const QJsonObject &object, const QString &key,
                                    const QStringList &codingPath) {
  auto value = decodeLenientOptionalDouble(object, key, codingPath);
  if (!value) return std::unexpected(value.error());
  if (!*value)
    return std::unexpected(DecodeError{DecodeError::Kind::ValueNotFound,
                                       codingPath + QStringList{key},
                                       QStringLiteral("Pflichtwert fehlt.")});
  return **value;
}
