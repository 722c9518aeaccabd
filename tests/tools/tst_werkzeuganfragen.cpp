// Tool, photo, label and history requests against the fake service.
#include "toolsfixture.h"

namespace {

// Holds id, name and active flag, which is enough for a tool to decode.
const QByteArray kWerkzeug = R"({"werkzeug":{"id":9,"name":"Säge","aktiv":true}})";
// The length is given explicitly: 4 signature bytes, 5 for " JFIF" and the terminating zero of the
// literal make 10. The zero byte thus takes part in the round trip and shows that the data is not
// cut at it.
const QByteArray kJpeg("\xFF\xD8\xFF\xE0 JFIF", 10);
// The count named "unbekannt" is there on purpose: the history accepts names it does not know. The
// two literals are joined into one JSON object.
const QByteArray kPruefung =
    R"({"loeschbar":true,"archiviert":true,"historie":{"ausgaben":0,"unbekannt":4},)"
    R"("wird_entfernt":{"koffer":1,"wartungsplaene":2}})";

// Gives each request a key for the rows below. noRequestWithoutTokenOrBase also walks through the
// whole map, so a new entry is covered there without further work.
QMap<QString, Anfrage> anfragen() {
  // Just the name is filled. The lambdas capture a copy, because they are called after this
  // function has returned.
  const WerkzeugEingabe eingabe{QStringLiteral("Säge"), {}, {}, {}, {}};
  return {
      {QStringLiteral("liste"),
       {"GET", QStringLiteral("/tools/v1/werkzeuge"),
        [](const ToolsAPI &api) { return errorOf(awaitResult(api.werkzeuge(false))); }}},
      {QStringLiteral("anlegen"),
       {"POST", QStringLiteral("/tools/v1/werkzeuge"),
        [eingabe](const ToolsAPI &api) {
          return errorOf(awaitResult(api.werkzeugAnlegen(eingabe)));
        }}},
      {QStringLiteral("aendern"),
       {"PATCH", QStringLiteral("/tools/v1/werkzeuge/1"),
        [eingabe](const ToolsAPI &api) {
          return errorOf(awaitResult(api.werkzeugAendern(1, eingabe)));
        }}},
      {QStringLiteral("archivieren"),
       {"POST", QStringLiteral("/tools/v1/werkzeuge/1/archivieren"),
        [](const ToolsAPI &api) { return errorOf(awaitResult(api.werkzeugArchivieren(1))); }}},
      {QStringLiteral("standort"),
       {"PUT", QStringLiteral("/tools/v1/werkzeuge/1/standort"),
        [](const ToolsAPI &api) {
          return errorOf(awaitResult(api.werkzeugStandortSetzen(1, 2)));
        }}},
      {QStringLiteral("loeschpruefung"),
       {"GET", QStringLiteral("/tools/v1/werkzeuge/1/loeschpruefung"),
        [](const ToolsAPI &api) { return errorOf(awaitResult(api.werkzeugLoeschpruefung(1))); }}},
      {QStringLiteral("loeschen"),
       {"DELETE", QStringLiteral("/tools/v1/werkzeuge/1"),
        [](const ToolsAPI &api) { return errorOf(awaitResult(api.werkzeugLoeschen(1))); }}},
      {QStringLiteral("historie"),
       {"GET", QStringLiteral("/tools/v1/werkzeuge/1/historie"),
        [](const ToolsAPI &api) { return errorOf(awaitResult(api.historie(1))); }}},
      {QStringLiteral("etikett"),
       {"GET", QStringLiteral("/tools/v1/etikett/koffer/1"),
        [](const ToolsAPI &api) { return errorOf(awaitResult(api.etikett(BildArt::koffer, 1))); }}},
      {QStringLiteral("bild"),
       {"GET", QStringLiteral("/tools/v1/werkzeuge/1/bild"),
        [](const ToolsAPI &api) { return errorOf(awaitResult(api.bild(BildArt::werkzeug, 1))); }}},
      {QStringLiteral("bild hochladen werkzeug"),
       {"PUT", QStringLiteral("/tools/v1/werkzeuge/1/bild"),
        [](const ToolsAPI &api) {
          return errorOf(awaitResult(api.bildHochladen(BildArt::werkzeug, 1, kJpeg, "image/jpeg")));
        }}},
      {QStringLiteral("bild hochladen koffer"),
       {"PUT", QStringLiteral("/tools/v1/koffer/1/bild"),
        [](const ToolsAPI &api) {
          // Uploads for tools and cases have separate entries although they use the same method,
          // since the path and the meaning of a 404 depend on the BildArt.
          return errorOf(awaitResult(api.bildHochladen(BildArt::koffer, 1, kJpeg, "image/jpeg")));
        }}},
      {QStringLiteral("bild loeschen"),
       {"DELETE", QStringLiteral("/tools/v1/werkzeuge/1/bild"),
        [](const ToolsAPI &api) {
          return errorOf(awaitResult(api.bildLoeschen(BildArt::werkzeug, 1)));
        }}},
  };
}

} // namespace

