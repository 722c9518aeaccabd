// The monitoring page, its alerts, the management card and the beacon dialogs against the fake
// service; the nearby list hears a scripted advertisement source.
#include "accounts.h"
#include "designkit/buttons.h"
#include "designkit/emptystate.h"
#include "designkit/fieldmessage.h"
#include "fakeservice.h"
#include "routes.h"
#include "support/dialogfit.h"
#include "support/fakebeaconsource.h"
#include "support/keyringsession.h"
#include "tools/beaconmonitor/beaconbearbeitendialog.h"
#include "tools/beaconmonitor/beaconueberwachungliste.h"
#include "tools/beaconmonitor/beaconverwaltungkarte.h"
#include "tools/beaconmonitor/beaconzuordnendialog.h"
#include "tools/beaconmonitor/nahebeaconliste.h"
#include "tools/beaconmonitor/quittungdialog.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolssitzung.h"
#include "tools/client/werkzeugbildspeicher.h"
#include "tools/common/ladefehlerzeile.h"
#include "tools/sitzungsende.h"

#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using Zustand = ToolsAnmeldung::Zustand;

namespace {

// Lets rebuilt content appear (a layout shows new children a moment later) and old content go.
void auffrischen() {
  // processEvents() does not deliver DeferredDelete events posted from outside a running event
  // loop, so they are sent explicitly in a second step. Without it, findChildren() would still
  // return widgets already handed to deleteLater().
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Written in upper case on purpose: one test types the same UUID in lower case and expects this
// form back from the list.
const QString kUuid = QStringLiteral("B9407F30-F5F8-466E-AFF9-25556B57FE6D");

// `verwalten` fills the second right. With it the page shows the management card and the
// acknowledgement buttons; the other two rights stay granted in both variants.
ToolsKonto konto(bool verwalten) {
  ToolsKonto k;
  k.kontoID = 1001;
  k.benutzerID = 42;
  k.rechte = {true, verwalten, true};
  return k;
}

// Returns the first match whose accessible name equals `name` exactly, or nullptr. isVisibleTo()
// asks only whether something between the widget and `root` is hidden, so this also works while
// `root` itself has not been shown. T can be a widget class that callers need by its own type,
// such as a row of the nearby list.
template <typename T = QAbstractButton> T *knopf(QWidget &root, const QString &name) {
  auffrischen();
  for (T *w : root.findChildren<T *>())
    if (w->accessibleName() == name && w->isVisibleTo(&root)) return w;
  return nullptr;
}

// Compares only the beginning of the accessible name, so callers can leave off a changing tail
// such as an elapsed time. `root` itself is not searched, only its descendants.
bool hatText(QWidget &root, const QString &anfang) {
  auffrischen();
  for (QWidget *w : root.findChildren<QWidget *>())
    if (w->accessibleName().startsWith(anfang) && w->isVisibleTo(&root)) return true;
  return false;
}

// Counts requests since the last clearReceived(). The path is compared literally here, so a
// pattern such as the `\\d+` given to scriptNext() would find nothing.
int anfragen(const fake::Service &service, const QByteArray &methode, const QString &pfad) {
  int n = 0;
  for (const fake::Request &r : service.received())
    if (r.method == methode && r.path == pfad) ++n;
  return n;
}

} // namespace

// Each test runs against its own service and session, built in init() and dropped in cleanup();
// only the image store lasts for the whole run. Tests wait for the signals the widgets emit at the
// end of an operation. These also come after a failure, so a test has to check the outcome itself.
class BeaconSeiteTest : public QObject {
  Q_OBJECT

  std::unique_ptr<fake::Service> service;
  // Declared ahead of `sitzung`, which is constructed with it: members are destroyed in reverse
  // order, so the manager outlives the session.
  QNetworkAccessManager network;
  // Must stay ahead of `bildSpeicher`, whose cache path lies inside this directory, so that the
  // directory is removed only after the store is gone.
  QTemporaryDir bilder;
  std::unique_ptr<WerkzeugBildSpeicher> bildSpeicher;
  std::unique_ptr<ToolsAnmeldung> sitzung;
  // The token provider reads this member on each call instead of holding a copy, so the value
  // issued in init() takes effect for the running test.
  QString token;
  // The source created last, for tests that send advertisements or count stops. It does not own
  // the object and turns null once the source is destroyed.
  QPointer<FakeBeaconSource> quelle;

  // Each call of the factory builds a new fake source that is powered on from the start, gives it
  // the parent it was asked for and replaces `quelle`. A test that opens a second scanner must
  // therefore save the first pointer beforehand.
  MacBeaconScanner::SourceFactory scannerQuelle() {
    return [this](QObject *p) {
      quelle = new FakeBeaconSource(BeaconAdvertisementSource::State::poweredOn, p);
      return quelle.data();
    };
  }

  // Shows the page and waits for the end of its first load; nullptr means that no answer came
  // within 5 s. `geladen` is emitted after a failed load too, so a returned page is no proof that
  // data arrived.
  std::unique_ptr<BeaconUeberwachungListe> geladeneSeite() {
    auto seite = std::make_unique<BeaconUeberwachungListe>(*sitzung, scannerQuelle());
    QSignalSpy geladen(seite.get(), &BeaconUeberwachungListe::geladen);
    seite->show();
    if (!geladen.wait(5000)) return nullptr;
    return seite;
  }

