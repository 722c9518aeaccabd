// Issue and return of tools and cases, and corrections of issues.
#include "tools/client/toolsapi.h"

#include <QJsonArray>

using namespace std::chrono_literals;

namespace {

QString textOder(const QByteArray &body, const QString &ersatz) {
  return ToolsAPI::fehlerText(body).value_or(ersatz);
}

// {"ausgabe": ..., "wiederholt": optional Boolean}; the flag is checked and not handed on.
Decoded<Ausgabe> ausgabeAntwort(const QJsonValue &value) {
  FieldReader r = FieldReader::of(value);
  const Ausgabe ausgabe = r.value<Ausgabe>(QStringLiteral("ausgabe"), Ausgabe::fromJson);
  r.optFlag(QStringLiteral("wiederholt"));
  return r.result(ausgabe);
}

} // namespace

QCoro::Task<ToolsAPI::Ergebnis<QList<Ausgabe>>>
ToolsAPI::ausgaben(AusgabeFilter filter, std::optional<qint64> mitarbeiterID,
                   std::optional<qint64> werkzeugID) const {
  QueryItems query{{QStringLiteral("status"), rohwert(filter)}};
  if (mitarbeiterID)
    query.append({QStringLiteral("mitarbeiter_id"), QString::number(*mitarbeiterID)});
  if (werkzeugID) query.append({QStringLiteral("werkzeug_id"), QString::number(*werkzeugID)});
  const QString pfadText = QStringLiteral("tools/v1/ausgaben");
  const auto dekodieren = mitglied(QStringLiteral("ausgaben"), liste<Ausgabe>());
  auto aufgabe = lesen<QList<Ausgabe>>(pfadText, query, dekodieren);
  co_return co_await std::move(aufgabe);
}

