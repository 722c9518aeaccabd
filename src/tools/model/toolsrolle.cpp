/*
 * Turns roles into their raw texts and display labels, and raw texts from JSON back into roles.
 * Decoding compares with rohwert(), so the raw texts are defined in one place for both directions.
 */
#include "tools/model/toolsrolle.h"

QString rohwert(ToolsRolle rolle) {
  switch (rolle) {
  case ToolsRolle::inhaber:
    return QStringLiteral("inhaber");
  case ToolsRolle::verwalter:
    return QStringLiteral("verwalter");
  case ToolsRolle::mitarbeiter:
    return QStringLiteral("mitarbeiter");
  }
  return {};
}

QString rollenText(const std::optional<ToolsRolle> &rolle) {
  if (!rolle) return QStringLiteral("–");
  switch (*rolle) {
  case ToolsRolle::inhaber:
    return QStringLiteral("Inhaber");
  case ToolsRolle::verwalter:
    return QStringLiteral("Verwalter");
  case ToolsRolle::mitarbeiter:
    return QStringLiteral("Mitarbeiter");
  }
  return QStringLiteral("–");
}

Decoded<ToolsRolle> toolsRolleFromJson(const QJsonValue &value, const QStringList &codingPath) {
  if (!value.isString())
    return std::unexpected(
        DecodeError{DecodeError::Kind::TypeMismatch, codingPath, QStringLiteral("Text erwartet.")});
  // The comparison is exact, so the label "Inhaber" is refused as DataCorrupted while "inhaber"
  // decodes. A new role must join this list too, or its raw text could be written but not read.
  for (ToolsRolle rolle : {ToolsRolle::inhaber, ToolsRolle::verwalter, ToolsRolle::mitarbeiter})
    if (value.toString() == rohwert(rolle)) return rolle;
  return std::unexpected(DecodeError{DecodeError::Kind::DataCorrupted, codingPath,
                                     QStringLiteral("Unbekannte Rolle.")});
}
