// A screenshot run: renders every component of the design kit in the light and the dark
// appearance into PNG sheets under the build folder, to be looked at. A few pixels of each sheet
// are checked (background, cards standing out from it, text drawn), which catches gross faults
// only; the sheets themselves are for people.

#include "designkit/cards.h"
#include "designkit/console.h"
#include "designkit/costchart.h"
#include "designkit/emptystate.h"
#include "designkit/macpage.h"
#include "designkit/pageheader.h"
#include "designkit/statusviews.h"
#include "designkit/textfields.h"
#include "designkit/toast.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTest>

namespace {

// A page with the page background of the current appearance.
class Page : public QWidget {
public:
  // Keeps the ThemeColor and not a finished QColor, so the colour is looked up when the page is
  // painted. The argument lets a sheet use another background, as tablesSheet does.
  explicit Page(ThemeColor background = AppTheme::Colors::pageBackground())
      : m_background(std::move(background)) {}

protected:
  // Fills the whole widget, margins included. checkScreenshot relies on this, since it compares a
  // pixel near the corner with the expected background.
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.fillRect(rect(), m_background.color());
  }

private:
  ThemeColor m_background;
};

// Returned without a parent; the layout it is added to gives it one.
DesignText *caption(const QString &text) {
  auto *label = new DesignText(text, AppTheme::Typography::fieldLabel(), AppTheme::Console::ink());
  label->setLetterSpacing(0.6);
  return label;
}

// Puts freshly made widgets side by side, in list order, in a new box that becomes their parent
// through the layout. The layout's own margins are zero, so a caller that wants some sets them on
// the returned widget.
QWidget *row(QList<QWidget *> widgets, int spacing = 10) {
  auto *box = new QWidget;
  auto *layout = new QHBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  for (QWidget *widget : widgets)
    layout->addWidget(widget);
  // Takes the leftover width, so the widgets stay together on the left and are not spread over the
  // line.
  layout->addStretch(1);
  return box;
}

// Stacks a title over a detail text. The inset goes on all four sides; with the default of 0, the
// surrounding card alone decides the distance.
QWidget *textBlock(const QString &title, const QString &detail, int inset = 0) {
  auto *box = new QWidget;
  auto *layout = new QVBoxLayout(box);
  layout->setContentsMargins(inset, inset, inset, inset);
  layout->setSpacing(4);
  layout->addWidget(
      new DesignText(title, AppTheme::ActionCenter::titleFont(), AppTheme::Colors::textPrimary()));
  auto *text = new DesignText(detail, AppTheme::ActionCenter::detailFont(),
                              AppTheme::Colors::textSecondary());
  text->setLineLimit(0);
  layout->addWidget(text);
  return box;
}

// Builds the search, notification and connection state for a header without any application behind
// it. The search text lives in memory and the results are fixed samples.
FleetHeaderControls demoControls(int count, bool connected) {
  FleetHeaderControls controls;
  // Both lambdas share this string, so what the setter stores the getter returns. It has to be
  // shared, because the lambdas outlive this function and a captured reference to a local would
  // dangle.
  auto text = std::make_shared<QString>();
  controls.searchText = {[text] { return *text; }, [text](const QString &value) { *text = value; }};
  // One result of each of two target kinds: the first leads to a vehicle by its number 1, the
  // second to trips by the text "Anna".
  controls.searchResults = {
      {QStringLiteral("vehicle-1"),
       QStringLiteral("Fahrzeug"),
       QStringLiteral("Transporter 3"),
       QStringLiteral("B-TK 300"),
       QStringLiteral("car.fill"),
       QStringLiteral("Fahrzeug öffnen"),
       {FleetSearchTarget::Kind::vehicle, 1, {}}},
      {QStringLiteral("driver-4"),
       QStringLiteral("Fahrer"),
       QStringLiteral("Anna Schmidt"),
       QStringLiteral("2 Fahrten heute"),
       QStringLiteral("person.2"),
       QStringLiteral("Fahrten anzeigen"),
       {FleetSearchTarget::Kind::trips, 0, QStringLiteral("Anna")}},
  };
  controls.notificationCount = count;
  // headerSheet uses both sides: a count of 12 gives overdue, a count of 0 gives neutral.
  controls.notificationStatus = count > 0 ? TelmokarStatus::overdue : TelmokarStatus::neutral;
  controls.isSystemConnected = connected;
  return controls;
}

