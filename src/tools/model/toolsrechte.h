#pragma once

#include "platform/decodeerror.h"

#include <QJsonObject>

// What the user may do in the tools product; all three members are required.
struct ToolsRechte {
  bool werkzeugeLesen = false;
  bool werkzeugeVerwalten = false;
  bool rollenVerwalten = false;

  bool operator==(const ToolsRechte &) const = default;

  QJsonObject toJson() const;
  static Decoded<ToolsRechte> fromJson(const QJsonValue &value, const QStringList &codingPath = {});
};
