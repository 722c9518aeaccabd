// Maintenance requests against the fake service.
#include "toolsfixture.h"

namespace {

// A plan without an envelope, so that rows can put it under "plan", alone or next to an execution.
const QByteArray kPlan =
    R"({"id":1,"werkzeug_id":1,"werkzeug_name":"B","art":"pruefung","titel":"T","naechste_faelligkeit":"2025-03-01","erinnerung_tage":14,"aktiv":true,"tage_bis_faellig":3,"faelligkeit":"geplant"})";
const QByteArray kDurchfuehrung =
    R"({"id":2,"werkzeug_id":1,"werkzeug_name":"B","art":"pruefung","titel":"T","datum":"2025-03-01","ergebnis":"ok"})";

// One valid input for creating and changing a plan. The scenario relies on tool 3 and on the
// interval of 6 months, which it expects back as "Alle 6 Monate".
WartungsPlanEingabe planEingabe() {
  WartungsPlanEingabe e;
  e.werkzeugID = 3;
  e.art = WartungsArt::pruefung;
  e.titel = QStringLiteral("Sichtprüfung");
  e.intervallMonate = 6;
  e.naechsteFaelligkeit = QDate(2030, 1, 15);
  e.erinnerungTage = 7;
  return e;
}

// Links the keys used by the rows with method, path and call. The id 1 in the paths is the first
// argument of the matching call.
QMap<QString, Anfrage> anfragen() {
  return {
      {QStringLiteral("plaene"),
       {"GET", QStringLiteral("/tools/v1/wartung"),
        [](const ToolsAPI &api) {
          // The tool filter is optional and left out here. The scenario below passes it and
          // compares the query.
          return errorOf(awaitResult(api.plaene(QStringLiteral("aktiv"))));
        }}},
      {QStringLiteral("durchfuehrungen"),
       {"GET", QStringLiteral("/tools/v1/wartung/durchfuehrungen"),
        [](const ToolsAPI &api) { return errorOf(awaitResult(api.durchfuehrungen())); }}},
      {QStringLiteral("plan anlegen"),
       {"POST", QStringLiteral("/tools/v1/wartung"),
        [](const ToolsAPI &api) { return errorOf(awaitResult(api.planAnlegen(planEingabe()))); }}},
      {QStringLiteral("erfassen"),
       {"POST", QStringLiteral("/tools/v1/wartung/1/durchfuehrung"),
        [](const ToolsAPI &api) {
          // An input with default values is enough, because the entry is used to see how answers
          // are handled.
          return errorOf(awaitResult(api.durchfuehrungErfassen(1, {})));
        }}},
      {QStringLiteral("stornieren"),
       {"POST", QStringLiteral("/tools/v1/wartung/durchfuehrungen/1/stornieren"),
        [](const ToolsAPI &api) {
          return errorOf(awaitResult(api.durchfuehrungStornieren(1, QStringLiteral("Falsch"))));
        }}},
      {QStringLiteral("protokoll hochladen"),
       {"PUT", QStringLiteral("/tools/v1/wartung/durchfuehrungen/1/protokoll"),
        [](const ToolsAPI &api) {
          return errorOf(awaitResult(api.protokollHochladen(1, "%PDF-1.4")));
        }}},
      {QStringLiteral("protokoll"),
       {"GET", QStringLiteral("/tools/v1/wartung/durchfuehrungen/1/protokoll"),
        [](const ToolsAPI &api) { return errorOf(awaitResult(api.protokoll(1))); }}},
  };
}

} // namespace

// Pairs a table of prepared answers with one long scenario in which a plan, its execution and the
// protocol build on each other. Both share one service, started once for the class.
class WartungsAnfragenTest : public QObject {
  Q_OBJECT
  ToolsFixture f;

private Q_SLOTS:
  void initTestCase() { f.start("tst_wartungsanfragen"); }
  // Clears the requests before each row and each test, so none carries over from an earlier one.
  void init() { f.service.clearReceived(); }

