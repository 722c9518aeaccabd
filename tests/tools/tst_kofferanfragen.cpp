// Case requests against the fake service.
#include "toolsfixture.h"

namespace {

const QByteArray kKoffer = R"({"koffer":{"id":4,"name":"K","aktiv":true,"anzahl_werkzeuge":0}})";

QMap<QString, Anfrage> anfragen() {
  return {
      {QStringLiteral("liste"),
       {"GET", QStringLiteral("/tools/v1/koffer"),
        [](const ToolsAPI &api) { return fehlerVon(warte(api.kofferListe(false))); }}},
      {QStringLiteral("detail"),
       {"GET", QStringLiteral("/tools/v1/koffer/1"),
        [](const ToolsAPI &api) { return fehlerVon(warte(api.koffer(1))); }}},
      {QStringLiteral("anlegen"),
       {"POST", QStringLiteral("/tools/v1/koffer"),
        [](const ToolsAPI &api) {
          return fehlerVon(warte(api.kofferAnlegen(QStringLiteral("K"), QString())));
        }}},
      {QStringLiteral("loeschpruefung"),
       {"GET", QStringLiteral("/tools/v1/koffer/1/loeschpruefung"),
        [](const ToolsAPI &api) { return fehlerVon(warte(api.kofferLoeschpruefung(1))); }}},
      {QStringLiteral("loeschen"),
       {"DELETE", QStringLiteral("/tools/v1/koffer/1"),
        [](const ToolsAPI &api) { return fehlerVon(warte(api.kofferLoeschen(1))); }}},
      {QStringLiteral("kontrollen"),
       {"GET", QStringLiteral("/tools/v1/koffer/1/kontrollen"),
        [](const ToolsAPI &api) { return fehlerVon(warte(api.kontrollen(1, 20))); }}},
      {QStringLiteral("inhalt"),
       {"PUT", QStringLiteral("/tools/v1/koffer/1/werkzeuge/3"),
        [](const ToolsAPI &api) {
          return fehlerVon(warte(api.kofferWerkzeugSetzen(1, 3, true)));
        }}},
  };
}

} // namespace

class KofferAnfragenTest : public QObject {
  Q_OBJECT
  ToolsFixture f;

private Q_SLOTS:
  void initTestCase() { f.starten("tst_kofferanfragen"); }
  void init() { f.service.clearReceived(); }

  void statusRules_data() {
    statusColumns();
    const auto row = &statusRow;
    const QString s200 = QStringLiteral("serverfehler: Serverfehler (200).");
    row("list 200", "liste", 200, R"({"koffer":[]})", QStringLiteral("ok"));
    row("list 404 goes to the mapping", "liste", 404, "",
        QStringLiteral("nichtGefunden: Werkzeug nicht gefunden"));
    row("list 201", "liste", 201, R"({"koffer":[]})",
        QStringLiteral("serverfehler: Serverfehler (201)."));
    row("detail 404", "detail", 404, "",
        QStringLiteral("kofferNichtGefunden: Koffer nicht gefunden"));
    row("detail without koffer", "detail", 200, "{}", s200);
    row("create 201", "anlegen", 201, kKoffer, QStringLiteral("ok"));
    row("create 200 without koffer", "anlegen", 200, "{}", s200);
    row("create 201 undecodable says 200", "anlegen", 201, "{}", s200);
    row("create 422 text", "anlegen", 422, R"({"error":"Name fehlt."})",
        QStringLiteral("eingabeAbgelehnt: Name fehlt."));
    row("create 409 no text", "anlegen", 409, "",
        QStringLiteral("eingabeAbgelehnt: Die Änderung wurde vom Server abgelehnt."));
    row("create 500", "anlegen", 500, "", QStringLiteral("serverfehler: Serverfehler (500)."));
    row("deletion check 404", "loeschpruefung", 404, "",
        QStringLiteral("nichtGefunden: Werkzeug nicht gefunden"));
    row("delete 200 body ignored", "loeschen", 200, "kein json", QStringLiteral("ok"));
    row("delete 201", "loeschen", 201, "", QStringLiteral("ok"));
    row("delete 409 text", "loeschen", 409, R"({"error":"Ausgegeben."})",
        QStringLiteral("eingabeAbgelehnt: Ausgegeben."));
    row("delete 409 no text", "loeschen", 409, "{}",
        QStringLiteral("eingabeAbgelehnt: Die Änderung wurde vom Server abgelehnt."));
    row("checks 404", "kontrollen", 404, "",
        QStringLiteral("kofferNichtGefunden: Koffer nicht gefunden"));
    row("checks 200", "kontrollen", 200, R"({"kontrollen":[]})", QStringLiteral("ok"));
    row("contents 200", "inhalt", 200, kKoffer, QStringLiteral("ok"));
    row("contents 403", "inhalt", 403, "",
        QStringLiteral("keineBerechtigung: Keine Berechtigung für TELMOKAR Tools."));
  }
  void statusRules() { f.checkStatusRow(anfragen()); }

