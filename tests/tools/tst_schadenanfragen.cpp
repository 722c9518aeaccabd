// Damage requests against the fake service.
#include "toolsfixture.h"

namespace {

// Sends damage-report calls through ToolsAPI to the fixture's service and checks both the outcome
// and the request that went out. For the status table, anfragen() supplies one call per operation
// and each row picks one by name, adding a status, a body and the expected outcome text. The other
// tests call the API directly and read f.lastRequest(), which has to be examined before the next
// call replaces it. All cases share one fixture, started once.
const QByteArray kSchaden =
    R"({"schaden":{"id":1,"werkzeug_id":5,"werkzeug_name":"B","titel":"T","schwere":"hoch","datum":"2025-02-10","status":"offen","fotos":[]}})";
// The length counts four leading bytes and the eight characters of " payload", 12 in all. The last
// hex escape ends at the space, which is no hex digit.
const QByteArray kJpeg("\xFF\xD8\xFF\xDB payload", 12);

// Fills only the tool and the title. The report test counts on this when it expects mitarbeiter_id
// to be null.
SchadenEingabe eingabe() {
  SchadenEingabe e;
  e.werkzeugID = 5;
  e.titel = QStringLiteral("Riss");
  return e;
}

// The keys are the names used in the second argument of the status rows, so a renamed key must
// change there too. Each entry holds the expected method, the expected path and the call; the
// photo paths end in a pattern because the last segment is the photo's id.
QMap<QString, Anfrage> anfragen() {
  return {
      {QStringLiteral("liste"),
       {"GET", QStringLiteral("/tools/v1/schaeden"),
        [](const ToolsAPI &api) {
          // errorOf reduces results of different types to the error alone, so that all calls fit
          // one signature.
          return errorOf(awaitResult(api.schaeden(SchadenFilter::aktiv)));
        }}},
      {QStringLiteral("melden"),
       {"POST", QStringLiteral("/tools/v1/schaeden"),
        [](const ToolsAPI &api) { return errorOf(awaitResult(api.schadenMelden(eingabe()))); }}},
      {QStringLiteral("status"),
       {"POST", QStringLiteral("/tools/v1/schaeden/1/status"),
        [](const ToolsAPI &api) {
          return errorOf(
              awaitResult(api.schadenStatusSetzen(1, SchadenStatus::erledigt, QString())));
        }}},
      {QStringLiteral("foto hochladen"),
       {"POST", QStringLiteral("/tools/v1/schaeden/1/fotos"),
        [](const ToolsAPI &api) {
          return errorOf(awaitResult(api.schadenFotoHochladen(1, kJpeg)));
        }}},
      {QStringLiteral("foto"),
       {"GET", QStringLiteral("/tools/v1/schaeden/1/fotos/.+"),
        [](const ToolsAPI &api) {
          return errorOf(awaitResult(api.schadenFoto(1, QStringLiteral("f1"))));
        }}},
      {QStringLiteral("foto loeschen"),
       {"DELETE", QStringLiteral("/tools/v1/schaeden/1/fotos/.+"),
        [](const ToolsAPI &api) {
          return errorOf(awaitResult(api.schadenFotoLoeschen(1, QStringLiteral("f1"))));
        }}},
  };
}

} // namespace

class SchadenAnfragenTest : public QObject {
  Q_OBJECT
  ToolsFixture f;

private Q_SLOTS:
  void initTestCase() { f.start("tst_schadenanfragen"); }
  // Runs before each data row as well, so a check for no requests sees only those of its own row.
  void init() { f.service.clearReceived(); }

