#include "app/session/verwaltungskontext.h"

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
  constexpr qint64 none = std::numeric_limits<qint64>::min();
  if (!konto.isDouble() || !benutzer.isDouble() || !kontoName.isString() ||
      !benutzerName.isString())
    return std::nullopt;
  const qint64 kontoID = konto.toInteger(none);
  const qint64 benutzerID = benutzer.toInteger(none);
  if (kontoID == none || benutzerID == none) return std::nullopt;
  return VerwaltungsKontext{kontoID, benutzerID, kontoName.toString(), benutzerName.toString()};
}
