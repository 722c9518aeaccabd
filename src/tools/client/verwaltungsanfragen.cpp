// Settings, dashboard, beacons, costs and the period report.
#include "tools/client/toolsapi.h"
#include "tools/model/serverdatum.h"

namespace {

// beaconPfad(7) joins the parts tools, v1, beacons and 7; beaconPfad(7, "zuordnung") adds one
// more. An empty rest is skipped so that the path does not end in an empty part.
QString beaconPfad(qint64 id, const QString &rest = {}) {
  QStringList teile{QStringLiteral("tools"), QStringLiteral("v1"), QStringLiteral("beacons"),
                    QString::number(id)};
  if (!rest.isEmpty()) teile << rest;
  return ToolsAPI::pfad(teile);
}

// Sends only the calendar day, such as 2024-03-05, without the time. Which day a moment near
// midnight belongs to is up to anzeigeText.
QString tagText(const QDateTime &moment) {
  return anzeigeText(moment, QStringLiteral("yyyy-MM-dd"));
}

Decoded<bool> quittung(const QJsonValue &value) {
  FieldReader r = FieldReader::of(value);
  // The flag has to be read before r.result(), so that a failure of this read can still become the
  // result's error.
  const bool quittiert = r.flag(QStringLiteral("quittiert"));
  return r.result(quittiert);
}

} // namespace

// Sends the one setting and decodes the settings found under "einstellungen" in the answer. The
// caller therefore gets the server's state and not an echo of the argument.
QCoro::Task<ToolsAPI::Ergebnis<ToolsEinstellungen>>
ToolsAPI::einstellungenSpeichern(bool selbstentnahme) const {
  const QJsonObject body{{QStringLiteral("selbstentnahme"), selbstentnahme}};
  const QString pfadText = QStringLiteral("tools/v1/einstellungen");
  const QByteArray methode = QByteArrayLiteral("PUT");
  // Path, method and body are named locals of the coroutine, so they live on across the suspension
  // below even if the task only refers to them. The other requests here follow the same pattern.
  auto aufgabe = senden(methode, pfadText, body);
  const auto antwort = co_await std::move(aufgabe);
  // The error has to be passed on before the body is touched, because a failed result holds no
  // answer to read.
  if (!antwort) co_return std::unexpected(antwort.error());
  co_return huelleDekodieren<ToolsEinstellungen>(antwort->body, QStringLiteral("einstellungen"),
                                                 satz<ToolsEinstellungen>());
}

// The whole answer is the record, so there is no envelope name to give, unlike in kosten() or
// bericht(). The empty query adds no parameters.
QCoro::Task<ToolsAPI::Ergebnis<ToolsDashboardAntwort>> ToolsAPI::dashboard() const {
  const QString pfadText = QStringLiteral("tools/v1/dashboard");
  const QueryItems abfrage = QueryItems();
  const auto dekodieren = satz<ToolsDashboardAntwort>();
  auto aufgabe = lesen<ToolsDashboardAntwort>(pfadText, abfrage, dekodieren);
  co_return co_await std::move(aufgabe);
}

// Read like the dashboard: one record that fills the whole answer, without envelope or parameters.
QCoro::Task<ToolsAPI::Ergebnis<BeaconUeberwachung>> ToolsAPI::beaconUeberwachung() const {
  const QString pfadText = QStringLiteral("tools/v1/beacons/ueberwachung");
  const QueryItems abfrage = QueryItems();
  const auto dekodieren = satz<BeaconUeberwachung>();
  auto aufgabe = lesen<BeaconUeberwachung>(pfadText, abfrage, dekodieren);
  co_return co_await std::move(aufgabe);
}

