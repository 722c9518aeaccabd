// The Tools window against the fake service: sidebar and routing, the section-open
// notification, the dashboard loader, the settings page and the account deletion dialog.
#include "accounts.h"
#include "designkit/designtext.h"
#include "designkit/emptystate.h"
#include "designkit/macdashboard.h"
#include "designkit/macpage.h"
#include "designkit/windownotifications.h"
#include "fakeservice.h"
#include "platform/serviceconnection.h"
#include "routes.h"
#include "support/accessiblenames.h"
#include "support/accessibletexts.h"
#include "support/keyringsession.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolssitzung.h"
#include "tools/client/werkzeugbildspeicher.h"
#include "tools/common/toolsseite.h"
#include "tools/shell/archivmac.h"
#include "tools/shell/dashboardbereich.h"
#include "tools/shell/dashboarddatenbau.h"
#include "tools/shell/einstellungenmac.h"
#include "tools/shell/kontoloeschenmac.h"
#include "tools/shell/machauptansicht.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

using Art = ToolsAnmeldung::Zustand::Art;
using Zustand = ToolsAnmeldung::Zustand;

namespace {

// A signed-in account for setZustand(). An empty kontoTyp means that the type is not known.
// rollenVerwalten is the one right that varies, and switchNeedsTheRight() turns it off.
ToolsKonto konto(std::optional<QString> kontoTyp, bool rollenVerwalten = true,
                 std::optional<ToolsRolle> rolle = ToolsRolle::inhaber) {
  ToolsKonto k;
  k.kontoID = 1001;
  k.benutzerID = 42;
  k.kontoTyp = std::move(kontoTyp);
  k.rolle = rolle;
  k.rechte = {true, true, rollenVerwalten};
  return k;
}

// Builds a deletion preview from pairs. Should a key appear twice, the later value stays.
QJsonObject vorschau(std::initializer_list<std::pair<QString, QJsonValue>> members) {
  QJsonObject o;
  for (const auto &[key, value] : members)
    o.insert(key, value);
  return o;
}

} // namespace

// The fake service, the network manager and the picture store are shared by all tests, while
// init() gives each test a new session, a new token and an empty request log. Answers set with
// scriptNext() go to the next matching request, so a test has to set them before it shows the page
// or calls laden().
class ToolsFensterTest : public QObject {
  Q_OBJECT

  fake::Service service;
  QNetworkAccessManager network;
  // The folder and everything in it are deleted together with the test object.
  QTemporaryDir bilder;
  std::unique_ptr<WerkzeugBildSpeicher> bildSpeicher;
  // Members are destroyed in reverse order, so the session goes before the picture store and the
  // network manager it was given.
  std::unique_ptr<ToolsAnmeldung> sitzung;
  // The token provider set in init() reads this at each call. Empty means that there is no token.
  QString token;
  // Links the pages asked to open, in the order of the clicks.
  QList<QUrl> geoeffnet;

