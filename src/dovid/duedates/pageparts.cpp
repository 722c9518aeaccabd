/*
 * Builds the widgets that a vehicle management page is put together from. managementFrame lays out
 * the fixed parts, a toolbar above a list pane and a detail pane, and hands back the two empty
 * columns for the page to fill. vehicleSelectionList and listLoadingView make content for a list,
 * while vehicleDetailContent and paneSection give out their columns so that callers can add more,
 * and detailScroll wraps a finished widget. User choices go back through the callbacks passed in.
 * Most widgets are created without a parent, so the caller must place them in a layout or parent
 * them.
 */
#include "dovid/duedates/pageparts.h"

#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/cards.h"
#include "designkit/designtext.h"
#include "designkit/licenseplate.h"
#include "designkit/symbols.h"
#include "designkit/textfields.h"
#include "dovid/duedates/sheetparts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

// The value is part of the accessible name, so a screen reader speaks title and value together and
// has the subtitle as the description.
TelmokarDetailCard *paneDetailCard(const QString &title, const QString &value,
                                   const QString &subtitle, const QString &symbol,
                                   const ThemeColor &color) {
  auto *card = new TelmokarDetailCard(title, value, subtitle, symbol, color, color, std::nullopt,
                                      180, AppTheme::Typography::headline(), 2);
  card->setAccessibleName(title + QStringLiteral(": ") + value);
  card->setAccessibleDescription(subtitle);
  return card;
}

QWidget *listLoadingView(const QString &text) {
  auto *view = new QWidget;
  auto *column = new QVBoxLayout(view);
  column->addStretch(1);
  auto *spinner = new ActivitySpinner(20);
  spinner->setAccessibleName(text);
  column->addWidget(spinner, 0, Qt::AlignHCenter);
  column->addWidget(
      toneLabel(text, AppTheme::Typography::caption(), AppTheme::Colors::textSecondary()), 0,
      Qt::AlignHCenter);
  column->addStretch(1);
  return view;
}

// No signal is connected here; managementFrame passes the field out as searchField for that. A
// null parent is fine, since the toolbar layout adopts the field.
QLineEdit *pageSearchField(QWidget *parent) {
  auto *field = new TelmokarTextField(QStringLiteral("Fahrzeug oder Kennzeichen"), parent);
  field->setAccessibleName(QStringLiteral("Fahrzeug oder Kennzeichen suchen"));
  field->setClearButtonEnabled(true);
  field->setFixedWidth(260);
  return field;
}

// The number given to choose is the chip's position in titles. Chips are appended to the caller's
// list, which must not be null; it has to start empty if its indexes are to match those positions.
QWidget *filterChipRow(const QStringList &titles, const QString &groupName, const QString &help,
                       std::function<void(int)> choose, QList<TelmokarFilterChip *> *chips) {
  auto *row = new QWidget;
  row->setAccessibleName(groupName);
  row->setToolTip(help);
  auto *layout = rowLayout(row, 6);
  for (qsizetype i = 0; i < titles.size(); ++i) {
    // Each chip keeps its own copy of choose and i, as both are gone once this function returns.
    auto *chip = new TelmokarFilterChip(titles[i], i == 0, [choose, i] { choose(int(i)); });
    chip->setAccessibleName(titles[i]);
    chip->setAccessibleDescription(groupName);
    chip->setToolTip(help);
    chips->append(chip);
    layout->addWidget(chip);
  }
  layout->addStretch(1);
  return row;
}

QWidget *statusBadge(const QString &text, const ThemeColor &color) {
  QFont font = AppTheme::Typography::caption();
  font.setWeight(QFont::DemiBold);
  auto *badge = new CapsuleText(text, font, color, 0.10, 11, 6);
  badge->setAccessibleName(text);
  return badge;
}

QFrame *paneRule(QFrame::Shape shape) {
  auto *rule = new QFrame;
  rule->setFrameShape(shape);
  rule->setFrameShadow(QFrame::Plain);
  return rule;
}

