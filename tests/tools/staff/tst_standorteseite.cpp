// The locations page, detail and form against the fake service: chips and search, the newest
// load wins, archiving with its refusals, the form's messages and the detail's tools.
#include "designkit/designtext.h"
#include "designkit/emptystate.h"
#include "stammseitenfixture.h"
#include "support/accessiblenames.h"
#include "tools/common/toolsseite.h"
#include "tools/staff/stammseite.h"
#include "tools/staff/standortdetailview.h"
#include "tools/staff/standorteview.h"
#include "tools/staff/standortformular.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>

using F = StammSeitenFixture;

// Most page tests start from `seite()`, which returns a page whose first load has ended, so an
// answer for that load must be scripted before the call. Later steps script an answer, trigger the
// view through a button or method, and wait for `geladen` or `aktionBeendet`. The checks then read
// the view's state, its visible texts and the requests the fake service received. A scripted
// answer is used up by one request, after which the fake answers from its demo data again. Held
// answers keep a request open, which lets a test look at the view during a load or let an answer
// arrive late.
class StandorteSeiteTest : public QObject {
  Q_OBJECT

  F f;

  // A failed load counts as loaded too, since `geladen` also ends a load that went wrong. A
  // timeout is only warned about: QVERIFY leaves with a plain `return`, which a function with a
  // return value cannot use. The caller still gets the page, and its own checks fail.
  std::unique_ptr<StandorteListeView> seite(WerkzeugAnsichten ansichten = {}) {
    auto page = std::make_unique<StandorteListeView>(*f.anmeldung, std::move(ansichten));
    page->resize(1200, 900);
    // The spy must exist before show(), or an early signal would go unseen.
    QSignalSpy geladen(page.get(), &StandorteListeView::geladen);
    page->show();
    if (!geladen.wait(5000)) qWarning("page did not load");
    return page;
  }
  // isVisibleTo(root) asks whether a text would show if `root` did, so widgets hidden inside the
  // page are left out whether or not the page itself is on screen.
  static QStringList texte(QWidget *root, const QString &objektName) {
    QStringList result;
    for (DesignText *t : root->findChildren<DesignText *>(objektName))
      if (t->isVisibleTo(root)) result << t->text();
    return result;
  }
  // Closes the message box it reads, so it does not stay open after the test. The result is empty
  // if no such box is visible, which lets a test compare with QString() to prove that no message
  // came.
  static QString alert(QWidget *page) {
    QString text;
    for (auto *box : page->findChildren<QMessageBox *>(QStringLiteral("aenderungNichtMoeglich")))
      if (box->isVisible()) {
        text = box->informativeText();
        box->close();
      }
    return text;
  }
  // Keeps the order of the list, so comparing the names also checks the order on the page.
  static QStringList namen(const QList<Standort> &standorte) {
    QStringList result;
    for (const Standort &s : standorte)
      result << s.name;
    return result;
  }

private Q_SLOTS:
  void initTestCase() {
    f.start("tst_standorteseite");
    TELMOKAR_REQUIRE_KEYRING_SESSION();
  }
  void init() { f.init(); }
  void cleanup() { f.cleanup(); }

  void listsActiveLocationsWithToolCounts() {
    auto page = seite();
    // The ids of these rows are 1, 2, 3 and 5. Location 4 is archived and appears only under the
    // archive chip.
    QCOMPARE(
        namen(page->standorte()),
        (QStringList{QStringLiteral("Hauptlager"), QStringLiteral("Transporter MU-TK 12"),
                     QStringLiteral("Baustelle Lindenweg"), QStringLiteral("Werkstatt Nord")}));
    // The accessible name carries the whole summary in one string, so one comparison covers both
    // counts and what a screen reader is given.
    QCOMPARE(page->findChild<QLabel *>(QStringLiteral("zusammenfassung"))->accessibleName(),
             QStringLiteral("4 Standorte · 4 Werkzeuge zugeordnet"));
    QWidget *transporter = page->findChild<QWidget *>(QStringLiteral("standort-2"));
    // A location without an address shows a dash, not an empty text.
    QCOMPARE(transporter->findChild<DesignText *>(QStringLiteral("adresse"))->text(),
             QStringLiteral("–"));
    QVERIFY(F::finde<QWidget>(page.get(), QStringLiteral("Standort anlegen")));
    QCOMPARE(controlsWithoutName(page.get()), QStringList());
  }

