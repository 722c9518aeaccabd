// The root view: sign-in screen or product, the product switch and the tools hand-over.
#include "accounts.h"
#include "app/dovidproduct.h"
#include "app/modulwurzel.h"
#include "app/productframes.h"
#include "app/session/logingate.h"
#include "app/session/verwaltungssitzung.h"
#include "app/settings/settingsmodel.h"
#include "dovid/mainwindow/contentview.h"
#include "dovid/mainwindow/locationsource.h"
#include "fakeservice.h"
#include "platform/apikey.h"
#include "platform/pushtransport.h"
#include "routes.h"
#include "support/keyringsession.h"
#include "tools/client/toolsanmeldung.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTimeZone>
#include <QtTest>

using Art = ToolsAnmeldung::Zustand::Art;

class ModulWurzelTest : public QObject {
  Q_OBJECT

  fake::Service service;
  std::unique_ptr<LoginGate> gate;
  std::unique_ptr<ModulWurzel> wurzel;
  int pings = 0;

  static QWidget *label(const QString &name, QWidget *parent) {
    auto *l = new QLabel(name, parent);
    l->setObjectName(name);
    return l;
  }
  // The sign-in screen stands in as a label that keeps the gate's notice of its building.
  QWidget *anmeldeMaske(QWidget *parent) {
    auto *maske = new QLabel(gate->loginNotice().value_or(QString()), parent);
    maske->setObjectName(QStringLiteral("anmeldung"));
    return maske;
  }
  QString hinweisDerMaske() const {
    auto *maske = qobject_cast<QLabel *>(wurzel->currentContent());
    return maske ? maske->text() : QStringLiteral("(keine Anmeldung)");
  }
  // The real Dovid product with a fixed place and clock, counting the "Ping".
  QWidget *dovid(QWidget *parent) {
    ContentViewEnvironment environment;
    environment.makeLocationSource = [](QObject *p) -> WeatherLocationSource * {
      return new FixedLocationSource(QGeoCoordinate(52.52, 13.405), p);
    };
    const QTimeZone berlin("Europe/Berlin");
    environment.clock =
        platform::DayClock(berlin, QDateTime(QDate(2025, 6, 10), QTime(9, 0), berlin));
    environment.playPing = [this] { ++pings; };
    return new DovidProduct(*gate, environment, parent);
  }
  ContentView *dovidFenster() const {
    auto *produkt = qobject_cast<DovidProduct *>(wurzel->currentContent());
    return produkt ? produkt->mainWindow() : nullptr;
  }
  int anfragen(const QByteArray &method, const QString &path) const {
    return int(service.receivedFor(method, path).size());
  }
  // What the sign-in screen does after the suite sign-in: notice first, then the flag.
  void anmeldenWieDieMaske() {
    anmelden();
    gate->setLoginNotice(std::nullopt);
    gate->setRequiresLogin(false);
  }
  QPushButton *segment(const QString &text) const {
    for (auto *button : wurzel->findChildren<QPushButton *>())
      if (button->text() == text) return button;
    return nullptr;
  }
  VerwaltungsSitzung &sitzung() { return VerwaltungsSitzung::shared(); }
  QString gezeigt() const {
    QWidget *inhalt = wurzel->currentContent();
    if (!inhalt) return {};
    if (inhalt->objectName() == QLatin1String("ToolsPane")) {
      const auto kinder = inhalt->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
      for (QWidget *kind : kinder)
        if (!kind->isHidden()) return QStringLiteral("tools:") + kind->objectName();
      return QStringLiteral("tools:");
    }
    return inhalt->objectName();
  }
  void anmelden() {
    const auto ergebnis = QCoro::waitFor(sitzung().anmelden(QStringLiteral("demo@telmokar.example"),
                                                            QStringLiteral("telmokar-demo")));
    QVERIFY(ergebnis.has_value());
  }
  void neueWurzel(bool echtesDovid = false) {
    ModulWurzel::Builder fleet = [](QWidget *p) { return label(QStringLiteral("dovid"), p); };
    if (echtesDovid) fleet = [this](QWidget *p) { return dovid(p); };
    wurzel = std::make_unique<ModulWurzel>(
        *gate, [this](QWidget *p) { return anmeldeMaske(p); }, fleet,
        [](QWidget *p) { return label(QStringLiteral("toolsfenster"), p); });
    wurzel->resize(1400, 800);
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
    QSettings().remove(ModulWurzel::kProduktwahlKey);
    gate = std::make_unique<LoginGate>();
    neueWurzel();
    service.clearReceived();
    pings = 0;
  }

