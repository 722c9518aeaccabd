// Issue and return of tools and cases, and corrections of issues.
#include "tools/client/toolsapi.h"
#include "tools/model/recordfields.h"

#include <QJsonArray>

using namespace std::chrono_literals;

namespace {

// Prefers the text the server sent; `ersatz` is used only when the body yields none.
QString textOder(const QByteArray &body, const QString &ersatz) {
  return ToolsAPI::fehlerText(body).value_or(ersatz);
}

// tools/v1/<bereich>/<id>/<aktion>
QString ausgabenPfad(const QString &bereich, qint64 id, const QString &aktion) {
  // For "ausgaben", 7 and "rueckgabe" the segments are tools, v1, ausgaben, 7 and rueckgabe.
  return ToolsAPI::pfad(
      {QStringLiteral("tools"), QStringLiteral("v1"), bereich, QString::number(id), aktion});
}

// An issue or return posted as JSON with its own time-out; the caller reads the statuses.
QCoro::Task<ToolsAPI::Ergebnis<ToolsAPI::Antwort>>
jsonPosten(ToolsAPI api, QString pfad, QJsonObject eingabe, std::chrono::milliseconds timeout) {
  // A failed precondition ends the call before a request is built, so nothing is sent. The
  // parameters are taken by value because the coroutine can outlive the caller's arguments while
  // it is suspended.
  if (const auto fehler = api.preconditionError()) co_return std::unexpected(*fehler);
  platform::HttpRequest request = api.writeRequest(QByteArrayLiteral("POST"), pfad, eingabe);
  request.timeout = timeout;
  auto aufgabe = api.ausfuehren(request);
  co_return co_await std::move(aufgabe);
}

// The record of an accepted answer; a body that does not decode is a server error with the
// answer's status.
template <typename T>
ToolsAPI::Ergebnis<T> angenommen(const ToolsAPI::Antwort &antwort,
                                 const ToolsAPI::Dekodierer<T> &dekodierer) {
  const auto wert = ToolsAPI::dekodiereKoerper(antwort.body, dekodierer);
  // The status alone does not make a success: a 200 with an unusable body ends as a server error
  // that carries 200.
  if (!wert) return std::unexpected(ToolsAPIFehler::serverfehler(antwort.status));
  return *wert;
}

// A change to a tool issue ("ausgaben") or a case issue ("kofferausgaben") under `aktion`,
// answered by the common write rules.
QCoro::Task<ToolsAPI::Ergebnis<void>> ausgabeAendern(ToolsAPI api, QByteArray verb,
                                                     bool kofferAusgabe, qint64 id, QString aktion,
                                                     QJsonObject body) {
  // Issues of tools and of cases differ only in this path segment; action and body are the same
  // for both.
  const QString art = kofferAusgabe ? QStringLiteral("kofferausgaben") : QStringLiteral("ausgaben");
  auto aufgabe = api.senden(std::move(verb), ausgabenPfad(art, id, aktion), body);
  const auto antwort = co_await std::move(aufgabe);
  // Only success or error is passed on; the content of a successful answer is dropped.
  if (!antwort) co_return std::unexpected(antwort.error());
  co_return {};
}

// {"ausgabe": ..., "wiederholt": optional Boolean}; the flag is checked and not handed on.
Decoded<Ausgabe> ausgabeAntwort(const QJsonValue &value) {
  FieldReader r = FieldReader::of(value);
  const Ausgabe ausgabe = r.value<Ausgabe>(QStringLiteral("ausgabe"), Ausgabe::fromJson);
  r.optFlag(QStringLiteral("wiederholt"));
  return r.result(ausgabe);
}

} // namespace

// The status filter is part of every query, while the two ids are added only when set. With
// employee 5 and no tool the query holds `status` and `mitarbeiter_id=5`.
QCoro::Task<ToolsAPI::Ergebnis<QList<Ausgabe>>>
ToolsAPI::ausgaben(AusgabeFilter filter, std::optional<qint64> mitarbeiterID,
                   std::optional<qint64> werkzeugID) const {
  QueryItems query{{QStringLiteral("status"), rohwert(filter)}};
  if (mitarbeiterID)
    query.append({QStringLiteral("mitarbeiter_id"), QString::number(*mitarbeiterID)});
  if (werkzeugID) query.append({QStringLiteral("werkzeug_id"), QString::number(*werkzeugID)});
  return listeLesen<Ausgabe>(*this, QStringLiteral("tools/v1/ausgaben"), QStringLiteral("ausgaben"),
                             std::move(query));
}

