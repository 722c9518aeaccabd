#pragma once

#include "dovid/vehicledata/storetexts.h"
#include "platform/decodeerror.h"
#include "platform/httpexchange.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <expected>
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

// The decoded body of a successful answer, or the text why there is none: `transportText` when
// no answer came, the server's text for a refusal, `unreadableText` for a body `decode` cannot
// read (it returns a Decoded or an optional value).
template <typename Decode>
auto decodedAnswer(const platform::HttpResult &result, Decode decode, const QString &transportText,
                   const QString &unreadableText)
    -> std::expected<std::remove_cvref_t<decltype(*decode(result.body))>, QString> {
  if (!result.isHttpAnswer()) return std::unexpected(transportText);
  if (!result.isSuccess()) return std::unexpected(serverText(result));
  auto decoded = decode(result.body);
  if (!decoded) return std::unexpected(unreadableText);
  return std::move(*decoded);
}

// For an operation that succeeds with exactly one status and a body that confirms what was
// stored: the decoded body, or the text why not: `unexpectedAnswer`'s, or "<subject> wurde vom
// Server nicht bestätigt." for a body that does not decode or that `confirms` does not accept.
template <typename T, typename Confirms>
std::expected<T, QString> confirmedAnswer(const platform::HttpResult &result, int expected,
                                          const QString &transportText, const QString &subject,
                                          Decoded<T> (*decode)(const QByteArray &),
                                          Confirms confirms) {
  if (auto failure = unexpectedAnswer(result, expected, transportText, subject))
    return std::unexpected(std::move(*failure));
  auto decoded = decode(result.body);
  if (!decoded || !confirms(*decoded))
    return std::unexpected(subject + QStringLiteral(" wurde vom Server nicht bestätigt."));
  return std::move(*decoded);
}

inline QByteArray compactJson(const QJsonObject &object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace vehicledata::answers
