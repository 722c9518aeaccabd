// The tool list: type chips and filtering, loading, overlapping loads, failures, rights, and
// the creation road that opens the new tool's page.
#include "designkit/designtext.h"
#include "designkit/emptystate.h"
#include "designkit/macpage.h"
#include "inventarfixture.h"
#include "tools/common/toolsseite.h"
#include "tools/inventory/objektbildview.h"
#include "tools/inventory/werkzeuganlegenview.h"
#include "tools/inventory/werkzeugauswahl.h"
#include "tools/inventory/werkzeugdetailmac.h"
#include "tools/inventory/werkzeuglisteview.h"

#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// Every record carries the same note and location. If the search looked at either, a word from
// them would match the whole list, which one row of filtering_data relies on.
Werkzeug werkzeug(qint64 id, const QString &name, std::optional<QString> typ = std::nullopt,
                  std::optional<QString> hersteller = std::nullopt) {
  Werkzeug w;
  w.id = id;
  w.name = name;
  w.typ = std::move(typ);
  w.hersteller = std::move(hersteller);
  w.notiz = QStringLiteral("Liegt im Schlüsselkasten");
  w.standort = QStringLiteral("Bohrlager");
  return w;
}

// Keeps the order of the list, so comparing the names also checks that filtering does not reorder
// the tools.
QStringList namen(const QList<Werkzeug> &werkzeuge) {
  QStringList ergebnis;
  for (const Werkzeug &w : werkzeuge)
    ergebnis << w.name;
  return ergebnis;
}

} // namespace

class TestWerkzeugListe : public QObject {
  Q_OBJECT

  InventarFixture f;

  // The list inside a navigation stack, as the window shows it.
  struct Seite {
    std::unique_ptr<ToolsNavigation> navigation;
    WerkzeugListeView *liste;
  };
  // The stack is not shown yet. Showing it starts the first load, so a test can still script an
  // answer or change the size before it calls show().
  Seite seite(bool archiviert = false) {
    auto *liste = new WerkzeugListeView(archiviert, *f.sitzung,
                                        [](const Werkzeug &w) { return new QLabel(w.name); });
    Seite s{std::make_unique<ToolsNavigation>(liste), liste};
    s.navigation->resize(1100, 700);
    return s;
  }
  // Waits for the end of a load that has already been started. This works because the answer is
  // handled only once wait() runs the event loop, so call it right after the trigger. The signal
  // also comes after a failed load; true does not mean that tools arrived.
  static bool geladen(WerkzeugListeView &liste) {
    QSignalSpy spy(&liste, &WerkzeugListeView::geladen);
    return spy.wait(5000);
  }
  // Counts a row as shown by its visibility relative to root, so rows hidden by a filter drop out.
  static QStringList zeilen(const QWidget &root) {
    QStringList ergebnis;
    for (QAbstractButton *b : root.findChildren<QAbstractButton *>())
      if (b->objectName() == QLatin1String("WerkzeugZeile") && b->isVisibleTo(&root))
        ergebnis << b->accessibleName();
    return ergebnis;
  }

private Q_SLOTS:
  void initTestCase() {
    TELMOKAR_REQUIRE_KEYRING_SESSION();
    f.start("tst_werkzeugliste");
  }
  void init() { f.anmelden(); }
  void cleanup() { f.ende(); }

