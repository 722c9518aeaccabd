// Maintenance plans, executions and inspection protocols.
#include "tools/client/toolsapi.h"

using namespace std::chrono_literals;

namespace {

QString wartungPfad(const QStringList &rest) {
  return ToolsAPI::pfad(
      QStringList{QStringLiteral("tools"), QStringLiteral("v1"), QStringLiteral("wartung")} + rest);
}

Decoded<ToolsAPI::DurchfuehrungErgebnis> durchfuehrungErgebnis(const QJsonValue &value) {
  FieldReader r = FieldReader::of(value);
  ToolsAPI::DurchfuehrungErgebnis e;
  e.durchfuehrung =
      r.value<Durchfuehrung>(QStringLiteral("durchfuehrung"), Durchfuehrung::fromJson);
  e.plan = r.value<WartungsPlan>(QStringLiteral("plan"), WartungsPlan::fromJson);
  return r.result(e);
}

} // namespace

QCoro::Task<ToolsAPI::Ergebnis<QList<WartungsPlan>>>
ToolsAPI::plaene(QString status, std::optional<qint64> werkzeugID) const {
  QueryItems query{{QStringLiteral("status"), status}};
  if (werkzeugID) query.append({QStringLiteral("werkzeug_id"), QString::number(*werkzeugID)});
  const QString pfadText = QStringLiteral("tools/v1/wartung");
  const QString name = QStringLiteral("plaene");
  co_return co_await laden<QList<WartungsPlan>>(pfadText, query, name, liste<WartungsPlan>());
}

QCoro::Task<ToolsAPI::Ergebnis<QList<Durchfuehrung>>> ToolsAPI::durchfuehrungen() const {
  const QString pfadText = QStringLiteral("tools/v1/wartung/durchfuehrungen");
  const QString name = QStringLiteral("durchfuehrungen");
  co_return co_await laden<QList<Durchfuehrung>>(pfadText, QueryItems(), name,
                                                 liste<Durchfuehrung>());
}

QCoro::Task<ToolsAPI::Ergebnis<WartungsPlan>>
ToolsAPI::planAnlegen(WartungsPlanEingabe eingabe) const {
  const QString pfadText = QStringLiteral("tools/v1/wartung");
  const auto dekodierer = mitglied(QStringLiteral("plan"), satz<WartungsPlan>());
  co_return co_await sendenUndLesen<WartungsPlan>(QByteArrayLiteral("POST"), pfadText,
                                                  eingabe.json(true), dekodierer, Variante::B);
}

QCoro::Task<ToolsAPI::Ergebnis<WartungsPlan>>
ToolsAPI::planAendern(qint64 id, WartungsPlanEingabe eingabe) const {
  const QString pfadText = wartungPfad(QStringList(QString::number(id)));
  const auto dekodierer = mitglied(QStringLiteral("plan"), satz<WartungsPlan>());
  co_return co_await sendenUndLesen<WartungsPlan>(QByteArrayLiteral("PATCH"), pfadText,
                                                  eingabe.json(false), dekodierer, Variante::B);
}

QCoro::Task<ToolsAPI::Ergebnis<WartungsPlan>> ToolsAPI::planArchivieren(qint64 id,
                                                                        bool reaktivieren) const {
  const QString pfadText =
      wartungPfad(QStringList{QString::number(id), reaktivieren ? QStringLiteral("reaktivieren")
                                                                : QStringLiteral("archivieren")});
  const auto dekodierer = mitglied(QStringLiteral("plan"), satz<WartungsPlan>());
  co_return co_await sendenUndLesen<WartungsPlan>(QByteArrayLiteral("POST"), pfadText, std::nullopt,
                                                  dekodierer, Variante::B);
}

QCoro::Task<ToolsAPI::Ergebnis<ToolsAPI::DurchfuehrungErgebnis>>
ToolsAPI::durchfuehrungErfassen(qint64 planID, DurchfuehrungEingabe eingabe) const {
  const QString pfadText =
      wartungPfad(QStringList{QString::number(planID), QStringLiteral("durchfuehrung")});
  const Dekodierer<DurchfuehrungErgebnis> dekodierer = durchfuehrungErgebnis;
  co_return co_await sendenUndLesen<DurchfuehrungErgebnis>(QByteArrayLiteral("POST"), pfadText,
                                                           eingabe.json(), dekodierer, Variante::B);
}

QCoro::Task<ToolsAPI::Ergebnis<void>> ToolsAPI::durchfuehrungStornieren(qint64 id,
                                                                        QString grund) const {
  const QJsonObject body{{QStringLiteral("grund"), grund}};
  const QString pfadText = wartungPfad(QStringList{
      QStringLiteral("durchfuehrungen"), QString::number(id), QStringLiteral("stornieren")});
  const auto antwort = co_await senden(QByteArrayLiteral("POST"), pfadText, body);
  if (!antwort) co_return std::unexpected(antwort.error());
  co_return {};
}

QCoro::Task<ToolsAPI::Ergebnis<void>> ToolsAPI::protokollHochladen(qint64 id,
                                                                   QByteArray pdf) const {
  const QString pfadText = wartungPfad(QStringList{
      QStringLiteral("durchfuehrungen"), QString::number(id), QStringLiteral("protokoll")});
  const auto antwort = co_await eigeneAnfrage(QByteArrayLiteral("PUT"), pfadText, std::move(pdf),
                                              QByteArrayLiteral("application/pdf"), 60s);
  if (!antwort) co_return std::unexpected(antwort.error());
  if (antwort->status == 200) co_return {};
  if (antwort->status == 413 || antwort->status == 422)
    co_return std::unexpected(ToolsAPIFehler::eingabeAbgelehnt(
        fehlerText(antwort->body).value_or(QStringLiteral("Das Protokoll wurde abgelehnt."))));
  co_return std::unexpected(fehlerFuerStatus(antwort->status, antwort->body));
}

QCoro::Task<ToolsAPI::Ergebnis<ToolsAPI::Datei>> ToolsAPI::protokoll(qint64 id) const {
  const QString pfadText = wartungPfad(QStringList{
      QStringLiteral("durchfuehrungen"), QString::number(id), QStringLiteral("protokoll")});
  const auto antwort = co_await dateiAbrufen(pfadText, QByteArrayLiteral("application/pdf"));
  if (!antwort) co_return std::unexpected(antwort.error());
  if (antwort->status != 200)
    co_return std::unexpected(fehlerFuerStatus(antwort->status, antwort->body));
  co_return Datei{antwort->body, true};
}