// Combines prepared answers, a test of the conditions for sending at all, and scenarios on the
// service's records. The records are not reset between slots, so scenarios that change a tool or
// case affect what later ones find.
class WerkzeugAnfragenTest : public QObject {
  Q_OBJECT
  ToolsFixture f;

private Q_SLOTS:
  void initTestCase() { f.start("tst_werkzeuganfragen"); }
  // Makes the check for "no request at all" meaningful, because requests of earlier tests are
  // gone.
  void init() { f.service.clearReceived(); }

  // Fills the table that statusRules runs through. Rows for the same request stand together, and
  // their differences show which status codes it accepts and whether it uses the server's text.
  void statusRules_data() {
    statusColumns();
    const auto row = &statusRow;
    // A whole error text here, used where the server sends no sentence of its own.
    const QString abgelehnt =
        QStringLiteral("eingabeAbgelehnt: Die Eingaben wurden vom Server abgelehnt.");
    row("list 200", "liste", 200, R"({"werkzeuge":[]})", QStringLiteral("ok"));
    row("list empty object", "liste", 200, "{}",
        QStringLiteral("serverfehler: Die Antwort des Servers konnte nicht gelesen werden."));
    row("list 201", "liste", 201, R"({"werkzeuge":[]})",
        QStringLiteral("serverfehler: Serverfehler (201)."));
    row("list 401", "liste", 401, "", QStringLiteral("nichtAngemeldet: Nicht angemeldet."));
    row("list 403", "liste", 403, "",
        QStringLiteral("keineBerechtigung: Keine Berechtigung für TELMOKAR Tools."));
    // The tool has no "aktiv" field. One unreadable entry makes the whole list fail instead of
    // being skipped.
    row("list bad tool", "liste", 200, R"({"werkzeuge":[{"id":1,"name":"B"}]})",
        QStringLiteral("serverfehler: Die Antwort des Servers konnte nicht gelesen werden."));
    row("create 201", "anlegen", 201, kWerkzeug, QStringLiteral("ok"));
    row("create 200", "anlegen", 200, kWerkzeug, QStringLiteral("ok"));
    // Creating takes 200 and 201, but a 201 without a readable tool is reported by its status.
    row("create 201 undecodable", "anlegen", 201, "{}",
        QStringLiteral("serverfehler: Serverfehler (201)."));
    row("create 422 text", "anlegen", 422, R"({"error":"Name fehlt."})",
        QStringLiteral("eingabeAbgelehnt: Name fehlt."));
    row("create 400 no text", "anlegen", 400, "", abgelehnt);
    // For a new tool a 409 is not treated as rejected input, so its text is ignored. Changing a
    // tool does show the text of a 409, as the row "change 409 text" expects.
    row("create 409 goes to the mapping", "anlegen", 409, R"({"error":"x"})",
        QStringLiteral("serverfehler: Serverfehler (409)."));
    row("change 200", "aendern", 200, kWerkzeug, QStringLiteral("ok"));
    // The body is readable, but a change accepts 200 alone.
    row("change 201", "aendern", 201, kWerkzeug,
        QStringLiteral("serverfehler: Serverfehler (201)."));
    row("change 409 text", "aendern", 409, R"({"error":"Doppelt."})",
        QStringLiteral("eingabeAbgelehnt: Doppelt."));
    row("change 200 undecodable", "aendern", 200, "[]",
        QStringLiteral("serverfehler: Die Antwort des Servers konnte nicht gelesen werden."));
    row("archive 201", "archivieren", 201, kWerkzeug,
        QStringLiteral("serverfehler: Serverfehler (201)."));
    row("archive 404", "archivieren", 404, "",
        QStringLiteral("nichtGefunden: Werkzeug nicht gefunden"));
    // Setting the location follows the rules of creating: 201 counts as success, and without a
    // readable tool the status is reported.
    row("location 201", "standort", 201, kWerkzeug, QStringLiteral("ok"));
    row("location 201 undecodable", "standort", 201, "{}",
        QStringLiteral("serverfehler: Serverfehler (201)."));
    row("location 422", "standort", 422, "", abgelehnt);
    row("deletion check 200", "loeschpruefung", 200, kPruefung, QStringLiteral("ok"));
    // From here on the rows break one part of the deletion check at a time. An empty "historie"
    // object is allowed, so it is the absent "wird_entfernt" that fails.
    row("deletion check without wird_entfernt", "loeschpruefung", 200,
        R"({"loeschbar":true,"archiviert":true,"historie":{}})",
        QStringLiteral("serverfehler: Die Antwort des Servers konnte nicht gelesen werden."));
    // Null does not pass for an empty history.
    row("deletion check historie null", "loeschpruefung", 200,
        R"({"loeschbar":true,"archiviert":true,"historie":null,)"
        R"("wird_entfernt":{"koffer":0,"wartungsplaene":0}})",
        QStringLiteral("serverfehler: Die Antwort des Servers konnte nicht gelesen werden."));
    // A count must be a number; the text "3" is not converted. Otherwise a count could quietly
    // turn into zero and hide existing history.
    row("deletion check count text", "loeschpruefung", 200,
        R"({"loeschbar":false,"archiviert":true,"historie":{"ausgaben":"3"},)"
        R"("wird_entfernt":{"koffer":0,"wartungsplaene":0}})",
        QStringLiteral("serverfehler: Die Antwort des Servers konnte nicht gelesen werden."));
    // Both counts under "wird_entfernt" are required, and an absent one is not read as zero.
    row("deletion check koffer missing", "loeschpruefung", 200,
        R"({"loeschbar":true,"archiviert":true,"historie":{},"wird_entfernt":{"wartungsplaene":0}})",
        QStringLiteral("serverfehler: Die Antwort des Servers konnte nicht gelesen werden."));
    row("deletion check array", "loeschpruefung", 200, "[]",
        QStringLiteral("serverfehler: Die Antwort des Servers konnte nicht gelesen werden."));
    row("delete 200", "loeschen", 200, "", QStringLiteral("ok"));
    // Deleting accepts exactly 200, even though no body is needed.
    row("delete 204", "loeschen", 204, "", QStringLiteral("serverfehler: Serverfehler (204)."));
    row("delete 409 empty", "loeschen", 409, "",
        QStringLiteral("eingabeAbgelehnt: Das Werkzeug kann nicht gelöscht werden."));
    row("delete 409 text", "loeschen", 409, R"({"error":"Noch ausgegeben."})",
        QStringLiteral("eingabeAbgelehnt: Noch ausgegeben."));
    // Only a 409 is read as a refusal to delete. The text of a 422 is dropped and the status is
    // shown.
    row("delete 422", "loeschen", 422, R"({"error":"x"})",
        QStringLiteral("serverfehler: Serverfehler (422)."));
    row("history 200", "historie", 200, R"({"historie":[]})", QStringLiteral("ok"));
    row("history missing", "historie", 200, R"({"eintraege":[]})",
        QStringLiteral("serverfehler: Die Antwort des Servers konnte nicht gelesen werden."));
    row("label 200", "etikett", 200,
        R"({"etikett":{"art":"koffer","id":1,"name":"K","kennung":"K1"}})", QStringLiteral("ok"));
    // A 404 for a photo is a regular answer meaning that there is none, so it is no error.
    row("photo 404 is no photo", "bild", 404, "", QStringLiteral("ok"));
    // All 8 bytes of the PNG signature are present, which is enough to be accepted. The next row
    // stops after 6 bytes and fails.
    row("photo png", "bild", 200, "\x89PNG\r\n\x1a\n", QStringLiteral("ok"));
    row("photo png signature cut", "bild", 200, "\x89PNG\r\n",
        QStringLiteral("serverfehler: Die Antwort des Servers konnte nicht gelesen werden."));
    // These are the first three bytes of a JPEG, but three bytes alone are too short to count as a
    // photo.
    row("photo three bytes", "bild", 200, "\xFF\xD8\xFF",
        QStringLiteral("serverfehler: Die Antwort des Servers konnte nicht gelesen werden."));
    row("photo 403", "bild", 403, "",
        QStringLiteral("keineBerechtigung: Keine Berechtigung für TELMOKAR Tools."));
    row("upload 201", "bild hochladen werkzeug", 201, "", QStringLiteral("ok"));
    row("upload tool 404", "bild hochladen werkzeug", 404, "",
        QStringLiteral("nichtGefunden: Werkzeug nicht gefunden"));
    // The same status as for a tool, but with an error case and text of its own for the case.
    row("upload case 404", "bild hochladen koffer", 404, "",
        QStringLiteral("kofferNichtGefunden: Koffer nicht gefunden"));
    // The size limit has a fixed sentence, so the server's text is not shown. For 422 it is.
    row("upload 413 ignores the text", "bild hochladen werkzeug", 413, R"({"error":"zu groß"})",
        QStringLiteral("bildAbgelehnt: Das Foto ist größer als 8 MB."));
    row("upload 415", "bild hochladen werkzeug", 415, "",
        QStringLiteral("bildAbgelehnt: Nur JPEG- oder PNG-Fotos sind erlaubt."));
    row("upload 422 text", "bild hochladen werkzeug", 422, R"({"error":"Unscharf."})",
        QStringLiteral("bildAbgelehnt: Unscharf."));
    row("upload 422 empty", "bild hochladen werkzeug", 422, "",
        QStringLiteral("bildAbgelehnt: Das Foto konnte nicht verarbeitet werden."));
    // An upload reports a 400 by its status, while creating a tool treats a 400 as rejected input.
    row("upload 400", "bild hochladen werkzeug", 400, "",
        QStringLiteral("serverfehler: Serverfehler (400)."));
    // The aim of a removal is that no photo is left, so a 404 counts as done.
    row("photo removal 404 done", "bild loeschen", 404, "", QStringLiteral("ok"));
    row("photo removal 401", "bild loeschen", 401, "",
        QStringLiteral("nichtAngemeldet: Nicht angemeldet."));
  }
  void statusRules() { f.checkStatusRow(anfragen()); }