  void statusRules_data() {
    // The columns must exist before the first row is added.
    statusColumns();
    const auto row = &statusRow;
    row("list 200", "liste", 200, R"({"schaeden":[]})", QStringLiteral("ok"));
    // The body is the same as in the row above; the status alone makes this a failure.
    row("list 201", "liste", 201, R"({"schaeden":[]})",
        QStringLiteral("serverfehler: Serverfehler (201)."));
    row("report 201", "melden", 201, kSchaden, QStringLiteral("ok"));
    // An unreadable body gives two texts: at 200 the answer is called unreadable, at 201 the
    // message names the status.
    row("report 200 undecodable", "melden", 200, "{}",
        QStringLiteral("serverfehler: Die Antwort des Servers konnte nicht gelesen werden."));
    row("report 201 undecodable", "melden", 201, "{}",
        QStringLiteral("serverfehler: Serverfehler (201)."));
    row("report 422 text", "melden", 422, R"({"error":"Titel fehlt."})",
        QStringLiteral("eingabeAbgelehnt: Titel fehlt."));
    // With no text from the server a fixed sentence stands in; the 422 row above shows the
    // server's own text being used.
    row("report 409 fallback", "melden", 409, "",
        QStringLiteral("eingabeAbgelehnt: Die Eingabe wurde vom Server abgelehnt."));
    row("report 413", "melden", 413, "",
        QStringLiteral("bildAbgelehnt: Das Foto ist größer als 8 MB."));
    row("status 201", "status", 201, kSchaden, QStringLiteral("ok"));
    row("status 404", "status", 404, "", QStringLiteral("nichtGefunden: Werkzeug nicht gefunden"));
    row("upload 201", "foto hochladen", 201, kSchaden, QStringLiteral("ok"));
    // The same body succeeds at 201, so the upload accepts the status and not just a record that
    // decodes.
    row("upload 200 is no success", "foto hochladen", 200, kSchaden,
        QStringLiteral("serverfehler: Die Antwort des Servers konnte nicht gelesen werden."));
    row("upload 201 undecodable", "foto hochladen", 201, "{}",
        QStringLiteral("serverfehler: Serverfehler (201)."));
    // The server's "x" is dropped here: 413 has a fixed text, with or without a body.
    row("upload 413", "foto hochladen", 413, R"({"error":"x"})",
        QStringLiteral("bildAbgelehnt: Das Foto ist größer als 8 MB."));
    row("upload 415", "foto hochladen", 415, "",
        QStringLiteral("bildAbgelehnt: Nur JPEG- oder PNG-Fotos sind erlaubt."));
    row("photo jpeg", "foto", 200, kJpeg, QStringLiteral("ok"));
    // Twelve bytes like kJpeg, so it is the content and not the length that is refused.
    row("photo png", "foto", 200, "\x89PNG\r\n\x1a\n....",
        QStringLiteral("serverfehler: Die Antwort des Servers konnte nicht gelesen werden."));
    row("photo empty", "foto", 200, "",
        QStringLiteral("serverfehler: Die Antwort des Servers konnte nicht gelesen werden."));
    // These are the first three bytes of kJpeg; the right beginning alone is not enough for a
    // photo.
    row("photo three bytes", "foto", 200, "\xFF\xD8\xFF",
        QStringLiteral("serverfehler: Die Antwort des Servers konnte nicht gelesen werden."));
    row("photo 404", "foto", 404, "", QStringLiteral("nichtGefunden: Werkzeug nicht gefunden"));
    row("photo removal 201", "foto loeschen", 201, kSchaden, QStringLiteral("ok"));
    row("photo removal 409", "foto loeschen", 409, R"({"error":"Gesperrt."})",
        QStringLiteral("eingabeAbgelehnt: Gesperrt."));
  }
  void statusRules() { f.checkStatusRow(anfragen()); }

  // Takes one report through creation, change and status, using the id from the first answer, and
  // checks each body right after its call.
  void reportChangeAndStatusBodies() {
    const auto neu = awaitResult(f.api().schadenMelden(eingabe()));
    QVERIFY(neu);
    QCOMPARE(f.lastRequest().json().value(QStringLiteral("werkzeug_id")).toInteger(), qint64(5));
    // A missing key would read as undefined, for which isNull() is false, so this demands an
    // explicit null in the body.
    QVERIFY(f.lastRequest().json().value(QStringLiteral("mitarbeiter_id")).isNull());
    const auto geaendert = awaitResult(f.api().schadenAendern(neu->id, eingabe()));
    QVERIFY(geaendert);
    // The input still carries tool 5, yet a change must not send it.
    QVERIFY(!f.lastRequest().json().contains(QStringLiteral("werkzeug_id")));
    const auto status = awaitResult(
        f.api().schadenStatusSetzen(neu->id, SchadenStatus::inBearbeitung, QStringLiteral(" \n ")));
    QCOMPARE(status->status, SchadenStatus::inBearbeitung);
    QCOMPARE(f.lastRequest().json().value(QStringLiteral("status")).toString(),
             QStringLiteral("in_bearbeitung"));
    // The note was only spaces and a line break, which has to go out as null and not as blank
    // text.
    QVERIFY(f.lastRequest().json().value(QStringLiteral("notiz")).isNull());
    const auto liste = awaitResult(f.api().schaeden(SchadenFilter::alle, 5));
    QCOMPARE(f.lastRequest().query.toString(), QStringLiteral("status=alle&werkzeug_id=5"));
    QVERIFY(liste && !liste->isEmpty());
    QVERIFY(awaitResult(f.api().schaden(neu->id)));
  }

