// Cases, their contents and stock checks.
#include "tools/client/toolsapi.h"

namespace {

// Hands the fixed segments, the case id and `rest` to ToolsAPI::pfad as one list, so callers pass
// further parts as list elements and never glue them on with a slash. Case 7 with "werkzeuge" and
// "12" gives six segments: tools, v1, koffer, 7, werkzeuge, 12.
QString kofferPfad(qint64 id, const QStringList &rest = {}) {
  return ToolsAPI::pfad(QStringList{QStringLiteral("tools"), QStringLiteral("v1"),
                                    QStringLiteral("koffer"), QString::number(id)} +
                        rest);
}

// Passed along with reads that name one case. Only a 404 gets its own error here; for every other
// status it returns nothing and so claims no opinion.
std::optional<ToolsAPIFehler> kofferFehlt(int status, const QByteArray &) {
  if (status == 404) return ToolsAPIFehler::nur(ToolsAPIFehler::Art::kofferNichtGefunden);
  return std::nullopt;
}

} // namespace

// The status filter goes out in both cases: "alle" or "aktiv". No kofferFehlt here, since the path
// names no single case that could be missing.
QCoro::Task<ToolsAPI::Ergebnis<QList<KofferUebersicht>>> ToolsAPI::kofferListe(bool alle) const {
  const QueryItems query{
      {QStringLiteral("status"), alle ? QStringLiteral("alle") : QStringLiteral("aktiv")}};
  return listeLesen<KofferUebersicht>(*this, QStringLiteral("tools/v1/koffer"),
                                      QStringLiteral("koffer"), query);
}

QCoro::Task<ToolsAPI::Ergebnis<KofferDetail>> ToolsAPI::koffer(qint64 id) const {
  return satzLesen<KofferDetail>(*this, kofferPfad(id), QStringLiteral("koffer"), {}, kofferFehlt);
}

// The shared end of the case writes that expect the changed case back: creating, changing,
// archiving, setting and removing a tool. Callers get the summary out of the same reply and need
// no second read.
QCoro::Task<ToolsAPI::Ergebnis<KofferUebersicht>>
ToolsAPI::kofferSenden(QByteArray verb, QString pfad, std::optional<QJsonObject> body) const {
  auto aufgabe = senden(std::move(verb), std::move(pfad), std::move(body));
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  const auto koffer =
      dekodiereKoerper(antwort->body, mitglied(QStringLiteral("koffer"), satz<KofferUebersicht>()));
  // A reply without a readable "koffer" member is an error even though senden reported success, so
  // the change may already have been made on the service. The 200 is a fixed number, not the
  // status received.
  if (!koffer) co_return std::unexpected(ToolsAPIFehler::serverfehler(200));
  co_return *koffer;
}

QCoro::Task<ToolsAPI::Ergebnis<KofferUebersicht>>
ToolsAPI::kofferAnlegen(QString name, QString beschreibung) const {
  const QJsonObject body{{QStringLiteral("name"), name},
                         {QStringLiteral("beschreibung"), beschreibung}};
  const QString pfadText = QStringLiteral("tools/v1/koffer");
  const QByteArray methode = QByteArrayLiteral("POST");
  auto aufgabe = kofferSenden(methode, pfadText, body);
  co_return co_await std::move(aufgabe);
}

// Both fields are sent whether they changed or not: to change only the name, the caller has to
// pass the present description too.
QCoro::Task<ToolsAPI::Ergebnis<KofferUebersicht>>
ToolsAPI::kofferAendern(qint64 id, QString name, QString beschreibung) const {
  const QJsonObject body{{QStringLiteral("name"), name},
                         {QStringLiteral("beschreibung"), beschreibung}};
  const QByteArray methode = QByteArrayLiteral("PATCH");
  const QString anfragePfad = kofferPfad(id);
  auto aufgabe = kofferSenden(methode, anfragePfad, body);
  co_return co_await std::move(aufgabe);
}

// The direction lies in the last path segment alone, and no body is sent. Case 7 with
// `reaktivieren` false is a POST to tools/v1/koffer/7/archivieren.
QCoro::Task<ToolsAPI::Ergebnis<KofferUebersicht>>
ToolsAPI::kofferArchivieren(qint64 id, bool reaktivieren) const {
  const QString aktion =
      reaktivieren ? QStringLiteral("reaktivieren") : QStringLiteral("archivieren");
  const QString pfadText = kofferPfad(id, QStringList(aktion));
  const QByteArray methode = QByteArrayLiteral("POST");
  auto aufgabe = kofferSenden(methode, pfadText, std::nullopt);
  co_return co_await std::move(aufgabe);
}

QCoro::Task<ToolsAPI::Ergebnis<KofferLoeschpruefung>>
ToolsAPI::kofferLoeschpruefung(qint64 id) const {
  const QString pfadText = kofferPfad(id, QStringList(QStringLiteral("loeschpruefung")));
  const QueryItems abfrage = QueryItems();
  const auto dekodieren = satz<KofferLoeschpruefung>();
  auto aufgabe = lesen<KofferLoeschpruefung>(pfadText, abfrage, dekodieren);
  co_return co_await std::move(aufgabe);
}

// Does not go through kofferSenden, because that would demand a case in the reply; here success is
// enough and the body is not read.
QCoro::Task<ToolsAPI::Ergebnis<void>> ToolsAPI::kofferLoeschen(qint64 id) const {
  const QByteArray methode = QByteArrayLiteral("DELETE");
  const QString anfragePfad = kofferPfad(id);
  auto aufgabe = senden(methode, anfragePfad);
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  co_return {};
}

// The path names the tool and the body holds only the flag. kofferWerkzeugEntfernen uses the same
// path with DELETE, so the two must stay alike.
QCoro::Task<ToolsAPI::Ergebnis<KofferUebersicht>>
ToolsAPI::kofferWerkzeugSetzen(qint64 id, qint64 werkzeugID, bool pflicht) const {
  const QJsonObject body{{QStringLiteral("pflicht"), pflicht}};
  const QString pfadText =
      kofferPfad(id, QStringList{QStringLiteral("werkzeuge"), QString::number(werkzeugID)});
  const QByteArray methode = QByteArrayLiteral("PUT");
  auto aufgabe = kofferSenden(methode, pfadText, body);
  co_return co_await std::move(aufgabe);
}

// Unlike kofferLoeschen this needs the remaining case in the reply; without it the result is a
// server error.
QCoro::Task<ToolsAPI::Ergebnis<KofferUebersicht>>
ToolsAPI::kofferWerkzeugEntfernen(qint64 id, qint64 werkzeugID) const {
  const QString pfadText =
      kofferPfad(id, QStringList{QStringLiteral("werkzeuge"), QString::number(werkzeugID)});
  const QByteArray methode = QByteArrayLiteral("DELETE");
  auto aufgabe = kofferSenden(methode, pfadText, std::nullopt);
  co_return co_await std::move(aufgabe);
}

// `limit` is sent as given, without a range check. Through kofferFehlt a missing case is an error
// of its own and not an empty list.
QCoro::Task<ToolsAPI::Ergebnis<QList<Bestandskontrolle>>> ToolsAPI::kontrollen(qint64 id,
                                                                               int limit) const {
  const QueryItems query{{QStringLiteral("limit"), QString::number(limit)}};
  return listeLesen<Bestandskontrolle>(*this,
                                       kofferPfad(id, QStringList(QStringLiteral("kontrollen"))),
                                       QStringLiteral("kontrollen"), query, kofferFehlt);
}