  void searchKeepsTheCountOfAllLoaded() {
    auto page = seite();
    // Blanks and tabs around the search text are ignored, and the rest may match inside a name:
    // "lager" finds "Hauptlager".
    page->setSuche(QStringLiteral("  lager\t"));
    QVERIFY(page->findChild<QWidget *>(QStringLiteral("standort-1"))->isVisibleTo(page.get()));
    // findChild also finds hidden widgets, so this demands that the row which does not match is
    // gone from the page, not merely hidden.
    QVERIFY(!page->findChild<QWidget *>(QStringLiteral("standort-3")));
    page->setSuche(QStringLiteral("xyz"));
    QCOMPARE(texte(page.get(), QStringLiteral("leerText")),
             QStringList{QStringLiteral("Keine Standorte für diese Suche.")});
    // The search filters only the rows. The summary still counts the 4 loaded locations although
    // none of them matches "xyz".
    QCOMPARE(page->findChild<QLabel *>(QStringLiteral("zusammenfassung"))->accessibleName(),
             QStringLiteral("4 Standorte · 4 Werkzeuge zugeordnet"));
  }

  void quickChipClicksEndWithTheSelectedChip() {
    auto page = seite();
    fake::Response spaet =
        fake::Response::json(200, QJsonObject{{QStringLiteral("standorte"), QJsonArray()}});
    // The empty archive answer is kept back until the active list has loaded, so the older load is
    // the last to be answered.
    spaet.held = true;
    f.service->scriptNext("GET", QStringLiteral("/tools/v1/standorte"), spaet);
    QSignalSpy geladen(page.get(), &StandorteListeView::geladen);
    page->archivWaehlen(true);
    // Both chips load from the same path. Switching back before the first request has taken the
    // scripted answer could hand that answer to the second one.
    QTRY_COMPARE(f.service->heldCount(), 1);
    page->archivWaehlen(false);
    QVERIFY(geladen.wait());
    // The outdated answer arrives now. If the page took it, the 4 active locations would be
    // replaced by its empty list.
    QVERIFY(f.service->releaseHeldTo(f.network));
    QVERIFY(!page->archiv());
    QCOMPARE(page->standorte().size(), 4);
    // A dropped answer must not block the chip: choosing the archive again sends a new request,
    // which gets the demo data.
    page->archivWaehlen(true);
    QVERIFY(geladen.wait());
    QCOMPARE(namen(page->standorte()), QStringList{QStringLiteral("Alte Werkstatt")});
    // An archived row offers the way back where an active row offers "Archivieren".
    QVERIFY(F::inZeile<QAbstractButton>(page.get(), QStringLiteral("standort-4"),
                                        QStringLiteral("Reaktivieren")));
  }

  // An expired sign-in, on the load or on archiving, ends the session without a message here.
  void expiredSignInEndsTheSession_data() {
    QTest::addColumn<bool>("beimArchivieren");
    QTest::newRow("load") << false;
    QTest::newRow("archive") << true;
  }
  void expiredSignInEndsTheSession() {
    QFETCH(bool, beimArchivieren);
    const fake::Response abgelaufen = fake::Response::error(401, QStringLiteral("abgelaufen"));
    if (!beimArchivieren) {
      // Scripted before the page is built, because the first load starts when the page is shown.
      f.service->scriptNext("GET", QStringLiteral("/tools/v1/standorte"), abgelaufen);
      auto page = seite();
      QVERIFY(f.abgelaufen());
      // The load failed, yet no error text is set, as the end of the session already tells the
      // user.
      QCOMPARE(page->ladeFehler(), std::nullopt);
      return;
    }
    // Here the first load has to succeed, since the row with the archive button comes from it.
    // Only the POST meets the 401.
    auto page = seite();
    f.service->scriptNext("POST", QStringLiteral("/tools/v1/standorte/5/archivieren"), abgelaufen);
    QSignalSpy beendet(page.get(), &StandorteListeView::aktionBeendet);
    QVERIFY(F::ausloesen(F::inZeile<QAbstractButton>(page.get(), QStringLiteral("standort-5"),
                                                     QStringLiteral("Archivieren"))));
    QVERIFY(beendet.wait());
    QVERIFY(f.abgelaufen());
    QCOMPARE(alert(page.get()), QString());
  }