  // The card keeps the pointer in its callback, so the counter must outlive the card; the tests
  // declare it first for that reason. The first load does not count as a change, which lets tests
  // expect exact numbers from 0 upwards. As with the page, a failed load still returns a card.
  std::unique_ptr<BeaconVerwaltungKarte> geladeneKarte(int *geaendert) {
    auto karte = std::make_unique<BeaconVerwaltungKarte>(
        *sitzung, [geaendert] { ++*geaendert; }, scannerQuelle());
    // The spy is attached before show(), because showing the card is what brings the load about.
    QSignalSpy geladen(karte.get(), &BeaconVerwaltungKarte::geladen);
    karte->show();
    if (!geladen.wait(5000)) return nullptr;
    return karte;
  }

private Q_SLOTS:
  void initTestCase() {
    // Redirects the standard locations to test directories, so the run leaves the user's own files
    // alone.
    QStandardPaths::setTestModeEnabled(true);
    TELMOKAR_REQUIRE_KEYRING_SESSION();
    QCoreApplication::setOrganizationName(QStringLiteral("TELMOKAR-Test"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_beaconseite"));
    bildSpeicher = std::make_unique<WerkzeugBildSpeicher>(bilder.filePath(QStringLiteral("cache")));
  }

  // The order matters: the demo data must exist before a token can be issued for its account, and
  // the service must be listening before its base URL is passed to the session. The session then
  // starts signed in with the right to manage; tests that need less replace the state themselves.
  void init() {
    service = std::make_unique<fake::Service>();
    fake::setUpDemo(*service);
    QVERIFY(service->listen());
    token =
        fake::issueToken(*service, QStringLiteral("demo@telmokar.example"), fake::TokenKind::Tools);
    ToolsSitzung::setTokenAnbieter([this]() -> std::optional<QString> { return token; });
    sitzung =
        std::make_unique<ToolsAnmeldung>(network, QUrl(service->baseUrl()), bildSpeicher.get());
    sitzung->setZustand(Zustand::angemeldet(konto(true)));
    // Registers the same token and account that the session uses, so tests can later ask whether a
    // 401 answer has ended this sign-in.
    sitzungsende::anlegen(*sitzung, token, konto(true).kontoID);
  }
  void cleanup() {
    // The session goes first, as it holds the URL of the service and must not outlast it.
    sitzung.reset();
    service.reset();
  }
  // The provider is static and its lambda captures `this`, so it is emptied before the test object
  // is destroyed.
  void cleanupTestCase() { ToolsSitzung::setTokenAnbieter({}); }

  void showsTheSeedWithCountsAndCard() {
    // Overrides the state from init(): the first half of this test runs without the right to
    // manage.
    sitzung->setZustand(Zustand::angemeldet(konto(false)));
    auto seite = std::make_unique<BeaconUeberwachungListe>(*sitzung, scannerQuelle());
    // Nothing is known before the answer: no count reads 0.
    QCOMPARE(seite->zusammenfassungText(),
             QStringLiteral("– Beacons · – aktuell · – nicht gesehen · – offene Meldungen"));
    // Checked before show(): the loading text and the dashes are the state the page is built with,
    // not something the first request brings.
    QVERIFY(hatText(*seite, QStringLiteral("Beacons werden geladen …")));
    QVERIFY(!seite->karte()); // no right to manage, also while loading
    QSignalSpy geladen(seite.get(), &BeaconUeberwachungListe::geladen);
    seite->show();
    QVERIFY(geladen.wait(5000));
    QCOMPARE(seite->zusammenfassungText(),
             QStringLiteral("5 Beacons · 1 aktuell · 2 nicht gesehen · 3 offene Meldungen"));
    // The expected text ends before the duration, which depends on when the test runs.
    QVERIFY(hatText(*seite, QStringLiteral("Messkoffer, Fahrzeug MU-TK 12 · fehlt seit ")));
    // The same button name is looked up again below once the right is there, so its absence here
    // is due to the right and not to a misspelt name.
    QVERIFY(!knopf(*seite, QStringLiteral("Quittieren: Beacon nicht mehr erreichbar")));
    // The right arrives: the card and the acknowledgement buttons follow.
    sitzung->setZustand(Zustand::angemeldet(konto(true)));
    // There is no wait here: the card has to exist as soon as setZustand() returns.
    QVERIFY(seite->karte());
    QVERIFY(knopf(*seite, QStringLiteral("Quittieren: Beacon nicht mehr erreichbar")));
    // Even with the right to manage, the alert about a case that has come back offers nothing to
    // acknowledge.
    QVERIFY(!knopf(*seite, QStringLiteral("Quittieren: Koffer wieder da: Elektro-Koffer A")));
  }

  void filtersAndSearches() {
    auto seite = geladeneSeite();
    QVERIFY(seite);
    // Counts the rows on screen: it takes the visible container, then those direct children whose
    // accessible name contains "Major". Frames are passed over, so they do not raise the count.
    const auto zeilen = [&seite] {
      int n = 0;
      // Rows of the previous filter may still be waiting for deletion and would be counted without
      // this.
      auffrischen();
      QWidget *box = nullptr;
      for (QWidget *w : seite->findChildren<QWidget *>(QStringLiteral("beacon-zeilen")))
        if (w->isVisibleTo(seite.get())) box = w;
      for (QWidget *w : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!qobject_cast<QFrame *>(w) && w->accessibleName().contains(QStringLiteral("Major")))
          ++n;
      return n;
    };
    QCOMPARE(zeilen(), 5);
    auffrischen();
    for (QAbstractButton *chip :
         seite->findChildren<QAbstractButton *>(QStringLiteral("filter-auffaellige")))
      if (chip->isVisibleTo(seite.get())) chip->click();
    // Of the seed's 5 beacons 1 is current, so 4 remain as conspicuous.
    QCOMPARE(zeilen(), 4);
    // Surrounding spaces and letter case must not matter: "  messkoffer " finds "Messkoffer". The
    // chip stays active, so the search narrows the 4 rows further instead of starting again from
    // 5.
    seite->setSuche(QStringLiteral("  messkoffer "));
    QCOMPARE(zeilen(), 1);
    seite->setSuche(QStringLiteral("Elektro"));
    QCOMPARE(zeilen(), 0); // current, so not conspicuous
    QVERIFY(hatText(*seite, QStringLiteral("Keine Beacons in dieser Auswahl.")));
  }

  void failedLoads() {
    // A first load that fails offers "Erneut laden".
    service->scriptNext("GET", QStringLiteral("/tools/v1/beacons/ueberwachung"),
                        fake::Response::error(500, QStringLiteral("kaputt")));
    auto seite = std::make_unique<BeaconUeberwachungListe>(*sitzung, scannerQuelle());
    // One spy serves all the loads below: each wait() returns at the next emission, whether that
    // load succeeded or failed.
    QSignalSpy geladen(seite.get(), &BeaconUeberwachungListe::geladen);
    seite->show();
    QVERIFY(geladen.wait(5000));
    QCOMPARE(seite->zustand().text, QStringLiteral("Serverfehler (500)."));
    QCOMPARE(seite->zusammenfassungText(),
             QStringLiteral("– Beacons · – aktuell · – nicht gesehen · – offene Meldungen"));
    auto *leer = seite->findChild<TelmokarEmptyState *>();
    QVERIFY(leer && leer->button());
    // A scripted answer is used up by one request, so this retry reaches the seed data again.
    leer->button()->click();
    QVERIFY(geladen.wait(5000));
    QVERIFY(seite->daten());

    // A reload that fails keeps the data on screen without an error.
    service->scriptNext("GET", QStringLiteral("/tools/v1/beacons/ueberwachung"),
                        fake::Response::raw(200, R"({"beacons":[]})", "application/json"));
    seite->laden();
    QVERIFY(geladen.wait(5000));
    // The body is valid JSON with status 200, but it holds nothing except "beacons". It has to be
    // refused as unreadable; taking it as an empty list would wipe the 5 beacons on screen.
    QCOMPARE(seite->zustand().text,
             QStringLiteral("Die Antwort des Servers konnte nicht gelesen werden."));
    QCOMPARE(seite->daten()->beacons.size(), 5);
    QVERIFY(!seite->findChild<TelmokarEmptyState *>() ||
            seite->findChild<TelmokarEmptyState *>()->isHidden());

    // An expired sign-in ends the tools session and shows nothing here.
    service->scriptNext("GET", QStringLiteral("/tools/v1/beacons/ueberwachung"),
                        fake::Response::error(401, QStringLiteral("abgelaufen")));
    seite->laden();
    QVERIFY(geladen.wait(5000));
    // The 401 counts for the whole session, so the test asks the sign-in state here and not the
    // page.
    QVERIFY(sitzungsende::abgelaufen(*sitzung));
  }

  // Two loads overlap and the older answer arrives last: the newer one stays.
  void newestLoadWins() {
    // The page has finished its first load at this point, so the two loads below are the only ones
    // competing.
    auto seite = geladeneSeite();
    QVERIFY(seite);
    // This answer carries the keys missing from the short body in failedLoads(). If it were
    // applied, the list would shrink from 5 beacons to 0, which makes a wrong winner visible.
    fake::Response langsam = fake::Response::raw(
        200,
        R"({"beacons":[],"ohne_beacon":{"werkzeuge":9,"koffer":9},"meldungen":[],"vermisste_koffer":[]})",
        "application/json");
    // Long enough for the second request, which is answered from the seed without this delay, to
    // finish first.
    langsam.delayMs = 600;
    service->scriptNext("GET", QStringLiteral("/tools/v1/beacons/ueberwachung"), langsam);
    QSignalSpy geladen(seite.get(), &BeaconUeberwachungListe::geladen);
    // The scripted answer goes to the first request; the second one gets the seed data.
    seite->laden();
    seite->laden();
    QVERIFY(geladen.wait(5000));
    // 900 ms is longer than the delay of 600 ms, so the old answer has come in by the time the
    // size is compared.
    QTest::qWait(900);
    QCOMPARE(seite->daten()->beacons.size(), 5);
  }

  void acknowledgesWithANote() {
    auto seite = geladeneSeite();
    QVERIFY(seite);
    knopf(*seite, QStringLiteral("Quittieren: Koffer zurückgelassen: Messkoffer"))->click();
    // A QPointer turns null when the dialog is destroyed; that is how this and later tests see
    // that a dialog is not just hidden but gone.
    QPointer<QuittungDialog> dialog = seite->quittungDialog();
    QVERIFY(dialog);
    // Both sides of the limit: 501 characters block the button, exactly 500 are accepted.
    dialog->notizFeld()->setPlainText(QString(501, QLatin1Char('x')));
    QVERIFY(!dialog->quittierenKnopf()->isEnabled());
    dialog->notizFeld()->setPlainText(QString(500, QLatin1Char('x')));
    QVERIFY(dialog->quittierenKnopf()->isEnabled());
    // The leading spaces, the trailing space and the line break must be missing from the note that
    // is sent; the request body is compared below.
    dialog->notizFeld()->setPlainText(QStringLiteral("  Im Lager gefunden \n"));
    QSignalSpy fertig(seite.get(), &BeaconUeberwachungListe::quittungBeendet);
    dialog->quittierenKnopf()->click();
    // Checked right after the click, before any event is processed, so the page must mark itself
    // busy synchronously.
    QVERIFY(seite->arbeitet());
    QVERIFY(fertig.wait(5000));
    QTRY_VERIFY(!dialog);
    // The acknowledgement is the second-last request, because one more request follows it before
    // this point.
    QCOMPARE(service->received().at(service->received().size() - 2).json(),
             (QJsonObject{{QStringLiteral("notiz"), QStringLiteral("Im Lager gefunden")}}));
    // Only the open alerts change, from 3 to 2; the beacon counts stay as they were.
    QCOMPARE(seite->zusammenfassungText(),
             QStringLiteral("5 Beacons · 1 aktuell · 2 nicht gesehen · 2 offene Meldungen"));
    // The acknowledged alert stays listed, now with something after its name, and loses only its
    // button.
    QVERIFY(hatText(*seite, QStringLiteral("Koffer zurückgelassen: Messkoffer, ")));
    QVERIFY(!knopf(*seite, QStringLiteral("Quittieren: Koffer zurückgelassen: Messkoffer")));
    QVERIFY(!seite->arbeitet());
  }

  void refusedAcknowledgement_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("meldung"); // empty: signed out, no alert
    // The service sends "Schon erledigt." with each of these codes. For 403 the page must use its
    // own wording instead, while for 409 it shows the text of the service.
    QTest::newRow("403") << 403 << "Dafür fehlt Ihnen die Berechtigung.";
    QTest::newRow("409") << 409 << "Schon erledigt.";
    QTest::newRow("401") << 401 << QString();
  }
  void refusedAcknowledgement() {
    QFETCH(int, status);
    QFETCH(QString, meldung);
    auto seite = geladeneSeite();
    QVERIFY(seite);
    // The path ties the button to alert 3: if it acknowledged another one, the scripted refusal
    // would not be used.
    service->scriptNext("POST", QStringLiteral("/tools/v1/beacons/meldungen/3/quittieren"),
                        fake::Response::error(status, QStringLiteral("Schon erledigt.")));
    knopf(*seite, QStringLiteral("Quittieren: Beacon nicht mehr erreichbar"))->click();
    QPointer<QuittungDialog> dialog = seite->quittungDialog();
    QSignalSpy fertig(seite.get(), &BeaconUeberwachungListe::quittungBeendet);
    dialog->quittierenKnopf()->click();
    QVERIFY(fertig.wait(5000));
    // The dialog closes on a refusal as well; the reason then appears in a message box that
    // belongs to the page.
    QTRY_VERIFY(!dialog);
    if (meldung.isEmpty()) {
      QVERIFY(!seite->meldungsFenster());
      QVERIFY(sitzungsende::abgelaufen(*sitzung));
      return;
    }
    QCOMPARE(seite->meldung(), std::optional<QString>(meldung));
    QVERIFY(seite->meldungsFenster());
    QCOMPARE(seite->meldungsFenster()->informativeText(), meldung);
    // Closing the box must also clear the stored message, or meldung() would keep returning it.
    seite->meldungsFenster()->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(!seite->meldung());
  }

  // The widest row, "Bearbeiten", "Zuordnen", "Deaktivieren" and the trash, fits its column.
  void rowActionsFitTheirColumn() {
    int geaendert = 0;
    auto karte = geladeneKarte(&geaendert);
    QVERIFY(karte);
    // A fixed size keeps the measurements below independent of the size the card would open with.
    karte->resize(1400, 800);
    auffrischen();
    // Counts the rows measured. Without the check at the end, the test would pass even if no row
    // with "Deaktivieren" were found.
    int geprueft = 0;
    for (QAbstractButton *b : karte->findChildren<QAbstractButton *>()) {
      if (b->text() != QStringLiteral("Deaktivieren") || !b->isVisibleTo(karte.get())) continue;
      QWidget *spalte = b->parentWidget();
      QCOMPARE(spalte->width(), 250);
      // Collected only for the failure message, to show which button takes up the room.
      QStringList breiten;
      for (QWidget *w : spalte->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        breiten << QString::number(w->sizeHint().width());
      // Three conditions together: the layout's minimum fits the column, the button is not
      // squeezed below its size hint, and its right edge lies inside. QRect::right() is the last
      // pixel covered, so in a column of 250 it may be 249 at most.
      QVERIFY2(spalte->layout()->minimumSize().width() <= spalte->width(),
               qPrintable(breiten.join(QLatin1Char(' '))));
      QVERIFY(b->width() >= b->sizeHint().width());
      QVERIFY(b->geometry().right() < spalte->width());
      ++geprueft;
    }
    QVERIFY(geprueft > 0);
  }

  void cardReleasesThenReportsTheChange() {
    int geaendert = 0;
    auto karte = geladeneKarte(&geaendert);
    QVERIFY(karte);
    // The management list holds 6 beacons where the monitoring page counts 5, so the two numbers
    // cannot be swapped between tests.
    QCOMPARE(karte->beacons().size(), 6);
    // Drops the requests of the first load, so first() and last() below refer to the release
    // alone.
    service->clearReceived();
    QSignalSpy fertig(karte.get(), &BeaconVerwaltungKarte::aktionBeendet);
    knopf(*karte, QStringLiteral("Zuordnung von „Koffer A“ lösen"))->click();
    QVERIFY(fertig.wait(5000));
    // Releasing is a PUT with an explicit null for "art", followed by a reload of the management
    // list. The owner of the card is told exactly once.
    QCOMPARE(service->received().first().method, QByteArray("PUT"));
    QCOMPARE(service->received().first().json(),
             (QJsonObject{{QStringLiteral("art"), QJsonValue::Null}}));
    QCOMPARE(service->received().last().path, QStringLiteral("/tools/v1/beacons/verwaltung"));
    QCOMPARE(geaendert, 1);
    QVERIFY(!karte->beacons().first().zuordnung);
  }

  void cardShowsRefusals() {
    int geaendert = 0;
    auto karte = geladeneKarte(&geaendert);
    QVERIFY(karte);
    QSignalSpy fertig(karte.get(), &BeaconVerwaltungKarte::aktionBeendet);
    // Nothing is scripted here: "Koffer A" is still assigned in the seed, and the service itself
    // refuses to delete it.
    karte->loeschenFragen(karte->beacons().first());
    QVERIFY(karte->loeschenFrage());
    QCOMPARE(karte->loeschenFrage()->text(), QStringLiteral("Beacon „Koffer A“ löschen?"));
    // The button is found by its text, so renaming it means that nothing is clicked and the wait
    // below runs out.
    for (QAbstractButton *b : karte->loeschenFrage()->buttons())
      if (b->text() == QStringLiteral("Endgültig löschen")) b->click();
    QVERIFY(fertig.wait(5000));
    QCOMPARE(karte->meldung(), std::optional<QString>("Der Beacon ist noch zugeordnet."));
    QCOMPARE(karte->beacons().size(), 6);
    // Nothing changed on the service, so the callback must not run.
    QCOMPARE(geaendert, 0);
  }

  // A first load that fails is no empty account: the card names the failure with its reason and
  // "Erneut laden", its counter reads "–"; once a list has come, a later failure keeps it.
  void cardFirstLoadFails_data() {
    // Three ways to fail: an error status, cut-off JSON and an empty body. The last two come with
    // status 200, so checking the status alone would not catch them.
    QTest::addColumn<fake::Response>("antwort");
    QTest::newRow("500") << fake::Response::error(500, QStringLiteral("kaputt"));
    QTest::newRow("malformed") << fake::Response::raw(200, "{\"beacons\": [", "application/json");
    QTest::newRow("empty body") << fake::Response::raw(200, "", "application/json");
  }
  void cardFirstLoadFails() {
    QFETCH(fake::Response, antwort);
    const QString pfad = QStringLiteral("/tools/v1/beacons/verwaltung");
    // Must be scripted before the card is created, since geladeneKarte() already performs the
    // first load.
    service->scriptNext("GET", pfad, antwort);
    int geaendert = 0;
    auto karte = geladeneKarte(&geaendert);
    QVERIFY(karte);
    QVERIFY(karte->meldung());
    QCOMPARE(karte->ladeFehler(), karte->meldung());
    QVERIFY(!karte->laedt());
    // The text for an empty account would be a false statement here, because nothing is known
    // about the list.
    QVERIFY(!hatText(*karte, QStringLiteral("Noch keine Beacons erfasst.")));
    QVERIFY(hatText(*karte, QStringLiteral("Beacons verwalten, –")));
    auto *fehler = karte->findChild<TelmokarEmptyState *>(QStringLiteral("beaconLadeFehler"));
    QVERIFY(fehler && fehler->isVisibleTo(karte.get()));
    QCOMPARE(fehler->accessibleName(), QStringLiteral("Beacons nicht verfügbar"));
    QCOMPARE(fehler->accessibleDescription(), *karte->meldung());

    QSignalSpy geladen(karte.get(), &BeaconVerwaltungKarte::geladen);
    fehler->button()->click();
    QVERIFY(geladen.wait(5000));
    QCOMPARE(karte->beacons().size(), 6);
    QVERIFY(hatText(*karte, QStringLiteral("Beacons verwalten, 6")));
    // hatText() has just flushed the pending deletions, so a widget that was only marked for
    // deletion no longer turns up here.
    QVERIFY(!karte->findChild<TelmokarEmptyState *>(QStringLiteral("beaconLadeFehler")));

    service->scriptNext("GET", pfad, antwort);
    karte->laden();
    QVERIFY(geladen.wait(5000));
    QCOMPARE(karte->beacons().size(), 6);
    // The same answer as before, but now a list exists: ladeFehler() stays empty and the 6 beacons
    // remain.
    QCOMPARE(karte->ladeFehler(), std::nullopt);
    QVERIFY(hatText(*karte, QStringLiteral("Beacons verwalten, 6")));
  }

  // Typed by hand, a value that does not read is refused beside its field, in red, and the
  // disabled button's reason stands there on screen.
  void manualValuesSayWhyBesideTheField_data() {
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QString>("major");
    QTest::addColumn<QString>("minor");
    QTest::addColumn<QString>("feld");
    QTest::addColumn<QString>("meldung");
    // Each row spoils exactly one value, so the message can only belong to the field named in
    // "feld". 65536 is the first number above the permitted range.
    QTest::newRow("major with a letter")
        << kUuid << QStringLiteral("12a") << QStringLiteral("3") << QStringLiteral("major")
        << QStringLiteral("Major muss eine ganze Zahl von 0 bis 65535 sein.");
    QTest::newRow("negative minor")
        << kUuid << QStringLiteral("12") << QStringLiteral("-1") << QStringLiteral("minor")
        << QStringLiteral("Minor muss eine ganze Zahl von 0 bis 65535 sein.");
    QTest::newRow("minor too large")
        << kUuid << QStringLiteral("12") << QStringLiteral("65536") << QStringLiteral("minor")
        << QStringLiteral("Minor muss eine ganze Zahl von 0 bis 65535 sein.");
    QTest::newRow("uuid too short")
        << QStringLiteral("1234") << QStringLiteral("12") << QStringLiteral("3")
        << QStringLiteral("uuid")
        << QStringLiteral("Die UUID hat die Form XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX (Ziffern und "
                          "A–F).");
  }
  void manualValuesSayWhyBesideTheField() {
    QFETCH(QString, uuid);
    QFETCH(QString, major);
    QFETCH(QString, minor);
    QFETCH(QString, feld);
    QFETCH(QString, meldung);
    int geaendert = 0;
    auto karte = geladeneKarte(&geaendert);
    QVERIFY(karte);
    karte->findChild<QAbstractButton *>(QStringLiteral("beacon-hinzufuegen"))->click();
    QPointer<BeaconBearbeitenDialog> dialog = karte->bearbeitenDialog();
    QVERIFY(dialog);
    // Opens the form for typed values without a beacon having been heard.
    dialog->setManuell(true);
    // Nothing typed yet: the first field still needed says so, in grey.
    QVERIFY(dialog->meldung(dialog->bezeichnungFeld())->isVisible());
    // An untouched field gets a hint, not an error; the error tone is kept for input that cannot
    // be read.
    QCOMPARE(dialog->meldung(dialog->bezeichnungFeld())->tone(), FieldMessage::Tone::hint);
    dialog->bezeichnungFeld()->setText(QStringLiteral("Koffer Nord"));
    dialog->uuidFeld()->setText(uuid);
    dialog->majorFeld()->setText(major);
    dialog->minorFeld()->setText(minor);
    QVERIFY(!dialog->speichernKnopf()->isEnabled());
    // Any name other than "major" or "minor" means the UUID field.
    QLineEdit *ziel = feld == QLatin1String("major")   ? dialog->majorFeld()
                      : feld == QLatin1String("minor") ? dialog->minorFeld()
                                                       : dialog->uuidFeld();
    FieldMessage *zeile = dialog->meldung(ziel);
    QVERIFY(zeile && zeile->isVisible());
    QCOMPARE(zeile->text(), meldung);
    QCOMPARE(zeile->tone(), FieldMessage::Tone::error);
    // The same text goes into the accessible description, so a screen reader gives the reason too.
    QCOMPARE(ziel->accessibleDescription(), meldung);
    // The other fields are already valid, so correcting this one is enough to enable the button.
    // No target has been chosen, which means a beacon can be saved without an assignment.
    ziel->setText(feld == QLatin1String("uuid") ? kUuid : QStringLiteral("7"));
    QVERIFY(dialog->speichernKnopf()->isEnabled());
    QVERIFY(!zeile->isVisible());
    dialog->close();
  }

  // The tools for the target picker fail to load: the picker says so beside it, and its retry
  // fills it.
  void failedTargetListSaysSoAndRetries() {
    int geaendert = 0;
    auto karte = geladeneKarte(&geaendert);
    QVERIFY(karte);
    // Scripted before the click, because the dialog requests its targets on opening.
    service->scriptNext("GET", QStringLiteral("/tools/v1/werkzeuge"),
                        fake::Response::error(500, QStringLiteral("kaputt")));
    karte->findChild<QAbstractButton *>(QStringLiteral("beacon-hinzufuegen"))->click();
    QPointer<BeaconBearbeitenDialog> dialog = karte->bearbeitenDialog();
    QVERIFY(dialog);
    // Attaching the spy after the click is early enough: the answers need the event loop, which
    // does not run until wait().
    QSignalSpy ziele(dialog.data(), &BeaconBearbeitenDialog::zieleGeladen);
    QVERIFY(ziele.wait(5000));
    dialog->setManuell(true);
    dialog->setZielArt(QStringLiteral("werkzeug"));
    QVERIFY(dialog->zielFehler()->isVisible());
    // The message consists of a fixed sentence naming the list and the reason for the failure.
    QCOMPARE(dialog->zielFehler()->text(),
             QStringLiteral("Die Werkzeuge konnten nicht geladen werden. Serverfehler (500)."));
    // The cases loaded: their picker says nothing of the failure.
    dialog->setZielArt(QStringLiteral("koffer"));
    QVERIFY(!dialog->zielFehler()->isVisible());
    dialog->setZielArt(QStringLiteral("werkzeug"));
    dialog->zielFehler()->erneutKnopf()->click();
    // `zieleGeladen` also came after the failed load, so only the checks that follow prove that
    // the retry worked.
    QVERIFY(ziele.wait(5000));
    QVERIFY(!dialog->zielFehler()->isVisible());
    // The first entry is the prompt "Bitte wählen …", so a filled picker has more than one.
    QVERIFY(dialog->zielAuswahl()->count() > 1);
    dialog->close();
  }

  // A beacon heard nearby is taken over, added and assigned; the assignment fails once, and
  // the retry assigns without adding the beacon again.
  void addsFromNearbyAndRetriesOnlyTheAssignment() {
    int geaendert = 0;
    auto karte = geladeneKarte(&geaendert);
    QVERIFY(karte);
    karte->findChild<QAbstractButton *>(QStringLiteral("beacon-hinzufuegen"))->click();
    QPointer<BeaconBearbeitenDialog> dialog = karte->bearbeitenDialog();
    QVERIFY(dialog);
    QSignalSpy ziele2(dialog.data(), &BeaconBearbeitenDialog::zieleGeladen);
    QVERIFY(ziele2.wait(5000));
    // Scanning starts by itself when the dialog opens, and the form stays hidden until a beacon is
    // chosen.
    QVERIFY(dialog->scanner().isScanning());
    QVERIFY(!dialog->formularSichtbar());

    // Major 100, minor 1 is the identity of "Koffer A" in the seed, so its row must be disabled
    // and name it. 7 and 3 are unknown there and can be chosen.
    quelle->send(QStringLiteral("aa"), FakeBeaconSource::frame(kUuid, 100, 1), -50);
    quelle->send(QStringLiteral("bb"), FakeBeaconSource::frame(kUuid, 7, 3), -60);
    auto *erfasst = knopf<NaheBeaconZeile>(
        *dialog, QStringLiteral("Major 100 · Minor 1, ") + kUuid +
                     QStringLiteral(", -50 dBm · Stark, bereits erfasst: Koffer A"));
    QVERIFY(erfasst && !erfasst->isEnabled());
    auto *neu = knopf<NaheBeaconZeile>(*dialog, QStringLiteral("Major 7 · Minor 3, ") + kUuid +
                                                    QStringLiteral(", -60 dBm · Stark"));
    QVERIFY(neu && neu->isEnabled());
    neu->click();
    QVERIFY(dialog->formularSichtbar());
    // The suggested name is built from the two numbers: major 7 and minor 3 give "Beacon 7-3".
    QCOMPARE(dialog->bezeichnungFeld()->text(), QStringLiteral("Beacon 7-3"));
    QCOMPARE(dialog->gewaehlt(), std::optional<QString>(kUuid + QStringLiteral("-7-3")));

    dialog->setZielArt(QStringLiteral("werkzeug"));
    QCOMPARE(dialog->speichernKnopf()->text(), QStringLiteral("Hinzufügen und zuordnen"));
    // With a kind chosen, a target is required as well; the picker still stands on its prompt.
    QVERIFY(!dialog->speichernKnopf()->isEnabled());
    QStringList angeboten;
    for (int i = 0; i < dialog->zielAuswahl()->count(); ++i)
      angeboten << dialog->zielAuswahl()->itemText(i);
    QCOMPARE(angeboten, (QStringList{"Bitte wählen …", "Akku-Bohrschrauber",
                                     "Drehmomentschlüssel 40–200 Nm", "Winkelschleifer 125 mm"}));
    dialog->zielAuswahl()->setCurrentIndex(1);
    QVERIFY(dialog->speichernKnopf()->isEnabled());

    // Lets the count of POST requests below start at 0.
    service->clearReceived();
    // The id of the new beacon is not known in advance, so the path is given as a pattern.
    service->scriptNext("PUT", QStringLiteral("/tools/v1/beacons/\\d+/zuordnung"),
                        fake::Response::error(409, QStringLiteral("Gerade vergeben.")));
    QSignalSpy beendet(dialog.data(), &BeaconBearbeitenDialog::speichernBeendet);
    dialog->speichernKnopf()->click();
    QVERIFY(beendet.wait(5000));
    QCOMPARE(dialog->fehler(), std::optional<QString>("Gerade vergeben."));
    // The POST went through and only the assignment failed. The dialog stays open with the reason,
    // and the card is not told of a change yet.
    QCOMPARE(geaendert, 0);
    QVERIFY(dialog->isVisible());
    QCOMPARE(anfragen(*service, "POST", QStringLiteral("/tools/v1/beacons")), 1);

    dialog->speichernKnopf()->click();
    QTRY_VERIFY(!dialog);
    // Still 1: the second attempt sent only the assignment. Another POST would try to add the same
    // beacon again.
    QCOMPARE(anfragen(*service, "POST", QStringLiteral("/tools/v1/beacons")), 1);
    QTRY_COMPARE(geaendert, 1);
    // The 6 beacons of the seed and the new one.
    QCOMPARE(karte->beacons().size(), 7);
    QCOMPARE(karte->beacons().last().zuordnung->name, std::optional<QString>("Akku-Bohrschrauber"));
  }

  void cancelAfterAFailedAssignmentStillListsTheBeacon() {
    int geaendert = 0;
    auto karte = geladeneKarte(&geaendert);
    QVERIFY(karte);
    karte->hinzufuegen();
    QPointer<BeaconBearbeitenDialog> dialog = karte->bearbeitenDialog();
    QSignalSpy ziele(dialog.data(), &BeaconBearbeitenDialog::zieleGeladen);
    QVERIFY(ziele.wait(5000));
    dialog->setManuell(true);
    // Lower case is accepted, and the list must show the upper-case form afterwards, as compared
    // at the end.
    dialog->uuidFeld()->setText(QStringLiteral("b9407f30-f5f8-466e-aff9-25556b57fe6d"));
    dialog->majorFeld()->setText(QStringLiteral("7"));
    dialog->minorFeld()->setText(QStringLiteral("65536"));
    dialog->bezeichnungFeld()->setText(QStringLiteral("Neu"));
    QVERIFY(!dialog->speichernKnopf()->isEnabled());
    // Spaces around the number are ignored: " 9 " is stored as 9.
    dialog->minorFeld()->setText(QStringLiteral(" 9 "));
    dialog->setZielArt(QStringLiteral("werkzeug"));
    dialog->zielAuswahl()->setCurrentIndex(1);
    service->scriptNext("PUT", QStringLiteral("/tools/v1/beacons/\\d+/zuordnung"),
                        fake::Response::error(409, QStringLiteral("Gerade vergeben.")));
    QSignalSpy beendet(dialog.data(), &BeaconBearbeitenDialog::speichernBeendet);
    dialog->speichernKnopf()->click();
    QVERIFY(beendet.wait(5000));
    // Attached before cancelling, so the wait below can only end with the reload that cancelling
    // causes. The beacon already exists on the service at that point, and without the reload the
    // card would go on showing 6.
    QSignalSpy geladen(karte.get(), &BeaconVerwaltungKarte::geladen);
    dialog->abbrechenKnopf()->click();
    QVERIFY(geladen.wait(5000));
    QCOMPARE(karte->beacons().size(), 7);
    QCOMPARE(karte->beacons().last().uuid, kUuid);
    QCOMPARE(karte->beacons().last().minor, 9);
  }

  void editSendsAllFourKeys() {
    int geaendert = 0;
    auto karte = geladeneKarte(&geaendert);
    QVERIFY(karte);
    // The second beacon of the seed: id 2, "Reserve", major 100 and minor 2.
    karte->bearbeiten(karte->beacons().at(1));
    QPointer<BeaconBearbeitenDialog> dialog = karte->bearbeitenDialog();
    // Editing goes straight to the form and has no nearby list, since the beacon is already known.
    QVERIFY(!dialog->istNeu() && dialog->formularSichtbar() && !dialog->naheListe());
    QCOMPARE(dialog->speichernKnopf()->text(), QStringLiteral("Speichern"));
    service->clearReceived();
    // Saved without touching a field: the request must still carry all four values, not just the
    // changed ones.
    dialog->speichernKnopf()->click();
    QTRY_VERIFY(!dialog);
    QCOMPARE(service->received().first().method, QByteArray("PATCH"));
    QCOMPARE(service->received().first().path, QStringLiteral("/tools/v1/beacons/2"));
    QCOMPARE(
        service->received().first().json(),
        (QJsonObject{{"uuid", kUuid}, {"major", 100}, {"minor", 2}, {"bezeichnung", "Reserve"}}));
    QTRY_COMPARE(geaendert, 1);
  }

  void editShowsRefusalAndExpiry() {
    int geaendert = 0;
    auto karte = geladeneKarte(&geaendert);
    QVERIFY(karte);
    karte->bearbeiten(karte->beacons().at(1));
    QPointer<BeaconBearbeitenDialog> dialog = karte->bearbeitenDialog();
    // Major stays 100, so the pair becomes 100 and 1, which is taken. The service refuses it
    // without a script.
    dialog->minorFeld()->setText(QStringLiteral("1")); // the identity of "Koffer A"
    QSignalSpy beendet(dialog.data(), &BeaconBearbeitenDialog::speichernBeendet);
    dialog->speichernKnopf()->click();
    QVERIFY(beendet.wait(5000));
    QCOMPARE(dialog->fehler(), std::optional<QString>("Dieser Beacon ist bereits erfasst."));
    // A refusal leaves the dialog usable, so the user can correct the value and save again.
    QVERIFY(dialog->speichernKnopf()->isEnabled());
    service->scriptNext("PATCH", QStringLiteral("/tools/v1/beacons/2"),
                        fake::Response::error(401, QStringLiteral("abgelaufen")));
    dialog->speichernKnopf()->click();
    QVERIFY(beendet.wait(5000));
    QVERIFY(sitzungsende::abgelaufen(*sitzung));
    QVERIFY(dialog->speichernKnopf()->isEnabled()); // `speichert` is cleared
    QCOMPARE(geaendert, 0);
  }

  void assignsOnlyFreeTargets() {
    int geaendert = 0;
    auto karte = geladeneKarte(&geaendert);
    QVERIFY(karte);
    karte->zuordnen(karte->beacons().last()); // "Ersatz 2", not assigned
    QPointer<BeaconZuordnenDialog> dialog = karte->zuordnenDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("„Ersatz 2“ zuordnen"));
    QSignalSpy ziele(dialog.data(), &BeaconZuordnenDialog::zieleGeladen);
    QVERIFY(ziele.wait(5000));
    QStringList angeboten;
    for (const Werkzeug &w : dialog->werkzeuge())
      angeboten << w.name;
    // Only tools without a beacon are offered.
    QCOMPARE(angeboten, (QStringList{"Akku-Bohrschrauber", "Drehmomentschlüssel 40–200 Nm",
                                     "Winkelschleifer 125 mm"}));
    QVERIFY(dialog->koffer().isEmpty()); // both active cases carry a beacon
    // Index 0 is the prompt, so index 2 is the second tool, "Drehmomentschlüssel 40–200 Nm".
    dialog->zielAuswahl()->setCurrentIndex(2);
    QVERIFY(dialog->speichernKnopf()->isEnabled());
    dialog->setArt(QStringLiteral("koffer"));
    // Changing the kind drops the target chosen before; only the prompt is left in the picker.
    QVERIFY(!dialog->speichernKnopf()->isEnabled());
    QCOMPARE(dialog->zielAuswahl()->count(), 1);
    dialog->setArt(QStringLiteral("werkzeug"));
    // Going back to tools does not rely on the earlier choice, so the target is picked again.
    dialog->zielAuswahl()->setCurrentIndex(2);
    dialog->speichernKnopf()->click();
    QTRY_VERIFY(!dialog);
    QTRY_COMPARE(geaendert, 1);
    QCOMPARE(karte->beacons().last().zuordnung->name,
             std::optional<QString>("Drehmomentschlüssel 40–200 Nm"));
  }

  // The assign sheet opens with its kind and target whole in a window of the default size.
  void assignSheetShowsItsFields() {
    int geaendert = 0;
    auto karte = geladeneKarte(&geaendert);
    QVERIFY(karte);
    karte->resize(1360, 780);
    karte->zuordnen(karte->beacons().last());
    QPointer<BeaconZuordnenDialog> dialog = karte->zuordnenDialog();
    QVERIFY(dialog);
    QSignalSpy ziele(dialog.data(), &BeaconZuordnenDialog::zieleGeladen);
    QVERIFY(ziele.wait(5000));
    // Positions and sizes are dependable only once the window is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QVERIFY(dialog->zielAuswahl()->isVisible());
    // Lists the controls that cannot be seen whole; joined into the failure message, they tell
    // which ones are cut off.
    const QStringList verdeckt = controlsOutOfView(dialog);
    QVERIFY2(verdeckt.isEmpty(), qPrintable(verdeckt.join(QStringLiteral("; "))));
    QVERIFY(dialog->height() <= karte->height());
    dialog->close();
  }

  void scannerStopsWithTheDialog() {
    int geaendert = 0;
    auto karte = geladeneKarte(&geaendert);
    QVERIFY(karte);
    karte->hinzufuegen();
    QPointer<BeaconBearbeitenDialog> dialog = karte->bearbeitenDialog();
    QTRY_VERIFY(dialog->scanner().isScanning());
    // Holds on to the source of this dialog, as `quelle` changes with the next scanner that is
    // created.
    QPointer<FakeBeaconSource> laufend = quelle;
    dialog->abbrechenKnopf()->click();
    // Either the source has already been destroyed with the dialog or it was stopped at least
    // once. This is checked before the dialog is gone, so the radio must not keep running until
    // then.
    QVERIFY(!laufend || laufend->stops >= 1);
    QTRY_VERIFY(!dialog);
    QCOMPARE(geaendert, 0);
  }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// here, after the class.
QTEST_MAIN(BeaconSeiteTest)
#include "tst_beaconseite.moc"
