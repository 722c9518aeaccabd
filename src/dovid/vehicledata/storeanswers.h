#pragma once

#include "dovid/vehicledata/storetexts.h"
#include "platform/httpexchange.h"

#include <QJsonDocument>
#include <QJsonObject>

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

inline QByteArray compactJson(const QJsonObject &object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace vehicledata::answers
