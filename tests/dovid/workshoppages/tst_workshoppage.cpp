/*
 * Runs the workshop page, its editor and its vehicle assignment sheet against a local fake
 * service, and checks the count, search and name matching rules without a page. initTestCase
 * starts the service, points the program at it through TELMOKAR_API_BASE and copies the demo data;
 * init puts the copies back before a test runs, so a test may change the service's state. A page
 * test builds a view with page(), waits until its lists have come, acts on it and compares the
 * shown texts or the requests received. Answers arrive through the event loop, hence the QTRY
 * macros and QCoro::waitFor. A scripted answer has to be set before the request it is meant for
 * goes out.
 */
#include "accounts.h"
#include "designkit/buttons.h"
#include "designkit/copyabletext.h"
#include "designkit/designtext.h"
#include "designkit/fieldmessage.h"
#include "dovid/workshoppages/workshopeditorview.h"
#include "dovid/workshoppages/workshopmanagementview.h"
#include "dovid/workshoppages/workshoprules.h"
#include "dovid/workshoppages/workshopvehicleassignmentview.h"
#include "fakeservice.h"
#include "routes.h"
#include "support/accessiblenames.h"

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

namespace {

// Whether `widget` lies wholly inside the visible part of `scroll`.
bool inView(const QWidget *widget, const QScrollArea *scroll) {
  // isVisibleTo only looks for hidden widgets on the way up to the scroll area. A widget that is
  // merely scrolled out still passes here and is judged by its rectangle below.
  if (!scroll || !scroll->isAncestorOf(widget) || !widget->isVisibleTo(scroll)) return false;
  const QRect area(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size());
  return scroll->viewport()->rect().contains(area);
}

// Every text the widget shows, painted or in labels.
QStringList shownTexts(const QWidget *root) {
  QStringList texts;
  // The search goes through all levels below root but leaves out root itself.
  for (const QWidget *w : root->findChildren<QWidget *>()) {
    // Visibility is taken relative to root, so this also works before root is on screen.
    if (!w->isVisibleTo(root)) continue;
    // Each match adds one whole entry and duplicates stay. Tests can therefore count how often a
    // text is shown, and contains() on the list matches entire texts, not parts of them.
    if (auto *label = qobject_cast<const QLabel *>(w)) texts << label->text();
    if (auto *text = qobject_cast<const DesignText *>(w)) texts << text->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(w)) texts << button->text();
  }
  return texts;
}

// Finds the first button below root that is not hidden and has exactly this title, or nullptr.
// Disabled buttons are found too, which the checks of the delete button depend on.
TelmokarButton *button(const QWidget *root, const QString &title) {
  for (TelmokarButton *b : root->findChildren<TelmokarButton *>())
    if (b->text() == title && b->isVisibleTo(root)) return b;
  return nullptr;
}

// Workshops built here share the id 9, so tests that use several tell them apart by name.
Workshop workshop(const QString &name, qint64 vehicleCount = 0) {
  Workshop w;
  w.id = 9;
  w.name = name;
  w.vehicleCount = vehicleCount;
  return w;
}

// A vehicle refers to its workshop by name, not by id; std::nullopt stands for a vehicle without
// one.
Vehicle vehicle(qint64 id, const QString &name, std::optional<QString> workshopName,
                const QString &plate = "M-X 1") {
  Vehicle v;
  v.id = id;
  v.name = name;
  v.licensePlate = plate;
  v.authorizedWorkshop = std::move(workshopName);
  return v;
}

// Turns a menu into one list, with "—" for a separator and " (aus)" after a disabled entry, so a
// single comparison covers order, grouping and enabled state.
QStringList menuTexts(QMenu *menu) {
  QStringList items;
  for (QAction *a : menu->actions())
    items << (a->isSeparator() ? "—" : a->text() + (a->isEnabled() ? "" : " (aus)"));
  return items;
}

} // namespace

// Qt Test runs the private slots on one object, so members keep their values from test to test
// unless init resets them. A slot ending in _data supplies the rows for the test of the same name.
class WorkshopPageTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  // Pages use this manager by reference, so it has to outlive them; as a member it does.
  QNetworkAccessManager m_network;
  // The demo state as it was right after the set-up. Tests read it or copy it but do not write to
  // it, since init restores from it.
  QJsonObject m_workshops;
  QJsonObject m_vehicles;
  QList<QUrl> m_opened;
  // What the opener answers: false plays a system without a program for the link.
  bool m_programThere = true;

  // Builds and shows a page whose links end in m_opened instead of the desktop. An opener already
  // set in inputs is replaced. The caller owns the returned view.
  WorkshopManagementView *page(WorkshopManagementView::Inputs inputs = {}) {
    inputs.openURL = [this](const QUrl &url) {
      // The link is noted even when the opener then reports failure, so a test can still see that
      // it was tried.
      m_opened << url;
      return m_programThere;
    };
    auto *view = new WorkshopManagementView(std::move(inputs), m_network);
    view->resize(1200, 800);
    view->show();
    return view;
  }
  // The demo list as the service answers it.
  QJsonArray listedWorkshops() const {
    // The JSON array and the objects taken from it are copies, so an altered object has to be
    // written back into its place and m_workshops stays as it was.
    QJsonArray listed = m_workshops.value("workshops").toArray();
    for (qsizetype i = 0; i < listed.size(); ++i) {
      QJsonObject w = listed.at(i).toObject();
      w.insert("vehicle_count", 0);
      // This entry belongs to the service's own state and is not part of the list it sends.
      w.remove("retired_vehicles");
      listed[i] = w;
    }
    return listed;
  }
  // Waits for both lists. Asking only whether the stores are loading would also pass before a load
  // has begun, so the lists must hold something as well. For that reason it cannot serve tests
  // with an empty or failing list.
  static void loaded(WorkshopManagementView &view) {
    QTRY_VERIFY(!view.store().workshops().isEmpty() && !view.vehicleStore().vehicles().isEmpty() &&
                !view.store().isLoading() && !view.vehicleStore().isLoading());
  }

