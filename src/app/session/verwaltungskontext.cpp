/*
 * Writes the account context as a JSON object and reads it back under the same member names; a
 * name changed on one side only would make stored contexts unreadable.
 */
#include "app/session/verwaltungskontext.h"

#include "platform/strictjson.h"

#include <limits>

QJsonObject VerwaltungsKontext::toJson() const {
  return {
      {QStringLiteral("kontoID"), kontoID},
      {QStringLiteral("benutzerID"), benutzerID},
      {QStringLiteral("kontoName"), kontoName},
      {QStringLiteral("benutzerName"), benutzerName},
  };
}

std::optional<VerwaltungsKontext> VerwaltungsKontext::fromJson(const QJsonObject &object) {
  const QJsonValue konto = object.value(QStringLiteral("kontoID"));
  const QJsonValue benutzer = object.value(QStringLiteral("benutzerID"));
  const QJsonValue kontoName = object.value(QStringLiteral("kontoName"));
  const QJsonValue benutzerName = object.value(QStringLiteral("benutzerName"));
  // The optional keeps an unusable id apart from a real 0, which toInteger would give for both.
  const std::optional<qint64> kontoID = platform::json::wholeNumber(konto);
  const std::optional<qint64> benutzerID = platform::json::wholeNumber(benutzer);
  // Only the type of the names is tested: parseLogin stores an empty name when the service sends
  // none.
  if (!kontoID || !benutzerID || !kontoName.isString() || !benutzerName.isString())
    return std::nullopt;
  return VerwaltungsKontext{*kontoID, *benutzerID, kontoName.toString(), benutzerName.toString()};
}
