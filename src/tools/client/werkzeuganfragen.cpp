// Tools, their photos, labels and history.
#include "tools/client/toolsapi.h"

using namespace std::chrono_literals;

namespace {

// Stands in when a refusal's body has no readable message; creating and changing a tool share it.
const QString kEingabenAbgelehnt = QStringLiteral("Die Eingaben wurden vom Server abgelehnt.");

// Looks only at the start of the data, so a photo cut off later still passes. The size check asks
// for at least one byte after the three-byte marker: exactly FF D8 FF is refused.
bool istJpeg(const QByteArray &daten) {
  return daten.size() >= 4 && daten.startsWith(QByteArrayLiteral("\xFF\xD8\xFF"));
}

// Uploads accept PNG as well, so a saved PNG photo must come back too.
bool istPng(const QByteArray &daten) {
  // The escape \x89 ends before the P because P is no hex digit. A hex digit in that place would
  // be read into the escape and change the signature.
  return daten.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1a\n"));
}

// `rest` is one further segment. Id 7 with "standort" gives the segments tools, v1, werkzeuge, 7,
// standort; without `rest` the path ends at the id and names the tool itself, as changing and
// deleting need it.
QString werkzeugPfad(qint64 id, const QString &rest = {}) {
  QStringList teile{QStringLiteral("tools"), QStringLiteral("v1"), QStringLiteral("werkzeuge"),
                    QString::number(id)};
  if (!rest.isEmpty()) teile << rest;
  return ToolsAPI::pfad(teile);
}

// Reading, uploading and deleting a photo share this path and differ only in the HTTP method. The
// kind comes before the id, so a tool and a case with the same number keep separate photos.
QString bildPfad(BildArt art, qint64 id) {
  return ToolsAPI::pfad({QStringLiteral("tools"), QStringLiteral("v1"), pfadSegment(art),
                         QString::number(id), QStringLiteral("bild")});
}

} // namespace

// Not a coroutine itself: the task of listeLesen goes straight to the caller. The status filter is
// sent in both cases, so one call answers either the active or the archived tools.
QCoro::Task<ToolsAPI::Ergebnis<QList<Werkzeug>>> ToolsAPI::werkzeuge(bool archiviert) const {
  const QueryItems query{{QStringLiteral("status"),
                          archiviert ? QStringLiteral("archiviert") : QStringLiteral("aktiv")}};
  return listeLesen<Werkzeug>(*this, QStringLiteral("tools/v1/werkzeuge"),
                              QStringLiteral("werkzeuge"), query);
}

QCoro::Task<ToolsAPI::Ergebnis<Werkzeug>> ToolsAPI::werkzeugAnlegen(WerkzeugEingabe eingabe) const {
  // Ends before a request is built, so nothing is sent while a precondition fails.
  if (const auto fehler = preconditionError()) co_return std::unexpected(*fehler);
  auto anfrage =
      writeRequest(QByteArrayLiteral("POST"), QStringLiteral("tools/v1/werkzeuge"), eingabe.json());
  auto aufgabe = ausfuehren(anfrage);
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  const int status = antwort->status;
  // Both 200 and 201 must bring the tool in the member "werkzeug", because the caller gets the
  // record as the server stored it, not the input.
  if (status == 200 || status == 201) {
    const auto werkzeug =
        dekodiereKoerper(antwort->body, mitglied(QStringLiteral("werkzeug"), satz<Werkzeug>()));
    // The server reported success but its body could not be read. The tool may exist there all the
    // same, so repeating the call could create a second one.
    if (!werkzeug) co_return std::unexpected(ToolsAPIFehler::serverfehler(status));
    co_return *werkzeug;
  }
  if (status == 400 || status == 422)
    co_return std::unexpected(
        ToolsAPIFehler::eingabeAbgelehnt(fehlerText(antwort->body).value_or(kEingabenAbgelehnt)));
  co_return std::unexpected(fehlerFuerStatus(status, antwort->body));
}

