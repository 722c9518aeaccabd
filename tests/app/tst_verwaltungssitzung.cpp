// The suite session against the fake service and the real Secret Service.
#include "app/session/schluesselbundspeicher.h"
#include "app/session/verwaltungssitzung.h"
#include "fakeservice.h"
#include "platform/apikey.h"
#include "platform/httpexchange.h"
#include "platform/networkaccess.h"
#include "routes.h"
#include "support/keyringsession.h"

#include <QCoro/QCoroTask>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Both kinds of store below are built with this service name and the account "api.test", so they
// read and write the same keychain entries, and whatever one leaves behind the other finds.
const QString kDienst = QStringLiteral("de.telmokar.desk.test.Sitzung");

// A store whose tools-token write fails, as a locked keychain does.
class ToolsTokenSchreibtNicht final : public SitzungsSpeicher {
public:
  // The real store does all the work except the one refused write. It uses the same service name
  // and account as the store that init() empties, so a test that switches to this class starts
  // without entries.
  SchluesselbundSpeicher echt{kDienst, QStringLiteral("api.test")};
  std::optional<QString> fleetSchluessel() const override { return echt.fleetSchluessel(); }
  bool setFleetSchluessel(const std::optional<QString> &k) override {
    return echt.setFleetSchluessel(k);
  }
  std::optional<QString> toolsToken() const override { return echt.toolsToken(); }
  bool setToolsToken(const std::optional<QString> &t) override {
    // Only storing a token is refused. Passing nullopt still reaches the keychain, so a session
    // that takes back a half-finished sign-in can remove its tokens through this store as well.
    if (t) return false;
    return echt.setToolsToken(t);
  }
  std::optional<VerwaltungsKontext> kontext() const override { return echt.kontext(); }
  bool setKontext(const std::optional<VerwaltungsKontext> &k) override {
    return echt.setKontext(k);
  }
  void allesLoeschen() override { echt.allesLoeschen(); }
};

QByteArray json(const QJsonObject &object) {
  return QJsonDocument(object).toJson();
}

} // namespace

// One fake service and one network manager serve the whole run, while the session is built anew
// for each test function and each data row. The keychain and the settings outlive both, so a test
// may only count on what init() or the test itself has put there.
class VerwaltungsSitzungTest : public QObject {
  Q_OBJECT

  fake::Service service;
  QNetworkAccessManager network;
  // Replaced by init() before each test. A test that needs another store assigns a new session
  // here, which destroys the one init() made.
  std::unique_ptr<VerwaltungsSitzung> sitzung;

  // Builds a session against the fake service. Without an argument it gets the keychain store; a
  // test hands over a store of its own to make writes fail. The installation id is fixed, so a
  // request body can be compared with "GERAET-1".
  std::unique_ptr<VerwaltungsSitzung> neueSitzung(std::unique_ptr<SitzungsSpeicher> speicher = {}) {
    if (!speicher)
      speicher = std::make_unique<SchluesselbundSpeicher>(kDienst, QStringLiteral("api.test"));
    // The address is read here and copied into the lambda, so the service must already be
    // listening when a session is built, and the session does not depend on this local variable.
    const QString base = service.baseUrl();
    return std::make_unique<VerwaltungsSitzung>(
        std::move(speicher), [base] { return base; }, network,
        [] { return QStringLiteral("GERAET-1"); });
  }