  // Version, build, website, support address and the function that opens links. The function notes
  // the link and reports success, so no browser or mail program starts.
  ToolsUmgebung umgebung() {
    return {QStringLiteral("1.0.0"), QStringLiteral("7"),
            QUrl(QStringLiteral("https://telmokar.example")),
            QStringLiteral("hilfe@telmokar.example"), [this](const QUrl &url) {
              geoeffnet << url;
              return true;
            }};
  }
  // Finds a control by the name a screen reader gets. isVisibleTo() asks whether it would show if
  // root did, so hidden controls of the same name are passed over even while root itself is not
  // shown. Returns null when nothing matches, which lets QTRY_VERIFY wait for it.
  template <typename T> static T *knopf(QWidget &root, const QString &name) {
    for (T *w : root.findChildren<T *>())
      if (w->accessibleName() == name && w->isVisibleTo(&root)) return w;
    return nullptr;
  }
  // Waits until the page's loader shows the dashboard or its error view.
  static bool wartetAufDashboard(MacDashboardLadeansicht &ansicht) {
    // The spy starts listening here, so call this straight after show(), laden() or the click that
    // starts the load. The answer needs the event loop, which first runs in wait(). A signal sent
    // before that would be missed and the wait would run out after five seconds.
    QSignalSpy geladen(&ansicht, &MacDashboardLadeansicht::geladen);
    return geladen.wait(5000);
  }

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    TELMOKAR_REQUIRE_KEYRING_SESSION();
    // Names of its own keep the paths and settings that Qt derives from them apart from those of
    // the real program.
    QCoreApplication::setOrganizationName(QStringLiteral("TELMOKAR-Test"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_toolsfenster"));
    fake::setUpDemo(service);
    // The service has to listen before init() asks it for its address.
    QVERIFY(service.listen());
    bildSpeicher = std::make_unique<WerkzeugBildSpeicher>(bilder.filePath(QStringLiteral("cache")));
  }

  void init() {
    token =
        fake::issueToken(service, QStringLiteral("demo@telmokar.example"), fake::TokenKind::Tools);
    // The provider is static and the lambda holds this, so cleanupTestCase() takes it out again
    // before the test object goes.
    ToolsSitzung::setTokenAnbieter([this]() -> std::optional<QString> {
      if (token.isEmpty()) return std::nullopt;
      return token;
    });
    // Tests that count requests, such as signOutAsksFirst() with exactly one, must not see those
    // of the test before.
    service.clearReceived();
    geoeffnet.clear();
    sitzung =
        std::make_unique<ToolsAnmeldung>(network, QUrl(service.baseUrl()), bildSpeicher.get());
    // The state is set directly, without a sign-in request: a company account, owner, with all
    // three rights.
    sitzung->setZustand(Zustand::angemeldet(konto(QStringLiteral("firma"))));
  }
  // Ends the session before the next init(), so nothing it still had running reaches the next
  // test.
  void cleanup() { sitzung.reset(); }
  void cleanupTestCase() {
    ToolsSitzung::setTokenAnbieter({});
    // Removes the token that dashboardRejectedTokenSignsOut() may have left in the keychain.
    ToolsSitzung::tokenLoeschen();
  }

  // Window and sidebar

  void opensOnToolsWithRowsForAccountType() {
    MacHauptansicht fenster(*sitzung, umgebung());
    fenster.resize(1300, 800);
    fenster.show();
    MacSeitenleiste *leiste = fenster.seitenleiste();
    QCOMPARE(leiste->auswahl(), ToolsBereich::werkzeuge);
    QVERIFY(leiste->zeile(ToolsBereich::werkzeuge)->ausgewaehlt());
    QCOMPARE(fenster.gezeigterBereich(), ToolsBereich::werkzeuge);
    // All twelve sections for a company. The private account below gets eleven, without the staff
    // row.
    QCOMPARE(leiste->zeilenBereiche().size(), 12);
    QCOMPARE(leiste->gruppenTitel().first(), QStringLiteral("ÜBERSICHT"));

    // A private account has no staff row; with "Mitarbeiter" selected it falls back.
    leiste->zeile(ToolsBereich::mitarbeiter)->click();
    QCOMPARE(fenster.gezeigterBereich(), ToolsBereich::mitarbeiter);
    // The window stays open while the account changes. The comparisons follow at once, so sidebar
    // and page have to adapt before setZustand() returns.
    sitzung->setZustand(Zustand::angemeldet(konto(QStringLiteral("privat"))));
    QCOMPARE(leiste->zeilenBereiche().size(), 11);
    QVERIFY(!leiste->zeilenBereiche().contains(ToolsBereich::mitarbeiter));
    QCOMPARE(leiste->auswahl(), ToolsBereich::werkzeuge);
    QCOMPARE(fenster.gezeigterBereich(), ToolsBereich::werkzeuge);

    // A visible selection survives the same change.
    sitzung->setZustand(Zustand::angemeldet(konto(QStringLiteral("firma"))));
    // Reports exist for both account types, so unlike the staff section this selection has no
    // reason to fall back.
    leiste->zeile(ToolsBereich::berichte)->click();
    sitzung->setZustand(Zustand::angemeldet(konto(QStringLiteral("privat"))));
    QCOMPARE(leiste->auswahl(), ToolsBereich::berichte);
    QVERIFY(leiste->zeile(ToolsBereich::berichte)->ausgewaehlt());
    QVERIFY(controlsWithoutName(&fenster).isEmpty());
  }

  // Just the exact name of a section the account can see moves the window. Each other row must
  // leave it on the tools section it opened with.
  void sectionOpenNotification_data() {
    QTest::addColumn<std::optional<QString>>("kontoTyp");
    QTest::addColumn<QVariant>("objekt");
    QTest::addColumn<ToolsBereich>("erwartet");
    QTest::newRow("visible section")
        << std::optional<QString>() << QVariant(QStringLiteral("wartung")) << ToolsBereich::wartung;
    // The name is valid, but a private account has no such row, so the request is ignored.
    QTest::newRow("staff for private account")
        << std::optional<QString>(QStringLiteral("privat"))
        << QVariant(QStringLiteral("mitarbeiter")) << ToolsBereich::werkzeuge;
    QTest::newRow("capital letter")
        << std::optional<QString>() << QVariant(QStringLiteral("Mitarbeiter"))
        << ToolsBereich::werkzeuge;
    QTest::newRow("a number") << std::optional<QString>() << QVariant(5) << ToolsBereich::werkzeuge;
    QTest::newRow("no object") << std::optional<QString>() << QVariant() << ToolsBereich::werkzeuge;
  }
  void sectionOpenNotification() {
    QFETCH(std::optional<QString>, kontoTyp);
    QFETCH(QVariant, objekt);
    QFETCH(ToolsBereich, erwartet);
    sitzung->setZustand(Zustand::angemeldet(konto(kontoTyp)));
    MacHauptansicht fenster(*sitzung, umgebung());
    QVariantMap info;
    // An invalid QVariant stands for "no object", and the key is then left out of the notification
    // altogether.
    if (objekt.isValid()) info.insert(notifications::kObjectKey, objekt);
    // No event loop runs before the comparisons, so the window has to react within post(). It does
    // not need to be shown for that.
    WindowNotifications::instance().post(&fenster, notifications::kToolsBereichOeffnen, info);
    // Selection and page are checked apart, as one could change without the other.
    QCOMPARE(fenster.seitenleiste()->auswahl(), erwartet);
    QCOMPARE(fenster.gezeigterBereich(), erwartet);
  }

  void pushedPagesStayWithTheirSection() {
    MacHauptansicht fenster(*sitzung, umgebung());
    fenster.show();
    ToolsNavigation *werkzeuge = fenster.navigation();
    auto *detail = new DetailRahmen(QStringLiteral("Bohrhammer"), std::nullopt,
                                    QStringLiteral("Zur Werkzeugliste"), new QWidget);
    werkzeuge->push(detail);
    // The depth counts the section's own first page, so one pushed page makes 2 and 1 means that
    // nothing is pushed.
    QCOMPARE(werkzeuge->tiefe(), 2);
    // The same section again keeps the pushed page.
    fenster.seitenleiste()->zeile(ToolsBereich::werkzeuge)->click();
    // Same pointer: a click on the selected row must not build the section anew.
    QCOMPARE(fenster.navigation(), werkzeuge);
    QCOMPARE(fenster.navigation()->tiefe(), 2);
    // The header's back button closes it; it is the only back button.
    const QList<QAbstractButton *> zurueck = detail->findChildren<QAbstractButton *>();
    QCOMPARE(zurueck.size(), 1);
    zurueck.first()->click();
    QCOMPARE(werkzeuge->tiefe(), 1);
    // Leaving for another section and coming back drops the pushed page. The navigation is asked
    // for again here, since the test does not expect the old one to be still in use.
    werkzeuge->push(new QWidget);
    fenster.seitenleiste()->zeile(ToolsBereich::koffer)->click();
    fenster.seitenleiste()->zeile(ToolsBereich::werkzeuge)->click();
    QCOMPARE(fenster.navigation()->tiefe(), 1);
  }

  // Assistive technology reads the rows and the archive switch as page tabs of tab lists.
  void sidebarAndArchiveSwitchArePageTabs() {
    MacHauptansicht fenster(*sitzung, umgebung());
    fenster.show();
    MacSeitenleiste *leiste = fenster.seitenleiste();
    for (ToolsBereich bereich : leiste->zeilenBereiche()) {
      // Qt keeps these interfaces in its own cache, so the test must not delete them.
      QAccessibleInterface *tab = QAccessible::queryAccessibleInterface(leiste->zeile(bereich));
      QCOMPARE(tab->role(), QAccessible::PageTab);
      // Exactly one tab is selected, the one of the section the window opens with.
      QCOMPARE(tab->state().selected, bereich == ToolsBereich::werkzeuge);
      QCOMPARE(tab->parent()->role(), QAccessible::PageTabList);
    }
    // The first argument picks the list shown at the start: 1 is the cases, 0 the tools.
    ArchivMac archiv(
        1, [] { return new QWidget; }, [] { return new QWidget; });
    archiv.show();
    QAccessibleInterface *koffer =
        QAccessible::queryAccessibleInterface(knopf<QPushButton>(archiv, QStringLiteral("Koffer")));
    QAccessibleInterface *werkzeuge = QAccessible::queryAccessibleInterface(
        knopf<QPushButton>(archiv, QStringLiteral("Werkzeuge")));
    QCOMPARE(koffer->role(), QAccessible::PageTab);
    QCOMPARE(koffer->parent()->role(), QAccessible::PageTabList);
    QVERIFY(koffer->state().selected && !werkzeuge->state().selected);
  }

  void archiveSwitchRebuildsTheList() {
    // Declared before the archive because its two functions hold references to these counters.
    int werkzeugListen = 0, kofferListen = 0;
    ArchivMac archiv(
        0,
        [&] {
          ++werkzeugListen;
          // A text field stands in for the list, so that something typed can show whether the old
          // list came back or a new one was built.
          return new QLineEdit;
        },
        [&] {
          ++kofferListen;
          return new QWidget;
        });
    archiv.show();
    QCOMPARE(werkzeugListen, 1);
    qobject_cast<QLineEdit *>(archiv.liste())->setText(QStringLiteral("Säge"));
    knopf<QPushButton>(archiv, QStringLiteral("Koffer"))->click();
    QCOMPARE(archiv.art(), 1);
    QCOMPARE(kofferListen, 1);
    knopf<QPushButton>(archiv, QStringLiteral("Werkzeuge"))->click();
    // Coming back calls the function a second time instead of showing the first list again.
    QCOMPARE(werkzeugListen, 2);
    // The "Säge" typed earlier is gone, which proves that this is a new field.
    QCOMPARE(qobject_cast<QLineEdit *>(archiv.liste())->text(), QString());
  }

  // Dashboard

  // A tile opens its section in its own window only: another window keeps its section, its
  // pushed page and the sheet open on it with what was typed there.
  void dashboardLoadsAndTileOpensSection() {
    MacHauptansicht fenster(*sitzung, umgebung());
    fenster.resize(1300, 800);
    fenster.show();
    // Both windows share one session, so a tile that told every window to change its section would
    // show up here.
    MacHauptansicht anderes(*sitzung, umgebung());
    anderes.show();
    ToolsNavigation *andereNavigation = anderes.navigation();
    auto *seite = new QWidget;
    andereNavigation->push(seite);
    // QPointer becomes null when the dialog is deleted, so the check at the end does not touch a
    // dead object.
    QPointer<QDialog> blatt = new QDialog(seite);
    auto *eingabe = new QLineEdit(blatt);
    eingabe->setText(QStringLiteral("Bohrhammer 2"));
    // open() returns at once. exec() would hold the test here until the sheet is closed.
    blatt->open();

    fenster.seitenleiste()->zeile(ToolsBereich::dashboard)->click();
    // The loader is found only after the click has shown the dashboard, and the wait has to follow
    // before the event loop runs.
    auto *ansicht = fenster.findChild<MacDashboardLadeansicht *>();
    QVERIFY(ansicht);
    QVERIFY(wartetAufDashboard(*ansicht));
    QVERIFY(ansicht->daten().has_value());
    QCOMPARE(ansicht->daten()->kennzahlen.first().titel, QStringLiteral("Bestand"));
    QVERIFY(!ansicht->daten()->aktivitaeten->isEmpty());
    // The data can be there before its view is, so both the view and its visibility are waited
    // for.
    QTRY_VERIFY(ansicht->findChild<MacDashboardView *>());
    QTRY_VERIFY(ansicht->findChild<MacDashboardView *>()->isVisible());
    QVERIFY(controlsWithoutName(&fenster).isEmpty());
    // A view added to a shown page appears with the next turn of the event loop.
    QTRY_VERIFY(knopf<QAbstractButton>(*ansicht, QStringLiteral("Ausgegeben")));
    auto *ausgegeben = knopf<QAbstractButton>(*ansicht, QStringLiteral("Ausgegeben"));
    ausgegeben->click();
    // The click on the tile has to move the sidebar and the page together, just like a click on
    // the row.
    QCOMPARE(fenster.seitenleiste()->auswahl(), ToolsBereich::ausgabe);
    QCOMPARE(fenster.gezeigterBereich(), ToolsBereich::ausgabe);

    QCOMPARE(anderes.seitenleiste()->auswahl(), ToolsBereich::werkzeuge);
    // The same navigation at the same depth means that the other window was neither rebuilt nor
    // sent back to its first page.
    QCOMPARE(anderes.navigation(), andereNavigation);
    QCOMPARE(andereNavigation->tiefe(), 2);
    // A widget given to deleteLater() lives until this event is delivered. Delivering it now makes
    // a sheet that was marked for deletion vanish before the check, so the test cannot pass by
    // chance.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The sheet is checked first because eingabe is its child and would be gone with it.
    QVERIFY(blatt && blatt->isVisible());
    QCOMPARE(eingabe->text(), QStringLiteral("Bohrhammer 2"));
  }

  void dashboardErrorRetryAndKeptData() {
    // Fails the first load only. The retry below gets the service's ordinary answer.
    service.scriptNext("GET", QStringLiteral("/tools/v1/dashboard"),
                       fake::Response::error(500, QStringLiteral("kaputt")));
    MacDashboardLadeansicht ansicht(*sitzung);
    ansicht.show();
    QVERIFY(wartetAufDashboard(ansicht));
    QVERIFY(!ansicht.daten());
    // The text comes from the status. The service's own word "kaputt" is not shown.
    QCOMPARE(ansicht.fehler(), QStringLiteral("Serverfehler (500)."));
    QTRY_VERIFY(ansicht.findChild<TelmokarEmptyState *>());
    QTRY_VERIFY(knopf<QAbstractButton>(ansicht, QStringLiteral("Erneut laden")));
    auto *erneut = knopf<QAbstractButton>(ansicht, QStringLiteral("Erneut laden"));
    erneut->click();
    QVERIFY(wartetAufDashboard(ansicht));
    QVERIFY(ansicht.daten().has_value());
    // A copy, to compare with what the page holds after the failed refresh.
    const DashboardDaten vorher = *ansicht.daten();

    // A failed refresh keeps the figures on screen and shows no error.
    service.scriptNext("GET", QStringLiteral("/tools/v1/dashboard"),
                       fake::Response::error(500, QStringLiteral("kaputt")));
    ansicht.laden();
    QVERIFY(wartetAufDashboard(ansicht));
    // The scripted error leaves the loaded data untouched, so a passing fault does not empty a
    // dashboard in use.
    QCOMPARE(ansicht.daten(), vorher);
    QTRY_VERIFY(ansicht.findChild<MacDashboardView *>());
    // The error view belongs to a first load without data. With figures on screen it must stay
    // away.
    QVERIFY(!ansicht.findChild<TelmokarEmptyState *>());
    // A server error does not end the session, unlike the 401 in dashboardRejectedTokenSignsOut().
    QCOMPARE(sitzung->zustand().art, Art::angemeldet);
  }

  // What the dashboard shows reaches a reader: the title, the painted activity and warning
  // rows, or a failed load's title and reason.
  void dashboardTextsReachAReader_data() {
    // True makes the load fail. The texts are then those of the error view instead of the
    // dashboard.
    QTest::addColumn<bool>("scheitert");
    QTest::addColumn<QStringList>("texte");
    QTest::newRow("loaded") << false
                            << QStringList{"Werkzeuge im Überblick",
                                           "Winkelschleifer 125 mm ausgegeben", "Tim Berger",
                                           "Schaden an Bohrhammer SDS-plus gemeldet"};
    QTest::newRow("failed") << true
                            << QStringList{"Dashboard nicht verfügbar", "Serverfehler (500)."};
  }

  void dashboardTextsReachAReader() {
    QFETCH(bool, scheitert);
    QFETCH(QStringList, texte);
    if (scheitert)
      service.scriptNext("GET", QStringLiteral("/tools/v1/dashboard"),
                         fake::Response::error(500, QStringLiteral("kaputt")));
    MacDashboardLadeansicht ansicht(*sitzung);
    ansicht.resize(1300, 800);
    ansicht.show();
    QVERIFY(wartetAufDashboard(ansicht));
    // A view added to a shown page appears with the next turn of the event loop.
    const auto gezeigt = [&]() -> QWidget * {
      // Looked up anew on each try, as the view may not exist at first. The condition below tests
      // for null before it asks for visibility.
      if (scheitert) return ansicht.findChild<TelmokarEmptyState *>();
      return ansicht.findChild<MacDashboardView *>();
    };
    QTRY_VERIFY(gezeigt() && gezeigt()->isVisible());
    for (const QString &text : texte)
      QVERIFY2(accessibleTextsContain(&ansicht, text), qPrintable(text));
    if (!scheitert) {
      // Each warning row reads its title with the count it names.
      QVERIFY(ansicht.daten() && ansicht.daten()->warnungen &&
              !ansicht.daten()->warnungen->isEmpty());
      // The expected texts come from the loaded data, so this holds for whatever warnings the demo
      // data gives.
      for (const DashboardDaten::Warnung &warnung : *ansicht.daten()->warnungen) {
        QVERIFY2(accessibleTextsContain(&ansicht, warnung.titel), qPrintable(warnung.titel));
        QVERIFY2(accessibleTextsContain(&ansicht, warnung.objekt), qPrintable(warnung.objekt));
      }
    }
  }

  // A 401 on the dashboard means that the sign-in has run out. The session then ends, and what it
  // left on the computer goes with it.
  void dashboardRejectedTokenSignsOut() {
    // What the session leaves on the computer: its token in the keychain, cached tool photos.
    QVERIFY(ToolsSitzung::tokenSpeichern(token));
    // Proves that the entry was really written. Otherwise its absence at the end would say
    // nothing.
    QVERIFY(ToolsSitzung::schluesselbundLesen(ToolsSitzung::Eintrag::token));
    QVERIFY(QDir().mkpath(bildSpeicher->ordner()));
    // An empty file is enough to stand for a cached photo, as the test only asks whether it is
    // removed.
    QFile bild(QDir(bildSpeicher->ordner()).filePath(QStringLiteral("werkzeug-7.jpg")));
    QVERIFY(bild.open(QIODevice::WriteOnly));
    bild.close();
    QSignalSpy geleert(bildSpeicher.get(), &WerkzeugBildSpeicher::geleert);

    service.scriptNext("GET", QStringLiteral("/tools/v1/dashboard"),
                       fake::Response::error(401, QStringLiteral("abgelaufen")));
    MacDashboardLadeansicht ansicht(*sitzung);
    // Both spies have to exist before show(), because that starts the load that ends the session.
    QSignalSpy zustand(sitzung.get(), &ToolsAnmeldung::zustandChanged);
    ansicht.show();
    QVERIFY(zustand.wait(5000));
    QCOMPARE(sitzung->zustand(), Zustand::abgemeldet(ToolsAnmeldung::kAbgelaufen));
    // The rejected token is no load error: the page shows neither a message nor the error view,
    // since the whole session ends.
    QVERIFY(!ansicht.fehler());
    QVERIFY(!ansicht.findChild<TelmokarEmptyState *>());
    QVERIFY(!ToolsSitzung::schluesselbundLesen(ToolsSitzung::Eintrag::token));
    // Emptied exactly once, so signing out does not run twice for one rejected request.
    QCOMPARE(geleert.count(), 1);
    QVERIFY(!QFileInfo::exists(bildSpeicher->ordner()));
  }

  // The header follows the fate of the last request to the service, as the fleet's does.
  void headerConnectionSignFollowsTheLastRequest() {
    // This changes the environment of the whole test process, so the variable is taken out again
    // at the end.
    qputenv("TELMOKAR_API_BASE", service.baseUrl().toUtf8());
    // The connection state is shared by the process and still holds the outcome of earlier tests.
    // After the reset it is unknown again, as the next check expects.
    platform::ServiceConnection::instance().reset();
    MacSeitenkopf kopf(QStringLiteral("Werkzeuge"), std::optional<QString>(), std::nullopt);
    QCOMPARE(kopf.connectionText(), QStringLiteral("Verbindung wird geprüft …"));

    MacDashboardLadeansicht ansicht(*sitzung);
    ansicht.show();
    QVERIFY(wartetAufDashboard(ansicht));
    // This header is not part of the page that loads. It learns of the request through the shared
    // connection state, as does the page's own header checked next.
    QCOMPARE(kopf.connectionText(), QStringLiteral("Online"));
    auto *eigener = ansicht.findChild<MacSeitenkopf *>();
    QVERIFY(eigener);
    QCOMPARE(eigener->connectionText(), QStringLiteral("Online"));

    fake::Response weg;
    // The connection is closed without any answer, which is what "not reachable" means here.
    weg.dropConnection = true;
    service.scriptNext("GET", QStringLiteral("/tools/v1/dashboard"), weg);
    ansicht.laden();
    QVERIFY(wartetAufDashboard(ansicht));
    QCOMPARE(kopf.connectionText(), QStringLiteral("Server nicht erreichbar"));

    // An error status is an answer: the service is there.
    service.scriptNext("GET", QStringLiteral("/tools/v1/dashboard"),
                       fake::Response::error(500, QStringLiteral("kaputt")));
    ansicht.laden();
    QVERIFY(wartetAufDashboard(ansicht));
    QCOMPARE(kopf.connectionText(), QStringLiteral("Online"));
    qunsetenv("TELMOKAR_API_BASE");
  }

  void dashboardNewestLoadWins() {
    // A slow first answer must not replace the newer one that came back first.
    fake::Response langsam = fake::Response::json(
        200, QJsonObject{{QStringLiteral("kennzahlen"),
                          QJsonObject{{QStringLiteral("werkzeuge"), 99},
                                      {QStringLiteral("koffer"), 0},
                                      {QStringLiteral("ausgegeben"), 0},
                                      {QStringLiteral("ueberfaellig"), 0},
                                      {QStringLiteral("pruefungen_ueberfaellig"), 0},
                                      {QStringLiteral("pruefungen_bald"), 0},
                                      {QStringLiteral("schaeden_offen"), 0},
                                      {QStringLiteral("ohne_beacon"), 0}}},
                         {QStringLiteral("aktivitaeten"), QJsonArray{}}});
    // Long enough for the second load to finish while the first still waits.
    langsam.delayMs = 600;
    // Goes to the first request, the one from show(). The one from laden() gets the ordinary
    // answer without the delay.
    service.scriptNext("GET", QStringLiteral("/tools/v1/dashboard"), langsam);
    MacDashboardLadeansicht ansicht(*sitzung);
    ansicht.show();
    ansicht.laden();
    // The first result to come in is the newer request's.
    QVERIFY(wartetAufDashboard(ansicht));
    const qint64 neu = *ansicht.daten()->kennzahlen.first().wert;
    // 99 tools is the mark of the slow answer, so another number shows that the figures come from
    // the second request.
    QVERIFY(neu != 99);
    // The slow answer leaves the service after 600 ms. Waiting 900 ms gives it time to arrive and
    // be dropped before the figure is read again.
    QTest::qWait(900);
    QCOMPARE(*ansicht.daten()->kennzahlen.first().wert, neu);
  }

  // Settings

  void settingsBeforeAndAfterLoading() {
    // Read before show(), so nothing has been loaded yet. Name and account type come from the
    // profile and are still unknown.
    EinstellungenMac seite(*sitzung, umgebung());
    QCOMPARE(seite.kontoWert(QStringLiteral("Name")), QStringLiteral("–"));
    // Not loaded yet: no account type is known.
    QCOMPARE(seite.kontoWert(QStringLiteral("Kontoart")), QStringLiteral("–"));
    // The role comes from the signed-in account in the session, so it is known before anything is
    // loaded.
    QCOMPARE(seite.kontoWert(QStringLiteral("Rolle in Tools")), QStringLiteral("Inhaber"));
    // Created before show(), which starts the loading.
    QSignalSpy aktualisiert(&seite, &EinstellungenMac::aktualisiert);
    seite.resize(1000, 800);
    seite.show();
    QVERIFY(aktualisiert.wait(5000));
    QCOMPARE(seite.kontoWert(QStringLiteral("Name")), QStringLiteral("Dana Demo"));
    QCOMPARE(seite.kontoWert(QStringLiteral("E-Mail")), QStringLiteral("demo@telmokar.example"));
    QCOMPARE(seite.kontoWert(QStringLiteral("Firma")), QStringLiteral("Musterbau GmbH"));
    QCOMPARE(seite.kontoWert(QStringLiteral("Kontoart")), QStringLiteral("Firma"));
    QVERIFY(seite.selbstentnahme().has_value());
    auto *schalter = seite.findChild<QCheckBox *>(QStringLiteral("selbstentnahmeSchalter"));
    QVERIFY(schalter->isEnabled());
    // The switch has to show the value from the service, whatever it is in the demo data.
    QCOMPARE(schalter->isChecked(), *seite.selbstentnahme());
    QVERIFY(controlsWithoutName(&seite).isEmpty());
    // Put together from the version and build that umgebung() hands in.
    QCOMPARE(seite.findChild<DesignText *>(QStringLiteral("toolsVersion"))->text(),
             QStringLiteral("Version 1.0.0 (7)"));
  }

  // A reader hears each account value after its row's name ("E-Mail", then the address),
  // "nicht bekannt" while the value is not known.
  void settingsValuesReachAReader() {
    EinstellungenMac seite(*sitzung, umgebung());
    // Finds the value's label by the name of its row and returns what a reader gets: the row as
    // the name, the value as the description. An empty pair, when there is no such label, fails
    // the comparison.
    const auto gelesen = [&seite](const QString &zeile) -> std::pair<QString, QString> {
      for (QLabel *label : seite.findChildren<QLabel *>()) {
        if (label->accessibleName() != zeile) continue;
        QAccessibleInterface *wert = QAccessible::queryAccessibleInterface(label);
        return {wert->text(QAccessible::Name), wert->text(QAccessible::Description)};
      }
      return {};
    };
    using Gelesen = std::pair<QString, QString>;
    // On screen an unknown value is a dash, which says little when read out, so the reader gets
    // words instead.
    QCOMPARE(gelesen(QStringLiteral("E-Mail")),
             Gelesen(QStringLiteral("E-Mail"), QStringLiteral("nicht bekannt")));
    QCOMPARE(gelesen(QStringLiteral("Rolle in Tools")),
             Gelesen(QStringLiteral("Rolle in Tools"), QStringLiteral("Inhaber")));
    QSignalSpy aktualisiert(&seite, &EinstellungenMac::aktualisiert);
    seite.show();
    QVERIFY(aktualisiert.wait(5000));
    const QList<Gelesen> erwartet{
        {QStringLiteral("Name"), QStringLiteral("Dana Demo")},
        {QStringLiteral("E-Mail"), QStringLiteral("demo@telmokar.example")},
        {QStringLiteral("Firma"), QStringLiteral("Musterbau GmbH")},
        {QStringLiteral("Rolle in Tools"), QStringLiteral("Inhaber")},
        {QStringLiteral("Kontoart"), QStringLiteral("Firma")},
    };
    for (const Gelesen &zeile : erwartet)
      QCOMPARE(gelesen(zeile.first), zeile);
  }

  void switchNeedsTheRight() {
    // The account is replaced before the page is built. The last argument takes away the right
    // that the switch needs.
    sitzung->setZustand(Zustand::angemeldet(konto(QStringLiteral("firma"), false)));
    EinstellungenMac seite(*sitzung, umgebung());
    QSignalSpy aktualisiert(&seite, &EinstellungenMac::aktualisiert);
    seite.show();
    QVERIFY(aktualisiert.wait(5000));
    auto *schalter = seite.findChild<QCheckBox *>(QStringLiteral("selbstentnahmeSchalter"));
    QVERIFY(!schalter->isEnabled());
    // The hint explains why the switch is locked. isVisibleTo() asks about the hint itself,
    // whatever the state of the window.
    QVERIFY(seite.findChild<DesignText *>(QStringLiteral("selbstentnahmeHinweis"))
                ->isVisibleTo(&seite));
  }

  void switchWaitsForTheSettingWithoutHint() {
    // The user has the right here, but the value could not be loaded. The switch is locked all the
    // same, since there is no known value to change.
    service.scriptNext("GET", QStringLiteral("/tools/v1/einstellungen"),
                       fake::Response::error(500, QStringLiteral("kaputt")));
    EinstellungenMac seite(*sitzung, umgebung());
    QSignalSpy aktualisiert(&seite, &EinstellungenMac::aktualisiert);
    seite.show();
    QVERIFY(aktualisiert.wait(5000));
    QVERIFY(!seite.selbstentnahme());
    auto *schalter = seite.findChild<QCheckBox *>(QStringLiteral("selbstentnahmeSchalter"));
    QVERIFY(!schalter->isEnabled());
    QVERIFY(!schalter->isChecked());
    // The hint about the missing right would be wrong in this case.
    QVERIFY(!seite.findChild<DesignText *>(QStringLiteral("selbstentnahmeHinweis"))
                 ->isVisibleTo(&seite));
    // A failed load opens no message window. Its reason stands on the page, as the next test
    // checks.
    QVERIFY(!seite.meldung());
  }

  // A failed load shows "–" and why, never a guessed account type or an "off" switch.
  void failedLoadsShowUnknownAndTheirReason_data() {
    QTest::addColumn<QString>("pfad");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("fehlerZeile");
    QTest::addColumn<QString>("text");
    // The body is not even JSON, and the reason shown comes from the status.
    QTest::newRow("profile 500")
        << "/tools/v1/profil" << 500 << QByteArray("<html>") << "kontoFehler"
        << "Die Kontodaten konnten nicht geladen werden: Serverfehler (500).";
    QTest::newRow("profile garbage")
        << "/tools/v1/profil" << 200 << QByteArray("{\"profil\":") << "kontoFehler"
        << "Die Kontodaten konnten nicht geladen werden: Die Antwort des Servers konnte nicht "
           "gelesen werden.";
    QTest::newRow("setting 500")
        << "/tools/v1/einstellungen" << 500 << QByteArray("<html>") << "einstellungenFehler"
        << "Die Einstellung konnte nicht geladen werden: Serverfehler (500).";
    // Valid JSON with a good status, but a list where an object is expected. It counts as an
    // answer that cannot be read.
    QTest::newRow("setting garbage")
        << "/tools/v1/einstellungen" << 200 << QByteArray("[]") << "einstellungenFehler"
        << "Die Einstellung konnte nicht geladen werden: Die Antwort des Servers konnte nicht "
           "gelesen werden.";
  }
  void failedLoadsShowUnknownAndTheirReason() {
    QFETCH(QString, pfad);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, fehlerZeile);
    QFETCH(QString, text);
    // raw() sends the bytes as they are, which the broken bodies need.
    service.scriptNext("GET", pfad, fake::Response::raw(status, body, "application/json"));
    EinstellungenMac seite(*sitzung, umgebung());
    QSignalSpy aktualisiert(&seite, &EinstellungenMac::aktualisiert);
    seite.show();
    // Results of both requests are read after this one signal, so it must not come before both
    // have been answered.
    QVERIFY(aktualisiert.wait(5000));
    auto *zeile = seite.findChild<DesignText *>(fehlerZeile);
    QVERIFY(zeile);
    QVERIFY(zeile->isVisibleTo(&seite));
    QCOMPARE(zeile->text(), text);
    auto *schalter = seite.findChild<QCheckBox *>(QStringLiteral("selbstentnahmeSchalter"));
    auto *unbekannt = seite.findChild<DesignText *>(QStringLiteral("selbstentnahmeUnbekannt"));
    // Profile and setting fail apart from each other: the failure of one must leave what the other
    // loaded on the page.
    if (fehlerZeile == QStringLiteral("kontoFehler")) {
      QCOMPARE(seite.kontoWert(QStringLiteral("Kontoart")), QStringLiteral("–"));
      QVERIFY(schalter->isVisibleTo(&seite));
    } else {
      QCOMPARE(seite.kontoWert(QStringLiteral("Kontoart")), QStringLiteral("Firma"));
      // The switch is hidden here, because an unchecked one would look like a setting that is off.
      QVERIFY(!schalter->isVisibleTo(&seite));
      QVERIFY(unbekannt->isVisibleTo(&seite));
    }
    // The next good load clears the failure.
    seite.laden();
    // The same spy waits for the next signal, not for the one it has already recorded.
    QVERIFY(aktualisiert.wait(5000));
    QVERIFY(!zeile->isVisibleTo(&seite));
    QVERIFY(schalter->isVisibleTo(&seite));
    QVERIFY(!unbekannt->isVisibleTo(&seite));
  }