// Lays the cards out in a grid of three columns. The returned page has no parent and owns
// everything added to it, so the caller deletes the page alone.
QWidget *cardsSheet() {
  auto *page = new Page;
  auto *grid = new QGridLayout(page);
  grid->setContentsMargins(24, 24, 24, 24);
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(16);
  // The content of the editor card: an empty field, a filled one and a multi-line editor, so both
  // the placeholder and entered text can be seen.
  auto *form = new QWidget;
  auto *formLayout = new QVBoxLayout(form);
  formLayout->setContentsMargins(0, 0, 0, 0);
  formLayout->setSpacing(8);
  formLayout->addWidget(new TelmokarTextField(QStringLiteral("Kennzeichen")));
  auto *filled = new TelmokarTextField;
  filled->setText(QStringLiteral("B-TK 300"));
  formLayout->addWidget(filled);
  auto *notes = new QPlainTextEdit(QStringLiteral("Ölwechsel und Bremsflüssigkeit."));
  notes->setFixedHeight(60);
  telmokarTextEditorStyle(notes);
  formLayout->addWidget(notes);
  formLayout->addStretch(1);
  // Spans rows 0 and 1 of the first column, beside the four cards in the other two.
  grid->addWidget(new TelmokarEditorCard(QStringLiteral("Stammdaten"), QStringLiteral("car"), form),
                  0, 0, 2, 1);

  TelmokarDetailCardLook badge;
  badge.badgeText = QStringLiteral("Fällig");
  badge.statusColor = AppTheme::Colors::orange();
  badge.iconColor = AppTheme::Colors::orange();
  grid->addWidget(new TelmokarDetailCard(QStringLiteral("Nächste HU"), QStringLiteral("12.08.2025"),
                                         QStringLiteral("In 21 Tagen – Termin vereinbaren"),
                                         QStringLiteral("calendar"), badge),
                  0, 1);
  // Sets no badge text, unlike the look above, and asks for a minimum height of 120.
  TelmokarDetailCardLook dot;
  dot.statusColor = AppTheme::Colors::green();
  dot.minHeight = 120;
  grid->addWidget(new TelmokarDetailCard(QStringLiteral("Kilometerstand"),
                                         QStringLiteral("48.200 km"),
                                         QStringLiteral("Zuletzt gemeldet heute, 08:12"),
                                         QStringLiteral("gauge"), dot),
                  0, 2);
  // Passes its options one by one and not in a look struct. Its value is far longer than those of
  // the other two detail cards, which shows how a long text is fitted.
  grid->addWidget(
      new TelmokarDetailCard(QStringLiteral("Leasing"),
                             QStringLiteral("Leasingvertrag läuft noch sehr lange weiter"),
                             QStringLiteral("Rate 389 € monatlich"), QStringLiteral("doc.text"),
                             AppTheme::Colors::blue(), std::nullopt, std::nullopt, 120,
                             AppTheme::Typography::headline(), 1),
      1, 1);
  grid->addWidget(new TelmokarInfoCard(AppTheme::Colors::green(), QStringLiteral("wrench"),
                                       textBlock(QStringLiteral("Werkstatt"),
                                                 QStringLiteral("Autohaus Nord, Hauptstraße 4"))),
                  1, 2);

  auto *vehicles = new QWidget;
  auto *vehicleColumn = new QVBoxLayout(vehicles);
  vehicleColumn->setContentsMargins(0, 0, 0, 0);
  vehicleColumn->setSpacing(6);
  vehicleColumn->addWidget(caption(QStringLiteral("FAHRZEUGE")));
  // The plate is given in lower case here and in capitals on the third card, so the sheet shows
  // how each is written.
  vehicleColumn->addWidget(new TelmokarVehicleSelectionCard(
      QStringLiteral("Transporter 3"), QStringLiteral("b-tk 300"),
      QStringLiteral("TÜV in 21 Tagen"), QStringLiteral("car.fill"), AppTheme::Colors::blue(),
      AppTheme::Colors::orange(), true, true));
  // Has an empty plate text, the case of a vehicle without one.
  auto *hovered = new TelmokarVehicleSelectionCard(
      QStringLiteral("Caddy Kasten"), QString(), QStringLiteral("Bereit"), QStringLiteral("car"),
      AppTheme::Colors::green(), AppTheme::Colors::green(), false, false);
  // No pointer visits the sheet, so the hovered look has to be switched on by hand before the
  // picture is taken.
  hovered->setHovering(true);
  vehicleColumn->addWidget(hovered);
  vehicleColumn->addWidget(new TelmokarVehicleSelectionCard(
      QStringLiteral("Kombi 7"), QStringLiteral("M-KD 7702"), QStringLiteral("HU überfällig"),
      QStringLiteral("car.fill"), AppTheme::Colors::systemRed(), AppTheme::Colors::systemRed(),
      false, true));
  grid->addWidget(vehicles, 2, 0);

  auto *groups = new QWidget;
  auto *groupColumn = new QVBoxLayout(groups);
  groupColumn->setContentsMargins(0, 0, 0, 0);
  groupColumn->setSpacing(6);
  groupColumn->addWidget(caption(QStringLiteral("GRUPPEN")));
  groupColumn->addWidget(new TelmokarGroupHeader(
      QStringLiteral("Pkw"), QStringLiteral("12 Fahrzeuge"), QStringLiteral("car"),
      AppTheme::Colors::blue(), true, QStringLiteral("chevron.right")));
  groupColumn->addWidget(new TelmokarGroupHeader(
      QStringLiteral("Transporter"), QStringLiteral("4 Fahrzeuge · 1 fällig"),
      QStringLiteral("shippingbox"), AppTheme::Colors::orange(), false));
  // The callback is empty because nothing is clicked during the run; the card is there for its
  // look.
  auto *selection = new TelmokarSelectionCard(
      AppTheme::Colors::green(), false, [] {},
      textBlock(QStringLiteral("Auswahlkarte"), QStringLiteral("Klickbar, mit Hover")));
  groupColumn->addWidget(selection);
  groupColumn->addStretch(1);
  grid->addWidget(groups, 2, 1);

  auto *accents = new QWidget;
  auto *accentColumn = new QVBoxLayout(accents);
  accentColumn->setContentsMargins(0, 0, 0, 0);
  accentColumn->setSpacing(8);
  accentColumn->addWidget(caption(QStringLiteral("KARTEN")));
  auto *hoverCard = new TelmokarHoverCard(
      AppTheme::Colors::blue(), 56, 12, 14,
      textBlock(QStringLiteral("Hover-Karte"), QStringLiteral("Hebt sich unter dem Zeiger")));
  hoverCard->setHovering(true);
  accentColumn->addWidget(hoverCard);
  // The content is built first, as it needs margins of its own before the card wraps it.
  auto *fullContent =
      row({new AppIconTile(QStringLiteral("bell"), AppTheme::Colors::orange(), 28, 8),
           textBlock(QStringLiteral("Volltonkarte"), QStringLiteral("ausgewählt"))});
  // Set on the widget, on top of the zero margins that row gives its layout. A widget's layout
  // works inside these margins, so the content moves in by 12 on each side.
  fullContent->setContentsMargins(12, 12, 12, 12);
  accentColumn->addWidget(
      telmokarFullColorCard(fullContent, AppTheme::Colors::orange(), false, true, 14));
  accentColumn->addWidget(
      telmokarCard(textBlock(QStringLiteral("Kit-Karte"), QStringLiteral("interaktiv, ruhend"), 14),
                   AppTheme::Colors::blue(), false, false));
  accentColumn->addWidget(appCard(
      textBlock(QStringLiteral("App-Karte"), QStringLiteral("mit Schatten")), 12, 12, true));
  grid->addWidget(accents, 2, 2);
  // Equal stretch factors let the three columns share spare width evenly, whatever their content
  // asks for.
  for (int column = 0; column < 3; ++column)
    grid->setColumnStretch(column, 1);
  // A starting size only: screenshot enlarges the page if its content needs more.
  page->resize(1000, 720);
  return page;
}

