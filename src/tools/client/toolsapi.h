#pragma once

#include "platform/decodeerror.h"
#include "platform/httpexchange.h"
#include "tools/client/toolsapifehler.h"
#include "tools/client/toolskonto.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QUrl>
#include <chrono>
#include <expected>
#include <functional>
#include <optional>

class QNetworkAccessManager;

// The client of the tools API: a small value built for a piece of work from the tools session.
// Every method captures what it needs before it suspends, so the value may go away while a
// request runs; replies are children of `besitzer`, whose destruction aborts them.
class ToolsAPI {
public:
  template <typename T> using Ergebnis = std::expected<T, ToolsAPIFehler>;
  using QueryItems = QList<QPair<QString, QString>>;
  template <typename T> using Dekodierer = std::function<Decoded<T>(const QJsonValue &)>;

  struct Antwort {
    QByteArray body;
    int status = 0;
  };

  // Which statuses a write with a decoded answer treats as rejections.
  enum class Variante { A, B };

  // The defaults: the built-in base URL, the current tools token, the tools network access.
  ToolsAPI();
  ToolsAPI(std::optional<QUrl> basis, std::optional<QString> token, QNetworkAccessManager &session,
           QObject *besitzer = nullptr);

  const std::optional<QUrl> &basis() const { return m_basis; }
  const std::optional<QString> &token() const { return m_token; }

  // Performs a built request; the request methods check base URL and token before building.
  QCoro::Task<Ergebnis<Antwort>> ausfuehren(platform::HttpRequest request) const;
  QCoro::Task<Ergebnis<Antwort>> abrufen(QString pfad, QueryItems query = {},
                                         QByteArray accept = "application/json") const;
  // The answer of an accepted write (200 or 201). Bodies travel inside `Antwort`: a bare
  // std::expected<QByteArray, …> trips GCC 12 inside QCoro's awaiter.
  QCoro::Task<Ergebnis<Antwort>> senden(QByteArray verb, QString pfad,
                                        std::optional<QJsonObject> body = std::nullopt) const;

  // Reads the payload of a one-member envelope {"<mitglied>": ...}.
  template <typename T>
  QCoro::Task<Ergebnis<T>> laden(QString pfad, QueryItems query, QString mitglied,
                                 Dekodierer<T> dekodierer) const {
    const auto antwort = co_await abrufen(std::move(pfad), std::move(query));
    if (!antwort) co_return std::unexpected(antwort.error());
    if (antwort->status != 200)
      co_return std::unexpected(fehlerFuerStatus(antwort->status, antwort->body));
    const auto wert = envelopeMember(antwort->body, mitglied);
    if (!wert) co_return std::unexpected(ToolsAPIFehler::serverfehler(200));
    const Decoded<T> dekodiert = dekodierer(*wert);
    if (!dekodiert) co_return std::unexpected(ToolsAPIFehler::serverfehler(200));
    co_return *dekodiert;
  }

  // A write whose answer is decoded from the whole body.
  template <typename T>
  QCoro::Task<Ergebnis<T>> sendenUndLesen(QByteArray verb, QString pfad,
                                          std::optional<QJsonObject> body, Dekodierer<T> dekodierer,
                                          Variante variante) const {
    if (const auto fehler = preconditionError()) co_return std::unexpected(*fehler);
    const auto antwort = co_await ausfuehren(writeRequest(std::move(verb), pfad, body));
    if (!antwort) co_return std::unexpected(antwort.error());
    if (antwort->status == 200 || antwort->status == 201) {
      const QJsonDocument document = QJsonDocument::fromJson(antwort->body);
      const Decoded<T> dekodiert =
          document.isNull() ? Decoded<T>(std::unexpected(DecodeError{}))
                            : dekodierer(document.isObject() ? QJsonValue(document.object())
                                                             : QJsonValue(document.array()));
      if (!dekodiert) co_return std::unexpected(ToolsAPIFehler::serverfehler(antwort->status));
      co_return *dekodiert;
    }
    if (variante == Variante::B)
      co_return std::unexpected(ablehnungsFehler(antwort->status, antwort->body));
    if (isRejection(antwort->status)) {
      co_return std::unexpected(ToolsAPIFehler::eingabeAbgelehnt(
          fehlerText(antwort->body)
              .value_or(QStringLiteral("Die Eingaben wurden vom Server abgelehnt."))));
    }
    co_return std::unexpected(fehlerFuerStatus(antwort->status, antwort->body));
  }

  static ToolsAPIFehler fehlerFuerStatus(int status, const QByteArray &body);
  static ToolsAPIFehler ablehnungsFehler(int status, const QByteArray &body);

  QCoro::Task<Ergebnis<QString>> anmelden(QString email, QString passwort) const;
  QCoro::Task<Ergebnis<ToolsKonto>> konto() const;
  QCoro::Task<Ergebnis<void>> abmelden() const;

  // The request of a write: 20 s, "Accept" JSON, and "Content-Type" JSON with a body.
  platform::HttpRequest writeRequest(QByteArray verb, const QString &pfad,
                                     const std::optional<QJsonObject> &body) const;
  QUrl url(const QString &pfad, const QueryItems &query = {}) const;

  // The "error" text of a service error body, also when it is empty.
  static std::optional<QString> fehlerText(const QByteArray &body);
  static bool isRejection(int status) { return status == 400 || status == 409 || status == 422; }
  // The member `mitglied` of a JSON object body.
  static std::optional<QJsonValue> envelopeMember(const QByteArray &body, const QString &mitglied);

  // "Kein Server eingerichtet." or "Nicht angemeldet." before anything is sent.
  std::optional<ToolsAPIFehler> preconditionError(bool tokenNoetig = true) const;

private:
  std::optional<QUrl> m_basis;
  std::optional<QString> m_token;
  QNetworkAccessManager *m_session;
  QPointer<QObject> m_besitzer;
};