// Posts a tool issue and sorts the answer by status. Rejections, 403 and 404 become "input
// refused" errors with the server's text or a fitting German sentence; what is left goes to the
// common status mapping.
QCoro::Task<ToolsAPI::Ergebnis<Ausgabe>> ToolsAPI::ausgeben(AusgabeEingabe eingabe) const {
  auto aufgabe = jsonPosten(*this, QStringLiteral("tools/v1/ausgaben"), eingabe.json(), 20s);
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  const int status = antwort->status;
  // Both statuses count as accepted and are decoded in the same way.
  if (status == 200 || status == 201) co_return angenommen<Ausgabe>(*antwort, ausgabeAntwort);
  if (isRejection(status))
    co_return std::unexpected(ToolsAPIFehler::eingabeAbgelehnt(
        textOder(antwort->body, QStringLiteral("Die Ausgabe wurde vom Server abgelehnt."))));
  if (status == 403)
    co_return std::unexpected(ToolsAPIFehler::eingabeAbgelehnt(
        textOder(antwort->body, QStringLiteral("Keine Berechtigung für diese Ausgabe."))));
  if (status == 404)
    co_return std::unexpected(ToolsAPIFehler::eingabeAbgelehnt(
        textOder(antwort->body, QStringLiteral("Werkzeug oder Mitarbeiter nicht gefunden."))));
  co_return std::unexpected(fehlerFuerStatus(status, antwort->body));
}

// Posts the return of one tool issue, with 30 seconds instead of the 20 allowed for issuing. Here
// only 200 is a success, and a 403 has no branch of its own.
QCoro::Task<ToolsAPI::Ergebnis<Ausgabe>> ToolsAPI::zuruecknehmen(qint64 id,
                                                                 RueckgabeEingabe eingabe) const {
  const QString pfadText =
      ausgabenPfad(QStringLiteral("ausgaben"), id, QStringLiteral("rueckgabe"));
  auto aufgabe = jsonPosten(*this, pfadText, eingabe.json(), 30s);
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  const int status = antwort->status;
  if (status == 200) co_return angenommen<Ausgabe>(*antwort, ausgabeAntwort);
  // A 503 is treated like a rejection, so the user reads that the return was not saved, or the
  // server's own reason, and not a general server error.
  if (isRejection(status) || status == 503)
    co_return std::unexpected(ToolsAPIFehler::eingabeAbgelehnt(
        textOder(antwort->body, QStringLiteral("Die Rückgabe wurde nicht gespeichert."))));
  // The text is fixed here; the body of a 404 is not read.
  if (status == 404)
    co_return std::unexpected(
        ToolsAPIFehler::eingabeAbgelehnt(QStringLiteral("Ausgabe nicht gefunden.")));
  co_return std::unexpected(fehlerFuerStatus(status, antwort->body));
}

// Issues a whole case. It differs from ausgeben() in that a refusal may name the items in the way,
// which kofferAblehnungsText() puts into the message.
QCoro::Task<ToolsAPI::Ergebnis<KofferAusgabeErgebnis>>
ToolsAPI::kofferAusgeben(qint64 kofferID, KofferAusgabeEingabe eingabe) const {
  const QString pfadText =
      ausgabenPfad(QStringLiteral("koffer"), kofferID, QStringLiteral("ausgabe"));
  auto aufgabe = jsonPosten(*this, pfadText, eingabe.json(), 30s);
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  const int status = antwort->status;
  if (status == 200 || status == 201) co_return angenommen(*antwort, satz<KofferAusgabeErgebnis>());
  // 503 shares this branch, so its body is also searched for the items concerned.
  if (isRejection(status) || status == 503)
    co_return std::unexpected(
        ToolsAPIFehler::eingabeAbgelehnt(kofferAblehnungsText(antwort->body)));
  if (status == 403)
    co_return std::unexpected(ToolsAPIFehler::eingabeAbgelehnt(
        textOder(antwort->body, QStringLiteral("Keine Berechtigung für diese Ausgabe."))));
  if (status == 404)
    co_return std::unexpected(ToolsAPIFehler::eingabeAbgelehnt(
        textOder(antwort->body, QStringLiteral("Koffer oder Mitarbeiter nicht gefunden."))));
  co_return std::unexpected(fehlerFuerStatus(status, antwort->body));
}

