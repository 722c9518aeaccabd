/*
 * Builds the fleet card: a strip of filter chips, a rule, and a stack that shows one of four
 * states. sync() copies the state of the store and the model into the widgets, while the chip
 * counts arrive separately through setChipCounts(). The card connects to no change signal of the
 * store or the model, so sync() has to be called after either one changes. Clicks only leave
 * through the two callbacks: a clicked chip looks selected once the model holds that chip and
 * sync() has run.
 */
#include "dovid/vehicles/fleetoverview.h"

#include "designkit/apptheme.h"
#include "designkit/borderrule.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/console.h"
#include "designkit/designtext.h"
#include "designkit/emptystate.h"
#include "designkit/palettecolor.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "dovid/vehicles/fleettablemodel.h"
#include "dovid/vehicles/fleettableview.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// The height of the loading, failure and empty states.
constexpr int kStateMinimumHeight = 240;

QWidget *rule(QWidget *parent = nullptr) {
  return filledRule(AppTheme::Colors::border(), Qt::Horizontal, parent);
}

// The loading state: spinner and "Fahrzeuge werden geladen …".
QWidget *loadingState() {
  // The host starts without a parent; adding it to the state stack gives it one. The stretch above
  // and below keeps spinner and text centred in the taller state area.
  auto *host = new QWidget;
  auto *column = new QVBoxLayout(host);
  column->addStretch(1);
  column->addWidget(new ActivitySpinner(20), 0, Qt::AlignHCenter);
  auto *text = new DesignText(QStringLiteral("Fahrzeuge werden geladen …"),
                              AppTheme::systemFont(13), AppTheme::Colors::textSecondary());
  text->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  column->addWidget(text, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return host;
}

} // namespace

// ---- Chip ----------------------------------------------------------------------------

FleetFilterChipButton::FleetFilterChipButton(FleetChip chip, std::function<void(FleetChip)> onClick,
                                             QWidget *parent)
    : TelmokarFilterChip(
          fleetchip::title(chip), 0, false,
          [chip, onClick = std::move(onClick)] {
            // Calling an empty std::function throws, so a chip without a callback ignores the
            // click.
            if (onClick) onClick(chip);
          },
          parent),
      m_chip(chip) {}

// ---- Card ----------------------------------------------------------------------------