// Acknowledges a beacon message with an optional note. The answer has to decode through quittung,
// otherwise the caller gets an error; the decoded flag itself is not passed on.
QCoro::Task<ToolsAPI::Ergebnis<void>> ToolsAPI::meldungQuittieren(qint64 id, QString notiz) const {
  const QString bemerkung = getrimmt(notiz);
  // The key is always sent. A note that is empty after getrimmt goes out as null instead of an
  // empty text, so the server sees "no note" in one form only.
  const QJsonObject body{{QStringLiteral("notiz"), bemerkung.isEmpty()
                                                       ? QJsonValue(QJsonValue::Null)
                                                       : QJsonValue(bemerkung)}};
  const QString pfadText = pfad(QStringList{QStringLiteral("tools"), QStringLiteral("v1"),
                                            QStringLiteral("beacons"), QStringLiteral("meldungen"),
                                            QString::number(id), QStringLiteral("quittieren")});
  const Dekodierer<bool> dekodierer = quittung;
  const QByteArray methode = QByteArrayLiteral("POST");
  auto aufgabe = sendenUndLesen<bool>(methode, pfadText, body, dekodierer, Variante::B);
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  co_return {};
}

// The body names aktiv alone. beaconSpeichern sends its PATCH to the same path with the other four
// fields and without aktiv, so neither request carries a value that belongs to the other.
QCoro::Task<ToolsAPI::Ergebnis<VerwalteterBeacon>> ToolsAPI::beaconAktivSetzen(qint64 id,
                                                                               bool aktiv) const {
  const QJsonObject body{{QStringLiteral("aktiv"), aktiv}};
  const QString pfadText = beaconPfad(id);
  const QByteArray methode = QByteArrayLiteral("PATCH");
  auto aufgabe = senden(methode, pfadText, body);
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  co_return huelleDekodieren<VerwalteterBeacon>(antwort->body, QStringLiteral("beacon"),
                                                satz<VerwalteterBeacon>());
}

// Sets or clears what a beacon is assigned to and returns the beacon from the answer. With art "x"
// and zielID 5 the body is {"art": "x", "id": 5}; with neither it is {"art": null}, as art is
// always present and id only when given.
QCoro::Task<ToolsAPI::Ergebnis<VerwalteterBeacon>>
ToolsAPI::beaconZuordnen(qint64 id, std::optional<QString> art,
                         std::optional<qint64> zielID) const {
  QJsonObject body{{QStringLiteral("art"), art ? QJsonValue(*art) : QJsonValue(QJsonValue::Null)}};
  // This id is the target's; the beacon's own id stands in the path.
  if (zielID) body.insert(QStringLiteral("id"), *zielID);
  const QString pfadText = beaconPfad(id, QStringLiteral("zuordnung"));
  const QByteArray methode = QByteArrayLiteral("PUT");
  auto aufgabe = senden(methode, pfadText, body);
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  co_return huelleDekodieren<VerwalteterBeacon>(antwort->body, QStringLiteral("beacon"),
                                                satz<VerwalteterBeacon>());
}

// Sends no body and decodes none: an answer that senden does not report as an error counts as
// deleted.
QCoro::Task<ToolsAPI::Ergebnis<void>> ToolsAPI::beaconLoeschen(qint64 id) const {
  const QString pfadText = beaconPfad(id);
  const QByteArray methode = QByteArrayLiteral("DELETE");
  auto aufgabe = senden(methode, pfadText);
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  co_return {};
}

// Loads the beacon list from the envelope field "beacons". The call has no query, so nothing is
// filtered from this side.
QCoro::Task<ToolsAPI::Ergebnis<QList<VerwalteterBeacon>>> ToolsAPI::beaconVerwaltung() const {
  const QString pfadText = QStringLiteral("tools/v1/beacons/verwaltung");
  const QString name = QStringLiteral("beacons");
  const auto dekodieren = liste<VerwalteterBeacon>();
  auto aufgabe = huelleLaden<QList<VerwalteterBeacon>>(pfadText, name, dekodieren);
  co_return co_await std::move(aufgabe);
}