// Without an employee the query stays empty and the list is not narrowed down.
QCoro::Task<ToolsAPI::Ergebnis<QList<AusgegebenerKoffer>>>
ToolsAPI::kofferAusgaben(std::optional<qint64> mitarbeiterID) const {
  QueryItems query;
  if (mitarbeiterID)
    query.append({QStringLiteral("mitarbeiter_id"), QString::number(*mitarbeiterID)});
  return listeLesen<AusgegebenerKoffer>(*this, QStringLiteral("tools/v1/kofferausgaben"),
                                        QStringLiteral("kofferausgaben"), std::move(query));
}

// Takes a case back as a whole, addressed by the id of the case and not by that of an issue.
// Refusals can list items that were not recorded, which kofferRueckgabeAblehnungsText() appends.
QCoro::Task<ToolsAPI::Ergebnis<KofferRueckgabeErgebnis>>
ToolsAPI::kofferZuruecknehmen(qint64 kofferID, KofferRueckgabeEingabe eingabe) const {
  const QString pfadText =
      ausgabenPfad(QStringLiteral("koffer"), kofferID, QStringLiteral("rueckgabe"));
  auto aufgabe = jsonPosten(*this, pfadText, eingabe.json(), 30s);
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  const int status = antwort->status;
  if (status == 200) co_return angenommen(*antwort, satz<KofferRueckgabeErgebnis>());
  if (isRejection(status) || status == 503)
    co_return std::unexpected(
        ToolsAPIFehler::eingabeAbgelehnt(kofferRueckgabeAblehnungsText(antwort->body)));
  if (status == 404)
    co_return std::unexpected(
        ToolsAPIFehler::eingabeAbgelehnt(QStringLiteral("Koffer nicht gefunden.")));
  co_return std::unexpected(fehlerFuerStatus(status, antwort->body));
}

// `kofferAusgabe` says which kind of issue `id` belongs to. Issue 7 of a tool goes to
// ausgaben/7/stornieren, issue 7 of a case to kofferausgaben/7/stornieren.
QCoro::Task<ToolsAPI::Ergebnis<void>> ToolsAPI::ausgabeStornieren(qint64 id, QString grund,
                                                                  bool kofferAusgabe) const {
  const QJsonObject body{{QStringLiteral("grund"), grund}};
  auto aufgabe = ausgabeAendern(*this, QByteArrayLiteral("POST"), kofferAusgabe, id,
                                QStringLiteral("stornieren"), body);
  co_return co_await std::move(aufgabe);
}

QCoro::Task<ToolsAPI::Ergebnis<void>>
ToolsAPI::faelligkeitSetzen(qint64 id, std::optional<QString> faelligAm, bool kofferAusgabe) const {
  // The key is sent in either case: without a date its value is an explicit JSON null. Both
  // branches are wrapped in QJsonValue because the conditional operator needs a common type.
  const QJsonObject body{{QStringLiteral("faellig_am"),
                          faelligAm ? QJsonValue(*faelligAm) : QJsonValue(QJsonValue::Null)}};
  auto aufgabe = ausgabeAendern(*this, QByteArrayLiteral("PUT"), kofferAusgabe, id,
                                QStringLiteral("faelligkeit"), body);
  co_return co_await std::move(aufgabe);
}

