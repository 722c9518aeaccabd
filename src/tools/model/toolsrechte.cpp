/*
 * Converts the user's rights in the tools product to a JSON object and back. Both directions spell
 * out the same member names separately, so a renamed or added right has to be changed in both.
 */
#include "tools/model/toolsrechte.h"

QJsonObject ToolsRechte::toJson() const {
  return {
      {QStringLiteral("werkzeuge_lesen"), werkzeugeLesen},
      {QStringLiteral("werkzeuge_verwalten"), werkzeugeVerwalten},
      {QStringLiteral("rollen_verwalten"), rollenVerwalten},
  };
}

Decoded<ToolsRechte> ToolsRechte::fromJson(const QJsonValue &value, const QStringList &codingPath) {
  if (!value.isObject())
    return std::unexpected(DecodeError{DecodeError::Kind::TypeMismatch, codingPath,
                                       QStringLiteral("Objekt erwartet.")});
  const QJsonObject object = value.toObject();
  ToolsRechte rechte;
  // Pairs each key with the address of its flag in `rechte`, so the loop can check and store them
  // all alike.
  const std::pair<QString, bool *> members[] = {
      {QStringLiteral("werkzeuge_lesen"), &rechte.werkzeugeLesen},
      {QStringLiteral("werkzeuge_verwalten"), &rechte.werkzeugeVerwalten},
      {QStringLiteral("rollen_verwalten"), &rechte.rollenVerwalten},
  };
  for (const auto &[key, target] : members) {
    const QJsonValue member = object.value(key);
    // No conversion takes place: 1, "true" and null are type errors, and a missing key is reported
    // as KeyNotFound. The first bad member in table order ends decoding, and no partly filled
    // rights are returned.
    if (!member.isBool())
      return std::unexpected(DecodeError{
          member.isUndefined() ? DecodeError::Kind::KeyNotFound : DecodeError::Kind::TypeMismatch,
          codingPath + QStringList{key}, QStringLiteral("Wahrheitswert erwartet.")});
    *target = member.toBool();
  }
  return rechte;
}
