/*
 * Turns a vehicle into status blocks for inspection and leasing and shows them in a card that
 * redraws itself. overviewStatusCards() reduces the vehicle and the clock to plain models, and
 * statusBlock() draws one model as widgets. StatusBlocksView holds the blocks twice, in columns
 * and in a stack, and its width decides which copy is visible. OverviewStatusCard keeps the
 * vehicle and the clock, and replaces the whole view on each timer tick and whenever a new vehicle
 * is set.
 */
#include "dovid/vehicledetail/statuscards.h"

#include "designkit/boxlayouts.h"
#include "designkit/console.h"
#include "designkit/designtext.h"
#include "dovid/vehicledetail/detailwidgets.h"
#include "dovid/vehicledetail/inspectionfigures.h"
#include "dovid/vehicledetail/leasingfigures.h"
#include "dovid/vehicledetail/vehiclestatuscolumnslayout.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

using DetailFormat::DetailTint;

// The percentage comes from the unclamped progress, so it can pass 100 while the bar is merely
// full.
QString StatusCardModel::progressCaption() const {
  if (!progress) return {};
  QString text = DetailFormat::percentText(*progress);
  if (caption) text += QStringLiteral(" · ") + *caption;
  return text;
}

// Only whole pieces equal to the headline are removed. With the headline "Noch 12 Tage", the line
// "Noch 12 Tage · 01.02.2025" becomes "01.02.2025", and a line that is just the headline
// disappears.
QList<QString> StatusCardModel::shownDetails() const {
  const QString separator = QStringLiteral(" · ");
  QList<QString> shown;
  for (const QString &line : details) {
    QStringList pieces = line.split(separator);
    pieces.removeAll(headline);
    const QString joined = pieces.join(separator);
    if (!joined.isEmpty()) shown.append(joined);
  }
  return shown;
}

QList<StatusCardModel> overviewStatusCards(const Vehicle &v, const platform::DayClock &clock) {
  QList<StatusCardModel> cards;

  StatusCardModel inspection;
  inspection.title = QStringLiteral("HU / TÜV");
  const auto texts = InspectionFigures::dueTexts(v, clock);
  inspection.headline = texts.headline;
  inspection.details = texts.details;
  const auto summary = InspectionFigures::inspectionProgress(v, clock);
  // The array is indexed by the summary's level, so its order matters. The clamp keeps the index
  // inside the four entries: a level of 5 gives red, and -1 gives secondary.
  static const DetailTint byLevel[] = {DetailTint::secondary, DetailTint::green, DetailTint::orange,
                                       DetailTint::red};
  inspection.tint =
      summary.hasTexts() ? byLevel[std::clamp(summary.level, 0, 3)] : DetailTint::secondary;
  // Without texts the block gets neither progress nor message, and statusBlock() then leaves the
  // bar out.
  if (summary.hasTexts()) {
    if (summary.progress) {
      inspection.progress = summary.progress;
      inspection.caption = InspectionFigures::intervalCaption(v);
    } else {
      inspection.message = QStringLiteral("Kein Fortschritt: letzte HU fehlt");
    }
  }
  cards.append(inspection);

  // One contract value is enough, even if the vehicle type is not "leased". A total mileage of 0
  // counts too, because the test asks for presence and not for size.
  const bool leasing = v.vehicleType == QStringLiteral("leased") || v.leaseStartDate ||
                       v.leaseEndDate || v.leaseStartMileage || v.leaseTotalMileage;
  if (!leasing) return cards;
  StatusCardModel lease;
  lease.title = QStringLiteral("Leasing");
  QString headline = LeasingFigures::leasingSummary(v, clock);
  const QString available = QStringLiteral(" km verfügbar");
  // The test includes " km" but the cut does not, so the unit survives: "1.200 km verfügbar"
  // becomes "1.200 km Restkilometer". Other headlines pass unchanged.
  if (headline.endsWith(available)) {
    headline.chop(QStringLiteral(" verfügbar").size());
    headline += QStringLiteral(" Restkilometer");
  }
  lease.headline = headline;
  lease.tint = DetailFormat::tintOf(v.leasingStatus(clock));
  const auto [progress, caption] = LeasingFigures::leasingProgress(v, clock);
  lease.progress = progress;
  lease.caption = caption;
  // The message needs a contract figure that progress could have been measured against: an end
  // date, or a positive total mileage whose start mileage is missing. Otherwise the block stays
  // without message and bar.
  if (!progress &&
      (v.leaseEndDate || (v.leaseTotalMileage.value_or(0) > 0 && !v.leaseStartMileage)))
    lease.message = QStringLiteral("Kein Fortschritt: Vertragsbeginn bzw. Start-km fehlt");
  lease.details = {LeasingFigures::leaseEndLine(v, clock), LeasingFigures::leaseMileageLine(v)};
  cards.append(lease);
  return cards;
}