  void saveShowsTheServicesAnswer() {
    EinstellungenMac seite(*sitzung, umgebung());
    QSignalSpy aktualisiert(&seite, &EinstellungenMac::aktualisiert);
    seite.show();
    QVERIFY(aktualisiert.wait(5000));
    // The value from the service, used below as both the expected state and the scripted answer.
    const bool vorher = *seite.selbstentnahme();
    auto *schalter = seite.findChild<QCheckBox *>(QStringLiteral("selbstentnahmeSchalter"));
    // The service answers with the old value: the switch shows that, not the request.
    service.scriptNext(
        "PUT", QStringLiteral("/tools/v1/einstellungen"),
        fake::Response::json(
            200, QJsonObject{{QStringLiteral("einstellungen"),
                              QJsonObject{{QStringLiteral("selbstentnahme"), vorher}}}}));
    // A click asks for the opposite value, but the switch must not show it before the service has
    // answered.
    schalter->click();
    QCOMPARE(schalter->isChecked(), vorher); // unchanged until the answer
    QVERIFY(aktualisiert.wait(5000));
    QCOMPARE(schalter->isChecked(), vorher);
    // The request did carry the opposite value. Without this check a click that changes nothing
    // would pass the test too.
    QCOMPARE(service.receivedFor("PUT", QStringLiteral("/tools/v1/einstellungen"))
                 .last()
                 .json()
                 .value(QStringLiteral("selbstentnahme"))
                 .toBool(),
             !vorher);

    service.scriptNext("PUT", QStringLiteral("/tools/v1/einstellungen"),
                       fake::Response::error(401, QStringLiteral("nein")));
    schalter->click();
    // This failure comes from something the user did, so it opens a message, unlike a failed load.
    QTRY_VERIFY(seite.meldung().has_value());
    QCOMPARE(*seite.meldung(), (EinstellungenMac::Meldung{QStringLiteral("Nicht möglich"),
                                                          QStringLiteral("Nicht angemeldet.")}));
    // A 401 here is no expired sign-in.
    QCOMPARE(sitzung->zustand().art, Art::angemeldet);
    // Closing the window also clears the stored message, though perhaps not at once, hence the
    // wait.
    seite.meldungsFenster()->close();
    QTRY_VERIFY(!seite.meldung().has_value());
  }

