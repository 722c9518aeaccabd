// The root view: sign-in screen or product, the product switch and the tools hand-over.
#include "app/dovidprodukt.h"
#include "app/modulwurzel.h"
#include "app/produktplatzhalter.h"
#include "app/session/logingate.h"
#include "app/session/verwaltungssitzung.h"
#include "fakeservice.h"
#include "routes.h"
#include "support/keyringsession.h"
#include "tools/client/toolsanmeldung.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QSettings>
#include <QtTest>

using Art = ToolsAnmeldung::Zustand::Art;

class ModulWurzelTest : public QObject {
  Q_OBJECT

  fake::Service service;
  std::unique_ptr<LoginGate> gate;
  std::unique_ptr<ModulWurzel> wurzel;

  static QWidget *label(const QString &name, QWidget *parent) {
    auto *l = new QLabel(name, parent);
    l->setObjectName(name);
    return l;
  }
  VerwaltungsSitzung &sitzung() { return VerwaltungsSitzung::shared(); }
  QString gezeigt() const {
    QWidget *inhalt = wurzel->aktuellerInhalt();
    if (!inhalt) return {};
    if (inhalt->objectName() == QLatin1String("ToolsBereich")) {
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
  void neueWurzel() {
    wurzel = std::make_unique<ModulWurzel>(
        *gate, [](QWidget *p) { return label(QStringLiteral("anmeldung"), p); },
        [](QWidget *p) { return label(QStringLiteral("dovid"), p); },
        [](QWidget *p) { return label(QStringLiteral("toolsfenster"), p); });
    wurzel->resize(800, 600);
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
    qunsetenv("KD_API_KEY");
  }

  void init() {
    sitzung().speicher().allesLoeschen();
    QSettings().remove(ModulWurzel::kProduktwahlKey);
    gate = std::make_unique<LoginGate>();
    neueWurzel();
    service.clearReceived();
  }

  void cleanup() {
    wurzel.reset();
    gate.reset();
  }

  void signedOutShowsTheSignInScreenWithoutSwitch() {
    wurzel->show();
    QVERIFY(wurzel->zeigtAnmeldung());
    QCOMPARE(gezeigt(), QStringLiteral("anmeldung"));
    QVERIFY(wurzel->findChild<QWidget *>(QStringLiteral("produktleiste"))->isHidden());
  }

  void signInShowsDovidAndConnectsTools() {
    wurzel->show();
    anmelden();
    QCOMPARE(gezeigt(), QStringLiteral("dovid"));
    QVERIFY(!wurzel->findChild<QWidget *>(QStringLiteral("produktleiste"))->isHidden());
    QTRY_COMPARE(wurzel->tools().zustand().art, Art::angemeldet);

    wurzel->setProdukt(VerwaltungsModul::tools);
    QCOMPARE(gezeigt(), QStringLiteral("tools:toolsfenster"));
    QCOMPARE(QSettings().value(ModulWurzel::kProduktwahlKey).toString(), QStringLiteral("tools"));

    // The choice survives a new window.
    neueWurzel();
    QCOMPARE(gezeigt(), QStringLiteral("tools:Verbindungsanzeige"));
  }

  void shortcutsSwitchTheProduct() {
    anmelden();
    wurzel->show();
    QApplication::setActiveWindow(wurzel.get());
    QVERIFY(QTest::qWaitForWindowActive(wurzel.get()));
    QTest::keyClick(wurzel.get(), Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(wurzel->gewaehltesModul(), VerwaltungsModul::tools);
    QTest::keyClick(wurzel.get(), Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(wurzel->gewaehltesModul(), VerwaltungsModul::fleet);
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
    wurzel->setProdukt(VerwaltungsModul::tools);
    QCoro::waitFor(wurzel->toolsUebernehmen());

    QVERIFY(!sitzung().istAngemeldet());
    QVERIFY(wurzel->zeigtAnmeldung());
    QVERIFY(gate->requiresLogin());
    QCOMPARE(gate->loginNotice().value_or(QString()), ModulWurzel::kAnderesKonto);
    QCOMPARE(wurzel->tools().zustand(), ToolsAnmeldung::Zustand::abgemeldet());
    QCOMPARE(service.receivedFor("POST", QStringLiteral("/api/abmelden")).size(), 2);
  }

  void toolsExpiryKeepsDovidUsable() {
    anmelden();
    QTRY_COMPARE(wurzel->tools().zustand().art, Art::angemeldet);
    service.clearReceived();
    wurzel->setProdukt(VerwaltungsModul::tools);
    service.scriptNext("GET", QStringLiteral("/tools/v1/konto"),
                       fake::Response::error(401, QStringLiteral("abgelaufen")));
    QCoro::waitFor(wurzel->toolsUebernehmen());

    QVERIFY(sitzung().istAngemeldet());
    QVERIFY(!sitzung().speicher().toolsToken());
    QVERIFY(sitzung().speicher().fleetSchluessel());
    QCOMPARE(gezeigt(), QStringLiteral("tools:ToolsNichtVerbunden"));
    QCOMPARE(wurzel->aktuellerInhalt()->findChild<QLabel *>(QStringLiteral("grund"))->text(),
             ToolsAnmeldung::kAbgelaufen);
    QVERIFY(service.receivedFor("POST", QStringLiteral("/api/abmelden")).isEmpty());
    wurzel->setProdukt(VerwaltungsModul::fleet);
    QCOMPARE(gezeigt(), QStringLiteral("dovid"));
  }

  void signingOutOfToolsSignsOutEverywhere() {
    anmelden();
    QTRY_COMPARE(wurzel->tools().zustand().art, Art::angemeldet);
    QCoro::waitFor(wurzel->tools().abmelden());
    QTRY_VERIFY(wurzel->zeigtAnmeldung());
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
    QTRY_VERIFY(wurzel->zeigtAnmeldung());
    QVERIFY(!sitzung().speicher().toolsToken());
    QCOMPARE(wurzel->tools().zustand(), ToolsAnmeldung::Zustand::abgemeldet());
  }

  void dovidProductWaitsWhileTheGateIsRaised() {
    LoginGate eigenesGate;
    DovidProdukt produkt(eigenesGate);
    QVERIFY(produkt.zeigtHauptfenster());
    eigenesGate.expireSession();
    QVERIFY(!produkt.zeigtHauptfenster());
    QCOMPARE(produkt.findChild<QLabel *>(QStringLiteral("text"))->text(),
             QStringLiteral("Dovid wird verbunden …"));
    eigenesGate.setLoginNotice(std::nullopt);
    eigenesGate.setRequiresLogin(false);
    QVERIFY(produkt.zeigtHauptfenster());
  }
};

QTEST_MAIN(ModulWurzelTest)
#include "tst_modulwurzel.moc"