  void listAndDetail() {
    const auto aktiv = warte(f.api().kofferListe(false));
    QVERIFY(aktiv);
    QCOMPARE(f.letzte().query.queryItemValue(QStringLiteral("status")), QStringLiteral("aktiv"));
    const auto alle = warte(f.api().kofferListe(true));
    QCOMPARE(f.letzte().query.queryItemValue(QStringLiteral("status")), QStringLiteral("alle"));
    QVERIFY(alle->size() > aktiv->size());
    const auto detail = warte(f.api().koffer(1));
    QVERIFY(detail);
    QCOMPARE(detail->werkzeuge.size(), 2);
    QVERIFY(detail->werkzeuge.first().pflicht);
    QVERIFY(warte(f.api().kontrollen(1, 20)));
    QCOMPARE(f.letzte().query.queryItemValue(QStringLiteral("limit")), QStringLiteral("20"));
  }

  void writesSendTextsAsGiven() {
    const auto neu =
        warte(f.api().kofferAnlegen(QStringLiteral("Prüfkoffer"), QStringLiteral("  mit Abstand")));
    QVERIFY(neu);
    QCOMPARE(f.letzte().json().value(QStringLiteral("beschreibung")).toString(),
             QStringLiteral("  mit Abstand"));
    QVERIFY(warte(f.api().kofferAnlegen(QStringLiteral("Leer"), QString())));
    QVERIFY(f.letzte().json().contains(QStringLiteral("beschreibung")));

    const auto mit = warte(f.api().kofferWerkzeugSetzen(neu->id, 3, true));
    QCOMPARE(mit->anzahlWerkzeuge, qint64(1));
    QCOMPARE(f.letzte().method, QByteArray("PUT"));
    QCOMPARE(f.letzte().json().value(QStringLiteral("pflicht")), QJsonValue(true));
    const auto ohne = warte(f.api().kofferWerkzeugEntfernen(neu->id, 3));
    QCOMPARE(ohne->anzahlWerkzeuge, qint64(0));
    QVERIFY(f.letzte().body.isEmpty());

    const auto archiviert = warte(f.api().kofferArchivieren(neu->id, false));
    QVERIFY(archiviert && !archiviert->aktiv);
    QVERIFY(f.letzte().path.endsWith(QStringLiteral("/archivieren")));
    QVERIFY(f.letzte().header("content-type").isEmpty());
    QVERIFY(warte(f.api().kofferArchivieren(neu->id, true))->aktiv);
    QVERIFY(f.letzte().path.endsWith(QStringLiteral("/reaktivieren")));
    QVERIFY(warte(f.api().kofferLoeschpruefung(neu->id)));
    QVERIFY(warte(f.api().kofferLoeschen(neu->id)));
    QCOMPARE(beschreibung(fehlerVon(warte(f.api().koffer(neu->id)))),
             QStringLiteral("kofferNichtGefunden: Koffer nicht gefunden"));
  }
};

QTEST_GUILESS_MAIN(KofferAnfragenTest)
#include "tst_kofferanfragen.moc"