  // Runs each entry of the map twice, once without a token and once without a server, and expects
  // the error to arise before anything is sent.
  void noRequestWithoutTokenOrBase() {
    for (const Anfrage &anfrage : anfragen()) {
      QCOMPARE(describe(anfrage.ausfuehren(f.api(QString()))),
               QStringLiteral("nichtAngemeldet: Nicht angemeldet."));
      // The token is valid here, so the absent base address is the one reason left for the error.
      QCOMPARE(describe(anfrage.ausfuehren(ToolsAPI(std::nullopt, f.token, f.network))),
               QStringLiteral("nichtKonfiguriert: Kein Server eingerichtet."));
    }
    // Comes after the loop so that it covers both attempts of each request.
    QVERIFY(f.service.received().isEmpty());
  }

  void listAsksForItsStatus() {
    const auto aktiv = awaitResult(f.api().werkzeuge(false));
    QVERIFY(aktiv && !aktiv->isEmpty());
    QCOMPARE(f.lastRequest().query.queryItemValue(QStringLiteral("status")),
             QStringLiteral("aktiv"));
    QCOMPARE(f.lastRequest().header("accept"), QByteArray("application/json"));
    // The token of the fixture must reach the service as the API key.
    QCOMPARE(f.lastRequest().apiKey(), f.token);
    const auto archiviert = awaitResult(f.api().werkzeuge(true));
    QVERIFY(archiviert);
    QCOMPARE(f.lastRequest().query.queryItemValue(QStringLiteral("status")),
             QStringLiteral("archiviert"));
    // The archived list must not contain active tools. The query alone would not show that the
    // status was honoured.
    for (const Werkzeug &w : *archiviert)
      QVERIFY(!w.aktiv);
  }