// Stacks rows of buttons, toolbar actions, filter chips, status marks and licence plates, with an
// empty state at the end. The callbacks are empty, because the sheet shows states and does not act
// on them.
QWidget *controlsSheet() {
  auto *page = new Page;
  auto *column = new QVBoxLayout(page);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(14);
  column->addWidget(caption(QStringLiteral("SCHALTFLÄCHEN")));
  // Built ahead of its row, since it must be disabled after construction and the row takes
  // finished widgets.
  auto *disabled = new TelmokarButton(QStringLiteral("Deaktiviert"), std::nullopt,
                                      TelmokarButton::Kind::primary, {});
  disabled->setEnabled(false);
  column->addWidget(
      row({new TelmokarButton(QStringLiteral("Speichern"), QStringLiteral("checkmark.circle.fill"),
                              TelmokarButton::Kind::primary, {}),
           new TelmokarButton(QStringLiteral("Abbrechen"), std::nullopt,
                              TelmokarButton::Kind::secondary, {}),
           TelmokarButton::destructive(QStringLiteral("Löschen"), QStringLiteral("trash"), {}),
           disabled}));
  auto *hoveredAction = TelmokarToolbarAction::edit(QStringLiteral("Bearbeiten"), false, {});
  // One event serves every widget on this sheet that is to look hovered. It stands on the stack,
  // so it has to be sent with sendEvent; postEvent would take ownership of it.
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  // Delivered at once, so the action has handled the event before the page is painted.
  QApplication::sendEvent(hoveredAction, &enter);
  // The refresh action appears twice, with its first flag off and on, so both looks stand side by
  // side.
  column->addWidget(
      row({TelmokarToolbarAction::add(QStringLiteral("Hinzufügen"), false, {}), hoveredAction,
           TelmokarToolbarAction::remove(QStringLiteral("Löschen"), true, {}),
           new TelmokarRefreshToolbarAction(QStringLiteral("Neu laden"), false, false, {}),
           new TelmokarRefreshToolbarAction(QStringLiteral("Neu laden"), true, false, {}),
           new TelmokarTextAction(QStringLiteral("Öffnen"), true, TelmokarTextAction::Tone::accent,
                                  std::nullopt, {}),
           new TelmokarTextAction(QStringLiteral("Details"), false,
                                  TelmokarTextAction::Tone::secondary, std::nullopt, {}),
           new MacHauptaktion(QStringLiteral("Werkzeug anlegen"), QStringLiteral("plus"), {}),
           new MacNebenaktion(QStringLiteral("Export"), QStringLiteral("doc.text"), {}),
           new MacNebenaktion(QStringLiteral("Filter"), std::nullopt, {})},
          8));
  column->addWidget(caption(QStringLiteral("FILTER")));
  auto *hoveredChip = new TelmokarFilterChip(QStringLiteral("Verliehen"), false, {});
  QApplication::sendEvent(hoveredChip, &enter);
  column->addWidget(row({new TelmokarFilterChip(QStringLiteral("Alle"), true, {}), hoveredChip,
                         new TelmokarFilterChip(QStringLiteral("Im Lager"), false, {}),
                         new TelmokarFilterChip(QStringLiteral("Defekt"), false, {})},
                        6));
  column->addWidget(caption(QStringLiteral("STATUS")));
  QList<QWidget *> badges;
  // Written out by hand: a new status shows up on the sheet only after it is entered here with its
  // label.
  const QList<std::pair<TelmokarStatus, QString>> statuses{
      {TelmokarStatus::active, QStringLiteral("Aktiv")},
      {TelmokarStatus::inactive, QStringLiteral("Inaktiv")},
      {TelmokarStatus::okay, QStringLiteral("In Ordnung")},
      {TelmokarStatus::warning, QStringLiteral("Bald fällig")},
      {TelmokarStatus::critical, QStringLiteral("Kritisch")},
      {TelmokarStatus::overdue, QStringLiteral("Überfällig")},
      {TelmokarStatus::inProgress, QStringLiteral("In Arbeit")},
      {TelmokarStatus::completed, QStringLiteral("Erledigt")},
      {TelmokarStatus::open, QStringLiteral("Offen")},
      {TelmokarStatus::neutral, QStringLiteral("Neutral")}};
  for (const auto &[status, label] : statuses)
    badges.append(new TelmokarStatusBadge(label, status, false));
  column->addWidget(row(badges, 6));
  QList<QWidget *> pills;
  // The symbol is optional, and the list has styles with and without one, so both forms of the
  // pill are drawn.
  const QList<std::tuple<TelmokarStatusStyle, QString, std::optional<QString>>> styles{
      {TelmokarStatusStyle::information, QStringLiteral("Info"),
       QStringLiteral("info.circle.fill")},
      {TelmokarStatusStyle::success, QStringLiteral("Verfügbar"),
       QStringLiteral("checkmark.circle.fill")},
      {TelmokarStatusStyle::warning, QStringLiteral("Wartung"), std::nullopt},
      {TelmokarStatusStyle::critical, QStringLiteral("Defekt"),
       QStringLiteral("exclamationmark.triangle.fill")},
      {TelmokarStatusStyle::purple, QStringLiteral("Reserviert"), std::nullopt},
      {TelmokarStatusStyle::neutral, QStringLiteral("Archiviert"), std::nullopt}};
  for (const auto &[style, label, symbol] : styles)
    pills.append(new TelmokarStatusPill(label, symbol, style));
  // These two come from another class and take a colour in place of a style; they join the same
  // row for comparison.
  pills.append(new MacStatus(QStringLiteral("Ausgegeben"), AppTheme::Colors::orange()));
  pills.append(new MacStatus(QStringLiteral("Im Lager"), AppTheme::Colors::green()));
  column->addWidget(row(pills, 6));
  column->addWidget(caption(QStringLiteral("KENNZEICHEN")));
  // Covers lower-case input, a trailing E, an empty plate and the compact style, the last with a
  // long text as well.
  column->addWidget(row(
      {new TelmokarLicensePlate(QStringLiteral("b-tk 300"), TelmokarLicensePlate::Style::standard),
       new TelmokarLicensePlate(QStringLiteral("M-KD 7702E"),
                                TelmokarLicensePlate::Style::standard),
       new TelmokarLicensePlate(QString(), TelmokarLicensePlate::Style::standard),
       new TelmokarLicensePlate(QStringLiteral("HH-AB 12"), TelmokarLicensePlate::Style::compact),
       new TelmokarLicensePlate(QStringLiteral("GAP-ZZ 9999E"),
                                TelmokarLicensePlate::Style::compact)}));
  column->addWidget(caption(QStringLiteral("LEERER ZUSTAND")));
  auto *empty = new TelmokarEmptyState(
      QStringLiteral("Noch keine Werkzeuge"),
      QStringLiteral(
          "Lege dein erstes Werkzeug an, um Ausgaben, Wartungen und Schäden zu verfolgen."),
      QStringLiteral("wrench"), QStringLiteral("Werkzeug anlegen"), QStringLiteral("plus"), [] {});
  // Sets the height here, so the space left on the page does not change how the empty state looks.
  empty->setFixedHeight(220);
  column->addWidget(empty);
  column->addStretch(1);
  page->resize(1000, 640);
  return page;
}

