/*
 * Converts the signed-in account to and from the server's JSON object. Reading stops at the first
 * field that fails and passes on its DecodeError, so a caller gets a complete account or none.
 * Account type and role may be absent or null without failing the object.
 */
#include "tools/client/toolskonto.h"

#include "platform/strictjson.h"

namespace {

Decoded<qint64> requiredInteger(const QJsonObject &object, const QString &key) {
  const QJsonValue value = object.value(key);
  if (const auto number = platform::json::wholeNumber(value)) return *number;
  // A missing key gives KeyNotFound, a present value that is not a whole number gives
  // TypeMismatch; both name the key.
  return std::unexpected(DecodeError{value.isUndefined() ? DecodeError::Kind::KeyNotFound
                                                         : DecodeError::Kind::TypeMismatch,
                                     {key},
                                     QStringLiteral("Ganzzahl erwartet.")});
}

} // namespace

QJsonObject ToolsKonto::toJson() const {
  QJsonObject object{
      {QStringLiteral("konto_id"), kontoID},
      {QStringLiteral("benutzer_id"), benutzerID},
      {QStringLiteral("rechte"), rechte.toJson()},
  };
  // Unset values are left out rather than written as null. fromJson reads either form as unset.
  if (kontoTyp) object.insert(QStringLiteral("konto_typ"), *kontoTyp);
  if (rolle) object.insert(QStringLiteral("rolle"), rohwert(*rolle));
  return object;
}

Decoded<ToolsKonto> ToolsKonto::fromJson(const QJsonObject &object) {
  ToolsKonto konto;
  const auto kontoID = requiredInteger(object, QStringLiteral("konto_id"));
  if (!kontoID) return std::unexpected(kontoID.error());
  const auto benutzerID = requiredInteger(object, QStringLiteral("benutzer_id"));
  if (!benutzerID) return std::unexpected(benutzerID.error());
  konto.kontoID = *kontoID;
  konto.benutzerID = *benutzerID;

  const QJsonValue typ = object.value(QStringLiteral("konto_typ"));
  // Absent and null leave the type unset, an empty text is kept as a set value, and a number or
  // object fails the whole account.
  if (typ.isString())
    konto.kontoTyp = typ.toString();
  else if (!typ.isNull() && !typ.isUndefined())
    return std::unexpected(DecodeError{DecodeError::Kind::TypeMismatch,
                                       {QStringLiteral("konto_typ")},
                                       QStringLiteral("Text erwartet.")});

  const QJsonValue rolle = object.value(QStringLiteral("rolle"));
  if (!rolle.isNull() && !rolle.isUndefined()) {
    const auto decoded = toolsRolleFromJson(rolle, {QStringLiteral("rolle")});
    if (!decoded) return std::unexpected(decoded.error());
    konto.rolle = *decoded;
  }

  // A missing key arrives here as an undefined value, so ToolsRechte::fromJson alone decides what
  // missing rights mean.
  const auto rechte =
      ToolsRechte::fromJson(object.value(QStringLiteral("rechte")), {QStringLiteral("rechte")});
  if (!rechte) return std::unexpected(rechte.error());
  konto.rechte = *rechte;
  return konto;
}
