/*
 * Checks the values typed into the beacon form: each check first drops the blanks around the text,
 * then matches a pattern against the whole rest, so "12a" is no number.
 */
#include "tools/beaconmonitor/beaconwerte.h"

#include "tools/model/fieldreader.h"

#include <QRegularExpression>

namespace BeaconWerte {

QString ohneLeerraum(const QString &text) {
  return ohneRandLeerzeichen(text);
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
  // The pattern sets no limit on length, so ok catches numbers too long for 64 bits. "-0" passes
  // as 0; "-1" and "70000" give none.
  if (!ok || zahl < 0 || zahl > 65535) return std::nullopt;
  return int(zahl);
}

} // namespace BeaconWerte