// Stacks three headers across the full page width: one with everything filled in, one with little
// data and no connection, and one of the other header class.
QWidget *headerSheet() {
  auto *page = new Page;
  auto *column = new QVBoxLayout(page);
  // Headers run from edge to edge, so the page has no margins here.
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  FleetHeaderWeather weather;
  weather.symbolName = QStringLiteral("sun.max.fill");
  weather.primaryColor = AppTheme::Console::weatherSun();
  weather.temperature = 21;
  weather.placeName = QStringLiteral("Berlin");
  // The counts 24, 3, 2 and 0 come with a singular and a plural each, and with different statuses,
  // one of them unset. The 0 shows what the header makes of an entry with nothing to count.
  auto *full = new TelmokarHeader(
      QStringLiteral("Übersicht"), QStringLiteral("Fuhrpark der Muster GmbH"),
      {{QStringLiteral("v"), 24, QStringLiteral("Fahrzeug"), QStringLiteral("Fahrzeuge"),
        std::nullopt},
       {QStringLiteral("l"), 3, QStringLiteral("Live-Fahrt"), QStringLiteral("Live-Fahrten"),
        TelmokarStatus::inProgress},
       {QStringLiteral("d"), 2, QStringLiteral("offener Schaden"), QStringLiteral("offene Schäden"),
        TelmokarStatus::critical},
       {QStringLiteral("f"), 0, QStringLiteral("Fälligkeit"), QStringLiteral("Fälligkeiten"),
        TelmokarStatus::warning}},
      demoControls(12, true), TelmokarHeaderRefresh{QStringLiteral("Daten neu laden"), false, {}},
      weather, {TelmokarToolbarAction::add(QStringLiteral("Fahrzeug anlegen"), false, {})});
  column->addWidget(full);
  column->addSpacing(12);
  // Sets no temperature or place, only a symbol and the loading flag, as before a first weather
  // answer.
  FleetHeaderWeather loading;
  loading.symbolName = QStringLiteral("cloud.fill");
  loading.isLoading = true;
  // Has no subtitle, and its single count is 1, the case for the singular. The refresh flag is on
  // and demoControls reports no notifications.
  auto *offline = new TelmokarHeader(
      QStringLiteral("Fahrten"), std::nullopt,
      {{QStringLiteral("t"), 1, QStringLiteral("Fahrt"), QStringLiteral("Fahrten"), std::nullopt}},
      demoControls(0, false), TelmokarHeaderRefresh{QStringLiteral("Daten neu laden"), true, {}},
      loading);
  column->addWidget(offline);
  column->addSpacing(12);
  // The search binding returns an empty text and drops what is typed, so the field shows its
  // placeholder.
  auto *kopf = new MacSeitenkopf(
      QStringLiteral("Werkzeuge"), QStringLiteral("128 Werkzeuge · 6 ausgegeben"),
      FleetSearchTextBinding{[] { return QString(); }, [](const QString &) {}},
      QStringLiteral("Werkzeug suchen"), [] {},
      {new MacNebenaktion(QStringLiteral("Etiketten"), QStringLiteral("doc.text"), {}),
       new MacHauptaktion(QStringLiteral("Werkzeug anlegen"), QStringLiteral("plus"), {})});
  column->addWidget(kopf);
  // Keeps the headers at the top and leaves page background below them. As the margins are zero,
  // the corner pixel that checkScreenshot reads depends on this strip.
  column->addStretch(1);
  page->resize(1180, 420);
  return page;
}

