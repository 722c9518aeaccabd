// The tools client core against the fake service.
#include "accounts.h"
#include "fakeservice.h"
#include "routes.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QtTest>

// Checks ToolsAPI, which turns HTTP answers into values or ToolsAPIFehler, by scripting answers in
// a fake service and comparing the resulting error texts. Reads, writes, sign-in and sign-out
// interpret the same status differently, so each has its own table of rows. Some tests also look
// at the request that arrived, for its token, headers, query and body. One token issued at the
// start serves the tests that need one, and init() empties the list of received requests so that a
// test sees its own. The declaration here lets the error type be used as a data column.
Q_DECLARE_METATYPE(ToolsAPIFehler)

class ToolsAPITest : public QObject {
  Q_OBJECT

  fake::Service service;
  QNetworkAccessManager network;
  // Issued once and shared, so a test that really signed it out would take it away from those
  // running after it.
  QString token;

  // Builds a fresh client for each call. std::nullopt stands for a client without a token, as
  // sign-in uses it.
  ToolsAPI api(std::optional<QString> mitToken) {
    return ToolsAPI(QUrl(service.baseUrl()), std::move(mitToken), network);
  }

private Q_SLOTS:
  void initTestCase() {
    // Unlike the session tests, these need no keyring: the token is handed to the client directly
    // and not read from storage.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("TELMOKAR-Test"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_toolsapi"));
    // Comes before the token is issued, since that names the demo account set up here.
    fake::setUpDemo(service);
    QVERIFY(service.listen());
    token =
        fake::issueToken(service, QStringLiteral("demo@telmokar.example"), fake::TokenKind::Tools);
  }

  // Tests read received() by size, by emptiness or by its last entry, which holds only if earlier
  // requests are gone. Scripts are not cleared here, so a test has to use up the answers it
  // scripts.
  void init() { service.clearReceived(); }

  // Covers meldung() itself, with errors built by hand and no request involved.
  void errorTexts_data() {
    QTest::addColumn<ToolsAPIFehler>("fehler");
    QTest::addColumn<QString>("text");
    QTest::newRow("server 500") << ToolsAPIFehler::serverfehler(500)
                                << QStringLiteral("Serverfehler (500).");
    QTest::newRow("not found") << ToolsAPIFehler::nur(ToolsAPIFehler::Art::nichtGefunden)
                               << QStringLiteral("Werkzeug nicht gefunden");
    QTest::newRow("case not found") << ToolsAPIFehler::nur(ToolsAPIFehler::Art::kofferNichtGefunden)
                                    << QStringLiteral("Koffer nicht gefunden");
    QTest::newRow("no permission") << ToolsAPIFehler::nur(ToolsAPIFehler::Art::keineBerechtigung)
                                   << QStringLiteral("Keine Berechtigung für TELMOKAR Tools.");
    // An error that carries a server text returns that text unchanged.
    QTest::newRow("payload text") << ToolsAPIFehler::eingabeAbgelehnt(QStringLiteral("Name fehlt"))
                                  << QStringLiteral("Name fehlt");
  }
  void errorTexts() {
    QFETCH(ToolsAPIFehler, fehler);
    QFETCH(QString, text);
    QCOMPARE(fehler.meldung(), text);
  }

