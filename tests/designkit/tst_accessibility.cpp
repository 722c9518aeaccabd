/*
 * Checks what a screen reader gets from the design kit's widgets: role, name, description, state
 * and actions, read through QAccessible::queryAccessibleInterface(), plus the events sent when
 * something changes. initTestCase() registers recordEvent() as the announcement observer, which
 * appends to one list shared by the whole run. init() empties that list before a test starts,
 * several tests empty it again just before the step they measure, and wasSent() then searches it.
 * Checks of visible wording go through accessibleTextsContain() instead, and the last test
 * compares grabbed images rather than accessibility data.
 */
#include "designkit/accessibility.h"
#include "designkit/aktestuecke.h"
#include "designkit/buttons.h"
#include "designkit/cards.h"
#include "designkit/console.h"
#include "designkit/designtext.h"
#include "designkit/emptystate.h"
#include "designkit/licenseplate.h"
#include "designkit/macdashboard.h"
#include "designkit/macpage.h"
#include "designkit/pageheader.h"
#include "designkit/sidebarparts.h"
#include "designkit/statusviews.h"
#include "designkit/toast.h"
#include "support/accessibletexts.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The accessibility events sent while a test runs.
struct SentEvent {
  // Compared by address and never dereferenced, so an entry may outlive its widget. A later widget
  // could be given the same address, which is one more reason to empty the list between tests.
  QObject *object;
  QAccessible::Event type;
};
// A function-local static, created on first use. It is returned by reference so that the observer
// callback and the tests work on the same list.
QList<SentEvent> &sentEvents() {
  static QList<SentEvent> events;
  return events;
}
// A plain function rather than a capturing lambda: it needs no state of its own because it writes
// to the shared list.
void recordEvent(QObject *object, QAccessible::Event type) {
  sentEvents().append({object, type});
}
// True from the first match on. It tells neither how often nor in which order events came, so a
// test that needs "sent by this step" has to clear the list right before that step.
bool wasSent(QObject *object, QAccessible::Event type) {
  for (const SentEvent &event : sentEvents())
    if (event.object == object && event.type == type) return true;
  return false;
}

// The data rows carry one of these values instead of a widget, so the widget itself is built
// inside the test function, fresh for each row. A new value needs a case in buildPiece() and a row
// in paintedTextsAreReachable_data().
enum class Piece {
  designText,
  capsule,
  statusBadge,
  statusPill,
  tag,
  plate,
  macStatus,
  cardHead,
  listRow
};

// Returns a widget without a parent, so the caller has to take ownership; the test does it by
// adding the widget to a page's layout. The switch has no default, which lets compilers warn about
// a value that was not handled, and nullptr is reached only for a value outside the enum.
QWidget *buildPiece(Piece piece) {
  const QFont font = AppTheme::systemFont(13);
  switch (piece) {
  case Piece::designText:
    return new DesignText(QStringLiteral("Kratzer an der Schiebetür rechts"), font,
                          AppTheme::Colors::textPrimary());
  case Piece::capsule:
    return new CapsuleText(QStringLiteral("Außenschaden"), font, AppTheme::Colors::blue(), 0.12, 6,
                           2);
  case Piece::statusBadge:
    return new TelmokarStatusBadge(QStringLiteral("Unterwegs"), TelmokarStatus::active, false);
  case Piece::statusPill:
    return new TelmokarStatusPill(QStringLiteral("Offen"), std::nullopt,
                                  TelmokarStatusStyle::warning);
  case Piece::tag:
    return new AkteMarke(QStringLiteral("Ausgegeben"), AppTheme::Colors::orange());
  case Piece::plate:
    return new TelmokarLicensePlate(QStringLiteral("M-BH 1044"),
                                    TelmokarLicensePlate::Style::compact);
  case Piece::macStatus:
    return new MacStatus(QStringLiteral("In Wartung"), AppTheme::Colors::orange());
  case Piece::cardHead:
    return new ConsoleCard(QStringLiteral("Letzte Aktivitäten"),
                           consoleHeadMeta(QStringLiteral("10 Einträge")), new QWidget);
  // The last two texts are passed separately but expected as one second line: "Bohrhammer" and
  // "Lager Nord" have to read as "Bohrhammer · Lager Nord".
  case Piece::listRow:
    return new DashboardListRow(AppTheme::Colors::orange(), QStringLiteral("Prüfung fällig"),
                                QStringLiteral("morgen"), font, AppTheme::Colors::secondary(),
                                QStringLiteral("Bohrhammer"), QStringLiteral("Lager Nord"), nullptr,
                                std::nullopt, {});
  }
  return nullptr;
}

