#pragma once

#include "dovid/vehicledata/storetexts.h"
#include "platform/httpexchange.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <optional>

// How the vehicle store's operations read a failed answer and write a JSON body.
namespace vehicledata::answers {

// The "error" text of a failed answer, else the operation's fallback.
inline QString serverText(const platform::HttpResult &result, const QString &fallback) {
  return platform::serverErrorText(result.body).value_or(fallback);
}

// The "error" text of a failed answer, else "Serverfehler <code>.".
inline QString serverText(const platform::HttpResult &result) {
  return serverText(result, texts::serverError(result.status));
}

// A failed answer's text: the server's, or the operation's own when no answer came.
inline QString failureText(const platform::HttpResult &result, const QString &transportText) {
  return result.isHttpAnswer() ? serverText(result) : transportText;
}

// For an operation that succeeds with exactly one status: the text of any other answer, or
// none for the expected status (whose body still has to confirm). `subject` names what was
// sent, as in "Das Dokument".
inline std::optional<QString> unexpectedAnswer(const platform::HttpResult &result, int expected,
                                               const QString &transportText,
                                               const QString &subject) {
  if (!result.isHttpAnswer()) return transportText;
  if (result.status == expected) return std::nullopt;
  if (result.isSuccess())
    return subject +
           QStringLiteral(" wurde vom Server nicht bestätigt (HTTP %1).").arg(result.status);
  return serverText(result);
}

inline QByteArray compactJson(const QJsonObject &object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace vehicledata::answers
