// The reports page against the fake service: its loads and their triggers, the access gate,
// the failure states, silent cancellation, the CSV export, the cancellation of a cost item and
// the cost form.
#include "accounts.h"
#include "designkit/compactdatefield.h"
#include "designkit/designtext.h"
#include "designkit/emptystate.h"
#include "fakeservice.h"
#include "routes.h"
#include "support/accessiblenames.h"
#include "support/keyringsession.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolssitzung.h"
#include "tools/client/werkzeugbildspeicher.h"
#include "tools/common/ladefehlerzeile.h"
#include "tools/model/serverdatum.h"
#include "tools/reports/berichteinhalt.h"
#include "tools/reports/kostenformular.h"
#include "tools/reports/kostentabelle.h"
#include "tools/sitzungsende.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using Zustand = ToolsAnmeldung::Zustand;

namespace {

// Runs the pending events, then deletes what was marked with deleteLater(). The second call is
// needed because processEvents() does not handle DeferredDelete events: without it, widgets
// already replaced would still turn up in findChildren(), and a QPointer to a closed dialog would
// not yet be null.
void auffrischen() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Builds the signed-in account for the tests. Only the second of the three rights varies; with it
// false the page has to show its access gate.
ToolsKonto konto(bool verwalten) {
  ToolsKonto k;
  k.kontoID = 1001;
  k.benutzerID = 42;
  k.rechte = {true, verwalten, true};
  return k;
}

// Compares the whole accessible name, unlike knopf(), which takes a prefix. isVisibleTo() asks
// whether the widget would show if `root` did, so the answer does not depend on the window really
// being on screen. `root` itself is not among the widgets searched.
bool zeigt(QWidget &root, const QString &text) {
  auffrischen();
  for (QWidget *w : root.findChildren<QWidget *>())
    if (w->accessibleName() == text && w->isVisibleTo(&root)) return true;
  return false;
}

// Returns the first visible child whose accessible name starts with `anfang`, or null. A prefix
// such as "Stornieren: " therefore finds the button of some row without its title being known.
// With T = QWidget the search covers labels and lines as well as buttons.
template <typename T = QAbstractButton> T *knopf(QWidget &root, const QString &anfang) {
  auffrischen();
  for (T *w : root.findChildren<T *>())
    if (w->accessibleName().startsWith(anfang) && w->isVisibleTo(&root)) return w;
  return nullptr;
}

// The ISO form in which the queries, the report's own dates and the proposed file names carry a
// day, for example 2025-01-31.
QString tag(QDate d) {
  return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// These paths serve both for scripting answers and for counting requests. kKosten is used with GET
// for the list and with POST for a new item, so a lookup has to name the method too.
const QString kBerichte = QStringLiteral("/tools/v1/berichte");
const QString kKosten = QStringLiteral("/tools/v1/kosten");

// Takes the answer by value and returns it with a delay, so that a test can act while the request
// is still in flight.
fake::Response langsam(fake::Response antwort, int ms) {
  antwort.delayMs = ms;
  return antwort;
}

} // namespace

// Every test starts with its own service and session from init(), so scripted answers and recorded
// requests do not carry over. The network manager and the image store are shared by the whole run.
class BerichteSeiteTest : public QObject {
  Q_OBJECT

  std::unique_ptr<fake::Service> service;
  // Declared ahead of `sitzung`, which is built on it: members are destroyed in reverse order, so
  // the session goes first.
  QNetworkAccessManager network;
  // Holds the image cache and removes it from disk when the test object is destroyed.
  QTemporaryDir ordner;
  std::unique_ptr<WerkzeugBildSpeicher> bildSpeicher;
  std::unique_ptr<ToolsAnmeldung> sitzung;
  // Read by the token provider at each call, so a new value from init() takes effect without the
  // provider being replaced.
  QString token;

  // Counts GET requests only. Tests that check a single step call clearReceived() first, so that
  // the loads of geladeneSeite() are not counted.
  QList<fake::Request> anfragen(const QString &pfad) const {
    return service->receivedFor("GET", pfad);
  }

  // A page shown until its report and the cost load after it have answered.
  std::unique_ptr<BerichteInhalt> geladeneSeite() {
    // Null means that one of the two loads did not answer in time. The callers check this
    // themselves, because QVERIFY leaves its function with a plain return and cannot be used in
    // one that returns a value.
    auto seite = std::make_unique<BerichteInhalt>(*sitzung);
    if (!ganzGeladen(*seite, [&seite] { seite->show(); })) return nullptr;
    return seite;
  }