  // Sets the answer to the next sign-in request only. A test that does not call this gets the demo
  // service's own answer to the demo account. The content type stays JSON even where the body is
  // an HTML page, so the session has to cope with a body that does not match it.
  void scriptLogin(int status, const QByteArray &body) {
    service.scriptNext("POST", QStringLiteral("/api/login"),
                       fake::Response::raw(status, body, "application/json"));
  }

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    TELMOKAR_REQUIRE_KEYRING_SESSION();
    // A QSettings made without arguments takes its storage place from these two names. They have
    // to be set before the tests that write the reminder keys and the installation id, and they
    // keep those values apart from the settings of the program.
    QCoreApplication::setOrganizationName(QStringLiteral("TELMOKAR-Test"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_verwaltungssitzung"));
    fake::setUpDemo(service);
    // Must come before the first init(), because neueSitzung() reads the service's address when it
    // builds a session.
    QVERIFY(service.listen());
  }

  void init() {
    // A key in the environment counts as a Fleet sign-in, so one set in the developer's shell, or
    // left by a test that stopped halfway, would make the checks for a signed-out session fail.
    qunsetenv("KD_API_KEY");
    sitzung = neueSitzung();
    // The new session still sees the tokens that the test before it stored, since they lie in the
    // keychain and not in the object. Without this step the tests would depend on their order.
    sitzung->speicher().allesLoeschen();
    // The tests count requests and take the last one, so requests of earlier tests must not be in
    // the record.
    service.clearReceived();
  }

  void demoSignInStoresBothTokensAndTheContext() {
    // The spy is in place before the sign-in, which stores two tokens and a context but may
    // announce the change only once.
    QSignalSpy stand(sitzung.get(), &VerwaltungsSitzung::standChanged);
    const auto ergebnis = QCoro::waitFor(sitzung->anmelden(QStringLiteral("demo@telmokar.example"),
                                                           QStringLiteral("telmokar-demo")));
    QVERIFY(ergebnis.has_value());
    QCOMPARE(*ergebnis, (QSet<VerwaltungsModul>{VerwaltungsModul::fleet, VerwaltungsModul::tools}));
    QCOMPARE(stand.count(), 1);
    QVERIFY(sitzung->istAngemeldet());
    QVERIFY(sitzung->speicher().fleetSchluessel()->startsWith(QStringLiteral("tk_web_")));
    QVERIFY(sitzung->speicher().toolsToken()->startsWith(QStringLiteral("tk_tools_")));
    QCOMPARE(sitzung->speicher().kontext(),
             std::optional<VerwaltungsKontext>(VerwaltungsKontext{
                 1001, 42, QStringLiteral("Musterbau GmbH"), QStringLiteral("Dana Demo")}));
    QVERIFY(sitzung->gehoertZuKonto(1001, 42));
    // Both numbers have to match: with 1001 and 42 stored, the pair 1001 and 43 differs in the
    // second number alone and is already refused.
    QVERIFY(!sitzung->gehoertZuKonto(1001, 43));

    const fake::Request sent = service.receivedFor("POST", QStringLiteral("/api/login")).last();
    const QJsonObject body = sent.json();
    QCOMPARE(body.value(QStringLiteral("product")).toString(), QStringLiteral("suite"));
    QCOMPARE(body.value(QStringLiteral("client_name")).toString(),
             QStringLiteral("TELMOKAR-macOS"));
    QCOMPARE(body.value(QStringLiteral("device_id")).toString(), QStringLiteral("GERAET-1"));
    // The sign-in goes out without a key, because the key is what its answer brings.
    QVERIFY(sent.header("x-api-key").isEmpty());
  }

  // The installation id is created with the first sign-in, not when the session is made at
  // start, and asked only once.
  void deviceIdIsAskedOnceWithTheFirstSignIn() {
    int asked = 0;
    const QString base = service.baseUrl();
    // A session of its own, since the one from init() returns a fixed id and could not show how
    // often it was asked.
    VerwaltungsSitzung eigene(
        std::make_unique<SchluesselbundSpeicher>(kDienst, QStringLiteral("api.test")),
        [base] { return base; }, network,
        [&asked] {
          ++asked;
          // The count is part of the id: a second question would return "GERAET-2", so it would
          // show in the request body as well as in the counter.
          return QStringLiteral("GERAET-%1").arg(asked);
        });
    QVERIFY(!eigene.istAngemeldet());
    // Neither building the session nor asking whether it is signed in may fetch the id.
    QCOMPARE(asked, 0);
    for (int anmeldung = 0; anmeldung < 2; ++anmeldung)
      QVERIFY(QCoro::waitFor(eigene.anmelden(QStringLiteral("demo@telmokar.example"),
                                             QStringLiteral("telmokar-demo")))
                  .has_value());
    QCOMPARE(asked, 1);
    const QList<fake::Request> sent = service.receivedFor("POST", QStringLiteral("/api/login"));
    QCOMPARE(sent.size(), 2);
    for (const fake::Request &request : sent)
      QCOMPARE(request.json().value(QStringLiteral("device_id")).toString(),
               QStringLiteral("GERAET-1"));
    // This session shares its keychain entries with the one from init(), so its tokens are removed
    // here instead of being left for others to find.
    eigene.speicher().allesLoeschen();
  }

  void answersOfEveryShape_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("module"); // empty: the sign-in fails
    // The message and the code are compared only where the sign-in fails, the user's name only
    // where it succeeds. The other rows leave them empty.
    QTest::addColumn<QString>("meldung");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("benutzerName");

    const QString ungueltig = QStringLiteral("Der Server hat ungültig geantwortet.");
    // A fragment without outer braces: each row puts its token part and a comma before it and
    // closes the object after it. It gives account 5 and the user "Eva Ek" to the rows where only
    // the token part matters.
    const QByteArray konto =
        R"("account":{"id":5,"name":"Firma"},"user":{"id":9,"first_name":"Eva","last_name":"Ek"})";
    QTest::newRow("tools only") << 200
                                << QByteArray(R"({"module":{"tools":{"api_token":"tk_tools_a"}},)" +
                                              konto + "}")
                                << QStringList{QStringLiteral("tools")} << QString() << QString()
                                << QStringLiteral("Eva Ek");
    QTest::newRow("older form with fleet token")
        << 200 << QByteArray(R"({"api_token":"tk_web_old",)" + konto + "}")
        << QStringList{QStringLiteral("fleet")} << QString() << QString()
        << QStringLiteral("Eva Ek");
    // As soon as the answer has a module object, the token at the top level no longer counts. The
    // result is Tools alone, although "tk_web_old" by itself would be a valid Fleet token, as the
    // row before shows.
    QTest::newRow("module wins over top-level token")
        << 200
        << QByteArray(
               R"({"api_token":"tk_web_old","module":{"tools":{"api_token":"tk_tools_a"}},)" +
               konto + "}")
        << QStringList{QStringLiteral("tools")} << QString() << QString()
        << QStringLiteral("Eva Ek");
    QTest::newRow("first name only")
        << 200
        << QByteArray(
               R"({"module":{"fleet":{"api_token":"tk_web_a"}},"account":{"id":5},"user":{"id":9,"first_name":"Eva"}})")
        << QStringList{QStringLiteral("fleet")} << QString() << QString() << QStringLiteral("Eva");
    // A first name that is present but empty is still joined with the last one: "" and "Ek" give "
    // Ek". In the row before, the last name is missing altogether and no space is added to "Eva".
    QTest::newRow("empty first name keeps the space")
        << 200
        << QByteArray(
               R"({"module":{"fleet":{"api_token":"tk_web_a"}},"account":{"id":5},"user":{"id":9,"first_name":"","last_name":"Ek"}})")
        << QStringList{QStringLiteral("fleet")} << QString() << QString() << QStringLiteral(" Ek");
    // The prefix decides what a token is good for: Fleet takes "tk_web_", Tools takes "tk_tools_".
    // A token under the wrong module makes the whole answer invalid instead of being stored for
    // the other product.
    QTest::newRow("fleet token of the wrong kind")
        << 200 << QByteArray(R"({"module":{"fleet":{"api_token":"tk_tools_x"}},)" + konto + "}")
        << QStringList() << ungueltig << QString() << QString();
    QTest::newRow("tools token of the wrong kind")
        << 200 << QByteArray(R"({"module":{"tools":{"api_token":"tk_web_x"}},)" + konto + "}")
        << QStringList() << ungueltig << QString() << QString();
    QTest::newRow("no token") << 200 << QByteArray(R"({"module":{},)" + konto + "}")
                              << QStringList() << ungueltig << QString() << QString();
    // The id has to be a JSON number. The text "5" is not converted, and the sign-in fails even
    // though the token is valid.
    QTest::newRow("account id as text")
        << 200
        << QByteArray(
               R"({"module":{"fleet":{"api_token":"tk_web_a"}},"account":{"id":"5"},"user":{"id":9}})")
        << QStringList() << ungueltig << QString() << QString();
    QTest::newRow("empty user")
        << 200
        << QByteArray(
               R"({"module":{"fleet":{"api_token":"tk_web_a"}},"account":{"id":5},"user":{}})")
        << QStringList() << ungueltig << QString() << QString();
    // The top-level token is read as a Fleet key only, so a Tools token in that place is not
    // accepted for Tools either.
    QTest::newRow("older form with a tools token")
        << 200 << QByteArray(R"({"api_token":"tk_tools_a",)" + konto + "}") << QStringList()
        << ungueltig << QString() << QString();
    QTest::newRow("refused with text and code")
        << 401 << QByteArray(R"({"error":"Falsches Passwort.","code":"invalid_credentials"})")
        << QStringList() << QStringLiteral("Falsches Passwort.")
        << QStringLiteral("invalid_credentials") << QString();
    // With a status other than 200 and no readable error text, the general message is shown. The
    // message about an invalid answer is kept for a 200 whose content does not fit.
    QTest::newRow("server error page")
        << 500 << QByteArray("<html>Fehler</html>") << QStringList()
        << QStringLiteral("Die Anmeldung ist fehlgeschlagen.") << QString() << QString();
    // The body would sign Fleet in if it came with status 200, so it is the status alone that
    // makes this row fail.
    QTest::newRow("201 is no sign-in")
        << 201 << QByteArray(R"({"module":{"fleet":{"api_token":"tk_web_a"}},)" + konto + "}")
        << QStringList() << QStringLiteral("Die Anmeldung ist fehlgeschlagen.") << QString()
        << QString();
  }
  void answersOfEveryShape() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, module);
    QFETCH(QString, meldung);
    QFETCH(QString, code);
    QFETCH(QString, benutzerName);

    // A failed sign-in must leave the previous session untouched.
    const VerwaltungsKontext vorher{1, 2, QStringLiteral("Alt"), QStringLiteral("Alt")};
    sitzung->speicher().setKontext(vorher);
    sitzung->speicher().setFleetSchluessel(QStringLiteral("tk_web_previous"));

    scriptLogin(status, body);
    const auto ergebnis = QCoro::waitFor(
        sitzung->anmelden(QStringLiteral("eva@example.org"), QStringLiteral("geheim-geheim")));
    if (module.isEmpty()) {
      QVERIFY(!ergebnis.has_value());
      // The service did answer, so the error must be the kind that carries a message and not
      // Unreachable, which the next two tests expect.
      const auto *fehler = std::get_if<VerwaltungsSitzung::AnmeldeFehler>(&ergebnis.error());
      QVERIFY(fehler);
      QCOMPARE(fehler->meldung, meldung);
      // A missing code and an empty one compare as equal here, so the rows need only one column
      // for both.
      QCOMPARE(fehler->code.value_or(QString()), code);
      QCOMPARE(sitzung->speicher().kontext(), std::optional<VerwaltungsKontext>(vorher));
      QCOMPARE(sitzung->speicher().fleetSchluessel().value_or(QString()),
               QStringLiteral("tk_web_previous"));
      return;
    }
    QVERIFY(ergebnis.has_value());
    QSet<VerwaltungsModul> expected;
    for (const QString &m : module)
      expected.insert(m == QLatin1String("fleet") ? VerwaltungsModul::fleet
                                                  : VerwaltungsModul::tools);
    QCOMPARE(*ergebnis, expected);
    QCOMPARE(sitzung->speicher().kontext()->benutzerName, benutzerName);
    // A tools-only sign-in removes the previous fleet key.
    QCOMPARE(sitzung->speicher().fleetSchluessel().has_value(),
             module.contains(QStringLiteral("fleet")));
    QVERIFY(sitzung->istAngemeldet());
  }

  void unreachableServiceIsAConnectionFailure() {
    service.scriptNext("POST", QStringLiteral("/api/login"),
                       fake::Response{.dropConnection = true});
    const auto ergebnis = QCoro::waitFor(sitzung->anmelden(QStringLiteral("demo@telmokar.example"),
                                                           QStringLiteral("telmokar-demo")));
    QVERIFY(!ergebnis.has_value());
    QVERIFY(std::holds_alternative<VerwaltungsSitzung::Unreachable>(ergebnis.error()));
    // The connection breaks off at once, so this must not be reported as a time-out. The next test
    // covers the opposite case.
    QVERIFY(!std::get<VerwaltungsSitzung::Unreachable>(ergebnis.error()).timedOut);
    QVERIFY(!sitzung->istAngemeldet());
  }

  // An answer that comes after the time-out is told apart from no answer at all.
  void lateAnswerIsATimeOut() {
    // If the late 401 were still used, the error would be an AnmeldeFehler with this text, and the
    // check for Unreachable below would fail.
    fake::Response late = fake::Response::error(401, QStringLiteral("zu spät"));
    late.delayMs = 800;
    service.scriptNext("POST", QStringLiteral("/api/login"), late);
    // The limit of 150 ms lies well below the delay of 800 ms, so the time-out comes first. It
    // holds for this session only; init() builds the next one with its usual limit.
    sitzung->setRequestTimeout(std::chrono::milliseconds(150));
    const auto result = QCoro::waitFor(sitzung->anmelden(QStringLiteral("demo@telmokar.example"),
                                                         QStringLiteral("telmokar-demo")));
    QVERIFY(!result.has_value());
    const auto *failure = std::get_if<VerwaltungsSitzung::Unreachable>(&result.error());
    QVERIFY(failure);
    QVERIFY(failure->timedOut);
    QCOMPARE(failure->error, QNetworkReply::TimeoutError);
    QVERIFY(!sitzung->istAngemeldet());
  }

  // A keychain that refuses the write must not end in a sign-in that looks successful.
  void failedKeychainWriteIsReportedAndUndone() {
    // The demo account brings a token for each product, so the refused Tools write meets a sign-in
    // whose Fleet key could be stored. Afterwards the key and the context must both be gone: half
    // a sign-in would leave Fleet looking signed in.
    sitzung = neueSitzung(std::make_unique<ToolsTokenSchreibtNicht>());
    const auto ergebnis = QCoro::waitFor(sitzung->anmelden(QStringLiteral("demo@telmokar.example"),
                                                           QStringLiteral("telmokar-demo")));
    QVERIFY(!ergebnis.has_value());
    const auto *fehler = std::get_if<VerwaltungsSitzung::AnmeldeFehler>(&ergebnis.error());
    QVERIFY(fehler);
    QCOMPARE(fehler->meldung,
             QStringLiteral("Die Anmeldedaten konnten nicht im Schlüsselbund gespeichert werden."));
    QVERIFY(!sitzung->istAngemeldet());
    QVERIFY(!sitzung->speicher().kontext());
    QVERIFY(!sitzung->speicher().fleetSchluessel());
  }

  // Signing out tells the service once per stored token, the fleet key first, then the tools
  // token; neither an answer nor a failure of one request keeps the next from going out. A
  // fleet key that the Dovid sign-out has just removed is sent as the stored one would be. The
  // local clean-up happens whatever the answers.
  void signOutEverywhereSendsEveryStoredTokenFleetFirst_data() {
    // The tokens the session has at first. "sent" lists the tokens the service must receive, in
    // that order, and "firstAnswer" describes the reply to the first sign-out request only.
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<bool>("fleetKeyRemovedBefore");
    QTest::addColumn<QString>("firstAnswer");
    QTest::addColumn<QStringList>("sent");
    const QStringList both{QStringLiteral("fleet"), QStringLiteral("tools")};
    const QStringList fleet{QStringLiteral("fleet")};
    const QStringList tools{QStringLiteral("tools")};
    const QString accepted = QStringLiteral("accepted");
    QTest::newRow("both") << both << false << accepted << both;
    QTest::newRow("both, fleet key refused") << both << false << QStringLiteral("refused") << both;
    QTest::newRow("both, fleet key unanswered")
        << both << false << QStringLiteral("unanswered") << both;
    QTest::newRow("fleet only") << fleet << false << accepted << fleet;
    QTest::newRow("tools only") << tools << false << accepted << tools;
    QTest::newRow("none") << QStringList{} << false << accepted << QStringList{};
    QTest::newRow("both, fleet key removed by the Dovid sign-out")
        << both << true << accepted << both;
    // Nothing is left in the store when the sign-out starts, yet one request has to go out, with
    // the key that is handed over.
    QTest::newRow("fleet key removed by the Dovid sign-out, Tools expired before")
        << fleet << true << accepted << fleet;
  }
  void signOutEverywhereSendsEveryStoredTokenFleetFirst() {
    QFETCH(QStringList, stored);
    QFETCH(bool, fleetKeyRemovedBefore);
    QFETCH(QString, firstAnswer);
    QFETCH(QStringList, sent);
    // Every row starts from a full sign-in with both tokens and then takes away what it does not
    // want stored. The context is therefore present even in the row "none".
    QVERIFY(QCoro::waitFor(sitzung->anmelden(QStringLiteral("demo@telmokar.example"),
                                             QStringLiteral("telmokar-demo")))
                .has_value());
    // The values are copied before anything is removed, because the requests are compared with
    // them after the store has been emptied.
    const QHash<QString, QString> tokens{
        {QStringLiteral("fleet"), *sitzung->speicher().fleetSchluessel()},
        {QStringLiteral("tools"), *sitzung->speicher().toolsToken()}};
    if (!stored.contains(QStringLiteral("tools"))) sitzung->speicher().setToolsToken(std::nullopt);
    std::optional<QString> removed;
    // Stands for the caller that has already deleted the key: the value is passed along while the
    // store no longer has it.
    if (fleetKeyRemovedBefore) removed = tokens.value(QStringLiteral("fleet"));
    if (!stored.contains(QStringLiteral("fleet")) || fleetKeyRemovedBefore)
      sitzung->speicher().setFleetSchluessel(std::nullopt);
    // A trace of the signed-in user outside the keychain. The sign-out has to clear it too, which
    // is checked at the end.
    QSettings().setValue(QStringLiteral("TELMOKAR.acknowledgedReminderKeys"),
                         QStringList{QStringLiteral("1|TÜV")});
    if (firstAnswer == QLatin1String("refused"))
      service.scriptNext("POST", QStringLiteral("/api/abmelden"),
                         fake::Response::error(401, QStringLiteral("abgelaufen")));
    if (firstAnswer == QLatin1String("unanswered"))
      service.scriptNext("POST", QStringLiteral("/api/abmelden"),
                         fake::Response{.dropConnection = true});
    // Drops the sign-in request from the record. The spy below is also created only now, so that
    // it counts the sign-out and not the sign-in before it.
    service.clearReceived();
    QSignalSpy stand(sitzung.get(), &VerwaltungsSitzung::standChanged);
    QCoro::waitFor(sitzung->abmeldenUeberall(removed));

    const QList<fake::Request> requests =
        service.receivedFor("POST", QStringLiteral("/api/abmelden"));
    // Compared before the loop, which reads one request for each expected token and would
    // otherwise reach past the end of a list that is too short.
    QCOMPARE(requests.size(), sent.size());
    for (qsizetype i = 0; i < sent.size(); ++i) {
      QCOMPARE(requests.at(i).apiKey(), tokens.value(sent.at(i)));
      QCOMPARE(requests.at(i).json().value(QStringLiteral("alle_module")).toBool(), true);
    }
    QVERIFY(!sitzung->istAngemeldet());
    QVERIFY(!sitzung->speicher().kontext());
    QVERIFY(!QSettings().contains(QStringLiteral("TELMOKAR.acknowledgedReminderKeys")));
    // One signal for the whole sign-out, however many requests it took. The row "none" sends
    // nothing and still has to announce the change once.
    QCOMPARE(stand.count(), 1);
  }

  void signOutSurvivesAnUnreachableService() {
    // The key is written straight to the store, without a sign-in, so there is exactly one token
    // and one request, and that request gets no answer. The call must still return and the key
    // must be gone.
    sitzung->speicher().setFleetSchluessel(QStringLiteral("tk_web_x"));
    service.scriptNext("POST", QStringLiteral("/api/abmelden"),
                       fake::Response{.dropConnection = true});
    QCoro::waitFor(sitzung->abmeldenUeberall());
    QVERIFY(!sitzung->istAngemeldet());
  }

  void localFleetSignOutKeepsAnEnvironmentKey() {
    qputenv("KD_API_KEY", "tk_web_from_environment");
    // Removes the stored key only. The one in the environment does not belong to the store, so
    // Fleet stays active as long as the variable is set.
    sitzung->abmelden(VerwaltungsModul::fleet);
    QVERIFY(sitzung->aktiveModule().contains(VerwaltungsModul::fleet));
    qunsetenv("KD_API_KEY");
    // The same session object now reports signed out, so the variable has to be looked up at each
    // question and not remembered from before.
    QVERIFY(!sitzung->istAngemeldet());
  }

  void installationIdIsStableAndReplacesAnEmptyOne() {
    // A stored but empty value must be treated like a missing one, or each request would carry an
    // empty id. The second call below has to return the id that the first one created.
    QSettings().setValue(QStringLiteral("TELMOKAR.installationsID"), QString());
    const QString first = VerwaltungsSitzung::installationsID();
    QCOMPARE(first.size(), 36);
    QCOMPARE(first, first.toUpper());
    QCOMPARE(VerwaltungsSitzung::installationsID(), first);
  }

  // An owner destroyed while its request runs neither crashes nor publishes.
  void sessionDestroyedDuringSignInStaysQuiet() {
    fake::Response slow = fake::Response::error(401, QStringLiteral("spät"));
    slow.delayMs = 300;
    service.scriptNext("POST", QStringLiteral("/api/login"), slow);
    auto zerstoert = neueSitzung();
    QSignalSpy stand(zerstoert.get(), &VerwaltungsSitzung::standChanged);
    bool fertig = false;
    // The session and the flag are passed as parameters, not captured. A coroutine copies its
    // parameters into its own frame, while captures live in the lambda object, which is gone at
    // the end of this statement although the coroutine is still waiting.
    auto task = [](VerwaltungsSitzung *s, bool *done) -> QCoro::Task<> {
      co_await s->anmelden(QStringLiteral("demo@telmokar.example"),
                           QStringLiteral("telmokar-demo"));
      *done = true;
    }(zerstoert.get(), &fertig);
    // Lets the request get under way. The answer takes 300 ms, so at 50 ms the session is
    // destroyed in the middle of the wait.
    QTest::qWait(50);
    zerstoert.reset();
    // The waiting coroutine has to be resumed even though its session is gone; otherwise a caller
    // would hang for good.
    QTRY_VERIFY_WITH_TIMEOUT(fertig, 2000);
    QCOMPARE(stand.count(), 0);
  }

  // The URL cache is keyed by address: an answer that may be kept for ten minutes must still
  // not reach the next account that signs in on this computer.
  void anotherAccountNeverGetsTheCachedAnswers() {
    const auto holen = [this](const QString &key) {
      platform::HttpRequest request;
      request.url = QUrl(service.baseUrl() + QStringLiteral("/api/vehicles"));
      request.apiKey = key;
      // Uses the network access that the program shares, not the test's own manager, because its
      // cache is what is being tested.
      const platform::HttpResult result =
          QCoro::waitFor(platform::send(platform::sharedNetworkAccess(), request, this));
      return QJsonDocument::fromJson(result.body).object().value(QStringLiteral("konto"));
    };
    const auto antwort = [](const QString &konto) {
      return fake::Response::json(200, QJsonObject{{QStringLiteral("konto"), konto}})
          .withHeader("Cache-Control", "private, max-age=600");
    };

    QVERIFY(QCoro::waitFor(sitzung->anmelden(QStringLiteral("demo@telmokar.example"),
                                             QStringLiteral("telmokar-demo"))));
    const QString keyA = *sitzung->speicher().fleetSchluessel();
    service.scriptNext("GET", QStringLiteral("/api/vehicles"), antwort(QStringLiteral("A")));
    QCOMPARE(holen(keyA), QJsonValue(QStringLiteral("A")));
    // Kept: the second read is the cache's, or the test below would prove nothing.
    QCOMPARE(holen(keyA), QJsonValue(QStringLiteral("A")));
    // Two reads but one request: the second answer came from the cache, whatever the service would
    // have said.
    QCOMPARE(service.receivedFor("GET", QStringLiteral("/api/vehicles")).size(), 1);

    // The second account signs in without a sign-out in between, so the sign-in itself has to make
    // sure that the old answers are no longer used.
    scriptLogin(200, R"({"module":{"fleet":{"api_token":"tk_web_b"}},)"
                     R"("account":{"id":5,"name":"Firma B"},"user":{"id":9,"first_name":"Bea"}})");
    QVERIFY(QCoro::waitFor(
        sitzung->anmelden(QStringLiteral("bea@example.org"), QStringLiteral("geheim-geheim"))));
    service.scriptNext("GET", QStringLiteral("/api/vehicles"), antwort(QStringLiteral("B")));
    // The address is the same as before and the ten minutes are not over. A cache that was still
    // filled would return "A" here, and the scripted answer would never be fetched.
    QCOMPARE(holen(QStringLiteral("tk_web_b")), QJsonValue(QStringLiteral("B")));
  }
};

// The session needs an event loop but no windows, so the test runs with a QCoreApplication and
// without a display.
QTEST_GUILESS_MAIN(VerwaltungsSitzungTest)
#include "tst_verwaltungssitzung.moc"