  void passwordLinkAndHelp() {
    EinstellungenMac seite(*sitzung, umgebung());
    seite.passwortLinkSenden(); // no profile yet: nothing at all
    // Gives a request sent by mistake time to reach the service. Without the pause the empty log
    // would prove nothing.
    QTest::qWait(50);
    QVERIFY(service.receivedFor("POST", QStringLiteral("/api/forgot-password")).isEmpty());
    QVERIFY(!seite.meldung());
    QSignalSpy aktualisiert(&seite, &EinstellungenMac::aktualisiert);
    seite.show();
    QVERIFY(aktualisiert.wait(5000));
    // The profile is loaded now, so there is an address for the link.
    seite.passwortLinkSenden();
    QTRY_VERIFY(seite.meldung().has_value());
    QCOMPARE(seite.meldung()->titel, QStringLiteral("E-Mail versendet"));
    QCOMPARE(seite.meldung()->text,
             QStringLiteral("Wir haben einen Link zum Ändern deines Passworts an "
                            "demo@telmokar.example gesendet."));
    // Both buttons go through the function from umgebung(), so the links land in geoeffnet in the
    // order of the clicks.
    knopf<QAbstractButton>(seite, QStringLiteral("Support kontaktieren"))->click();
    knopf<QAbstractButton>(seite, QStringLiteral("Hilfe öffnen"))->click();
    QCOMPARE(geoeffnet.size(), 2);
    // Compared in encoded form so that the space in the subject has to appear as %20.
    QCOMPARE(geoeffnet.at(0).toString(QUrl::FullyEncoded),
             QStringLiteral("mailto:hilfe@telmokar.example?subject=TELMOKAR%20Tools"));
    QCOMPARE(geoeffnet.at(1), QUrl(QStringLiteral("https://telmokar.example")));
  }

