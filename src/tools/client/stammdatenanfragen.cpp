// Staff, invitations, roles, locations and the account operations.
#include "tools/client/toolsapi.h"

using namespace std::chrono_literals;

namespace {

// `rest` is at most one segment here, not a list as in kofferPfad, and an empty one adds nothing.
// "standorte", 4 and "werkzeuge" give tools, v1, standorte, 4, werkzeuge; without the last
// argument the path ends at the 4.
QString stammPfad(const QString &bereich, qint64 id, const QString &rest = {}) {
  QStringList teile{QStringLiteral("tools"), QStringLiteral("v1"), bereich, QString::number(id)};
  if (!rest.isEmpty()) teile << rest;
  return ToolsAPI::pfad(teile);
}

// The flag names the action wanted, not the present state. Staff and locations share these words,
// so a change here alters both requests.
QString archivAktion(bool reaktivieren) {
  return reaktivieren ? QStringLiteral("reaktivieren") : QStringLiteral("archivieren");
}

} // namespace

// The filter text is sent as it comes, without a check against known values.
QCoro::Task<ToolsAPI::Ergebnis<QList<Mitarbeiter>>>
ToolsAPI::mitarbeiterListe(QString status) const {
  const QueryItems query{{QStringLiteral("status"), status}};
  return listeLesen<Mitarbeiter>(*this, QStringLiteral("tools/v1/mitarbeiter"),
                                 QStringLiteral("mitarbeiter"), query);
}

// The same address as mitarbeiterListe but with no status at all, which leaves the choice of staff
// to the service's default.
QCoro::Task<ToolsAPI::Ergebnis<QList<Mitarbeiter>>> ToolsAPI::mitarbeiterAuswahl() const {
  return listeLesen<Mitarbeiter>(*this, QStringLiteral("tools/v1/mitarbeiter"),
                                 QStringLiteral("mitarbeiter"));
}

// Creating and changing use the same json(), unlike the damage reports; only the verb and the path
// tell the service which one is meant.
QCoro::Task<ToolsAPI::Ergebnis<Mitarbeiter>>
ToolsAPI::mitarbeiterAnlegen(MitarbeiterEingabe eingabe) const {
  return satzSenden<Mitarbeiter>(*this, QByteArrayLiteral("POST"),
                                 QStringLiteral("tools/v1/mitarbeiter"),
                                 QStringLiteral("mitarbeiter"), eingabe.json(), Variante::A);
}

QCoro::Task<ToolsAPI::Ergebnis<Mitarbeiter>>
ToolsAPI::mitarbeiterAendern(qint64 id, MitarbeiterEingabe eingabe) const {
  return satzSenden<Mitarbeiter>(*this, QByteArrayLiteral("PATCH"),
                                 stammPfad(QStringLiteral("mitarbeiter"), id),
                                 QStringLiteral("mitarbeiter"), eingabe.json(), Variante::A);
}

// The action is the last path segment and there is no body. The reply has to bring the staff
// record back.
QCoro::Task<ToolsAPI::Ergebnis<Mitarbeiter>>
ToolsAPI::mitarbeiterArchivieren(qint64 id, bool reaktivieren) const {
  return satzSenden<Mitarbeiter>(
      *this, QByteArrayLiteral("POST"),
      stammPfad(QStringLiteral("mitarbeiter"), id, archivAktion(reaktivieren)),
      QStringLiteral("mitarbeiter"), std::nullopt, Variante::A);
}

// Without an account the link is taken away: the key is then sent as an explicit null. Leaving it
// out would not tell the service that the link should go.
QCoro::Task<ToolsAPI::Ergebnis<void>>
ToolsAPI::benutzerZuordnen(qint64 id, std::optional<qint64> benutzerID) const {
  const QJsonObject body{{QStringLiteral("benutzer_id"),
                          benutzerID ? QJsonValue(*benutzerID) : QJsonValue(QJsonValue::Null)}};
  const QString pfadText = stammPfad(QStringLiteral("mitarbeiter"), id, QStringLiteral("benutzer"));
  const QByteArray methode = QByteArrayLiteral("PUT");
  auto aufgabe = senden(methode, pfadText, body);
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  // The reply's body is not read, so a caller who shows the staff record has to load it again.
  co_return {};
}

QCoro::Task<ToolsAPI::Ergebnis<QList<ToolsBenutzer>>> ToolsAPI::benutzer() const {
  const QString pfadText = QStringLiteral("tools/v1/benutzer");
  const QString schluessel = QStringLiteral("benutzer");
  const auto dekodieren = liste<ToolsBenutzer>();
  auto aufgabe = huelleLaden<QList<ToolsBenutzer>>(pfadText, schluessel, dekodieren);
  co_return co_await std::move(aufgabe);
}

