#pragma once

#include "platform/httpexchange.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// The driver API's request rules, shared by the list store and the sheets: 60 s, no
// "Accept", the key read anew for every request.
namespace driverapi {

inline const QString kNotConfiguredText =
    QStringLiteral("Server oder API-Zugang ist nicht konfiguriert.");
inline const QString kInvalidResponseText = QStringLiteral("Ungültige Serverantwort.");
inline const QString kPINFormatText = QStringLiteral("Die PIN muss aus 4 bis 6 Ziffern bestehen.");
inline const QString kPINMismatchText =
    QStringLiteral("Die beiden PIN-Eingaben stimmen nicht überein.");
inline const QString kNameTooLongText = QStringLiteral("Der Fahrername ist zu lang.");
inline const QString kUnreadableListText =
    QStringLiteral("Die Fahrerdaten konnten nicht gelesen werden.");

// The request, or nothing when there is no key or the address cannot be formed.
std::optional<platform::HttpRequest> makeRequest(const QByteArray &verb, const QString &path,
                                                 const std::optional<QJsonObject> &body = {});

// "/api/drivers/<id>".
QString driverPath(qint64 id);

// Why a request failed, as the user reads it. Changes show the server's "error" text when
// the body carries one; the list never looks at the body.
QString listFailureText(const platform::HttpResult &result);
QString changeFailureText(const platform::HttpResult &result);

// A PIN, trimmed, is four to six ASCII digits.
bool isPINWellFormed(const QString &pin);
// Trims both entries; the new PIN must be four to six ASCII digits, then equal its repeat.
std::optional<QString> pinInputError(const QString &newPIN, const QString &repeatedPIN);
// A name, trimmed, has more than 120 user-perceived characters.
bool isNameTooLong(const QString &name);
// At most 120 user-perceived characters per trimmed name, first name checked first.
std::optional<QString> nameLengthError(const QString &firstName, const QString &lastName);

// The bodies of the changes.
QJsonObject createBody(const QString &firstName, const QString &lastName, const QString &pin);
QJsonObject pinBody(const QString &pin);
QJsonObject nameBody(const QString &firstName, const QString &lastName);

} // namespace driverapi