  // Feeds statusRules, one run per row. The expected text is "ok" or the error case with its
  // message.
  void statusRules_data() {
    statusColumns();
    const auto row = &statusRow;
    const QString abgelehnt = QStringLiteral("eingabeAbgelehnt: ");
    // An empty list is a valid answer; the next row shows that an object without the list is not.
    row("executions empty", "durchfuehrungen", 200, R"({"durchfuehrungen":[]})",
        QStringLiteral("ok"));
    row("executions object", "durchfuehrungen", 200, "{}",
        QStringLiteral("serverfehler: Die Antwort des Servers konnte nicht gelesen werden."));
    row("plans 201", "plaene", 201, R"({"plaene":[]})",
        QStringLiteral("serverfehler: Serverfehler (201)."));
    // Joins the envelope around the bare plan, giving {"plan":{...}}.
    row("plan 201", "plan anlegen", 201, "{\"plan\":" + kPlan + "}", QStringLiteral("ok"));
    row("plan 409 text", "plan anlegen", 409, R"({"error":"Doppelt."})",
        abgelehnt + QStringLiteral("Doppelt."));
    row("plan 409 empty", "plan anlegen", 409, "",
        abgelehnt + QStringLiteral("Die Eingabe wurde vom Server abgelehnt."));
    // The answer to an execution has to carry both the execution and the updated plan. The next
    // row leaves out the plan, and the 201 then ends in the message with the status.
    row("execution 201", "erfassen", 201,
        "{\"durchfuehrung\":" + kDurchfuehrung + ",\"plan\":" + kPlan + "}", QStringLiteral("ok"));
    row("execution without plan", "erfassen", 201, "{\"durchfuehrung\":" + kDurchfuehrung + "}",
        QStringLiteral("serverfehler: Serverfehler (201)."));
    // Without a server text a cancellation falls back to the sentence about the "Änderung",
    // whereas creating a plan uses the one about the "Eingabe".
    row("cancel 422 empty", "stornieren", 422, "",
        abgelehnt + QStringLiteral("Die Änderung wurde vom Server abgelehnt."));
    // Success needs no body here. The upload takes 200 but not 201, as the last upload row shows.
    row("protocol 200", "protokoll hochladen", 200, "", QStringLiteral("ok"));
    row("protocol 413 empty", "protokoll hochladen", 413, "",
        abgelehnt + QStringLiteral("Das Protokoll wurde abgelehnt."));
    // For 413 and 422 a refused protocol counts as rejected input, with the server's text if there
    // is one. A 400 is a plain server error.
    row("protocol 422 text", "protokoll hochladen", 422, R"({"error":"Kein PDF."})",
        abgelehnt + QStringLiteral("Kein PDF."));
    row("protocol 400", "protokoll hochladen", 400, "",
        QStringLiteral("serverfehler: Serverfehler (400)."));
    row("protocol 201", "protokoll hochladen", 201, "",
        QStringLiteral("serverfehler: Serverfehler (201)."));
    // The 404 wording is the general one about a tool, even though a protocol was asked for.
    row("download 404", "protokoll", 404, "",
        QStringLiteral("nichtGefunden: Werkzeug nicht gefunden"));
    // The client does not look for a PDF signature, so the downloaded bytes are passed on whatever
    // they are.
    row("download any bytes", "protokoll", 200, "beliebig", QStringLiteral("ok"));
  }
  void statusRules() { f.checkStatusRow(anfragen()); }