  // Sends the same input once as a new tool and once as a change, because the two treat blank
  // fields differently.
  void createAndChangeBodies() {
    // The values are given in the order of the fields, so a new field in between would shift them.
    // The third one, two spaces, is the manufacturer, and the last one is the note.
    const WerkzeugEingabe eingabe{QStringLiteral(" Tauchsäge "),
                                  QStringLiteral("Säge"),
                                  QStringLiteral("  "),
                                  {},
                                  QStringLiteral("Neu\n")};
    const auto neu = awaitResult(f.api().werkzeugAnlegen(eingabe));
    QVERIFY(neu);
    QCOMPARE(neu->name, QStringLiteral("Tauchsäge"));
    // A blank field is left out when creating.
    QVERIFY(!f.lastRequest().json().contains(QStringLiteral("hersteller")));
    QCOMPARE(f.lastRequest().header("content-type"), QByteArray("application/json"));

    const auto geaendert = awaitResult(f.api().werkzeugAendern(neu->id, eingabe));
    QVERIFY(geaendert);
    const QJsonObject body = f.lastRequest().json();
    // A change sends all five fields, blank ones as empty strings, so that a stored value can be
    // cleared. The size matters because the comparison below would also pass for an absent key.
    QCOMPARE(body.size(), 5);
    QCOMPARE(body.value(QStringLiteral("hersteller")).toString(), QString());
    QCOMPARE(body.value(QStringLiteral("notiz")).toString(), QStringLiteral("Neu"));
  }

