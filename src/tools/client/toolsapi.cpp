/*
 * Sends the requests of the tools API and turns the HTTP outcome into either a value or a
 * ToolsAPIFehler. A call first passes preconditionError, then builds a platform::HttpRequest
 * around url(), and ausfuehren sends it. ausfuehren settles two outcomes itself, no HTTP answer
 * and a refused token; other statuses reach the calling method, which maps them. Base URL, token
 * and network access are fixed at construction, and nothing here changes them or stores a token.
 * Code after a co_await uses only locals and static helpers, because the client may be gone by
 * then.
 */
#include "tools/client/toolsapi.h"

#include "platform/httpexchange.h"
#include "tools/client/toolskonfiguration.h"
#include "tools/client/toolssitzung.h"

#include <QUrlQuery>

using namespace std::chrono_literals;

// The token is read once, here. A client built before a sign-in or sign-out keeps the old value,
// so build a new one afterwards. No owner is set, so no object's deletion cancels these requests.
ToolsAPI::ToolsAPI() : ToolsAPI(ToolsKonfiguration::basisURL(), toolsToken(), toolsURLSession()) {}

// The session is held by plain pointer and must outlive the client. The owner sits in a QPointer,
// which turns null if that object is deleted first.
ToolsAPI::ToolsAPI(std::optional<QUrl> basis, std::optional<QString> token,
                   QNetworkAccessManager &session, QObject *besitzer)
    : m_basis(std::move(basis)), m_token(std::move(token)), m_session(&session),
      m_besitzer(besitzer) {}

// The base URL is checked before the token, so a client lacking both reports nichtKonfiguriert. An
// empty token counts as missing. The error then names no token, as there was none to refuse.
std::optional<ToolsAPIFehler> ToolsAPI::preconditionError(bool tokenNoetig) const {
  if (!m_basis) return ToolsAPIFehler::nur(ToolsAPIFehler::Art::nichtKonfiguriert);
  if (tokenNoetig && (!m_token || m_token->isEmpty()))
    return ToolsAPIFehler::unauthorized(std::nullopt);
  return std::nullopt;
}

// Appends `pfad` to the path of the base URL: base path "/v" and "tools/v1/konto" give
// "/v/tools/v1/konto". Without a base URL the result is no usable address, so callers run
// preconditionError first.
QUrl ToolsAPI::url(const QString &pfad, const QueryItems &query) const {
  QUrl url = m_basis.value_or(QUrl());
  QString path = url.path(QUrl::FullyEncoded);
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  // Segments arrive percent-encoded by pfad(); the tolerant mode keeps "%2F" as it is.
  url.setPath(path + pfad, QUrl::TolerantMode);
  // With an empty list, a query already present in the base URL stays; otherwise the items replace
  // it.
  if (!query.isEmpty()) {
    QUrlQuery items;
    items.setQueryItems(query);
    url.setQuery(items);
  }
  return url;
}

platform::HttpRequest ToolsAPI::writeRequest(QByteArray verb, const QString &pfad,
                                             const std::optional<QJsonObject> &body) const {
  platform::HttpRequest request;
  request.verb = std::move(verb);
  request.url = url(pfad);
  request.timeout = 20s;
  request.apiKey = m_token.value_or(QString());
  if (body) request.withJson(*body);
  return request;
}

QCoro::Task<ToolsAPI::Ergebnis<ToolsAPI::Antwort>>
ToolsAPI::ausfuehren(platform::HttpRequest request) const {
  // Tools answers are never cached.
  request.alwaysNetwork = true;
  request.storeInCache = false;
  QNetworkAccessManager &session = *m_session;
  // The members are read before the first suspension. Once the coroutine has been suspended,
  // `this` may no longer exist.
  QObject *besitzer = m_besitzer.data();
  const QString token = request.apiKey;
  auto aufgabe = platform::send(session, request, besitzer);
  const platform::HttpResult result = co_await std::move(aufgabe);
  // Without an HTTP answer there is no status to judge, so this check has to come before the 401
  // test.
  if (!result.isHttpAnswer())
    co_return std::unexpected(ToolsAPIFehler::nur(ToolsAPIFehler::Art::keineVerbindung));
  // Whatever was asked, a 401 to a request with a token refuses that token; the error names it,
  // so a late refusal of a token replaced since cannot end the newer session.
  if (result.status == 401 && !token.isEmpty())
    co_return std::unexpected(ToolsAPIFehler::unauthorized(token));
  // Statuses such as 404 or 500 also return as a successful Antwort. Callers must look at `status`
  // before they use `body`.
  co_return Antwort{result.body, result.status};
}

QCoro::Task<ToolsAPI::Ergebnis<ToolsAPI::Antwort>> ToolsAPI::abrufen(QString pfad, QueryItems query,
                                                                     QByteArray accept) const {
  if (const auto fehler = preconditionError()) co_return std::unexpected(*fehler);
  platform::HttpRequest request;
  request.url = url(pfad, query);
  request.timeout = 15s;
  request.apiKey = m_token.value_or(QString());
  request.accept = accept;
  auto aufgabe = ausfuehren(request);
  co_return co_await std::move(aufgabe);
}

