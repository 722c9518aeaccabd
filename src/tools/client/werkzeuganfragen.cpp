// Tools, their photos, labels and history.
#include "tools/client/toolsapi.h"

using namespace std::chrono_literals;

namespace {

const QString kEingabenAbgelehnt = QStringLiteral("Die Eingaben wurden vom Server abgelehnt.");

bool istJpeg(const QByteArray &daten) {
  return daten.size() >= 4 && daten.startsWith(QByteArrayLiteral("\xFF\xD8\xFF"));
}

// Uploads accept PNG as well, so a saved PNG photo must come back too.
bool istPng(const QByteArray &daten) {
  return daten.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1a\n"));
}

QString werkzeugPfad(qint64 id, const QString &rest = {}) {
  QStringList teile{QStringLiteral("tools"), QStringLiteral("v1"), QStringLiteral("werkzeuge"),
                    QString::number(id)};
  if (!rest.isEmpty()) teile << rest;
  return ToolsAPI::pfad(teile);
}

QString bildPfad(BildArt art, qint64 id) {
  return ToolsAPI::pfad({QStringLiteral("tools"), QStringLiteral("v1"), pfadSegment(art),
                         QString::number(id), QStringLiteral("bild")});
}

} // namespace

QCoro::Task<ToolsAPI::Ergebnis<QList<Werkzeug>>> ToolsAPI::werkzeuge(bool archiviert) const {
  const QueryItems query{{QStringLiteral("status"),
                          archiviert ? QStringLiteral("archiviert") : QStringLiteral("aktiv")}};
  const QString name = QStringLiteral("werkzeuge");
  co_return co_await lesen<QList<Werkzeug>>(QStringLiteral("tools/v1/werkzeuge"), query,
                                            mitglied(name, liste<Werkzeug>()));
}

QCoro::Task<ToolsAPI::Ergebnis<Werkzeug>> ToolsAPI::werkzeugAnlegen(WerkzeugEingabe eingabe) const {
  if (const auto fehler = preconditionError()) co_return std::unexpected(*fehler);
  const auto antwort = co_await ausfuehren(writeRequest(
      QByteArrayLiteral("POST"), QStringLiteral("tools/v1/werkzeuge"), eingabe.json()));
  if (!antwort) co_return std::unexpected(antwort.error());
  const int status = antwort->status;
  if (status == 200 || status == 201) {
    const auto werkzeug =
        dekodiereKoerper(antwort->body, mitglied(QStringLiteral("werkzeug"), satz<Werkzeug>()));
    if (!werkzeug) co_return std::unexpected(ToolsAPIFehler::serverfehler(status));
    co_return *werkzeug;
  }
  if (status == 400 || status == 422)
    co_return std::unexpected(
        ToolsAPIFehler::eingabeAbgelehnt(fehlerText(antwort->body).value_or(kEingabenAbgelehnt)));
  co_return std::unexpected(fehlerFuerStatus(status, antwort->body));
}

QCoro::Task<ToolsAPI::Ergebnis<Werkzeug>> ToolsAPI::werkzeugSenden(QByteArray verb, QString pfad,
                                                                   std::optional<QJsonObject> body,
                                                                   bool standortVariante) const {
  if (const auto fehler = preconditionError()) co_return std::unexpected(*fehler);
  const auto antwort = co_await ausfuehren(writeRequest(std::move(verb), pfad, body));
  if (!antwort) co_return std::unexpected(antwort.error());
  const int status = antwort->status;
  if (isRejection(status))
    co_return std::unexpected(
        ToolsAPIFehler::eingabeAbgelehnt(fehlerText(antwort->body).value_or(kEingabenAbgelehnt)));
  if (status == 200 || (standortVariante && status == 201)) {
    const auto werkzeug =
        dekodiereKoerper(antwort->body, mitglied(QStringLiteral("werkzeug"), satz<Werkzeug>()));
    if (!werkzeug)
      co_return std::unexpected(ToolsAPIFehler::serverfehler(standortVariante ? status : 200));
    co_return *werkzeug;
  }
  co_return std::unexpected(fehlerFuerStatus(status, antwort->body));
}

QCoro::Task<ToolsAPI::Ergebnis<Werkzeug>> ToolsAPI::werkzeugAendern(qint64 id,
                                                                    WerkzeugEingabe eingabe) const {
  const QJsonObject body{
      {QStringLiteral("name"), getrimmt(eingabe.name)},
      {QStringLiteral("typ"), getrimmt(eingabe.typ)},
      {QStringLiteral("hersteller"), getrimmt(eingabe.hersteller)},
      {QStringLiteral("seriennummer"), getrimmt(eingabe.seriennummer)},
      {QStringLiteral("notiz"), getrimmt(eingabe.notiz)},
  };
  co_return co_await werkzeugSenden(QByteArrayLiteral("PATCH"), werkzeugPfad(id), body, false);
}

QCoro::Task<ToolsAPI::Ergebnis<Werkzeug>> ToolsAPI::werkzeugArchivieren(qint64 id) const {
  co_return co_await werkzeugSenden(QByteArrayLiteral("POST"),
                                    werkzeugPfad(id, QStringLiteral("archivieren")), std::nullopt,
                                    false);
}

QCoro::Task<ToolsAPI::Ergebnis<Werkzeug>> ToolsAPI::werkzeugReaktivieren(qint64 id) const {
  co_return co_await werkzeugSenden(QByteArrayLiteral("POST"),
                                    werkzeugPfad(id, QStringLiteral("reaktivieren")), std::nullopt,
                                    false);
}