  void cleanup() {
    wurzel.reset();
    gate.reset();
  }

  void signedOutShowsTheSignInScreenWithoutSwitch() {
    wurzel->show();
    QVERIFY(wurzel->showsSignIn());
    QCOMPARE(gezeigt(), QStringLiteral("anmeldung"));
    QVERIFY(wurzel->findChild<QWidget *>(QStringLiteral("productBar"))->isHidden());
  }

  void signInShowsDovidAndConnectsTools() {
    wurzel->show();
    anmelden();
    QCOMPARE(gezeigt(), QStringLiteral("dovid"));
    QVERIFY(!wurzel->findChild<QWidget *>(QStringLiteral("productBar"))->isHidden());
    QTRY_COMPARE(wurzel->tools().zustand().art, Art::angemeldet);

    wurzel->setProduct(VerwaltungsModul::tools);
    QCOMPARE(gezeigt(), QStringLiteral("tools:toolsfenster"));
    QCOMPARE(QSettings().value(ModulWurzel::kProduktwahlKey).toString(), QStringLiteral("tools"));

    // The choice survives a new window.
    neueWurzel();
    QCOMPARE(gezeigt(), QStringLiteral("tools:ConnectingIndicator"));
  }

  void shortcutsSwitchTheProduct() {
    anmelden();
    wurzel->show();
    QApplication::setActiveWindow(wurzel.get());
    QVERIFY(QTest::qWaitForWindowActive(wurzel.get()));
    QTest::keyClick(wurzel.get(), Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(wurzel->chosenProduct(), VerwaltungsModul::tools);
    QTest::keyClick(wurzel.get(), Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(wurzel->chosenProduct(), VerwaltungsModul::fleet);
    QCOMPARE(gezeigt(), QStringLiteral("dovid"));
  }

  void unknownStoredChoiceShowsDovid() {
    QSettings().setValue(ModulWurzel::kProduktwahlKey, QStringLiteral("werkstatt"));
    anmelden();
    QCOMPARE(gezeigt(), QStringLiteral("dovid"));
  }

  void toolsAccountOfAnotherAccountSignsOutEverywhere_data() {
    QTest::addColumn<bool>("ohneKontext");
    QTest::newRow("other account") << false;
    QTest::newRow("no stored context") << true;
  }
  void toolsAccountOfAnotherAccountSignsOutEverywhere() {
    QFETCH(bool, ohneKontext);
    anmelden();
    QTRY_COMPARE(wurzel->tools().zustand().art, Art::angemeldet);
    service.clearReceived();
    if (ohneKontext)
      sitzung().speicher().setKontext(std::nullopt);
    else
      sitzung().speicher().setKontext(VerwaltungsKontext{999, 42, {}, {}});
    wurzel->setProduct(VerwaltungsModul::tools);
    QCoro::waitFor(wurzel->toolsUebernehmen());

    QVERIFY(!sitzung().istAngemeldet());
    QVERIFY(wurzel->showsSignIn());
    QVERIFY(gate->requiresLogin());
    QCOMPARE(gate->loginNotice().value_or(QString()), ModulWurzel::kOtherAccountNotice);
    QCOMPARE(wurzel->tools().zustand(), ToolsAnmeldung::Zustand::abgemeldet());
    QCOMPARE(service.receivedFor("POST", QStringLiteral("/api/abmelden")).size(), 2);
  }

  void toolsExpiryKeepsDovidUsable() {
    anmelden();
    QTRY_COMPARE(wurzel->tools().zustand().art, Art::angemeldet);
    service.clearReceived();
    wurzel->setProduct(VerwaltungsModul::tools);
    service.scriptNext("GET", QStringLiteral("/tools/v1/konto"),
                       fake::Response::error(401, QStringLiteral("abgelaufen")));
    QCoro::waitFor(wurzel->toolsUebernehmen());

    QVERIFY(sitzung().istAngemeldet());
    QVERIFY(!sitzung().speicher().toolsToken());
    QVERIFY(sitzung().speicher().fleetSchluessel());
    QCOMPARE(gezeigt(), QStringLiteral("tools:ToolsNichtVerbunden"));
    QCOMPARE(wurzel->currentContent()->findChild<QLabel *>(QStringLiteral("grund"))->text(),
             ToolsAnmeldung::kAbgelaufen);
    QVERIFY(service.receivedFor("POST", QStringLiteral("/api/abmelden")).isEmpty());
    wurzel->setProduct(VerwaltungsModul::fleet);
    QCOMPARE(gezeigt(), QStringLiteral("dovid"));
  }

  void signingOutOfToolsSignsOutEverywhere() {
    anmelden();
    QTRY_COMPARE(wurzel->tools().zustand().art, Art::angemeldet);
    QCoro::waitFor(wurzel->tools().abmelden());
    QTRY_VERIFY(wurzel->showsSignIn());
    QVERIFY(!sitzung().istAngemeldet());
    QVERIFY(gate->requiresLogin());
    QVERIFY(!gate->loginNotice());
  }

  void dovidExpiryKeepsSuiteAndTools() {
    anmelden();
    QTRY_COMPARE(wurzel->tools().zustand().art, Art::angemeldet);
    service.clearReceived();
    gate->expireSession();
    QTest::qWait(100);
    QVERIFY(sitzung().istAngemeldet());
    QVERIFY(sitzung().speicher().toolsToken());
    QVERIFY(!sitzung().speicher().fleetSchluessel());
    QVERIFY(service.receivedFor("POST", QStringLiteral("/api/abmelden")).isEmpty());
  }

  void dovidSignOutSignsOutEverywhere() {
    anmelden();
    QTRY_COMPARE(wurzel->tools().zustand().art, Art::angemeldet);
    gate->signOut();
    QVERIFY(wurzel->showsSignIn());
    QTRY_VERIFY(!sitzung().istAngemeldet());
    QVERIFY(wurzel->showsSignIn());
    QVERIFY(!sitzung().speicher().toolsToken());
    QCOMPARE(wurzel->tools().zustand(), ToolsAnmeldung::Zustand::abgemeldet());
  }

  void dovidProductWaitsWhileTheGateIsRaised() {
    LoginGate eigenesGate;
    DovidProduct produkt(eigenesGate);
    QVERIFY(produkt.showsMainWindow());
    eigenesGate.expireSession();
    QVERIFY(!produkt.showsMainWindow());
    QCOMPARE(produkt.findChild<QLabel *>(QStringLiteral("text"))->text(),
             QStringLiteral("Dovid wird verbunden …"));
    eigenesGate.setLoginNotice(std::nullopt);
    eigenesGate.setRequiresLogin(false);
    QVERIFY(produkt.showsMainWindow());
  }
  // A 401 on the start-up vehicle load ends the Dovid session: straight to the sign-in screen
  // with the expiry notice, whether the service refused only the fleet key or forgot every
  // token of the account.
  void expiredSessionAtStartShowsTheSignIn_data() {
    QTest::addColumn<bool>("allesVergessen");
    QTest::newRow("vehicle load refused") << false;
    QTest::newRow("service forgot the tokens") << true;
  }
  void expiredSessionAtStartShowsTheSignIn() {
    QFETCH(bool, allesVergessen);
    anmelden();
    neueWurzel(true);
    if (allesVergessen)
      QVERIFY(fake::revokeAccountTokens(service, *sitzung().speicher().fleetSchluessel()));
    else
      service.scriptNext("GET", QStringLiteral("/api/vehicles"),
                         fake::Response::error(401, QStringLiteral("abgelaufen")));
    wurzel->show();

    QTRY_VERIFY(wurzel->showsSignIn());
    QCOMPARE(anfragen("GET", QStringLiteral("/api/vehicles")), 1);
    QCOMPARE(gate->loginNotice().value_or(QString()), LoginGate::kExpiredNotice);
    QCOMPARE(hinweisDerMaske(), LoginGate::kExpiredNotice);
    QVERIFY(!sitzung().speicher().fleetSchluessel());
    // The tools session keeps what the service said about its own token.
    QTRY_VERIFY(wurzel->tools().zustand().art != Art::pruefe);
    QCOMPARE(wurzel->tools().zustand().art == Art::angemeldet, !allesVergessen);
    QVERIFY(wurzel->showsSignIn());
    QCOMPARE(pings, 0);
  }

  // The next start after an expiry finds the tools token but no fleet key: the Dovid side asks
  // for a sign-in instead of showing a window that can send nothing, and Tools stays usable.
  void startWithoutFleetKeyAsksForTheSignIn() {
    anmelden();
    storeAPIKey(QString());
    neueWurzel(true);
    wurzel->show();
    QVERIFY(wurzel->showsSignIn());
    QVERIFY(!wurzel->findChild<QWidget *>(QStringLiteral("productBar"))->isHidden());
    QTRY_COMPARE(wurzel->tools().zustand().art, Art::angemeldet);
    QVERIFY(wurzel->showsSignIn());
    QCOMPARE(anfragen("GET", QStringLiteral("/api/vehicles")), 0);

    wurzel->setProduct(VerwaltungsModul::tools);
    QCOMPARE(gezeigt(), QStringLiteral("tools:toolsfenster"));
  }

  // A new sign-in after an expiry connects both products at once, also when the suite never
  // counted as signed out (the tools token outlived the fleet key) or the user signs in while
  // the Tools side is chosen.
  void freshSignInConnectsBothProducts_data() {
    QTest::addColumn<bool>("toolsAbgelaufen");
    QTest::newRow("Dovid expired, Tools still signed in") << false;
    QTest::newRow("Tools expired first, then Dovid") << true;
  }
  void freshSignInConnectsBothProducts() {
    QFETCH(bool, toolsAbgelaufen);
    anmelden();
    neueWurzel(true);
    wurzel->show();
    QTRY_COMPARE(wurzel->tools().zustand().art, Art::angemeldet);
    QTRY_VERIFY(dovidFenster());
    if (toolsAbgelaufen) {
      wurzel->setProduct(VerwaltungsModul::tools);
      QVERIFY(fake::revokeAccountTokens(service, *sitzung().speicher().toolsToken()));
      QCoro::waitFor(wurzel->toolsUebernehmen());
      QCOMPARE(gezeigt(), QStringLiteral("tools:ToolsNichtVerbunden"));
      QVERIFY(sitzung().istAngemeldet()); // the fleet key still counts
    }
    gate->expireSession();
    QVERIFY(wurzel->showsSignIn() || gezeigt() == QLatin1String("tools:ToolsNichtVerbunden"));
    QTRY_VERIFY(wurzel->showsSignIn());
    service.clearReceived();

    anmeldenWieDieMaske();
    QTRY_COMPARE(wurzel->tools().zustand().art, Art::angemeldet);
    QCOMPARE(anfragen("GET", QStringLiteral("/tools/v1/konto")), 1);
    wurzel->setProduct(VerwaltungsModul::tools);
    QCOMPARE(gezeigt(), QStringLiteral("tools:toolsfenster"));
    wurzel->setProduct(VerwaltungsModul::fleet);
    QTRY_VERIFY(dovidFenster());
    QTRY_COMPARE(anfragen("GET", QStringLiteral("/api/vehicles")), 1);
    QVERIFY(!gate->requiresLogin());
  }

  // Switching products only shows the other one: the Dovid window keeps its section and data,
  // and announces a reminder once, not once per switch.
  void switchingKeepsEachProductsWindow() {
    const auto preview = [](qint64 id, int tuvDays) {
      return QJsonObject{{"vehicle_id", id},
                         {"vehicle_name", QStringLiteral("Fahrzeug %1").arg(id)},
                         {"license_plate", QStringLiteral("M-TK %1").arg(id)},
                         {"plausible_trip_count", 5},
                         {"service_reminder_due", false},
                         {"tuv_reminder_due", true},
                         {"tuv_days", tuvDays},
                         {"lease_reminder_due", false}};
    };
    service.state(QStringLiteral("reminders"))[QStringLiteral("vehicles")] =
        QJsonArray{preview(101, 5), preview(103, -2)};
    QSettings().remove(QStringLiteral("TELMOKAR.acknowledgedReminderKeys"));
    anmelden();
    neueWurzel(true);
    wurzel->show();
    QTRY_VERIFY(dovidFenster() && dovidFenster()->showsReminderList());
    QCOMPARE(pings, 1);
    ContentView *fenster = dovidFenster();
    fenster->setShowsReminderList(false);
    fenster->openSection(AppSection::vehicles);
    QTRY_COMPARE(wurzel->tools().zustand().art, Art::angemeldet);
    service.clearReceived();

    wurzel->setProduct(VerwaltungsModul::tools);
    QWidget *toolsPane = wurzel->currentContent();
    QCOMPARE(gezeigt(), QStringLiteral("tools:toolsfenster"));
    wurzel->setProduct(VerwaltungsModul::fleet);
    QCOMPARE(dovidFenster(), fenster);
    QCOMPARE(fenster->selectedSection(), std::optional(AppSection::vehicles));
    wurzel->setProduct(VerwaltungsModul::tools);
    QCOMPARE(wurzel->currentContent(), toolsPane);
    wurzel->setProduct(VerwaltungsModul::fleet);
    QTest::qWait(200);
    QCOMPARE(pings, 1);
    QVERIFY(!fenster->showsReminderList());
    QVERIFY(service.received().isEmpty());
  }

  // A screen reader's "toggle" checks a segment without clicking it; the product follows the
  // checked segment all the same.
  void productSwitchFollowsTheCheckedSegment_data() {
    QTest::addColumn<bool>("ueberBarrierefreiheit");
    QTest::newRow("checked in code") << false;
    QTest::newRow("accessibility toggle") << true;
  }
  void productSwitchFollowsTheCheckedSegment() {
    QFETCH(bool, ueberBarrierefreiheit);
    anmelden();
    wurzel->show();
    QPushButton *tools = segment(QStringLiteral("Tools"));
    QVERIFY(tools);
    QCOMPARE(tools->accessibleName(), QStringLiteral("Tools"));
    if (ueberBarrierefreiheit) {
      QAccessibleInterface *zugang = QAccessible::queryAccessibleInterface(tools);
      QVERIFY(zugang && zugang->actionInterface());
      QVERIFY(zugang->actionInterface()->actionNames().contains(
          QAccessibleActionInterface::toggleAction()));
      zugang->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    } else {
      tools->setChecked(true);
    }
    QCOMPARE(wurzel->chosenProduct(), VerwaltungsModul::tools);
    QCOMPARE(wurzel->currentContent()->objectName(), QStringLiteral("ToolsPane"));
    QVERIFY(!segment(QStringLiteral("Dovid"))->isChecked());
  }

  // After the account is deleted the sign-in screen says so.
  void deletedAccountEndsOnTheSignInWithANotice() {
    anmelden();
    wurzel->show();
    QTRY_COMPARE(wurzel->tools().zustand().art, Art::angemeldet);
    platform::DesktopPushTransport transport;
    SettingsModel model(*gate, transport);
    model.accountDeleted();
    QTRY_VERIFY(!sitzung().istAngemeldet());
    QVERIFY(wurzel->showsSignIn());
    QCOMPARE(hinweisDerMaske(), SettingsModel::kAccountDeletedNotice);
    QCOMPARE(hinweisDerMaske(), QStringLiteral("Dein TELMOKAR-Konto wurde gelöscht."));
    QVERIFY(!sitzung().speicher().toolsToken());
  }
};

QTEST_MAIN(ModulWurzelTest)
#include "tst_modulwurzel.moc"
