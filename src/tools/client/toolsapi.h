#pragma once

#include "platform/decodeerror.h"
#include "platform/httpexchange.h"
#include "tools/client/toolsapifehler.h"
#include "tools/client/toolskonto.h"
#include "tools/model/ausgabe.h"
#include "tools/model/beaconueberwachung.h"
#include "tools/model/fieldreader.h"
#include "tools/model/koffer.h"
#include "tools/model/kofferausgabe.h"
#include "tools/model/kontodaten.h"
#include "tools/model/kosten.h"
#include "tools/model/nachbardaten.h"
#include "tools/model/rueckgabe.h"
#include "tools/model/schaden.h"
#include "tools/model/schluesselhuelle.h"
#include "tools/model/standort.h"
#include "tools/model/wartung.h"
#include "tools/model/werkzeug.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QUrl>
#include <chrono>
#include <expected>
#include <functional>
#include <optional>

class QNetworkAccessManager;

// The client of the tools API: a small value built for a piece of work from the tools session.
// Every method captures what it needs before it suspends, so the value may go away while a
// request runs; replies are children of `besitzer`, whose destruction aborts them.
class ToolsAPI {
public:
  template <typename T> using Ergebnis = std::expected<T, ToolsAPIFehler>;
  using QueryItems = QList<QPair<QString, QString>>;
  template <typename T> using Dekodierer = std::function<Decoded<T>(const QJsonValue &)>;

  struct Antwort {
    QByteArray body;
    int status = 0;
  };

  // Which statuses a write with a decoded answer treats as rejections.
  enum class Variante { A, B };

  // The bytes of a downloaded file; `vorhanden` is false where "no file" is an answer.
  struct Datei {
    QByteArray daten;
    bool vorhanden = true;
  };

  // The answer to a recorded execution: the execution and the plan after it.
  struct DurchfuehrungErgebnis {
    Durchfuehrung durchfuehrung;
    WartungsPlan plan;
  };

  // A status that a request answers with an error of its own before the common mapping.
  using Sonderstatus = std::function<std::optional<ToolsAPIFehler>(int, const QByteArray &)>;

  // The defaults: the built-in base URL, the current tools token, the tools network access.
  ToolsAPI();
  ToolsAPI(std::optional<QUrl> basis, std::optional<QString> token, QNetworkAccessManager &session,
           QObject *besitzer = nullptr);

  const std::optional<QUrl> &basis() const { return m_basis; }
  const std::optional<QString> &token() const { return m_token; }
  // The same client whose requests belong to `besitzer`: deleting it cancels them.
  ToolsAPI mitBesitzer(QObject *besitzer) const {
    return ToolsAPI(m_basis, m_token, *m_session, besitzer);
  }

  // Performs a built request; the request methods check base URL and token before building.
  // A 401 to a request with a token comes back as `nichtAngemeldet` naming that token.
  QCoro::Task<Ergebnis<Antwort>> ausfuehren(platform::HttpRequest request) const;
  QCoro::Task<Ergebnis<Antwort>> abrufen(QString pfad, QueryItems query = {},
                                         QByteArray accept = "application/json") const;
  // The answer of an accepted write (200 or 201). Bodies travel inside `Antwort`: a bare
  // std::expected<QByteArray, …> trips GCC 12 inside QCoro's awaiter.
  QCoro::Task<Ergebnis<Antwort>> senden(QByteArray verb, QString pfad,
                                        std::optional<QJsonObject> body = std::nullopt) const;

  // Reads the payload of a one-member envelope {"<mitglied>": ...}.
  template <typename T>
  QCoro::Task<Ergebnis<T>> laden(QString pfad, QueryItems query, QString mitglied,
                                 Dekodierer<T> dekodierer) const {
    auto aufgabe = abrufen(std::move(pfad), std::move(query));
    const auto antwort = co_await std::move(aufgabe);
    if (!antwort) co_return std::unexpected(antwort.error());
    if (antwort->status != 200)
      co_return std::unexpected(fehlerFuerStatus(antwort->status, antwort->body));
    const auto wert = envelopeMember(antwort->body, mitglied);
    if (!wert) co_return std::unexpected(ToolsAPIFehler::serverfehler(200));
    const Decoded<T> dekodiert = dekodierer(*wert);
    if (!dekodiert) co_return std::unexpected(ToolsAPIFehler::serverfehler(200));
    co_return *dekodiert;
  }