  // Types are compared as raw text, not by German sorting rules. "Schraubendreher" precedes "Säge"
  // because c (U+0063) is smaller than ä (U+00E4), and "bohrer" follows "Zange" because lower case
  // letters come after the capitals. The tool without a type forms no group, and the two "Zange"
  // count as 2.
  void typesGroupExactlyInCodePointOrder() {
    const QList<Werkzeug> liste{werkzeug(1, QStringLiteral("A"), QStringLiteral("Zange")),
                                werkzeug(2, QStringLiteral("B"), QStringLiteral("bohrer")),
                                werkzeug(3, QStringLiteral("C"), QStringLiteral("Säge")),
                                werkzeug(4, QStringLiteral("D"), QStringLiteral("Schraubendreher")),
                                werkzeug(5, QStringLiteral("E"), QStringLiteral("Zange")),
                                werkzeug(6, QStringLiteral("F"))};
    const QList<werkzeugauswahl::Typ> erwartet{{QStringLiteral("Schraubendreher"), 1},
                                               {QStringLiteral("Säge"), 1},
                                               {QStringLiteral("Zange"), 2},
                                               {QStringLiteral("bohrer"), 1}};
    QCOMPARE(werkzeugauswahl::typen(liste), erwartet);
  }

  void filtering_data() {
    QTest::addColumn<QString>("suche");
    QTest::addColumn<QString>("typ");
    QTest::addColumn<QStringList>("treffer");
    // The space and the tab are trimmed, and "bohr" then matches within a word and regardless of
    // case.
    QTest::newRow("padded lower case")
        << QStringLiteral(" bohr\t") << QString()
        << QStringList{QStringLiteral("Akku-Bohrhammer"), QStringLiteral("Bohrer klein")};
    QTest::newRow("upper case") << QStringLiteral("HAMMER") << QString()
                                << QStringList{QStringLiteral("Akku-Bohrhammer")};
    QTest::newRow("only in type") << QStringLiteral("messger") << QString()
                                  << QStringList{QStringLiteral("Laser")};
    // Each record has this word in its note. "Schlüsselsatz" shares just the beginning with it, so
    // nothing is found.
    QTest::newRow("note and location not searched")
        << QStringLiteral("Schlüsselkasten") << QString() << QStringList{};
    QTest::newRow("umlaut counts") << QStringLiteral("Schlussel") << QString() << QStringList{};
    // This row and the next differ only in the case of the first letter and find different tools:
    // the type filter, unlike the search, respects case. The tool without a type appears in
    // neither.
    QTest::newRow("type is exact")
        << QString() << QStringLiteral("Bohrer") << QStringList{QStringLiteral("Akku-Bohrhammer")};
    QTest::newRow("type drops untyped")
        << QString() << QStringLiteral("bohrer") << QStringList{QStringLiteral("Bohrer klein")};
  }
  void filtering() {
    QFETCH(QString, suche);
    QFETCH(QString, typ);
    QFETCH(QStringList, treffer);
    const QList<Werkzeug> liste{
        werkzeug(1, QStringLiteral("Akku-Bohrhammer"), QStringLiteral("Bohrer")),
        werkzeug(2, QStringLiteral("Bohrer klein"), QStringLiteral("bohrer")),
        werkzeug(3, QStringLiteral("Laser"), QStringLiteral("Messgerät")),
        werkzeug(4, QStringLiteral("Schlüsselsatz")),
    };
    // An empty cell in the table means no type filter, which is not the same as filtering for an
    // empty type.
    const std::optional<QString> filter = typ.isEmpty() ? std::nullopt : std::optional(typ);
    // A row with neither a search nor a type would let every tool through and test nothing.
    if (suche.isEmpty() && !filter) QFAIL("table row without a condition");
    QCOMPARE(namen(werkzeugauswahl::gefiltert(liste, suche, filter)), treffer);
  }

