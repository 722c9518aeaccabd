#pragma once

#include "platform/decodeerror.h"

#include <QJsonObject>
#include <QString>
#include <QVariantHash>
#include <functional>

// The user-information key under which a decoder carries the envelope's member name.
inline const QString &schluesselInfoKey() {
  static const QString key = QStringLiteral("telmokar.schluessel");
  return key;
}

// A coding key known only at run time: any text, never an integer.
struct DynamischerSchluessel {
  QString stringValue;

  static DynamischerSchluessel ausText(QString text) { return {std::move(text)}; }
  static std::optional<DynamischerSchluessel> ausZahl(int) { return std::nullopt; }
};

// A one-member answer {"<name>": <payload>} whose member name the caller chooses. The name
// comes from the user information under `schluesselInfoKey()`; missing or not a text: "".
template <typename T> struct SchluesselHuelle {
  T wert;

  using Dekodierer = std::function<Decoded<T>(const QJsonValue &, const QStringList &)>;

  static Decoded<SchluesselHuelle> fromJson(const QJsonValue &value, const QVariantHash &userInfo,
                                            const Dekodierer &dekodierer) {
    const QVariant name = userInfo.value(schluesselInfoKey());
    const DynamischerSchluessel schluessel = DynamischerSchluessel::ausText(
        name.typeId() == QMetaType::QString ? name.toString() : QString());
    if (!value.isObject())
      return std::unexpected(
          DecodeError{DecodeError::Kind::TypeMismatch, {}, QStringLiteral("Objekt erwartet.")});
    const QJsonValue member = value.toObject().value(schluessel.stringValue);
    if (member.isUndefined() || member.isNull())
      return std::unexpected(DecodeError{DecodeError::Kind::ValueNotFound,
                                         {schluessel.stringValue},
                                         QStringLiteral("Pflichtwert fehlt.")});
    Decoded<T> wert = dekodierer(member, {schluessel.stringValue});
    if (!wert) return std::unexpected(wert.error());
    return SchluesselHuelle{std::move(*wert)};
  }
};
