// The root view: sign-in screen or product, the product switch and the tools hand-over.
#include "accounts.h"
#include "app/dovidproduct.h"
#include "app/maintenancereminders.h"
#include "app/modulwurzel.h"
#include "app/productframes.h"
#include "app/rootviewshared.h"
#include "app/session/logingate.h"
#include "app/session/verwaltungssitzung.h"
#include "app/settings/settingsmodel.h"
#include "app/telmokarloginview.h"
#include "app/toolsseiten.h"
#include "dovid/mainwindow/contentview.h"
#include "dovid/reminders/reminderstore.h"
#include "dovid/tripdata/tripstore.h"
#include "dovid/trips/triplocationprovider.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "dovid/vehicles/vehiclesview.h"
#include "fakeservice.h"
#include "platform/apikey.h"
#include "platform/appnotifications.h"
#include "platform/pushtransport.h"
#include "platform/reminders/localreminders.h"
#include "platform/reversegeocoder.h"
#include "routes.h"
#include "support/keyringsession.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/maintenance/wartungserinnerungen.h"
#include "tools/shell/kontoloeschenmac.h"
#include "tools/shell/machauptansicht.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTimeZone>
#include <QtTest>

Q_DECLARE_METATYPE(std::optional<QString>)

using Art = ToolsAnmeldung::Zustand::Art;

class ModulWurzelTest : public QObject {
  Q_OBJECT

  fake::Service service;
  std::unique_ptr<LoginGate> gate;
  std::unique_ptr<ModulWurzel> root;
  std::unique_ptr<ModulWurzel> other; // a second window's root view, where a case needs one
  int pings = 0;