  // Expects report 1 to have no photos at the start and leaves it without any. The id for download
  // and removal comes from the upload's answer.
  void photoRoundTrip() {
    const auto mitFoto = awaitResult(f.api().schadenFotoHochladen(1, kJpeg));
    QVERIFY(mitFoto);
    // The call was given only an id and bytes, no type.
    QCOMPARE(f.lastRequest().header("content-type"), QByteArray("image/jpeg"));
    QCOMPARE(mitFoto->fotos.size(), 1);
    const QString fotoID = mitFoto->fotos.first();
    const auto foto = awaitResult(f.api().schadenFoto(1, fotoID));
    QVERIFY(foto);
    QCOMPARE(foto->daten, kJpeg);
    QCOMPARE(f.lastRequest().header("accept"), QByteArray("image/jpeg"));
    const auto ohne = awaitResult(f.api().schadenFotoLoeschen(1, fotoID));
    QVERIFY(ohne && ohne->fotos.isEmpty());
    QVERIFY(f.lastRequest().header("content-type").isEmpty());
  }

  // A photo id is one path segment: it cannot climb out of the report's photo folder.
  void photoIdStaysOneSegment_data() {
    QTest::addColumn<QString>("fotoID");
    QTest::addColumn<QString>("pfad"); // empty: refused without a request
    QTest::newRow("plain") << QStringLiteral("f-1")
                           << QStringLiteral("/tools/v1/schaeden/1/fotos/f-1");
    // Each slash becomes %2F, so the three slashes stay inside one segment.
    QTest::newRow("slash")
        << QStringLiteral("../../../api/account/delete")
        << QStringLiteral("/tools/v1/schaeden/1/fotos/..%2F..%2F..%2Fapi%2Faccount%2Fdelete");
    // Unescaped, ? would begin the query and # the fragment, and the path would end at "a".
    QTest::newRow("query") << QStringLiteral("a?b#c")
                           << QStringLiteral("/tools/v1/schaeden/1/fotos/a%3Fb%23c");
    // Dots are not changed by percent-encoding, and as whole segments they mean the current and
    // the parent folder, so these ids are refused outright.
    QTest::newRow("dot") << QStringLiteral(".") << QString();
    QTest::newRow("dot dot") << QStringLiteral("..") << QString();
    QTest::newRow("empty") << QString() << QString();
  }
  void photoIdStaysOneSegment() {
    QFETCH(QString, fotoID);
    QFETCH(QString, pfad);
    const ToolsAPI api = f.api();
    const auto segment = ToolsAPI::fotoSegment(fotoID);
    QCOMPARE(segment.has_value(), !pfad.isEmpty());
    if (segment) {
      const QUrl url = api.url(
          ToolsAPI::pfad({QStringLiteral("tools"), QStringLiteral("v1"), QStringLiteral("schaeden"),
                          QStringLiteral("1"), QStringLiteral("fotos"), *segment}));
      // path() decodes by default and would show %2F as a plain slash, hiding the difference this
      // test is about.
      QCOMPARE(url.path(QUrl::FullyEncoded), pfad);
      QVERIFY(!url.hasQuery() && !url.hasFragment());
      return;
    }
    // A refused id ends in the same error as an unreadable answer, for download and removal alike.
    QCOMPARE(describe(errorOf(awaitResult(api.schadenFoto(1, fotoID)))),
             QStringLiteral("serverfehler: Die Antwort des Servers konnte nicht gelesen werden."));
    QCOMPARE(describe(errorOf(awaitResult(api.schadenFotoLoeschen(1, fotoID)))),
             QStringLiteral("serverfehler: Die Antwort des Servers konnte nicht gelesen werden."));
    QVERIFY(f.service.received().isEmpty());
  }
};

QTEST_GUILESS_MAIN(SchadenAnfragenTest)
#include "tst_schadenanfragen.moc"