  // The refusal of a token replaced while the load ran ends nothing: the newer sign-in stays,
  // and the page shows the failed load.
  void lateRefusalOfAReplacedTokenKeepsTheSession() {
    // Kept to compare with later, because `f.token` is overwritten while the request is still
    // open.
    const QString alt = f.token;
    fake::Response abgelehnt = fake::Response::error(401, QStringLiteral("abgelaufen"));
    abgelehnt.held = true;
    f.service->scriptNext("GET", QStringLiteral("/tools/v1/standorte"), abgelehnt);
    // Built directly and not with `seite()`, which would wait for a load that cannot end while its
    // answer is held.
    StandorteListeView page(*f.anmeldung, {});
    QSignalSpy geladen(&page, &StandorteListeView::geladen);
    page.show();
    QTRY_COMPARE(f.service->heldCount(), 1);
    // The open request was sent with the old token, so the 401 released next says nothing about
    // this new one.
    f.token = fake::issueToken(*f.service, QStringLiteral("demo@telmokar.example"),
                               fake::TokenKind::Tools);
    QVERIFY(f.service->releaseHeldTo(f.network));
    // Read without a further wait: the released answer has to end the load exactly once.
    QCOMPARE(geladen.count(), 1);
    QVERIFY(sitzungsende::unberuehrt(*f.anmeldung, alt));
    QCOMPARE(page.zustand(), StandorteListeView::Zustand::fehler);
    QCOMPARE(page.ladeFehler(), std::optional<QString>(QStringLiteral("Nicht angemeldet.")));
  }

  void withoutRightNothingChanges() {
    // Set before the page is built, so that it is created for an account without the rights.
    // Reading stays allowed, which is why the 4 locations still load.
    f.anmeldung->setZustand(ToolsAnmeldung::Zustand::angemeldet(F::konto(false, false)));
    auto page = seite();
    QCOMPARE(page->standorte().size(), 4);
    QVERIFY(!F::finde<QWidget>(page.get(), QStringLiteral("Standort anlegen")));
    QVERIFY(!F::inZeile<QAbstractButton>(page.get(), QStringLiteral("standort-1"),
                                         QStringLiteral("Bearbeiten")));
  }

  void failedFirstLoadOffersRetry() {
    f.service->scriptNext("GET", QStringLiteral("/tools/v1/standorte"),
                          fake::Response::error(500, QStringLiteral("kaputt")));
    auto page = seite();
    QCOMPARE(page->zustand(), StandorteListeView::Zustand::fehler);
    // Nothing is known: no count stands there as if it were one.
    const auto zusammenfassung = [&page] {
      return page->findChild<QLabel *>(QStringLiteral("zusammenfassung"))->accessibleName();
    };
    // Both counts read "–" because a 0 would claim that the service had answered with no
    // locations.
    QCOMPARE(zusammenfassung(), QStringLiteral("– Standorte · – Werkzeuge zugeordnet"));
    auto *nochmal = F::finde<QAbstractButton>(page.get(), QStringLiteral("Erneut laden"));
    QVERIFY(nochmal);
    // Attached only after the failed load, so the signal awaited below belongs to the retry.
    QSignalSpy geladen(page.get(), &StandorteListeView::geladen);
    nochmal->click();
    QVERIFY(geladen.wait());
    QCOMPARE(page->standorte().size(), 4);

    // The archive fails to load: the active locations are not passed off as archived ones.
    f.service->scriptNext("GET", QStringLiteral("/tools/v1/standorte"),
                          fake::Response::error(500, QStringLiteral("kaputt")));
    page->archivWaehlen(true);
    QVERIFY(geladen.wait());
    // The summary follows the chosen chip even though its load failed, and again shows dashes
    // instead of the 4 counted before.
    QCOMPARE(zusammenfassung(), QStringLiteral("– archivierte Standorte · – Werkzeuge zugeordnet"));
    QVERIFY(page->standorte().isEmpty());
    QVERIFY(F::finde<QAbstractButton>(page.get(), QStringLiteral("Erneut laden")));
  }