  static QWidget *label(const QString &name, QWidget *parent) {
    auto *l = new QLabel(name, parent);
    l->setObjectName(name);
    return l;
  }
  // The sign-in screen stands in as a label that keeps the gate's notice of its building.
  QWidget *signInScreen(QWidget *parent) {
    auto *screen = new QLabel(gate->loginNotice().value_or(QString()), parent);
    screen->setObjectName(QStringLiteral("signInScreen"));
    return screen;
  }
  QString signInNotice() const {
    auto *screen = qobject_cast<QLabel *>(root->currentContent());
    return screen ? screen->text() : QStringLiteral("(keine Anmeldung)");
  }
  // The real Dovid product with a fixed place and clock, counting the "Ping".
  QWidget *dovid(QWidget *parent) {
    ContentViewEnvironment environment;
    environment.makeLocationProvider = [](QObject *p) {
      return new TripLocationProvider(new FixedPositioningService(QGeoCoordinate(52.52, 13.405)),
                                      platform::sharedReverseGeocoder(), p);
    };
    const QTimeZone berlin("Europe/Berlin");
    environment.clock =
        platform::DayClock(berlin, QDateTime(QDate(2025, 6, 10), QTime(9, 0), berlin));
    environment.playPing = [this] { ++pings; };
    return new DovidProduct(*gate, environment, parent);
  }
  ContentView *dovidWindow() const {
    auto *product = qobject_cast<DovidProduct *>(root->currentContent());
    return product ? product->mainWindow() : nullptr;
  }
  int requestCount(const QByteArray &method, const QString &path) const {
    return int(service.receivedFor(method, path).size());
  }
  // The checks of the suite's current tools token (a closed window's late check of an older
  // one may still arrive).
  int toolsAccountChecks() {
    const std::optional<QString> token = sitzung().speicher().toolsToken();
    const auto checks = service.receivedFor("GET", QStringLiteral("/tools/v1/konto"));
    return int(std::count_if(checks.begin(), checks.end(), [&](const fake::Request &r) {
      return token && r.apiKey() == *token;
    }));
  }
  // What the sign-in screen does after the suite sign-in: notice first, then the flag.
  void signInLikeTheScreen() {
    signIn();
    gate->setLoginNotice(std::nullopt);
    gate->setRequiresLogin(false);
  }
  QPushButton *segment(const QString &text) const { return segment(*root, text); }
  static QPushButton *segment(const ModulWurzel &window, const QString &text) {
    for (auto *button : window.findChildren<QPushButton *>())
      if (button->text() == text) return button;
    return nullptr;
  }
  VerwaltungsSitzung &sitzung() { return VerwaltungsSitzung::shared(); }
  QString shown() const { return shownIn(*root); }
  static QString shownIn(const ModulWurzel &window) {
    QWidget *content = window.currentContent();
    if (!content) return {};
    if (content->objectName() == QLatin1String("ToolsPane")) {
      const auto children = content->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
      for (QWidget *child : children)
        if (!child->isHidden()) return QStringLiteral("tools:") + child->objectName();
      return QStringLiteral("tools:");
    }
    return content->objectName();
  }
  void signIn() {
    const auto result = QCoro::waitFor(sitzung().anmelden(QStringLiteral("demo@telmokar.example"),
                                                          QStringLiteral("telmokar-demo")));
    QVERIFY(result.has_value());
  }
  std::unique_ptr<ModulWurzel> makeRoot(bool realDovid = false, bool realSignIn = false) {
    ModulWurzel::Builder fleet = [](QWidget *p) { return label(QStringLiteral("dovid"), p); };
    if (realDovid) fleet = [this](QWidget *p) { return dovid(p); };
    ModulWurzel::Builder signInBuilder = [this](QWidget *p) { return signInScreen(p); };
    // The real screen, signing in as the application's does.
    if (realSignIn)
      signInBuilder = [this](QWidget *p) {
        return new TelmokarLoginView(
            gate->loginNotice(),
            [this] {
              gate->setLoginNotice(std::nullopt);
              gate->setRequiresLogin(false);
            },
            sitzung(), p);
      };
    auto made = std::make_unique<ModulWurzel>(
        *gate, signInBuilder, fleet,
        [](ToolsAnmeldung &, QWidget *p) { return label(QStringLiteral("toolsWindow"), p); });
    made->resize(1400, 800);
    return made;
  }
  void newRoot(bool realDovid = false, bool realSignIn = false) {
    root = makeRoot(realDovid, realSignIn);
  }
  // A second window beside `root`, both shown and signed in, each with its tools connected.
  void twoSignedInWindows() {
    other = makeRoot();
    root->show();
    other->show();
    signInLikeTheScreen();
    QTRY_COMPARE(root->tools().zustand().art, Art::angemeldet);
    QTRY_COMPARE(other->tools().zustand().art, Art::angemeldet);
    service.clearReceived();
  }
  void signInAs(const QString &email, const QString &password) {
    const auto result = QCoro::waitFor(sitzung().anmelden(email, password));
    QVERIFY(result.has_value());
    gate->setLoginNotice(std::nullopt);
    gate->setRequiresLogin(false);
  }
  // An account of the fake's demo company for a test that deletes it (the fake forgets a
  // deleted account until it starts again).
  void addAccount(const QString &email, const QString &rolle, qint64 userId) {
    QJsonObject &state = service.state(QStringLiteral("accounts"));
    QJsonArray accounts = state.value(QStringLiteral("accounts")).toArray();
    for (const QJsonValue &account : std::as_const(accounts))
      if (account[QStringLiteral("email")].toString() == email) return;
    const bool inhaber = rolle == QLatin1String("inhaber");
    accounts.append(QJsonObject{
        {"email", email},
        {"password", QStringLiteral("geheim-genug-1")},
        {"verified", true},
        {"products", QJsonArray{QStringLiteral("fleet"), QStringLiteral("tools")}},
        {"account", QJsonObject{{"id", 1001}, {"name", QStringLiteral("Musterbau GmbH")}}},
        {"user", QJsonObject{{"id", userId}, {"first_name", QStringLiteral("Ines")}}},
        {"tools", QJsonObject{{"konto_typ", QStringLiteral("firma")},
                              {"rolle", rolle},
                              {"rechte", QJsonObject{{"werkzeuge_lesen", true},
                                                     {"werkzeuge_verwalten", true},
                                                     {"rollen_verwalten", inhaber}}}}},
    });
    state.insert(QStringLiteral("accounts"), accounts);
  }
  // The service refuses the tools token when the session checks it again.
  void expireToolsToken() {
    service.scriptNext("GET", QStringLiteral("/tools/v1/konto"),
                       fake::Response::error(401, QStringLiteral("abgelaufen")));
    QCoro::waitFor(root->toolsUebernehmen());
  }
  // Plans the reminders of one maintenance plan due in a month; their ids.
  static QStringList planMaintenanceReminders() {
    wartungserinnerungen::setEingeschaltet(true);
    WartungsPlan plan;
    plan.id = 7;
    plan.werkzeugID = 3;
    plan.werkzeugName = QStringLiteral("Bohrhammer");
    plan.titel = QStringLiteral("DGUV V3");
    plan.naechsteFaelligkeit = QDate::currentDate().addMonths(1).toString(Qt::ISODate);
    plan.erinnerungTage = 14;
    wartungserinnerungen::erinnerungenPlanen(wartungsErinnerungen(), {plan});
    return maintenanceReminders();
  }
  static QStringList maintenanceReminders() {
    return wartungsErinnerungen().pendingIds().filter(QRegularExpression(
        QStringLiteral("^") + QRegularExpression::escape(wartungserinnerungen::kPraefix)));
  }

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    TELMOKAR_REQUIRE_KEYRING_SESSION();
    QCoreApplication::setOrganizationName(QStringLiteral("TELMOKAR-Test"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_modulwurzel"));
    fake::setUpDemo(service);
    QVERIFY(service.listen());
    qputenv("TELMOKAR_API_BASE", service.baseUrl().toUtf8());
    qputenv("TELMOKAR_FORECAST_BASE", service.baseUrl().toUtf8());
    qunsetenv("KD_API_KEY");
  }

  void init() {
    sitzung().speicher().allesLoeschen();
    QSettings().remove(Produktwahl::kKey);
    gate = std::make_unique<LoginGate>();
    newRoot();
    service.clearReceived();
    pings = 0;
  }

  void cleanup() {
    // A case that failed midway leaves no answer kept back or scripted for the next.
    service.releaseHeld();
    service.clearScripts();
    other.reset();
    root.reset();
    gate.reset();
  }

  void signedOutShowsTheSignInScreenWithoutSwitch() {
    root->show();
    QVERIFY(root->showsSignIn());
    QCOMPARE(shown(), QStringLiteral("signInScreen"));
    QVERIFY(root->findChild<QWidget *>(QStringLiteral("productBar"))->isHidden());
  }

  void signInShowsDovidAndConnectsTools() {
    root->show();
    signIn();
    QCOMPARE(shown(), QStringLiteral("dovid"));
    QVERIFY(!root->findChild<QWidget *>(QStringLiteral("productBar"))->isHidden());
    QTRY_COMPARE(root->tools().zustand().art, Art::angemeldet);

    root->setProduct(VerwaltungsModul::tools);
    QCOMPARE(shown(), QStringLiteral("tools:toolsWindow"));
    QCOMPARE(QSettings().value(Produktwahl::kKey).toString(), QStringLiteral("tools"));

    // The choice survives a new window.
    newRoot();
    QCOMPARE(shown(), QStringLiteral("tools:ConnectingIndicator"));
  }

  // A login with Tools and no Dovid opens on Tools; its Dovid side says so instead of asking
  // for the sign-in again. The next login with Dovid opens on Dovid again.
  void loginOpensTheProductItHas() {
    root->show();
    const auto result = QCoro::waitFor(sitzung().anmelden(
        QStringLiteral("werkstatt@telmokar.example"), QStringLiteral("nur-werkzeuge-1")));
    QVERIFY(result.has_value());
    gate->setLoginNotice(std::nullopt);
    gate->setRequiresLogin(false);
    QTRY_COMPARE(shown(), QStringLiteral("tools:toolsWindow"));
    QVERIFY(!root->findChild<QWidget *>(QStringLiteral("productBar"))->isHidden());

    root->setProduct(VerwaltungsModul::fleet);
    QVERIFY(!root->showsSignIn());
    QCOMPARE(shown(), QStringLiteral("noDovidAccess"));
    auto *hinweis = qobject_cast<QLabel *>(root->currentContent());
    QVERIFY(hinweis);
    QCOMPARE(hinweis->text(), QStringLiteral("Dieses Konto hat keinen Zugang zu Dovid."));
    QCOMPARE(hinweis->accessibleName(), hinweis->text());
  }

  void shortcutsSwitchTheProduct() {
    signIn();
    root->show();
    QApplication::setActiveWindow(root.get());
    QVERIFY(QTest::qWaitForWindowActive(root.get()));
    QTest::keyClick(root.get(), Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(root->chosenProduct(), VerwaltungsModul::tools);
    QTest::keyClick(root.get(), Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(root->chosenProduct(), VerwaltungsModul::fleet);
    QCOMPARE(shown(), QStringLiteral("dovid"));
  }

  void unknownStoredChoiceShowsDovid() {
    QSettings().setValue(Produktwahl::kKey, QStringLiteral("werkstatt"));
    signIn();
    QCOMPARE(shown(), QStringLiteral("dovid"));
  }

  void toolsAccountOfAnotherAccountSignsOutEverywhere_data() {
    QTest::addColumn<bool>("withoutContext");
    QTest::newRow("other account") << false;
    QTest::newRow("no stored context") << true;
  }
  void toolsAccountOfAnotherAccountSignsOutEverywhere() {
    QFETCH(bool, withoutContext);
    signIn();
    QTRY_COMPARE(root->tools().zustand().art, Art::angemeldet);
    service.clearReceived();
    const QString fleetKey = *sitzung().speicher().fleetSchluessel();
    const QString toolsKey = *sitzung().speicher().toolsToken();
    if (withoutContext)
      sitzung().speicher().setKontext(std::nullopt);
    else
      sitzung().speicher().setKontext(VerwaltungsKontext{999, 42, {}, {}});
    root->setProduct(VerwaltungsModul::tools);
    QCoro::waitFor(root->toolsUebernehmen());

    QVERIFY(!sitzung().istAngemeldet());
    QVERIFY(root->showsSignIn());
    QVERIFY(gate->requiresLogin());
    QCOMPARE(gate->loginNotice().value_or(QString()), ModulWurzel::kOtherAccountNotice);
    QCOMPARE(root->tools().zustand(), ToolsAnmeldung::Zustand::abgemeldet());
    // Every stored token is signed out, the fleet key first.
    const QList<fake::Request> signOuts =
        service.receivedFor("POST", QStringLiteral("/api/abmelden"));
    QCOMPARE(signOuts.size(), 2);
    QCOMPARE(signOuts.first().apiKey(), fleetKey);
    QCOMPARE(signOuts.last().apiKey(), toolsKey);
  }

  // Closing the window while the tools account is still being read ends the hand-over quietly:
  // the dying session's reply must not resume into the half-destroyed view (the sanitizer
  // build reports the use of the destroyed session otherwise).
  void destroyedWhileToolsAccountLoads() {
    signIn();
    QTRY_COMPARE(root->tools().zustand().art, Art::angemeldet);
    service.clearReceived();
    fake::Response slow = fake::Response::json(200, QJsonObject{});
    slow.delayMs = 300;
    service.scriptNext("GET", QStringLiteral("/tools/v1/konto"), slow);
    QCoro::Task<> handOver = root->toolsUebernehmen();
    QTRY_COMPARE(requestCount("GET", QStringLiteral("/tools/v1/konto")), 1);
    root.reset();
    QTRY_VERIFY(handOver.isReady()); // the hand-over ended with the view, it does not hang
    QTest::qWait(400);               // the late answer meets a closed connection
  }

  void toolsExpiryKeepsDovidUsable() {
    signIn();
    QTRY_COMPARE(root->tools().zustand().art, Art::angemeldet);
    service.clearReceived();
    root->setProduct(VerwaltungsModul::tools);
    service.scriptNext("GET", QStringLiteral("/tools/v1/konto"),
                       fake::Response::error(401, QStringLiteral("abgelaufen")));
    QCoro::waitFor(root->toolsUebernehmen());

    QVERIFY(sitzung().istAngemeldet());
    QVERIFY(!sitzung().speicher().toolsToken());
    QVERIFY(sitzung().speicher().fleetSchluessel());
    QCOMPARE(shown(), QStringLiteral("tools:ToolsNichtVerbunden"));
    QCOMPARE(root->currentContent()->findChild<QLabel *>(QStringLiteral("grund"))->text(),
             ToolsAnmeldung::kAbgelaufen);
    QVERIFY(service.receivedFor("POST", QStringLiteral("/api/abmelden")).isEmpty());
    root->setProduct(VerwaltungsModul::fleet);
    QCOMPARE(shown(), QStringLiteral("dovid"));
  }

  // The expired Tools pane leads back to the sign-in screen; the sign-in there brings Tools
  // back, on the Tools side. Choosing a product instead leaves the sign-in screen.
  void toolsExpiryOffersTheSignIn() {
    root->show();
    signIn();
    QTRY_COMPARE(root->tools().zustand().art, Art::angemeldet);
    root->setProduct(VerwaltungsModul::tools);
    service.scriptNext("GET", QStringLiteral("/tools/v1/konto"),
                       fake::Response::error(401, QStringLiteral("abgelaufen")));
    QCoro::waitFor(root->toolsUebernehmen());
    QCOMPARE(shown(), QStringLiteral("tools:ToolsNichtVerbunden"));
    auto *erneut =
        root->currentContent()->findChild<QPushButton *>(QStringLiteral("erneutAnmelden"));
    QVERIFY(erneut);
    QCOMPARE(erneut->text(), QStringLiteral("Erneut anmelden"));

    erneut->click();
    QVERIFY(root->showsSignIn());
    root->setProduct(VerwaltungsModul::fleet);
    QCOMPARE(shown(), QStringLiteral("dovid"));
    root->setProduct(VerwaltungsModul::tools);
    root->currentContent()->findChild<QPushButton *>(QStringLiteral("erneutAnmelden"))->click();
    QVERIFY(root->showsSignIn());

    signInLikeTheScreen();
    QTRY_COMPARE(root->tools().zustand().art, Art::angemeldet);
    QCOMPARE(shown(), QStringLiteral("tools:toolsWindow"));
  }

  void signingOutOfToolsSignsOutEverywhere() {
    signIn();
    QTRY_COMPARE(root->tools().zustand().art, Art::angemeldet);
    QCoro::waitFor(root->tools().abmelden());
    QTRY_VERIFY(root->showsSignIn());
    QVERIFY(!sitzung().istAngemeldet());
    QVERIFY(gate->requiresLogin());
    QVERIFY(!gate->loginNotice());
  }

  void dovidExpiryKeepsSuiteAndTools() {
    signIn();
    QTRY_COMPARE(root->tools().zustand().art, Art::angemeldet);
    service.clearReceived();
    gate->expireSession();
    QTest::qWait(100);
    QVERIFY(sitzung().istAngemeldet());
    QVERIFY(sitzung().speicher().toolsToken());
    QVERIFY(!sitzung().speicher().fleetSchluessel());
    QVERIFY(service.receivedFor("POST", QStringLiteral("/api/abmelden")).isEmpty());
  }

  void dovidSignOutSignsOutEverywhere() {
    signIn();
    QTRY_COMPARE(root->tools().zustand().art, Art::angemeldet);
    gate->signOut();
    QVERIFY(root->showsSignIn());
    QTRY_VERIFY(!sitzung().istAngemeldet());
    QVERIFY(root->showsSignIn());
    QVERIFY(!sitzung().speicher().toolsToken());
    QCOMPARE(root->tools().zustand(), ToolsAnmeldung::Zustand::abgemeldet());
  }

  // "Abmelden" on the settings page signs out everywhere: the service hears once of each token
  // still stored, whose sign-out ends every module of the account, the fleet key the Dovid
  // sign-out has just removed with it. Only with no token left (Dovid alone, or Tools had
  // expired) is that removed key sent itself, so the service does not keep it valid.
  void settingsSignOutTellsTheServiceOfEveryToken_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("sent");
    const QString fleet = QStringLiteral("fleet");
    const QString tools = QStringLiteral("tools");
    QTest::newRow("both") << QStringLiteral("both") << QStringList{tools};
    QTest::newRow("fleet only") << QStringLiteral("fleet") << QStringList{fleet};
    QTest::newRow("tools only") << QStringLiteral("tools") << QStringList{tools};
    QTest::newRow("none") << QStringLiteral("none") << QStringList{};
    QTest::newRow("after a Tools expiry") << QStringLiteral("toolsExpired") << QStringList{fleet};
  }
  void settingsSignOutTellsTheServiceOfEveryToken() {
    QFETCH(QString, stored);
    QFETCH(QStringList, sent);
    root->show();
    if (stored == QLatin1String("tools")) {
      signInAs(QStringLiteral("werkstatt@telmokar.example"), QStringLiteral("nur-werkzeuge-1"));
    } else if (stored != QLatin1String("none")) {
      signInLikeTheScreen();
    }
    if (stored != QLatin1String("none")) QTRY_COMPARE(root->tools().zustand().art, Art::angemeldet);
    QHash<QString, QString> tokens;
    if (const auto key = sitzung().speicher().fleetSchluessel())
      tokens.insert(QStringLiteral("fleet"), *key);
    if (const auto key = sitzung().speicher().toolsToken())
      tokens.insert(QStringLiteral("tools"), *key);
    if (stored == QLatin1String("fleet")) {
      sitzung().abmelden(VerwaltungsModul::tools);
    } else if (stored == QLatin1String("toolsExpired")) {
      expireToolsToken();
      QCOMPARE(root->tools().zustand(),
               ToolsAnmeldung::Zustand::abgemeldet(ToolsAnmeldung::kAbgelaufen));
      QVERIFY(!sitzung().speicher().toolsToken());
    }
    service.clearReceived();

    platform::DesktopPushTransport transport;
    SettingsModel model(*gate, transport);
    model.signOut();
    QTRY_COMPARE(requestCount("POST", QStringLiteral("/api/abmelden")), sent.size());
    // The local clean-up follows the requests.
    QTRY_VERIFY(!sitzung().speicher().kontext());
    QVERIFY(!sitzung().istAngemeldet());
    QVERIFY(root->showsSignIn());
    const QList<fake::Request> signOuts =
        service.receivedFor("POST", QStringLiteral("/api/abmelden"));
    QCOMPARE(signOuts.size(), sent.size());
    for (qsizetype i = 0; i < sent.size(); ++i) {
      QCOMPARE(signOuts.at(i).apiKey(), tokens.value(sent.at(i)));
      QCOMPARE(signOuts.at(i).json().value(QStringLiteral("alle_module")).toBool(), true);
    }
    // The service no longer knows any token of the account.
    for (const QString &token : std::as_const(tokens))
      QVERIFY(!fake::revokeAccountTokens(service, token));
  }

  void dovidProductWaitsWhileTheGateIsRaised() {
    LoginGate ownGate;
    DovidProduct product(ownGate);
    QVERIFY(product.showsMainWindow());
    ownGate.expireSession();
    QVERIFY(!product.showsMainWindow());
    QCOMPARE(product.findChild<QLabel *>(QStringLiteral("text"))->text(),
             QStringLiteral("Dovid wird verbunden …"));
    ownGate.setLoginNotice(std::nullopt);
    ownGate.setRequiresLogin(false);
    QVERIFY(product.showsMainWindow());
  }
  // A 401 on the start-up vehicle load ends the Dovid session: straight to the sign-in screen
  // with the expiry notice, whether the service refused only the fleet key or forgot every
  // token of the account.
  void expiredSessionAtStartShowsTheSignIn_data() {
    QTest::addColumn<bool>("allForgotten");
    QTest::newRow("vehicle load refused") << false;
    QTest::newRow("service forgot the tokens") << true;
  }
  void expiredSessionAtStartShowsTheSignIn() {
    QFETCH(bool, allForgotten);
    signIn();
    newRoot(true);
    if (allForgotten)
      QVERIFY(fake::revokeAccountTokens(service, *sitzung().speicher().fleetSchluessel()));
    else
      // The window's trip store asks for the vehicles too, before the window's own list.
      for (int i = 0; i < 2; ++i)
        service.scriptNext("GET", QStringLiteral("/api/vehicles"),
                           fake::Response::error(401, QStringLiteral("abgelaufen")));
    root->show();

    QTRY_VERIFY(root->showsSignIn());
    QCOMPARE(requestCount("GET", QStringLiteral("/api/vehicles")), 2);
    QCOMPARE(gate->loginNotice().value_or(QString()), LoginGate::kExpiredNotice);
    QCOMPARE(signInNotice(), LoginGate::kExpiredNotice);
    QVERIFY(!sitzung().speicher().fleetSchluessel());
    // The tools session keeps what the service said about its own token.
    QTRY_VERIFY(root->tools().zustand().art != Art::pruefe);
    QCOMPARE(root->tools().zustand().art == Art::angemeldet, !allForgotten);
    QVERIFY(root->showsSignIn());
    QCOMPARE(pings, 0);
  }

  // The next start after an expiry finds the tools token but no fleet key: the Dovid side asks
  // for a sign-in instead of showing a window that can send nothing, and Tools stays usable.
  void startWithoutFleetKeyAsksForTheSignIn() {
    signIn();
    storeAPIKey(QString());
    newRoot(true);
    root->show();
    QVERIFY(root->showsSignIn());
    QVERIFY(!root->findChild<QWidget *>(QStringLiteral("productBar"))->isHidden());
    QTRY_COMPARE(root->tools().zustand().art, Art::angemeldet);
    QVERIFY(root->showsSignIn());
    QCOMPARE(requestCount("GET", QStringLiteral("/api/vehicles")), 0);

    root->setProduct(VerwaltungsModul::tools);
    QCOMPARE(shown(), QStringLiteral("tools:toolsWindow"));
  }

  // A new sign-in after an expiry connects both products at once, also when the suite never
  // counted as signed out (the tools token outlived the fleet key) or the user signs in while
  // the Tools side is chosen.
  void freshSignInConnectsBothProducts_data() {
    QTest::addColumn<bool>("toolsExpired");
    QTest::newRow("Dovid expired, Tools still signed in") << false;
    QTest::newRow("Tools expired first, then Dovid") << true;
  }
  void freshSignInConnectsBothProducts() {
    QFETCH(bool, toolsExpired);
    signIn();
    newRoot(true);
    root->show();
    QTRY_COMPARE(root->tools().zustand().art, Art::angemeldet);
    QTRY_VERIFY(dovidWindow());
    if (toolsExpired) {
      // Revoking takes the account's fleet key too: the Dovid window's start-up requests must
      // be answered first, or a slow one comes back 401 and expires the session early.
      for (int quietRounds = 0, round = 0; quietRounds < 2 && round < 60; ++round) {
        service.clearReceived();
        QTest::qWait(150);
        quietRounds = service.received().isEmpty() ? quietRounds + 1 : 0;
      }
      root->setProduct(VerwaltungsModul::tools);
      QVERIFY(fake::revokeAccountTokens(service, *sitzung().speicher().toolsToken()));
      QCoro::waitFor(root->toolsUebernehmen());
      QCOMPARE(shown(), QStringLiteral("tools:ToolsNichtVerbunden"));
      QVERIFY(sitzung().istAngemeldet()); // the fleet key still counts
    }
    gate->expireSession();
    QVERIFY(root->showsSignIn());
    QCOMPARE(signInNotice(), LoginGate::kExpiredNotice);
    service.clearReceived();

    signInLikeTheScreen();
    QTRY_COMPARE(root->tools().zustand().art, Art::angemeldet);
    QCOMPARE(requestCount("GET", QStringLiteral("/tools/v1/konto")), 1);
    // A Dovid window shown at the sign-in asks for its vehicles before the switch discards it;
    // only the window built anew afterwards is counted.
    if (!toolsExpired) QTRY_COMPARE(requestCount("GET", QStringLiteral("/api/vehicles")), 2);
    root->setProduct(VerwaltungsModul::tools);
    QCOMPARE(shown(), QStringLiteral("tools:toolsWindow"));
    service.clearReceived();
    root->setProduct(VerwaltungsModul::fleet);
    QTRY_VERIFY(dovidWindow());
    // The trip store's vehicles and the window's own list.
    QTRY_COMPARE(requestCount("GET", QStringLiteral("/api/vehicles")), 2);
    QVERIFY(!gate->requiresLogin());
  }

  // Switching products discards the shown product and builds the other one anew: the Dovid
  // window comes back with new stores that load again and without the section left open, the
  // Tools window is built again for the same tools session, which is not checked again.
  void switchingBuildsTheOtherProductAnew() {
    signIn();
    newRoot(true);
    root->show();
    QTRY_VERIFY(dovidWindow());
    QPointer<ContentView> window = dovidWindow();
    window->setShowsReminderList(false);
    window->openSection(AppSection::vehicles);
    QTRY_COMPARE(window->selectedSection(), std::optional(AppSection::vehicles));
    QTRY_COMPARE(root->tools().zustand().art, Art::angemeldet);
    ToolsAnmeldung *tools = &root->tools();
    const int toolsChecks = requestCount("GET", QStringLiteral("/tools/v1/konto"));

    root->setProduct(VerwaltungsModul::tools);
    QCOMPARE(shown(), QStringLiteral("tools:toolsWindow"));
    QPointer<QWidget> toolsPane = root->currentContent();
    QPointer<QWidget> toolsWindow = toolsPane->findChild<QWidget *>(QStringLiteral("toolsWindow"));
    QVERIFY(toolsWindow);
    QTRY_VERIFY(!window); // the Dovid window went with its stores
    service.clearReceived();

    root->setProduct(VerwaltungsModul::fleet);
    QTRY_VERIFY(!toolsPane && !toolsWindow);
    QVERIFY(dovidWindow());
    QCOMPARE(dovidWindow()->selectedSection(), std::nullopt);
    // The new window's stores load their lists again.
    QTRY_VERIFY(requestCount("GET", QStringLiteral("/api/vehicles")) >= 1);

    root->setProduct(VerwaltungsModul::tools);
    QCOMPARE(shown(), QStringLiteral("tools:toolsWindow"));
    QCOMPARE(&root->tools(), tools);
    QCOMPARE(root->tools().zustand().art, Art::angemeldet);
    QCOMPARE(requestCount("GET", QStringLiteral("/tools/v1/konto")), 0);
    QVERIFY(toolsChecks >= 1);
  }

  // A request of the Dovid window still under way when the user switches to Tools ends with the
  // window: its late answer finds nothing to write into.
  void switchingAwayWhileDovidLoads() {
    signIn();
    newRoot(true);
    root->show();
    QTRY_VERIFY(dovidWindow());
    QPointer<ContentView> window = dovidWindow();
    QCoro::waitFor(window->loadInitialData());
    fake::Response held = fake::Response::json(200, QJsonDocument::fromJson(R"({"vehicles":[]})"));
    held.held = true;
    service.scriptNext("GET", QStringLiteral("/api/vehicles"), held);
    AppNotifications::instance().post(notifications::kVehicleListDataChanged);
    QTRY_COMPARE(service.heldCount(), 1);

    root->setProduct(VerwaltungsModul::tools);
    QTRY_VERIFY(!window);
    QCOMPARE(service.releaseHeld(), 1);
    root->setProduct(VerwaltungsModul::fleet);
    QTRY_VERIFY(dovidWindow());
    QTRY_VERIFY(!dovidWindow()->dueDatesStore().vehicles().isEmpty());
  }

  // A Tools window discarded while its section loads (switching to Dovid does that) gets its
  // answers late or not at all: nothing is written into the pages that went with it.
  void switchingAwayWhileToolsLoads_data() {
    QTest::addColumn<ToolsBereich>("bereich");
    QTest::newRow("Dashboard") << ToolsBereich::dashboard;
    QTest::newRow("Werkzeuge") << ToolsBereich::werkzeuge;
    QTest::newRow("Koffer") << ToolsBereich::koffer;
    QTest::newRow("Standorte") << ToolsBereich::standorte;
    QTest::newRow("Ausgabe") << ToolsBereich::ausgabe;
    QTest::newRow("Mitarbeiter") << ToolsBereich::mitarbeiter;
    QTest::newRow("Wartung") << ToolsBereich::wartung;
    QTest::newRow("Schäden") << ToolsBereich::schaeden;
    QTest::newRow("Beacons") << ToolsBereich::beacons;
    QTest::newRow("Berichte") << ToolsBereich::berichte;
    QTest::newRow("Einstellungen") << ToolsBereich::einstellungen;
  }
  void switchingAwayWhileToolsLoads() {
    QFETCH(ToolsBereich, bereich);
    signIn();
    root = std::make_unique<ModulWurzel>(
        *gate, [this](QWidget *p) { return signInScreen(p); },
        [](QWidget *p) { return label(QStringLiteral("dovid"), p); },
        [](ToolsAnmeldung &anmeldung, QWidget *p) -> QWidget * {
          ToolsUmgebung umgebung;
          umgebung.openURL = [](const QUrl &) { return false; };
          toolsSeitenEintragen(umgebung, anmeldung);
          return new MacHauptansicht(anmeldung, std::move(umgebung), p);
        });
    root->resize(1400, 800);
    root->show();
    QTRY_COMPARE(root->tools().zustand().art, Art::angemeldet);
    service.alterAnswers(QStringLiteral("/tools/v1/.*"), [](fake::Response answer) {
      answer.held = true;
      return answer;
    });
    root->setProduct(VerwaltungsModul::tools);
    QPointer<MacHauptansicht> fenster = root->currentContent()->findChild<MacHauptansicht *>();
    QVERIFY(fenster);
    fenster->seitenleiste()->zeile(bereich)->click();
    QCOMPARE(fenster->gezeigterBereich(), bereich);
    QTRY_VERIFY(service.heldCount() > 0);

    root->setProduct(VerwaltungsModul::fleet);
    QTRY_VERIFY(!fenster);
    service.clearAlterations();
    QVERIFY(service.releaseHeld() > 0);
    // The next Tools window loads its first section afresh while the late answers come in.
    const int loads = requestCount("GET", QStringLiteral("/tools/v1/werkzeuge"));
    root->setProduct(VerwaltungsModul::tools);
    QVERIFY(root->currentContent()->findChild<MacHauptansicht *>());
    QTRY_VERIFY(requestCount("GET", QStringLiteral("/tools/v1/werkzeuge")) > loads);
    QCOMPARE(root->tools().zustand().art, Art::angemeldet);
    // Closed while that list loads, the window takes its pages along before its tools session.
    root.reset();
  }

  // A screen reader's "toggle" checks a segment without clicking it; the product follows the
  // checked segment all the same.
  void productSwitchFollowsTheCheckedSegment_data() {
    QTest::addColumn<bool>("viaAccessibility");
    QTest::newRow("checked in code") << false;
    QTest::newRow("accessibility toggle") << true;
  }
  void productSwitchFollowsTheCheckedSegment() {
    QFETCH(bool, viaAccessibility);
    signIn();
    root->show();
    QPushButton *tools = segment(QStringLiteral("Tools"));
    QVERIFY(tools);
    QCOMPARE(tools->accessibleName(), QStringLiteral("Tools"));
    if (viaAccessibility) {
      QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(tools);
      QVERIFY(accessible && accessible->actionInterface());
      QVERIFY(accessible->actionInterface()->actionNames().contains(
          QAccessibleActionInterface::toggleAction()));
      accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    } else {
      tools->setChecked(true);
    }
    QCOMPARE(root->chosenProduct(), VerwaltungsModul::tools);
    QCOMPARE(root->currentContent()->objectName(), QStringLiteral("ToolsPane"));
    QVERIFY(!segment(QStringLiteral("Dovid"))->isChecked());
  }

  // The product switch is a tab list: the chosen product is the selected tab and the only Tab
  // stop; the arrow keys choose the other product.
  void productSwitchIsATabList() {
    signIn();
    root->show();
    QVERIFY(QTest::qWaitForWindowActive(root.get()));
    QPushButton *dovid = segment(QStringLiteral("Dovid"));
    QPushButton *tools = segment(QStringLiteral("Tools"));
    QVERIFY(dovid && tools && dovid->isChecked());
    QAccessibleInterface *dovidTab = QAccessible::queryAccessibleInterface(dovid);
    QAccessibleInterface *toolsTab = QAccessible::queryAccessibleInterface(tools);
    QCOMPARE(dovidTab->role(), QAccessible::PageTab);
    QCOMPARE(dovidTab->parent()->role(), QAccessible::PageTabList);
    QCOMPARE(dovidTab->parent()->text(QAccessible::Name), QStringLiteral("Produkt"));
    QVERIFY(dovidTab->state().selected && !toolsTab->state().selected);
    QVERIFY(dovid->focusPolicy() & Qt::TabFocus);
    QVERIFY(!(tools->focusPolicy() & Qt::TabFocus));

    dovid->setFocus();
    QTest::keyClick(dovid, Qt::Key_Right);
    QCOMPARE(root->chosenProduct(), VerwaltungsModul::tools);
    QVERIFY(toolsTab->state().selected && !dovidTab->state().selected);
    QVERIFY(tools->focusPolicy() & Qt::TabFocus);
    QVERIFY(!(dovid->focusPolicy() & Qt::TabFocus));
  }

  // The pending maintenance reminders name one account's tools: they go when another account
  // signs in, also while Tools never signed out (Dovid had expired and the new sign-in hands
  // Tools the new token), and with any end of the session.
  void maintenanceRemindersGoWithTheAccount_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Dovid expired, another account signs in") << QStringLiteral("otherAccount");
    QTest::newRow("signed out of Dovid") << QStringLiteral("signOut");
    QTest::newRow("Tools expired, Tools-only login") << QStringLiteral("toolsExpired");
  }
  void maintenanceRemindersGoWithTheAccount() {
    QFETCH(QString, how);
    wartungsErinnerungenStarten(root->tools(), &wartungserinnerungen::erinnerungenEntfernen);
    const QDateTime later = QDateTime::currentDateTime().addDays(30);
    QVERIFY(wartungsErinnerungen().add(
        {QStringLiteral("fremd-1"), later, QStringLiteral("Etwas anderes"), QString()}));
    root->show();
    if (how == QLatin1String("toolsExpired"))
      signInAs(QStringLiteral("werkstatt@telmokar.example"), QStringLiteral("nur-werkzeuge-1"));
    else
      signInLikeTheScreen();
    QTRY_COMPARE(root->tools().zustand().art, Art::angemeldet);
    QVERIFY(!planMaintenanceReminders().isEmpty());

    if (how == QLatin1String("otherAccount")) {
      gate->expireSession();
      QVERIFY(root->showsSignIn());
      signInAs(QStringLiteral("werkstatt@telmokar.example"), QStringLiteral("nur-werkzeuge-1"));
      QTRY_COMPARE(root->tools().zustand().art, Art::angemeldet);
      QCOMPARE(root->tools().zustand().konto->kontoID, 1003);
    } else if (how == QLatin1String("signOut")) {
      gate->signOut();
      QTRY_VERIFY(!sitzung().istAngemeldet());
    } else {
      expireToolsToken();
      QTRY_VERIFY(!sitzung().istAngemeldet());
    }
    QCOMPARE(maintenanceReminders(), QStringList());
    QVERIFY(wartungsErinnerungen().pendingIds().contains(QStringLiteral("fremd-1")));
    wartungsErinnerungen().remove({QStringLiteral("fremd-1")});
  }

  // A login with Tools alone has nothing left when its Tools session ends. The sign-in screen
  // keeps the address and names a deleted access; an expiry brings no notice there, as the
  // Tools pane alone tells of it. Return signs in again.
  // After "Abmelden" on the settings page the sign-in screen's address is empty, whichever
  // tokens were stored, also when the screen was built while the sign-out requests still ran.
  // An address typed meanwhile stays as typed.
  void settingsSignOutStartsTheSignInEmpty_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed"); // into the screen while the sign-out runs
    QTest::newRow("both") << QStringLiteral("both") << QString();
    QTest::newRow("fleet only") << QStringLiteral("fleet") << QString();
    QTest::newRow("tools only") << QStringLiteral("tools") << QString();
    QTest::newRow("after a Tools expiry") << QStringLiteral("toolsExpired") << QString();
    QTest::newRow("typed during the sign-out")
        << QStringLiteral("both") << QStringLiteral("neu@telmokar.example");
  }
  void settingsSignOutStartsTheSignInEmpty() {
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    newRoot(false, true);
    root->show();
    QVERIFY(QTest::qWaitForWindowActive(root.get()));
    if (stored == QLatin1String("tools"))
      signInAs(QStringLiteral("werkstatt@telmokar.example"), QStringLiteral("nur-werkzeuge-1"));
    else
      signInLikeTheScreen();
    QTRY_COMPARE(root->tools().zustand().art, Art::angemeldet);
    if (stored == QLatin1String("fleet")) {
      sitzung().abmelden(VerwaltungsModul::tools);
    } else if (stored == QLatin1String("toolsExpired")) {
      expireToolsToken();
      QVERIFY(!sitzung().speicher().toolsToken());
    }
    fake::Response held = fake::Response::json(200, QJsonObject{{QStringLiteral("ok"), true}});
    held.held = true;
    service.scriptNext("POST", QStringLiteral("/api/abmelden"), held);

    platform::DesktopPushTransport transport;
    SettingsModel model(*gate, transport);
    model.signOut();
    QTRY_COMPARE(service.heldCount(), 1);
    if (!typed.isEmpty()) {
      QVERIFY(root->showsSignIn());
      auto *email = root->currentContent()->findChild<QLineEdit *>(QStringLiteral("email"));
      QVERIFY(email);
      email->setFocus();
      email->selectAll();
      QTest::keyClicks(email, typed);
    }
    QCOMPARE(service.releaseHeld(), 1);
    QTRY_VERIFY(!sitzung().speicher().kontext());
    QVERIFY(!sitzung().istAngemeldet());
    QVERIFY(root->showsSignIn());
    auto *screen = qobject_cast<TelmokarLoginView *>(root->currentContent());
    QVERIFY(screen);
    auto *email = screen->findChild<QLineEdit *>(QStringLiteral("email"));
    QCOMPARE(email->text(), typed);
    if (!typed.isEmpty()) return;
    QCOMPARE(screen->focusProxy(), email);
    // A screen that came up with the address waited in the password field: the cursor goes to
    // the address now.
    if (stored == QLatin1String("both")) QTRY_VERIFY(email->hasFocus());
  }