// Three outcomes: true when the invitation was accepted and the service says the mail was sent,
// false when it was accepted without that confirmation, and an error when the request failed. A
// false must therefore not be taken for a failed invitation.
QCoro::Task<ToolsAPI::Ergebnis<bool>>
ToolsAPI::einladen(QString vorname, QString nachname, QString email, QString rolle,
                   std::optional<qint64> mitarbeiterID) const {
  QJsonObject body{{QStringLiteral("vorname"), vorname},
                   {QStringLiteral("nachname"), nachname},
                   {QStringLiteral("email"), email},
                   {QStringLiteral("rolle"), rolle}};
  // Here an absent staff id means no key, not a null as in benutzerZuordnen.
  if (mitarbeiterID) body.insert(QStringLiteral("mitarbeiter_id"), *mitarbeiterID);
  const QString pfadText = QStringLiteral("tools/v1/einladungen");
  const QByteArray methode = QByteArrayLiteral("POST");
  auto aufgabe = senden(methode, pfadText, body);
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  const QJsonDocument document = QJsonDocument::fromJson(antwort->body);
  const QJsonValue versendet = document.object().value(QStringLiteral("mail_versendet"));
  // Only a JSON true gives true. A body that is no JSON object, a missing member and the text
  // "true" all give false, and none of them turns the accepted invitation into an error.
  co_return document.isObject() && versendet.isBool() && versendet.toBool();
}

// Builds its request itself and so also has to judge the status and decode the list itself, which
// the calls through listeLesen leave to that helper.
QCoro::Task<ToolsAPI::Ergebnis<QList<ToolsZugang>>> ToolsAPI::rollen() const {
  if (const auto fehler = preconditionError()) co_return std::unexpected(*fehler);
  platform::HttpRequest request;
  request.url = url(QStringLiteral("tools/v1/rollen"));
  request.timeout = 20s;
  // With no token the field gets an empty string.
  request.apiKey = m_token.value_or(QString());
  auto aufgabe = ausfuehren(request);
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  if (antwort->status != 200)
    co_return std::unexpected(fehlerFuerStatus(antwort->status, antwort->body));
  const auto zugaenge =
      dekodiereKoerper(antwort->body, mitglied(QStringLiteral("rollen"), liste<ToolsZugang>()));
  // A 200 with an unreadable list is an error, so the caller can tell it from an empty list of
  // roles.
  if (!zugaenge) co_return std::unexpected(ToolsAPIFehler::serverfehler(200));
  co_return *zugaenge;
}

QCoro::Task<ToolsAPI::Ergebnis<void>> ToolsAPI::rolleSetzen(qint64 benutzerID,
                                                            ToolsRolle rolle) const {
  const QJsonObject body{{QStringLiteral("rolle"), rohwert(rolle)}};
  const QByteArray methode = QByteArrayLiteral("PUT");
  auto aufgabe = rolleSenden(benutzerID, methode, body);
  co_return co_await std::move(aufgabe);
}

// Verb and body come from the caller, so other writes on a user's role can share the path and the
// handling of refusals. The status is judged in order: success, refused input, everything else.
QCoro::Task<ToolsAPI::Ergebnis<void>> ToolsAPI::rolleSenden(qint64 benutzerID, QByteArray verb,
                                                            std::optional<QJsonObject> body) const {
  if (const auto fehler = preconditionError()) co_return std::unexpected(*fehler);
  const QString pfadText = stammPfad(QStringLiteral("rollen"), benutzerID);
  auto anfrage = writeRequest(std::move(verb), pfadText, body);
  auto aufgabe = ausfuehren(anfrage);
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  // Success is exactly 200. A 204 would pass the next test as well and end in fehlerFuerStatus,
  // unlike in kontoLoeschen, where each status from 200 to 299 will do.
  if (antwort->status == 200) co_return {};
  // For these two the service's own text is shown when the body has one, otherwise the fixed
  // sentence.
  if (antwort->status == 400 || antwort->status == 422)
    co_return std::unexpected(ToolsAPIFehler::eingabeAbgelehnt(
        fehlerText(antwort->body)
            .value_or(QStringLiteral("Die Änderung wurde vom Server abgelehnt."))));
  co_return std::unexpected(fehlerFuerStatus(antwort->status, antwort->body));
}

QCoro::Task<ToolsAPI::Ergebnis<QList<Standort>>> ToolsAPI::standorte(QString status) const {
  const QueryItems query{{QStringLiteral("status"), status}};
  return listeLesen<Standort>(*this, QStringLiteral("tools/v1/standorte"),
                              QStringLiteral("standorte"), query);
}