// Places two cards with lists above two panels of different surface levels, in a grid of two
// columns.
QWidget *consoleSheet() {
  auto *page = new Page;
  auto *grid = new QGridLayout(page);
  grid->setContentsMargins(24, 24, 24, 24);
  grid->setSpacing(16);
  auto *list = new DashboardList;
  // A row with a plate text and a detail text. The null pointer stands where the live list below
  // passes a widget of its own.
  list->addRow(new DashboardListRow(AppTheme::Colors::systemRed(),
                                    QStringLiteral("HU überfällig · Kombi 7"),
                                    QStringLiteral("−12 T"), AppTheme::ActionCenter::emphasisFont(),
                                    AppTheme::Colors::systemRed(), QStringLiteral("M-KD 7702"),
                                    QStringLiteral("seit 12 Tagen"), nullptr, 60.0, {}));
  list->addRow(new DashboardListSeparator);
  // The name is long enough to compete with the value beside it for the width of the row, and the
  // detail text is empty.
  auto *hoverRow = new DashboardListRow(
      AppTheme::Colors::orange(),
      QStringLiteral("Service fällig · Transporter 3 mit einem sehr langen Namen"),
      QStringLiteral("8 T"), AppTheme::ActionCenter::emphasisFont(), AppTheme::Colors::orange(),
      QStringLiteral("B-TK 300"), QString(), nullptr, 60.0, {});
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  // Sent before the row enters the list, so the row is already in its hovered look when the card
  // is painted.
  QApplication::sendEvent(hoverRow, &enter);
  list->addRow(hoverRow);
  list->addRow(new DashboardListSeparator);
  list->addRow(new DashboardListRow(AppTheme::Colors::green(), QStringLiteral("Leasing endet"),
                                    QStringLiteral("143 T"), AppTheme::ActionCenter::emphasisFont(),
                                    AppTheme::Colors::textSecondary(), QStringLiteral("HH-AB 12"),
                                    QStringLiteral("Rückgabe planen"), nullptr, 60.0, {}));
  grid->addWidget(new ConsoleCard(QStringLiteral("HANDLUNGSBEDARF"),
                                  new ConsoleHeadAction(QStringLiteral("Alle"), {}), list),
                  0, 0);
  auto *list2 = new DashboardList;
  // A ready-made line of plate and text that the next row takes as a widget, in place of separate
  // plate and detail texts.
  auto *plateLine = row(
      {new TelmokarLicensePlate(QStringLiteral("B-TK 300"), TelmokarLicensePlate::Style::compact),
       new DesignText(QStringLiteral("seit 08:12"), AppTheme::ActionCenter::detailFont(),
                      AppTheme::Colors::textSecondary())},
      6);
  list2->addRow(new DashboardListRow(AppTheme::Colors::accent(), QStringLiteral("Anna Schmidt"),
                                     QStringLiteral("42 km"), AppTheme::ActionCenter::detailFont(),
                                     AppTheme::Colors::textSecondary(), QString(), std::nullopt,
                                     plateLine, std::nullopt, {}));
  grid->addWidget(new ConsoleCard(QStringLiteral("LIVE"),
                                  consoleHeadMeta(QStringLiteral("3 aktiv · 09:05")), list2),
                  0, 1);
  auto *panelBody = new QWidget;
  auto *panelColumn = new QVBoxLayout(panelBody);
  panelColumn->setContentsMargins(16, 16, 16, 16);
  panelColumn->addWidget(textBlock(QStringLiteral("Operative Fläche"),
                                   QStringLiteral("Panel mit Schatten im Hellen")));
  // The body is wrapped by the panel, and the wrapper is what goes into the grid. The same call
  // with another level follows below, so both surfaces can be compared.
  grid->addWidget(consolePanel(panelBody, ConsoleSurfaceLevel::operative), 1, 0);
  auto *bandBody = new QWidget;
  auto *bandColumn = new QVBoxLayout(bandBody);
  // Only the bottom has a margin, so the column head can reach both sides of the panel.
  bandColumn->setContentsMargins(0, 0, 0, 16);
  bandColumn->addWidget(new ConsoleColumnHead(QStringLiteral("ANALYSE"), false,
                                              consoleHeadMeta(QStringLiteral("30 Tage"))));
  auto *inner =
      textBlock(QStringLiteral("Analyse-Band"), QStringLiteral("Ruhige Fläche ohne Schatten"));
  // Makes up for the missing side margins, so the text stands 16 from the edges as in the panel
  // beside it.
  inner->setContentsMargins(16, 12, 16, 0);
  bandColumn->addWidget(inner);
  grid->addWidget(consolePanel(bandBody, ConsoleSurfaceLevel::analysis), 1, 1);
  // Row 2 is empty and takes the spare height, which keeps the two rows above from being
  // stretched.
  grid->setRowStretch(2, 1);
  page->resize(900, 470);
  return page;
}