  void versionText_data() {
    QTest::addColumn<std::optional<QString>>("kurz");
    QTest::addColumn<std::optional<QString>>("build");
    QTest::addColumn<QString>("text");
    QTest::newRow("both") << std::optional<QString>("1.0.0") << std::optional<QString>("7")
                          << "1.0.0 (7)";
    // A missing build leaves a dash in the brackets, so the text keeps its shape.
    QTest::newRow("no build") << std::optional<QString>("1.0.0") << std::optional<QString>()
                              << "1.0.0 (–)";
  }
  void versionText() {
    QFETCH(std::optional<QString>, kurz);
    QFETCH(std::optional<QString>, build);
    QFETCH(QString, text);
    QCOMPARE(EinstellungenMac::versionsText(kurz, build), text);
  }

  void signOutAsksFirst() {
    EinstellungenMac seite(*sitzung, umgebung());
    seite.show();
    // The click opens a question. Signing out starts with the second "Abmelden", the one in that
    // question.
    knopf<QAbstractButton>(seite, QStringLiteral("Abmelden"))->click();
    QMessageBox *frage = seite.abmeldenFrage();
    QVERIFY(frage);
    QCOMPARE(frage->text(), QStringLiteral("Von TELMOKAR abmelden?"));
    QSignalSpy zustand(sitzung.get(), &ToolsAnmeldung::zustandChanged);
    // The question's button is found by its text, so the test does not depend on the order of the
    // buttons.
    for (QAbstractButton *b : frage->buttons())
      if (b->text() == QStringLiteral("Abmelden")) b->click();
    QVERIFY(zustand.wait(5000));
    // Signed out without a reason, unlike after an expired sign-in, because the user asked for it.
    QCOMPARE(sitzung->zustand(), Zustand::abgemeldet());
    QCOMPARE(service.receivedFor("POST", QStringLiteral("/tools/v1/abmelden")).size(), 1);
  }

