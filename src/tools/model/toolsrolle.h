#pragma once

#include "platform/decodeerror.h"

#include <QJsonValue>
#include <QString>
#include <optional>

// The role of a user in the tools product.
enum class ToolsRolle { inhaber, verwalter, mitarbeiter };

QString rohwert(ToolsRolle rolle);
// "Inhaber", "Verwalter", "Mitarbeiter"; "–" for no role.
QString rollenText(const std::optional<ToolsRolle> &rolle);
// Only the three known texts decode; anything else is an error.
Decoded<ToolsRolle> toolsRolleFromJson(const QJsonValue &value, const QStringList &codingPath = {});
