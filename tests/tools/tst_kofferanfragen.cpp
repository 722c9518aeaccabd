// Case requests against the fake service.
#include "toolsfixture.h"

namespace {

// A case under the key "koffer", as the create and contents rows need it to end in "ok". A body of
// "{}" lacks that key and serves as the counterpart.
const QByteArray kKoffer = R"({"koffer":{"id":4,"name":"K","aktiv":true,"anzahl_werkzeuge":0}})";

// Maps the short names used in statusRules_data() to a request. Method and path have to match what
// the lambda beside them really sends. Each lambda waits for the answer and keeps only its error,
// so calls with different result types fit one signature.
QMap<QString, Anfrage> anfragen() {
  return {
      {QStringLiteral("liste"),
       {"GET", QStringLiteral("/tools/v1/koffer"),
        [](const ToolsAPI &api) { return errorOf(awaitResult(api.kofferListe(false))); }}},
      {QStringLiteral("detail"),
       {"GET", QStringLiteral("/tools/v1/koffer/1"),
        [](const ToolsAPI &api) { return errorOf(awaitResult(api.koffer(1))); }}},
      {QStringLiteral("anlegen"),
       {"POST", QStringLiteral("/tools/v1/koffer"),
        [](const ToolsAPI &api) {
          return errorOf(awaitResult(api.kofferAnlegen(QStringLiteral("K"), QString())));
        }}},
      {QStringLiteral("loeschpruefung"),
       {"GET", QStringLiteral("/tools/v1/koffer/1/loeschpruefung"),
        [](const ToolsAPI &api) { return errorOf(awaitResult(api.kofferLoeschpruefung(1))); }}},
      {QStringLiteral("loeschen"),
       {"DELETE", QStringLiteral("/tools/v1/koffer/1"),
        [](const ToolsAPI &api) { return errorOf(awaitResult(api.kofferLoeschen(1))); }}},
      {QStringLiteral("kontrollen"),
       {"GET", QStringLiteral("/tools/v1/koffer/1/kontrollen"),
        [](const ToolsAPI &api) { return errorOf(awaitResult(api.kontrollen(1, 20))); }}},
      {QStringLiteral("inhalt"),
       {"PUT", QStringLiteral("/tools/v1/koffer/1/werkzeuge/3"),
        [](const ToolsAPI &api) {
          return errorOf(awaitResult(api.kofferWerkzeugSetzen(1, 3, true)));
        }}},
  };
}

} // namespace

class KofferAnfragenTest : public QObject {
  Q_OBJECT
  ToolsFixture f;

private Q_SLOTS:
  void initTestCase() { f.start("tst_kofferanfragen"); }
  // The service is started once for the whole run, while init() runs before each test function and
  // data row, so lastRequest() never shows a request of an earlier one.
  void init() { f.service.clearReceived(); }

  void statusRules_data() {
    // The columns have to exist before the first row is added.
    statusColumns();
    const auto row = &statusRow;
    // Expected where a success status comes with a body that cannot be decoded. It names no
    // status, so 200 and 201 with "{}" give the same text.
    const QString s200 =
        QStringLiteral("serverfehler: Die Antwort des Servers konnte nicht gelesen werden.");
    row("list 200", "liste", 200, R"({"koffer":[]})", QStringLiteral("ok"));
    // The meaning of a 404 depends on the call: the list and the deletion check report
    // nichtGefunden, the detail and the checks kofferNichtGefunden.
    row("list 404 goes to the mapping", "liste", 404, "",
        QStringLiteral("nichtGefunden: Werkzeug nicht gefunden"));
    // The list takes 200 alone: a 201 is an error even with a readable body. Creating differs,
    // where a 200 gets as far as decoding.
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
    // Without a text from the service a fixed sentence stands in; an empty body and "{}" lead to
    // the same one.
    row("create 409 no text", "anlegen", 409, "",
        QStringLiteral("eingabeAbgelehnt: Die Änderung wurde vom Server abgelehnt."));
    row("create 500", "anlegen", 500, "", QStringLiteral("serverfehler: Serverfehler (500)."));
    row("deletion check 404", "loeschpruefung", 404, "",
        QStringLiteral("nichtGefunden: Werkzeug nicht gefunden"));
    // Deleting goes by the status and not by the body: "kein json" with 200 and nothing at all
    // with 201 both count as done.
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
    const auto aktiv = awaitResult(f.api().kofferListe(false));
    QVERIFY(aktiv);
    QCOMPARE(f.lastRequest().query.queryItemValue(QStringLiteral("status")),
             QStringLiteral("aktiv"));
    const auto alle = awaitResult(f.api().kofferListe(true));
    QCOMPARE(f.lastRequest().query.queryItemValue(QStringLiteral("status")),
             QStringLiteral("alle"));
    // Holds only while the service's data has at least one case that is not active.
    QVERIFY(alle->size() > aktiv->size());
    const auto detail = awaitResult(f.api().koffer(1));
    QVERIFY(detail);
    QCOMPARE(detail->werkzeuge.size(), 2);
    QVERIFY(detail->werkzeuge.first().pflicht);
    QVERIFY(awaitResult(f.api().kontrollen(1, 20)));
    QCOMPARE(f.lastRequest().query.queryItemValue(QStringLiteral("limit")), QStringLiteral("20"));
  }