  // Account deletion

  void deletionTexts_data() {
    // No preview at all and an empty one are different cases: the first means "still being
    // checked", the second is an answer that names nothing.
    QTest::addColumn<std::optional<QJsonObject>>("preview");
    QTest::addColumn<QString>("umfang");
    QTest::addColumn<QString>("wort");
    QTest::addColumn<bool>("firma");
    QTest::newRow("not loaded") << std::optional<QJsonObject>()
                                << "Umfang der Löschung wird geprüft …"
                                << "LÖSCHEN" << false;
    // A missing scope is read as the smaller deletion, the personal access only, and a missing
    // name becomes "dein Konto".
    QTest::newRow("empty answer")
        << std::optional<QJsonObject>(QJsonObject{})
        << "Gelöscht wird nur dein persönlicher Zugang. Das Firmenkonto „dein Konto“ bleibt für "
           "die anderen Benutzer erhalten."
        << "LÖSCHEN" << false;
    // Just the exact word "account" stands for the whole company account. The name is still taken
    // from the preview.
    QTest::newRow("scope in capitals")
        << std::optional<QJsonObject>(vorschau({{"scope", "Account"}, {"account_name", "Bau AG"}}))
        << "Gelöscht wird nur dein persönlicher Zugang. Das Firmenkonto „Bau AG“ bleibt für die "
           "anderen Benutzer erhalten."
        << "LÖSCHEN" << false;
    // Each further member changes the text: one other user and the subscription add a sentence
    // each, retention_years sets the 6, and confirmation replaces the word to type.
    QTest::newRow("company, one user, subscription")
        << std::optional<QJsonObject>(vorschau({{"scope", "account"},
                                                {"account_name", "Bau AG"},
                                                {"other_active_users", 1},
                                                {"ends_subscription", true},
                                                {"retention_years", 6},
                                                {"confirmation", "WEG"}}))
        << "Gelöscht wird das gesamte Firmenkonto „Bau AG“ mit Dovid und Tools (Werkzeuge, Koffer, "
           "Ausgaben, Prüfungen, Fahrzeuge, Fahrten). 1 weitere Benutzer verlieren ihren Zugang. "
           "Das laufende Abonnement wird beendet. Gesetzlich aufzubewahrende Daten bleiben "
           "gesperrt bis zu 6 Jahre gespeichert."
        << "WEG" << true;
    // "6" is a text and not a number, so the text names 10 years instead. With no other users and
    // no subscription to end, those two sentences are left out.
    QTest::newRow("company, years as text, no users")
        << std::optional<QJsonObject>(vorschau({{"scope", "account"},
                                                {"account_name", "Bau AG"},
                                                {"other_active_users", 0},
                                                {"ends_subscription", false},
                                                {"retention_years", "6"}}))
        << "Gelöscht wird das gesamte Firmenkonto „Bau AG“ mit Dovid und Tools (Werkzeuge, Koffer, "
           "Ausgaben, Prüfungen, Fahrzeuge, Fahrten). Gesetzlich aufzubewahrende Daten bleiben "
           "gesperrt bis zu 10 Jahre gespeichert."
        << "LÖSCHEN" << true;
  }
  void deletionTexts() {
    QFETCH(std::optional<QJsonObject>, preview);
    QFETCH(QString, umfang);
    QFETCH(QString, wort);
    QFETCH(bool, firma);
    QCOMPARE(KontoLoeschenMac::umfangText(preview), umfang);
    QCOMPARE(KontoLoeschenMac::bestaetigungsWort(preview), wort);
    QCOMPARE(KontoLoeschenMac::istFirmenkonto(preview), firma);
  }

