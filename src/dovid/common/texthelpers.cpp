/*
 * Trims optional texts and words the bell tooltip.
 */
#include "dovid/common/texthelpers.h"

std::optional<QString> trimmedNonEmpty(const std::optional<QString> &text) {
  if (!text) return std::nullopt;
  QString trimmed = text->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

QString reminderBellToolTip(int count) {
  // Zero and negative counts share one text; only exactly 1 takes the singular.
  if (count <= 0) return QStringLiteral("Keine Warnmeldungen");
  if (count == 1) return QStringLiteral("1 Fahrzeug mit Warnmeldung");
  return QString::number(count) + QStringLiteral(" Fahrzeuge mit Warnmeldungen");
}
