// The tools session and its token storage, against the fake service and the Secret Service.
#include "accounts.h"
#include "fakeservice.h"
#include "platform/secretstore.h"
#include "routes.h"
#include "support/keyringsession.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolssitzung.h"
#include "tools/client/werkzeugbildspeicher.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Art = ToolsAnmeldung::Zustand::Art;

// Drives a ToolsAnmeldung against a fake service and checks three things together: the state it
// ends in, what is left in the keyring, and whether the picture folder survives. The service,
// network manager and picture store live as long as the test object, while a test that needs a
// session builds its own with neueSitzung(). init() removes the token, provider and scripted
// answers between tests, so a test sets up its own starting token. Answers are scripted before the
// request that meets them, and the replacement tests hold an answer back so that the stored token
// can change while a request is under way.
class ToolsAnmeldungTest : public QObject {
  Q_OBJECT

  fake::Service service;
  QNetworkAccessManager network;
  QTemporaryDir bilder;
  // Filled in initTestCase(). Sessions get a raw pointer, so the store has to outlive them. It is
  // declared after bilder and is therefore destroyed before the temporary directory its folder
  // lies in.
  std::unique_ptr<WerkzeugBildSpeicher> bildSpeicher;

  // Reads the service address and the picture store at the time of the call, so it is usable only
  // once initTestCase() has started the one and created the other.
  std::unique_ptr<ToolsAnmeldung> neueSitzung() {
    return std::make_unique<ToolsAnmeldung>(network, QUrl(service.baseUrl()), bildSpeicher.get());
  }
  // Gives a token the fake service has issued itself, so unscripted requests accept it. The
  // replacement tests rely on a second call returning a different token.
  QString demoToken() {
    return fake::issueToken(service, QStringLiteral("demo@telmokar.example"),
                            fake::TokenKind::Tools);
  }
  // Writes the token entry directly, past tokenSpeichern(), which refuses a token of another kind.
  // Without this road the clean-up on reading could not be tested.
  static void speichereRoh(const QString &text) {
    platform::secretstore::write(ToolsSitzung::schluesselbundDienst(),
                                 ToolsSitzung::schluesselbundKonto(ToolsSitzung::Eintrag::token),
                                 text);
  }

private Q_SLOTS:
  void initTestCase() {
    // Points QStandardPaths at test locations, so that the run stays out of the user's real
    // directories.
    QStandardPaths::setTestModeEnabled(true);
    // Has to come before the first keyring access, which is the tokenLoeschen() in init().
    TELMOKAR_REQUIRE_KEYRING_SESSION();
    QCoreApplication::setOrganizationName(QStringLiteral("TELMOKAR-Test"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_toolsanmeldung"));
    fake::setUpDemo(service);
    // A failure here ends initTestCase(), and Qt Test then skips the test functions instead of
    // letting them run without a server.
    QVERIFY(service.listen());
    // Passes only a path below the temporary directory. Tests that look at the folder afterwards
    // create it themselves with mkpath().
    bildSpeicher = std::make_unique<WerkzeugBildSpeicher>(bilder.filePath(QStringLiteral("cache")));
  }

  // Qt Test calls this before each test function and again before each data row, so rows do not
  // inherit tokens or requests from one another.
  void init() {
    // An installed provider outlives the test that set it and would hide whatever the next test
    // stores.
    ToolsSitzung::setTokenAnbieter({});
    ToolsSitzung::tokenLoeschen();
    service.clearReceived();
    // A scripted answer that no request has used up would otherwise be given to a request of a
    // later test.
    service.clearScripts();
  }

  // The prefix alone is not a token: "tk_tools_" is refused, "tk_tools_x" with one more character
  // is accepted.
  void tokenKindAndStorage() {
    QVERIFY(!ToolsSitzung::istToolsToken(QStringLiteral("tk_tools_")));
    QVERIFY(ToolsSitzung::istToolsToken(QStringLiteral("tk_tools_x")));
    QVERIFY(ToolsSitzung::tokenSpeichern(QStringLiteral("tk_tools_gut")));
    // A refused write reports false and leaves the earlier entry in place, which the comparison
    // below shows by still finding "tk_tools_gut".
    QVERIFY(!ToolsSitzung::tokenSpeichern(QStringLiteral("tk_web_fremd")));
    QCOMPARE(toolsToken(), std::optional<QString>(QStringLiteral("tk_tools_gut")));
  }

  // While a provider is installed, toolsToken() does not fall back to the stored token, even when
  // the provider has nothing usable to offer.
  void providerDecidesAloneWhileInstalled() {
    QVERIFY(ToolsSitzung::tokenSpeichern(QStringLiteral("tk_tools_gespeichert")));
    // The provider answers with no token, and that counts as the answer although
    // "tk_tools_gespeichert" is in the keyring.
    ToolsSitzung::setTokenAnbieter([] { return std::optional<QString>(); });
    QVERIFY(!toolsToken());
    // The kind is checked on this road as well: a "tk_web_" token from the provider is treated as
    // none.
    ToolsSitzung::setTokenAnbieter(
        [] { return std::optional<QString>(QStringLiteral("tk_web_flotte")); });
    QVERIFY(!toolsToken());
    ToolsSitzung::setTokenAnbieter(
        [] { return std::optional<QString>(QStringLiteral("tk_tools_suite")); });
    QCOMPARE(toolsToken(), std::optional<QString>(QStringLiteral("tk_tools_suite")));
    // Nothing was deleted on the provider's road.
    QVERIFY(ToolsSitzung::schluesselbundLesen(ToolsSitzung::Eintrag::token));
  }

  // Reading has a side effect: toolsToken() not only rejects a stored token of the wrong kind, it
  // also removes the token entry and the faceID entry beside it.
  void storedTokenOfAnotherKindIsDeletedOnRead() {
    speichereRoh(QStringLiteral("tk_web_fremd"));
    platform::secretstore::write(ToolsSitzung::schluesselbundDienst(),
                                 ToolsSitzung::schluesselbundKonto(ToolsSitzung::Eintrag::faceID),
                                 QStringLiteral("alt"));
    QVERIFY(!toolsToken());
    QVERIFY(!ToolsSitzung::schluesselbundLesen(ToolsSitzung::Eintrag::token));
    QVERIFY(!ToolsSitzung::schluesselbundLesen(ToolsSitzung::Eintrag::faceID));
  }

  // The ID is not known in advance, so the test fixes its length and requires a second call to
  // return the same value instead of a fresh one.
  void deviceIdIsCreatedOnce() {
    const QString id = ToolsSitzung::geraeteID();
    QCOMPARE(id.size(), 36);
    QCOMPARE(ToolsSitzung::geraeteID(), id);
  }

  // A new session starts in pruefe. Without a token the check can decide locally, so it ends
  // signed out with no hint and the service sees no request.
  void checkWithoutTokenSendsNothing() {
    auto sitzung = neueSitzung();
    QCOMPARE(sitzung->zustand().art, Art::pruefe);
    QCoro::waitFor(sitzung->sitzungPruefen());
    QCOMPARE(sitzung->zustand(), ToolsAnmeldung::Zustand::abgemeldet());
    QVERIFY(service.received().isEmpty());
  }

  void checkWithAValidTokenSignsIn() {
    QVERIFY(ToolsSitzung::tokenSpeichern(demoToken()));
    auto sitzung = neueSitzung();
    QCoro::waitFor(sitzung->sitzungPruefen());
    QCOMPARE(sitzung->zustand().art, Art::angemeldet);
    QCOMPARE(sitzung->zustand().konto->kontoID, qint64(1001));
  }

  // tokenBleibt covers both the token and the picture folder, which share one fate. An outage says
  // nothing about the token, so both stay. A 401 clears them locally without a sign-out request,
  // since the server already refuses the token. An account without access clears them and also
  // signs the still valid token out at the server.
  void checkOutcomes_data() {
    QTest::addColumn<fake::Response>("antwort");
    QTest::addColumn<QString>("hinweis");
    QTest::addColumn<bool>("tokenBleibt");
    QTest::addColumn<bool>("serverAbmeldung");
    // The server's own text "x" must not show up; the hint is a fixed sentence.
    QTest::newRow("expired") << fake::Response::error(401, QStringLiteral("x"))
                             << QStringLiteral(
                                    "Deine Anmeldung ist abgelaufen. Bitte melde dich erneut an.")
                             << false << false;
    QTest::newRow("no connection")
        << fake::Response{.dropConnection = true} << QStringLiteral("Keine Verbindung zum Server.")
        << true << false;
    QTest::newRow("server error") << fake::Response::error(503, QStringLiteral("x"))
                                  << QStringLiteral("Serverfehler (503).") << true << false;
    // All three rights are true here, yet the missing role alone is enough to deny access.
    QTest::newRow("no role")
        << fake::Response::raw(
               200,
               R"({"konto_id":1001,"benutzer_id":42,"rechte":{"werkzeuge_lesen":true,"werkzeuge_verwalten":true,"rollen_verwalten":true}})",
               "application/json")
        << QStringLiteral("Kein Zugang zu TELMOKAR Tools.") << false << true;
    // The opposite case: a role is present, but werkzeuge_lesen is false.
    QTest::newRow("no read right")
        << fake::Response::raw(
               200,
               R"({"konto_id":1001,"benutzer_id":42,"rolle":"mitarbeiter","rechte":{"werkzeuge_lesen":false,"werkzeuge_verwalten":false,"rollen_verwalten":false}})",
               "application/json")
        << QStringLiteral("Kein Zugang zu TELMOKAR Tools.") << false << true;
  }
  void checkOutcomes() {
    QFETCH(fake::Response, antwort);
    QFETCH(QString, hinweis);
    QFETCH(bool, tokenBleibt);
    QFETCH(bool, serverAbmeldung);
    QVERIFY(ToolsSitzung::tokenSpeichern(demoToken()));
    // Creates the folder first, so that its absence at the end proves a deletion and not merely
    // that it never existed.
    QDir().mkpath(bildSpeicher->ordner());
    service.scriptNext("GET", QStringLiteral("/tools/v1/konto"), antwort);
    auto sitzung = neueSitzung();
    QCoro::waitFor(sitzung->sitzungPruefen());
    QCOMPARE(sitzung->zustand(), ToolsAnmeldung::Zustand::abgemeldet(hinweis));
    QCOMPARE(toolsToken().has_value(), tokenBleibt);
    QCOMPARE(!service.receivedFor("POST", QStringLiteral("/tools/v1/abmelden")).isEmpty(),
             serverAbmeldung);
    QCOMPARE(QFileInfo::exists(bildSpeicher->ordner()), tokenBleibt);
  }

  // init() has removed any token, so the one found afterwards comes from this sign-in. The offer
  // flag set before must survive it, and an offer does not yet count as active.
  void signInStoresTheTokenAndKeepsTheOffer() {
    auto sitzung = neueSitzung();
    sitzung->setFaceIDAngebot(true);
    const auto fehler = QCoro::waitFor(sitzung->anmelden(QStringLiteral("demo@telmokar.example"),
                                                         QStringLiteral("telmokar-demo")));
    QVERIFY(!fehler);
    QCOMPARE(sitzung->zustand().art, Art::angemeldet);
    QVERIFY(toolsToken());
    QVERIFY(sitzung->faceIDAngebot());
    QVERIFY(!sitzung->faceIDAktiv());
  }

  // The sign-in itself succeeds at the fake service, but the account read after it fails. The
  // fresh token is then signed out at the server and not stored, and the session stays in the
  // state it started in.
  void signInGivesAnUnusableTokenBack() {
    service.scriptNext("GET", QStringLiteral("/tools/v1/konto"),
                       fake::Response::error(404, QStringLiteral("weg")));
    auto sitzung = neueSitzung();
    const auto fehler = QCoro::waitFor(sitzung->anmelden(QStringLiteral("demo@telmokar.example"),
                                                         QStringLiteral("telmokar-demo")));
    QVERIFY(fehler);
    // A 404 has the same text whatever path was read, so the failed account read speaks of a tool.
    QCOMPARE(fehler->meldung(), QStringLiteral("Werkzeug nicht gefunden"));
    QCOMPARE(sitzung->zustand().art, Art::pruefe);
    QVERIFY(!toolsToken());
    const QList<fake::Request> abmeldungen =
        service.receivedFor("POST", QStringLiteral("/tools/v1/abmelden"));
    QCOMPARE(abmeldungen.size(), 1);
    // Nothing was stored before, so the key sent with the sign-out can only be the one just
    // issued.
    QVERIFY(ToolsSitzung::istToolsToken(abmeldungen.first().apiKey()));
  }

  // The signal follows a change of value, not the call: two equal states give one signal.
  void equalStateNotifiesOnce() {
    auto sitzung = neueSitzung();
    QSignalSpy spy(sitzung.get(), &ToolsAnmeldung::zustandChanged);
    sitzung->setZustand(ToolsAnmeldung::Zustand::abgemeldet(QStringLiteral("Hinweis")));
    sitzung->setZustand(ToolsAnmeldung::Zustand::abgemeldet(QStringLiteral("Hinweis")));
    QCOMPARE(spy.count(), 1);
    // Still signed out, but without the hint. The hint is part of the comparison, so the count
    // goes from 1 to 2.
    sitzung->setZustand(ToolsAnmeldung::Zustand::abgemeldet());
    QCOMPARE(spy.count(), 2);
  }

  // Resetting changes the visible state only; the stored token remains available to a later check.
  void resetKeepsTheTokenItems() {
    QVERIFY(ToolsSitzung::tokenSpeichern(QStringLiteral("tk_tools_bleibt")));
    auto sitzung = neueSitzung();
    sitzung->zuruecksetzen();
    QCOMPARE(sitzung->zustand(), ToolsAnmeldung::Zustand::abgemeldet());
    QCOMPARE(toolsToken(), std::optional<QString>(QStringLiteral("tk_tools_bleibt")));
  }

  // These are the texts a page shows, which can differ from meldung(): a missing right reads
  // "Dafür fehlt Ihnen die Berechtigung." here, while meldung() names TELMOKAR Tools.
  void pageErrorTexts_data() {
    QTest::addColumn<ToolsAPIFehler>("fehler");
    QTest::addColumn<QString>("text");
    using F = ToolsAPIFehler;
    QTest::newRow("no right") << F::nur(F::Art::keineBerechtigung)
                              << QStringLiteral("Dafür fehlt Ihnen die Berechtigung.");
    QTest::newRow("refused input, server text")
        << F::eingabeAbgelehnt(QStringLiteral("Name vergeben")) << QStringLiteral("Name vergeben");
    // An empty server text is passed on as it is. The result is a present but empty string, not a
    // missing one and not a substitute sentence.
    QTest::newRow("refused input, empty") << F::eingabeAbgelehnt(QString()) << QString();
    QTest::newRow("server error") << F::serverfehler(500) << QStringLiteral("Serverfehler (500).");
    // Status 200 inside a server error stands for an answer that arrived but could not be decoded,
    // so the text does not show the number as it does for 500.
    QTest::newRow("unreadable success answer")
        << F::serverfehler(200)
        << QStringLiteral("Die Antwort des Servers konnte nicht gelesen werden.");
    QTest::newRow("no connection")
        << F::nur(F::Art::keineVerbindung) << QStringLiteral("Keine Verbindung zum Server.");
    QTest::newRow("case missing") << F::nur(F::Art::kofferNichtGefunden)
                                  << QStringLiteral("Koffer nicht gefunden");
    QTest::newRow("sign-in refused, server text")
        << F::anmeldungFehlgeschlagen(QStringLiteral("Passwort falsch"))
        << QStringLiteral("Passwort falsch");
    QTest::newRow("picture refused, server text")
        << F::bildAbgelehnt(QStringLiteral("Bild zu groß")) << QStringLiteral("Bild zu groß");
    QTest::newRow("no server") << F::nur(F::Art::nichtKonfiguriert)
                               << QStringLiteral("Kein Server eingerichtet.");
    QTest::newRow("tool missing") << F::nur(F::Art::nichtGefunden)
                                  << QStringLiteral("Werkzeug nicht gefunden");
  }

  void pageErrorTexts() {
    QFETCH(ToolsAPIFehler, fehler);
    QFETCH(QString, text);
    QVERIFY(ToolsSitzung::tokenSpeichern(QStringLiteral("tk_tools_bleibt")));
    auto sitzung = neueSitzung();
    sitzung->setZustand(ToolsAnmeldung::Zustand::pruefe());
    const std::optional<QString> gezeigt = sitzung->fehlerText(fehler);
    // Must come before the dereference below; a failing QVERIFY returns from the test function.
    QVERIFY(gezeigt);
    QCOMPARE(*gezeigt, text);
    // Only an expired sign-in touches the session.
    QCOMPARE(sitzung->zustand(), ToolsAnmeldung::Zustand::pruefe());
    QCOMPARE(toolsToken(), std::optional<QString>(QStringLiteral("tk_tools_bleibt")));
  }

  void expiredSignInEndsTheSessionTwiceQuietly() {
    QVERIFY(ToolsSitzung::tokenSpeichern(QStringLiteral("tk_tools_alt")));
    QDir().mkpath(bildSpeicher->ordner());
    // A real file in the folder makes sure that the clean-up also handles a folder with contents.
    QFile foto(QDir(bildSpeicher->ordner()).filePath(QStringLiteral("foto")));
    QVERIFY(foto.open(QIODevice::WriteOnly));
    foto.write("jpeg");
    foto.close();
    auto sitzung = neueSitzung();
    QSignalSpy spy(sitzung.get(), &ToolsAnmeldung::zustandChanged);
    const auto abgelaufen = ToolsAPIFehler::nur(ToolsAPIFehler::Art::nichtAngemeldet);
    // No text means the page has nothing to show itself, because the reason is already in the
    // session's signed-out state.
    QCOMPARE(sitzung->fehlerText(abgelaufen), std::nullopt);
    QCOMPARE(sitzung->zustand(), ToolsAnmeldung::Zustand::abgemeldet(ToolsAnmeldung::kAbgelaufen));
    QVERIFY(!toolsToken());
    QVERIFY(!QFileInfo::exists(foto.fileName()));
    // A second page failing the same way changes nothing visible.
    QCOMPARE(sitzung->fehlerText(abgelaufen), std::nullopt);
    // Counts across both calls: the first one signs out, the second finds an equal state and emits
    // nothing.
    QCOMPARE(spy.count(), 1);
  }

  // A refusal ends the session only when it names the token the session uses now (or no
  // token where none is stored): a late one for a token replaced since leaves the newer
  // session, its token and its photos alone, and the page shows the failure.
  void refusalEndsOnlyTheCurrentSession_data() {
    // mitToken stores a token before the request starts, ersetzt stores a new one while the answer
    // is held back, and endet says whether the refusal then signs the session out.
    QTest::addColumn<bool>("mitToken");
    QTest::addColumn<bool>("ersetzt");
    QTest::addColumn<bool>("endet");
    QTest::newRow("the current token refused") << true << false << true;
    QTest::newRow("a replaced token refused late") << true << true << false;
    QTest::newRow("no token, none stored") << false << false << true;
    QTest::newRow("no token, one stored since") << false << true << false;
  }
  // Holds the 401 back at the service, swaps the stored token in between and only then lets the
  // answer through, which makes the late refusal reproducible.
  void refusalEndsOnlyTheCurrentSession() {
    QFETCH(bool, mitToken);
    QFETCH(bool, ersetzt);
    QFETCH(bool, endet);
    if (mitToken) QVERIFY(ToolsSitzung::tokenSpeichern(demoToken()));
    QDir().mkpath(bildSpeicher->ordner());
    auto sitzung = neueSitzung();
    ToolsKonto konto;
    konto.kontoID = 1001;
    konto.rolle = ToolsRolle::inhaber;
    konto.rechte = {true, true, true};
    // Sets the signed-in state directly, so no account read is needed before the request under
    // test.
    sitzung->setZustand(ToolsAnmeldung::Zustand::angemeldet(konto));
    fake::Response abgelehnt = fake::Response::error(401, QStringLiteral("abgelaufen"));
    abgelehnt.held = true;
    service.scriptNext("GET", QStringLiteral("/tools/v1/werkzeuge"), abgelehnt);
    // The token is read here and belongs to this request from now on, whatever is stored later.
    auto anfrage = sitzung->api(toolsToken()).werkzeuge(false);
    // Waits until the request with the old token has reached the service. Without a token there is
    // no held request to wait for.
    if (mitToken) QTRY_COMPARE(service.heldCount(), 1);
    const QString neu = demoToken();
    if (ersetzt) QVERIFY(ToolsSitzung::tokenSpeichern(neu));
    // Has to follow the replacement; released earlier, the answer would refuse the token that is
    // still current.
    service.releaseHeld();
    const auto ergebnis = QCoro::waitFor(std::move(anfrage));
    QVERIFY(!ergebnis);
    QCOMPARE(ergebnis.error().art, ToolsAPIFehler::Art::nichtAngemeldet);

    const std::optional<QString> text = sitzung->fehlerText(ergebnis.error());
    if (endet) {
      QCOMPARE(text, std::nullopt);
      QCOMPARE(sitzung->zustand(),
               ToolsAnmeldung::Zustand::abgemeldet(ToolsAnmeldung::kAbgelaufen));
      QVERIFY(!ToolsSitzung::schluesselbundLesen(ToolsSitzung::Eintrag::token));
      QVERIFY(!QFileInfo::exists(bildSpeicher->ordner()));
    } else {
      // The session goes on, so the page receives the plain error text instead of nothing.
      QCOMPARE(text, std::optional<QString>(QStringLiteral("Nicht angemeldet.")));
      QCOMPARE(sitzung->zustand(), ToolsAnmeldung::Zustand::angemeldet(konto));
      QCOMPARE(toolsToken(), std::optional<QString>(neu));
      QVERIFY(QFileInfo::exists(bildSpeicher->ordner()));
    }
  }

  // The check's refusal of a token replaced meanwhile leaves the newer token to its own check.
  void checkRefusingAReplacedTokenKeepsTheNewOne() {
    QVERIFY(ToolsSitzung::tokenSpeichern(demoToken()));
    fake::Response abgelehnt = fake::Response::error(401, QStringLiteral("abgelaufen"));
    abgelehnt.held = true;
    service.scriptNext("GET", QStringLiteral("/tools/v1/konto"), abgelehnt);
    auto sitzung = neueSitzung();
    auto pruefung = sitzung->sitzungPruefen();
    // By now the check has sent the old token, so the replacement below cannot slip in ahead of
    // it.
    QTRY_COMPARE(service.heldCount(), 1);
    const QString neu = demoToken();
    QVERIFY(ToolsSitzung::tokenSpeichern(neu));
    service.releaseHeld();
    QCoro::waitFor(std::move(pruefung));
    // The old token's refusal decides nothing about the new one, so the state stays undecided
    // instead of turning to signed out.
    QCOMPARE(sitzung->zustand(), ToolsAnmeldung::Zustand::pruefe());
    QCOMPARE(toolsToken(), std::optional<QString>(neu));
  }

  // Destroys the session while its check awaits an answer. The coroutine must still run to its
  // end, without signalling and without deleting the token.
  void sessionDestroyedDuringTheCheckStaysQuiet() {
    QVERIFY(ToolsSitzung::tokenSpeichern(demoToken()));
    fake::Response slow = fake::Response::error(401, QStringLiteral("spät"));
    slow.delayMs = 300;
    service.scriptNext("GET", QStringLiteral("/tools/v1/konto"), slow);
    auto sitzung = neueSitzung();
    QSignalSpy spy(sitzung.get(), &ToolsAnmeldung::zustandChanged);
    bool fertig = false;
    // The pointers are passed as parameters, which are copied into the coroutine frame. Captures
    // would belong to the temporary lambda and be gone after this statement.
    auto task = [](ToolsAnmeldung *s, bool *done) -> QCoro::Task<> {
      co_await s->sitzungPruefen();
      *done = true;
    }(sitzung.get(), &fertig);
    // Lets the request go out while its answer, delayed by 300 ms, is still pending, so the
    // session is destroyed in the middle of the wait.
    QTest::qWait(50);
    sitzung.reset();
    QTRY_VERIFY_WITH_TIMEOUT(fertig, 2000);
    QCOMPARE(spy.count(), 0);
    // The expired answer never reached a session, so nothing was signed out locally.
    QVERIFY(toolsToken());
  }
};

// Provides a QCoreApplication without a GUI; its event loop is what network answers and awaiting
// coroutines depend on.
QTEST_GUILESS_MAIN(ToolsAnmeldungTest)
#include "tst_toolsanmeldung.moc"