QWidget *labelWithSymbol(const QString &text, const QString &symbol, const QFont &font,
                         const ThemeColor &color) {
  auto *row = new QWidget;
  auto *layout = rowLayout(row, 6);
  // The icon takes the font's line height, so it grows and shrinks with the text beside it.
  auto *icon = Symbols::label(symbol, color.color(), QFontMetrics(font).height());
  layout->addWidget(icon);
  layout->addWidget(toneLabel(text, font, color, true), 1);
  return row;
}

// Builds one card per vehicle, in the order of shown, and appends it to rows in that order. The
// cards belong to the scroll area, so the pointers in rows are valid only as long as it lives.
QWidget *vehicleSelectionList(const QString &accessibleName, const QList<Vehicle> &shown,
                              std::optional<qint64> selectedID, const QString &symbol,
                              const ThemeColor &tileColor,
                              const std::function<VehicleRowLook(const Vehicle &)> &look,
                              const std::function<void(qint64)> &select,
                              QList<TelmokarVehicleSelectionCard *> *rows) {
  auto *scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setAccessibleName(accessibleName);
  auto *list = new QWidget;
  auto *column = columnLayout(list, 10, {12, 12, 12, 12});
  for (const Vehicle &vehicle : shown) {
    // An empty selectedID equals no id, so without a selection no card is marked.
    const bool isSelected = selectedID == vehicle.id;
    const VehicleRowLook rowLook = look(vehicle);
    auto *row =
        new TelmokarVehicleSelectionCard(vehicle.name, vehicle.licensePlate, rowLook.detail, symbol,
                                         tileColor, rowLook.statusColor, isSelected, false);
    row->setAccessibleName(vehicle.name);
    // Joins what the card shows into one spoken line, for example "Ohne Kennzeichen, Restlaufzeit
    // 45 Tage, ausgewählt".
    row->setAccessibleDescription((vehicle.licensePlate.isEmpty()
                                       ? QStringLiteral("Ohne Kennzeichen")
                                       : vehicle.licensePlate) +
                                  QStringLiteral(", ") + rowLook.detail +
                                  (isSelected ? QStringLiteral(", ausgewählt") : QString()));
    // The click comes long after the loop, so the id and select are copied rather than held by
    // reference. With the row as context, the connection ends when the row is deleted.
    const qint64 id = vehicle.id;
    QObject::connect(row, &TelmokarVehicleSelectionCard::clicked, row,
                     [select, id] { select(id); });
    column->addWidget(row);
    *rows << row;
  }
  column->addStretch(1);
  // Set after the layout is in place: QScrollArea does not show a widget whose layout is added
  // later.
  scroll->setWidget(list);
  return scroll;
}

// Returns the open header and column along with the widget. The header ends in a stretch, so
// whatever a caller adds to it, such as a badge, lands at the right edge; sections added to the
// column follow below. The leading widget passes to the new content.
VehicleDetailContent vehicleDetailContent(const Vehicle &vehicle, QWidget *leading,
                                          const QString &statusTitle, const QString &statusIcon,
                                          const ThemeColor &statusColor) {
  VehicleDetailContent content;
  content.widget = new QWidget;
  content.column = columnLayout(content.widget, 24, {28, 28, 28, 28});

  content.header = new QHBoxLayout;
  content.header->setSpacing(20);
  content.header->addWidget(leading);
  auto *titles = new QVBoxLayout;
  titles->setSpacing(5);
  titles->addWidget(toneLabel(vehicle.name, AppTheme::systemFont(30, QFont::DemiBold),
                              AppTheme::Colors::textPrimary()));
  if (!vehicle.licensePlate.isEmpty())
    titles->addWidget(
        new TelmokarLicensePlate(vehicle.licensePlate, TelmokarLicensePlate::Style::standard), 0,
        Qt::AlignLeft);
  else
    titles->addWidget(toneLabel(QStringLiteral("Ohne Kennzeichen"),
                                AppTheme::textStyle(TextStyle::title3),
                                AppTheme::Colors::textSecondary()));
  QFont statusFont = AppTheme::Typography::caption();
  statusFont.setWeight(QFont::Medium);
  titles->addWidget(labelWithSymbol(statusTitle, statusIcon, statusFont, statusColor));
  content.header->addLayout(titles);
  content.header->addStretch(1);
  content.column->addLayout(content.header);
  return content;
}