private Q_SLOTS:
  void initTestCase() {
    // Test mode comes first, so that whatever is stored through QStandardPaths lands in test
    // folders and not among the user's own files.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_service.listen());
    fake::setUpDemo(m_service);
    // Taken after the demo data is in place. These are value copies, so later changes to the
    // service's state do not reach them.
    m_workshops = m_service.state("workshops");
    m_vehicles = m_service.state("vehicles");
    // The address is known only once the service listens, and it has to be set before the first
    // page is built.
    qputenv("TELMOKAR_API_BASE", m_service.baseUrl().toUtf8());
    fake::useDemoFleetKey(m_service);
  }
  // Besides the data, this drops scripted answers a test left unused and requests it caused, which
  // would otherwise answer or be counted in the next test.
  void init() {
    m_service.state("workshops") = m_workshops;
    m_service.state("vehicles") = m_vehicles;
    m_service.clearScripts();
    m_service.clearReceived();
    m_opened.clear();
    m_programThere = true;
  }

  // ---- Rules ----

  void counts() {
    // Only 1 takes the singular; 0 is plural like 1000, and the number is written without a
    // thousands separator.
    QCOMPARE(workshopVehicleCountText(0), "0 Fahrzeuge");
    QCOMPARE(workshopVehicleCountText(1), "1 Fahrzeug");
    QCOMPARE(workshopVehicleCountText(1000), "1000 Fahrzeuge");
    QCOMPARE(workshopCountText(1), "1 Werkstatt");
    QCOMPARE(workshopCountText(2), "2 Werkstätten");
    QCOMPARE(workshopDeletionMessage(workshop("Huber", 3)),
             "Diese Werkstatt ist noch 3 Fahrzeuge zugeordnet und kann deshalb nicht gelöscht "
             "werden.");
    QCOMPARE(workshopDeletionMessage(workshop("Huber", 1)),
             "Diese Werkstatt ist noch 1 Fahrzeug zugeordnet und kann deshalb nicht gelöscht "
             "werden.");
    // A count below zero is treated like no vehicles and gives the text of a workshop that can be
    // deleted.
    QCOMPARE(workshopDeletionMessage(workshop("Huber", -1)),
             "„Huber“ wird aus der Werkstattverwaltung entfernt.");
  }

  void assignedVehiclesByNameSorted() {
    // Case and outer blanks are ignored on both sides, so "huber ", " HUBER" and "Huber" all
    // belong to " Huber ". "Zug" has another workshop and "Anhänger" has none.
    const QList<Vehicle> fleet{vehicle(1, "Bus", "huber "), vehicle(2, "auto", " HUBER"),
                               vehicle(3, "Zug", "Brandl"), vehicle(4, "bus", "Huber"),
                               vehicle(5, "Anhänger", std::nullopt)};
    QStringList names;
    for (const Vehicle &v : assignedVehicles(workshop(" Huber "), fleet))
      names << v.name;
    // Sorting ignores case too, or "Bus" would come before "auto". "Bus" and "bus" are equal in
    // that order and are expected as they came in.
    QCOMPARE(names, (QStringList{"auto", "Bus", "bus"}));
  }

  void search_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("names");
    // A query of blanks only counts as no query and keeps every workshop.
    QTest::newRow("blank") << "   " << QStringList{"A", "B"};
    QTest::newRow("other case, blanks around") << "  aLPha " << QStringList{"A"};
    // The search also covers the placeholder shown for missing contact data. B has no contact data
    // and is found by it.
    QTest::newRow("placeholder") << "hinterlegt" << QStringList{"B"};
    QTest::newRow("notes are not searched") << "geheim" << QStringList{};
    // The query runs from the postal code into the city, so it matches only if both are searched
    // as one text, "80331 München", without regard to case.
    QTest::newRow("address") << "80331 mü" << QStringList{"A"};
  }
  void search() {
    QFETCH(QString, query);
    QFETCH(QStringList, names);
    // A has every kind of contact entry filled. One left empty would show a placeholder, and
    // "hinterlegt" would find A as well.
    Workshop a = workshop("A");
    a.contactPerson = "Alpha";
    a.phone = "1";
    a.email = "a@a.example";
    a.website = "a.example";
    a.postalCode = "80331";
    a.city = "München";
    a.notes = "geheim";
    Workshop b = workshop("B");
    QStringList found;
    for (const Workshop &w : filteredWorkshops({a, b}, query))
      found << w.name;
    QCOMPARE(found, names);
  }

  // ---- Page ----

  void loadsAndSelectsTheFirst() {
    std::unique_ptr<WorkshopManagementView> view(page());
    loaded(*view);
    QCOMPARE(view->countText(), "5 Werkstätten");
    QCOMPARE(view->rows().size(), 5);
    // Nothing was clicked: the page picks the first row by itself once the list is there.
    QVERIFY(view->rows().first()->isSelected());
    QCOMPARE(view->selectedWorkshop()->name, "Autohaus Huber GmbH");
    const QStringList detail = shownTexts(view->detailArea());
    QVERIFY2(detail.contains("Favorit"), qPrintable(detail.join("|")));
    QVERIFY(detail.contains("6 Fahrzeuge"));
    QVERIFY(detail.contains("Landsberger Straße 120, 80339 München"));
    QVERIFY(detail.contains("Annahme ab 7 Uhr"));
    QVERIFY2(controlsWithoutName(view.get()).isEmpty(),
             qPrintable(controlsWithoutName(view.get()).join(", ")));
    // The tooltip names what a click would do, not the present state, so the favourite offers the
    // removal.
    QCOMPARE(view->rows().first()->starButton()->toolTip(), "Favorit entfernen");
    QCOMPARE(view->rows().at(1)->starButton()->toolTip(), "Als Favorit markieren");
    QCOMPARE(view->rows().first()->accessibleName(), "Autohaus Huber GmbH, 6 Fahrzeuge");
    // Rows are list items with their selection, not anonymous fillers.
    for (WorkshopListRow *row : view->rows()) {
      QAccessibleInterface *read = QAccessible::queryAccessibleInterface(row);
      QCOMPARE(read->role(), QAccessible::ListItem);
      // Exactly one row may report itself as selected, and it has to be the first.
      QCOMPARE(read->state().selected, row == view->rows().first());
      QCOMPARE(read->parent()->role(), QAccessible::List);
    }

    // The delete button says why it is off.
    TelmokarButton *remove = button(view->detailArea(), "Löschen");
    QVERIFY(remove);
    // Six vehicles are assigned to the selected workshop, which is why it cannot be deleted.
    QVERIFY(!remove->isEnabled());
    QCOMPARE(remove->toolTip(), "Die Werkstatt ist noch Fahrzeugen zugeordnet.");
  }

  // The services card lays its four items out in as many columns of at least 190 points as its
  // width holds: one row on a wide pane, two on a narrower one, one item a row when only one
  // column fits; each item as wide as its column.
  void servicesTakeAdaptiveColumns_data() {
    QTest::addColumn<int>("gridWidth");
    QTest::addColumn<int>("perRow");
    // At 190 points a column, 900 has room for four, and there are only four items. 600 holds
    // three, which need 570 plus gaps. 450 holds two, which need 380, while a third would not fit.
    QTest::newRow("wide") << 900 << 4;
    QTest::newRow("room for three") << 600 << 3;
    QTest::newRow("room for two") << 450 << 2;
  }
  void servicesTakeAdaptiveColumns() {
    QFETCH(int, gridWidth);
    QFETCH(int, perRow);
    Workshop w = workshop("Autohaus Huber GmbH", 6);
    w.offersService = 1;
    w.offersTires = 1;
    WorkshopDetailInputs inputs;
    inputs.workshop = w;
    std::unique_ptr<QWidget> detail(workshopDetail(inputs, {}));
    detail->resize(1400, 1200);
    detail->show();
    // An item bears one of two object names, depending on whether the service is offered, so both
    // are collected to get all four.
    QList<QWidget *> items;
    for (QWidget *item : detail->findChildren<QWidget *>())
      if (item->objectName() == "serviceOffered" || item->objectName() == "serviceMissing")
        items << item;
    QCOMPARE(items.size(), 4);
    QWidget *grid = items.first()->parentWidget();
    // The pane is as wide as it needs to be for the grid to get this width.
    detail->resize(detail->width() - grid->width() + gridWidth, 1200);
    QTRY_COMPARE(grid->width(), gridWidth);
    // Each item is as wide as its column and lies inside the grid.
    grid->layout()->activate();
    QSet<int> rows;
    for (QWidget *item : items) {
      QVERIFY2(item->width() >= 190, qPrintable(item->accessibleName()));
      // right() is the last column inside the item, x + width - 1, so it has to stay below the
      // grid's width.
      QVERIFY(item->geometry().right() < grid->width());
      rows << item->y();
    }
    // Four items divided by the columns, rounded up: 7 / 4 gives one row, 6 / 3 gives two and 5 /
    // 2 gives two.
    QCOMPARE(int(rows.size()), (4 + perRow - 1) / perRow);
    // The number of rows alone cannot tell three and one from two and two, so the items level with
    // the first one are counted as well.
    int firstRow = 0;
    for (QWidget *item : items)
      firstRow += item->y() == items.first()->y() ? 1 : 0;
    QCOMPARE(firstRow, perRow);
  }

  void searchKeepsOrPicksTheSelection() {
    std::unique_ptr<WorkshopManagementView> view(page());
    loaded(*view);
    view->selectWorkshop(2);
    // Workshop 2 does not match, so the selection moves to a workshop that does. The count in the
    // next lines still names all five and not the matches.
    view->setSearchText("nord");
    QCOMPARE(view->selectedWorkshop()->name, "Autozentrum Nord");
    QCOMPARE(view->countText(), "5 Werkstätten");
    // Clearing the search keeps what is selected now; it does not go back to workshop 2.
    view->setSearchText("");
    QCOMPARE(view->selectedWorkshop()->name, "Autozentrum Nord");
    view->setSearchText("gibt es nicht");
    QVERIFY(!view->selectedWorkshop());
    QVERIFY(shownTexts(view.get()).contains("Keine Werkstätten gefunden"));
    QVERIFY(shownTexts(view->detailArea()).contains("Keine Werkstatt ausgewählt"));
  }

  // A refresh restores the selection remembered at its start, even over a click meanwhile.
  void refreshRestoresTheRememberedSelection() {
    std::unique_ptr<WorkshopManagementView> view(page());
    loaded(*view);
    view->selectWorkshop(3);
    // A scripted answer takes the place of the service's own, so it has to carry the same list, or
    // the remembered workshop would be missing from it.
    fake::Response slow = fake::Response::json(200, QJsonObject{{"workshops", listedWorkshops()}});
    slow.delayMs = 300;
    m_service.scriptNext("GET", "/api/workshops", slow);
    // A QCoro task runs up to its first wait as soon as it is called. Workshop 3 is therefore
    // already remembered when the next line selects 1, and the 300 ms delay keeps the answer away
    // until then.
    auto refresh = view->refresh();
    view->selectWorkshop(1);
    QCoro::waitFor(std::move(refresh));
    QCOMPARE(view->selectedWorkshopID().value_or(-1), 3);
  }

  void linksOpenThroughTheOpener() {
    std::unique_ptr<WorkshopManagementView> view(page());
    loaded(*view);
    button(view->detailArea(), "Anrufen")->click();
    button(view->detailArea(), "Webseite")->click();
    button(view->detailArea(), "Karten")->click();
    QCOMPARE(m_opened.size(), 3);
    QCOMPARE(m_opened.at(0).toString(), "tel:+49891234560");
    QCOMPARE(m_opened.at(1).toString(), "https://www.autohaus-huber.example");
    // Only the path of the map link is compared; the address it carries is not looked at here.
    QCOMPARE(m_opened.at(2).path(), "/");
  }

  // Without a mail program or browser a link says so and offers its value to copy; a link
  // that opens takes the notice away.
  void linkWithoutProgram_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("copyTitle");
    // Both rows expect the same button title, though one copies a mail address and the other a
    // postal address.
    QTest::newRow("mail") << "E-Mail"
                          << "Kein E-Mail-Programm gefunden."
                          << "service@autohaus-huber.example"
                          << "Adresse kopieren";
    QTest::newRow("maps") << "Karten"
                          << "Kein Browser gefunden – die Karte konnte nicht geöffnet werden."
                          << "Landsberger Straße 120, 80339 München"
                          << "Adresse kopieren";
  }
  void linkWithoutProgram() {
    QFETCH(QString, action);
    QFETCH(QString, message);
    QFETCH(QString, value);
    QFETCH(QString, copyTitle);
    std::unique_ptr<WorkshopManagementView> view(page());
    // Lower than the usual 800, so that the detail is taller than its pane and has to scroll.
    view->resize(1100, 600);
    loaded(*view);
    m_programThere = false;
    // The actions lie below the vehicles: the user has scrolled down to them.
    // The detail shown now (one drawn before may still wait for its deletion).
    const auto detailScroll = [&view]() -> QScrollArea * {
      // The scroll area is looked up anew at each use, because a click may redraw the detail and a
      // pointer kept from before could then be stale.
      for (auto *scroll :
           view->detailArea()->findChildren<QScrollArea *>(QStringLiteral("workshopDetail")))
        if (scroll->isVisibleTo(view->detailArea())) return scroll;
      return nullptr;
    };
    // The bar has a range only after the content has been laid out; setting its value earlier
    // would leave it at the top.
    QTRY_VERIFY(detailScroll()->verticalScrollBar()->maximum() > 0);
    detailScroll()->verticalScrollBar()->setValue(detailScroll()->verticalScrollBar()->maximum());
    button(view->detailArea(), action)->click();
    QCOMPARE(m_opened.size(), 1);
    QTRY_VERIFY(shownTexts(view->detailArea()).contains(message));
    QTRY_VERIFY(detailScroll() && detailScroll()->findChild<CopyableText *>());
    auto *copyable = detailScroll()->findChild<CopyableText *>();
    QVERIFY(copyable->isVisibleTo(view->detailArea()));
    // Said where the user looks, not at the top of a detail that jumped back up.
    QTRY_VERIFY(inView(copyable, detailScroll()));
    QCOMPARE(copyable->text(), value);
    // Emptied first, so that the text found afterwards can only come from the copy button.
    QGuiApplication::clipboard()->clear();
    QCOMPARE(copyable->copyButton()->text(), copyTitle);
    copyable->copyButton()->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), value);
    QVERIFY2(controlsWithoutName(view.get()).isEmpty(),
             qPrintable(controlsWithoutName(view.get()).join(", ")));

    m_programThere = true;
    // The notice may have redrawn the detail, so the button is looked up again instead of reusing
    // the one clicked before.
    QTRY_VERIFY(button(view->detailArea(), action));
    button(view->detailArea(), action)->click();
    QTRY_VERIFY(!shownTexts(view->detailArea()).contains(message));
  }

  void contextMenus() {
    std::unique_ptr<WorkshopManagementView> view(page());
    loaded(*view);
    // With nothing but a city, the contact group of the menu holds the map entry alone.
    Workshop onlyAddress = workshop("Nur Adresse");
    onlyAddress.city = "Dachau";
    std::unique_ptr<QMenu> menu(view->contextMenuFor(onlyAddress, nullptr));
    QCOMPARE(menuTexts(menu.get()), (QStringList{"Bearbeiten", "Fahrzeuge zuweisen", "—",
                                                 "In Karten öffnen", "—", "Löschen"}));
    std::unique_ptr<QMenu> busy(view->contextMenuFor(workshop("Voll", 1), nullptr));
    // Without any contact data the two separators stand side by side, and the single vehicle turns
    // "Löschen" off.
    QCOMPARE(menuTexts(busy.get()),
             (QStringList{"Bearbeiten", "Fahrzeuge zuweisen", "—", "—", "Löschen (aus)"}));
    // "Bearbeiten" selects the workshop and opens its editor.
    const Workshop brandl = view->store().workshops().at(1);
    std::unique_ptr<QMenu> real(view->contextMenuFor(brandl, nullptr));
    real->actions().first()->trigger();
    QCOMPARE(view->selectedWorkshopID(), std::optional<qint64>(brandl.id));
    // openSheet() may be any kind of sheet or none; the cast gives a null pointer unless it is the
    // editor.
    auto *editor = qobject_cast<WorkshopEditorView *>(view->openSheet());
    QVERIFY(editor);
    QCOMPARE(editor->subtitleText(), brandl.name);
  }

  void favoriteStarSendsTheFlippedFlag() {
    std::unique_ptr<WorkshopManagementView> view(page());
    loaded(*view);
    view->rows().at(1)->starButton()->click();
    QTRY_COMPARE(m_service.receivedFor("PUT", "/api/workshops/2").size(), 1);
    const QJsonObject body = m_service.receivedFor("PUT", "/api/workshops/2").first().json();
    // The flag travels as the number 1, not as true. The name in the next line shows that more of
    // the workshop than the flag is sent.
    QCOMPARE(body.value("is_favorite"), QJsonValue(1));
    QCOMPARE(body.value("name"), QJsonValue("Kfz-Meisterbetrieb Brandl"));
    // The row is fetched again at each try, since the list may be rebuilt once the answer is in.
    QTRY_COMPARE(view->rows().at(1)->starButton()->toolTip(), "Favorit entfernen");
  }

  void createsThroughTheEditor() {
    std::unique_ptr<WorkshopManagementView> view(page());
    loaded(*view);
    button(view.get(), "Werkstatt hinzufügen")->click();
    auto *editor = qobject_cast<WorkshopEditorView *>(view->openSheet());
    QVERIFY(editor);
    // A new workshop starts with the service switched on and without being a favourite.
    QVERIFY(editor->serviceToggle()->isChecked());
    QVERIFY(!editor->favoriteToggle()->isChecked());
    QVERIFY2(controlsWithoutName(editor).isEmpty(),
             qPrintable(controlsWithoutName(editor).join(", ")));
    // A name of blanks and tabs counts as empty, so saving stays off and the tooltip gives a
    // reason.
    QTest::keyClicks(editor->nameField(), " \t ");
    QVERIFY(!editor->saveButton()->isEnabled());
    QVERIFY(!editor->saveButton()->toolTip().isEmpty());
    editor->nameField()->setText(" Reifen Meier ");
    QVERIFY(editor->saveButton()->isEnabled());
    QCOMPARE(editor->draft().name, " Reifen Meier "); // handed on untrimmed
    // The pointer turns null when the sheet is deleted, which is how the test learns that it has
    // closed. After that, editor must not be used.
    QPointer<WorkshopEditorView> guard(editor);
    editor->saveButton()->click();
    QTRY_VERIFY(!guard);
    // The blanks around the name are gone after saving, so they are removed somewhere behind the
    // draft. The new workshop is also the selected one.
    QCOMPARE(view->selectedWorkshop()->name, "Reifen Meier");
    QCOMPARE(view->rows().size(), 6);
  }

  void failedSaveKeepsTheEntries() {
    std::unique_ptr<WorkshopManagementView> view(page());
    loaded(*view);
    // A copy, so the stored name is still at hand for comparison after the edits.
    const Workshop huber = view->store().workshops().first();
    view->editWorkshop(huber);
    auto *editor = qobject_cast<WorkshopEditorView *>(view->openSheet());
    QVERIFY(editor);
    editor->nameField()->setText("Huber neu");
    editor->notesField()->setPlainText("Neue Notiz");
    // The path is a pattern, so this refuses the next PUT for whichever workshop id.
    m_service.scriptNext(
        "PUT", "/api/workshops/\\d+",
        fake::Response::raw(409, R"({"error": "Name vergeben."})", "application/json"));
    // The user has scrolled down to the notes; the refusal is still seen, with its reason.
    editor->resize(editor->minimumSize());
    editor->scrollArea()->verticalScrollBar()->setValue(
        editor->scrollArea()->verticalScrollBar()->maximum());
    editor->save();
    // The message is a fixed sentence followed by the reason from the "error" entry of the answer.
    QTRY_COMPARE(editor->errorText(),
                 "Die Werkstatt konnte nicht gespeichert werden. Name vergeben.");
    QTRY_VERIFY(inView(editor->errorCard(), editor->scrollArea()));
    QCOMPARE(editor->nameField()->text(), "Huber neu");
    QCOMPARE(editor->notesField()->toPlainText(), "Neue Notiz");
    // The subtitle names the workshop as stored, not the new name still waiting in the field.
    QCOMPARE(editor->subtitleText(), huber.name);
    // The page behind the sheet shows the reason too, without the sentence in front.
    QVERIFY(shownTexts(view->detailArea()).contains("Name vergeben."));
    // The next save removes the line at once.
    fake::Response slow = fake::Response::json(200, QJsonObject{{"message", "ok"}});
    // The delay holds the save open long enough for the next checks to see it running.
    slow.delayMs = 200;
    m_service.scriptNext("PUT", "/api/workshops/\\d+", slow);
    QPointer<WorkshopEditorView> guard(editor);
    editor->save();
    // Compared without waiting: save() has to clear the old message before it first waits for the
    // service.
    QCOMPARE(editor->errorText(), QString());
    QVERIFY(editor->isSaving());
    QTRY_VERIFY(!guard);
  }

  // The sheet checks no contact entry: whatever is typed or pasted is handed on as it stands,
  // long texts in full.
  void editorHandsContactEntriesOnAsTyped_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("postalCode");
    QTest::newRow("all empty") << ""
                               << ""
                               << "";
    // The blanks around the address are intended; they have to come out unchanged.
    QTest::newRow("usual") << " info@huber.example "
                           << "+49 (89) 123-45/6"
                           << "80331";
    QTest::newRow("no address, letters, a letter o") << "kein-mail"
                                                     << "abc"
                                                     << "8o33l";
    QTest::newRow("two at signs, short") << "a@b@c.de"
                                         << "089 1"
                                         << "803";
    QTest::newRow("other scripts") << "a b@c."
                                   << "٠٨٩"
                                   << "٨٠٣٣١";
    // 312, 200 and 50 characters; a length limit on any of the fields would cut them and fail the
    // comparison.
    QTest::newRow("long") << QString(300, u'x') + "@beispiel.de" << QString(200, u'1')
                          << QString(50, u'9');
  }
  void editorHandsContactEntriesOnAsTyped() {
    QFETCH(QString, email);
    QFETCH(QString, phone);
    QFETCH(QString, postalCode);
    // Declared before the editor, whose save function refers to it, so it is still there when the
    // editor goes away.
    QList<WorkshopDraft> handed;
    WorkshopEditorView editor(std::nullopt,
                              [&handed](WorkshopDraft draft) -> QCoro::Task<WorkshopSaveResult> {
                                handed << draft;
                                // Success without an error text, so the sheet treats the save as
                                // done.
                                co_return WorkshopSaveResult{true, std::nullopt};
                              });
    editor.resize(editor.minimumSize());
    editor.show();
    // The name is the one entry saving depends on; without it the button would stay off whatever
    // the other fields hold.
    QTest::keyClicks(editor.nameField(), "Reifen Meier");
    // As typed or pasted (key clicks carry Latin-1 only).
    editor.emailField()->setText(email);
    editor.phoneField()->setText(phone);
    editor.postalCodeField()->setText(postalCode);
    QVERIFY(editor.saveButton()->isEnabled());
    // An empty description and an empty tooltip mean that the sheet raises no objection to the
    // entry.
    QCOMPARE(editor.emailField()->accessibleDescription(), QString());
    QCOMPARE(editor.saveButton()->toolTip(), QString());
    editor.save();
    QTRY_COMPARE(handed.size(), 1);
    QCOMPARE(handed.first().email, email);
    QCOMPARE(handed.first().phone, phone);
    QCOMPARE(handed.first().postalCode, postalCode);
  }

  // What the service refuses in an entry it says itself, and that is what the sheet shows.
  void serviceRefusalOfAnEntryIsShown() {
    std::unique_ptr<WorkshopManagementView> view(page());
    loaded(*view);
    button(view.get(), "Werkstatt hinzufügen")->click();
    auto *editor = qobject_cast<WorkshopEditorView *>(view->openSheet());
    QVERIFY(editor);
    editor->nameField()->setText("Reifen Meier");
    editor->emailField()->setText("kein-mail");
    // Drops what loading the page has sent, so that only requests from here on are counted.
    m_service.clearReceived();
    m_service.scriptNext(
        "POST", "/api/workshops",
        fake::Response::error(422, QStringLiteral("Die E-Mail-Adresse ist ungültig.")));
    editor->save();
    QTRY_COMPARE(editor->errorText(), "Die Werkstatt konnte nicht gespeichert werden. Die "
                                      "E-Mail-Adresse ist ungültig.");
    QVERIFY(shownTexts(editor).contains(
        "Die Werkstatt konnte nicht gespeichert werden. Die E-Mail-Adresse ist ungültig."));
    const QList<fake::Request> posts = m_service.receivedFor("POST", "/api/workshops");
    // One request went out with the entry unchanged: the sheet did not hold it back, and it does
    // not try again after the refusal.
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts.first().json().value("email"), QJsonValue("kein-mail"));
    QCOMPARE(editor->emailField()->text(), "kein-mail");
  }

  // Without a name "Speichern" is off, and the sheet says why on screen.
  void editorShowsWhySaveIsOff() {
    // The save function may be empty here, because the test never saves.
    WorkshopEditorView editor(std::nullopt, {});
    editor.resize(editor.minimumSize());
    editor.show();
    QVERIFY(!editor.saveButton()->isEnabled());
    QVERIFY(shownTexts(&editor).contains("Bitte einen Werkstattnamen eingeben."));
    QTest::keyClicks(editor.nameField(), "Huber");
    QVERIFY(editor.saveButton()->isEnabled());
    QVERIFY(!shownTexts(&editor).contains("Bitte einen Werkstattnamen eingeben."));
  }

  void assignsVehicles() {
    std::unique_ptr<WorkshopManagementView> view(page());
    loaded(*view);
    const Workshop lechner = view->store().workshops().at(4);
    view->assignVehicles(lechner);
    auto *sheet = qobject_cast<WorkshopVehicleAssignmentView *>(view->openSheet());
    QVERIFY(sheet);
    QCOMPARE(sheet->countText(), "0 Fahrzeuge ausgewählt");
    // The sheet offers the whole fleet, including vehicles that belong to another workshop; their
    // rows name that workshop, as the next line shows.
    QCOMPARE(sheet->rows().size(), 24);
    QCOMPARE(sheet->rows().first()->previousWorkshopText(), "Bisher: Autohaus Huber GmbH");
    // A click on a row selects its vehicle, and the count follows at once.
    sheet->rows().first()->click();
    QCOMPARE(sheet->countText(), "1 Fahrzeug ausgewählt");
    sheet->rows().at(1)->click();
    QCOMPARE(sheet->countText(), "2 Fahrzeuge ausgewählt");
    QVERIFY2(controlsWithoutName(sheet).isEmpty(),
             qPrintable(controlsWithoutName(sheet).join(", ")));
    QPointer<WorkshopVehicleAssignmentView> guard(sheet);
    sheet->saveButton()->click();
    QTRY_VERIFY(!guard);
    QCOMPARE(view->selectedWorkshopID(), std::optional<qint64>(lechner.id));
    // The count of the detail changes only when the assignment has come back from the service, so
    // it is waited for.
    QTRY_VERIFY(shownTexts(view->detailArea()).contains("2 Fahrzeuge"));
    // 101 and 102 are the ids of the two rows clicked, sent as numbers.
    QCOMPARE(m_service.receivedFor("PUT", QString("/api/workshops/%1/vehicles").arg(lechner.id))
                 .first()
                 .json()
                 .value("vehicle_ids"),
             (QJsonArray{101, 102}));
  }

  // The service refuses to delete a workshop it still links vehicles to; the page says so.
  void refusedDeletionIsShown() {
    std::unique_ptr<WorkshopManagementView> view(page());
    loaded(*view);
    const Workshop lechner = view->store().workshops().at(4);
    view->selectWorkshop(lechner.id);
    TelmokarButton *remove = button(view->detailArea(), "Löschen");
    // In the demo data this workshop still has retired vehicles, which the list does not mention.
    // The page sees none and allows the click; only the service knows better.
    QVERIFY(remove->isEnabled());
    QCOMPARE(remove->toolTip(), "Werkstatt löschen");
    remove->click();
    // The confirmation is there as soon as click() returns, so it does not block and the test can
    // answer it.
    QMessageBox *confirmation = view->deletionConfirmation();
    QVERIFY(confirmation);
    QCOMPARE(confirmation->text(),
             "„Karosserie Lechner“ wird aus der Werkstattverwaltung entfernt.");
    for (QAbstractButton *b : confirmation->buttons())
      if (b->text() == "Löschen") b->click();
    QTRY_VERIFY(
        shownTexts(view->detailArea()).contains("Der Werkstatt sind noch Fahrzeuge zugeordnet."));
    // After the refusal the workshop is still selected and still in the list.
    QCOMPARE(view->selectedWorkshopID(), std::optional<qint64>(lechner.id));
    QCOMPARE(view->store().workshops().size(), 5);
  }

  void deletionSelectsTheFirstWorkshop() {
    QJsonObject state = m_workshops;
    QJsonArray list = state.value("workshops").toArray();
    QJsonObject spare = list.at(4).toObject();
    // Without its retired vehicles the service has no ground left to refuse the deletion.
    spare.remove("retired_vehicles");
    // The array holds copies, so the object goes back into the list, the list into the state and
    // the state into the service, all before the page loads.
    list[4] = spare;
    state.insert("workshops", list);
    m_service.state("workshops") = state;
    std::unique_ptr<WorkshopManagementView> view(page());
    loaded(*view);
    view->setSearchText("lechner");
    QCOMPARE(view->selectedWorkshop()->name, "Karosserie Lechner");
    // Deletes directly, without the confirmation that the button would open.
    QCoro::waitFor(view->deleteWorkshop(*view->selectedWorkshop()));
    QCOMPARE(view->store().workshops().size(), 4);
    // Workshop 1 is selected although the search was narrowed to "lechner" before.
    QCOMPARE(view->selectedWorkshopID(), std::optional<qint64>(1));
  }

  void requestedWorkshopOpensOnce() {
    int handled = 0;
    WorkshopManagementView::Inputs inputs;
    inputs.initialWorkshopID = 3;
    inputs.openInitialWorkshopEditor = true;
    inputs.onInitialWorkshopHandled = [&handled] { ++handled; };
    std::unique_ptr<WorkshopManagementView> view(page(inputs));
    QTRY_COMPARE(handled, 1);
    auto *editor = qobject_cast<WorkshopEditorView *>(view->openSheet());
    QVERIFY(editor);
    QCOMPARE(editor->subtitleText(), "Autozentrum Nord");
    QCOMPARE(view->selectedWorkshopID(), std::optional<qint64>(3));
    editor->reject();
    // A second load finds the same request in the inputs, but it was dealt with once and must not
    // be reported again.
    QCoro::waitFor(view->refresh());
    QCOMPARE(handled, 1);

    WorkshopManagementView::Inputs unknown;
    // No workshop has this id. The callback is not run, so the counter stays at 1 from the first
    // page, and no editor opens.
    unknown.initialWorkshopID = 99;
    unknown.openInitialWorkshopEditor = true;
    unknown.onInitialWorkshopHandled = [&handled] { ++handled; };
    std::unique_ptr<WorkshopManagementView> other(page(unknown));
    loaded(*other);
    QCOMPARE(handled, 1);
    QVERIFY(!other->openSheet());
  }

  void emptyAndFailedLists() {
    m_service.state("workshops") = QJsonObject{{"workshops", QJsonArray()}};
    // The delay gives the test time to look at the page before its first answer.
    fake::Response slow = fake::Response::json(200, m_service.state("workshops"));
    slow.delayMs = 300;
    m_service.scriptNext("GET", "/api/workshops", slow);
    std::unique_ptr<WorkshopManagementView> view(page());
    // Not answered yet: no count, no "0 Werkstätten".
    QTRY_VERIFY(view->store().isLoading());
    QCOMPARE(view->countText(), "–");
    QVERIFY(!shownTexts(view.get()).contains("0 Werkstätten"));
    QTRY_VERIFY(shownTexts(view.get()).contains("Noch keine Werkstätten angelegt"));
    QCOMPARE(view->countText(), "0 Werkstätten");
    QTRY_VERIFY(shownTexts(view->detailArea()).contains("Werkstätten verwalten"));
    QVERIFY(button(view->detailArea(), "Werkstatt hinzufügen"));

    // The body is not JSON and holds no reason, so the page falls back to a text with the status
    // code.
    m_service.scriptNext("GET", "/api/workshops", fake::Response::raw(500, "<html>"));
    QCoro::waitFor(view->refresh());
    QVERIFY(shownTexts(view.get()).contains("Werkstätten nicht erreichbar"));
    QVERIFY(shownTexts(view.get()).contains("Serverfehler 500."));
    // After a failure the earlier "0 Werkstätten" no longer counts as known, and the dash comes
    // back.
    QCOMPARE(view->countText(), "–");
    QVERIFY(!shownTexts(view.get()).contains("0 Werkstätten"));
  }

  // The detail counts a workshop's vehicles only once a vehicle list has come: while the first
  // one loads and after it failed, the contact grid and the vehicle card read "–", never 0.
  // A failed load itself is not named in the pane; its card keeps its empty text.
  void vehicleCountNeedsAList_data() {
    QTest::addColumn<bool>("slow");
    QTest::newRow("vehicles slow") << true;
    QTest::newRow("vehicles failing") << false;
  }
  void vehicleCountNeedsAList() {
    QFETCH(bool, slow);
    fake::Response first = fake::Response::error(500, "kaputt");
    if (slow) {
      first = fake::Response::json(200, m_vehicles);
      // A held answer stays at the service until it is released, so the loading state cannot end
      // while the test looks at it.
      first.held = true;
    }
    m_service.scriptNext("GET", "/api/vehicles", first);
    std::unique_ptr<WorkshopManagementView> view(page());
    // loaded() would wait in vain here, since it asks for vehicles that are not coming yet.
    QTRY_VERIFY(view->selectedWorkshop() && !view->store().isLoading());
    if (slow)
      QTRY_COMPARE(m_service.heldCount(), 1);
    else
      QTRY_VERIFY(!view->vehicleStore().isLoading() && view->vehicleStore().errorMessage());
    // Finds the cell by its accessible name, which carries both the heading and the value. It
    // gives an empty text when no such label is shown, so the comparison then fails.
    const auto vehiclesCell = [&view] {
      for (QLabel *label : view->detailArea()->findChildren<QLabel *>())
        if (label->isVisibleTo(view->detailArea()) &&
            label->accessibleName().startsWith("Fahrzeuge: "))
          return label->accessibleName();
      return QString();
    };
    QStringList shown = shownTexts(view->detailArea());
    // Two entries are expected, one in the contact grid and one on the vehicle card.
    QVERIFY2(shown.count("– Fahrzeuge") == 2, qPrintable(shown.join("|")));
    QVERIFY(!shown.contains("0 Fahrzeuge"));
    QCOMPARE(vehiclesCell(), "Fahrzeuge: – Fahrzeuge");
    QCOMPARE(shown.contains("Fahrzeuge werden geladen …"), slow);
    // A failed list is no empty one: the card names the failure instead.
    QVERIFY(!shown.contains("Dieser Werkstatt ist noch kein Fahrzeug zugeordnet."));
    if (!slow)
      QVERIFY2(
          shown.contains("Fahrzeugliste nicht geladen: " + *view->vehicleStore().errorMessage()),
          qPrintable(shown.join("|")));

    // The held answer only has to be let go. The failed load needs a new request, which gets the
    // service's own list because the scripted error was used up.
    if (slow)
      QVERIFY(m_service.releaseHeldTo(m_network));
    else
      QCoro::waitFor(view->refresh());
    QTRY_VERIFY(shownTexts(view->detailArea()).contains("6 Fahrzeuge"));
    shown = shownTexts(view->detailArea());
    QCOMPARE(shown.count("6 Fahrzeuge"), 2);
    QVERIFY(!shown.contains("– Fahrzeuge"));
    QCOMPARE(vehiclesCell(), "Fahrzeuge: 6 Fahrzeuge");
  }

  // A page closed while its loads run neither crashes nor publishes.
  // A page closed while its loads run neither crashes nor publishes: the workshops have come,
  // the vehicles not yet.
  void closingMidLoadIsQuiet() {
    fake::Response slow = fake::Response::json(200, m_vehicles);
    // Long enough for the page to be closed while the vehicles are still on their way.
    slow.delayMs = 400;
    m_service.scriptNext("GET", "/api/vehicles", slow);
    int handled = 0;
    WorkshopManagementView::Inputs inputs;
    inputs.initialWorkshopID = 1;
    inputs.openInitialWorkshopEditor = true;
    inputs.onInitialWorkshopHandled = [&handled] { ++handled; };
    // Held by a plain pointer because the test itself deletes the page in the middle of the load.
    auto *view = page(inputs);
    QTRY_VERIFY(!view->store().workshops().isEmpty());
    // Makes sure the page is really closed mid-load; with the vehicles already there the test
    // would show nothing.
    QVERIFY(view->vehicleStore().isLoading());
    delete view;
    // 500 ms outlast the 400 ms delay, so the late answer falls due while the event loop runs and
    // the page is gone.
    QTest::qWait(500);
    // Workshop 1 was already in the list, yet the request had not been reported: that waits for
    // the vehicles as well.
    QCOMPARE(handled, 0);
  }
};

// Creates the application object that widgets need and runs the slots of the class. As Q_OBJECT
// stands in a .cpp file, the generated code has to be included after it.
QTEST_MAIN(WorkshopPageTest)
#include "tst_workshoppage.moc"