  // Follows the first load from the request's status parameter to the rows on screen, then
  // searches for something that matches nothing.
  void loadsAndShowsTheDemoTools() {
    Seite s = seite();
    s.navigation->show();
    QVERIFY(geladen(*s.liste));
    QCOMPARE(s.liste->zustand(), WerkzeugListeView::Zustand::fertig);
    QCOMPARE(s.liste->werkzeuge().size(), 5); // the active ones
    QCOMPARE(f.service.receivedFor("GET", QStringLiteral("/tools/v1/werkzeuge"))
                 .last()
                 .query.queryItemValue(QStringLiteral("status")),
             QStringLiteral("aktiv"));
    const QStringList rows = zeilen(*s.liste);
    QCOMPARE(rows.size(), 5);
    // The spoken name of a row strings together name, type, maker, serial number and state.
    QCOMPARE(rows.first(),
             QStringLiteral("Akku-Bohrschrauber, Elektrowerkzeug, Ferrox, FX-18-20931, Aktiv"));
    QVERIFY(
        InventarFixture::finde<QAbstractButton>(*s.liste, QStringLiteral("Werkzeug hinzufügen")));
    // The search keeps the summary's count and narrows the counter.
    s.liste->kopf()->searchEdit()->setText(QStringLiteral("nichts passt"));
    QCOMPARE(zeilen(*s.liste).size(), 0);
    QVERIFY(InventarFixture::finde<QWidget>(*s.liste,
                                            QStringLiteral("Keine Werkzeuge für diese Auswahl.")));
    const QList<QLabel *> summary = s.liste->kopf()->findChildren<QLabel *>();
    bool gefunden = false;
    for (QLabel *label : summary)
      gefunden = gefunden || label->accessibleName() == QStringLiteral("5 Werkzeuge · 3 Typen");
    QVERIFY(gefunden);
  }

  void archiveModeHasNoAddAndItsOwnEmptyState() {
    f.service.scriptNext(
        "GET", QStringLiteral("/tools/v1/werkzeuge"),
        fake::Response::json(200, QJsonObject{{QStringLiteral("werkzeuge"), QJsonArray()}}));
    Seite s = seite(true);
    s.navigation->show();
    QVERIFY(geladen(*s.liste));
    // With an empty list there are no rows that could fetch photos, so the last request is still
    // the one for the list.
    QCOMPARE(f.service.received().last().query.queryItemValue(QStringLiteral("status")),
             QStringLiteral("archiviert"));
    QVERIFY(
        !InventarFixture::finde<QAbstractButton>(*s.liste, QStringLiteral("Werkzeug hinzufügen")));
    auto *leer = s.liste->findChild<TelmokarEmptyState *>();
    QVERIFY(leer);
    QVERIFY(!leer->button());
  }

  // The list is empty on purpose: adding is offered both by the page's button and by the button of
  // the empty state, and without the right both have to be missing.
  void withoutRightNoAddAnywhere() {
    f.anmelden(false);
    f.service.scriptNext(
        "GET", QStringLiteral("/tools/v1/werkzeuge"),
        fake::Response::json(200, QJsonObject{{QStringLiteral("werkzeuge"), QJsonArray()}}));
    Seite s = seite();
    s.navigation->show();
    QVERIFY(geladen(*s.liste));
    QVERIFY(
        !InventarFixture::finde<QAbstractButton>(*s.liste, QStringLiteral("Werkzeug hinzufügen")));
    QVERIFY(!s.liste->findChild<TelmokarEmptyState *>()->button());
  }