  void archiveHasNoBodyAndLocationCanBeRemoved() {
    QVERIFY(awaitResult(f.api().werkzeugArchivieren(3)));
    QVERIFY(f.lastRequest().body.isEmpty());
    QVERIFY(f.lastRequest().header("content-type").isEmpty());
    // Puts tool 3 back into use before its location is changed.
    QVERIFY(awaitResult(f.api().werkzeugReaktivieren(3)));
    const auto ohne = awaitResult(f.api().werkzeugStandortSetzen(3, std::nullopt));
    QVERIFY(ohne && !ohne->standortID);
    // Removing a location means sending the key with null. The next line makes sure that the key
    // is really in the body.
    QVERIFY(f.lastRequest().json().value(QStringLiteral("standort_id")).isNull());
    QVERIFY(f.lastRequest().json().contains(QStringLiteral("standort_id")));
    const auto mit = awaitResult(f.api().werkzeugStandortSetzen(3, 2));
    QCOMPARE(mit->standortID, std::optional<qint64>(2));
  }

  // Uses tool 2, which is active and issued. The check reports this without changing anything, and
  // the attempt to delete is then refused by the service.
  void deletionRefusedWhileIssued() {
    const auto pruefung = awaitResult(f.api().werkzeugLoeschpruefung(2));
    QVERIFY(pruefung);
    // Active and issued: not deletable, with its issue in the history.
    QCOMPARE(pruefung->loeschbar, false);
    QCOMPARE(pruefung->archiviert, false);
    QVERIFY(pruefung->historie.value(QStringLiteral("ausgaben")) >= 1);
    // The service reports six kinds of history. Adding one there changes this number.
    QCOMPARE(pruefung->historie.size(), 6);
    const auto ergebnis = awaitResult(f.api().werkzeugLoeschen(2));
    QCOMPARE(describe(errorOf(ergebnis)),
             QStringLiteral("eingabeAbgelehnt: Das Werkzeug ist noch ausgegeben."));
  }

  void photoRoundTripAndLabelPath() {
    const ToolsAPI api = f.api();
    // Case 2 has no photo yet. The call succeeds and says so through vorhanden, which fits the 404
    // row above.
    QVERIFY(!awaitResult(api.bild(BildArt::koffer, 2))->vorhanden);
    QVERIFY(awaitResult(api.bildHochladen(BildArt::koffer, 2, kJpeg, "image/jpeg")));
    QCOMPARE(f.lastRequest().header("content-type"), QByteArray("image/jpeg"));
    // The photo is the whole body, sent as raw bytes without a form around it.
    QCOMPARE(f.lastRequest().body, kJpeg);
    const auto bild = awaitResult(api.bild(BildArt::koffer, 2));
    QVERIFY(bild && bild->vorhanden);
    // The bytes come back unchanged, including the zero at the end of kJpeg.
    QCOMPARE(bild->daten, kJpeg);
    QCOMPARE(f.lastRequest().header("accept"), QByteArray("image/jpeg"));
    QVERIFY(awaitResult(api.bildLoeschen(BildArt::koffer, 2)));
    QVERIFY(awaitResult(api.bildLoeschen(BildArt::koffer, 2))); // gone already counts as removed
    const auto etikett = awaitResult(api.etikett(BildArt::werkzeug, 1));
    QVERIFY(etikett);
    // In the label path a tool appears as "werkzeuge", while a case is plain "koffer" in the table
    // above.
    QCOMPARE(f.lastRequest().path, QStringLiteral("/tools/v1/etikett/werkzeuge/1"));
    QVERIFY(awaitResult(api.historie(2)));
  }
};

// Starts the tests on a QCoreApplication, without a display.
QTEST_GUILESS_MAIN(WerkzeugAnfragenTest)
#include "tst_werkzeuganfragen.moc"
