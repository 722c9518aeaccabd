#pragma once

// A signed-in window with the product under test over the fake service, and the means to keep
// one list's answers back while the window changes page, product or closes.
#include "app/dovidproduct.h"
#include "app/modulwurzel.h"
#include "app/rootviewshared.h"
#include "app/session/logingate.h"
#include "app/session/verwaltungssitzung.h"
#include "app/toolsseiten.h"
#include "dovid/mainwindow/contentview.h"
#include "dovid/trips/triplocationprovider.h"
#include "dovid/trips/triplocationproviderpositioning.h"
#include "fakeservice.h"
#include "platform/reversegeocoder.h"
#include "routes.h"
#include "support/keyringsession.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/common/toolsumgebung.h"
#include "tools/shell/machauptansicht.h"

#include <QCoro/QCoroTask>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSettings>
#include <QTimeZone>
#include <QtTest>
#include <memory>

class HeldLists {
public:
  fake::Service service;
  std::unique_ptr<LoginGate> gate;
  std::unique_ptr<ModulWurzel> root;

  // Once per test program: the service, and the suite signed in.
  bool start(const QString &programName) {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("TELMOKAR-Test"));
    QCoreApplication::setApplicationName(programName);
    fake::setUpDemo(service);
    if (!service.listen()) return false;
    qputenv("TELMOKAR_API_BASE", service.baseUrl().toUtf8());
    qputenv("TELMOKAR_FORECAST_BASE", service.baseUrl().toUtf8());
    qunsetenv("KD_API_KEY");
    VerwaltungsSitzung::shared().speicher().allesLoeschen();
    QSettings().remove(Produktwahl::kKey);
    gate = std::make_unique<LoginGate>();
    const auto signedIn = QCoro::waitFor(VerwaltungsSitzung::shared().anmelden(
        QStringLiteral("demo@telmokar.example"), QStringLiteral("telmokar-demo")));
    return signedIn.has_value();
  }

  // A window showing `product`, its first loads done unless told not to wait for them. Only
  // that product is real: the other one is an empty stand-in, so that switching to it and back
  // costs little.
  void open(VerwaltungsModul product, bool waitForAnswers = true) {
    const bool dovidReal = product == VerwaltungsModul::fleet;
    ModulWurzel::Builder fleet = [](QWidget *p) { return new QWidget(p); };
    if (dovidReal) fleet = [this](QWidget *p) { return dovid(p); };
    ModulWurzel::ToolsBuilder tools = [](ToolsAnmeldung &, QWidget *p) { return new QWidget(p); };
    if (!dovidReal)
      tools = [](ToolsAnmeldung &anmeldung, QWidget *p) -> QWidget * {
        ToolsUmgebung umgebung;
        umgebung.openURL = [](const QUrl &) { return false; };
        toolsSeitenEintragen(umgebung, anmeldung);
        return new MacHauptansicht(anmeldung, std::move(umgebung), p);
      };
    root = std::make_unique<ModulWurzel>(
        *gate, [](QWidget *p) { return new QWidget(p); }, fleet, tools);
    root->resize(1400, 800);
    root->setProduct(product);
    root->show();
    QTRY_COMPARE(root->tools().zustand().art, ToolsAnmeldung::Zustand::Art::angemeldet);
    shownAfresh(product, waitForAnswers);
  }

  // Switched to the other product and back: the product's window is built anew.
  void rebuild(VerwaltungsModul product, bool waitForAnswers = true) {
    root->setProduct(product == VerwaltungsModul::fleet ? VerwaltungsModul::tools
                                                        : VerwaltungsModul::fleet);
    root->setProduct(product);
    shownAfresh(product, waitForAnswers);
  }

  // The product's window is there and, unless told not to wait, has taken in its first answers.
  void shownAfresh(VerwaltungsModul product, bool waitForAnswers = true) {
    if (product == VerwaltungsModul::fleet) {
      QTRY_VERIFY(dovidWindow());
      dovidWindow()->setShowsReminderList(false);
    } else {
      QTRY_VERIFY(toolsWindow());
    }
    if (waitForAnswers) QTRY_VERIFY(settled());
  }

  void close() {
    root.reset();
    release();
  }

  ContentView *dovidWindow() const {
    auto *product = root ? qobject_cast<DovidProduct *>(root->currentContent()) : nullptr;
    return product ? product->mainWindow() : nullptr;
  }
  MacHauptansicht *toolsWindow() const {
    QWidget *content = root ? root->currentContent() : nullptr;
    return content ? content->findChild<MacHauptansicht *>() : nullptr;
  }

  // How a kept-back answer comes.
  enum class Answer {
    whole,
    // Announcing more than any answer may be: the request road ends the transfer itself, inside
    // the reply's own signals, as it does at a time-out.
    pastTheLimit,
  };
  // Every answer to `path` is kept back until `release`.
  void holdBack(const QString &path, Answer form = Answer::whole) {
    service.alterAnswers(QRegularExpression::escape(path), [form](fake::Response answer) {
      answer.held = true;
      if (form == Answer::pastTheLimit) answer.withHeader("Content-Length", "1000000000");
      return answer;
    });
  }
  bool isHeld(const QString &path) const { return service.heldPaths().contains(path); }
  bool waitUntilHeld(const QString &path) {
    return QTest::qWaitFor([&] { return isHeld(path); }, 5000);
  }
  // The answers kept back go out; those to requests that ended meanwhile go nowhere.
  void release() {
    service.clearAlterations();
    service.releaseHeld();
  }
  // No request of the window is out any more: each answer that came has been taken in.
  bool settled() const { return root->findChildren<QNetworkReply *>().isEmpty(); }

private:
  QWidget *dovid(QWidget *parent) {
    ContentViewEnvironment environment;
    environment.makeLocationProvider = [](QObject *p) {
      return new TripLocationProvider(new FixedPositioningService(QGeoCoordinate(52.52, 13.405)),
                                      platform::sharedReverseGeocoder(), p);
    };
    const QTimeZone berlin("Europe/Berlin");
    environment.clock =
        platform::DayClock(berlin, QDateTime(QDate(2025, 6, 10), QTime(9, 0), berlin));
    environment.playPing = [] {};
    return new DovidProduct(*gate, environment, parent);
  }
};