// Shows a table card and a section card. The page uses the window background, and screenshots has
// to expect that same colour for this sheet, or the corner check fails.
QWidget *tablesSheet() {
  auto *page = new Page(AppTheme::Colors::windowBackground());
  auto *column = new QVBoxLayout(page);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(16);
  // The first column has no width of its own; the others have 160 and 130. The rows below repeat
  // these values, and header and cells line up only while both places agree.
  const QList<MacSpalte> spalten{{QStringLiteral("Werkzeug"), std::nullopt},
                                 {QStringLiteral("Standort"), 160.0},
                                 {QStringLiteral("Status"), 130.0}};
  auto *rows = new QWidget;
  auto *rowsColumn = new QVBoxLayout(rows);
  rowsColumn->setContentsMargins(15, 4, 15, 8);
  rowsColumn->setSpacing(0);
  const QList<std::tuple<QString, QString, QString, ThemeColor>> tools{
      {QStringLiteral("Bohrhammer TE 30"), QStringLiteral("Lager Nord"), QStringLiteral("Im Lager"),
       AppTheme::Colors::green()},
      {QStringLiteral("Akkuschrauber 18 V"), QStringLiteral("Baustelle Mitte"),
       QStringLiteral("Ausgegeben"), AppTheme::Colors::orange()},
      {QStringLiteral("Laser-Entfernungsmesser"), QStringLiteral("Werkstatt"),
       QStringLiteral("Defekt"), AppTheme::Colors::red()}};
  // Builds each table line by hand: three cells with the widths from above, then a chevron at the
  // end. The line height of 40 is fixed, so it does not depend on the text.
  for (const auto &[name, place, state, color] : tools) {
    auto *line = new QWidget;
    line->setFixedHeight(40);
    auto *lineRow = new QHBoxLayout(line);
    lineRow->setContentsMargins(0, 0, 0, 0);
    lineRow->setSpacing(0);
    // No width, as in the first column above, so the name is not held to a fixed measure.
    spaltenBreite(lineRow,
                  new DesignText(name, AppTheme::textStyle(TextStyle::body, QFont::Medium),
                                 AppTheme::Colors::textPrimary()),
                  std::nullopt);
    spaltenBreite(lineRow,
                  new DesignText(place, AppTheme::textStyle(TextStyle::body),
                                 AppTheme::Colors::textSecondary()),
                  160.0);
    spaltenBreite(lineRow, new MacStatus(state, color), 130.0);
    auto *chevron =
        new AppIconTile(QStringLiteral("chevron.right"), AppTheme::Colors::secondary(), 16, 4);
    lineRow->addWidget(chevron);
    rowsColumn->addWidget(line);
  }
  auto *filter = row({new TelmokarFilterChip(QStringLiteral("Alle"), true, {}),
                      new TelmokarFilterChip(QStringLiteral("Ausgegeben"), false, {})},
                     6);
  // The side margins of 15 match those of the rows, so the chips start where the table's lines
  // start.
  filter->setContentsMargins(15, 10, 15, 4);
  column->addWidget(new MacTabellenKarte(QStringLiteral("Werkzeuge"), QStringLiteral("3 von 128"),
                                         spalten, true, filter, rows));
  auto *infoImage = new AppIconTile(QStringLiteral("wrench"), AppTheme::Colors::blue(), 44, 10);
  // The last pair has an empty value, which shows how the bar treats a detail that was not
  // entered.
  auto *info = new MacInfoLeiste(
      {{QStringLiteral("Kennung"), QStringLiteral("WZ-00231")},
       {QStringLiteral("Hersteller"), QStringLiteral("Hilti")},
       {QStringLiteral("Seriennummer"), QString()}},
      MacInfoLeiste::Status{QStringLiteral("Verfügbar"), AppTheme::Colors::green()}, infoImage);
  column->addWidget(new MacAbschnittKarte(
      QStringLiteral("Details"),
      new TelmokarTextAction(QStringLiteral("Bearbeiten"), false, TelmokarTextAction::Tone::accent,
                             std::nullopt, {}),
      info));
  column->addStretch(1);
  page->resize(900, 470);
  return page;
}

QWidget *chartSheet() {
  auto *page = new Page;
  auto *column = new QVBoxLayout(page);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(16);
  // The dates run from February 2024 to March 2025 and so cross a year boundary. The amounts reach
  // from 96 to 1260.35, which gives the chart both very small and very large values.
  column->addWidget(new TELMOKARCostChart({
      {QStringLiteral("1"), QDate(2024, 2, 12), 189.9, QStringLiteral("Inspektion")},
      {QStringLiteral("2"), QDate(2024, 6, 3), 742.5, QStringLiteral("Bremsen")},
      {QStringLiteral("3"), QDate(2024, 10, 21), 96, QStringLiteral("Reifen")},
      {QStringLiteral("4"), QDate(2025, 3, 1), 1260.35, QStringLiteral("Zahnriemen")},
  }));
  // No entries at all: the chart's empty form, drawn below the filled one.
  column->addWidget(new TELMOKARCostChart({}));
  column->addStretch(1);
  page->resize(760, 720);
  return page;
}

// Shows one toast of each of four styles, one below the other. The views are children of the page
// and are placed by coordinates, each starting where the one before it ended.
QWidget *toastSheet(std::vector<std::unique_ptr<AppToastHost>> &) {
  auto *page = new Page;
  page->resize(760, 300);
  auto *column = new QVBoxLayout(page);
  column->setContentsMargins(24, 24, 24, 24);
  int y = 20;
  // The list is a temporary, but it lives until the loop ends, so the references into it stay
  // valid.
  for (const auto &[text, style] : QList<std::pair<QString, AppToastStyle>>{
           {QStringLiteral("Fahrzeug gespeichert."), AppToastStyle::success},
           {QStringLiteral("Export wird vorbereitet …"), AppToastStyle::information},
           {QStringLiteral("Die Datei ist größer als 15 MB."), AppToastStyle::warning},
           {QStringLiteral("Das Fahrzeug konnte nicht gelöscht werden, weil noch offene Fahrten "
                           "und Schäden daran hängen."),
            AppToastStyle::error}}) {
    auto *view = new AppToastView(page);
    view->setMessage({text, style});
    // The view is asked for its size after the message is set, as that size depends on the text.
    const QSize size = view->sizeFor(420);
    // Aligns the right edges. On the 760 wide page a view 428 wide starts at 760 - 22 - 428 + 8 =
    // 318 and ends at 746; a narrower one starts further right and ends at the same place.
    view->setGeometry(page->width() - 22 - size.width() + 8, y, size.width(), size.height());
    view->show();
    // The next view starts 4 before the end of this one. A view 60 high at y = 20 puts the next at
    // 76.
    y += size.height() - 4;
  }
  // The views are not in a layout, so no size hint counts them and the page has to be made tall
  // enough here. The width stays at 760, since the positions were worked out from it.
  page->resize(760, y + 20);
  return page;
}