// The path starts at the location but the reply lists tools, hence the key "werkzeuge" and the
// Werkzeug type.
QCoro::Task<ToolsAPI::Ergebnis<QList<Werkzeug>>> ToolsAPI::standortWerkzeuge(qint64 id) const {
  return listeLesen<Werkzeug>(
      *this, stammPfad(QStringLiteral("standorte"), id, QStringLiteral("werkzeuge")),
      QStringLiteral("werkzeuge"));
}

// The path uses the plural "standorte", the single record in the reply the singular "standort".
// Mixing them up makes the reply unreadable although the location was created.
QCoro::Task<ToolsAPI::Ergebnis<Standort>> ToolsAPI::standortAnlegen(StandortEingabe eingabe) const {
  return satzSenden<Standort>(*this, QByteArrayLiteral("POST"),
                              QStringLiteral("tools/v1/standorte"), QStringLiteral("standort"),
                              eingabe.json(), Variante::A);
}

QCoro::Task<ToolsAPI::Ergebnis<Standort>> ToolsAPI::standortAendern(qint64 id,
                                                                    StandortEingabe eingabe) const {
  return satzSenden<Standort>(*this, QByteArrayLiteral("PATCH"),
                              stammPfad(QStringLiteral("standorte"), id),
                              QStringLiteral("standort"), eingabe.json(), Variante::A);
}

// Location 4 with `reaktivieren` true is a POST to tools/v1/standorte/4/reaktivieren.
QCoro::Task<ToolsAPI::Ergebnis<Standort>> ToolsAPI::standortArchivieren(qint64 id,
                                                                        bool reaktivieren) const {
  return satzSenden<Standort>(
      *this, QByteArrayLiteral("POST"),
      stammPfad(QStringLiteral("standorte"), id, archivAktion(reaktivieren)),
      QStringLiteral("standort"), std::nullopt, Variante::A);
}

// Gives the JSON object as it came, without decoding it into a type. No member is checked here, so
// the caller has to expect missing ones.
QCoro::Task<ToolsAPI::Ergebnis<QJsonObject>> ToolsAPI::kontoLoeschVorschau() const {
  const QString pfadText = QStringLiteral("api/account/deletion");
  auto aufgabe = abrufen(pfadText);
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  if (antwort->status == 200) co_return platform::jsonObjectOrEmpty(antwort->body);
  // Each other status that gets this far becomes a refusal with a text to show, a 403 just like a
  // 500; the status itself is not passed on.
  co_return std::unexpected(ToolsAPIFehler::eingabeAbgelehnt(
      fehlerText(antwort->body)
          .value_or(QStringLiteral("Die Löschung ist gerade nicht möglich."))));
}

// Password and confirmation are sent exactly as typed, without trimming. This only asks the
// service; clearing the local session is left to ToolsAnmeldung::kontoGeloescht.
QCoro::Task<ToolsAPI::Ergebnis<void>> ToolsAPI::kontoLoeschen(QString passwort,
                                                              QString bestaetigung) const {
  const QJsonObject body{{QStringLiteral("password"), passwort},
                         {QStringLiteral("confirmation"), bestaetigung}};
  if (const auto fehler = preconditionError()) co_return std::unexpected(*fehler);
  // The route is shared with the fleet product and may answer any success status, 204
  // included; its body is not read.
  const platform::HttpRequest request =
      writeRequest(QByteArrayLiteral("POST"), QStringLiteral("api/account/delete"), body);
  auto aufgabe = ausfuehren(request);
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  if (antwort->status >= 200 && antwort->status <= 299) co_return {};
  if (isRejection(antwort->status))
    co_return std::unexpected(ToolsAPIFehler::eingabeAbgelehnt(
        fehlerText(antwort->body)
            .value_or(QStringLiteral("Die Änderung wurde vom Server abgelehnt."))));
  // What is not a refusal of the input goes by its status, so the caller can tell it from one.
  co_return std::unexpected(fehlerFuerStatus(antwort->status, antwort->body));
}

// Has to work for somebody who is not signed in, hence the false given to the precondition check
// and a request built by hand instead of by writeRequest.
QCoro::Task<ToolsAPI::Ergebnis<void>> ToolsAPI::passwortVergessen(QString email) const {
  if (const auto fehler = preconditionError(false)) co_return std::unexpected(*fehler);
  // No token and no "Accept": the reset mail is asked for by address alone.
  platform::HttpRequest request;
  request.verb = QByteArrayLiteral("POST");
  request.url = url(QStringLiteral("api/forgot-password"));
  request.timeout = 20s;
  request.accept.reset();
  request.withJson(QJsonObject{{QStringLiteral("email"), email}});
  auto aufgabe = ausfuehren(request);
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  if (antwort->status >= 200 && antwort->status <= 299) co_return {};
  // The empty body means that the message rests on the status alone; a text from the service is
  // not shown.
  co_return std::unexpected(fehlerFuerStatus(antwort->status, {}));
}