  // A status of 0 means that nothing is scripted, so the fake refuses by its own rule: location 1
  // still has tools. Location 5 has none and could be archived, which leaves the scripted 403 as
  // the only reason for its refusal.
  void archivingRefusals_data() {
    QTest::addColumn<QString>("zeile");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("meldung");
    QTest::newRow("tools still there") << QStringLiteral("1") << 0
                                       << QStringLiteral("Am Standort sind noch Werkzeuge. Ordne "
                                                         "sie zuerst einem anderen Standort zu.");
    QTest::newRow("403") << QStringLiteral("5") << 403
                         << QStringLiteral("Nur Inhaber und Verwalter dürfen Standorte ändern.");
  }
  void archivingRefusals() {
    QFETCH(QString, zeile);
    QFETCH(int, status);
    QFETCH(QString, meldung);
    auto page = seite();
    if (status)
      f.service->scriptNext("POST", QStringLiteral("/tools/v1/standorte/%1/archivieren").arg(zeile),
                            fake::Response::error(status, QStringLiteral("nein")));
    QSignalSpy beendet(page.get(), &StandorteListeView::aktionBeendet);
    QVERIFY(F::ausloesen(F::inZeile<QAbstractButton>(
        page.get(), QStringLiteral("standort-") + zeile, QStringLiteral("Archivieren"))));
    // Checked before the wait, while the request is still under way. The page names the location
    // it works on, 5 for the row "standort-5".
    QCOMPARE(page->arbeitetAn(), std::optional<qint64>(zeile.toLongLong()));
    // While one location is being archived, the buttons of other rows are locked too; row 2 has no
    // part in either case.
    QVERIFY(!F::inZeile<QAbstractButton>(page.get(), QStringLiteral("standort-2"),
                                         QStringLiteral("Bearbeiten"))
                 ->isEnabled());
    QVERIFY(beendet.wait());
    QCOMPARE(alert(page.get()), meldung);
    // A refusal takes nothing out of the list.
    QCOMPARE(page->standorte().size(), 4);
  }

  void archivingAnEmptyLocationReloads() {
    auto page = seite();
    QSignalSpy beendet(page.get(), &StandorteListeView::aktionBeendet);
    QVERIFY(F::ausloesen(F::inZeile<QAbstractButton>(page.get(), QStringLiteral("standort-5"),
                                                     QStringLiteral("Archivieren"))));
    QVERIFY(beendet.wait());
    // Read right after the signal, so `aktionBeendet` has to come after the reload and not just
    // after the POST. Of the 4 active locations 3 remain.
    QCOMPARE(page->standorte().size(), 3);
  }

