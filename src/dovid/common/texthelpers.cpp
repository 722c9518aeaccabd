#include "dovid/common/texthelpers.h"

std::optional<QString> trimmedNonEmpty(const std::optional<QString> &text) {
  if (!text) return std::nullopt;
  QString trimmed = text->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}
