/*
 * Turns raw live values into short German texts: an age, a speed and a place name. The functions
 * change no shared data and give nothing when their input is absent or unusable, so a caller can
 * leave the text out. The place name is found by cutting the text at its commas and comparing the
 * pieces with two name sets, which are built once, on first use.
 */
#include "dovid/common/livetexts.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <cmath>

// Units are cut off, not rounded: 59 gives "vor 59 s", 119 gives "vor 1 min" and 7199 gives "vor 1
// h".
std::optional<QString> relativeAgeText(std::optional<qint64> seconds) {
  if (!seconds || *seconds < 0) return std::nullopt;
  const qint64 s = *seconds;
  if (s <= 59) return QStringLiteral("vor %1 s").arg(s);
  if (s < 3600) return QStringLiteral("vor %1 min").arg(s / 60);
  if (s < 86400) return QStringLiteral("vor %1 h").arg(s / 3600);
  return QStringLiteral("vor %1 d").arg(s / 86400);
}

std::optional<QString> liveSpeedText(std::optional<double> kmh) {
  if (!kmh || !std::isfinite(*kmh) || *kmh < 0) return std::nullopt;
  const double rounded = std::round(*kmh);
  // Past this no whole number of km/h is exact, and the conversion would overflow.
  if (rounded >= 9.0e15) return std::nullopt;
  return QStringLiteral("%1 km/h").arg(qint64(rounded));
}

namespace {

// Lower case of the composed form, so that "u" with a combining diaeresis is "ü".
QString listKey(const QString &piece) {
  return piece.normalized(QString::NormalizationForm_C).toLower();
}

const QSet<QString> &countries() {
  static const QSet<QString> names{
      QStringLiteral("deutschland"), QStringLiteral("germany"), QStringLiteral("österreich"),
      QStringLiteral("austria"),     QStringLiteral("schweiz"), QStringLiteral("switzerland"),
      QStringLiteral("dänemark"),    QStringLiteral("danmark"), QStringLiteral("denmark")};
  return names;
}

const QSet<QString> &regions() {
  static const QSet<QString> names = [] {
    // The countries are part of this set, so the first backward pass in shortPlaceName skips both
    // kinds of name.
    QSet<QString> set = countries();
    for (const char *state :
         {"baden-württemberg", "bayern", "berlin", "brandenburg", "bremen", "hamburg", "hessen",
          "mecklenburg-vorpommern", "niedersachsen", "nordrhein-westfalen", "rheinland-pfalz",
          "saarland", "sachsen", "sachsen-anhalt", "schleswig-holstein", "thüringen"})
      set.insert(QString::fromUtf8(state));
    return set;
  }();
  return names;
}

} // namespace

std::optional<QString> shortPlaceName(const std::optional<QString> &text) {
  if (!text) return std::nullopt;
  const QString trimmed = text->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  QStringList pieces;
  for (const QString &piece : trimmed.split(QLatin1Char(','), Qt::SkipEmptyParts))
    if (const QString clean = piece.trimmed(); !clean.isEmpty()) pieces << clean;

  // Four or five digits must open the piece and white space must follow, so a house number as in
  // "12 Am Markt" does not count.
  static const QRegularExpression postcode(QStringLiteral("^\\d{4,5}\\s+"));
  for (const QString &piece : pieces)
    if (const auto match = postcode.match(piece); match.hasMatch())
      return piece.mid(match.capturedLength());
  // "Hauptstr. 5, Köln, Deutschland" gives "Köln" here. "Berlin, Deutschland" finds nothing, as
  // Berlin is also a state, and the next loop returns it.
  for (qsizetype i = pieces.size() - 1; i >= 0; --i)
    if (!regions().contains(listKey(pieces.at(i)))) return pieces.at(i);
  for (qsizetype i = pieces.size() - 1; i >= 0; --i)
    if (!countries().contains(listKey(pieces.at(i)))) return pieces.at(i);
  return trimmed;
}