// Tiles made here differ only in their title; number, unit and hint are the same filler for all of
// them.
DashboardDaten::Kennzahl kachel(const QString &titel) {
  return {titel, 12, QStringLiteral("Stück"), QStringLiteral("3 überfällig"),
          DashboardDaten::Hinweis::achtung};
}

// Both images of a comparison get the same pixel format, because QImage treats images of different
// formats as unequal even if they look alike. What remains to differ is size and pixels.
QImage grabbed(QWidget *widget) {
  return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Lets QVariant hold a Piece, which addColumn<Piece>() and QFETCH rely on. The macro has to stand
// at global scope, hence its place after the unnamed namespace.
Q_DECLARE_METATYPE(Piece)

class AccessibilityTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    // Registered once and left in place for the whole run, so events from widgets of one test
    // would still be in the list for the next if init() did not empty it.
    DesignAccessibility::setAnnouncementObserver(&recordEvent);
  }
  // Qt Test calls this before each data row as well, not just once per test function, so rows
  // cannot see one another's events.
  void init() { sentEvents().clear(); }
  // Runs even when a check in focusIsVisible() fails and returns early, so the forced light or
  // dark appearance does not leak into the next row or test.
  void cleanup() { qunsetenv("TELMOKAR_APPEARANCE"); }

  // Each painted piece is static text named by what it shows; a row's second line and trailing
  // value are its description.
  void paintedTextsAreReachable_data() {
    QTest::addColumn<Piece>("piece");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("design text") << Piece::designText
                                 << QStringList{QStringLiteral("Kratzer an der Schiebetür rechts")};
    QTest::newRow("capsule") << Piece::capsule << QStringList{QStringLiteral("Außenschaden")};
    QTest::newRow("status badge") << Piece::statusBadge << QStringList{QStringLiteral("Unterwegs")};
    QTest::newRow("status pill") << Piece::statusPill << QStringList{QStringLiteral("Offen")};
    QTest::newRow("tag") << Piece::tag << QStringList{QStringLiteral("Ausgegeben")};
    QTest::newRow("plate") << Piece::plate << QStringList{QStringLiteral("M-BH 1044")};
    QTest::newRow("dot with label")
        << Piece::macStatus << QStringList{QStringLiteral("In Wartung")};
    QTest::newRow("console card") << Piece::cardHead
                                  << QStringList{QStringLiteral("Letzte Aktivitäten"),
                                                 QStringLiteral("10 Einträge")};
    QTest::newRow("dashboard row")
        << Piece::listRow
        << QStringList{QStringLiteral("Prüfung fällig"), QStringLiteral("morgen"),
                       QStringLiteral("Bohrhammer · Lager Nord")};
  }
  void paintedTextsAreReachable() {
    QFETCH(Piece, piece);
    QFETCH(QStringList, texts);
    QWidget page;
    auto *column = new QVBoxLayout(&page);
    QWidget *widget = buildPiece(piece);
    // The layout reparents the piece to the page, which deletes it when the page goes out of
    // scope.
    column->addWidget(widget);
    page.show();
    // Looks through the texts of the whole page and not just the piece's own interface, so a text
    // may come from a child or from a description. On failure the message lists what was found.
    for (const QString &text : texts)
      QVERIFY2(accessibleTextsContain(&page, text),
               qPrintable(text + QStringLiteral(" not in ") +
                          accessibleTexts(&page).join(QStringLiteral(" | "))));
    // For these three only the wording is checked, not the role of the outer widget. The others
    // are expected to be the static text themselves.
    if (piece == Piece::cardHead || piece == Piece::listRow || piece == Piece::macStatus) return;
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::StaticText);
  }

  // The dashboard's activities and warnings are texts a reader reaches.
  void dashboardTextsAreReachable() {
    DashboardDaten daten;
    daten.kennzahlen = {kachel(QStringLiteral("Werkzeuge"))};
    daten.aktivitaeten = QList<DashboardDaten::Aktivitaet>{
        {1, QStringLiteral("vor 5 Min."), QStringLiteral("Wärmebildkamera testo 872 ausgegeben"),
         QStringLiteral("Julia Hofmann"), QStringLiteral("arrow.up.right"),
         DashboardDaten::Hinweis::neutral}};
    daten.warnungen = QList<DashboardDaten::Warnung>{
        {2, QStringLiteral("Prüfung überfällig"), QStringLiteral("Leiter 3 m"),
         QStringLiteral("seit 2 Tagen"), DashboardDaten::Hinweis::kritisch}};
    MacDashboardView view(daten);
    view.resize(1100, 800);
    view.show();
    for (const QString &text :
         {QStringLiteral("Wärmebildkamera testo 872 ausgegeben"), QStringLiteral("Julia Hofmann"),
          QStringLiteral("Prüfung überfällig"), QStringLiteral("Leiter 3 m")})
      QVERIFY2(accessibleTextsContain(&view, text), qPrintable(text));
  }

  // The page header's painted summary and status line read as the texts they draw.
  void headerLinesAreReachable() {
    // The expected summary follows from the counts: 2 takes the plural, "2 Fahrzeuge", and 1 takes
    // the singular, "1 in Werkstatt", whose two forms are equal here. A middle dot joins them.
    TelmokarHeader header(QStringLiteral("Fahrzeuge"), std::nullopt,
                          {{QStringLiteral("v"), 2, QStringLiteral("Fahrzeug"),
                            QStringLiteral("Fahrzeuge"), std::nullopt},
                           {QStringLiteral("w"), 1, QStringLiteral("in Werkstatt"),
                            QStringLiteral("in Werkstatt"), TelmokarStatus::warning}},
                          FleetHeaderControls{},
                          TelmokarHeaderRefresh{QStringLiteral("Neu laden"), false, {}},
                          std::nullopt);
    // A fixed clock makes the time in the status line predictable, so the check for "17:25" below
    // does not depend on when or in which time zone the test runs.
    header.statusLine()->setClock(
        [] { return QDateTime(QDate(2026, 11, 28), QTime(17, 25), QTimeZone("Europe/Berlin")); });
    header.resize(1200, 120);
    header.show();
    QVERIFY2(accessibleTextsContain(&header, QStringLiteral("2 Fahrzeuge · 1 in Werkstatt")),
             qPrintable(accessibleTexts(&header).join(QStringLiteral(" | "))));
    QAccessibleInterface *status = QAccessible::queryAccessibleInterface(header.statusLine());
    QCOMPARE(status->role(), QAccessible::StaticText);
    // Passing isCompact() back in compares the name with the variant in use, so the check holds
    // for the long and the short form alike.
    QCOMPARE(status->text(QAccessible::Name),
             header.statusLine()->variantText(header.statusLine()->isCompact()));
    QVERIFY(status->text(QAccessible::Name).contains(QStringLiteral("17:25")));
  }

  // A text that changes in place tells the reader; an unchanged one stays quiet.
  void changedTextIsAnnounced() {
    DesignText text(QStringLiteral("3 offen"), AppTheme::systemFont(13),
                    AppTheme::Colors::textPrimary());
    text.show();
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&text);
    // Drops whatever creating and showing the text has sent, so the two checks below see only what
    // setText() causes.
    sentEvents().clear();
    text.setText(QStringLiteral("3 offen"));
    QVERIFY(!wasSent(&text, QAccessible::NameChanged));
    text.setText(QStringLiteral("4 offen"));
    QVERIFY(wasSent(&text, QAccessible::NameChanged));
    // The interface was fetched before the change and still has to give the new text, so the name
    // must be read from the widget when asked and not copied once.
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("4 offen"));
  }

  // Error views, hint cards and toasts are alerts, heard when they appear and named by their
  // texts; an ordinary empty list is not.
  void alertsAreAnnouncedWhenTheyAppear_data() {
    // Picks the widget in the test: 0 is the error view, 1 the empty list, 2 the hint card and 3
    // the toast. The empty list has no name or description because the test returns before
    // comparing them.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("alert");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("error view") << 0 << true << QStringLiteral("Dashboard nicht verfügbar")
                                << QStringLiteral("Der Server ist nicht erreichbar.");
    QTest::newRow("empty list") << 1 << false << QString() << QString();
    QTest::newRow("hint card") << 2 << true << QStringLiteral("Hinweis")
                               << QStringLiteral("Das Kennzeichen fehlt.");
    QTest::newRow("toast") << 3 << true << QStringLiteral("Gespeichert") << QString();
  }
  void alertsAreAnnouncedWhenTheyAppear() {
    QFETCH(int, kind);
    QFETCH(bool, alert);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QWidget page;
    auto *column = new QVBoxLayout(&page);
    // The page is visible before the widget is added, so the later widget->show() is what makes
    // the widget appear, and the alert can be tied to that one call.
    page.show();
    QWidget *widget = nullptr;
    if (kind == 0 || kind == 1) {
      // Both cases are the same class with different arguments: the error view has a warning
      // symbol and a button title, the empty list has neither. One has to be an alert and the
      // other must not be.
      widget = kind == 0
                   ? new TelmokarEmptyState(QStringLiteral("Dashboard nicht verfügbar"),
                                            QStringLiteral("Der Server ist nicht erreichbar."),
                                            QStringLiteral("exclamationmark.triangle"),
                                            QStringLiteral("Erneut laden"))
                   : new TelmokarEmptyState(QStringLiteral("Keine Treffer"),
                                            QStringLiteral("Passe die Suche an."),
                                            QStringLiteral("magnifyingglass"));
    } else if (kind == 2) {
      widget = new TelmokarEditorCard(QStringLiteral("Hinweis"),
                                      QStringLiteral("exclamationmark.triangle.fill"),
                                      new QLabel(QStringLiteral("Das Kennzeichen fehlt.")));
    } else {
      auto *toast = new AppToastView;
      toast->setMessage({QStringLiteral("Gespeichert"), AppToastStyle::success});
      widget = toast;
    }
    // An explicit hide() is needed here: Qt shows a child that is added to the layout of a visible
    // parent by itself, unless it was hidden on purpose. Without it the widget could appear
    // outside the measured step.
    widget->hide();
    column->addWidget(widget);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    sentEvents().clear();
    widget->show();
    QCOMPARE(wasSent(widget, QAccessible::Alert), alert);
    QCOMPARE(accessible->role() == QAccessible::AlertMessage, alert);
    if (!alert) return;
    QCOMPARE(accessible->text(QAccessible::Name), name);
    // The toast row expects no description and skips this. The others use contains(), so the
    // description may hold more than the expected sentence.
    if (!description.isEmpty())
      QVERIFY2(accessible->text(QAccessible::Description).contains(description),
               qPrintable(accessible->text(QAccessible::Description)));
  }

  // A toast that replaces a shown one is heard again.
  void replacingToastIsAnnounced() {
    QWidget page;
    auto *toast = new AppToastView(&page);
    toast->setMessage({QStringLiteral("Gespeichert"), AppToastStyle::success});
    page.show();
    toast->show();
    // Forgets the alert of the first message. The toast stays visible from here on, so the alert
    // checked below can come only from the new message and not from a show event.
    sentEvents().clear();
    toast->setMessage({QStringLiteral("Löschen fehlgeschlagen"), AppToastStyle::error});
    QVERIFY(wasSent(toast, QAccessible::Alert));
    QCOMPARE(QAccessible::queryAccessibleInterface(toast)->text(QAccessible::Name),
             QStringLiteral("Löschen fehlgeschlagen"));
  }

  void invalidStateIsTheFieldsDescription() {
    QLineEdit field;
    DesignAccessibility::setInvalid(&field, QStringLiteral("Mindestens 10 Zeichen"));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&field);
    QCOMPARE(accessible->text(QAccessible::Description), QStringLiteral("Mindestens 10 Zeichen"));
    // An empty text takes the invalid mark back, and the description has to go with it, or a
    // corrected field would still be read as wrong.
    DesignAccessibility::setInvalid(&field, QString());
    QVERIFY(accessible->text(QAccessible::Description).isEmpty());
  }

  // Sidebar rows are page tabs in a tab list: selected, not checked; pressing one clicks it,
  // and the arrow keys move the focus among them.
  void sidebarRowsArePageTabs() {
    QWidget list;
    DesignAccessibility::setRole(&list, QAccessible::PageTabList);
    auto *column = new QVBoxLayout(&list);
    auto *first = new SidebarItem(QStringLiteral("Fahrzeuge"), QStringLiteral("car"), &list);
    column->addWidget(sidebarparts::groupCaption(QStringLiteral("Flotte"), &list));
    auto *second = new SidebarItem(QStringLiteral("Fahrten"), QStringLiteral("road.lanes"), &list);
    column->addWidget(first);
    column->addWidget(second);
    list.show();
    // hasFocus() is true only inside the active window, so the arrow key checks further down
    // depend on this wait.
    QVERIFY(QTest::qWaitForWindowActive(&list));
    QCOMPARE(QAccessible::queryAccessibleInterface(&list)->role(), QAccessible::PageTabList);
    QAccessibleInterface *row = QAccessible::queryAccessibleInterface(second);
    QCOMPARE(row->role(), QAccessible::PageTab);
    QVERIFY(row->state().selectable);
    QVERIFY(!row->state().selected);
    QVERIFY(!row->state().checkable);
    // The row's interface was fetched earlier and has to follow the selection live. The event
    // check relies on init() having emptied the list, and the other row must stay unselected.
    second->setSelected(true);
    QVERIFY(row->state().selected);
    QVERIFY(wasSent(second, QAccessible::StateChanged));
    QVERIFY(!QAccessible::queryAccessibleInterface(first)->state().selected);

    QSignalSpy clicks(first, &QAbstractButton::clicked);
    QAccessibleInterface *firstRow = QAccessible::queryAccessibleInterface(first);
    // A checkable button would offer a toggle action to the reader. Its absence goes with the row
    // being selectable but not checkable.
    QVERIFY(!firstRow->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::toggleAction()));
    firstRow->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(clicks.count(), 1);

    first->setFocus();
    // Focus goes from the first row to the second, stays there on another Down because the list
    // does not wrap round, and returns to the first on Up.
    QTest::keyClick(first, Qt::Key_Down);
    QVERIFY(second->hasFocus());
    QTest::keyClick(second, Qt::Key_Down); // the last row keeps the focus
    QVERIFY(second->hasFocus());
    QTest::keyClick(second, Qt::Key_Up);
    QVERIFY(first->hasFocus());
    QVERIFY(!first->isChecked()); // moving the focus chooses nothing
  }

  // Filter chips, outlined or counted, are one choice of their row: radio buttons checked
  // while selected, never check boxes; a click leaves the choice to the page.
  void filterChipsAreRadioButtons_data() {
    QTest::addColumn<bool>("counted");
    QTest::newRow("outlined") << false;
    QTest::newRow("counted") << true;
  }
  void filterChipsAreRadioButtons() {
    QFETCH(bool, counted);
    int clicks = 0;
    // Captures the counter by reference, so the counter has to outlive the chip; it is declared
    // first and therefore destroyed last.
    const DesignAction count = [&clicks] { ++clicks; };
    // The two constructors make the two looks: with a number, here 3, the chip is counted, without
    // one it is outlined. Neither gets a parent, so the unique_ptr owns it.
    std::unique_ptr<TelmokarFilterChip> chip(
        counted ? new TelmokarFilterChip(QStringLiteral("Service"), 3, false, count)
                : new TelmokarFilterChip(QStringLiteral("Aktiv"), false, count));
    chip->show();
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(chip.get());
    QCOMPARE(read->role(), QAccessible::RadioButton);
    QVERIFY(read->state().checkable);
    QVERIFY(!read->state().checked);
    // The order matters: the chip is selected first, so the click that follows would show up as a
    // lost check mark if the chip toggled itself. Only setSelected(false) may clear it.
    chip->setSelected(true);
    QVERIFY(read->state().checked);
    chip->click(); // the page decides; the click alone changes nothing
    QCOMPARE(clicks, 1);
    QVERIFY(read->state().checked);
    chip->setSelected(false);
    QVERIFY(!read->state().checked);
    QVERIFY(
        read->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
  }

  // A list row that is no button reads as a list item with its selected state.
  void plainListRowsCarryTheirSelection() {
    QWidget row;
    row.setAccessibleName(QStringLiteral("Autohaus Huber, 6 Fahrzeuge"));
    DesignAccessibility::setRole(&row, QAccessible::ListItem);
    // Setting false is not the same as setting nothing: the row is then expected to be selectable
    // with its selection off, which the two state checks below tell apart.
    DesignAccessibility::setSelected(&row, false);
    row.show();
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(&row);
    QCOMPARE(read->role(), QAccessible::ListItem);
    QVERIFY(read->state().selectable);
    QVERIFY(!read->state().selected);
    DesignAccessibility::setSelected(&row, true);
    QVERIFY(read->state().selected);
    QVERIFY(wasSent(&row, QAccessible::StateChanged));
  }

  // Segments are page tabs: only the chosen one takes Tab, the arrow keys choose the next.
  void segmentsArePageTabs() {
    QWidget picker;
    DesignAccessibility::setRole(&picker, QAccessible::PageTabList);
    auto *row = new QHBoxLayout(&picker);
    QButtonGroup group;
    auto *left = new SegmentButton(QStringLiteral("Werkzeuge"), &picker);
    auto *right = new SegmentButton(QStringLiteral("Koffer"), &picker);
    // QButtonGroup is exclusive by default, so checking one segment unchecks the other. The tests
    // below depend on that whenever they look at just one of the two.
    group.addButton(left, 0);
    group.addButton(right, 1);
    row->addWidget(left);
    row->addWidget(right);
    left->setChecked(true);
    picker.show();
    QVERIFY(QTest::qWaitForWindowActive(&picker));
    QAccessibleInterface *leftTab = QAccessible::queryAccessibleInterface(left);
    QAccessibleInterface *rightTab = QAccessible::queryAccessibleInterface(right);
    QCOMPARE(leftTab->role(), QAccessible::PageTab);
    QVERIFY(leftTab->state().selected);
    QVERIFY(!rightTab->state().selected);
    // The Tab stop moves with the choice: the chosen segment accepts Tab, the other one does not.
    // Tab thus enters the picker at the current choice, and the arrow keys do the rest.
    QCOMPARE(left->focusPolicy(), Qt::StrongFocus);
    QVERIFY(!(right->focusPolicy() & Qt::TabFocus));

    left->setFocus();
    // Unlike in the sidebar, an arrow key here moves the focus and the choice together. Right
    // takes both from the left to the right segment, including the Tab stop, and Left brings them
    // back.
    QTest::keyClick(left, Qt::Key_Right);
    QVERIFY(right->hasFocus());
    QVERIFY(right->isChecked());
    QVERIFY(rightTab->state().selected);
    QVERIFY(!leftTab->state().selected);
    QVERIFY(right->focusPolicy() & Qt::TabFocus);
    QVERIFY(!(left->focusPolicy() & Qt::TabFocus));
    QTest::keyClick(right, Qt::Key_Left);
    QVERIFY(left->isChecked());

    // A reader's toggle chooses a segment without a click.
    rightTab->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(right->isChecked());
  }

  // A combo box with a name of its own is read by it (its label), its choice as its value, and
  // still opens its list for a reader; also when the name came after its first choices.
  void comboBoxIsReadByItsLabel() {
    // Called before the combo box exists and is first queried, because Qt keeps the interface it
    // has created for an object and hands out the same one afterwards.
    DesignAccessibility::install();
    QWidget form;
    auto *row = new QHBoxLayout(&form);
    auto *schwere = new QComboBox;
    schwere->addItems({QStringLiteral("Gering"), QStringLiteral("Mittel")});
    // Index 1 is "Mittel", the value expected below. The name is set only after this choice, the
    // later of the two possible orders.
    schwere->setCurrentIndex(1);
    schwere->setAccessibleName(QStringLiteral("Schwere"));
    row->addWidget(schwere);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(schwere);
    QCOMPARE(read->role(), QAccessible::ComboBox);
    QCOMPARE(read->text(QAccessible::Name), QStringLiteral("Schwere"));
    QCOMPARE(read->text(QAccessible::Value), QStringLiteral("Mittel"));
    schwere->setCurrentIndex(0);
    QCOMPARE(read->text(QAccessible::Value), QStringLiteral("Gering"));
    QCOMPARE(read->text(QAccessible::Name), QStringLiteral("Schwere"));
    // The one child is the list's view. Asking the child for its object and the parent for the
    // child's index has to agree, so that a reader can walk down to the choices and back.
    QCOMPARE(read->childCount(), 1);
    QCOMPARE(read->child(0)->object(), schwere->view());
    QCOMPARE(read->indexOfChild(read->child(0)), 0);
    QVERIFY(!read->state().expanded);
    // Opening and closing the list may take a few event loop rounds, hence the QTRY checks.
    // Pressing while the list is open has to close it again.
    read->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    QTRY_VERIFY(schwere->view()->isVisible());
    QVERIFY(read->state().expanded);
    read->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(!schwere->view()->isVisible());
  }

  // Buttons of which exactly one is chosen are radio buttons with their checked state.
  void exclusiveChoicesAreRadioButtons() {
    QWidget picker;
    auto *row = new QHBoxLayout(&picker);
    QButtonGroup group;
    group.setExclusive(true);
    QList<QPushButton *> knoepfe;
    for (const QString &titel : {QStringLiteral("Mitarbeiter"), QStringLiteral("Verwalter")}) {
      auto *knopf = new QPushButton(titel);
      // A button group enforces its single choice only among checkable buttons; a plain push
      // button would never report a checked state.
      knopf->setCheckable(true);
      group.addButton(knopf);
      row->addWidget(knopf);
      knoepfe << knopf;
    }
    knoepfe.first()->setChecked(true);
    DesignAccessibility::setExclusiveChoices(&group);
    picker.show();
    QAccessibleInterface *erster = QAccessible::queryAccessibleInterface(knoepfe.first());
    QAccessibleInterface *zweiter = QAccessible::queryAccessibleInterface(knoepfe.last());
    QCOMPARE(erster->role(), QAccessible::RadioButton);
    QCOMPARE(zweiter->role(), QAccessible::RadioButton);
    QVERIFY(erster->state().checkable);
    QVERIFY(erster->state().checked);
    QVERIFY(!zweiter->state().checked);
    // Pressing through the interface has to act like a click: the second button becomes checked
    // and the group unchecks the first.
    zweiter->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(knoepfe.last()->isChecked());
    QVERIFY(zweiter->state().checked);
    QVERIFY(!erster->state().checked);
  }

  // A focused sidebar row (selected or not) and a focused tile look different from unfocused
  // ones, in light and dark.
  void focusIsVisible_data() {
    QTest::addColumn<QByteArray>("appearance");
    QTest::addColumn<int>("kind");
    // Two appearances times three kinds give six rows. Kind 0 is an unselected sidebar row, 1 a
    // selected one and 2 a dashboard tile.
    for (const QByteArray &appearance : {QByteArray("light"), QByteArray("dark")}) {
      QTest::addRow("%s sidebar row", appearance.constData()) << appearance << 0;
      QTest::addRow("%s selected sidebar row", appearance.constData()) << appearance << 1;
      QTest::addRow("%s tile", appearance.constData()) << appearance << 2;
    }
  }
  void focusIsVisible() {
    QFETCH(QByteArray, appearance);
    QFETCH(int, kind);
    // Set before the widgets are made, so they are built and painted under this appearance;
    // cleanup() removes it again.
    qputenv("TELMOKAR_APPEARANCE", appearance);
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    // Somewhere else for the focus to be. With it the target can be grabbed without focus while
    // the window stays active, so focus is the only thing that changes between the two images.
    auto *other = new QLineEdit(&window);
    column->addWidget(other);
    QWidget *target = nullptr;
    if (kind <= 1) {
      auto *row = new SidebarItem(QStringLiteral("Fahrzeuge"), QStringLiteral("car"), &window);
      row->setSelected(kind == 1);
      target = row;
    } else {
      auto *strip = new MacKennzahlenLeiste(
          {kachel(QStringLiteral("Werkzeuge")), kachel(QStringLiteral("Koffer"))},
          [](const DashboardDaten::Kennzahl &) {});
      column->addWidget(strip);
      // The tile is taken from inside the strip, the first of its two buttons. No tile found would
      // give nullptr, which the QVERIFY below catches.
      target = strip->findChild<QAbstractButton *>();
    }
    // The tile already sits in the strip's own layout. Adding it here as well would pull it out of
    // the strip, so only the sidebar rows are added.
    if (kind != 2) column->addWidget(target);
    QVERIFY(target);
    window.resize(400, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    const QImage unfocused = grabbed(target);
    target->setFocus();
    QVERIFY(target->hasFocus());
    const QImage focused = grabbed(target);
    // Checked first because images of different size are unequal anyway, which would let the next
    // check pass without any visible focus mark.
    QCOMPARE(focused.size(), unfocused.size());
    QVERIFY(focused != unfocused);
  }
};

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