QCoro::Task<ToolsAPI::Ergebnis<Werkzeug>>
ToolsAPI::werkzeugStandortSetzen(qint64 id, std::optional<qint64> standortID) const {
  const QJsonObject body{{QStringLiteral("standort_id"),
                          standortID ? QJsonValue(*standortID) : QJsonValue(QJsonValue::Null)}};
  co_return co_await werkzeugSenden(QByteArrayLiteral("PUT"),
                                    werkzeugPfad(id, QStringLiteral("standort")), body, true);
}

QCoro::Task<ToolsAPI::Ergebnis<WerkzeugLoeschpruefung>>
ToolsAPI::werkzeugLoeschpruefung(qint64 id) const {
  co_return co_await lesen<WerkzeugLoeschpruefung>(
      werkzeugPfad(id, QStringLiteral("loeschpruefung")), {}, satz<WerkzeugLoeschpruefung>());
}

QCoro::Task<ToolsAPI::Ergebnis<void>> ToolsAPI::werkzeugLoeschen(qint64 id) const {
  if (const auto fehler = preconditionError()) co_return std::unexpected(*fehler);
  const auto antwort =
      co_await ausfuehren(writeRequest(QByteArrayLiteral("DELETE"), werkzeugPfad(id), {}));
  if (!antwort) co_return std::unexpected(antwort.error());
  if (antwort->status == 200) co_return {};
  if (antwort->status == 409)
    co_return std::unexpected(ToolsAPIFehler::eingabeAbgelehnt(
        fehlerText(antwort->body)
            .value_or(QStringLiteral("Das Werkzeug kann nicht gelöscht werden."))));
  co_return std::unexpected(fehlerFuerStatus(antwort->status, antwort->body));
}

QCoro::Task<ToolsAPI::Ergebnis<QList<HistorieEintrag>>> ToolsAPI::historie(qint64 id) const {
  const QString name = QStringLiteral("historie");
  co_return co_await laden<QList<HistorieEintrag>>(werkzeugPfad(id, name), {}, name,
                                                   liste<HistorieEintrag>());
}

QCoro::Task<ToolsAPI::Ergebnis<EtikettDaten>> ToolsAPI::etikett(BildArt art, qint64 id) const {
  const QString pfadText = pfad({QStringLiteral("tools"), QStringLiteral("v1"),
                                 QStringLiteral("etikett"), pfadSegment(art), QString::number(id)});
  co_return co_await lesen<EtikettDaten>(pfadText, {},
                                         mitglied(QStringLiteral("etikett"), satz<EtikettDaten>()));
}

QCoro::Task<ToolsAPI::Ergebnis<ToolsAPI::Datei>> ToolsAPI::bild(BildArt art, qint64 id) const {
  const auto antwort = co_await dateiAbrufen(bildPfad(art, id), QByteArrayLiteral("image/jpeg"));
  if (!antwort) co_return std::unexpected(antwort.error());
  if (antwort->status == 404) co_return Datei{{}, false};
  if (antwort->status != 200)
    co_return std::unexpected(fehlerFuerStatus(antwort->status, antwort->body));
  if (!istJpeg(antwort->body) && !istPng(antwort->body)) co_return std::unexpected(ToolsAPIFehler::serverfehler(200));
  co_return Datei{antwort->body, true};
}

QCoro::Task<ToolsAPI::Ergebnis<void>>
ToolsAPI::bildHochladen(BildArt art, qint64 id, QByteArray daten, QByteArray typ) const {
  const auto antwort = co_await eigeneAnfrage(QByteArrayLiteral("PUT"), bildPfad(art, id),
                                              std::move(daten), std::move(typ), 60s);
  if (!antwort) co_return std::unexpected(antwort.error());
  if (antwort->status == 200 || antwort->status == 201) co_return {};
  co_return std::unexpected(bildFehler(antwort->status, antwort->body, art));
}

QCoro::Task<ToolsAPI::Ergebnis<void>> ToolsAPI::bildLoeschen(BildArt art, qint64 id) const {
  const auto antwort =
      co_await eigeneAnfrage(QByteArrayLiteral("DELETE"), bildPfad(art, id), {}, {}, 20s);
  if (!antwort) co_return std::unexpected(antwort.error());
  if (antwort->status == 200 || antwort->status == 404) co_return {};
  co_return std::unexpected(bildFehler(antwort->status, antwort->body, art));
}

ToolsAPIFehler ToolsAPI::bildFehler(int status, const QByteArray &body, BildArt art) {
  switch (status) {
  case 401:
    return ToolsAPIFehler::nur(ToolsAPIFehler::Art::nichtAngemeldet);
  case 403:
    return ToolsAPIFehler::nur(ToolsAPIFehler::Art::keineBerechtigung);
  case 404:
    return ToolsAPIFehler::nur(art == BildArt::koffer ? ToolsAPIFehler::Art::kofferNichtGefunden
                                                      : ToolsAPIFehler::Art::nichtGefunden);
  case 413:
    return ToolsAPIFehler::bildAbgelehnt(QStringLiteral("Das Foto ist größer als 8 MB."));
  case 415:
    return ToolsAPIFehler::bildAbgelehnt(QStringLiteral("Nur JPEG- oder PNG-Fotos sind erlaubt."));
  case 422:
    return ToolsAPIFehler::bildAbgelehnt(
        fehlerText(body).value_or(QStringLiteral("Das Foto konnte nicht verarbeitet werden.")));
  default:
    return ToolsAPIFehler::serverfehler(status);
  }
}