// Narrower than abrufen, which hands back whatever status arrived: here only 200 and 201 count as
// success. A 409 carries the server's text, or the fallback when fehlerText finds none, and a 204
// ends as serverfehler(204).
QCoro::Task<ToolsAPI::Ergebnis<ToolsAPI::Antwort>>
ToolsAPI::senden(QByteArray verb, QString pfad, std::optional<QJsonObject> body) const {
  if (const auto fehler = preconditionError()) co_return std::unexpected(*fehler);
  auto anfrage = writeRequest(verb, pfad, body);
  auto aufgabe = ausfuehren(anfrage);
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  if (isRejection(antwort->status)) {
    co_return std::unexpected(ToolsAPIFehler::eingabeAbgelehnt(
        fehlerText(antwort->body)
            .value_or(QStringLiteral("Die Änderung wurde vom Server abgelehnt."))));
  }
  if (antwort->status == 200 || antwort->status == 201) co_return *antwort;
  co_return std::unexpected(fehlerFuerStatus(antwort->status, antwort->body));
}

// Maps by status alone; the body is ignored, so callers may pass an empty one. The 401 case names
// no token, unlike the refusal ausfuehren reports.
ToolsAPIFehler ToolsAPI::fehlerFuerStatus(int status, const QByteArray &) {
  switch (status) {
  case 401:
    return ToolsAPIFehler::nur(ToolsAPIFehler::Art::nichtAngemeldet);
  case 403:
    return ToolsAPIFehler::nur(ToolsAPIFehler::Art::keineBerechtigung);
  case 404:
    return ToolsAPIFehler::nur(ToolsAPIFehler::Art::nichtGefunden);
  default:
    return ToolsAPIFehler::serverfehler(status);
  }
}

// Used by sendenUndLesen for Variante::B. The photo statuses 413 and 415 get fixed texts here,
// while Variante::A would report a 413 as serverfehler(413).
ToolsAPIFehler ToolsAPI::ablehnungsFehler(int status, const QByteArray &body) {
  if (isRejection(status)) {
    return ToolsAPIFehler::eingabeAbgelehnt(
        fehlerText(body).value_or(QStringLiteral("Die Eingabe wurde vom Server abgelehnt.")));
  }
  if (status == 413)
    return ToolsAPIFehler::bildAbgelehnt(QStringLiteral("Das Foto ist größer als 8 MB."));
  if (status == 415)
    return ToolsAPIFehler::bildAbgelehnt(QStringLiteral("Nur JPEG- oder PNG-Fotos sind erlaubt."));
  return fehlerFuerStatus(status, body);
}

std::optional<QString> ToolsAPI::fehlerText(const QByteArray &body) {
  return platform::serverErrorText(body);
}

std::optional<QJsonValue> ToolsAPI::envelopeMember(const QByteArray &body,
                                                   const QString &mitglied) {
  const QJsonDocument document = QJsonDocument::fromJson(body);
  // A missing member and a null one differ: {} gives nothing, while {"x": null} gives a JSON null
  // for "x", which laden passes on to its decoder. Unparsable bodies give nothing too.
  if (!document.isObject() || !document.object().contains(mitglied)) return std::nullopt;
  return document.object().value(mitglied);
}

QCoro::Task<ToolsAPI::Ergebnis<QString>> ToolsAPI::anmelden(QString email, QString passwort) const {
  // Signing in is what obtains a token, so only the base URL is required.
  if (const auto fehler = preconditionError(false)) co_return std::unexpected(*fehler);
  const QJsonObject body{
      {QStringLiteral("email"), email.trimmed().toLower()},
      {QStringLiteral("password"), passwort},
      {QStringLiteral("client_name"), QStringLiteral("TELMOKAR-Tools-macOS")},
      {QStringLiteral("device_id"), ToolsSitzung::geraeteID()},
      {QStringLiteral("product"), QStringLiteral("tools")},
  };
  // No apiKey is set, so ausfuehren does not take a 401 for a refused token and passes it on to
  // the check below, where it means wrong credentials.
  platform::HttpRequest request;
  request.verb = QByteArrayLiteral("POST");
  request.url = url(QStringLiteral("api/login"));
  request.timeout = 20s;
  request.withJson(body);
  auto aufgabe = ausfuehren(request);
  auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());

  const int status = antwort->status;
  if (status == 200) {
    const QJsonObject answer = platform::jsonObjectOrEmpty(antwort->body);
    const QJsonValue token = answer.value(QStringLiteral("api_token"));
    // A 200 alone is not enough: the token must be a string, the product must be "tools" and
    // istToolsToken must accept the token. It is only returned; keeping it is up to the caller.
    if (token.isString() &&
        answer.value(QStringLiteral("product")).toString() == QLatin1String("tools") &&
        ToolsSitzung::istToolsToken(token.toString()))
      co_return token.toString();
    co_return std::unexpected(ToolsAPIFehler::anmeldungFehlgeschlagen(
        QStringLiteral("Der Server hat keine TELMOKAR-Tools-Anmeldung bestätigt.")));
  }
  if (status == 401) {
    co_return std::unexpected(ToolsAPIFehler::anmeldungFehlgeschlagen(
        QStringLiteral("E-Mail-Adresse oder Passwort ist falsch.")));
  }
  const QJsonObject fehler = platform::jsonObjectOrEmpty(antwort->body);
  // Must precede the general 403 branch below, which would show the server's own text instead of
  // this one.
  if (status == 403 &&
      fehler.value(QStringLiteral("code")).toString() == QLatin1String("tools_role_missing")) {
    co_return std::unexpected(ToolsAPIFehler::anmeldungFehlgeschlagen(QStringLiteral(
        "Dein TELMOKAR-Zugang hat keine Berechtigung für TELMOKAR Tools. Bitte wende dich an den "
        "Inhaber deines Kontos.")));
  }
  if (status == 403 || status == 422 || status == 429) {
    co_return std::unexpected(ToolsAPIFehler::anmeldungFehlgeschlagen(
        fehlerText(antwort->body).value_or(QStringLiteral("Anmeldung nicht möglich."))));
  }
  co_return std::unexpected(ToolsAPIFehler::serverfehler(status));
}