// The spacing applies between title, rule and whatever the caller adds to the column.
PaneSection paneSection(const QString &title, const QString &symbol, int spacing) {
  PaneSection section;
  section.widget = new QWidget;
  section.column = columnLayout(section.widget, spacing);
  section.column->addWidget(labelWithSymbol(title, symbol, AppTheme::Typography::headline(),
                                            AppTheme::Colors::textPrimary()));
  section.column->addWidget(paneRule(QFrame::HLine));
  return section;
}

// The scroll area takes ownership of content and resizes it with the viewport, so content needs
// its layout before this call.
QWidget *detailScroll(const QString &accessibleName, QWidget *content) {
  auto *scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setAccessibleName(accessibleName);
  scroll->setWidget(content);
  return scroll;
}

// Installs the layout on page itself, so call it once per page. The callbacks are moved into the
// buttons and chips, and the returned frame holds the parts that change later.
ManagementFrame managementFrame(QWidget *page, const ManagementFrameTexts &texts,
                                std::function<void()> refresh, std::function<void()> edit,
                                std::function<void(int)> chooseFilter,
                                QList<TelmokarFilterChip *> *chips) {
  ManagementFrame frame;
  auto *column = columnLayout(page, 0);

  // No header controls: search and actions stand in a toolbar row atop the page.
  auto *toolbar = new QWidget;
  auto *toolbarRow = new QHBoxLayout(toolbar);
  toolbarRow->setContentsMargins(20, 10, 20, 10);
  frame.searchField = pageSearchField();
  toolbarRow->addWidget(frame.searchField);
  toolbarRow->addStretch(1);
  frame.refreshAction =
      new TelmokarToolbarAction(QStringLiteral("Aktualisieren"), QStringLiteral("arrow.clockwise"),
                                texts.refreshHelp, false, std::move(refresh));
  toolbarRow->addWidget(frame.refreshAction);
  frame.editAction = new TelmokarToolbarAction(texts.editTitle, QStringLiteral("pencil"),
                                               texts.editHelp, true, std::move(edit));
  toolbarRow->addWidget(frame.editAction);
  column->addWidget(toolbar);
  column->addWidget(paneRule(QFrame::HLine));

  auto *panes = new QHBoxLayout;
  panes->setSpacing(0);
  auto *listPane = new QWidget;
  listPane->setFixedWidth(320);
  auto *listLayout = columnLayout(listPane, 0);
  auto *heading = new QWidget;
  auto *headingColumn = columnLayout(heading, 3, texts.headingMargins);
  headingColumn->addWidget(toneLabel(texts.title,
                                     AppTheme::textStyle(TextStyle::title2, QFont::Bold),
                                     AppTheme::Colors::textPrimary()));
  frame.count =
      toneLabel(QString(), AppTheme::Typography::caption(), AppTheme::Colors::textSecondary());
  headingColumn->addWidget(frame.count);
  headingColumn->addSpacing(11);
  headingColumn->addWidget(filterChipRow(texts.filterTitles, texts.filterGroup, texts.filterHelp,
                                         std::move(chooseFilter), chips));
  listLayout->addWidget(heading);
  listLayout->addWidget(paneRule(QFrame::HLine));
  // Left empty so that the page can swap the list, a loading view or a message here while heading
  // and chips stay. The stretch gives it all height below the heading.
  frame.listColumn = new QVBoxLayout;
  listLayout->addLayout(frame.listColumn, 1);
  panes->addWidget(listPane);
  panes->addWidget(paneRule(QFrame::VLine));
  frame.detailColumn = new QVBoxLayout;
  panes->addLayout(frame.detailColumn, 1);
  column->addLayout(panes, 1);
  return frame;
}