  void formValidatesAndSaves() {
    auto page = seite();
    page->formularOeffnen(StandortFormular::Ziel::neu());
    auto *form = page->findChild<StandortFormular *>();
    QVERIFY(form);
    // A name made only of blanks counts as empty. The message belongs to the field, is repeated as
    // its accessible description, stays out of the form's general errors, and no request is sent.
    form->nameFeld()->setText(QStringLiteral("   "));
    form->speichernKnopf()->click();
    QCOMPARE(form->feldMeldung(StandortEingabe::Feld::name),
             QStringLiteral("Bitte einen Namen eingeben."));
    QCOMPARE(form->nameFeld()->accessibleDescription(),
             QStringLiteral("Bitte einen Namen eingeben."));
    QCOMPARE(form->fehler(), QStringList());
    QCOMPARE(f.anfragen("POST", QStringLiteral("/tools/v1/standorte")), 0);
    form->nameFeld()->setText(QStringLiteral("hauptlager"));
    // Changing the name clears the field's message at once, without another attempt to save.
    QCOMPARE(form->feldMeldung(StandortEingabe::Feld::name), QString());
    // The check for duplicates ignores case, so "hauptlager" collides with "Hauptlager". This
    // refusal lands in the form's general errors and quotes the name as typed.
    form->speichernKnopf()->click();
    QTRY_VERIFY(!form->speichert());
    QCOMPARE(form->fehler(),
             QStringList{QStringLiteral("Einen Standort „hauptlager“ gibt es bereits.")});
    form->nameFeld()->setText(QStringLiteral("Container Süd"));
    // The index counts from 0, so 4 picks the fifth kind, which must go out as "sonstiges".
    form->artAuswahl()->setCurrentIndex(4);
    // A successful save makes the page load again, so this signal shows that the form has told the
    // page.
    QSignalSpy geladen(page.get(), &StandorteListeView::geladen);
    form->speichernKnopf()->click();
    QVERIFY(geladen.wait());
    // last() takes the newest POST, the one for "Container Süd".
    const QJsonObject body =
        f.service->receivedFor("POST", QStringLiteral("/tools/v1/standorte")).last().json();
    QCOMPARE(body.value(QStringLiteral("art")).toString(), QStringLiteral("sonstiges"));
    // The address was never filled in but still goes out as a string, neither null nor left out.
    QVERIFY(body.value(QStringLiteral("adresse")).isString());
    QCOMPARE(page->standorte().size(), 5);
  }

  void editFormStartsFromTheRecord() {
    auto page = seite();
    // Index 2 is the third active location, with id 3, which is why the PATCH below is scripted
    // for that path.
    page->formularOeffnen(StandortFormular::Ziel::bearbeiten(page->standorte().at(2)));
    auto *form = page->findChild<StandortFormular *>();
    QCOMPARE(form->windowTitle(), QStringLiteral("Standort bearbeiten"));
    QCOMPARE(form->nameFeld()->text(), QStringLiteral("Baustelle Lindenweg"));
    QCOMPARE(form->artAuswahl()->currentText(), QStringLiteral("Baustelle"));
    // The line break in the note must survive the way into the field.
    QCOMPARE(form->notizFeld()->toPlainText(),
             QStringLiteral("Bis Ende Juni\nSchlüssel beim Polier"));
    f.service->scriptNext("PATCH", QStringLiteral("/tools/v1/standorte/3"),
                          fake::Response::error(403, QStringLiteral("nein")));
    form->speichernKnopf()->click();
    QTRY_VERIFY(!form->speichert());
    QCOMPARE(form->fehler(),
             QStringList{QStringLiteral("Nur Inhaber und Verwalter dürfen Standorte pflegen.")});
    // After a refused save the form keeps its input, so nothing has to be typed again.
    QCOMPARE(form->nameFeld()->text(), QStringLiteral("Baustelle Lindenweg"));
  }