  // Three loads follow one another: the first fails and offers a retry, the retry succeeds, and a
  // later refresh fails again. Only a failure without rows to fall back on may take the place of
  // the table.
  void failedFirstLoadOffersRetryAndKeepsRowsLater() {
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/werkzeuge"),
                         fake::Response::raw(500, {}));
    Seite s = seite();
    s.navigation->show();
    QVERIFY(geladen(*s.liste));
    QCOMPARE(s.liste->zustand(), WerkzeugListeView::Zustand::fehler);
    auto *leer = s.liste->findChild<TelmokarEmptyState *>();
    QVERIFY(leer && leer->button());
    QCOMPARE(s.liste->fehler(), QStringLiteral("Serverfehler (500)."));
    leer->button()->click();
    QVERIFY(geladen(*s.liste));
    QCOMPARE(zeilen(*s.liste).size(), 5);
    // A failing refresh leaves the rows and shows nothing.
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/werkzeuge"),
                         fake::Response::raw(500, {}));
    s.liste->laden();
    // Checked between sending and answer, when the refresh is still under way.
    QCOMPARE(zeilen(*s.liste).size(), 5); // no progress in place of the table
    QVERIFY(geladen(*s.liste));
    QCOMPARE(zeilen(*s.liste).size(), 5);
    QVERIFY(!s.liste->findChild<TelmokarEmptyState *>());
  }

  void newestLoadWinsOverASlowerOlderOne() {
    Seite s = seite();
    s.navigation->show();
    QVERIFY(geladen(*s.liste));
    // The older load answers last with a stale list; the newer one must stay.
    QJsonArray alt;
    alt.append(QJsonObject{{QStringLiteral("id"), 99},
                           {QStringLiteral("name"), QStringLiteral("Alt")},
                           {QStringLiteral("aktiv"), true}});
    f.service.scriptNext(
        "GET", QStringLiteral("/tools/v1/werkzeuge"),
        f.langsam(fake::Response::json(200, QJsonObject{{QStringLiteral("werkzeuge"), alt}}), 600));
    // This load takes the scripted answer with its single stale tool, which arrives after 600 ms.
    s.liste->laden();
    // Lets the first request leave before the second one starts. The scripted answer goes to the
    // next matching request, so the order decides which load gets the stale list.
    QTest::qWait(50);
    s.liste->laden();
    QVERIFY(geladen(*s.liste));
    QCOMPARE(s.liste->werkzeuge().size(), 5);
    // Longer than the 600 ms delay, so the stale answer has come in by now. Had it been accepted,
    // there would be 1 tool instead of 5.
    QTest::qWait(800);
    QCOMPARE(s.liste->werkzeuge().size(), 5);
  }

  // Thirteen types at the width of the default window: the chips wrap, the table keeps the
  // page's width with its "Status" column in view, and tabbing through the chips never scrolls
  // the page sideways.
  void manyTypeChipsWrapAndTheTableFits() {
    QJsonArray liste;
    for (int i = 1; i <= 13; ++i)
      liste.append(
          QJsonObject{{QStringLiteral("id"), i},
                      {QStringLiteral("name"), QStringLiteral("Werkzeug %1").arg(i)},
                      {QStringLiteral("typ"), QStringLiteral("Werkzeugtyp Nummer %1").arg(i)},
                      {QStringLiteral("aktiv"), true}});
    f.service.scriptNext(
        "GET", QStringLiteral("/tools/v1/werkzeuge"),
        fake::Response::json(200, QJsonObject{{QStringLiteral("werkzeuge"), liste}}));
    Seite s = seite();
    // The width is set before the window is shown, so the first layout already uses it.
    s.navigation->resize(1135, 700);
    s.navigation->show();
    QVERIFY(geladen(*s.liste));
    QVERIFY(QTest::qWaitForWindowExposed(s.navigation.get()));
    auto *scroll = s.liste->findChild<QScrollArea *>();
    QVERIFY(scroll);
    QList<TelmokarFilterChip *> chips;
    // One chip more than the thirteen types. The assignment sits inside the macro so that each
    // attempt searches again, as chips may still be created after the load.
    QTRY_COMPARE((chips = s.liste->findChildren<TelmokarFilterChip *>()).size(), 14);
    QTRY_VERIFY(chips.last()->isVisible());
    const QRect sicht = scroll->viewport()->rect();
    // A maximum of 0 means that the content is no wider than the viewport, so there is nothing to
    // scroll sideways.
    QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
    DesignText *status = nullptr;
    for (DesignText *t : s.liste->findChildren<DesignText *>())
      if (t->text().compare(QStringLiteral("Status"), Qt::CaseInsensitive) == 0) status = t;
    QVERIFY(status);
    // The position is translated into the viewport's coordinates. Both corners have to lie inside,
    // so a column heading cut off at the right edge fails.
    QVERIFY(sicht.contains(QRect(status->mapTo(scroll->viewport(), QPoint(0, 0)), status->size())));
    for (TelmokarFilterChip *chip : std::as_const(chips)) {
      chip->setFocus(Qt::TabFocusReason);
      // Scrolling caused by the change of focus may come through posted events, so these are
      // handled before the position is read.
      QCoreApplication::processEvents();
      QCOMPARE(scroll->horizontalScrollBar()->value(), 0);
      const QRect feld(chip->mapTo(scroll->viewport(), QPoint(0, 0)), chip->size());
      // Just the left and right edges matter here; a chip may lie above or below the visible part.
      // The chip's text is printed to tell which one failed.
      QVERIFY2(feld.left() >= sicht.left() && feld.right() <= sicht.right(),
               qPrintable(chip->text()));
    }
  }

  // Return and Enter open a row as Space and a click do.
  void returnOpensARow() {
    Seite s = seite();
    s.navigation->show();
    QVERIFY(geladen(*s.liste));
    QAbstractButton *zeile = nullptr;
    QTRY_VERIFY((zeile = s.liste->findChild<QAbstractButton *>(QStringLiteral("WerkzeugZeile"))));
    zeile->setFocus();
    QTest::keyClick(zeile, Qt::Key_Return);
    // There is no wait before this check: the page has to be pushed while the key press is being
    // handled.
    QCOMPARE(s.navigation->tiefe(), 2);
    QVERIFY(qobject_cast<WerkzeugDetailMac *>(s.navigation->currentWidget()));
  }

  // Archiving or reactivating on a tool's page closes it, and the list loads once for the
  // change, not once for the change and once more for being shown.
  void aChangeOnTheToolsPageLoadsTheListOnce_data() {
    QTest::addColumn<bool>("archiv");
    QTest::newRow("archivieren") << false;
    QTest::newRow("reaktivieren") << true;
  }
  void aChangeOnTheToolsPageLoadsTheListOnce() {
    QFETCH(bool, archiv);
    Seite s = seite(archiv);
    s.navigation->show();
    QVERIFY(geladen(*s.liste));
    QAbstractButton *zeile = nullptr;
    QTRY_VERIFY((zeile = s.liste->findChild<QAbstractButton *>(QStringLiteral("WerkzeugZeile"))));
    zeile->click();
    auto *detail = qobject_cast<WerkzeugDetailMac *>(s.navigation->currentWidget());
    QVERIFY(detail);
    // Drops the request of the first load, so the count at the end covers the change alone.
    f.service.clearReceived();
    // Set up before the change because waitFor() runs the event loop itself and the list may
    // finish loading during it. That is why the check below accepts a signal already counted and
    // otherwise waits for one.
    QSignalSpy neu(s.liste, &WerkzeugListeView::geladen);
    QCoro::waitFor(archiv ? detail->reaktivieren() : detail->archivieren());
    QTRY_COMPARE(s.navigation->tiefe(), 1);
    QVERIFY(neu.count() > 0 || neu.wait(5000));
    QCOMPARE(f.anfragen("GET", QStringLiteral("/tools/v1/werkzeuge")), 1);
  }

  void chosenTypeSurvivesReloadAndHidesUntyped() {
    Seite s = seite();
    s.navigation->show();
    QVERIFY(geladen(*s.liste));
    s.liste->setTypFilter(QStringLiteral("Messgerät"));
    QCOMPARE(zeilen(*s.liste).size(), 1);
    // The reload replaces the tools but not the chosen type. One row before and after shows that
    // the filter is also applied to the new list.
    s.liste->laden();
    QVERIFY(geladen(*s.liste));
    QCOMPARE(s.liste->typFilter(), std::optional<QString>(QStringLiteral("Messgerät")));
    QCOMPARE(zeilen(*s.liste).size(), 1);
  }

  // Follows the whole way from the form through the save and the list to the new tool's page.
  void createdToolIsListedAndItsPageOpens() {
    Seite s = seite();
    s.navigation->show();
    QVERIFY(geladen(*s.liste));
    s.liste->anlegenOeffnen();
    WerkzeugAnlegenView *sheet = s.liste->anlegenSheet();
    QVERIFY(sheet);
    sheet->feld(WerkzeugEingabe::Feld::name)->setText(QStringLiteral("Neue Flex"));
    QTest::keyClick(sheet->feld(WerkzeugEingabe::Feld::name), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(s.navigation->tiefe(), 2, 5000);
    // Checked without a further wait: by the time the page opens, the list already contains the
    // new tool.
    QVERIFY(namen(s.liste->werkzeuge()).contains(QStringLiteral("Neue Flex")));
    auto *detail = qobject_cast<WerkzeugDetailMac *>(s.navigation->currentWidget());
    QVERIFY(detail);
    QCOMPARE(detail->werkzeug().name, QStringLiteral("Neue Flex"));
  }

  // The load fails here as well, but a 401 signs out instead of offering a retry in an empty
  // state.
  void expiredSignInSignsOut() {
    f.service.scriptNext("GET", QStringLiteral("/tools/v1/werkzeuge"),
                         fake::Response::raw(401, {}));
    Seite s = seite();
    s.navigation->show();
    QTRY_VERIFY_WITH_TIMEOUT(f.abgelaufen(), 5000);
    QVERIFY(!s.liste->findChild<TelmokarEmptyState *>());
  }

  // The rows' photos are fetched a few at a time: the others wait without fetching, and each
  // photo read lets the next row fetch its own.
  void theRowsFetchTheirPhotosAFewAtATime() {
    // A real picture is encoded in memory, because the views have to decode the answer before
    // bild() has a value.
    QImage bild(24, 24, QImage::Format_RGB32);
    bild.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer puffer(&jpeg);
    puffer.open(QIODevice::WriteOnly);
    QVERIFY(bild.save(&puffer, "JPEG"));
    // Every photo request gets this picture, but the answer is held back until the test releases
    // it. The number of held answers thus tells how many rows are fetching at that moment. The
    // picture is captured by value as the function runs later, once per request.
    f.service.alterAnswers(QStringLiteral("/tools/v1/werkzeuge/\\d+/bild"), [jpeg](fake::Response) {
      fake::Response antwort = fake::Response::raw(200, jpeg, "image/jpeg");
      antwort.held = true;
      return antwort;
    });
    Seite s = seite();
    s.navigation->show();
    QVERIFY(geladen(*s.liste));
    const QList<ObjektBildView *> fotos = s.liste->findChildren<ObjektBildView *>();
    QCOMPARE(fotos.size(), s.liste->werkzeuge().size());
    // The sums below need these bounds. More than 3 photos are required for some row to have to
    // wait, and with at most 6 the rest fits into a second round of three.
    QVERIFY(fotos.size() > 3 && fotos.size() <= 6);
    QTRY_COMPARE(f.service.heldCount(), 3);
    QVERIFY(f.service.releaseHeldTo(f.network));
    // With five tools, 5 - 3 = 2 requests follow. They appear only after the first three answers
    // have been released, which shows that a finished photo makes room for a waiting row.
    QTRY_COMPARE(f.service.heldCount(), int(fotos.size()) - 3);
    QVERIFY(f.service.releaseHeldTo(f.network));
    QTRY_VERIFY(std::all_of(fotos.begin(), fotos.end(),
                            [](const ObjektBildView *foto) { return foto->bild().has_value(); }));
    // The alteration would otherwise go on answering the photo requests of whatever runs next on
    // this service.
    f.service.clearAlterations();
  }
};

QTEST_MAIN(TestWerkzeugListe)
#include "tst_werkzeugliste.moc"
