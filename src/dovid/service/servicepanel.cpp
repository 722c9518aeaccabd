/*
 * Builds the detail panel of one vehicle as three cards in a column: facts, recent service records
 * and actions. The store's records, loading flag and error are read once while building, and
 * together they decide whether the records card shows a spinner, an error, a short list or the
 * empty state. Nothing here listens to the store, so the panel is a snapshot and has to be built
 * anew to show changed data. Clicks leave through the callbacks passed in, which receive a copy of
 * the vehicle.
 */
#include "dovid/service/servicepanel.h"

#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/emptystate.h"
#include "designkit/knowncount.h"
#include "designkit/painting.h"
#include "designkit/palettecolor.h"
#include "designkit/symbols.h"
#include "dovid/service/servicehistoryview.h"
#include "dovid/service/servicepagepieces.h"
#include "dovid/service/servicepagerules.h"
#include "dovid/service/servicewidgets.h"
#include "dovid/vehicledata/vehicledue.h"
#include "dovid/vehicledata/vehiclestore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace servicepage;
using namespace servicepieces;
using namespace servicewidgets;

namespace {

// The text column has the stretch, so it takes the width that the 34 wide tile leaves over. The
// parent is given at construction, so the column has an owner before a layout holds it.
QWidget *factColumn(const QString &title, const QString &symbol, QColor color, const QString &value,
                    const QString &detail, QWidget *parent) {
  auto *column = new QWidget(parent);
  auto *row = rowLayout(column, 12);
  row->addWidget(symbolTile(symbol, color, 34, 17, 10, 0.10, column), 0, Qt::AlignTop);
  auto *texts = vbox(column, 4);
  texts->layout()->addWidget(text(title.toUpper(),
                                  AppTheme::textStyle(TextStyle::caption2, QFont::DemiBold),
                                  AppTheme::Colors::textSecondary(), texts));
  texts->layout()->addWidget(text(value, AppTheme::systemFont(16, QFont::DemiBold),
                                  AppTheme::Colors::textPrimary(), texts));
  texts->layout()->addWidget(text(detail, AppTheme::textStyle(TextStyle::caption),
                                  AppTheme::Colors::textSecondary(), texts));
  row->addWidget(texts, 1);
  // One accessible name covers the three texts and keeps the title's own case: "Werkstatt" with
  // the value "Halle 3" reads "Werkstatt: Halle 3, Bevorzugte Werkstatt", while the label shows
  // "WERKSTATT".
  column->setAccessibleName(title + QStringLiteral(": ") + value + QStringLiteral(", ") + detail);
  return column;
}

} // namespace

