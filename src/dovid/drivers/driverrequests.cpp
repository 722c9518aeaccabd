/*
 * Builds the driver API's requests and JSON bodies, checks what the user typed and words the
 * failures. The input checks return a text to show or nothing, a body goes into makeRequest
 * together with a path, and a failed result goes to one of the two failure functions. The checks
 * and the bodies trim alike, so what was checked is what is sent.
 */
#include "dovid/drivers/driverrequests.h"

#include "platform/apirequest.h"
#include "platform/transporterrortext.h"
#include "platform/usertext.h"

#include <QJsonDocument>
#include <QRegularExpression>

using namespace std::chrono_literals;

namespace driverapi {

std::optional<platform::HttpRequest> makeRequest(const QByteArray &verb, const QString &path,
                                                 const std::optional<QJsonObject> &body) {
  auto request = platform::apiRequest(verb, path, 60s);
  if (!request) return std::nullopt;
  request->accept.reset();
  // Asks whether a body was given, not whether it holds anything: an empty object is attached too.
  if (body) request->withJson(*body);
  return *request;
}

QString driverPath(qint64 id) {
  return QStringLiteral("/api/drivers/") + QString::number(id);
}

namespace {

// Gives nothing for any HTTP answer, a 404 or 500 included; the callers word those themselves. The
// timeout is asked first, so it reads as one whatever error code came with it.
std::optional<QString> transferFailure(const platform::HttpResult &result) {
  if (result.isHttpAnswer()) return std::nullopt;
  if (result.transportError != QNetworkReply::NoError || result.timedOut || result.cancelled ||
      result.tooLarge)
    return transportErrorText(result.timedOut ? QNetworkReply::TimeoutError
                                              : result.transportError);
  return kInvalidResponseText;
}

QString statusText(int status) {
  return QStringLiteral("HTTP ") + QString::number(status);
}

} // namespace

// Does not test for success: an answered 200 would come out as "HTTP 200", so call it only for a
// result already judged failed.
QString listFailureText(const platform::HttpResult &result) {
  if (auto failure = transferFailure(result)) return *failure;
  return statusText(result.status);
}

QString changeFailureText(const platform::HttpResult &result) {
  if (auto failure = transferFailure(result)) return *failure;
  if (auto text = platform::serverErrorText(result.body)) return *text;
  return statusText(result.status);
}

bool isPINWellFormed(const QString &pin) {
  static const QRegularExpression format(QStringLiteral("^[0-9]{4,6}$"));
  return format.match(pin.trimmed()).hasMatch();
}

// The format goes first: "12" typed twice gets the format text, "1234" with "1235" the mismatch
// text.
std::optional<QString> pinInputError(const QString &newPIN, const QString &repeatedPIN) {
  if (!isPINWellFormed(newPIN)) return kPINFormatText;
  if (newPIN.trimmed() != repeatedPIN.trimmed()) return kPINMismatchText;
  return std::nullopt;
}

// Exactly 120 passes, 121 is too long.
bool isNameTooLong(const QString &name) {
  return platform::graphemeCount(name.trimmed()) > 120;
}

std::optional<QString> nameLengthError(const QString &firstName, const QString &lastName) {
  if (isNameTooLong(firstName) || isNameTooLong(lastName)) return kNameTooLongText;
  return std::nullopt;
}

QJsonObject createBody(const QString &firstName, const QString &lastName, const QString &pin) {
  return QJsonObject{{QStringLiteral("first_name"), firstName.trimmed()},
                     {QStringLiteral("last_name"), lastName.trimmed()},
                     {QStringLiteral("pin"), pin.trimmed()}};
}

QJsonObject pinBody(const QString &pin) {
  return QJsonObject{{QStringLiteral("pin"), pin.trimmed()}};
}

QJsonObject nameBody(const QString &firstName, const QString &lastName) {
  return QJsonObject{{QStringLiteral("first_name"), firstName.trimmed()},
                     {QStringLiteral("last_name"), lastName.trimmed()}};
}

} // namespace driverapi