QCoro::Task<ToolsAPI::Ergebnis<ToolsKonto>> ToolsAPI::konto() const {
  const QString anfragePfad = QStringLiteral("tools/v1/konto");
  auto aufgabe = abrufen(anfragePfad);
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  if (antwort->status != 200)
    co_return std::unexpected(fehlerFuerStatus(antwort->status, antwort->body));
  const QJsonDocument document = QJsonDocument::fromJson(antwort->body);
  // A body that is no JSON object becomes a DecodeError, so both kinds of unreadable answer end in
  // the same serverfehler(200): the status was fine, the content was not.
  const auto konto = document.isObject() ? ToolsKonto::fromJson(document.object())
                                         : Decoded<ToolsKonto>(std::unexpected(DecodeError{}));
  if (!konto) co_return std::unexpected(ToolsAPIFehler::serverfehler(200));
  co_return *konto;
}

// A client without a token gets an error before anything is sent, whereas a 401 from the service
// counts as success.
QCoro::Task<ToolsAPI::Ergebnis<void>> ToolsAPI::abmelden() const {
  if (const auto fehler = preconditionError()) co_return std::unexpected(*fehler);
  // The sign-out sends no "Accept".
  platform::HttpRequest request;
  request.verb = QByteArrayLiteral("POST");
  request.url = url(QStringLiteral("tools/v1/abmelden"));
  request.timeout = 15s;
  // The dereference relies on preconditionError having returned already for an absent token.
  request.apiKey = *m_token;
  request.accept.reset();
  auto aufgabe = ausfuehren(request);
  const auto antwort = co_await std::move(aufgabe);
  // A token the service no longer knows is signed out as well.
  if (!antwort && antwort.error().art == ToolsAPIFehler::Art::nichtAngemeldet) co_return {};
  if (!antwort) co_return std::unexpected(antwort.error());
  if (antwort->status == 200) co_return {};
  co_return std::unexpected(fehlerFuerStatus(antwort->status, {}));
}

// The segments "fotos" and "a/b" become "fotos/a%2Fb". Pass raw values, since an already encoded
// "%2F" would turn into "%252F".
QString ToolsAPI::pfad(const QStringList &segmente) {
  QStringList kodiert;
  kodiert.reserve(segmente.size());
  for (const QString &segment : segmente)
    kodiert << QString::fromLatin1(QUrl::toPercentEncoding(segment));
  return kodiert.join(QLatin1Char('/'));
}

// Sends a body that need not be JSON, with its own content type and timeout. Statuses are not
// mapped, so a 413 comes back as an Antwort for the caller to judge.
QCoro::Task<ToolsAPI::Ergebnis<ToolsAPI::Antwort>>
ToolsAPI::eigeneAnfrage(QByteArray verb, QString pfad, QByteArray body, QByteArray typ,
                        std::chrono::milliseconds timeout) const {
  if (const auto fehler = preconditionError()) co_return std::unexpected(*fehler);
  platform::HttpRequest request;
  request.verb = std::move(verb);
  request.url = url(pfad);
  request.timeout = timeout;
  request.apiKey = m_token.value_or(QString());
  request.body = std::move(body);
  request.contentType = std::move(typ);
  auto aufgabe = ausfuehren(request);
  co_return co_await std::move(aufgabe);
}

// Works like abrufen without a query, but sets its own answer limit for file downloads. A 404
// arrives as an Antwort, which lets a caller treat a missing file as a valid result.
QCoro::Task<ToolsAPI::Ergebnis<ToolsAPI::Antwort>> ToolsAPI::dateiAbrufen(QString pfad,
                                                                          QByteArray accept) const {
  if (const auto fehler = preconditionError()) co_return std::unexpected(*fehler);
  platform::HttpRequest request;
  request.url = url(pfad);
  request.timeout = 15s;
  request.apiKey = m_token.value_or(QString());
  request.accept = std::move(accept);
  request.answerLimit = platform::kDownloadAnswerLimit;
  auto aufgabe = ausfuehren(request);
  co_return co_await std::move(aufgabe);
}