  // Follows one plan from creation to a cancelled execution. Each step uses the ids returned by
  // earlier ones, so the order matters.
  void plansExecutionsAndProtocol() {
    QVERIFY(awaitResult(f.api().plaene(QStringLiteral("aktiv"), 1)));
    QCOMPARE(f.lastRequest().query.toString(), QStringLiteral("status=aktiv&werkzeug_id=1"));
    const auto plan = awaitResult(f.api().planAnlegen(planEingabe()));
    QVERIFY(plan);
    QCOMPARE(f.lastRequest().json().value(QStringLiteral("werkzeug_id")).toInteger(), qint64(3));
    QCOMPARE(plan->intervallText(), QStringLiteral("Alle 6 Monate"));
    QVERIFY(awaitResult(f.api().planAendern(plan->id, planEingabe())));
    // A change leaves out the tool id although the input holds one, so it cannot move the plan to
    // another tool.
    QVERIFY(!f.lastRequest().json().contains(QStringLiteral("werkzeug_id")));
    // The second argument is the active state wanted: false archives the plan, true brings it back
    // through the path ending in "/reaktivieren".
    QVERIFY(!awaitResult(f.api().planArchivieren(plan->id, false))->aktiv);
    // No content type is sent, as the request has no body to describe.
    QVERIFY(f.lastRequest().header("content-type").isEmpty());
    QVERIFY(awaitResult(f.api().planArchivieren(plan->id, true))->aktiv);
    QVERIFY(f.lastRequest().path.endsWith(QStringLiteral("/reaktivieren")));

    DurchfuehrungEingabe durchfuehrung;
    durchfuehrung.datum = QDate(2025, 3, 1);
    durchfuehrung.ergebnis = WartungsErgebnis::maengel;
    durchfuehrung.naechsteFaelligkeit = QDate(2025, 9, 1);
    const auto erfasst = awaitResult(f.api().durchfuehrungErfassen(plan->id, durchfuehrung));
    QVERIFY(erfasst);
    // The new due date of the execution replaces the 2030-01-15 that the plan was created with. It
    // comes back as text, not as a QDate.
    QCOMPARE(erfasst->plan.naechsteFaelligkeit, QStringLiteral("2025-09-01"));
    QCOMPARE(erfasst->durchfuehrung.ergebnis, WartungsErgebnis::maengel);

    // The service takes a protocol of up to 10 MB.
    const QByteArray grenze = "%PDF-1.4\n" + QByteArray(10 * 1024 * 1024 - 9, 'x');
    // The header is 9 bytes including the line break, and the filling is 10485760 - 9 bytes, so
    // the file has exactly 10485760 bytes and is still accepted.
    QVERIFY(awaitResult(f.api().protokollHochladen(erfasst->durchfuehrung.id, grenze)));
    // One byte more, 10485761, is refused.
    QCOMPARE(describe(errorOf(
                 awaitResult(f.api().protokollHochladen(erfasst->durchfuehrung.id, grenze + "x")))),
             QStringLiteral("eingabeAbgelehnt: Das Protokoll darf höchstens 10 MB groß sein."));
    const QByteArray pdf("%PDF-1.4\n%Prüfprotokoll\n");
    // Uploading again for the same execution replaces the large protocol, as the download below
    // returns these bytes.
    QVERIFY(awaitResult(f.api().protokollHochladen(erfasst->durchfuehrung.id, pdf)));
    QCOMPARE(f.lastRequest().header("content-type"), QByteArray("application/pdf"));
    const auto geladen = awaitResult(f.api().protokoll(erfasst->durchfuehrung.id));
    QCOMPARE(geladen->daten, pdf);
    QCOMPARE(f.lastRequest().header("accept"), QByteArray("application/pdf"));
    // The reason is sent as typed, with its spaces. The cost cancellation in the management tests
    // trims its reason.
    QVERIFY(awaitResult(
        f.api().durchfuehrungStornieren(erfasst->durchfuehrung.id, QStringLiteral(" Irrtum "))));
    QCOMPARE(f.lastRequest().json().value(QStringLiteral("grund")).toString(),
             QStringLiteral(" Irrtum "));
    const auto liste = awaitResult(f.api().durchfuehrungen());
    QVERIFY(liste);
    // A cancelled execution is not removed: it is still listed, with the time of its cancellation.
    QVERIFY(liste->last().storniertAm.has_value());
  }
};

// No display is needed, as the generated main function uses a QCoreApplication.
QTEST_GUILESS_MAIN(WartungsAnfragenTest)
#include "tst_wartungsanfragen.moc"
