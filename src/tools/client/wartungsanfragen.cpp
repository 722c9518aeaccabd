// Maintenance plans, executions and inspection protocols.
#include "tools/client/toolsapi.h"

using namespace std::chrono_literals;

namespace {

// Puts the fixed parts tools, v1 and wartung before the given ones: {"5", "durchfuehrung"} becomes
// five parts, which ToolsAPI::pfad joins.
QString wartungPfad(const QStringList &rest) {
  return ToolsAPI::pfad(
      QStringList{QStringLiteral("tools"), QStringLiteral("v1"), QStringLiteral("wartung")} + rest);
}

// Reads the execution and its plan from one answer object. Both go through the same reader before
// r.result(e), so a failure in either one can fail the whole result and no half-filled pair is
// passed on.
Decoded<ToolsAPI::DurchfuehrungErgebnis> durchfuehrungErgebnis(const QJsonValue &value) {
  FieldReader r = FieldReader::of(value);
  ToolsAPI::DurchfuehrungErgebnis e;
  e.durchfuehrung =
      r.value<Durchfuehrung>(QStringLiteral("durchfuehrung"), Durchfuehrung::fromJson);
  e.plan = r.value<WartungsPlan>(QStringLiteral("plan"), WartungsPlan::fromJson);
  return r.result(e);
}

} // namespace

// Lists the maintenance plans for a status, optionally for one tool. The status is always sent,
// even when empty, while werkzeug_id appears only when given: status "x" and tool 12 give status=x
// and werkzeug_id=12.
QCoro::Task<ToolsAPI::Ergebnis<QList<WartungsPlan>>>
ToolsAPI::plaene(QString status, std::optional<qint64> werkzeugID) const {
  QueryItems query{{QStringLiteral("status"), status}};
  if (werkzeugID) query.append({QStringLiteral("werkzeug_id"), QString::number(*werkzeugID)});
  const QString pfadText = QStringLiteral("tools/v1/wartung");
  const QString name = QStringLiteral("plaene");
  const auto dekodieren = liste<WartungsPlan>();
  auto aufgabe = laden<QList<WartungsPlan>>(pfadText, query, name, dekodieren);
  co_return co_await std::move(aufgabe);
}

// Loads the executions across plans: the path has no plan id and the query is empty.
QCoro::Task<ToolsAPI::Ergebnis<QList<Durchfuehrung>>> ToolsAPI::durchfuehrungen() const {
  const QString pfadText = QStringLiteral("tools/v1/wartung/durchfuehrungen");
  const QString name = QStringLiteral("durchfuehrungen");
  const QueryItems abfrage = QueryItems();
  const auto dekodieren = liste<Durchfuehrung>();
  auto aufgabe = laden<QList<Durchfuehrung>>(pfadText, abfrage, name, dekodieren);
  co_return co_await std::move(aufgabe);
}

// Creates a plan. The flag passed to eingabe.json() is true here and false in planAendern, so the
// input can build a different body for a new plan than for a change.
QCoro::Task<ToolsAPI::Ergebnis<WartungsPlan>>
ToolsAPI::planAnlegen(WartungsPlanEingabe eingabe) const {
  return satzSenden<WartungsPlan>(*this, QByteArrayLiteral("POST"),
                                  QStringLiteral("tools/v1/wartung"), QStringLiteral("plan"),
                                  eingabe.json(true), Variante::B);
}

QCoro::Task<ToolsAPI::Ergebnis<WartungsPlan>>
ToolsAPI::planAendern(qint64 id, WartungsPlanEingabe eingabe) const {
  return satzSenden<WartungsPlan>(*this, QByteArrayLiteral("PATCH"),
                                  wartungPfad(QStringList(QString::number(id))),
                                  QStringLiteral("plan"), eingabe.json(false), Variante::B);
}

// Covers both directions with one request; only the last path part differs, "reaktivieren" for
// true and "archivieren" for false. The path says everything, so no body is sent. The plan in the
// answer shows the new state.
QCoro::Task<ToolsAPI::Ergebnis<WartungsPlan>> ToolsAPI::planArchivieren(qint64 id,
                                                                        bool reaktivieren) const {
  return satzSenden<WartungsPlan>(
      *this, QByteArrayLiteral("POST"),
      wartungPfad(QStringList{QString::number(id), reaktivieren ? QStringLiteral("reaktivieren")
                                                                : QStringLiteral("archivieren")}),
      QStringLiteral("plan"), std::nullopt, Variante::B);
}