  void deletionNeedsTheWord_data() {
    QTest::addColumn<QString>("wort"); // the preview's word; empty: the preview names none
    QTest::addColumn<QString>("passwort");
    QTest::addColumn<QString>("getippt");
    QTest::addColumn<bool>("moeglich");
    // Capitals do not matter, and without a word from the service the default "LÖSCHEN" applies.
    QTest::newRow("lower case word") << ""
                                     << "geheim"
                                     << "löschen" << true;
    QTest::newRow("OE for Ö") << ""
                              << "geheim"
                              << "LOESCHEN" << false;
    // The typed word is not trimmed, so a blank at the end makes it wrong.
    QTest::newRow("trailing space") << ""
                                    << "geheim"
                                    << "LÖSCHEN " << false;
    // A password is taken as typed, and blanks may be part of it. Only an empty one is refused.
    QTest::newRow("password of spaces") << ""
                                        << "   "
                                        << "LÖSCHEN" << true;
    QTest::newRow("no password") << ""
                                 << ""
                                 << "LÖSCHEN" << false;
    QTest::newRow("service word in lower case, typed as sent") << "loeschen-1002"
                                                               << "geheim"
                                                               << "loeschen-1002" << true;
    // The service's word is compared without regard to capitals as well.
    QTest::newRow("service word in lower case, typed in capitals") << "loeschen-1002"
                                                                   << "geheim"
                                                                   << "LOESCHEN-1002" << true;
    QTest::newRow("service word, other account") << "loeschen-1002"
                                                 << "geheim"
                                                 << "loeschen-1003" << false;
  }
  void deletionNeedsTheWord() {
    QFETCH(QString, wort);
    QFETCH(QString, passwort);
    QFETCH(QString, getippt);
    QFETCH(bool, moeglich);
    QJsonObject vorschau;
    // An empty word leaves the member out, as in a preview that names none.
    if (!wort.isEmpty()) vorschau.insert(QStringLiteral("confirmation"), wort);
    QCOMPARE(KontoLoeschenMac::loeschenMoeglich(vorschau, passwort, getippt, false), moeglich);
    // Without a preview the user has not seen what will be deleted, so even right entries are not
    // enough.
    QVERIFY(!KontoLoeschenMac::loeschenMoeglich(std::nullopt, passwort, getippt, false));
    // With the last argument true, entries that would otherwise do must not allow the deletion.
    QVERIFY(!KontoLoeschenMac::loeschenMoeglich(vorschau, passwort, getippt, true));
  }