  // Follows one new case through its whole life: created, filled, emptied, archived, reactivated,
  // deleted. The steps build on each other and share neu->id, so their order matters.
  void writesSendTextsAsGiven() {
    const auto neu = awaitResult(
        f.api().kofferAnlegen(QStringLiteral("Prüfkoffer"), QStringLiteral("  mit Abstand")));
    QVERIFY(neu);
    // The two leading spaces must arrive untrimmed.
    QCOMPARE(f.lastRequest().json().value(QStringLiteral("beschreibung")).toString(),
             QStringLiteral("  mit Abstand"));
    QVERIFY(awaitResult(f.api().kofferAnlegen(QStringLiteral("Leer"), QString())));
    // An empty description is still sent as a key and not left out.
    QVERIFY(f.lastRequest().json().contains(QStringLiteral("beschreibung")));

    const auto mit = awaitResult(f.api().kofferWerkzeugSetzen(neu->id, 3, true));
    // The new case starts without tools, so setting tool 3 brings the count to 1 and removing it
    // brings it back to 0. Both calls return the case as changed.
    QCOMPARE(mit->anzahlWerkzeuge, qint64(1));
    QCOMPARE(f.lastRequest().method, QByteArray("PUT"));
    QCOMPARE(f.lastRequest().json().value(QStringLiteral("pflicht")), QJsonValue(true));
    const auto ohne = awaitResult(f.api().kofferWerkzeugEntfernen(neu->id, 3));
    QCOMPARE(ohne->anzahlWerkzeuge, qint64(0));
    QVERIFY(f.lastRequest().body.isEmpty());

    // The flag picks the direction: false archives, true reactivates, each with a path ending of
    // its own. Neither a content type nor, by that, a body is announced.
    const auto archiviert = awaitResult(f.api().kofferArchivieren(neu->id, false));
    QVERIFY(archiviert && !archiviert->aktiv);
    QVERIFY(f.lastRequest().path.endsWith(QStringLiteral("/archivieren")));
    QVERIFY(f.lastRequest().header("content-type").isEmpty());
    QVERIFY(awaitResult(f.api().kofferArchivieren(neu->id, true))->aktiv);
    QVERIFY(f.lastRequest().path.endsWith(QStringLiteral("/reaktivieren")));
    QVERIFY(awaitResult(f.api().kofferLoeschpruefung(neu->id)));
    QVERIFY(awaitResult(f.api().kofferLoeschen(neu->id)));
    // Reading the deleted id has to fail, which shows that the deletion took effect in the service
    // and was not merely answered with success.
    QCOMPARE(describe(errorOf(awaitResult(f.api().koffer(neu->id)))),
             QStringLiteral("kofferNichtGefunden: Koffer nicht gefunden"));
  }
};

// No widgets are involved, so a QCoreApplication is enough; the requests still need its event
// loop.
QTEST_GUILESS_MAIN(KofferAnfragenTest)
#include "tst_kofferanfragen.moc"