  // Runs `ausloesen` and waits for the report and then the cost items.
  static bool ganzGeladen(BerichteInhalt &seite, const std::function<void()> &ausloesen) {
    // The report spy exists before the trigger, so its signal cannot be missed. The cost spy is
    // made only once the report is in: a cost signal from an earlier load then does not count, and
    // the order report before costs is tested too. Both signals also fire when a load fails, so
    // true means answered, not succeeded.
    QSignalSpy bericht(&seite, &BerichteInhalt::berichtGeladen);
    ausloesen();
    if (!bericht.wait(5000)) return false;
    QSignalSpy kosten(&seite, &BerichteInhalt::kostenGeladen);
    return kosten.wait(5000);
  }

private Q_SLOTS:
  void initTestCase() {
    // Redirects the standard paths to test locations, so the run leaves the user's own settings
    // and caches alone.
    QStandardPaths::setTestModeEnabled(true);
    TELMOKAR_REQUIRE_KEYRING_SESSION();
    QCoreApplication::setOrganizationName(QStringLiteral("TELMOKAR-Test"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_berichteseite"));
    bildSpeicher = std::make_unique<WerkzeugBildSpeicher>(ordner.filePath(QStringLiteral("cache")));
  }

  // The order matters: the service must listen before its base URL is read, and the token must
  // come from this very service, since the next test gets a new one.
  void init() {
    service = std::make_unique<fake::Service>();
    fake::setUpDemo(*service);
    QVERIFY(service->listen());
    token =
        fake::issueToken(*service, QStringLiteral("demo@telmokar.example"), fake::TokenKind::Tools);
    // The lambda captures `this` and lives in a static place, beyond any one test. That is why
    // cleanupTestCase() takes it out again before the test object goes.
    ToolsSitzung::setTokenAnbieter([this]() -> std::optional<QString> { return token; });
    sitzung =
        std::make_unique<ToolsAnmeldung>(network, QUrl(service->baseUrl()), bildSpeicher.get());
    // Sets the signed-in state directly instead of running a sign-in, with the right to manage.
    // Tests that need another account replace the state afterwards.
    sitzung->setZustand(Zustand::angemeldet(konto(true)));
    sitzungsende::anlegen(*sitzung, token, konto(true).kontoID);
  }
  // Deferred deletions run first, while session and service still exist for any widget that is
  // only now destroyed. Then the session goes before the service it talks to.
  void cleanup() {
    auffrischen();
    sitzung.reset();
    service.reset();
  }
  // Replaces the provider with an empty one, since the old one points into this object.
  void cleanupTestCase() { ToolsSitzung::setTokenAnbieter({}); }

  // Building the page loads nothing: subtitle and export actions are in their resting state until
  // show() starts the first load.
  void ersterBesuchLaedtZwoelfMonate() {
    auto seite = std::make_unique<BerichteInhalt>(*sitzung);
    QCOMPARE(seite->zusammenfassungText(), QStringLiteral("Kennzahlen und Kosten"));
    QVERIFY(!seite->berichtExportAktion()->isEnabled());
    QVERIFY(!seite->kostenExportAktion()->isEnabled());
    // A QVERIFY inside the lambda returns from the lambda only. A failure there is still recorded,
    // but the wait for the loads goes on.
    QVERIFY(ganzGeladen(*seite, [&] {
      seite->show();
      QVERIFY(zeigt(*seite, QStringLiteral("Bericht wird erstellt …")));
    }));

    // The same function that gives the page its limits is used here, so the expected dates move
    // with the current day instead of being fixed.
    const ZeitraumGrenzen g = grenzen(Zeitraum::monate12);
    QCOMPARE(anfragen(kBerichte).size(), 1);
    const fake::Request bericht = anfragen(kBerichte).first();
    QCOMPARE(bericht.query.queryItemValue(QStringLiteral("von")), tag(g.von));
    QCOMPARE(bericht.query.queryItemValue(QStringLiteral("bis")), tag(g.bis));
    // The cost items are asked for once, after the report, not a second time beside it.
    const QList<fake::Request> kostenAnfragen = anfragen(kKosten);
    QCOMPARE(kostenAnfragen.size(), 1);
    for (const fake::Request &r : kostenAnfragen) {
      QCOMPARE(r.query.queryItemValue(QStringLiteral("von")), tag(g.von));
      QCOMPARE(r.query.queryItemValue(QStringLiteral("storniert")), QStringLiteral("0"));
    }
    QVERIFY(seite->bericht());
    QCOMPARE(seite->zustand().art, BerichteInhalt::Zustand::Art::fertig);
    // The subtitle is checked against the dates and the sum in the report itself, not against the
    // period asked for.
    QVERIFY(seite->zusammenfassungText().startsWith(datumAnzeige(seite->bericht()->von) +
                                                    QStringLiteral(" – ")));
    QVERIFY(seite->zusammenfassungText().contains(QStringLiteral(" · Kosten ") +
                                                  euroAnzeige(seite->bericht()->kosten.summeCent)));
    // Checked before the loop, which would pass without testing anything on an empty list.
    QVERIFY(!seite->kosten().isEmpty());
    for (const Kostenposten &k : seite->kosten())
      QVERIFY(!k.storniert);
    QVERIFY(seite->berichtExportAktion()->isEnabled());
    QVERIFY(seite->kostenExportAktion()->isEnabled());
    QVERIFY(zeigt(*seite, QStringLiteral("Kosten je Monat")));
    QVERIFY(knopf(*seite, QStringLiteral("Kosten erfassen")));
    // Run on the loaded page, when table, chips and buttons exist. The second call only puts the
    // offending names into the failure text.
    QVERIFY2(controlsWithoutName(seite.get()).isEmpty(),
             qPrintable(controlsWithoutName(seite.get()).join(QLatin1Char(' '))));
  }

  // The chip for cancelled items concerns the cost list alone, so the report must not be asked for
  // again; a period chip concerns both.
  void chipsLadenWasSieBetreffen() {
    auto seite = geladeneSeite();
    QVERIFY(seite);
    service->clearReceived();
    QSignalSpy kosten(seite.get(), &BerichteInhalt::kostenGeladen);
    knopf(*seite, QStringLiteral("Stornierte Kostenposten"))->click();
    QVERIFY(kosten.wait(5000));
    QCOMPARE(anfragen(kBerichte).size(), 0);
    QCOMPARE(anfragen(kKosten).size(), 1);
    QCOMPARE(anfragen(kKosten).first().query.queryItemValue(QStringLiteral("storniert")),
             QStringLiteral("1"));
    QVERIFY(!seite->kosten().isEmpty());
    for (const Kostenposten &k : seite->kosten())
      QVERIFY(k.storniert);
    // An item that is already cancelled offers no button to cancel it, so no row of this list may
    // have one.
    QVERIFY(!knopf(*seite, QStringLiteral("Stornieren: ")));

    service->clearReceived();
    // The cost filter chosen above outlives the change of period: the request that follows still
    // carries storniert=1.
    QVERIFY(
        ganzGeladen(*seite, [&] { knopf(*seite, QStringLiteral("Zeitraum 30 Tage"))->click(); }));
    const ZeitraumGrenzen g = grenzen(Zeitraum::tage30);
    QCOMPARE(anfragen(kBerichte).size(), 1);
    QCOMPARE(anfragen(kBerichte).first().query.queryItemValue(QStringLiteral("von")), tag(g.von));
    QCOMPARE(anfragen(kKosten).size(), 1);
    QCOMPARE(anfragen(kKosten).first().query.queryItemValue(QStringLiteral("storniert")),
             QStringLiteral("1"));
    QCOMPARE(seite->zeitraum(), Zeitraum::tage30);
  }

  // The right is taken away before the page is built, so the gate is there from the first show().
  void ohneRechtNurDieSperre() {
    sitzung->setZustand(Zustand::angemeldet(konto(false)));
    auto seite = std::make_unique<BerichteInhalt>(*sitzung);
    seite->show();
    // There is no signal for a request that is not sent, so the test gives the page time to send
    // one and then looks at everything the service received.
    QTest::qWait(300);
    QVERIFY(service->received().isEmpty());
    QVERIFY(zeigt(*seite, QStringLiteral("Nur für Inhaber und Verwalter")));
    QVERIFY(!knopf(*seite, QStringLiteral("Kosten erfassen")));
    QVERIFY(!knopf(*seite, QStringLiteral("Exportieren")));
    // The prefix with its trailing space covers every period chip, whatever its length of time.
    QVERIFY(!knopf(*seite, QStringLiteral("Zeitraum ")));
    QCOMPARE(seite->zusammenfassungText(), QStringLiteral("Kennzahlen und Kosten"));
    // The right arrives: the page opens and loads.
    QSignalSpy bericht(seite.get(), &BerichteInhalt::berichtGeladen);
    // Setting the state is the only trigger: the page follows the session by itself, without
    // another show() or a call to laden().
    sitzung->setZustand(Zustand::angemeldet(konto(true)));
    QVERIFY(bericht.wait(5000));
    QVERIFY(seite->bericht());
    QVERIFY(!zeigt(*seite, QStringLiteral("Nur für Inhaber und Verwalter")));
  }

  void fehlerZustaende() {
    // Scripted before the page is shown, because show() sends the request at once. The scripted
    // answer is used up by it, so the retry below reaches the normal demo data.
    service->scriptNext("GET", kBerichte, fake::Response::error(500, QStringLiteral("kaputt")));
    auto seite = std::make_unique<BerichteInhalt>(*sitzung);
    QSignalSpy bericht(seite.get(), &BerichteInhalt::berichtGeladen);
    seite->show();
    // The signal marks the end of a load, good or bad, which is why it can be awaited here for a
    // failure.
    QVERIFY(bericht.wait(5000));
    // For a 500 the page shows its own wording with the status, not the text "kaputt" sent by the
    // service.
    QCOMPARE(seite->zustand().text, QStringLiteral("Serverfehler (500)."));
    QVERIFY(zeigt(*seite, QStringLiteral("Bericht nicht verfügbar")));
    // Without a report there is no cost card: its items are not asked for.
    QCOMPARE(anfragen(kKosten).size(), 0);
    // Several empty states may exist in the page at once, so the one with a button that is visible
    // is picked; this is the retry of the failed report.
    TelmokarEmptyState *leer = nullptr;
    for (TelmokarEmptyState *e : seite->findChildren<TelmokarEmptyState *>())
      if (e->button() && e->isVisibleTo(seite.get())) leer = e;
    QVERIFY(leer);
    leer->button()->click();
    QVERIFY(zeigt(*seite, QStringLiteral("Bericht wird erstellt …")));
    QVERIFY(bericht.wait(5000));
    QVERIFY(seite->bericht());
    const QString untertitel = seite->zusammenfassungText();

    // A reload that fails keeps the report and its subtitle, without an error.
    service->scriptNext("GET", kBerichte, fake::Response::error(500, QStringLiteral("kaputt")));
    // The chosen period is unchanged here, so the old figures still belong to it and need no hint.
    // neuerZeitraumScheitert() covers the case where they do not.
    seite->laden();
    QVERIFY(bericht.wait(5000));
    QCOMPARE(seite->zusammenfassungText(), untertitel);
    QVERIFY(!zeigt(*seite, QStringLiteral("Bericht nicht verfügbar")));
    QVERIFY(!seite->meldungsFenster());

    // A failed cost load keeps the items and says so in their card, naming what they are; a
    // failed load is no refused action, so no alert opens.
    const QList<Kostenposten> vorher = seite->kosten();
    // A 403 also gets a fixed sentence: the service's "nein" must not appear in the line.
    service->scriptNext("GET", kKosten, fake::Response::error(403, QStringLiteral("nein")));
    QSignalSpy kosten(seite.get(), &BerichteInhalt::kostenGeladen);
    seite->kostenLaden();
    QVERIFY(kosten.wait(5000));
    QCOMPARE(seite->kosten(), vorher);
    QVERIFY(!seite->meldungsFenster());
    QVERIFY(!seite->meldung());
    QCOMPARE(seite->kostenFehler(), QStringLiteral("Dafür fehlt Ihnen die Berechtigung."));
    QVERIFY(zeigt(*seite,
                  QStringLiteral("Die Kostenposten konnten nicht geladen werden – angezeigt werden "
                                 "die gültigen Kostenposten vom %1. Dafür fehlt Ihnen die "
                                 "Berechtigung.")
                      .arg(zeitraumAnzeige(grenzen(Zeitraum::monate12)))));
    // The retry beside it loads them again, and the line goes.
    QAbstractButton *erneut = knopf(*seite, QStringLiteral("Erneut laden: Kostenposten"));
    // Found by a name that says what is reloaded, since the report has a retry of its own called
    // "Erneut laden: Bericht".
    QVERIFY(erneut);
    erneut->click();
    QVERIFY(kosten.wait(5000));
    QVERIFY(!seite->kostenFehler());
    QVERIFY(!knopf(*seite, QStringLiteral("Erneut laden: Kostenposten")));

    // An expired sign-in ends the tools session and shows nothing here.
    service->scriptNext("GET", kBerichte, fake::Response::error(401, QStringLiteral("abgelaufen")));
    // Even a 401 ends with berichtGeladen, so the wait below works. The outcome is then read from
    // the session, not from the page.
    seite->laden();
    QVERIFY(bericht.wait(5000));
    QVERIFY(sitzungsende::abgelaufen(*sitzung));
    QVERIFY(!seite->meldungsFenster());
  }

  // A newly chosen period fails: the figures of the old one stay, marked with their period,
  // and the export names its files after what is shown.
  void neuerZeitraumScheitert() {
    auto seite = geladeneSeite();
    QVERIFY(seite);
    QTemporaryDir ziel;
    QStringList namen;
    // Stands in for the file picker, so no dialog blocks the run. It notes the proposed name and
    // returns a path in the temporary folder, to which the export then writes.
    seite->setDateiWahl([&](QWidget *, const FileChoice &wahl) -> std::optional<QString> {
      namen << wahl.proposedName;
      return ziel.filePath(wahl.proposedName);
    });
    const ZeitraumGrenzen alt = grenzen(Zeitraum::monate12);
    const ZeitraumGrenzen neu = grenzen(Zeitraum::tage30);
    const QString untertitel = seite->zusammenfassungText();
    // The delay of 300 ms leaves room to check the loading hint before the failure replaces it.
    service->scriptNext("GET", kBerichte,
                        langsam(fake::Response::error(500, QStringLiteral("kaputt")), 300));
    QSignalSpy bericht(seite.get(), &BerichteInhalt::berichtGeladen);
    knopf(*seite, QStringLiteral("Zeitraum 30 Tage"))->click();
    // While the new period loads, the old figures say whose they are.
    QCOMPARE(seite->berichtHinweis(),
             QStringLiteral("Der gewählte Zeitraum wird geladen – angezeigt wird noch der "
                            "Zeitraum %1.")
                 .arg(zeitraumAnzeige(alt)));
    QVERIFY(bericht.wait(5000));
    const QString hinweis = QStringLiteral("Der gewählte Zeitraum konnte nicht geladen werden – "
                                           "angezeigt wird der Zeitraum %1. Serverfehler (500).")
                                .arg(zeitraumAnzeige(alt));
    QCOMPARE(seite->berichtHinweis(), hinweis);
    QVERIFY(zeigt(*seite, hinweis));
    QVERIFY(!seite->meldungsFenster());
    // The subtitle still describes the old figures, because it follows the report shown and not
    // the chip chosen.
    QCOMPARE(seite->zusammenfassungText(), untertitel);
    // The cost items are those of the report's period: the line above says it for both.
    QVERIFY(!knopf<QWidget>(*seite, QStringLiteral("Angezeigt werden noch")));

    // Both exports stay usable after the failure, and their names must carry the old period: a
    // file named after the 30 days but holding twelve months would mislead.
    seite->berichtExportAktion()->trigger();
    seite->kostenExportAktion()->trigger();
    QCOMPARE(namen, (QStringList{berichtDateiName(alt), kostenDateiName(alt, false)}));

    // "Erneut laden" beside the line loads the chosen period.
    QVERIFY(ganzGeladen(*seite,
                        [&] { knopf(*seite, QStringLiteral("Erneut laden: Bericht"))->click(); }));
    QVERIFY(seite->berichtHinweis().isEmpty());
    QVERIFY(!zeigt(*seite, hinweis));
    // Emptied so that the second comparison sees only the names proposed after the successful
    // reload, now with the new period.
    namen.clear();
    seite->berichtExportAktion()->trigger();
    seite->kostenExportAktion()->trigger();
    QCOMPARE(namen, (QStringList{berichtDateiName(neu), kostenDateiName(neu, false)}));
  }

  // The report of a new period arrives but its cost items fail: the old items stay named by
  // their period, and so is their file.
  void neueKostenScheitern() {
    // Here only the second half of the load fails, so report and cost items end up with different
    // periods.
    auto seite = geladeneSeite();
    QVERIFY(seite);
    QStringList namen;
    QTemporaryDir ziel;
    seite->setDateiWahl([&](QWidget *, const FileChoice &wahl) -> std::optional<QString> {
      namen << wahl.proposedName;
      return ziel.filePath(wahl.proposedName);
    });
    const ZeitraumGrenzen alt = grenzen(Zeitraum::monate12);
    auto scheitern = std::make_shared<bool>(true);
    // Unlike scriptNext(), this changes the answers on the path for as long as the flag is set, so
    // it does not matter which cost request comes first.
    service->alterAnswers(kKosten, [scheitern](fake::Response antwort) {
      return *scheitern ? fake::Response::error(500, QStringLiteral("kaputt")) : antwort;
    });
    // Succeeds although the costs fail, since kostenGeladen also reports a failed load.
    QVERIFY(
        ganzGeladen(*seite, [&] { knopf(*seite, QStringLiteral("Zeitraum Vorjahr"))->click(); }));
    QCOMPARE(seite->bericht()->von, tag(grenzen(Zeitraum::vorjahr).von));
    // The report is the one chosen, so its own hint stays empty; only the line in the cost card
    // names the old period.
    QVERIFY(seite->berichtHinweis().isEmpty());
    QVERIFY(zeigt(*seite,
                  QStringLiteral("Die Kostenposten konnten nicht geladen werden – angezeigt werden "
                                 "die gültigen Kostenposten vom %1. Serverfehler (500).")
                      .arg(zeitraumAnzeige(alt))));
    QVERIFY(!seite->meldungsFenster());
    // The file is named after the items it holds, not after the report above them.
    seite->kostenExportAktion()->trigger();
    QCOMPARE(namen, QStringList{kostenDateiName(alt, false)});
  }

  // Cost items that never arrived are not an empty period.
  void ersteKostenScheitern() {
    // The flag is shared and captured by value because the service keeps the lambda until
    // cleanup(), after this function's locals are gone. Set to false further down, it lets the
    // real answers through again.
    auto scheitern = std::make_shared<bool>(true);
    service->alterAnswers(kKosten, [scheitern](fake::Response antwort) {
      return *scheitern ? fake::Response::error(500, QStringLiteral("kaputt")) : antwort;
    });
    auto seite = geladeneSeite();
    QVERIFY(seite);
    QVERIFY(seite->bericht());
    // Proves that the period does have cost items, so the message for an empty period would
    // contradict the report beside it.
    QVERIFY(seite->bericht()->kosten.anzahl > 0);
    QVERIFY(!zeigt(*seite, QStringLiteral("Keine Kostenposten im Zeitraum.")));
    QVERIFY(zeigt(*seite, QStringLiteral("Kostenposten nicht verfügbar")));
    // The count reads "–" and not 0, because a number would claim that the list is known.
    QVERIFY(zeigt(*seite, QStringLiteral("Kostenposten, –")));
    // Nothing has been loaded, so there is nothing to write. This differs from a failed reload,
    // where the old items can still be exported.
    QVERIFY(!seite->kostenExportAktion()->isEnabled());
    QVERIFY(!seite->meldungsFenster());

    *scheitern = false;
    // Created before the retry is clicked, so that only the load it starts is counted.
    QSignalSpy kosten(seite.get(), &BerichteInhalt::kostenGeladen);
    TelmokarEmptyState *leer = nullptr;
    for (TelmokarEmptyState *e : seite->findChildren<TelmokarEmptyState *>())
      if (e->button() && e->isVisibleTo(seite.get())) leer = e;
    QVERIFY(leer);
    leer->button()->click();
    QVERIFY(kosten.wait(5000));
    QVERIFY(!seite->kosten().isEmpty());
    QVERIFY(!zeigt(*seite, QStringLiteral("Kostenposten nicht verfügbar")));
    QVERIFY(seite->kostenExportAktion()->isEnabled());
  }

  // A load cancelled by a new period or chip shows neither an error nor an alert.
  void abgebrocheneLadungenBleibenStill() {
    auto seite = geladeneSeite();
    QVERIFY(seite);
    QSignalSpy bericht(seite.get(), &BerichteInhalt::berichtGeladen);
    QSignalSpy kosten(seite.get(), &BerichteInhalt::kostenGeladen);
    // The slow errors would arrive after 800 ms, well after the later clicks have replaced their
    // loads. If one were still handled, it would show as an alert, an error state or an extra
    // signal.
    service->scriptNext("GET", kBerichte,
                        langsam(fake::Response::error(500, QStringLiteral("alt")), 800));
    knopf(*seite, QStringLiteral("Zeitraum 90 Tage"))->click();
    service->scriptNext("GET", kKosten,
                        langsam(fake::Response::error(500, QStringLiteral("alt")), 800));
    knopf(*seite, QStringLiteral("Stornierte Kostenposten"))->click();
    knopf(*seite, QStringLiteral("Zeitraum Vorjahr"))->click();
    knopf(*seite, QStringLiteral("Gültige Kostenposten"))->click();
    // Waits for the loads that survive the clicks. Only the report count is pinned down below; for
    // the costs at least one signal is enough.
    QVERIFY(QTest::qWaitFor([&] { return kosten.size() >= 1 && bericht.size() >= 1; }, 5000));
    // Longer than the 800 ms of the delayed answers, so that a late error would have had its
    // chance to show.
    QTest::qWait(1200);
    // Exactly one signal for two chosen periods: a cancelled load does not report its end.
    QCOMPARE(bericht.size(), 1);
    QCOMPARE(seite->zustand().art, BerichteInhalt::Zustand::Art::fertig);
    // The last period clicked wins, whatever the order of the answers.
    QCOMPARE(seite->bericht()->von, tag(grenzen(Zeitraum::vorjahr).von));
    QVERIFY(!seite->meldungsFenster());
    QVERIFY(!seite->meldung());
  }

  // Leaves the page with loads still open. What is tested is mainly that no late answer reaches
  // the destroyed page.
  void verlasseneSeiteBleibtStill() {
    auto seite = geladeneSeite();
    QVERIFY(seite);
    service->scriptNext("GET", kBerichte,
                        langsam(fake::Response::error(500, QStringLiteral("x")), 400));
    service->scriptNext("GET", kKosten,
                        langsam(fake::Response::error(500, QStringLiteral("x")), 400));
    knopf(*seite, QStringLiteral("Zeitraum 90 Tage"))->click();
    knopf(*seite, QStringLiteral("Stornierte Kostenposten"))->click();
    seite->laden(); // the refresh is not tied to the page
    // Destroys the page while the answers, due after 400 ms, are still outstanding; the 800 ms of
    // waiting then cover their arrival.
    seite.reset();
    QTest::qWait(800);
    // No page is left to look at, so the session is checked: the failed loads must not have signed
    // the user out.
    QCOMPARE(sitzung->zustand().art, Zustand::Art::angemeldet);
  }

  void exportiertBerichtUndKosten() {
    auto seite = geladeneSeite();
    QVERIFY(seite);
    QTemporaryDir ziel;
    QList<FileChoice> gefragt;
    QString antwort;
    // Both variables are captured by reference, so `antwort` has to be set before each trigger; it
    // decides where that export goes.
    seite->setDateiWahl([&](QWidget *, const FileChoice &wahl) -> std::optional<QString> {
      gefragt << wahl;
      return antwort;
    });
    const ZeitraumGrenzen g = grenzen(Zeitraum::monate12);
    antwort = ziel.filePath(QStringLiteral("bericht.csv"));
    seite->berichtExportAktion()->trigger();
    QCOMPARE(gefragt.last().proposedName,
             QStringLiteral("TELMOKAR-Tools-Bericht_%1_bis_%2.csv").arg(tag(g.von), tag(g.bis)));
    // The file can be read right after trigger(), because the export writes it before returning.
    QFile berichtDatei(antwort);
    QVERIFY(berichtDatei.open(QIODevice::ReadOnly));
    // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding of umlauts.
    QVERIFY(berichtDatei.readAll().startsWith("\xEF\xBB\xBF"));

    // The search hides every row; the file still holds every loaded item.
    seite->setSuche(QStringLiteral("gibt es nicht"));
    // Whether the export is enabled depends on the loaded items, not on the rows the search leaves
    // visible.
    QVERIFY(seite->kostenExportAktion()->isEnabled());
    antwort = ziel.filePath(QStringLiteral("kosten.csv"));
    seite->kostenExportAktion()->trigger();
    QCOMPARE(gefragt.last().proposedName,
             QStringLiteral("TELMOKAR-Tools-Kosten_%1_bis_%2.csv").arg(tag(g.von), tag(g.bis)));
    QFile kostenDatei(antwort);
    QVERIFY(kostenDatei.open(QIODevice::ReadOnly));
    // One line ending for the header and one for each item, the last included: 7 items give 8.
    QCOMPARE(kostenDatei.readAll().count("\r\n"), seite->kosten().size() + 1);

    QSignalSpy kosten(seite.get(), &BerichteInhalt::kostenGeladen);
    seite->setStornierte(true);
    QVERIFY(kosten.wait(5000));
    // The suffix keeps a list of cancelled items from taking the name of the list of valid ones
    // for the same period.
    seite->kostenExportAktion()->trigger();
    QVERIFY(gefragt.last().proposedName.endsWith(QStringLiteral("_storniert.csv")));

    // A file that cannot be written says so in the alert.
    antwort = ziel.filePath(QStringLiteral("fehlt/kosten.csv"));
    // The folder "fehlt" does not exist in the temporary directory, so the file cannot be opened
    // for writing.
    seite->kostenExportAktion()->trigger();
    QVERIFY(seite->meldung());
    QVERIFY(seite->meldung()->startsWith(QStringLiteral("Export fehlgeschlagen: ")));
    // Something must follow the prefix: an alert without a reason would not help the user.
    QVERIFY(seite->meldung()->size() > QStringLiteral("Export fehlgeschlagen: ").size());
  }

  // Goes through a cancellation from the row's button to the reloaded page, then through one that
  // the service refuses.
  void storniertUndLaedtAllesNeu() {
    auto seite = geladeneSeite();
    QVERIFY(seite);
    const int vorher = int(seite->kosten().size());
    knopf(*seite, QStringLiteral("Stornieren: "))->click();
    // A QPointer, because the dialog destroys itself at the end; it then turns null instead of
    // dangling, and this is how the closing is checked.
    QPointer<StornoDialog> dialog = seite->stornoDialog();
    QVERIFY(dialog);
    const qint64 id = dialog->posten().id;
    // Disabled as long as no reason is given, so an empty one cannot be sent.
    QVERIFY(!dialog->stornierenKnopf()->isEnabled());
    // Blanks and the line break around the reason are there on purpose: the request below must
    // carry only "Doppelt erfasst".
    dialog->grundFeld()->setPlainText(QStringLiteral("  Doppelt erfasst \n"));
    service->clearReceived();
    QSignalSpy fertig(seite.get(), &BerichteInhalt::storniert);
    dialog->stornierenKnopf()->click();
    // Checked directly after the click, before any event runs: page and button must be locked at
    // once, or a double click would send two requests.
    QVERIFY(seite->arbeitet());
    QVERIFY(!dialog->stornierenKnopf()->isEnabled());
    // This signal is awaited as the end of the whole chain, so the POST and both reloads can be
    // counted right after it.
    QVERIFY(fertig.wait(5000));
    auffrischen();
    QVERIFY(!dialog);
    const auto posts =
        service->receivedFor("POST", QStringLiteral("/tools/v1/kosten/%1/stornieren").arg(id));
    QCOMPARE(posts.size(), 1);
    QCOMPARE(QJsonDocument::fromJson(posts.first().body).object().value(QStringLiteral("grund")),
             QJsonValue(QStringLiteral("Doppelt erfasst")));
    QCOMPARE(anfragen(kBerichte).size(), 1);
    QCOMPARE(anfragen(kKosten).size(), 1);
    // The list holds valid items only, so the cancelled one drops out of it after the reload.
    QCOMPARE(int(seite->kosten().size()), vorher - 1);
    QVERIFY(!seite->arbeitet());

    // A refusal closes the dialog and shows the service's text.
    knopf(*seite, QStringLiteral("Stornieren: "))->click();
    dialog = seite->stornoDialog();
    dialog->grundFeld()->setPlainText(QStringLiteral("Falsch"));
    // The path is given as a pattern, so the refusal applies whichever item the first button
    // belongs to.
    service->scriptNext("POST", QStringLiteral("/tools/v1/kosten/\\d+/stornieren"),
                        fake::Response::error(409, QStringLiteral("Bereits storniert.")));
    dialog->stornierenKnopf()->click();
    // The signal also fires for a refusal, and the same spy can wait again, since wait() looks
    // only for a new signal.
    QVERIFY(fertig.wait(5000));
    auffrischen();
    QVERIFY(!dialog);
    // A refused action shows the service's own text in the alert, while a failed load is told in a
    // line inside the page.
    QCOMPARE(seite->meldung(), QStringLiteral("Bereits storniert."));
  }

  void formularBietetWerkzeugeUndSchaeden() {
    auto seite = geladeneSeite();
    QVERIFY(seite);
    knopf(*seite, QStringLiteral("Kosten erfassen"))->click();
    QPointer<KostenFormular> formular = seite->kostenFormular();
    QVERIFY(formular);
    // Connected only after the form has opened. This is early enough, because the answer can
    // arrive only once the event loop runs in wait().
    QSignalSpy werkzeuge(formular.data(), &KostenFormular::werkzeugeGeladen);
    QVERIFY(werkzeuge.wait(5000));
    QComboBox *auswahl = formular->werkzeugAuswahl();
    QStringList eintraege;
    for (int i = 0; i < auswahl->count(); ++i)
      eintraege << auswahl->itemText(i);
    QCOMPARE(eintraege.first(), QStringLiteral("Bitte wählen"));
    QVERIFY(eintraege.contains(QStringLiteral("Kreissäge alt (archiviert)")));
    // Leaves out the placeholder "Bitte wählen", which stays first regardless of the sorting.
    QStringList namen = eintraege.mid(1);
    QStringList sortiert = namen;
    // Locale-aware, as a plain comparison by code point would put names with umlauts after z.
    std::sort(sortiert.begin(), sortiert.end(),
              [](const QString &a, const QString &b) { return a.localeAwareCompare(b) < 0; });
    QCOMPARE(namen, sortiert);
    QCOMPARE(formular->artAuswahl()->currentText(), QStringLiteral("Reparatur"));
    // isHidden() instead of isVisible(): it asks about the picker itself and does not depend on
    // whether its parents are shown.
    QVERIFY(formular->schadenAuswahl()->isHidden());
    // Costs cannot be dated in the future.
    QCOMPARE(formular->datumFeld()->maximumDate(), QDate::currentDate());
    QVERIFY2(controlsWithoutName(formular.data()).isEmpty(),
             qPrintable(controlsWithoutName(formular.data()).join(QLatin1Char(' '))));

    // An unknown name gives index -1, which selects nothing; the waits for the damages would then
    // run into their timeout.
    const auto waehle = [&](const QString &name) {
      auswahl->setCurrentIndex(auswahl->findText(name));
    };
    // The older answer for the tool chosen first arrives last: only the current tool's damages.
    QSignalSpy schaeden(formular.data(), &KostenFormular::schaedenGeladen);
    // The first choice is answered after 600 ms with a made-up damage, the second at once with the
    // demo data. If the form took answers in order of arrival, "Veraltet" would replace the right
    // entry.
    service->scriptNext(
        "GET", QStringLiteral("/tools/v1/schaeden"),
        langsam(
            fake::Response::raw(
                200,
                R"({"schaeden":[{"id":99,"werkzeug_id":5,"werkzeug_name":"Bohrhammer SDS-plus","titel":"Veraltet","schwere":"mittel","datum":"2025-01-01","status":"offen","fotos":[]}]})",
                "application/json"),
            600));
    waehle(QStringLiteral("Bohrhammer SDS-plus"));
    waehle(QStringLiteral("Winkelschleifer 125 mm"));
    QVERIFY(schaeden.wait(5000));
    // Outlasts the 600 ms of the older answer before the list is looked at.
    QTest::qWait(900);
    QCOMPARE(formular->schaeden().size(), 1);
    QCOMPARE(formular->schaeden().first().titel, QStringLiteral("Schutzhaube locker"));
    QVERIFY(!formular->schadenAuswahl()->isHidden());
    // Entry 1 is the first damage; entry 0 stands for no choice.
    QCOMPARE(formular->schadenAuswahl()->itemText(1),
             QStringLiteral("Schutzhaube locker (") +
                 datumAnzeige(formular->schaeden().first().datum) + QStringLiteral(")"));
    const auto schadenAnfrage = service->receivedFor("GET", QStringLiteral("/tools/v1/schaeden"));
    // last() is the request for the tool chosen second. The status "alle" asks for damages of
    // every status, not just open ones.
    QCOMPARE(schadenAnfrage.last().query.queryItemValue(QStringLiteral("status")),
             QStringLiteral("alle"));
    formular->schadenAuswahl()->setCurrentIndex(1);
    QVERIFY(formular->eingabe().schadenID);

    // Another tool clears the damage; one without damages hides the picker.
    schaeden.clear();
    // The damage must be gone from the input at once, before the new list arrives. Otherwise a
    // quick click could send a cost item with the damage of another tool.
    waehle(QStringLiteral("Drehmomentschlüssel 40–200 Nm"));
    QVERIFY(!formular->eingabe().schadenID);
    QVERIFY(schaeden.wait(5000));
    QVERIFY(formular->schadenAuswahl()->isHidden());
  }

  // The tools of the picker fail to load: the form says so beside the picker, not as an empty
  // list, and its retry fills the picker.
  void formularNenntFehlgeschlageneListe() {
    auto seite = geladeneSeite();
    QVERIFY(seite);
    service->scriptNext("GET", QStringLiteral("/tools/v1/werkzeuge"),
                        fake::Response::error(500, QStringLiteral("kaputt")));
    seite->erfassenOeffnen();
    QPointer<KostenFormular> formular = seite->kostenFormular();
    QSignalSpy werkzeuge(formular.data(), &KostenFormular::werkzeugeGeladen);
    QVERIFY(werkzeuge.wait(5000));
    // isVisible() is true only if the form is really on screen, so this also shows that it opened.
    QVERIFY(formular->werkzeugFehler()->isVisible());
    QCOMPARE(formular->werkzeugFehler()->text(),
             QStringLiteral("Die Werkzeuge konnten nicht geladen werden. Serverfehler (500)."));
    formular->werkzeugFehler()->erneutKnopf()->click();
    QVERIFY(werkzeuge.wait(5000));
    QVERIFY(!formular->werkzeugFehler()->isVisible());
    // Greater than 0 rules out both -1 for not found and 0 for the placeholder.
    QVERIFY(formular->werkzeugAuswahl()->findText(QStringLiteral("Akku-Bohrschrauber")) > 0);

    // The damages of the chosen tool fail: said beside where their picker would be.
    QSignalSpy schaeden(formular.data(), &KostenFormular::schaedenGeladen);
    service->scriptNext("GET", QStringLiteral("/tools/v1/schaeden"),
                        fake::Response::error(500, QStringLiteral("kaputt")));
    // Choosing the tool starts the damage load, so its failure has to be scripted just before.
    formular->werkzeugAuswahl()->setCurrentIndex(
        formular->werkzeugAuswahl()->findText(QStringLiteral("Winkelschleifer 125 mm")));
    QVERIFY(schaeden.wait(5000));
    QVERIFY(formular->schadenFehler()->isVisible());
    formular->schadenFehler()->erneutKnopf()->click();
    QVERIFY(schaeden.wait(5000));
    QVERIFY(!formular->schadenFehler()->isVisible());
    QVERIFY(!formular->schadenAuswahl()->isHidden());
    formular->close();
  }

  // Follows one form through its whole life: refused by its own checks, refused by the service,
  // then accepted and closed.
  void formularPrueftSendetUndSchliesst() {
    auto seite = geladeneSeite();
    QVERIFY(seite);
    seite->erfassenOeffnen();
    QPointer<KostenFormular> formular = seite->kostenFormular();
    QSignalSpy werkzeuge(formular.data(), &KostenFormular::werkzeugeGeladen);
    QVERIFY(werkzeuge.wait(5000));
    QSignalSpy gespeichert(formular.data(), &KostenFormular::gespeichert);

    // Nothing chosen, nothing typed: every message at once, each under its field, nothing sent.
    using Feld = KostenEingabe::Feld;
    // The button is enabled even with an empty form, so that the click can show what is missing.
    formular->erfassenKnopf()->click();
    const QString werkzeugFehlt = QStringLiteral("Bitte ein Werkzeug auswählen.");
    const QString betragFalsch =
        QStringLiteral("Bitte einen gültigen Betrag eingeben (z. B. 129,90).");
    QCOMPARE(formular->feldMeldung(Feld::werkzeug), werkzeugFehlt);
    QCOMPARE(formular->feldMeldung(Feld::betrag), betragFalsch);
    QVERIFY(zeigt(*formular, werkzeugFehlt));
    QVERIFY(zeigt(*formular, betragFalsch));
    // The message is also set as the field's description, so a screen reader announces it with the
    // field and not only as a label below.
    QCOMPARE(formular->betragFeld()->accessibleDescription(), betragFalsch);
    // fehler() is kept for refusals by the service; the form's own checks speak through
    // feldMeldung().
    QCOMPARE(formular->fehler(), std::nullopt);
    QVERIFY(service->receivedFor("POST", kKosten).isEmpty());
    QVERIFY(formular->erfassenKnopf()->isEnabled());

    // Choosing a tool takes its message away at once, before the next try.
    formular->werkzeugAuswahl()->setCurrentIndex(1);
    QCOMPARE(formular->feldMeldung(Feld::werkzeug), QString());
    QVERIFY(!zeigt(*formular, werkzeugFehlt));
    // Only the message of the changed field goes; the amount has not been touched and is still
    // missing.
    QCOMPARE(formular->feldMeldung(Feld::betrag), betragFalsch);
    // Three decimals are no amount: refused beside it.
    QTest::keyClicks(formular->betragFeld(), QStringLiteral("1.234"));
    // "1.234" could be meant as a fraction or as a thousand with a group separator. The form
    // guesses neither and sends nothing.
    formular->erfassenKnopf()->click();
    QCOMPARE(formular->feldMeldung(Feld::betrag), betragFalsch);
    QCOMPARE(formular->feldMeldung(Feld::werkzeug), QString());
    QVERIFY(service->receivedFor("POST", kKosten).isEmpty());
    // keyClicks() types into the existing text, so without this the field would read
    // "1.234129,90".
    formular->betragFeld()->clear();

    formular->werkzeugAuswahl()->setCurrentIndex(
        formular->werkzeugAuswahl()->findText(QStringLiteral("Laser-Entfernungsmesser")));
    QTest::keyClicks(formular->betragFeld(), QStringLiteral("129,90"));
    QTest::keyClicks(formular->lieferantFeld(), QStringLiteral(" Messtechnik Roth "));
    formular->artAuswahl()->setCurrentIndex(
        formular->artAuswahl()->findText(QStringLiteral("Miete/Leasing")));

    // A refusal keeps the sheet and the input.
    service->scriptNext("POST", kKosten,
                        fake::Response::error(422, QStringLiteral("Werkzeug ist archiviert.")));
    gespeichert.clear();
    formular->erfassenKnopf()->click();
    // Locked while the request is under way, so that a second click cannot book the same cost
    // twice.
    QVERIFY(!formular->erfassenKnopf()->isEnabled());
    // The signal marks the end of the attempt, refusals included; the outcome is in fehler().
    QVERIFY(gespeichert.wait(5000));
    QCOMPARE(formular->fehler(), QStringLiteral("Werkzeug ist archiviert."));
    QCOMPARE(formular->betragFeld()->text(), QStringLiteral("129,90"));
    QVERIFY(formular->isVisible());

    service->clearReceived();
    gespeichert.clear();
    QSignalSpy bericht(seite.get(), &BerichteInhalt::berichtGeladen);
    // Sends again without retyping, which works only because the refusal kept all fields.
    formular->erfassenKnopf()->click();
    // Waits on the page instead of the form: a saved item has to lead to a new report.
    QVERIFY(bericht.wait(5000));
    auffrischen();
    QVERIFY(!formular);
    const auto post = service->receivedFor("POST", kKosten);
    QCOMPARE(post.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(post.first().body).object();
    // "129,90" becomes 129 × 100 + 90 = 12990. The amount travels as whole cents, so no rounding
    // can creep in.
    QCOMPARE(body.value(QStringLiteral("betrag_cent")).toInteger(), 12990);
    // The request carries the key "miete", not the label "Miete/Leasing" shown in the picker.
    QCOMPARE(body.value(QStringLiteral("art")).toString(), QStringLiteral("miete"));
    QCOMPARE(body.value(QStringLiteral("lieferant")).toString(),
             QStringLiteral("Messtechnik Roth"));
    // Saving triggers a single reload of the report.
    QCOMPARE(anfragen(kBerichte).size(), 1);
  }
};

// Creates the QApplication that the widgets need and runs the private slots in the order of their
// declaration. The include after it is required because a class with Q_OBJECT is defined in this
// source file.
QTEST_MAIN(BerichteSeiteTest)
#include "tst_berichteseite.moc"
