#pragma once

#include "platform/httpexchange.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <optional>

// The request rules of the CSV imports and the driver export: the fleet key read anew and
// trimmed for every request, 20 s, and the error texts a row shows.
namespace csvimport {

inline const QString kNotConfiguredText =
    QStringLiteral("Server oder API-Zugang ist nicht konfiguriert.");
inline const QString kInvalidAnswerText = QStringLiteral("Ungültige Serverantwort.");

inline constexpr std::chrono::milliseconds kRequestTimeout{20000};

enum class ContentType { none, json };

// The request, or nothing without a key or when the address does not form; nothing is sent
// then.
std::optional<platform::HttpRequest>
makeRequest(const QByteArray &verb, const QString &path, ContentType contentType,
            std::chrono::milliseconds timeout = kRequestTimeout);

// The service's "error" text when it says something, else "Serverfehler <status>.".
QString serverErrorText(const QByteArray &body, int status);
// "Keine Verbindung zum Server: " and why the transfer failed.
QString connectionErrorText(const platform::HttpResult &result);
// Whether a request that got no answer may still have been carried out: it had gone out
// before its transfer failed, or its time ran out.
bool mayHaveArrived(const platform::HttpResult &result);
// Why such a request's outcome is unknown: the time-out, or the connection lost with its
// reason. `what` and `list` name the record and its list ("das Fahrzeug", "Fahrzeugliste").
QString unansweredText(const platform::HttpResult &result, const QString &what,
                       const QString &list);

} // namespace csvimport

// What became of one imported row. The kind alone says whether the record exists: a message
// never decides it. `unknown`: the request went out and no answer came (time-out, connection
// lost), so the record may exist.
struct CSVImportOutcome {
  enum class Kind { created, createdStillActive, notCreated, unknown };
  Kind kind = Kind::notCreated;
  QString message;        // why, for every kind but a plain success
  bool ownerGone = false; // the sheet went away while the row was being sent

  static CSVImportOutcome created() { return {Kind::created, QString(), false}; }
  static CSVImportOutcome stillActive(QString why) {
    return {Kind::createdStillActive, std::move(why), false};
  }
  static CSVImportOutcome rejected(QString why) {
    return {Kind::notCreated, std::move(why), false};
  }
  static CSVImportOutcome unknown(QString why) { return {Kind::unknown, std::move(why), false}; }
  static CSVImportOutcome gone() { return {Kind::notCreated, QString(), true}; }
  bool wasCreated() const { return kind == Kind::created || kind == Kind::createdStillActive; }
};