QString sheetPath(const QString &name, const QString &appearance) {
  // The folder macro must be a string literal, as it is joined to the pattern at compile time.
  // "cards" and "dark" give cards-dark.png in that folder.
  return QStringLiteral(TELMOKAR_SHEETS_DIR "/%1-%2.png").arg(name, appearance);
}

// Renders a sheet without putting it on the screen, saves it as PNG and returns the same picture
// for the pixel checks. The sheet keeps its final size afterwards, so the positions of its widgets
// still fit the image.
QImage screenshot(QWidget *sheet, const QString &name, const QString &appearance) {
  // Must be set before show: the widget then goes through everything that showing brings, such as
  // layout, but no window appears.
  sheet->setAttribute(Qt::WA_DontShowOnScreen);
  sheet->show();
  // Lets pending layout and style events run, so the minimum size asked for next is the real one.
  QCoreApplication::processEvents();
  // Grows the sheet where its content needs more but never shrinks it: 1000 x 640 with a minimum
  // of 980 x 700 becomes 1000 x 700.
  const QSize size = sheet->size().expandedTo(sheet->minimumSizeHint());
  sheet->resize(size);
  // The new size moves the children again, and they must be in place before rendering.
  QCoreApplication::processEvents();
  // Two image pixels for each logical one in both directions. imageRect multiplies by the same 2,
  // so the two have to be changed together.
  QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  // A new QImage holds undefined pixels, so whatever the sheet did not paint would be random.
  image.fill(Qt::transparent);
  sheet->render(&image);
  QDir().mkpath(QStringLiteral(TELMOKAR_SHEETS_DIR));
  // If saving fails, no picture of an earlier run is left, and the existence check in screenshots
  // notices it.
  QFile::remove(sheetPath(name, appearance));
  image.save(sheetPath(name, appearance));
  return image;
}

// The largest difference of one channel between two colours.
int distance(QRgb a, QRgb b) {
  // For (200, 100, 50) and (190, 130, 50) the differences are 10, 30 and 0, so the result is 30.
  // Alpha is not compared.
  return qMax(qMax(qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b))),
              qAbs(qBlue(a) - qBlue(b)));
}

// A widget's rectangle in the image's (device) pixels.
QRect imageRect(const QWidget *widget, const QWidget *sheet) {
  // Maps through all parents up to the sheet, so nested widgets work too. A widget at (10, 20) of
  // size 30 x 40 becomes (20, 40) with 60 x 80.
  const QRect logical(widget->mapTo(sheet, QPoint(0, 0)), widget->size());
  return QRect(logical.topLeft() * 2, logical.size() * 2);
}

// The colour most pixels of the area have: the background the area draws on.
QRgb commonColour(const QImage &image, const QRect &area) {
  // Counts every pixel by its exact colour. The area has to lie inside the image, because pixel()
  // is only valid there.
  QHash<QRgb, int> counts;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      ++counts[image.pixel(x, y)];
  // Returned unchanged for an empty area, where no pixel is counted.
  QRgb common = 0;
  int most = -1;
  // Of two colours with the same count the first one met wins, and the order of a hash is not
  // fixed.
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > most) std::tie(common, most) = std::pair(it.key(), it.value());
  return common;
}

// Pixels of the area that stand out clearly from its common colour: glyphs on their background.
int inkPixels(const QImage &image, const QRect &area) {
  // Taken from the area itself and not from the page, so text on a coloured card or button is
  // measured against what is really behind it.
  const QRgb background = commonColour(image, area);
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      count += distance(image.pixel(x, y), background) > 60;
  return count;
}

// Runs the three checks on a finished picture. The Qt Test macros return only from this function
// when they fail, so the caller has to ask whether the test has failed.
void checkScreenshot(const QImage &image, const QWidget *sheet, const QColor &background) {
  const QRgb expected = background.rgb();
  // The corner shows the sheet's background in the appearance asked for.
  QCOMPARE(QColor(image.pixel(4, image.height() - 5)), QColor(expected));
  // Something was drawn on it.
  int drawn = 0;
  // Looks at every second pixel in both directions, a quarter of them all, which is enough for a
  // rough share and saves time.
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2)
      drawn += distance(image.pixel(x, y), expected) > 8;
  // Multiplying by 4 makes up for the skipped pixels, and a twentieth is 5 percent. An image of
  // 2000 x 1440 has 2,880,000 pixels, so more than 36,000 of the sampled ones must differ.
  QVERIFY2(drawn * 4 > image.width() * image.height() / 20, qPrintable(QString::number(drawn)));
  // Cards stand out from the background.
  for (const CardContainer *card : sheet->findChildren<CardContainer *>()) {
    // A hidden card left no pixels; its area would show whatever lies there instead.
    if (!card->isVisibleTo(sheet)) continue;
    // In the card's own coordinates, and not necessarily the whole widget, so it is mapped to the
    // sheet separately below.
    const QRectF cardArea = card->cardRect();
    // The part of the card's surface that lies within its widget, in image pixels, drawn in by 8
    // on each side. That keeps the border and the area next to it out of the count.
    const QRect inner = imageRect(card, sheet)
                            .intersected(QRect(card->mapTo(sheet, cardArea.topLeft().toPoint()) * 2,
                                               cardArea.size().toSize() * 2))
                            .adjusted(8, 8, -8, -8);
    // The most common colour stands for the card's fill, so text and icons on it do not disturb
    // the comparison. The class name tells which kind of card failed.
    QVERIFY2(QColor(commonColour(image, inner)) != QColor(expected),
             qPrintable(card->metaObject()->className()));
  }
  // Every text was drawn, in a colour that shows on what is behind it.
  int texts = 0;
  for (const QWidget *text : sheet->findChildren<QWidget *>()) {
    // One pass over all descendants covers both kinds of text. A toast is measured as a whole,
    // since it is looked up by its own class.
    const auto *designText = qobject_cast<const DesignText *>(text);
    const bool isToast = qobject_cast<const AppToastView *>(text) != nullptr;
    // Passes on only toasts and design texts with content; an empty text has nothing to draw.
    if ((!designText || designText->text().isEmpty()) && !isToast) continue;
    // Hidden widgets and slivers under 4 logical pixels cannot show readable glyphs and would fail
    // without cause.
    if (!text->isVisibleTo(sheet) || text->width() < 4 || text->height() < 4) continue;
    ++texts;
    // Eight pixels at double resolution are very few, so even a single short character can pass,
    // while text in the colour of its background cannot.
    QVERIFY2(inkPixels(image, imageRect(text, sheet)) >= 8,
             qPrintable(designText ? designText->text() : QStringLiteral("toast")));
  }
  // Without this, a sheet on which no text was found would pass the loop above unchecked.
  QVERIFY(texts > 0);
}
} // namespace