// Records an execution for a plan. The answer brings the execution and the plan together, so the
// caller can refresh both without a second request.
QCoro::Task<ToolsAPI::Ergebnis<ToolsAPI::DurchfuehrungErgebnis>>
ToolsAPI::durchfuehrungErfassen(qint64 planID, DurchfuehrungEingabe eingabe) const {
  const QString pfadText =
      wartungPfad(QStringList{QString::number(planID), QStringLiteral("durchfuehrung")});
  const Dekodierer<DurchfuehrungErgebnis> dekodierer = durchfuehrungErgebnis;
  const QByteArray methode = QByteArrayLiteral("POST");
  const auto inhalt = eingabe.json();
  auto aufgabe =
      sendenUndLesen<DurchfuehrungErgebnis>(methode, pfadText, inhalt, dekodierer, Variante::B);
  co_return co_await std::move(aufgabe);
}

// Here id is the execution's, not the plan's. The reason goes out exactly as given, without the
// getrimmt used in kostenStornieren, and the answer's content is not decoded.
QCoro::Task<ToolsAPI::Ergebnis<void>> ToolsAPI::durchfuehrungStornieren(qint64 id,
                                                                        QString grund) const {
  const QJsonObject body{{QStringLiteral("grund"), grund}};
  const QString pfadText = wartungPfad(QStringList{
      QStringLiteral("durchfuehrungen"), QString::number(id), QStringLiteral("stornieren")});
  const QByteArray methode = QByteArrayLiteral("POST");
  auto aufgabe = senden(methode, pfadText, body);
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  co_return {};
}

// Uploads the PDF bytes as the request body itself. That is why it goes through eigeneAnfrage
// instead of senden, which the other requests use with JSON, and why the status is judged here.
QCoro::Task<ToolsAPI::Ergebnis<void>> ToolsAPI::protokollHochladen(qint64 id,
                                                                   QByteArray pdf) const {
  const QString pfadText = wartungPfad(QStringList{
      QStringLiteral("durchfuehrungen"), QString::number(id), QStringLiteral("protokoll")});
  const QByteArray methode = QByteArrayLiteral("PUT");
  const QByteArray inhaltsTyp = QByteArrayLiteral("application/pdf");
  auto aufgabe = eigeneAnfrage(methode, pfadText, std::move(pdf), inhaltsTyp, 60s);
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  // Only 200 counts as success; even another 2xx status such as 204 goes on to fehlerFuerStatus.
  if (antwort->status == 200) co_return {};
  // Both statuses become eingabeAbgelehnt, whose text the user sees unchanged. It is the server's
  // own text if the body yields one, otherwise the fixed sentence.
  if (antwort->status == 413 || antwort->status == 422)
    co_return std::unexpected(ToolsAPIFehler::eingabeAbgelehnt(
        fehlerText(antwort->body).value_or(QStringLiteral("Das Protokoll wurde abgelehnt."))));
  co_return std::unexpected(fehlerFuerStatus(antwort->status, antwort->body));
}

// Fetches the PDF from the path that protokollHochladen writes to.
QCoro::Task<ToolsAPI::Ergebnis<ToolsAPI::Datei>> ToolsAPI::protokoll(qint64 id) const {
  const QString pfadText = wartungPfad(QStringList{
      QStringLiteral("durchfuehrungen"), QString::number(id), QStringLiteral("protokoll")});
  const QByteArray inhaltsTyp = QByteArrayLiteral("application/pdf");
  auto aufgabe = dateiAbrufen(pfadText, inhaltsTyp);
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  // An answer with an error status still arrives as a result with a body. Without this test that
  // body would be handed out as the protocol file.
  if (antwort->status != 200)
    co_return std::unexpected(fehlerFuerStatus(antwort->status, antwort->body));
  co_return Datei{antwort->body, true};
}