  void detailListsToolsAndReloadsAfterAChange() {
    // The lambda below holds references to these two locals. They are declared before the
    // navigation and therefore outlive it.
    QList<Werkzeug> geoeffnet;
    std::function<void()> geaendert;
    WerkzeugAnsichten ansichten;
    // Stands in for the tool's own page: it records which tool was opened and keeps the callback,
    // so the test can report a change later as that page would.
    ansichten.detail = [&](const Werkzeug &werkzeug, std::function<void()> onGeaendert) {
      geoeffnet << werkzeug;
      geaendert = std::move(onGeaendert);
      auto *seite = new QWidget;
      seite->setObjectName(QStringLiteral("werkzeugDetail"));
      return seite;
    };
    auto page = seite(ansichten);
    // release() gives up the pointer's ownership because the navigation takes the page over as its
    // first widget.
    ToolsNavigation navigation(page.release());
    navigation.resize(1200, 900);
    navigation.show();
    auto *liste = qobject_cast<StandorteListeView *>(navigation.widget(0));
    auto *link = liste->findChild<KlickZeile *>(QStringLiteral("standortLink"));
    // A screen reader hears the row as a button named by the location, and can press it.
    QAccessibleInterface *gelesen = QAccessible::queryAccessibleInterface(link);
    QCOMPARE(gelesen->role(), QAccessible::Button);
    QCOMPARE(gelesen->text(QAccessible::Name), QStringLiteral("Hauptlager"));
    // Presses through the accessibility interface and not with a mouse click, so the path of a
    // screen reader is what opens the detail.
    gelesen->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The depth counts the pages on the stack: 1 for the list, 2 with the detail, and 3 once a
    // tool is open.
    QTRY_COMPARE(navigation.tiefe(), 2);
    auto *detail = navigation.findChild<StandortDetailView *>();
    QVERIFY(detail);
    // The detail may have loaded while the navigation was waited for.
    QTRY_COMPARE(detail->werkzeuge().size(), 2);
    // This location has no note, so the card for it is not created at all.
    QVERIFY(!detail->findChild<QWidget *>(QStringLiteral("notizKarte")));
    QWidget *zeile = detail->findChild<QWidget *>(QStringLiteral("werkzeug-3"));
    QCOMPARE(zeile->findChild<DesignText *>(QStringLiteral("typ"))->text(),
             QStringLiteral("Messgerät"));
    // Return opens a row as a click does.
    zeile->setFocus();
    QTest::keyClick(zeile, Qt::Key_Return);
    QCOMPARE(geoeffnet.size(), 1);
    QCOMPARE(geoeffnet.first().id, 3);
    QCOMPARE(navigation.tiefe(), 3);
    // The tool moved elsewhere: the detail loads again when told.
    f.service->scriptNext(
        "GET", QStringLiteral("/tools/v1/standorte/1/werkzeuge"),
        fake::Response::json(200, QJsonObject{{QStringLiteral("werkzeuge"), QJsonArray()}}));
    // The empty answer had to be scripted before this call, or the reload would bring the same 2
    // tools back.
    geaendert();
    QTRY_VERIFY(detail->werkzeuge().isEmpty());
    QVERIFY(texte(detail, QStringLiteral("leerText"))
                .first()
                .startsWith(QStringLiteral("Diesem Standort sind keine Werkzeuge zugeordnet.")));
  }

  void detailShowsAFailedLoadInTheCard() {
    // Built by hand, as the detail needs only the record and no list page. The note is set so its
    // card can be checked: a failed load of the tools must not take it away.
    Standort standort;
    standort.id = 3;
    standort.name = QStringLiteral("Baustelle Lindenweg");
    standort.art = StandortArt::baustelle;
    standort.notiz = QStringLiteral("Bis Ende Juni");
    f.service->scriptNext("GET", QStringLiteral("/tools/v1/standorte/3/werkzeuge"),
                          fake::Response::error(404, QStringLiteral("weg")));
    StandortDetailView detail(*f.anmeldung, standort, {});
    QSignalSpy geladen(&detail, &StandortDetailView::geladen);
    detail.show();
    QVERIFY(geladen.wait());
    QCOMPARE(detail.fehler(), std::optional<QString>(QStringLiteral("Werkzeug nicht gefunden")));
    QVERIFY(detail.findChild<QWidget *>(QStringLiteral("notizKarte")));
  }