// Draws all sheets once for each appearance and checks apart from them that the page header takes
// its colours from the appearance in force.
class SheetsTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void screenshots_data();
  void screenshots();
  void headerFollowsAppearance();
};

// The row value is used three times: as the environment setting, as part of the file name and to
// pick the expected colours.
void SheetsTest::screenshots_data() {
  QTest::addColumn<QString>("appearance");
  QTest::newRow("light") << QStringLiteral("light");
  QTest::newRow("dark") << QStringLiteral("dark");
}

void SheetsTest::screenshots() {
  QFETCH(QString, appearance);
  // Both this and the palette come before any sheet is built, so that every widget starts out in
  // the appearance of this row.
  qputenv("TELMOKAR_APPEARANCE", appearance.toUtf8());
  AppTheme::applyApplicationPalette(*qApp);
  const Appearance shown =
      appearance == QStringLiteral("dark") ? Appearance::dark : Appearance::light;
  // Resolved for a named appearance and not for the current one, so the check would notice if the
  // setting above had no effect.
  const QColor page = AppTheme::Colors::pageBackground().resolve(shown);
  std::vector<std::unique_ptr<AppToastHost>> hosts;
  // Holds functions and not finished widgets, so each sheet is built only when its turn comes.
  // Each entry names the background that its corner must show; the tables sheet is the one that
  // differs.
  const QList<std::tuple<QString, std::function<QWidget *()>, QColor>> sheets{
      {QStringLiteral("cards"), cardsSheet, page},
      {QStringLiteral("controls"), controlsSheet, page},
      {QStringLiteral("header"), headerSheet, page},
      {QStringLiteral("console"), consoleSheet, page},
      {QStringLiteral("tables"), tablesSheet, AppTheme::Colors::windowBackground().resolve(shown)},
      {QStringLiteral("chart"), chartSheet, page},
      {QStringLiteral("toast"), [&hosts] { return toastSheet(hosts); }, page}};
  for (const auto &[name, build, background] : sheets) {
    // Owns the page and with it all its children, so one sheet is gone before the next is built.
    std::unique_ptr<QWidget> sheet(build());
    const QImage image = screenshot(sheet.get(), name, appearance);
    QVERIFY2(QFileInfo::exists(sheetPath(name, appearance)),
             qPrintable(sheetPath(name, appearance)));
    checkScreenshot(image, sheet.get(), background);
    // A failed check in checkScreenshot returns only to this loop, which would otherwise go on
    // with the next sheet.
    if (QTest::currentTestFailed()) {
      // The test row names only the appearance, so the sheet is added here.
      qWarning("in the %s sheet", qPrintable(name));
      return;
    }
  }
}

// Switches the appearance within one test and builds a new header each time. It compares the fill
// with the theme's colour and expects a different colour in the bottom line.
void SheetsTest::headerFollowsAppearance() {
  for (const QByteArray &appearance : {QByteArray("light"), QByteArray("dark")}) {
    qputenv("TELMOKAR_APPEARANCE", appearance);
    AppTheme::applyApplicationPalette(*qApp);
    TelmokarHeader header(QStringLiteral("Fahrzeuge"), std::nullopt, {}, FleetHeaderControls{},
                          TelmokarHeaderRefresh{QStringLiteral("Neu laden"), false, {}},
                          std::nullopt);
    // The height is the header's own wish, so the last image row is its real lower edge. The width
    // leaves free space in the middle, where the pixels are read.
    header.resize(1100, header.sizeHint().height());
    // Renders the header without showing it.
    const QImage image = header.grab().toImage();
    // Past the brand block, before the controls: only the header fill.
    const QColor fill = image.pixelColor(image.width() / 2, 4);
    QCOMPARE(fill.rgb(), AppTheme::Header::background().color().rgb());
    // Same column as the fill above, in the last row of the image, where the dividing line is
    // drawn.
    const QColor hairline = image.pixelColor(image.width() / 2, image.height() - 1);
    QVERIFY(hairline.rgb() != fill.rgb());
  }
}

// Creates the application object first, which the widgets and the palette calls through qApp need.
QTEST_MAIN(SheetsTest)
#include "tst_sheets.moc"