  void toolsOnlyLoginEndsOnTheSignIn_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<std::optional<QString>>("notice");
    QTest::newRow("expired") << QStringLiteral("expired") << std::optional<QString>();
    QTest::newRow("access deleted")
        << QStringLiteral("deleted")
        << std::optional(QStringLiteral("Dein TELMOKAR-Zugang wurde gelöscht."));
  }
  void toolsOnlyLoginEndsOnTheSignIn() {
    QFETCH(QString, how);
    QFETCH(std::optional<QString>, notice);
    newRoot(false, true);
    root->show();
    signInAs(QStringLiteral("werkstatt@telmokar.example"), QStringLiteral("nur-werkzeuge-1"));
    QTRY_COMPARE(shown(), QStringLiteral("tools:toolsWindow"));

    if (how == QLatin1String("expired"))
      expireToolsToken();
    else
      root->tools().kontoGeloescht(*notice);
    QTRY_VERIFY(root->showsSignIn());
    QVERIFY(!sitzung().istAngemeldet());
    QCOMPARE(gate->loginNotice(), notice);
    auto *screen = qobject_cast<TelmokarLoginView *>(root->currentContent());
    QVERIFY(screen);
    auto *noticeLabel = screen->findChild<QLabel *>(QStringLiteral("notice"));
    QCOMPARE(noticeLabel ? std::optional(noticeLabel->text()) : std::nullopt, notice);
    auto *email = screen->findChild<QLineEdit *>(QStringLiteral("email"));
    QCOMPARE(email->text(), QStringLiteral("werkstatt@telmokar.example"));
    if (how != QLatin1String("expired")) return;

    service.clearReceived();
    auto *password = screen->findChild<QLineEdit *>(QStringLiteral("password"));
    password->setText(QStringLiteral("nur-werkzeuge-1"));
    QTest::keyClick(password, Qt::Key_Return);
    QTRY_COMPARE(shown(), QStringLiteral("tools:toolsWindow"));
    QCOMPARE(service.receivedFor("POST", QStringLiteral("/api/login"))
                 .first()
                 .json()
                 .value(QStringLiteral("email"))
                 .toString(),
             QStringLiteral("werkstatt@telmokar.example"));
    QVERIFY(!gate->loginNotice());
  }

  // Deleting the account or the own access from the Tools settings ends Dovid's session too:
  // the service took its key along. Nothing more is sent with the dead tokens, and the sign-in
  // screen gives the deletion notice instead of a later "Sitzung abgelaufen".
  void deletionFromToolsEndsBothProducts_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("rolle");
    QTest::addColumn<QString>("notice");
    QTest::newRow("company account")
        << QStringLiteral("inhaberin@telmokar.example") << QStringLiteral("inhaber")
        << QStringLiteral("Dein TELMOKAR-Konto wurde gelöscht.");
    QTest::newRow("own access") << QStringLiteral("verwalter@telmokar.example")
                                << QStringLiteral("verwalter")
                                << QStringLiteral("Dein TELMOKAR-Zugang wurde gelöscht.");
  }
  void deletionFromToolsEndsBothProducts() {
    QFETCH(QString, email);
    QFETCH(QString, rolle);
    QFETCH(QString, notice);
    addAccount(email, rolle, rolle == QLatin1String("inhaber") ? 501 : 502);
    root->show();
    signInAs(email, QStringLiteral("geheim-genug-1"));
    QTRY_COMPARE(root->tools().zustand().art, Art::angemeldet);
    root->setProduct(VerwaltungsModul::tools);

    auto *dialog = new KontoLoeschenMac(root->tools(), root.get());
    dialog->show();
    QTRY_VERIFY(dialog->vorschau().has_value());
    dialog->passwortFeld()->setText(QStringLiteral("geheim-genug-1"));
    dialog->bestaetigungFeld()->setText(KontoLoeschenMac::bestaetigungsWort(dialog->vorschau()));
    service.clearReceived();
    dialog->loeschen();
    QTRY_VERIFY(root->showsSignIn());

    QVERIFY(!sitzung().istAngemeldet());
    QVERIFY(!sitzung().speicher().fleetSchluessel());
    QVERIFY(!sitzung().speicher().toolsToken());
    QVERIFY(gate->requiresLogin());
    QCOMPARE(gate->loginNotice().value_or(QString()), notice);
    QCOMPARE(signInNotice(), notice);
    QCOMPARE(root->tools().zustand(), ToolsAnmeldung::Zustand::abgemeldet(notice));
    QVERIFY(root->findChild<QWidget *>(QStringLiteral("productBar"))->isHidden());
    root->setProduct(VerwaltungsModul::fleet);
    QVERIFY(root->showsSignIn());
    QCOMPARE(signInNotice(), notice);

    // The next sign-in goes out after whatever the deletion would have sent: only the deletion
    // itself went before it, and no sign-out with the dead tokens.
    signInLikeTheScreen();
    QCOMPARE(service.received().first().path, QStringLiteral("/api/account/delete"));
    QCOMPARE(service.received().at(1).path, QStringLiteral("/api/login"));
    QVERIFY(service.receivedFor("POST", QStringLiteral("/api/abmelden")).isEmpty());
  }

  // Two windows: one suite session and one gate, a tools session and a sign-in screen each.
  void windowsShareOneSignIn() {
    other = makeRoot();
    root->show();
    other->show();
    QVERIFY(root->showsSignIn() && other->showsSignIn());
    QVERIFY(&root->tools() != &other->tools());

    signInLikeTheScreen();
    QCOMPARE(shown(), QStringLiteral("dovid"));
    QCOMPARE(shownIn(*other), QStringLiteral("dovid"));
    // Each window's tools session takes the one suite token over and checks it itself.
    QTRY_COMPARE(root->tools().zustand().art, Art::angemeldet);
    QTRY_COMPARE(other->tools().zustand().art, Art::angemeldet);
    QCOMPARE(toolsAccountChecks(), 2);

    // Asking for the sign-in again is the window's own business: the other window keeps saying
    // why Tools is not connected.
    root->setProduct(VerwaltungsModul::tools);
    root->tools().setZustand(ToolsAnmeldung::Zustand::abgemeldet(QStringLiteral("Grund")));
    root->currentContent()->findChild<QPushButton *>(QStringLiteral("erneutAnmelden"))->click();
    QVERIFY(root->showsSignIn());
    QVERIFY(!other->showsSignIn());
    QCOMPARE(shownIn(*other), QStringLiteral("tools:ToolsNichtVerbunden"));
  }

  // The product choice is one stored setting: a product chosen in either window is shown in
  // both, each with its own tools session's pane, and a window opened later starts on it.
  void productChoiceIsTheSameInEveryWindow_data() {
    QTest::addColumn<bool>("inTheSecondWindow");
    QTest::newRow("chosen in the first window") << false;
    QTest::newRow("chosen in the second window") << true;
  }
  void productChoiceIsTheSameInEveryWindow() {
    QFETCH(bool, inTheSecondWindow);
    twoSignedInWindows();
    ModulWurzel &choosing = inTheSecondWindow ? *other : *root;
    ModulWurzel &following = inTheSecondWindow ? *root : *other;

    segment(choosing, QStringLiteral("Tools"))->click();
    QCOMPARE(shownIn(choosing), QStringLiteral("tools:toolsWindow"));
    QCOMPARE(shownIn(following), QStringLiteral("tools:toolsWindow"));
    QVERIFY(segment(following, QStringLiteral("Tools"))->isChecked());
    QVERIFY(choosing.currentContent() != following.currentContent());
    const std::unique_ptr<ModulWurzel> later = makeRoot();
    QCOMPARE(later->chosenProduct(), VerwaltungsModul::tools);

    segment(following, QStringLiteral("Dovid"))->click();
    QCOMPARE(shownIn(choosing), QStringLiteral("dovid"));
    QCOMPARE(shownIn(following), QStringLiteral("dovid"));
    QCOMPARE(QSettings().value(Produktwahl::kKey).toString(), QStringLiteral("fleet"));
  }

  // Signing out of Tools in one window signs out everywhere: every window shows the sign-in
  // screen and its tools session ends. The suite then signs out each stored token once, the
  // fleet key first, however many windows there are.
  void toolsSignOutInOneWindowEndsEveryWindowsSession() {
    twoSignedInWindows();
    const QString fleetKey = *sitzung().speicher().fleetSchluessel();
    const QString toolsKey = *sitzung().speicher().toolsToken();
    QCoro::waitFor(other->tools().abmelden());
    QTRY_VERIFY(!sitzung().istAngemeldet());
    QTRY_VERIFY(root->showsSignIn() && other->showsSignIn());
    QCOMPARE(root->tools().zustand(), ToolsAnmeldung::Zustand::abgemeldet());
    QCOMPARE(other->tools().zustand(), ToolsAnmeldung::Zustand::abgemeldet());
    QTRY_VERIFY(gate->requiresLogin());
    QCOMPARE(requestCount("POST", QStringLiteral("/tools/v1/abmelden")), 1);
    const QList<fake::Request> signOuts =
        service.receivedFor("POST", QStringLiteral("/api/abmelden"));
    QCOMPARE(signOuts.size(), 2);
    QCOMPARE(signOuts.first().apiKey(), fleetKey);
    QCOMPARE(signOuts.last().apiKey(), toolsKey);

    // The next sign-in checks the new token in both windows.
    service.clearReceived();
    signInLikeTheScreen();
    QTRY_COMPARE(root->tools().zustand().art, Art::angemeldet);
    QTRY_COMPARE(other->tools().zustand().art, Art::angemeldet);
    QCOMPARE(toolsAccountChecks(), 2);
  }

  // A Tools expiry decided in one window removes the suite's tools token, which every window's
  // Tools used: every window's Tools ends at once with the expiry notice, before anything more
  // is typed there, and Dovid stays signed in.
  void toolsExpiryInOneWindowEndsToolsInEveryWindow_data() {
    QTest::addColumn<bool>("byAPage");
    QTest::newRow("the account check refused") << false;
    QTest::newRow("a page's request refused") << true;
  }
  void toolsExpiryInOneWindowEndsToolsInEveryWindow() {
    QFETCH(bool, byAPage);
    twoSignedInWindows();
    root->setProduct(VerwaltungsModul::tools);
    QCOMPARE(shownIn(*other), QStringLiteral("tools:toolsWindow"));
    service.scriptNext("GET", QStringLiteral("/tools/v1/konto"),
                       fake::Response::error(401, QStringLiteral("abgelaufen")));
    if (byAPage) {
      const ToolsAPI dienst = root->tools().api(toolsToken());
      const auto antwort = QCoro::waitFor(dienst.konto());
      QVERIFY(!antwort);
      QCOMPARE(root->tools().fehlerText(antwort.error()), std::nullopt);
    } else {
      QCoro::waitFor(root->toolsUebernehmen());
    }

    const auto expired = ToolsAnmeldung::Zustand::abgemeldet(ToolsAnmeldung::kAbgelaufen);
    for (ModulWurzel *window : {root.get(), other.get()}) {
      QCOMPARE(window->tools().zustand(), expired);
      QCOMPARE(shownIn(*window), QStringLiteral("tools:ToolsNichtVerbunden"));
      QCOMPARE(window->currentContent()->findChild<QLabel *>(QStringLiteral("grund"))->text(),
               ToolsAnmeldung::kAbgelaufen);
    }
    QVERIFY(!sitzung().speicher().toolsToken());
    QVERIFY(sitzung().istAngemeldet());
    QVERIFY(service.receivedFor("POST", QStringLiteral("/api/abmelden")).isEmpty());
    other->setProduct(VerwaltungsModul::fleet);
    QCOMPARE(shownIn(*other), QStringLiteral("dovid"));
  }

  // A signed-out window keeps nothing of the account: both products' windows go with their
  // stores and lists, in every window, and the next sign-in builds them anew.
  void signedOutWindowsDropTheirProducts() {
    twoSignedInWindows();
    QList<QPointer<QWidget>> products;
    for (ModulWurzel *window : {root.get(), other.get()})
      products << window->currentContent();
    root->setProduct(VerwaltungsModul::tools);
    for (ModulWurzel *window : {root.get(), other.get()})
      products << window->currentContent();
    for (const QPointer<QWidget> &product : std::as_const(products))
      QVERIFY(product);
    QCOMPARE(products.at(2)->objectName(), QStringLiteral("ToolsPane"));

    gate->signOut();
    QTRY_VERIFY(!sitzung().istAngemeldet());
    QVERIFY(root->showsSignIn() && other->showsSignIn());
    for (const QPointer<QWidget> &product : std::as_const(products))
      QTRY_VERIFY(!product);

    signInLikeTheScreen();
    for (ModulWurzel *window : {root.get(), other.get()})
      QTRY_COMPARE(shownIn(*window), QStringLiteral("tools:toolsWindow"));
  }

  // An expired Dovid session asks for the sign-in in every window, with the notice; a sign-in
  // in one of them brings Dovid back in both.
  void gateExpiryReachesEveryWindow() {
    twoSignedInWindows();
    gate->expireSession();
    QVERIFY(root->showsSignIn() && other->showsSignIn());
    QCOMPARE(signInNotice(), LoginGate::kExpiredNotice);
    auto *otherScreen = qobject_cast<QLabel *>(other->currentContent());
    QVERIFY(otherScreen);
    QCOMPARE(otherScreen->text(), LoginGate::kExpiredNotice);
    QTest::qWait(100);
    QCOMPARE(root->tools().zustand().art, Art::angemeldet);
    QCOMPARE(other->tools().zustand().art, Art::angemeldet);
    QVERIFY(service.receivedFor("POST", QStringLiteral("/api/abmelden")).isEmpty());

    signInLikeTheScreen();
    QCOMPARE(shown(), QStringLiteral("dovid"));
    QCOMPARE(shownIn(*other), QStringLiteral("dovid"));
  }

  // Every window reacts to the raised gate of a Dovid sign-out; the suite is signed out once,
  // also when the window whose request runs, or one that waits for it, is closed meanwhile.
  void dovidSignOutSignsOutOnceForEveryWindow_data() {
    QTest::addColumn<int>("closed"); // 0: none, 1: the window that signs out, 2: the waiting one
    QTest::newRow("both windows open") << 0;
    QTest::newRow("signing-out window closed") << 1;
    QTest::newRow("waiting window closed") << 2;
  }
  void dovidSignOutSignsOutOnceForEveryWindow() {
    QFETCH(int, closed);
    twoSignedInWindows();
    fake::Response slow = fake::Response::json(200, QJsonObject{{QStringLiteral("ok"), true}});
    slow.delayMs = 300;
    service.scriptNext("POST", QStringLiteral("/api/abmelden"), slow);
    gate->signOut();
    QTRY_COMPARE(requestCount("POST", QStringLiteral("/api/abmelden")), 1);
    if (closed == 1) root.reset();
    if (closed == 2) other.reset();
    ModulWurzel &left = closed == 1 ? *other : *root;

    QTRY_VERIFY(!sitzung().istAngemeldet());
    QVERIFY(left.showsSignIn());
    QCOMPARE(left.tools().zustand(), ToolsAnmeldung::Zustand::abgemeldet());
    QTest::qWait(200);
    // The tools token alone, once: its sign-out ends the fleet key the gate removed too.
    QCOMPARE(requestCount("POST", QStringLiteral("/api/abmelden")), 1);

    // The next sign-out does not wait for the last one.
    signInLikeTheScreen();
    QTRY_COMPARE(left.tools().zustand().art, Art::angemeldet);
    service.clearReceived();
    gate->signOut();
    QTRY_VERIFY(!sitzung().istAngemeldet());
    QTRY_COMPARE(requestCount("POST", QStringLiteral("/api/abmelden")), 1);
  }

  // A sign-in made while the sign-out's request is still out stays when the answer comes, in
  // the window that signed out and in one that waited for its sign-out.
  void signInDuringTheSignOutStays_data() {
    QTest::addColumn<bool>("twoWindows");
    QTest::newRow("one window") << false;
    QTest::newRow("a second window waits") << true;
  }
  void signInDuringTheSignOutStays() {
    QFETCH(bool, twoWindows);
    if (twoWindows) {
      twoSignedInWindows();
    } else {
      root->show();
      signInLikeTheScreen();
      QTRY_COMPARE(root->tools().zustand().art, Art::angemeldet);
    }
    fake::Response held = fake::Response::json(200, QJsonObject{{QStringLiteral("ok"), true}});
    held.held = true;
    service.scriptNext("POST", QStringLiteral("/api/abmelden"), held);
    QSignalSpy signOutEnded(&SuiteSignOut::shared(), &SuiteSignOut::finished);
    gate->signOut();
    QTRY_COMPARE(service.heldCount(), 1);
    QVERIFY(root->showsSignIn());

    signInLikeTheScreen();
    const std::optional<QString> fleet = sitzung().speicher().fleetSchluessel();
    const std::optional<QString> tools = sitzung().speicher().toolsToken();
    QVERIFY(fleet && tools);
    QTRY_COMPARE(toolsAccountChecks(), twoWindows ? 2 : 1);
    QTRY_COMPARE(root->tools().zustand().art, Art::angemeldet);
    QCOMPARE(service.releaseHeld(), 1);
    QTRY_COMPARE(signOutEnded.size(), 1);

    QCOMPARE(sitzung().speicher().fleetSchluessel(), fleet);
    QCOMPARE(sitzung().speicher().toolsToken(), tools);
    QVERIFY(sitzung().speicher().kontext());
    QVERIFY(!gate->requiresLogin());
    for (ModulWurzel *window : {root.get(), other.get()}) {
      if (!window) continue;
      QCOMPARE(shownIn(*window), QStringLiteral("dovid"));
      QCOMPARE(window->tools().zustand().art, Art::angemeldet);
    }
  }

  // After the account is deleted the sign-in screen says so.
  void deletedAccountEndsOnTheSignInWithANotice() {
    signIn();
    root->show();
    QTRY_COMPARE(root->tools().zustand().art, Art::angemeldet);
    platform::DesktopPushTransport transport;
    SettingsModel model(*gate, transport);
    model.accountDeleted();
    QTRY_VERIFY(!sitzung().istAngemeldet());
    QVERIFY(root->showsSignIn());
    QCOMPARE(signInNotice(), SettingsModel::kAccountDeletedNotice);
    QCOMPARE(signInNotice(), QStringLiteral("Dein TELMOKAR-Konto wurde gelöscht."));
    QVERIFY(!sitzung().speicher().toolsToken());
  }
};

QTEST_MAIN(ModulWurzelTest)
#include "tst_modulwurzel.moc"
