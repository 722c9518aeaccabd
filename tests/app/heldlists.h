#pragma once

// A signed-in window with the product under test over the fake service, and the means to keep
// one list's answers back while the window changes page, product or closes.
#include "app/dovidproduct.h"
#include "app/modulwurzel.h"
#include "app/rootviewshared.h"
#include "app/session/logingate.h"
#include "app/session/verwaltungssitzung.h"
#include "app/settings/settingsmodel.h"
#include "app/toolsseiten.h"
#include "dovid/common/appsection.h"
#include "dovid/mainwindow/contentview.h"
#include "dovid/trips/triplocationprovider.h"
#include "dovid/trips/triplocationproviderpositioning.h"
#include "fakeservice.h"
#include "platform/networkaccess.h"
#include "platform/pushtransport.h"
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
#include <QSignalSpy>
#include <QTimeZone>
#include <QtTest>
#include <functional>
#include <memory>

class HeldLists {
public:
  fake::Service service;
  std::unique_ptr<LoginGate> gate;
  std::unique_ptr<ModulWurzel> root;
  platform::DesktopPushTransport pushTransport;
  std::unique_ptr<SettingsModel> settings;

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
    return signIn();
  }

  // As the sign-in screen does it: the suite signed in, the gate lowered.
  bool signIn() {
    const auto signedIn = QCoro::waitFor(VerwaltungsSitzung::shared().anmelden(
        QStringLiteral("demo@telmokar.example"), QStringLiteral("telmokar-demo")));
    gate->setLoginNotice(std::nullopt);
    gate->setRequiresLogin(false);
    return signedIn.has_value();
  }

  // A window showing `product`, its first loads done unless told not to wait for them. Only
  // that product is real: the other one is an empty stand-in, so that switching to it and back
  // costs little.
  void open(VerwaltungsModul product, bool waitForAnswers = true) {
    build(product);
    QTRY_COMPARE(root->tools().zustand().art, ToolsAnmeldung::Zustand::Art::angemeldet);
    shownAfresh(product, waitForAnswers);
  }

  // The window built and shown, its Tools session and first loads still under way.
  void build(VerwaltungsModul product) {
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

  // "Abmelden" on the settings page: both products signed out, the window back on the sign-in
  // screen. The model stays until the next sign-out, as its page would while it runs.
  void signOut() {
    settings = std::make_unique<SettingsModel>(*gate, pushTransport);
    settings->signOut();
  }
  bool signedOut() const {
    return root && root->showsSignIn() && !VerwaltungsSitzung::shared().istAngemeldet();
  }

  // Opens `section` in the Dovid window and waits until its page is built: the window builds
  // pages after the event, and a second change before that would keep the page it shows.
  bool openDovidSection(AppSection section) {
    ContentView *window = dovidWindow();
    if (!window) return false;
    QSignalSpy rebuilt(window, &ContentView::pageRebuilt);
    window->selectSection(section);
    return !rebuilt.isEmpty() || rebuilt.wait();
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
    // An answer kept from before would come from the disk cache and never reach the service.
    platform::clearSharedNetworkCache();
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
  // Every request of the window that is still out waits for a kept-back answer: the lists
  // before the held one have answered, and what waits on it has gone as far as it can.
  bool onlyHeldOut() const {
    const QStringList held = service.heldPaths();
    if (held.isEmpty() || !root) return false;
    for (const QNetworkReply *reply : root->findChildren<QNetworkReply *>())
      if (!reply->isFinished() && !held.contains(reply->url().path())) return false;
    return true;
  }
  bool waitUntilOnlyHeldOut(const QString &path) {
    if (QTest::qWaitFor([&] { return isHeld(path) && onlyHeldOut(); }, 5000)) return true;
    qWarning("held: %s", qPrintable(service.heldPaths().join(QLatin1String(", "))));
    if (root)
      for (const QNetworkReply *reply : root->findChildren<QNetworkReply *>())
        if (!reply->isFinished()) qWarning("out: %s", qPrintable(reply->url().path()));
    return false;
  }
  // The answers kept back go out; those to requests that ended meanwhile go nowhere.
  void release() {
    service.clearAlterations();
    service.releaseHeld();
  }
  // No request of the window is out any more: each answer that came has been taken in.
  bool settled() const { return root->findChildren<QNetworkReply *>().isEmpty(); }

  // How the user leaves what waits for a kept-back answer.
  enum class Leaving { otherProduct, otherPage, signOut, windowClosed };
  static const char *name(Leaving leaving) {
    switch (leaving) {
    case Leaving::otherProduct:
      return "other product";
    case Leaving::otherPage:
      return "other page";
    case Leaving::signOut:
      return "sign-out";
    case Leaving::windowClosed:
      return "window closed";
    }
    return "";
  }
  static const char *name(Answer answer) {
    return answer == Answer::whole ? "whole" : "past the limit";
  }
  // Each way of leaving, each with the late answer whole and cut off by the road.
  static QList<std::pair<Leaving, Answer>> leavings() {
    QList<std::pair<Leaving, Answer>> all;
    for (Leaving leaving :
         {Leaving::otherProduct, Leaving::otherPage, Leaving::signOut, Leaving::windowClosed})
      for (Answer answer : {Answer::whole, Answer::pastTheLimit})
        all.append({leaving, answer});
    return all;
  }

  // Leaves `product` as told while an answer is kept back, lets the answer come, and checks that
  // what stays took it in: the product again, the other page, the sign-in screen and, signed in
  // again, the product. `goElsewhere` opens another page of the product.
  // `comesBack` is false where the late answer itself keeps the product away (a session check
  // cut off): then what stays is only checked to have taken every answer in.
  void leaveThenRelease(VerwaltungsModul product, Leaving leaving,
                        const std::function<void()> &goElsewhere,
                        const std::function<bool()> &onTheOtherPage, bool comesBack = true) {
    const QPointer<QWidget> window = product == VerwaltungsModul::fleet
                                         ? static_cast<QWidget *>(dovidWindow())
                                         : static_cast<QWidget *>(toolsWindow());
    switch (leaving) {
    case Leaving::otherProduct:
      root->setProduct(product == VerwaltungsModul::fleet ? VerwaltungsModul::tools
                                                          : VerwaltungsModul::fleet);
      QTRY_VERIFY(!window);
      release();
      root->setProduct(product);
      if (comesBack)
        shownAfresh(product);
      else
        QTRY_VERIFY(settled());
      return;
    case Leaving::otherPage:
      goElsewhere();
      release();
      QTRY_VERIFY(settled());
      QVERIFY(window);
      QVERIFY(onTheOtherPage());
      return;
    case Leaving::signOut:
      signOut();
      QTRY_VERIFY(signedOut());
      QTRY_VERIFY(!window);
      release();
      QVERIFY(signIn());
      QTRY_COMPARE(root->tools().zustand().art, ToolsAnmeldung::Zustand::Art::angemeldet);
      shownAfresh(product);
      return;
    case Leaving::windowClosed:
      close();
      return;
    }
  }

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