  // The card counts its tools only once a list has come: while the first load runs, and after
  // it failed, the count reads "–" and the card says why; a failed reload keeps the rows and
  // the count of the list that came, with the reason.
  void detailCountsOnlyAListThatCame_data() {
    // An empty optional means that nothing is scripted and the first load gets the demo data. Only
    // the reload row uses it, since it needs a list that came before the failure.
    QTest::addColumn<std::optional<fake::Response>>("zuerst");
    QTest::addColumn<bool>("erneutScheitert");
    fake::Response langsam =
        fake::Response::json(200, QJsonObject{{QStringLiteral("werkzeuge"), QJsonArray()}});
    langsam.held = true;
    QTest::newRow("server error") << std::optional(fake::Response::error(500, QStringLiteral("x")))
                                  << false;
    // The status is 200 but the JSON is cut off. This has to count as a failed load, not as an
    // empty list.
    QTest::newRow("malformed answer")
        << std::optional(fake::Response::raw(200, "{\"werkzeuge\": [", "application/json"))
        << false;
    QTest::newRow("slow") << std::optional(langsam) << false;
    QTest::newRow("reload fails") << std::optional<fake::Response>() << true;
  }
  void detailCountsOnlyAListThatCame() {
    QFETCH(std::optional<fake::Response>, zuerst);
    QFETCH(bool, erneutScheitert);
    const QString pfad = QStringLiteral("/tools/v1/standorte/1/werkzeuge");
    if (zuerst) f.service->scriptNext("GET", pfad, *zuerst);
    Standort standort;
    standort.id = 1;
    standort.name = QStringLiteral("Hauptlager");
    standort.art = StandortArt::lager;
    StandortDetailView detail(*f.anmeldung, standort, {});
    QSignalSpy geladen(&detail, &StandortDetailView::geladen);
    detail.show();
    // Looks the card up and reads its visible texts on each call, so a later call sees the current
    // state. The result is a list of whole texts: contains("0") matches a text that is exactly
    // "0", not one such as "10".
    const auto karte = [&detail] {
      QStringList texte;
      QWidget *k = detail.findChild<QWidget *>(QStringLiteral("werkzeugKarte"));
      for (DesignText *t : k->findChildren<DesignText *>())
        if (t->isVisibleTo(k)) texte << t->text();
      return texte;
    };
    // The held case is checked here and returns early, because waiting for `geladen` below would
    // time out while the answer is kept back.
    if (zuerst && zuerst->held) {
      QTRY_COMPARE(f.service->heldCount(), 1);
      QVERIFY(detail.laedt());
      QVERIFY(karte().contains(QStringLiteral("–")));
      // The scripted list is in fact empty, but a 0 must not appear before the answer is there.
      QVERIFY(!karte().contains(QStringLiteral("0")));
      QVERIFY(f.service->releaseHeldTo(f.network));
      QTRY_VERIFY(!detail.laedt());
      // An empty list that came is a true 0.
      QVERIFY(karte().contains(QStringLiteral("0")));
      return;
    }
    QVERIFY(geladen.wait());
    if (erneutScheitert) {
      QCOMPARE(detail.werkzeuge().size(), 2);
      // Scripted only now, after the first load has brought the 2 tools, so that the failure meets
      // the reload.
      f.service->scriptNext("GET", pfad, fake::Response::error(500, QStringLiteral("x")));
      detail.laden();
      QVERIFY(geladen.wait());
    }
    QVERIFY(detail.fehler());
    // The card itself must show the reason. On a failure the message lists the texts found there.
    QVERIFY2(karte().contains(*detail.fehler()), qPrintable(karte().join(QStringLiteral("|"))));
    if (erneutScheitert) {
      // The count and the rows both stay from the first list, and tool 3 is one of its 2 tools.
      QVERIFY(karte().contains(QStringLiteral("2")));
      QVERIFY(detail.findChild<QWidget *>(QStringLiteral("werkzeug-3")));
    } else {
      QVERIFY2(karte().contains(QStringLiteral("–")),
               qPrintable(karte().join(QStringLiteral("|"))));
      QVERIFY(!karte().contains(QStringLiteral("0")));
    }
  }
};

// Runs the private slots as tests, with init() and cleanup() around each. The .moc include below
// is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(StandorteSeiteTest)
#include "tst_standorteseite.moc"