// Creates a beacon when id is unset and changes an existing one otherwise. Id 7 gives PATCH to the
// path of beacon 7, no id gives POST to the collection. Path and verb are chosen by the same test
// and must stay in step.
QCoro::Task<ToolsAPI::Ergebnis<VerwalteterBeacon>>
ToolsAPI::beaconSpeichern(std::optional<qint64> id, QString uuid, qint64 major, qint64 minor,
                          QString bezeichnung) const {
  // Trimming and upper case give one spelling to a UUID typed or pasted in different ways. Its
  // format is not checked here, and major and minor go out as given, so the server's answer
  // decides.
  const QJsonObject body{{QStringLiteral("uuid"), uuid.trimmed().toUpper()},
                         {QStringLiteral("major"), major},
                         {QStringLiteral("minor"), minor},
                         {QStringLiteral("bezeichnung"), bezeichnung.trimmed()}};
  const QString pfadText = id ? beaconPfad(*id)
                              : pfad(QStringList{QStringLiteral("tools"), QStringLiteral("v1"),
                                                 QStringLiteral("beacons")});
  const QByteArray verb = id ? QByteArrayLiteral("PATCH") : QByteArrayLiteral("POST");
  auto aufgabe = senden(verb, pfadText, body);
  const auto antwort = co_await std::move(aufgabe);
  if (!antwort) co_return std::unexpected(antwort.error());
  co_return huelleDekodieren<VerwalteterBeacon>(antwort->body, QStringLiteral("beacon"),
                                                satz<VerwalteterBeacon>());
}

// Both ends of the period are sent as days. The storniert parameter is always present, as "1" or
// "0", so the request never depends on a default for it.
QCoro::Task<ToolsAPI::Ergebnis<QList<Kostenposten>>> ToolsAPI::kosten(QDateTime von, QDateTime bis,
                                                                      bool storniert) const {
  const QueryItems query{
      {QStringLiteral("von"), tagText(von)},
      {QStringLiteral("bis"), tagText(bis)},
      {QStringLiteral("storniert"), storniert ? QStringLiteral("1") : QStringLiteral("0")}};
  const QString pfadText = QStringLiteral("tools/v1/kosten");
  const QString name = QStringLiteral("kosten");
  const auto dekodieren = liste<Kostenposten>();
  auto aufgabe = laden<QList<Kostenposten>>(pfadText, query, name, dekodieren);
  co_return co_await std::move(aufgabe);
}

// Shared route for requests that answer with one cost entry under "kosten". It is no coroutine
// itself but returns the task of satzSenden, which is given *this, so the ToolsAPI object has to
// outlive that task. The parameter pfad hides the method of the same name in this body.
QCoro::Task<ToolsAPI::Ergebnis<Kostenposten>>
ToolsAPI::kostenpostenSenden(QString pfad, QByteArray verb, std::optional<QJsonObject> body) const {
  return satzSenden<Kostenposten>(*this, std::move(verb), std::move(pfad), QStringLiteral("kosten"),
                                  std::move(body), Variante::B);
}

// Cancels a cost entry and returns it as the server then reports it. A reason that is empty after
// getrimmt is sent as an empty text, not as null like the note in meldungQuittieren.
QCoro::Task<ToolsAPI::Ergebnis<Kostenposten>> ToolsAPI::kostenStornieren(qint64 id,
                                                                         QString grund) const {
  const QJsonObject body{{QStringLiteral("grund"), getrimmt(grund)}};
  const QString pfadText =
      pfad(QStringList{QStringLiteral("tools"), QStringLiteral("v1"), QStringLiteral("kosten"),
                       QString::number(id), QStringLiteral("stornieren")});
  const QByteArray methode = QByteArrayLiteral("POST");
  auto aufgabe = kostenpostenSenden(pfadText, methode, body);
  co_return co_await std::move(aufgabe);
}

// Loads the report for a period given in days, as in kosten(), but takes a single record from the
// envelope field "bericht" instead of a list.
QCoro::Task<ToolsAPI::Ergebnis<Bericht>> ToolsAPI::bericht(QDateTime von, QDateTime bis) const {
  const QueryItems query{{QStringLiteral("von"), tagText(von)},
                         {QStringLiteral("bis"), tagText(bis)}};
  const QString pfadText = QStringLiteral("tools/v1/berichte");
  const QString name = QStringLiteral("bericht");
  const auto dekodieren = satz<Bericht>();
  auto aufgabe = laden<Bericht>(pfadText, query, name, dekodieren);
  co_return co_await std::move(aufgabe);
}