  // A write whose answer is decoded from the whole body.
  template <typename T>
  QCoro::Task<Ergebnis<T>> sendenUndLesen(QByteArray verb, QString pfad,
                                          std::optional<QJsonObject> body, Dekodierer<T> dekodierer,
                                          Variante variante) const {
    if (const auto fehler = preconditionError()) co_return std::unexpected(*fehler);
    auto anfrage = writeRequest(std::move(verb), pfad, body);
    auto aufgabe = ausfuehren(anfrage);
    const auto antwort = co_await std::move(aufgabe);
    if (!antwort) co_return std::unexpected(antwort.error());
    if (antwort->status == 200 || antwort->status == 201) {
      const QJsonDocument document = QJsonDocument::fromJson(antwort->body);
      const Decoded<T> dekodiert =
          document.isNull() ? Decoded<T>(std::unexpected(DecodeError{}))
                            : dekodierer(document.isObject() ? QJsonValue(document.object())
                                                             : QJsonValue(document.array()));
      if (!dekodiert) co_return std::unexpected(ToolsAPIFehler::serverfehler(antwort->status));
      co_return *dekodiert;
    }
    if (variante == Variante::B)
      co_return std::unexpected(ablehnungsFehler(antwort->status, antwort->body));
    if (isRejection(antwort->status)) {
      co_return std::unexpected(ToolsAPIFehler::eingabeAbgelehnt(
          fehlerText(antwort->body)
              .value_or(QStringLiteral("Die Eingaben wurden vom Server abgelehnt."))));
    }
    co_return std::unexpected(fehlerFuerStatus(antwort->status, antwort->body));
  }

  // A write whose answer is the record in the one-member envelope {"<name>": ...}. The request
  // keeps its own copy of `api`, so it may outlive the caller's.
  template <typename T>
  static QCoro::Task<Ergebnis<T>> satzSenden(ToolsAPI api, QByteArray verb, QString pfad,
                                             QString name, std::optional<QJsonObject> body,
                                             Variante variante) {
    const auto dekodierer = mitglied(std::move(name), satz<T>());
    auto aufgabe = api.sendenUndLesen<T>(std::move(verb), std::move(pfad), std::move(body),
                                         dekodierer, variante);
    co_return co_await std::move(aufgabe);
  }

  // The payload of a one-member envelope whose name the caller chooses.
  template <typename T>
  static Ergebnis<T> huelleDekodieren(const QByteArray &daten, const QString &schluessel,
                                      Dekodierer<T> dekodierer) {
    const QJsonDocument document = QJsonDocument::fromJson(daten);
    if (!document.isObject()) return std::unexpected(ToolsAPIFehler::serverfehler(200));
    const QVariantHash userInfo{{schluesselInfoKey(), schluessel}};
    const auto huelle = SchluesselHuelle<T>::fromJson(
        document.object(), userInfo,
        [&dekodierer](const QJsonValue &value, const QStringList &) { return dekodierer(value); });
    if (!huelle) return std::unexpected(ToolsAPIFehler::serverfehler(200));
    return huelle->wert;
  }

  template <typename T>
  QCoro::Task<Ergebnis<T>> huelleLaden(QString pfad, QString schluessel,
                                       Dekodierer<T> dekodierer) const {
    auto aufgabe = abrufen(std::move(pfad));
    const auto antwort = co_await std::move(aufgabe);
    if (!antwort) co_return std::unexpected(antwort.error());
    if (antwort->status != 200)
      co_return std::unexpected(fehlerFuerStatus(antwort->status, antwort->body));
    co_return huelleDekodieren<T>(antwort->body, schluessel, dekodierer);
  }