  // The owner's long scope text wraps whole and the fields keep their height; in a short window
  // the content scrolls.
  void deletionDialogShowsItsWholeScope_data() {
    QTest::addColumn<int>("fensterHoehe");
    // The two heights lie on either side of the 400 that the checks below use to tell a tall
    // window from a short one.
    QTest::newRow("tall window") << 900;
    QTest::newRow("short window") << 220;
  }
  void deletionDialogShowsItsWholeScope() {
    QFETCH(int, fensterHoehe);
    QWidget fenster;
    fenster.resize(900, fensterHoehe);
    fenster.show();
    KontoLoeschenMac dialog(*sitzung, &fenster);
    dialog.show();
    QTRY_VERIFY(dialog.vorschau().has_value());
    // The demo account is a company's, which gives the long scope text this test needs.
    QVERIFY(KontoLoeschenMac::istFirmenkonto(dialog.vorschau()));
    DesignText *hinweis = nullptr;
    // The label is found by its text, the one the dialog reports as its hint.
    for (DesignText *text : dialog.findChildren<DesignText *>())
      if (text->text() == dialog.hinweis().value_or(QString())) hinweis = text;
    QVERIFY(hinweis);
    QCOMPARE(hinweis->text(), KontoLoeschenMac::umfangText(dialog.vorschau()));
    // The layout may still change after the text is set. In the end the label has to be at least
    // as high as its text needs at that width, or the last lines would be cut off.
    QTRY_VERIFY(hinweis->height() >= hinweis->heightForWidth(hinweis->width()));
    // Makes sure that the text really wraps, to more than two lines. A short one would pass the
    // check above without testing anything.
    QVERIFY(hinweis->heightForWidth(hinweis->width()) > hinweis->fontMetrics().height() * 2);
    // In a short window the layout could squeeze the fields to gain room. Their height must stay
    // at the size hint.
    for (QLineEdit *feld : {dialog.passwortFeld(), dialog.bestaetigungFeld()})
      QCOMPARE(feld->height(), feld->sizeHint().height());
    auto *rolle = dialog.findChild<QScrollArea *>();
    QVERIFY(rolle);
    // A maximum above 0 means that there is something to scroll. That must be so in the short
    // window and not in the tall one.
    QCOMPARE(rolle->verticalScrollBar()->maximum() > 0, fensterHoehe < 400);
    if (fensterHoehe < 400) QVERIFY(dialog.height() <= fensterHoehe);
  }

  // First a wrong password, which must leave the session and the entries alone, then a deletion
  // whose dialog is gone before the answer comes.
  void deletionWrongPasswordThenSuccess() {
    KontoLoeschenMac dialog(*sitzung);
    dialog.show();
    QTRY_VERIFY(dialog.vorschau().has_value());
    QCOMPARE(dialog.speichernKnopf()->text(), QStringLiteral("Firmenkonto löschen …"));
    // The preview alone is not enough: the button waits for the password and the word.
    QVERIFY(!dialog.speichernKnopf()->isEnabled());
    QVERIFY(controlsWithoutName(&dialog).isEmpty());
    // What the deletion takes with it is heard, not only shown.
    QVERIFY(
        accessibleTextsContain(&dialog, QStringLiteral("Gelöscht wird das gesamte Firmenkonto")));
    const QString wort = KontoLoeschenMac::bestaetigungsWort(dialog.vorschau());
    dialog.passwortFeld()->setText(QStringLiteral("falsch"));
    // Lower case on purpose, since the button has to accept the word without regard to capitals.
    dialog.bestaetigungFeld()->setText(wort.toLower());
    QVERIFY(dialog.speichernKnopf()->isEnabled());
    dialog.speichernKnopf()->click();
    // The click asks once more before anything is deleted.
    QVERIFY(dialog.nachfrage());
    QCOMPARE(dialog.nachfrage()->text(), QStringLiteral("Firmenkonto endgültig löschen?"));
    // The question is closed unanswered, and the test calls loeschen() itself.
    dialog.nachfrage()->close();
    dialog.loeschen();
    QTRY_COMPARE(dialog.fehler(), QStringLiteral("Das Passwort ist nicht korrekt."));
    QCOMPARE(dialog.bestaetigungFeld()->text(), wort.toLower()); // entries kept
    // A wrong password here must not be taken for an expired sign-in.
    QCOMPARE(sitzung->zustand().art, Art::angemeldet);

    // The deletion goes on after the dialog closed and still signs the session out.
    dialog.passwortFeld()->setText(QStringLiteral("telmokar-demo"));
    QSignalSpy zustand(sitzung.get(), &ToolsAnmeldung::zustandChanged);
    // Created with new so that the test can delete the dialog while its request is still under
    // way.
    auto *fenster = new KontoLoeschenMac(*sitzung);
    fenster->show();
    QTRY_VERIFY(fenster->vorschau().has_value());
    fenster->passwortFeld()->setText(QStringLiteral("telmokar-demo"));
    fenster->bestaetigungFeld()->setText(wort);
    fenster->loeschen();
    // The event loop has not run since loeschen(), so the answer cannot have come yet. The rest
    // has to work without the dialog.
    delete fenster;
    QVERIFY(zustand.wait(5000));
    // The reason is kept in the session's state, where it outlives the dialog.
    QCOMPARE(sitzung->zustand(),
             Zustand::abgemeldet(QStringLiteral("Dein TELMOKAR-Konto wurde gelöscht.")));
    const auto gesendet = service.receivedFor("POST", QStringLiteral("/api/account/delete"));
    // The last request counts, since the try with the wrong password may have sent one too. It has
    // to carry the preview's word.
    QCOMPARE(gesendet.last().json().value(QStringLiteral("confirmation")).toString(), wort);
  }

  // Without a preview the dialog offers no way to delete anything: it shows the error, keeps the
  // password field hidden and the button locked.
  void deletionPreviewFailure() {
    service.scriptNext("GET", QStringLiteral("/api/account/deletion"),
                       fake::Response::error(401, QStringLiteral("nein")));
    KontoLoeschenMac dialog(*sitzung);
    dialog.show();
    QTRY_COMPARE(dialog.fehler(), QStringLiteral("Nicht angemeldet."));
    // The same text as before the preview has loaded, since the scope is still unknown.
    QCOMPARE(dialog.hinweis(), QStringLiteral("Umfang der Löschung wird geprüft …"));
    QVERIFY(!dialog.passwortFeld()->isVisible());
    QVERIFY(!dialog.speichernKnopf()->isEnabled());
    // A 401 for the preview does not sign the user out, unlike one for the dashboard.
    QCOMPARE(sitzung->zustand().art, Art::angemeldet);
  }
};

// The tests show real widgets, so they need the full QApplication that this macro creates.
QTEST_MAIN(ToolsFensterTest)
#include "tst_toolsfenster.moc"