  // One answer goes through two mappings. fehlerFuerStatus() goes by the status in these rows,
  // while ablehnungsFehler() also looks for an error text in the body of a 400, 409 or 422. For
  // 401 and 403 both agree, whatever the body says.
  void statusAndRejectionMapping_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("fuerStatus");
    QTest::addColumn<QString>("ablehnung");
    QTest::newRow("401") << 401 << QByteArray() << QStringLiteral("Nicht angemeldet.")
                         << QStringLiteral("Nicht angemeldet.");
    QTest::newRow("403") << 403 << QByteArray(R"({"error":"x"})")
                         << QStringLiteral("Keine Berechtigung für TELMOKAR Tools.")
                         << QStringLiteral("Keine Berechtigung für TELMOKAR Tools.");
    QTest::newRow("409 with text")
        << 409 << QByteArray(R"({"error":"Schon vergeben."})")
        << QStringLiteral("Serverfehler (409).") << QStringLiteral("Schon vergeben.");
    // An empty string counts as a text the server chose, so it is kept and not replaced.
    QTest::newRow("422 with empty text") << 422 << QByteArray(R"({"error":""})")
                                         << QStringLiteral("Serverfehler (422).") << QString();
    // A JSON null is no text at all, so here the general sentence steps in, unlike the empty
    // string above.
    QTest::newRow("400 with null")
        << 400 << QByteArray(R"({"error":null})") << QStringLiteral("Serverfehler (400).")
        << QStringLiteral("Die Eingabe wurde vom Server abgelehnt.");
    // Here the status wins over the body: the fixed sentence about the size appears although the
    // server sent a text of its own.
    QTest::newRow("413 whatever the body says")
        << 413 << QByteArray(R"({"error":"zu groß"})") << QStringLiteral("Serverfehler (413).")
        << QStringLiteral("Das Foto ist größer als 8 MB.");
    QTest::newRow("415") << 415 << QByteArray() << QStringLiteral("Serverfehler (415).")
                         << QStringLiteral("Nur JPEG- oder PNG-Fotos sind erlaubt.");
  }
  void statusAndRejectionMapping() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, fuerStatus);
    QFETCH(QString, ablehnung);
    QCOMPARE(ToolsAPI::fehlerFuerStatus(status, body).meldung(), fuerStatus);
    QCOMPARE(ToolsAPI::ablehnungsFehler(status, body).meldung(), ablehnung);
  }

  // Both cases fail inside the client before anything is sent, which the empty request list
  // confirms.
  void preconditionsSendNothing() {
    // An empty token is treated like a missing one, so the error names no token.
    const auto ohneToken = QCoro::waitFor(api(QString()).konto());
    QCOMPARE(ohneToken.error(), ToolsAPIFehler::unauthorized(std::nullopt));
    // The token is valid here, which leaves the missing base address as the sole reason for the
    // failure.
    const auto ohneBasis = QCoro::waitFor(ToolsAPI(std::nullopt, token, network).konto());
    QCOMPARE(ohneBasis.error(), ToolsAPIFehler::nur(ToolsAPIFehler::Art::nichtKonfiguriert));
    QVERIFY(service.received().isEmpty());
  }

  // Whatever was asked, a 401 names the token the request was sent with, so the session can
  // tell a refusal of its current token from a late one.
  void refusalNamesTheTokenSent_data() {
    // Method and path serve twice: they script the answer, and they select the client call that
    // should produce this request.
    QTest::addColumn<QByteArray>("methode");
    QTest::addColumn<QString>("pfad");
    QTest::newRow("read") << QByteArray("GET") << QStringLiteral("/tools/v1/werkzeuge");
    QTest::newRow("write") << QByteArray("POST") << QStringLiteral("/tools/v1/werkzeuge");
    QTest::newRow("photo") << QByteArray("GET") << QStringLiteral("/tools/v1/werkzeuge/1/bild");
    // This path lies outside /tools/v1, so the rule is also checked for a call with a different
    // root.
    QTest::newRow("account deletion preview")
        << QByteArray("GET") << QStringLiteral("/api/account/deletion");
  }
  // Scripts a 401 for the row's path, makes the matching client call and compares the error with
  // one built from the token that was sent.
  void refusalNamesTheTokenSent() {
    QFETCH(QByteArray, methode);
    QFETCH(QString, pfad);
    service.scriptNext(methode, pfad, fake::Response::error(401, QStringLiteral("abgelaufen")));
    const ToolsAPI dienst = api(token);
    std::optional<ToolsAPIFehler> fehler;
    // Generic because the calls return results with different value types; only the error, which
    // they have in common, is kept.
    const auto merken = [&fehler](const auto &ergebnis) {
      if (!ergebnis) fehler = ergebnis.error();
    };
    // The order matters: the photo and deletion rows are GET requests too, so they are recognised
    // by path before the last branch takes what remains as the plain list read.
    if (pfad.endsWith(QStringLiteral("/bild")))
      merken(QCoro::waitFor(dienst.bild(BildArt::werkzeug, 1)));
    else if (pfad.startsWith(QStringLiteral("/api/")))
      merken(QCoro::waitFor(dienst.kontoLoeschVorschau()));
    else if (methode == "POST")
      merken(QCoro::waitFor(dienst.werkzeugAnlegen({QStringLiteral("Neu"), {}, {}, {}, {}})));
    else
      merken(QCoro::waitFor(dienst.werkzeuge(false)));
    // Exactly one request means that the client does not try again after a 401.
    QCOMPARE(service.received().size(), 1);
    // Guards the selection above: a call to another path would have missed the scripted answer.
    QCOMPARE(service.received().first().path, pfad);
    QVERIFY(fehler);
    QCOMPARE(*fehler, ToolsAPIFehler::unauthorized(token));
    // The error holds a digest of the token. It must differ for another token, otherwise the
    // session could not tell an old refusal from a current one.
    QVERIFY(fehler->tokenDigest != ToolsAPIFehler::digest(QStringLiteral("tk_tools_anderes")));
    QCOMPARE(fehler->meldung(), QStringLiteral("Nicht angemeldet."));
  }

  // No answer is scripted, so the values come from the demo account and the token has to be
  // accepted by the service itself.
  void accountIsReadWithTheTokenAndNoCache() {
    const auto konto = QCoro::waitFor(api(token).konto());
    QVERIFY(konto.has_value());
    QCOMPARE(konto->kontoID, qint64(1001));
    QCOMPARE(konto->benutzerID, qint64(42));
    QCOMPARE(konto->rolle, std::optional<ToolsRolle>(ToolsRolle::inhaber));
    QVERIFY(konto->rechte.werkzeugeLesen);
    const fake::Request sent = service.received().last();
    QCOMPARE(sent.apiKey(), token);
    QCOMPARE(sent.header("accept"), QByteArray("application/json"));
  }

  void accountAnswers_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("fehler"); // empty: decodes
    // A missing role still decodes, as an account without a role. Denying access for it is left to
    // the session, as checkOutcomes() shows.
    QTest::newRow("without role")
        << 200
        << QByteArray(
               R"({"konto_id":1,"benutzer_id":2,"rechte":{"werkzeuge_lesen":true,"werkzeuge_verwalten":false,"rollen_verwalten":false}})")
        << QString();
    // An unknown role name is an unreadable answer and is not quietly treated as a missing role.
    QTest::newRow("unknown role")
        << 200
        << QByteArray(
               R"({"konto_id":1,"benutzer_id":2,"rolle":"chef","rechte":{"werkzeuge_lesen":true,"werkzeuge_verwalten":false,"rollen_verwalten":false}})")
        << QStringLiteral("Die Antwort des Servers konnte nicht gelesen werden.");
    QTest::newRow("rights missing")
        << 200 << QByteArray(R"({"konto_id":1,"benutzer_id":2})")
        << QStringLiteral("Die Antwort des Servers konnte nicht gelesen werden.");
    QTest::newRow("not json") << 200 << QByteArray("<html/>")
                              << QStringLiteral(
                                     "Die Antwort des Servers konnte nicht gelesen werden.");
    // The text names status 201 and not an unreadable body, so a read accepts 200 alone and
    // decides this before it looks at the content.
    QTest::newRow("201 is not a read")
        << 201 << QByteArray("{}") << QStringLiteral("Serverfehler (201).");
    QTest::newRow("expired") << 401 << QByteArray() << QStringLiteral("Nicht angemeldet.");
    QTest::newRow("not found") << 404 << QByteArray() << QStringLiteral("Werkzeug nicht gefunden");
  }
  void accountAnswers() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, fehler);
    service.scriptNext("GET", QStringLiteral("/tools/v1/konto"),
                       fake::Response::raw(status, body, "application/json"));
    const auto konto = QCoro::waitFor(api(token).konto());
    // An empty expected text marks the row that must decode; its account has to come back without
    // a role.
    if (fehler.isEmpty()) {
      QVERIFY(konto.has_value());
      QVERIFY(!konto->rolle);
    } else {
      QVERIFY(!konto.has_value());
      QCOMPARE(konto.error().meldung(), fehler);
    }
  }

  // The connection is dropped without an HTTP status, so there is no number to report and the
  // error becomes the one for a missing connection.
  void transportFailureIsNoConnection() {
    service.scriptNext("GET", QStringLiteral("/tools/v1/konto"),
                       fake::Response{.dropConnection = true});
    const auto konto = QCoro::waitFor(api(token).konto());
    QCOMPARE(konto.error().meldung(), QStringLiteral("Keine Verbindung zum Server."));
  }

  // The first three rows answer 200 and still must fail, each with a single thing wrong: the
  // product, the kind of token, or a prefix with nothing behind it.
  void signInAnswers_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("fehler");
    const QString nichtBestaetigt =
        QStringLiteral("Der Server hat keine TELMOKAR-Tools-Anmeldung bestätigt.");
    QTest::newRow("fleet product")
        << 200 << QByteArray(R"({"api_token":"tk_tools_x","product":"fleet"})") << nichtBestaetigt;
    QTest::newRow("token of another kind")
        << 200 << QByteArray(R"({"api_token":"tk_web_x","product":"tools"})") << nichtBestaetigt;
    QTest::newRow("prefix only") << 200
                                 << QByteArray(R"({"api_token":"tk_tools_","product":"tools"})")
                                 << nichtBestaetigt;
    // During sign-in a 401 means wrong credentials, so it gets its own sentence instead of "Nicht
    // angemeldet.", and the server's text is ignored.
    QTest::newRow("wrong password") << 401 << QByteArray(R"({"error":"egal"})")
                                    << QStringLiteral("E-Mail-Adresse oder Passwort ist falsch.");
    // The code in the body selects this fixed explanation. A 403 without the code, as in the next
    // row, shows the server's text.
    QTest::newRow("no tools role")
        << 403 << QByteArray(R"({"code":"tools_role_missing"})")
        << QStringLiteral("Dein TELMOKAR-Zugang hat keine Berechtigung für TELMOKAR Tools. Bitte "
                          "wende dich an den Inhaber deines Kontos.");
    QTest::newRow("403 with text")
        << 403 << QByteArray(R"({"error":"Gesperrt."})") << QStringLiteral("Gesperrt.");
    // With no text in the body, the general sign-in sentence is used.
    QTest::newRow("too many") << 429 << QByteArray() << QStringLiteral("Anmeldung nicht möglich.");
    // Reads turn a 404 into a missing tool; that would make no sense for a sign-in, which reports
    // the status instead.
    QTest::newRow("404 is a server error")
        << 404 << QByteArray() << QStringLiteral("Serverfehler (404).");
    QTest::newRow("500") << 500 << QByteArray() << QStringLiteral("Serverfehler (500).");
  }
  void signInAnswers() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, fehler);
    service.scriptNext("POST", QStringLiteral("/api/login"),
                       fake::Response::raw(status, body, "application/json"));
    // The client is built without a token, which sign-in must allow, whereas the account read
    // refuses to start without one.
    const auto ergebnis =
        QCoro::waitFor(api(std::nullopt).anmelden(QStringLiteral("a@b.de"), QStringLiteral("x")));
    QVERIFY(!ergebnis.has_value());
    QCOMPARE(ergebnis.error().meldung(), fehler);
  }

  // The address is trimmed and put in lower case before sending: two leading blanks, the trailing
  // line break and the capitals of "Demo@TELMOKAR" are gone in the request. The password is left
  // alone.
  void signInSendsTheNormalisedAddress() {
    const auto ergebnis = QCoro::waitFor(api(std::nullopt)
                                             .anmelden(QStringLiteral("  Demo@TELMOKAR.example\n"),
                                                       QStringLiteral(" telmokar-demo")));
    // The password is sent exactly as typed, so the blank in front makes it wrong.
    QCOMPARE(ergebnis.error().meldung(),
             QStringLiteral("E-Mail-Adresse oder Passwort ist falsch."));
    const QJsonObject body =
        service.receivedFor("POST", QStringLiteral("/api/login")).last().json();
    QCOMPARE(body.value(QStringLiteral("email")).toString(),
             QStringLiteral("demo@telmokar.example"));
    QCOMPARE(body.value(QStringLiteral("password")).toString(), QStringLiteral(" telmokar-demo"));
    // The request names the product it wants, and signInAnswers() shows that an answer for another
    // product is refused.
    QCOMPARE(body.value(QStringLiteral("product")).toString(), QStringLiteral("tools"));
    QCOMPARE(body.value(QStringLiteral("client_name")).toString(),
             QStringLiteral("TELMOKAR-Tools-macOS"));

    // Repeats the sign-in with the right password, which shows that the account works and that the
    // blank alone caused the failure above.
    const auto ok = QCoro::waitFor(
        api(std::nullopt)
            .anmelden(QStringLiteral("demo@telmokar.example"), QStringLiteral("telmokar-demo")));
    QVERIFY(ok.has_value());
    QVERIFY(ToolsSitzung::istToolsToken(*ok));
  }

  // After a 401 the server no longer accepts the token, which is what signing out was meant to
  // achieve, so it counts as success. A 403 or 500 leaves that open and stays an error.
  void signOutAcceptsOkAndExpired_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("fehler");
    QTest::newRow("200") << 200 << QString();
    QTest::newRow("401 counts as signed out") << 401 << QString();
    QTest::newRow("403") << 403 << QStringLiteral("Keine Berechtigung für TELMOKAR Tools.");
    QTest::newRow("500") << 500 << QStringLiteral("Serverfehler (500).");
  }
  void signOutAcceptsOkAndExpired() {
    QFETCH(int, status);
    QFETCH(QString, fehler);
    // Even the 200 row carries an error body, so success has to depend on the status and not on
    // the content.
    service.scriptNext("POST", QStringLiteral("/tools/v1/abmelden"),
                       fake::Response::error(status, QStringLiteral("x")));
    const auto ergebnis = QCoro::waitFor(api(token).abmelden());
    QCOMPARE(ergebnis.has_value(), fehler.isEmpty());
    // error() is read only in rows that expect a failure, since a successful result holds no
    // error.
    if (!fehler.isEmpty()) QCOMPARE(ergebnis.error().meldung(), fehler);
  }

  // Shows how a write treats a rejected change: a text from the server is shown as it is, even
  // when empty, and a body that is not JSON falls back to a general sentence.
  void writesMapRejections_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("fehler");
    QTest::newRow("409 text") << 409 << QByteArray(R"({"error":"Schon da."})")
                              << QStringLiteral("Schon da.");
    QTest::newRow("409 empty text") << 409 << QByteArray(R"({"error":""})") << QString();
    QTest::newRow("409 not json") << 409 << QByteArray("Konflikt")
                                  << QStringLiteral("Die Änderung wurde vom Server abgelehnt.");
    QTest::newRow("500") << 500 << QByteArray() << QStringLiteral("Serverfehler (500).");
  }
  void writesMapRejections() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, fehler);
    service.scriptNext("POST", QStringLiteral("/tools/v1/werkzeuge"),
                       fake::Response::raw(status, body, "application/json"));
    const QJsonObject eingabe{{QStringLiteral("name"), QStringLiteral("Bohrer")}};
    // The path is given without a leading slash and must still reach the address scripted above,
    // so the client joins it to the base address.
    const auto ergebnis =
        QCoro::waitFor(api(token).senden("POST", QStringLiteral("tools/v1/werkzeuge"), eingabe));
    QVERIFY(!ergebnis.has_value());
    QCOMPARE(ergebnis.error().meldung(), fehler);
    // The request is checked too, because the body has to go out as JSON however the server
    // answers.
    const fake::Request sent = service.received().last();
    QCOMPARE(sent.header("content-type"), QByteArray("application/json"));
    QCOMPARE(sent.json().value(QStringLiteral("name")).toString(), QStringLiteral("Bohrer"));
  }

  // laden() takes one named member out of the answer and passes its value to the decoder. Other
  // members are ignored, and a missing one is an error.
  void envelopesAreReadByTheirMember() {
    service.scriptNext(
        "GET", QStringLiteral("/tools/v1/standorte"),
        fake::Response::raw(200, R"({"standorte":[1,2,3],"anderes":true})", "application/json"));
    // The decoder must receive the array itself. Given the whole object, toArray() would return an
    // empty list and the comparison with 1, 2, 3 would fail.
    const auto liste = QCoro::waitFor(api(token).laden<QList<int>>(
        QStringLiteral("tools/v1/standorte"), {{QStringLiteral("q"), QStringLiteral("a b")}},
        QStringLiteral("standorte"), [](const QJsonValue &wert) -> Decoded<QList<int>> {
          QList<int> zahlen;
          for (const QJsonValue &v : wert.toArray())
            zahlen.append(v.toInt());
          return zahlen;
        }));
    // The parentheses keep the commas of the list from being read as further macro arguments.
    QCOMPARE(*liste, (QList<int>{1, 2, 3}));
    // The blank has to survive the trip through the URL. QUrlQuery does not turn a plus sign into
    // a blank, so "a+b" would not match.
    QCOMPARE(service.received().last().query.queryItemValue(QStringLiteral("q")),
             QStringLiteral("a b"));

    service.scriptNext("GET", QStringLiteral("/tools/v1/standorte"),
                       fake::Response::raw(200, R"({"falsch":[]})", "application/json"));
    // This decoder accepts anything and returns an empty list, so the error can only come from
    // laden() noticing that "standorte" is absent.
    const auto ohne = QCoro::waitFor(api(token).laden<QList<int>>(
        QStringLiteral("tools/v1/standorte"), {}, QStringLiteral("standorte"),
        [](const QJsonValue &) -> Decoded<QList<int>> { return QList<int>{}; }));
    QCOMPARE(ohne.error().meldung(),
             QStringLiteral("Die Antwort des Servers konnte nicht gelesen werden."));
  }
};

// Runs the tests with a QCoreApplication and no GUI; its event loop carries both the client and
// the fake service.
QTEST_GUILESS_MAIN(ToolsAPITest)
#include "tst_toolsapi.moc"