FleetOverviewCard::FleetOverviewCard(VehicleStore &store, FleetTableModel &model,
                                     std::function<void(FleetChip)> onChip,
                                     std::function<void(qint64)> onChooseVehicle, QWidget *parent)
    : QWidget(parent), m_store(store), m_model(model) {
  auto *content = new QWidget;
  auto *column = columnLayout(content, 0);

  auto *chipScroll = new QScrollArea;
  chipScroll->setObjectName(QStringLiteral("fleetChipScroll"));
  chipScroll->setAccessibleName(QStringLiteral("Filter"));
  chipScroll->setFrameShape(QFrame::NoFrame);
  chipScroll->setFocusPolicy(Qt::NoFocus);
  chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The chip row is stretched to the width of the viewport, which lets the trailing stretch push
  // the chips to the left. With both bars off, a narrow card cuts the row off instead of being
  // held wide by it.
  chipScroll->setWidgetResizable(true);
  // The second selector reaches the chip row through the viewport, but not the chips one level
  // deeper, which keep their own background.
  chipScroll->setStyleSheet(
      QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  auto *chipRow = new QWidget;
  auto *chips = rowLayout(chipRow, 2, {6, 10, 6, 10});
  for (FleetChip chip : fleetchip::allCases()) {
    // Each button gets its own copy of onChip, so it must not be moved inside this loop.
    auto *button = new FleetFilterChipButton(chip, onChip);
    m_chips.append(button);
    chips->addWidget(button);
  }
  chips->addStretch(1);
  chipScroll->setWidget(chipRow);
  chipScroll->setFixedHeight(46);
  column->addWidget(chipScroll);
  column->addWidget(rule());

  auto *statesHost = new QWidget;
  m_states = new QStackedLayout(statesHost);
  m_loading = loadingState();
  // This page stays in the stack for good; sync() swaps only the message widget inside its layout.
  m_unreachableHost = new QWidget;
  new QVBoxLayout(m_unreachableHost);
  m_empty = new TelmokarEmptyState(QStringLiteral("Keine Fahrzeuge gefunden"),
                                   QStringLiteral("Passe Suche oder Filter an."),
                                   QStringLiteral("magnifyingglass"));
  m_tableHost = new QWidget;
  auto *tableColumn = columnLayout(m_tableHost, 0, {0, 0, 0, 4});
  tableColumn->addWidget(new FleetTableHeader);
  tableColumn->addWidget(rule());
  m_table = new FleetTableList(&model);
  connect(m_table, &FleetTableList::vehicleChosen, this,
          [onChooseVehicle = std::move(onChooseVehicle)](qint64 id) { onChooseVehicle(id); });
  tableColumn->addWidget(m_table);
  for (QWidget *state : {m_loading, m_unreachableHost, m_empty, m_tableHost})
    m_states->addWidget(state);
  column->addWidget(statesHost);

  // The cast yields null if the head text is not a DesignText, which is why sync() and countText()
  // test m_count before using it.
  m_count = qobject_cast<DesignText *>(consoleHeadMeta(QString()));
  auto *card = new ConsoleCard(QStringLiteral("FUHRPARK"), m_count, content);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(card);
  // A fixed vertical policy ties the card's height to its size hint, so it grows and shrinks with
  // the state shown.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Must stay last: sync() touches the chips, the count and all four state widgets.
  sync();
}

// A count that is not known is passed on as none, not as 0. The selected chip is left to sync().
void FleetOverviewCard::setChipCounts(const FleetChipCounts &counts) {
  for (FleetFilterChipButton *chip : m_chips)
    chip->setCount(counts.of(chip->chip()));
}

QString FleetOverviewCard::countText() const {
  return m_count ? m_count->text() : QString();
}

// Keeps the last message after the store has recovered, so it describes the present only while
// content() is unreachable.
QString FleetOverviewCard::errorText() const {
  return m_errorText;
}

void FleetOverviewCard::sync() {
  for (FleetFilterChipButton *chip : m_chips)
    chip->setSelected(chip->chip() == m_model.chip());
  // Before the list's first answer, or after a failed load, nothing is counted yet.
  if (m_count)
    m_count->setText(m_store.isVehicleListKnown()
                         ? vehicleCountText(m_model.displayedCount(), m_model.totalCount())
                         : QStringLiteral("–"));

  // Loading and failure take over the card only while the store holds no vehicles, so a failed
  // reload of a filled list keeps the table. Loading is tested first and therefore hides an older
  // error during a retry. The table case asks the model, which must have been given the vehicles
  // before sync() runs. With 12 vehicles and a search that hits none, the result is the empty
  // state.
  const bool noVehicles = m_store.vehicles().isEmpty();
  Content content = Content::empty;
  if (m_store.isLoading() && noVehicles)
    content = Content::loading;
  else if (m_store.errorMessage() && noVehicles)
    content = Content::unreachable;
  else if (m_model.displayedCount() > 0)
    content = Content::table;

  // The message widget is rebuilt only when the text differs, so repeated syncs with the same
  // error leave it alone. Reading the optional is valid because this case is chosen only when a
  // message exists.
  if (content == Content::unreachable && m_errorText != *m_store.errorMessage()) {
    m_errorText = *m_store.errorMessage();
    delete m_unreachable;
    m_unreachable = new TelmokarEmptyState(QStringLiteral("Fahrzeuge nicht erreichbar"),
                                           m_errorText, QStringLiteral("car.2"));
    m_unreachableHost->layout()->addWidget(m_unreachable);
  }
  m_content = content;
  switch (content) {
  case Content::loading:
    m_states->setCurrentWidget(m_loading);
    break;
  case Content::unreachable:
    m_states->setCurrentWidget(m_unreachableHost);
    break;
  case Content::table:
    m_states->setCurrentWidget(m_tableHost);
    break;
  case Content::empty:
    m_states->setCurrentWidget(m_empty);
    break;
  }
  // The stack takes the height of the shown state only: a hidden state's minimum would
  // otherwise hold the card open, and a short table (one search hit) would sit in an empty
  // band of that height.
  for (QWidget *state : {m_loading, m_unreachableHost, m_empty, m_tableHost}) {
    // Relies on the switch above having already set the current widget.
    const bool shown = state == m_states->currentWidget();
    state->setSizePolicy(QSizePolicy::Expanding,
                         shown ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    // The table is exempt from the minimum height, so a single hit may make the card lower than
    // 240.
    state->setMinimumHeight(shown && state != m_tableHost ? kStateMinimumHeight : 0);
  }
  // Asks the outer layouts to measure the stack again after the policies and minimum heights have
  // changed.
  m_states->parentWidget()->updateGeometry();
}