// The common way of every change to an existing tool that answers with the changed record.
// `standortVariante` also accepts 201 as a success. The parameters are taken by value because the
// coroutine suspends, and references to a caller's temporaries could dangle by then.
QCoro::Task<ToolsAPI::Ergebnis<Werkzeug>> ToolsAPI::werkzeugSenden(QByteArray verb, QString pfad,
                                                                   std::optional<QJsonObject> body,
                                                                   bool standortVariante) const {
  if (const auto fehler = preconditionError()) co_return std::unexpected(*fehler);
  auto anfrage = writeRequest(std::move(verb), pfad, body);
  auto aufgabe = ausfuehren(anfrage);
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  const int status = antwort->status;
  if (isRejection(status))
    co_return std::unexpected(
        ToolsAPIFehler::eingabeAbgelehnt(fehlerText(antwort->body).value_or(kEingabenAbgelehnt)));
  // Without `standortVariante` a 201 is no success here and goes on to fehlerFuerStatus.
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
  // All five texts go out trimmed, not just the changed ones, so the caller must fill in the whole
  // input; a field left empty does not mean "keep the old value".
  const QJsonObject body{
      {QStringLiteral("name"), getrimmt(eingabe.name)},
      {QStringLiteral("typ"), getrimmt(eingabe.typ)},
      {QStringLiteral("hersteller"), getrimmt(eingabe.hersteller)},
      {QStringLiteral("seriennummer"), getrimmt(eingabe.seriennummer)},
      {QStringLiteral("notiz"), getrimmt(eingabe.notiz)},
  };
  const QByteArray methode = QByteArrayLiteral("PATCH");
  const QString anfragePfad = werkzeugPfad(id);
  auto aufgabe = werkzeugSenden(methode, anfragePfad, body, false);
  co_return co_await std::move(aufgabe);
}

QCoro::Task<ToolsAPI::Ergebnis<Werkzeug>> ToolsAPI::werkzeugArchivieren(qint64 id) const {
  // The action is in the path, so the request has no body. The answer is the tool after the
  // change, which the caller can show without reading it again.
  const QByteArray methode = QByteArrayLiteral("POST");
  const QString anfragePfad = werkzeugPfad(id, QStringLiteral("archivieren"));
  auto aufgabe = werkzeugSenden(methode, anfragePfad, std::nullopt, false);
  co_return co_await std::move(aufgabe);
}

QCoro::Task<ToolsAPI::Ergebnis<Werkzeug>> ToolsAPI::werkzeugReaktivieren(qint64 id) const {
  const QByteArray methode = QByteArrayLiteral("POST");
  const QString anfragePfad = werkzeugPfad(id, QStringLiteral("reaktivieren"));
  auto aufgabe = werkzeugSenden(methode, anfragePfad, std::nullopt, false);
  co_return co_await std::move(aufgabe);
}

QCoro::Task<ToolsAPI::Ergebnis<Werkzeug>>
ToolsAPI::werkzeugStandortSetzen(qint64 id, std::optional<qint64> standortID) const {
  // The key is sent even without a location, as an explicit null, which differs from leaving it
  // out. For tool 7, location 3 gives {"standort_id": 3} and no location gives {"standort_id":
  // null}, both to the path ending in 7/standort.
  const QJsonObject body{{QStringLiteral("standort_id"),
                          standortID ? QJsonValue(*standortID) : QJsonValue(QJsonValue::Null)}};
  const QByteArray methode = QByteArrayLiteral("PUT");
  const QString anfragePfad = werkzeugPfad(id, QStringLiteral("standort"));
  auto aufgabe = werkzeugSenden(methode, anfragePfad, body, true);
  co_return co_await std::move(aufgabe);
}

QCoro::Task<ToolsAPI::Ergebnis<WerkzeugLoeschpruefung>>
ToolsAPI::werkzeugLoeschpruefung(qint64 id) const {
  const QString anfragePfad = werkzeugPfad(id, QStringLiteral("loeschpruefung"));
  // The decoder takes the record without `mitglied` around it, unlike the answers of
  // werkzeugSenden, where the tool sits in a named member.
  const auto dekodieren = satz<WerkzeugLoeschpruefung>();
  auto aufgabe = lesen<WerkzeugLoeschpruefung>(anfragePfad, {}, dekodieren);
  co_return co_await std::move(aufgabe);
}

QCoro::Task<ToolsAPI::Ergebnis<void>> ToolsAPI::werkzeugLoeschen(qint64 id) const {
  if (const auto fehler = preconditionError()) co_return std::unexpected(*fehler);
  const QByteArray methode = QByteArrayLiteral("DELETE");
  const QString anfragePfad = werkzeugPfad(id);
  const std::optional<QJsonObject> ohneInhalt;
  auto anfrage = writeRequest(methode, anfragePfad, ohneInhalt);
  auto aufgabe = ausfuehren(anfrage);
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  // Only 200 counts as deleted. A 404 becomes an error, while bildLoeschen takes it as done.
  if (antwort->status == 200) co_return {};
  // A conflict is passed on as refused input so that the server's reason reaches the user; the
  // fixed sentence steps in when the body has none.
  if (antwort->status == 409)
    co_return std::unexpected(ToolsAPIFehler::eingabeAbgelehnt(
        fehlerText(antwort->body)
            .value_or(QStringLiteral("Das Werkzeug kann nicht gelöscht werden."))));
  co_return std::unexpected(fehlerFuerStatus(antwort->status, antwort->body));
}