  // A read whose whole body decodes on exactly 200; `sonder` may claim statuses first.
  template <typename T>
  QCoro::Task<Ergebnis<T>> lesen(QString pfad, QueryItems query, Dekodierer<T> dekodierer,
                                 Sonderstatus sonder = {}) const {
    auto aufgabe = abrufen(std::move(pfad), std::move(query));
    const auto antwort = co_await std::move(aufgabe);
    if (!antwort) co_return std::unexpected(antwort.error());
    if (sonder)
      if (auto fehler = sonder(antwort->status, antwort->body)) co_return std::unexpected(*fehler);
    if (antwort->status != 200)
      co_return std::unexpected(fehlerFuerStatus(antwort->status, antwort->body));
    const auto wert = dekodiereKoerper(antwort->body, dekodierer);
    if (!wert) co_return std::unexpected(ToolsAPIFehler::serverfehler(200));
    co_return *wert;
  }

  // Reads of the list or the record in the one-member envelope {"<name>": ...}. The request
  // keeps its own copy of `api`, so it may outlive the caller's.
  template <typename T>
  static QCoro::Task<Ergebnis<QList<T>>> listeLesen(ToolsAPI api, QString pfad, QString name,
                                                    QueryItems query = {},
                                                    Sonderstatus sonder = {}) {
    const auto dekodierer = mitglied(std::move(name), liste<T>());
    auto aufgabe =
        api.lesen<QList<T>>(std::move(pfad), std::move(query), dekodierer, std::move(sonder));
    co_return co_await std::move(aufgabe);
  }
  template <typename T>
  static QCoro::Task<Ergebnis<T>> satzLesen(ToolsAPI api, QString pfad, QString name,
                                            QueryItems query = {}, Sonderstatus sonder = {}) {
    const auto dekodierer = mitglied(std::move(name), satz<T>());
    auto aufgabe = api.lesen<T>(std::move(pfad), std::move(query), dekodierer, std::move(sonder));
    co_return co_await std::move(aufgabe);
  }