QCoro::Task<ToolsAPI::Ergebnis<Ausgabe>> ToolsAPI::ausgeben(AusgabeEingabe eingabe) const {
  const QByteArray body = QJsonDocument(eingabe.json()).toJson(QJsonDocument::Compact);
  const QByteArray methode = QByteArrayLiteral("POST");
  const QString anfragePfad = QStringLiteral("tools/v1/ausgaben");
  const QByteArray inhaltsTyp = QByteArrayLiteral("application/json");
  auto aufgabe = eigeneAnfrage(methode, anfragePfad, body, inhaltsTyp, 20s);
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  const int status = antwort->status;
  if (status == 200 || status == 201) {
    const auto ausgabe = dekodiereKoerper<Ausgabe>(antwort->body, ausgabeAntwort);
    if (!ausgabe) co_return std::unexpected(ToolsAPIFehler::serverfehler(status));
    co_return *ausgabe;
  }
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

QCoro::Task<ToolsAPI::Ergebnis<Ausgabe>> ToolsAPI::zuruecknehmen(qint64 id,
                                                                 RueckgabeEingabe eingabe) const {
  const QByteArray body = QJsonDocument(eingabe.json()).toJson(QJsonDocument::Compact);
  const QString pfadText =
      pfad({QStringLiteral("tools"), QStringLiteral("v1"), QStringLiteral("ausgaben"),
            QString::number(id), QStringLiteral("rueckgabe")});
  const QByteArray methode = QByteArrayLiteral("POST");
  const QByteArray inhaltsTyp = QByteArrayLiteral("application/json");
  auto aufgabe = eigeneAnfrage(methode, pfadText, body, inhaltsTyp, 30s);
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  const int status = antwort->status;
  if (status == 200) {
    const auto ausgabe = dekodiereKoerper<Ausgabe>(antwort->body, ausgabeAntwort);
    if (!ausgabe) co_return std::unexpected(ToolsAPIFehler::serverfehler(200));
    co_return *ausgabe;
  }
  if (isRejection(status) || status == 503)
    co_return std::unexpected(ToolsAPIFehler::eingabeAbgelehnt(
        textOder(antwort->body, QStringLiteral("Die Rückgabe wurde nicht gespeichert."))));
  if (status == 404)
    co_return std::unexpected(
        ToolsAPIFehler::eingabeAbgelehnt(QStringLiteral("Ausgabe nicht gefunden.")));
  co_return std::unexpected(fehlerFuerStatus(status, antwort->body));
}

QCoro::Task<ToolsAPI::Ergebnis<KofferAusgabeErgebnis>>
ToolsAPI::kofferAusgeben(qint64 kofferID, KofferAusgabeEingabe eingabe) const {
  const QByteArray body = QJsonDocument(eingabe.json()).toJson(QJsonDocument::Compact);
  const QString pfadText =
      pfad({QStringLiteral("tools"), QStringLiteral("v1"), QStringLiteral("koffer"),
            QString::number(kofferID), QStringLiteral("ausgabe")});
  const QByteArray methode = QByteArrayLiteral("POST");
  const QByteArray inhaltsTyp = QByteArrayLiteral("application/json");
  auto aufgabe = eigeneAnfrage(methode, pfadText, body, inhaltsTyp, 30s);
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  const int status = antwort->status;
  if (status == 200 || status == 201) {
    const auto ergebnis = dekodiereKoerper(antwort->body, satz<KofferAusgabeErgebnis>());
    if (!ergebnis) co_return std::unexpected(ToolsAPIFehler::serverfehler(status));
    co_return *ergebnis;
  }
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

QCoro::Task<ToolsAPI::Ergebnis<QList<AusgegebenerKoffer>>>
ToolsAPI::kofferAusgaben(std::optional<qint64> mitarbeiterID) const {
  QueryItems query;
  if (mitarbeiterID)
    query.append({QStringLiteral("mitarbeiter_id"), QString::number(*mitarbeiterID)});
  const QString pfadText = QStringLiteral("tools/v1/kofferausgaben");
  const auto dekodieren = mitglied(QStringLiteral("kofferausgaben"), liste<AusgegebenerKoffer>());
  auto aufgabe = lesen<QList<AusgegebenerKoffer>>(pfadText, query, dekodieren);
  co_return co_await std::move(aufgabe);
}

QCoro::Task<ToolsAPI::Ergebnis<KofferRueckgabeErgebnis>>
ToolsAPI::kofferZuruecknehmen(qint64 kofferID, KofferRueckgabeEingabe eingabe) const {
  const QByteArray body = QJsonDocument(eingabe.json()).toJson(QJsonDocument::Compact);
  const QString pfadText =
      pfad({QStringLiteral("tools"), QStringLiteral("v1"), QStringLiteral("koffer"),
            QString::number(kofferID), QStringLiteral("rueckgabe")});
  const QByteArray methode = QByteArrayLiteral("POST");
  const QByteArray inhaltsTyp = QByteArrayLiteral("application/json");
  auto aufgabe = eigeneAnfrage(methode, pfadText, body, inhaltsTyp, 30s);
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  const int status = antwort->status;
  if (status == 200) {
    const auto ergebnis = dekodiereKoerper(antwort->body, satz<KofferRueckgabeErgebnis>());
    if (!ergebnis) co_return std::unexpected(ToolsAPIFehler::serverfehler(200));
    co_return *ergebnis;
  }
  if (isRejection(status) || status == 503)
    co_return std::unexpected(
        ToolsAPIFehler::eingabeAbgelehnt(kofferRueckgabeAblehnungsText(antwort->body)));
  if (status == 404)
    co_return std::unexpected(
        ToolsAPIFehler::eingabeAbgelehnt(QStringLiteral("Koffer nicht gefunden.")));
  co_return std::unexpected(fehlerFuerStatus(status, antwort->body));
}

QCoro::Task<ToolsAPI::Ergebnis<void>> ToolsAPI::ausgabeStornieren(qint64 id, QString grund,
                                                                  bool kofferAusgabe) const {
  const QString art = kofferAusgabe ? QStringLiteral("kofferausgaben") : QStringLiteral("ausgaben");
  const QJsonObject body{{QStringLiteral("grund"), grund}};
  const QString pfadText = pfad(QStringList{QStringLiteral("tools"), QStringLiteral("v1"), art,
                                            QString::number(id), QStringLiteral("stornieren")});
  const QByteArray methode = QByteArrayLiteral("POST");
  auto aufgabe = senden(methode, pfadText, body);
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  co_return {};
}

QCoro::Task<ToolsAPI::Ergebnis<void>>
ToolsAPI::faelligkeitSetzen(qint64 id, std::optional<QString> faelligAm, bool kofferAusgabe) const {
  const QString art = kofferAusgabe ? QStringLiteral("kofferausgaben") : QStringLiteral("ausgaben");
  const QJsonObject body{{QStringLiteral("faellig_am"),
                          faelligAm ? QJsonValue(*faelligAm) : QJsonValue(QJsonValue::Null)}};
  const QString pfadText = pfad(QStringList{QStringLiteral("tools"), QStringLiteral("v1"), art,
                                            QString::number(id), QStringLiteral("faelligkeit")});
  const QByteArray methode = QByteArrayLiteral("PUT");
  auto aufgabe = senden(methode, pfadText, body);
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  co_return {};
}

namespace {

struct AblehnungsTeil {
  QString name;
  std::optional<QString> mitarbeiter;
  std::optional<bool> fehltGemeldet;
};

Decoded<AblehnungsTeil> ablehnungsTeil(const QJsonValue &value, const QStringList &path) {
  FieldReader r = FieldReader::of(value, path);
  AblehnungsTeil t;
  t.name = r.text(QStringLiteral("name"));
  t.mitarbeiter = r.optText(QStringLiteral("mitarbeiter"));
  t.fehltGemeldet = r.optFlag(QStringLiteral("fehlt_gemeldet"));
  return r.result(t);
}

} // namespace

QString ToolsAPI::kofferAblehnungsText(const QByteArray &body) {
  // A body that does not decode counts as a rejection without any member.
  const QJsonDocument document = QJsonDocument::fromJson(body);
  FieldReader r = FieldReader::of(document.isObject() ? QJsonValue(document.object())
                                                      : QJsonValue(QJsonValue::Undefined));
  const auto fehler = r.optText(QStringLiteral("error"));
  r.optText(QStringLiteral("code"));
  const auto teile = r.optList<AblehnungsTeil>(QStringLiteral("teile"), ablehnungsTeil);
  const auto werkzeuge = r.optList<AblehnungsTeil>(QStringLiteral("werkzeuge"), ablehnungsTeil);
  if (!r.ok()) return QStringLiteral("Der Koffer wurde nicht ausgegeben.");

  QString meldung = fehler.value_or(QStringLiteral("Der Koffer wurde nicht ausgegeben."));
  const QList<AblehnungsTeil> liste = teile ? *teile : werkzeuge.value_or(QList<AblehnungsTeil>());
  QStringList eintraege;
  for (const AblehnungsTeil &t : liste) {
    if (!t.mitarbeiter) {
      eintraege << t.name;
      continue;
    }
    eintraege << t.name + QStringLiteral(" (bei ") + *t.mitarbeiter +
                     (t.fehltGemeldet.value_or(false) ? QStringLiteral(", fehlt") : QString()) +
                     QStringLiteral(")");
  }
  if (!eintraege.isEmpty()) meldung += QStringLiteral(": ") + eintraege.join(QStringLiteral(", "));
  return meldung;
}

QString ToolsAPI::kofferRueckgabeAblehnungsText(const QByteArray &body) {
  const QJsonDocument document = QJsonDocument::fromJson(body);
  FieldReader r = FieldReader::of(document.isObject() ? QJsonValue(document.object())
                                                      : QJsonValue(QJsonValue::Undefined));
  const auto fehler = r.optText(QStringLiteral("error"));
  const auto nichtErfasst =
      r.optList<QString>(QStringLiteral("nicht_erfasst"),
                         [](const QJsonValue &v, const QStringList &p) -> Decoded<QString> {
                           FieldReader t = FieldReader::of(v, p);
                           const QString name = t.text(QStringLiteral("name"));
                           return t.result(name);
                         });
  if (!r.ok()) return QStringLiteral("Die Kofferrückgabe wurde nicht gespeichert.");
  QString meldung = fehler.value_or(QStringLiteral("Die Kofferrückgabe wurde nicht gespeichert."));
  if (nichtErfasst && !nichtErfasst->isEmpty())
    meldung += QStringLiteral(": ") + nichtErfasst->join(QStringLiteral(", "));
  return meldung;
}