QCoro::Task<ToolsAPI::Ergebnis<QList<HistorieEintrag>>> ToolsAPI::historie(qint64 id) const {
  // One name serves twice: as the last path segment and as the name handed to `laden`.
  const QString name = QStringLiteral("historie");
  const QString anfragePfad = werkzeugPfad(id, name);
  const auto dekodieren = liste<HistorieEintrag>();
  auto aufgabe = laden<QList<HistorieEintrag>>(anfragePfad, {}, name, dekodieren);
  co_return co_await std::move(aufgabe);
}

QCoro::Task<ToolsAPI::Ergebnis<EtikettDaten>> ToolsAPI::etikett(BildArt art, qint64 id) const {
  // Here "etikett" stands before the kind and the id, whereas bildPfad puts "bild" last. The local
  // is not called `pfad` because that would hide the function called in its own initializer.
  const QString pfadText = pfad({QStringLiteral("tools"), QStringLiteral("v1"),
                                 QStringLiteral("etikett"), pfadSegment(art), QString::number(id)});
  return satzLesen<EtikettDaten>(*this, pfadText, QStringLiteral("etikett"));
}

// Has three outcomes: a photo, a success with `vorhanden` false when there is none, and an error.
// WerkzeugBildSpeicher relies on the difference, since it keeps the first two and not the third.
QCoro::Task<ToolsAPI::Ergebnis<ToolsAPI::Datei>> ToolsAPI::bild(BildArt art, qint64 id) const {
  const QString anfragePfad = bildPfad(art, id);
  const QByteArray inhaltsTyp = QByteArrayLiteral("image/jpeg");
  auto aufgabe = dateiAbrufen(anfragePfad, inhaltsTyp);
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  // Must come before the general status check, or an object without a photo would be reported as a
  // failure and asked for again on each load.
  if (antwort->status == 404) co_return Datei{{}, false};
  if (antwort->status != 200)
    co_return std::unexpected(fehlerFuerStatus(antwort->status, antwort->body));
  // A 200 can still carry something else, such as an HTML page. Refusing it here keeps it out of
  // the photo cache as well.
  if (!istJpeg(antwort->body) && !istPng(antwort->body))
    co_return std::unexpected(ToolsAPIFehler::serverfehler(200));
  co_return Datei{antwort->body, true};
}

// Size and format are not checked before sending; the server decides, and bildFehler turns its
// 413, 415 or 422 into a message.
QCoro::Task<ToolsAPI::Ergebnis<void>>
ToolsAPI::bildHochladen(BildArt art, qint64 id, QByteArray daten, QByteArray typ) const {
  const QByteArray methode = QByteArrayLiteral("PUT");
  const QString anfragePfad = bildPfad(art, id);
  auto aufgabe = eigeneAnfrage(methode, anfragePfad, std::move(daten), std::move(typ), 60s);
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  if (antwort->status == 200 || antwort->status == 201) co_return {};
  co_return std::unexpected(bildFehler(antwort->status, antwort->body, art));
}

QCoro::Task<ToolsAPI::Ergebnis<void>> ToolsAPI::bildLoeschen(BildArt art, qint64 id) const {
  const QByteArray methode = QByteArrayLiteral("DELETE");
  const QString anfragePfad = bildPfad(art, id);
  const QByteArray ohneInhalt;
  auto aufgabe = eigeneAnfrage(methode, anfragePfad, ohneInhalt, ohneInhalt, 20s);
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  // A missing photo is what the caller wanted, so 404 is a success and deleting twice does no
  // harm. It therefore never reaches bildFehler from here.
  if (antwort->status == 200 || antwort->status == 404) co_return {};
  co_return std::unexpected(bildFehler(antwort->status, antwort->body, art));
}

// Reads the statuses that mean something particular for photos. For 413 and 415 the text is fixed
// whatever the body says; for 422 the server's own text comes first.
ToolsAPIFehler ToolsAPI::bildFehler(int status, const QByteArray &body, BildArt art) {
  switch (status) {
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
    // Sign-in, rights and server errors as every request reads them.
    return fehlerFuerStatus(status, body);
  }
}