  // Decoders of records, of lists of them and of one-member envelopes around them.
  template <typename T> static Dekodierer<T> satz() {
    return [](const QJsonValue &value) { return T::fromJson(value); };
  }
  template <typename T> static Dekodierer<QList<T>> liste(Dekodierer<T> element = satz<T>()) {
    return [element](const QJsonValue &value) -> Decoded<QList<T>> {
      return FieldReader::decodeArray<T>(
          value, {}, [&element](const QJsonValue &v, const QStringList &) { return element(v); });
    };
  }
  template <typename T> static Dekodierer<T> mitglied(QString name, Dekodierer<T> innen) {
    return [name, innen](const QJsonValue &value) -> Decoded<T> {
      const QJsonValue member = value.toObject().value(name);
      if (!value.isObject() || member.isUndefined() || member.isNull())
        return std::unexpected(DecodeError{DecodeError::Kind::ValueNotFound, {name}, {}});
      return innen(member);
    };
  }
  template <typename T>
  static Decoded<T> dekodiereKoerper(const QByteArray &body, const Dekodierer<T> &dekodierer) {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isNull()) return std::unexpected(DecodeError{});
    return dekodierer(document.isObject() ? QJsonValue(document.object())
                                          : QJsonValue(document.array()));
  }

  // Joins path segments, each percent-encoded, so an id can never add or leave a segment.
  static QString pfad(const QStringList &segmente);

  // Tools, photos, labels and history.
  QCoro::Task<Ergebnis<QList<Werkzeug>>> werkzeuge(bool archiviert) const;
  QCoro::Task<Ergebnis<Werkzeug>> werkzeugAnlegen(WerkzeugEingabe eingabe) const;
  QCoro::Task<Ergebnis<Werkzeug>> werkzeugAendern(qint64 id, WerkzeugEingabe eingabe) const;
  QCoro::Task<Ergebnis<Werkzeug>> werkzeugArchivieren(qint64 id) const;
  QCoro::Task<Ergebnis<Werkzeug>> werkzeugReaktivieren(qint64 id) const;
  QCoro::Task<Ergebnis<WerkzeugLoeschpruefung>> werkzeugLoeschpruefung(qint64 id) const;
  QCoro::Task<Ergebnis<void>> werkzeugLoeschen(qint64 id) const;
  QCoro::Task<Ergebnis<Werkzeug>> werkzeugStandortSetzen(qint64 id,
                                                         std::optional<qint64> standortID) const;
  QCoro::Task<Ergebnis<QList<HistorieEintrag>>> historie(qint64 id) const;
  QCoro::Task<Ergebnis<EtikettDaten>> etikett(BildArt art, qint64 id) const;
  QCoro::Task<Ergebnis<Datei>> bild(BildArt art, qint64 id) const;
  QCoro::Task<Ergebnis<void>> bildHochladen(BildArt art, qint64 id, QByteArray daten,
                                            QByteArray typ) const;
  QCoro::Task<Ergebnis<void>> bildLoeschen(BildArt art, qint64 id) const;
  static ToolsAPIFehler bildFehler(int status, const QByteArray &body, BildArt art);

  // Cases.
  QCoro::Task<Ergebnis<QList<KofferUebersicht>>> kofferListe(bool alle) const;
  QCoro::Task<Ergebnis<KofferDetail>> koffer(qint64 id) const;
  QCoro::Task<Ergebnis<KofferUebersicht>> kofferAnlegen(QString name, QString beschreibung) const;
  QCoro::Task<Ergebnis<KofferUebersicht>> kofferAendern(qint64 id, QString name,
                                                        QString beschreibung) const;
  QCoro::Task<Ergebnis<KofferUebersicht>> kofferArchivieren(qint64 id, bool reaktivieren) const;
  QCoro::Task<Ergebnis<KofferLoeschpruefung>> kofferLoeschpruefung(qint64 id) const;
  QCoro::Task<Ergebnis<void>> kofferLoeschen(qint64 id) const;
  QCoro::Task<Ergebnis<KofferUebersicht>> kofferWerkzeugSetzen(qint64 id, qint64 werkzeugID,
                                                               bool pflicht) const;
  QCoro::Task<Ergebnis<KofferUebersicht>> kofferWerkzeugEntfernen(qint64 id,
                                                                  qint64 werkzeugID) const;
  QCoro::Task<Ergebnis<QList<Bestandskontrolle>>> kontrollen(qint64 id, int limit) const;

  // Issue and return.
  QCoro::Task<Ergebnis<QList<Ausgabe>>> ausgaben(AusgabeFilter filter,
                                                 std::optional<qint64> mitarbeiterID = {},
                                                 std::optional<qint64> werkzeugID = {}) const;
  QCoro::Task<Ergebnis<Ausgabe>> ausgeben(AusgabeEingabe eingabe) const;
  QCoro::Task<Ergebnis<Ausgabe>> zuruecknehmen(qint64 id, RueckgabeEingabe eingabe) const;
  QCoro::Task<Ergebnis<KofferAusgabeErgebnis>> kofferAusgeben(qint64 kofferID,
                                                              KofferAusgabeEingabe eingabe) const;
  QCoro::Task<Ergebnis<QList<AusgegebenerKoffer>>>
  kofferAusgaben(std::optional<qint64> mitarbeiterID = {}) const;
  QCoro::Task<Ergebnis<KofferRueckgabeErgebnis>>
  kofferZuruecknehmen(qint64 kofferID, KofferRueckgabeEingabe eingabe) const;
  QCoro::Task<Ergebnis<void>> ausgabeStornieren(qint64 id, QString grund, bool kofferAusgabe) const;
  QCoro::Task<Ergebnis<void>> faelligkeitSetzen(qint64 id, std::optional<QString> faelligAm,
                                                bool kofferAusgabe) const;
  // The message of a refused case issue or case return, naming the tools concerned.
  static QString kofferAblehnungsText(const QByteArray &body);
  static QString kofferRueckgabeAblehnungsText(const QByteArray &body);

  // Damages.
  QCoro::Task<Ergebnis<QList<Schaden>>> schaeden(SchadenFilter filter,
                                                 std::optional<qint64> werkzeugID = {}) const;
  QCoro::Task<Ergebnis<Schaden>> schaden(qint64 id) const;
  QCoro::Task<Ergebnis<Schaden>> schadenMelden(SchadenEingabe eingabe) const;
  QCoro::Task<Ergebnis<Schaden>> schadenAendern(qint64 id, SchadenEingabe eingabe) const;
  QCoro::Task<Ergebnis<Schaden>> schadenStatusSetzen(qint64 id, SchadenStatus status,
                                                     QString notiz) const;
  QCoro::Task<Ergebnis<Schaden>> schadenFotoHochladen(qint64 id, QByteArray daten) const;
  QCoro::Task<Ergebnis<Datei>> schadenFoto(qint64 id, QString fotoID) const;
  QCoro::Task<Ergebnis<Schaden>> schadenFotoLoeschen(qint64 id, QString fotoID) const;
  // A photo id from the service as one path segment; "", "." and ".." are refused.
  static std::optional<QString> fotoSegment(const QString &fotoID);

  // Staff, invitations, roles, locations and the account.
  QCoro::Task<Ergebnis<QList<Mitarbeiter>>> mitarbeiterListe(QString status) const;
  QCoro::Task<Ergebnis<QList<Mitarbeiter>>> mitarbeiterAuswahl() const;
  QCoro::Task<Ergebnis<Mitarbeiter>> mitarbeiterAnlegen(MitarbeiterEingabe eingabe) const;
  QCoro::Task<Ergebnis<Mitarbeiter>> mitarbeiterAendern(qint64 id,
                                                        MitarbeiterEingabe eingabe) const;
  QCoro::Task<Ergebnis<Mitarbeiter>> mitarbeiterArchivieren(qint64 id, bool reaktivieren) const;
  QCoro::Task<Ergebnis<void>> benutzerZuordnen(qint64 id, std::optional<qint64> benutzerID) const;
  // The app users of the account, with the staff record each is linked to.
  QCoro::Task<Ergebnis<QList<ToolsBenutzer>>> benutzer() const;
  QCoro::Task<Ergebnis<bool>> einladen(QString vorname, QString nachname, QString email,
                                       QString rolle, std::optional<qint64> mitarbeiterID) const;
  QCoro::Task<Ergebnis<QList<ToolsZugang>>> rollen() const;
  QCoro::Task<Ergebnis<void>> rolleSetzen(qint64 benutzerID, ToolsRolle rolle) const;
  QCoro::Task<Ergebnis<void>> rolleSenden(qint64 benutzerID, QByteArray verb,
                                          std::optional<QJsonObject> body) const;
  QCoro::Task<Ergebnis<QList<Standort>>> standorte(QString status) const;
  QCoro::Task<Ergebnis<QList<Werkzeug>>> standortWerkzeuge(qint64 id) const;
  QCoro::Task<Ergebnis<Standort>> standortAnlegen(StandortEingabe eingabe) const;
  QCoro::Task<Ergebnis<Standort>> standortAendern(qint64 id, StandortEingabe eingabe) const;
  QCoro::Task<Ergebnis<Standort>> standortArchivieren(qint64 id, bool reaktivieren) const;
  QCoro::Task<Ergebnis<QJsonObject>> kontoLoeschVorschau() const;
  QCoro::Task<Ergebnis<void>> kontoLoeschen(QString passwort, QString bestaetigung) const;
  QCoro::Task<Ergebnis<void>> passwortVergessen(QString email) const;

  // Maintenance.
  QCoro::Task<Ergebnis<QList<WartungsPlan>>> plaene(QString status,
                                                    std::optional<qint64> werkzeugID = {}) const;
  QCoro::Task<Ergebnis<QList<Durchfuehrung>>> durchfuehrungen() const;
  QCoro::Task<Ergebnis<WartungsPlan>> planAnlegen(WartungsPlanEingabe eingabe) const;
  QCoro::Task<Ergebnis<WartungsPlan>> planAendern(qint64 id, WartungsPlanEingabe eingabe) const;
  QCoro::Task<Ergebnis<WartungsPlan>> planArchivieren(qint64 id, bool reaktivieren) const;
  QCoro::Task<Ergebnis<DurchfuehrungErgebnis>>
  durchfuehrungErfassen(qint64 planID, DurchfuehrungEingabe eingabe) const;
  QCoro::Task<Ergebnis<void>> durchfuehrungStornieren(qint64 id, QString grund) const;
  QCoro::Task<Ergebnis<void>> protokollHochladen(qint64 id, QByteArray pdf) const;
  QCoro::Task<Ergebnis<Datei>> protokoll(qint64 id) const;

  // Settings, dashboard, beacons, costs and reports.
  QCoro::Task<Ergebnis<ToolsEinstellungen>> einstellungenSpeichern(bool selbstentnahme) const;
  QCoro::Task<Ergebnis<ToolsDashboardAntwort>> dashboard() const;
  QCoro::Task<Ergebnis<BeaconUeberwachung>> beaconUeberwachung() const;
  QCoro::Task<Ergebnis<void>> meldungQuittieren(qint64 id, QString notiz) const;
  QCoro::Task<Ergebnis<VerwalteterBeacon>> beaconAktivSetzen(qint64 id, bool aktiv) const;
  QCoro::Task<Ergebnis<VerwalteterBeacon>> beaconZuordnen(qint64 id, std::optional<QString> art,
                                                          std::optional<qint64> zielID) const;
  QCoro::Task<Ergebnis<void>> beaconLoeschen(qint64 id) const;
  QCoro::Task<Ergebnis<QList<VerwalteterBeacon>>> beaconVerwaltung() const;
  // Adds a beacon (no id) or changes one; the body always carries all four keys: the UUID
  // trimmed and upper-cased, the name trimmed.
  QCoro::Task<Ergebnis<VerwalteterBeacon>> beaconSpeichern(std::optional<qint64> id, QString uuid,
                                                           qint64 major, qint64 minor,
                                                           QString bezeichnung) const;
  QCoro::Task<Ergebnis<QList<Kostenposten>>> kosten(QDateTime von, QDateTime bis,
                                                    bool storniert) const;
  QCoro::Task<Ergebnis<Kostenposten>> kostenpostenSenden(QString pfad, QByteArray verb,
                                                         std::optional<QJsonObject> body) const;
  QCoro::Task<Ergebnis<Kostenposten>> kostenStornieren(qint64 id, QString grund) const;
  QCoro::Task<Ergebnis<Bericht>> bericht(QDateTime von, QDateTime bis) const;

  static ToolsAPIFehler fehlerFuerStatus(int status, const QByteArray &body);
  static ToolsAPIFehler ablehnungsFehler(int status, const QByteArray &body);

  QCoro::Task<Ergebnis<QString>> anmelden(QString email, QString passwort) const;
  QCoro::Task<Ergebnis<ToolsKonto>> konto() const;
  QCoro::Task<Ergebnis<void>> abmelden() const;

  // The request of a write: 20 s, "Accept" JSON, and "Content-Type" JSON with a body.
  platform::HttpRequest writeRequest(QByteArray verb, const QString &pfad,
                                     const std::optional<QJsonObject> &body) const;
  QUrl url(const QString &pfad, const QueryItems &query = {}) const;

  // The "error" text of a service error body, also when it is empty.
  static std::optional<QString> fehlerText(const QByteArray &body);
  static bool isRejection(int status) { return status == 400 || status == 409 || status == 422; }
  // The member `mitglied` of a JSON object body.
  static std::optional<QJsonValue> envelopeMember(const QByteArray &body, const QString &mitglied);

  // "Kein Server eingerichtet." or "Nicht angemeldet." before anything is sent.
  std::optional<ToolsAPIFehler> preconditionError(bool tokenNoetig = true) const;

private:
  // A write with the body given, answered by the request's own status rules.
  QCoro::Task<Ergebnis<Antwort>> eigeneAnfrage(QByteArray verb, QString pfad, QByteArray body,
                                               QByteArray typ,
                                               std::chrono::milliseconds timeout) const;
  QCoro::Task<Ergebnis<Werkzeug>> werkzeugSenden(QByteArray verb, QString pfad,
                                                 std::optional<QJsonObject> body,
                                                 bool standortVariante) const;
  QCoro::Task<Ergebnis<KofferUebersicht>> kofferSenden(QByteArray verb, QString pfad,
                                                       std::optional<QJsonObject> body) const;
  QCoro::Task<Ergebnis<Antwort>> dateiAbrufen(QString pfad, QByteArray accept) const;

  std::optional<QUrl> m_basis;
  std::optional<QString> m_token;
  QNetworkAccessManager *m_session;
  QPointer<QObject> m_besitzer;
};
