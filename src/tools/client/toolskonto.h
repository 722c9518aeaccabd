/*
 * Holds the account's ids, type, role and rights as one comparable value that converts to and from
 * JSON.
 */
#pragma once

#include "platform/decodeerror.h"
#include "tools/model/toolsrechte.h"
#include "tools/model/toolsrolle.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// The signed-in tools account, as GET "tools/v1/konto" answers it.
struct ToolsKonto {
  qint64 kontoID = 0;
  qint64 benutzerID = 0;
  // Kept as the server's text and not checked against known types; unset when the answer has none
  // or null.
  std::optional<QString> kontoTyp;
  std::optional<ToolsRolle> rolle;
  ToolsRechte rechte;

  bool operator==(const ToolsKonto &) const = default;

  QJsonObject toJson() const;
  static Decoded<ToolsKonto> fromJson(const QJsonObject &object);
};