// The panel is created without a parent, so the caller has to put it into a layout or give it one;
// its cards are its children and are deleted with it. The store is used only during the call and
// is not kept by the click handlers.
QWidget *servicePanel(const Vehicle &vehicle, const VehicleStore &store,
                      const ServicePanelActions &open) {
  auto *panel = vbox(nullptr, 18);

  // Facts.
  auto *facts = new Surface(
      18, DesignPaint::withOpacity(AppTheme::Colors::textPrimary().color(), 0.08), panel);
  auto *factsRow = rowLayout(facts, 16, {18, 18, 18, 18});
  // The columns are collected first so that the loop below can place the separators between them.
  // Only the colour of the next service follows the vehicle's state; the other three are fixed.
  const QList<QWidget *> columns = {
      factColumn(QStringLiteral("Kilometerstand"),
                 QStringLiteral("gauge.with.dots.needle.50percent"),
                 AppTheme::Colors::blue().color(), vehicle.mileageText(),
                 QStringLiteral("Aktueller Fahrzeugstand"), facts),
      factColumn(QStringLiteral("Nächster Service"), QStringLiteral("calendar"),
                 serviceColor(vehicle.serviceStatusColor()), nextServiceValue(vehicle),
                 nextServiceDetail(vehicle), facts),
      factColumn(QStringLiteral("Letzter Service"), QStringLiteral("clock.arrow.circlepath"),
                 AppTheme::Colors::green().color(), lastServiceValue(vehicle),
                 lastServiceDetail(vehicle), facts),
      factColumn(QStringLiteral("Werkstatt"), QStringLiteral("building.2.fill"),
                 QColor::fromRgbF(0.2f, 0.68f, 0.9f), servicepage::workshopText(vehicle),
                 QStringLiteral("Bevorzugte Werkstatt"), facts),
  };
  // A separator goes in before every column but the first, so four columns get three lines and
  // none at the outer edges. The equal stretch of 1 shares the remaining width among the columns.
  for (qsizetype i = 0; i < columns.size(); ++i) {
    if (i > 0) {
      auto *line = new QWidget(facts);
      line->setFixedSize(1, 68);
      // A plain QWidget does not fill its own background; without this the palette colour set next
      // would not show.
      line->setAutoFillBackground(true);
      setPaletteColor(line, QPalette::Window, AppTheme::Colors::divider().color());
      factsRow->addWidget(line, 0, Qt::AlignTop);
    }
    factsRow->addWidget(columns[i], 1, Qt::AlignTop);
  }
  panel->layout()->addWidget(facts);

  // Recent records.
  // Until the vehicle's own history answers, the panel shows it as loading.
  const QList<ServiceRecord> records = store.serviceRecordsOf(vehicle.id);
  // Records can be there while loading is on or an error is set, so the branches below test both
  // together with isEmpty(). Records that exist stay visible; only a card without them gives way
  // to the spinner or the error text.
  const bool loading = store.isLoadingServiceHistoryOf(vehicle.id);
  const auto error = store.serviceErrorMessageOf(vehicle.id);
  auto *recent = new Surface(18, AppTheme::Colors::border().color(), panel);
  auto *recentColumn = columnLayout(recent, 16, {20, 20, 20, 20});
  auto *head = new QHBoxLayout;
  head->addWidget(new SymbolLabel(QStringLiteral("clock.arrow.circlepath"),
                                  QStringLiteral("Letzte Serviceeinträge"),
                                  AppTheme::textStyle(TextStyle::headline),
                                  AppTheme::Colors::textPrimary(), recent),
                  1);
  // The spinner replaces the count, even when records are listed below, because the number may
  // still change.
  if (loading) {
    head->addWidget(new ActivitySpinner(12, recent));
  } else {
    // A failed history is not an empty one.
    head->addWidget(text(entryCountText(knownCount(!(error && records.isEmpty()), records.size())),
                         AppTheme::textStyle(TextStyle::caption), AppTheme::Colors::textSecondary(),
                         recent));
  }
  recentColumn->addLayout(head);
  recentColumn->addWidget(divider(recent));
  // Loading is tested before the error: with both set and no records, the card shows the spinner
  // and not the message.
  if (loading && records.isEmpty()) {
    auto *row = new QWidget(recent);
    row->setMinimumHeight(90);
    auto *l = new QHBoxLayout(row);
    l->addStretch();
    l->addWidget(new ActivitySpinner(14, row));
    l->addWidget(text(QStringLiteral("Servicehistorie wird geladen …"), AppTheme::systemFont(12),
                      AppTheme::Colors::textSecondary(), row));
    l->addStretch();
    recentColumn->addWidget(row);
  } else if (error && records.isEmpty()) {
    auto *message =
        new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), *error,
                        AppTheme::textStyle(TextStyle::callout), AppTheme::Colors::red(), recent);
    // The same minimum height as the loading row, so the card keeps its size when loading ends in
    // a failure.
    message->setMinimumHeight(90);
    recentColumn->addWidget(message);
  } else if (!records.isEmpty()) {
    // Takes the first three records in the order the store returns them; nothing is sorted here.
    // With two records both are shown, with five the last two are left to the history.
    const qsizetype shown = std::min<qsizetype>(3, records.size());
    for (qsizetype i = 0; i < shown; ++i) {
      const ServiceRecord &r = records[i];
      auto *row = new QWidget(recent);
      auto *rowItems = rowLayout(row, 14, {0, 12, 0, 12});
      auto *check = new QLabel(row);
      check->setFixedWidth(24);
      check->setPixmap(Symbols::pixmap(QStringLiteral("checkmark.circle.fill"),
                                       AppTheme::Colors::green().color(), 18));
      rowItems->addWidget(check, 0, Qt::AlignTop);
      auto *body = vbox(row, 5);
      // Title and date stand on the left with the stretch, which pushes cost and mileage to the
      // right edge.
      auto *line = new QHBoxLayout;
      auto *left = new QVBoxLayout;
      left->setSpacing(2);
      left->addWidget(text(r.displayTitle(), AppTheme::textStyle(TextStyle::headline),
                           AppTheme::Colors::textPrimary(), row));
      left->addWidget(text(formatAPIDateGerman(r.serviceDate),
                           AppTheme::textStyle(TextStyle::caption),
                           AppTheme::Colors::textSecondary(), row));
      line->addLayout(left, 1);
      auto *rightColumn = new QVBoxLayout;
      rightColumn->setSpacing(2);
      auto *cost =
          text(r.costText(), AppTheme::textStyle(TextStyle::headline),
               DesignPaint::withOpacity(AppTheme::Colors::textPrimary().color(), 0.78), row);
      cost->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      rightColumn->addWidget(cost, 0, Qt::AlignRight);
      auto *pill =
          new CapsuleText(r.mileageText(), AppTheme::textStyle(TextStyle::caption2, QFont::Bold),
                          AppTheme::Colors::green(), 0.10, 8, 4, row);
      rightColumn->addWidget(pill, 0, Qt::AlignRight);
      line->addLayout(rightColumn);
      // QLayout has no addLayout(), hence the cast. It relies on vbox() installing a QVBoxLayout;
      // another layout type there would make it invalid.
      static_cast<QVBoxLayout *>(body->layout())->addLayout(line);
      // This is the record's workshop from servicehistory; the facts above use the function of the
      // same name in servicepage, which takes the vehicle.
      body->layout()->addWidget(new SymbolLabel(
          QStringLiteral("building.2.fill"), servicehistory::workshopText(r),
          AppTheme::textStyle(TextStyle::callout), AppTheme::Colors::textSecondary(), row));
      // A record without remarks gets no label at all, so no empty line and no extra spacing
      // remains.
      if (const auto notes = servicehistory::remarks(r))
        body->layout()->addWidget(text(*notes, AppTheme::textStyle(TextStyle::caption),
                                       AppTheme::Colors::textSecondary(), row, 2));
      rowItems->addWidget(body, 1);
      row->setAccessibleName(r.displayTitle() + QStringLiteral(", ") +
                             formatAPIDateGerman(r.serviceDate));
      recentColumn->addWidget(row);
      // The inset of 38 is the 24 wide check mark plus the row's spacing of 14, so the line starts
      // where the text starts. The last row gets none.
      if (i < shown - 1) recentColumn->addWidget(divider(recent, 38));
    }
    // Four is one more than the rows shown above; change both numbers together. Three records get
    // no button, five get "Alle 5 Einträge anzeigen".
    if (records.size() >= 4) {
      recentColumn->addWidget(divider(recent));
      auto *all = new QPushButton(QStringLiteral("Alle ") + QString::number(records.size()) +
                                      QStringLiteral(" Einträge anzeigen"),
                                  recent);
      all->setFlat(true);
      all->setObjectName(QStringLiteral("allEntries"));
      all->setIcon(
          Symbols::icon(QStringLiteral("list.bullet"), AppTheme::Colors::accent().color(), 14));
      // The handler outlives this call, so it copies the actions and the vehicle instead of
      // holding the references. The test matters because calling an empty std::function throws.
      QObject::connect(all, &QPushButton::clicked, all, [open, vehicle] {
        if (open.openHistory) open.openHistory(vehicle);
      });
      recentColumn->addWidget(all, 0, Qt::AlignLeft);
    }
  } else {
    // Reached only without records, without an error and with loading finished, so the history is
    // really known to be empty. The button for a first entry is in the actions card below.
    auto *empty = new TelmokarEmptyState(QStringLiteral("Noch keine Serviceeinträge"),
                                         QStringLiteral("Erfasse den ersten Service für dieses "
                                                        "Fahrzeug."),
                                         QStringLiteral("wrench.and.screwdriver"), std::nullopt,
                                         QStringLiteral("plus"), {}, recent);
    empty->setMinimumHeight(140);
    recentColumn->addWidget(empty);
  }
  panel->layout()->addWidget(recent);

  // Actions.
  auto *actions = new Surface(18, AppTheme::Colors::border().color(), panel);
  auto *actionsColumn = columnLayout(actions, 16, {20, 20, 20, 20});
  actionsColumn->addWidget(text(QStringLiteral("Aktionen"),
                                AppTheme::textStyle(TextStyle::headline),
                                AppTheme::Colors::textPrimary(), actions));
  auto *buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  // The entry button stays available in every state of the history, also while it loads or after
  // it failed.
  auto *enter = new TelmokarButton(
      QStringLiteral("Service eintragen"), QStringLiteral("wrench.and.screwdriver"),
      TelmokarButton::Kind::primary,
      [open, vehicle] {
        if (open.openEntry) open.openEntry(vehicle);
      },
      actions);
  enter->setToolTip(QStringLiteral("Neuen Service erfassen"));
  buttons->addWidget(enter);
  auto *history = new QPushButton(QStringLiteral("Servicehistorie"), actions);
  history->setObjectName(QStringLiteral("serviceHistory"));
  history->setIcon(Symbols::icon(QStringLiteral("clock.arrow.circlepath"),
                                 AppTheme::Colors::green().color(), 14));
  history->setToolTip(QStringLiteral("Bisherige Serviceeinträge anzeigen"));
  history->setFixedHeight(34);
  const QColor green = AppTheme::Colors::green().color();
  // All three colours derive from the one green: full for the text, 0.11 opacity for the fill and
  // 0.22 for the border. Changing the green changes them together.
  history->setStyleSheet(
      QStringLiteral("QPushButton{color:%1;background:%2;border:1px solid %3;border-radius:9px;"
                     "padding:0 13px;font-weight:600;}")
          .arg(AppTheme::styleSheetColor(green),
               AppTheme::styleSheetColor(DesignPaint::withOpacity(green, 0.11)),
               AppTheme::styleSheetColor(DesignPaint::withOpacity(green, 0.22))));
  // Opens the same history as the button under the records, but does not depend on how many
  // records there are.
  QObject::connect(history, &QPushButton::clicked, history, [open, vehicle] {
    if (open.openHistory) open.openHistory(vehicle);
  });
  buttons->addWidget(history);
  buttons->addStretch();
  actionsColumn->addLayout(buttons);
  // Shown for any error, also when records exist. In that case the card above lists them without a
  // message, and this line is the only sign of the failure.
  if (error)
    actionsColumn->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"),
                                             *error, AppTheme::textStyle(TextStyle::footnote),
                                             AppTheme::Colors::red(), actions));
  panel->layout()->addWidget(actions);
  return panel;
}