namespace {

// A line that keeps its height when it has nothing to say.
DesignText *lineOrSpace(const std::optional<QString> &text, ThemeColor color) {
  auto *label = DetailWidgets::bodyText(text.value_or(QStringLiteral(" ")), std::move(color));
  if (!text) label->setAccessibleName(QString());
  return label;
}

// Caption line and bar keep their place even when empty, and at least one detail line is added, so
// blocks standing side by side line up.
QWidget *statusBlock(const StatusCardModel &card) {
  const ThemeColor &tint = DetailWidgets::tintColor(card.tint);
  auto *block = new QWidget;
  block->setMinimumWidth(180);
  block->setAccessibleName(card.title + QStringLiteral(": ") + card.headline);
  auto *layout = columnLayout(block, 4);

  auto *title = new DesignText(card.title.toUpper(), AppTheme::systemFont(11, QFont::DemiBold),
                               AppTheme::Console::ink());
  title->setLetterSpacing(0.6);
  layout->addWidget(title);

  auto *headline = new QHBoxLayout;
  headline->setSpacing(6);
  headline->addWidget(new VehicleOverviewStatusIndicator(tint), 0, Qt::AlignVCenter);
  headline->addWidget(new DesignText(card.headline, AppTheme::systemFont(14, QFont::DemiBold),
                                     AppTheme::Colors::textPrimary()),
                      1);
  layout->addLayout(headline);

  // Progress wins over a message; a blank line fills the slot when there is neither.
  if (card.progress) {
    layout->addWidget(lineOrSpace(card.progressCaption(), AppTheme::Colors::textSecondary()));
  } else if (card.message) {
    auto *message = lineOrSpace(card.message, AppTheme::Colors::textTertiary());
    message->setToolTip(*card.message);
    layout->addWidget(message);
  } else {
    layout->addWidget(lineOrSpace(std::nullopt, AppTheme::Colors::textSecondary()));
  }

  auto *barLine = new QWidget;
  auto *barLayout = new QVBoxLayout(barLine);
  barLayout->setContentsMargins(0, 2, 0, 2);
  if (card.progress || card.message) {
    // A message without progress draws an empty bar at 0. Progress such as 1.3 is cut to 1.0 for
    // the bar.
    const double fraction = card.progress ? std::clamp(*card.progress, 0.0, 1.0) : 0.0;
    barLayout->addWidget(new ProgressBarView(tint, 4, fraction));
  } else {
    barLayout->addSpacing(4);
  }
  layout->addWidget(barLine);

  const QList<QString> details = card.shownDetails();
  if (details.isEmpty())
    layout->addWidget(lineOrSpace(std::nullopt, AppTheme::Colors::textSecondary()));
  for (const QString &line : details)
    layout->addWidget(DetailWidgets::bodyText(line, AppTheme::Colors::textSecondary()));
  return block;
}

} // namespace

// Each card is built twice because a widget can sit in only one layout. The widths of the column
// copies are summed here once and later serve as the threshold for switching.
StatusBlocksView::StatusBlocksView(const QList<StatusCardModel> &cards, QWidget *parent)
    : QWidget(parent), m_columns(new QWidget), m_stack(new QWidget) {
  auto *columns = new VehicleStatusColumnsLayout(2, 20, m_columns);
  auto *stack = columnLayout(m_stack, 16);
  for (const StatusCardModel &card : cards) {
    QWidget *wide = statusBlock(card);
    columns->addWidget(wide);
    m_columnsWidth += wide->sizeHint().width();
    stack->addWidget(statusBlock(card));
  }
  // Adds the gaps between the columns: blocks of 200 and 240 need 200 + 240 + 20 = 460. The lower
  // bound of 0 keeps an empty list from giving a negative width. The 20 must match the spacing
  // passed to the columns layout.
  m_columnsWidth += 20 * std::max<qsizetype>(cards.size() - 1, 0);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_columns);
  layout->addWidget(m_stack);
  // One copy has to be hidden from the start, or both would show until the first resize.
  m_stack->hide();
}

// isHidden() reports the explicit choice, so the answer also holds while the window itself is not
// yet shown; isVisible() would be false then.
bool StatusBlocksView::showsColumns() const {
  return !m_columns->isHidden();
}

// An exact fit still shows columns: with a threshold of 460, a width of 460 gives columns and 459
// the stack.
void StatusBlocksView::choose(int width) {
  const bool fits = width >= m_columnsWidth;
  m_columns->setHidden(!fits);
  m_stack->setHidden(fits);
}

void StatusBlocksView::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  choose(event->size().width());
}

// redraw() comes last because it puts the blocks into the layout of m_body, which must exist by
// then.
OverviewStatusCard::OverviewStatusCard(const Vehicle &vehicle, platform::DayClock clock,
                                       QWidget *parent)
    : QWidget(parent), m_vehicle(vehicle), m_clock(std::move(clock)), m_timer(new QTimer(this)),
      m_body(new QWidget) {
  auto *bodyLayout = new QVBoxLayout(m_body);
  bodyLayout->setContentsMargins(16, 12, 16, 12);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new ConsoleCard(QStringLiteral("STATUS"), nullptr, m_body));
  m_timer->setInterval(60 * 1000);
  connect(m_timer, &QTimer::timeout, this, &OverviewStatusCard::redraw);
  m_timer->start();
  redraw();
}

void OverviewStatusCard::setVehicle(const Vehicle &vehicle) {
  m_vehicle = vehicle;
  redraw();
}

// The view returned by blocks() changes with each call, so callers should not keep the pointer.
// The old view is hidden at once and deleted by the event loop, after m_blocks already points to
// the new one.
void OverviewStatusCard::redraw() {
  auto *next = new StatusBlocksView(overviewStatusCards(m_vehicle, m_clock));
  if (m_blocks) {
    m_body->layout()->replaceWidget(m_blocks, next);
    m_blocks->hide();
    m_blocks->deleteLater();
  } else {
    m_body->layout()->addWidget(next);
  }
  m_blocks = next;
}