namespace {

// One entry of a refusal's list: the item, optionally who has it, and whether it has been reported
// missing.
struct AblehnungsTeil {
  QString name;
  std::optional<QString> mitarbeiter;
  std::optional<bool> fehltGemeldet;
};

const auto ablehnungsTeil = recordfields::recordDecoder<AblehnungsTeil>(
    recordfields::field("name", &AblehnungsTeil::name),
    recordfields::field("mitarbeiter", &AblehnungsTeil::mitarbeiter),
    recordfields::field("fehlt_gemeldet", &AblehnungsTeil::fehltGemeldet));

// The members of a refusal's body; a body that does not decode counts as a refusal without any
// member.
FieldReader ablehnungLesen(const QByteArray &body) {
  // Broken JSON gives an empty document, and an array at the top is no object either; both end up
  // as Undefined.
  const QJsonDocument document = QJsonDocument::fromJson(body);
  return FieldReader::of(document.isObject() ? QJsonValue(document.object())
                                             : QJsonValue(QJsonValue::Undefined));
}

} // namespace

// Joins the server's reason and the items it names into one sentence. With the reason "Nicht
// vollständig", a "Bohrer" held by "X" and reported missing, and a "Säge" without a holder, the
// result is "Nicht vollständig: Bohrer (bei X, fehlt), Säge".
QString ToolsAPI::kofferAblehnungsText(const QByteArray &body) {
  FieldReader r = ablehnungLesen(body);
  const auto fehler = r.optText(QStringLiteral("error"));
  r.optText(QStringLiteral("code"));
  const auto teile = r.optList<AblehnungsTeil>(QStringLiteral("teile"), ablehnungsTeil);
  const auto werkzeuge = r.optList<AblehnungsTeil>(QStringLiteral("werkzeuge"), ablehnungsTeil);
  // If a member does not fit, the whole body is given up, including a readable `error`, and the
  // fixed sentence is returned.
  if (!r.ok()) return QStringLiteral("Der Koffer wurde nicht ausgegeben.");

  QString meldung = fehler.value_or(QStringLiteral("Der Koffer wurde nicht ausgegeben."));
  // `teile` takes precedence when present; the two lists are not merged.
  const QList<AblehnungsTeil> liste = teile ? *teile : werkzeuge.value_or(QList<AblehnungsTeil>());
  QStringList eintraege;
  for (const AblehnungsTeil &t : liste) {
    // Without a holder only the name is listed, even if the item is reported missing.
    if (!t.mitarbeiter) {
      eintraege << t.name;
      continue;
    }
    eintraege << t.name + QStringLiteral(" (bei ") + *t.mitarbeiter +
                     (t.fehltGemeldet.value_or(false) ? QStringLiteral(", fehlt") : QString()) +
                     QStringLiteral(")");
  }
  // The colon is added only when something follows it.
  if (!eintraege.isEmpty()) meldung += QStringLiteral(": ") + eintraege.join(QStringLiteral(", "));
  return meldung;
}

// Works like kofferAblehnungsText(), but with a plain list of names: "Hammer" and "Zange" in
// `nicht_erfasst` give the reason followed by ": Hammer, Zange".
QString ToolsAPI::kofferRueckgabeAblehnungsText(const QByteArray &body) {
  FieldReader r = ablehnungLesen(body);
  const auto fehler = r.optText(QStringLiteral("error"));
  // The entries are objects, of which only `name` is used, so the list can be joined directly.
  const auto nichtErfasst =
      r.optList<QString>(QStringLiteral("nicht_erfasst"),
                         [](const QJsonValue &v, const QStringList &p) -> Decoded<QString> {
                           FieldReader t = FieldReader::of(v, p);
                           const QString name = t.text(QStringLiteral("name"));
                           return t.result(name);
                         });
  // Checked after both members have been read, so a misfit in either leads to the fixed sentence.
  if (!r.ok()) return QStringLiteral("Die Kofferrückgabe wurde nicht gespeichert.");
  QString meldung = fehler.value_or(QStringLiteral("Die Kofferrückgabe wurde nicht gespeichert."));
  if (nichtErfasst && !nichtErfasst->isEmpty())
    meldung += QStringLiteral(": ") + nichtErfasst->join(QStringLiteral(", "));
  return meldung;
}
