#include "tools/beaconmonitor/beaconwerte.h"

#include <QRegularExpression>

namespace BeaconWerte {

QString ohneLeerraum(const QString &text) {
  qsizetype anfang = 0, ende = text.size();
  const auto leer = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
  while (anfang < ende && leer(text.at(anfang)))
    ++anfang;
  while (ende > anfang && leer(text.at(ende - 1)))
    --ende;
  return text.mid(anfang, ende - anfang);
}

bool uuidGueltig(const QString &uuid) {
  // Anchored on the whole text: "$" alone would also match before a final line break.
  static const QRegularExpression muster(QRegularExpression::anchoredPattern(QStringLiteral(
      "[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}")));
  return muster.match(ohneLeerraum(uuid)).hasMatch();
}

std::optional<int> zahlWert(const QString &text) {
  static const QRegularExpression muster(
      QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
  const QString wert = ohneLeerraum(text);
  if (!muster.match(wert).hasMatch()) return std::nullopt;
  bool ok = false;
  const qlonglong zahl = wert.toLongLong(&ok);
  if (!ok || zahl < 0 || zahl > 65535) return std::nullopt;
  return int(zahl);
}

} // namespace BeaconWerte
