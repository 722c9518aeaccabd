/*
 * Draws the dashboard's live strip from a single Inputs value and switches it between a wide and a
 * compact arrangement. setInputs() stores a changed value and showInputs() pushes it into the
 * widgets, with the static text methods turning trips and load state into words. New numbers can
 * change how wide the blocks are, so showInputs() checks the arrangement again, just as
 * resizeEvent() does. Both ask fitsWide() and leave the moving of blocks to arrange(), which
 * records the outcome in m_isCompact. The widgets must exist before either runs, which is why the
 * constructor calls them last.
 */
#include "dovid/dashboard/nowband.h"

#include "designkit/boxlayouts.h"
#include "designkit/designtext.h"
#include "designkit/fleetpulsedot.h"
#include "designkit/knowncount.h"
#include "designkit/palettecolor.h"
#include "designkit/status.h"
#include "dovid/dashboard/dashboardtheme.h"
#include "dovid/livemap/fleetdaytimelineview.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

using namespace DashboardTheme;

namespace {

constexpr int kLeadingInset = 23; // the 3 pt accent bar and 20 pt
constexpr int kTrailingInset = 20;
constexpr int kVerticalInset = 14;
constexpr int kBlockSpacing = 24;
constexpr int kCompactSpacing = 12;
// Counts three times: as the time line's minimum width, in the threshold of fitsWide() and in
// minimumSizeHint(). The three have to agree, or the wide row would be chosen without room for the
// line.
constexpr int kTimelineMinWidth = 300;

QLabel *sectionTitle(const QString &title) {
  QFont titleFont = textFont(11, QFont::DemiBold);
  titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
  return label(title, titleFont, sectionLabel());
}

void setTextColor(QLabel *text, const QColor &color) {
  setPaletteColor(text, QPalette::WindowText, color);
}

// A bare QWidget paints no background of its own, so auto fill is what makes the palette colour
// visible as a line.
QWidget *divider() {
  auto *bar = new QWidget;
  bar->setFixedSize(1, 48);
  bar->setAutoFillBackground(true);
  setPaletteColor(bar, QPalette::Window, AppTheme::Console::bandBorder().color());
  return bar;
}

// The word and the lit colour of one readiness count. The word is UTF-8 and has to be read with
// fromUtf8(), as "bald fällig" has an umlaut.
struct DueKind {
  const char *word;
  TelmokarStatus status;
};
// The order is shared: the constructor appends m_dueCounts in it, and showInputs() pairs both by
// index with overdue, due soon and okay. A new or moved entry needs the same change in the values
// there.
constexpr DueKind kDueKinds[] = {{"dringend", TelmokarStatus::overdue},
                                 {"bald fällig", TelmokarStatus::warning},
                                 {"in Ordnung", TelmokarStatus::okay}};

} // namespace

qsizetype DashboardNowBand::liveStatusCount(const QList<LiveTrip> &trips, LiveTripStatus status) {
  return std::count_if(trips.cbegin(), trips.cend(),
                       [status](const LiveTrip &trip) { return trip.liveStatus() == status; });
}

// An error changes the words here just until the first load. After that the last known trips are
// still counted, and liveDetailText() reports that they are out of date. An empty loaded list
// reads "0 unterwegs".
QString DashboardNowBand::liveCountText(const Inputs &inputs) {
  if (!inputs.hasLoaded)
    return inputs.liveErrorMessage ? QStringLiteral("Live nicht erreichbar")
                                   : QStringLiteral("Live lädt");
  QString text = QString::number(inputs.trips.size());
  if (inputs.vehicleTotal) text += QStringLiteral(" von ") + QString::number(*inputs.vehicleTotal);
  return text + QStringLiteral(" unterwegs");
}

// The order of the checks is the priority: a failed refresh hides the position counts, and an
// empty list is reported before any counting. Two stale trips, one waiting and no GPS text give "2
// Positionen veraltet · 1 wartend". Live trips add no part, so without a GPS text a list of live
// trips alone reads "Keine Positionsmeldung".
QString DashboardNowBand::liveDetailText(const Inputs &inputs) {
  // A space rather than an empty text, so that the label keeps a line of text to measure while
  // loading.
  if (!inputs.hasLoaded) return QStringLiteral(" ");
  if (inputs.liveErrorMessage) return QStringLiteral("Live-Daten nicht aktuell");
  if (inputs.trips.isEmpty()) return QStringLiteral("Keine Fahrt aktiv");
  QStringList parts;
  const qsizetype stale = liveStatusCount(inputs.trips, LiveTripStatus::stale);
  if (stale == 1) parts << QStringLiteral("1 Position veraltet");
  if (stale > 1) parts << QString::number(stale) + QStringLiteral(" Positionen veraltet");
  const qsizetype waiting = liveStatusCount(inputs.trips, LiveTripStatus::waiting);
  if (waiting > 0) parts << QString::number(waiting) + QStringLiteral(" wartend");
  if (inputs.latestGPSText) parts << *inputs.latestGPSText;
  if (parts.isEmpty()) return QStringLiteral("Keine Positionsmeldung");
  return parts.join(QStringLiteral(" · "));
}

bool DashboardNowBand::liveDetailWarns(const Inputs &inputs) {
  return inputs.liveErrorMessage || liveStatusCount(inputs.trips, LiveTripStatus::stale) > 0;
}

DashboardNowBand::DashboardNowBand(std::function<void()> onOpenVehicles, QWidget *parent)
    : QWidget(parent), m_onOpenVehicles(std::move(onOpenVehicles)) {
  m_grid = new QGridLayout(this);
  m_grid->setContentsMargins(kLeadingInset, kVerticalInset, kTrailingInset, kVerticalInset);
  m_grid->setHorizontalSpacing(kBlockSpacing);
  m_grid->setVerticalSpacing(kCompactSpacing);
  // Column 2 takes the spare width. In the wide row that is the time line; in the compact one it
  // is the gap that pushes the status left and the vehicles right.
  m_grid->setColumnStretch(2, 1);
  // The grid's own minimum must not bind the band: that of the wide row would stop it from
  // shrinking to the width where it turns compact. minimumSizeHint() names the lower limit
  // instead.
  m_grid->setSizeConstraint(QLayout::SetNoConstraint);

  m_status = new QWidget;
  auto *status = columnLayout(m_status, 4);
  status->addWidget(sectionTitle(QStringLiteral("JETZT")));
  auto *countRow = new QHBoxLayout;
  countRow->setSpacing(7);
  m_pulse = new FleetControlPulseDot(AppTheme::Colors::secondary().color(), 7, false);
  countRow->addWidget(m_pulse);
  m_count = label(QString(), textFont(15, QFont::Medium), AppTheme::Colors::textPrimary());
  countRow->addWidget(m_count);
  countRow->addStretch(1);
  status->addLayout(countRow);
  m_detail = label(QString(), textFont(12), mutedText());
  status->addWidget(m_detail);
  // Status and vehicles stay at their hinted width, the same one fitsWide() adds up, so that extra
  // room goes to the time line.
  m_status->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

  m_leadingDivider = divider();
  m_timeline = new FleetDayTimeline({}, std::nullopt, 14, 10, 3);
  m_timeline->setMinimumWidth(kTimelineMinWidth);
  m_trailingDivider = divider();

  m_vehicles = new QWidget;
  auto *vehicles = columnLayout(m_vehicles, 4);
  vehicles->addWidget(sectionTitle(QStringLiteral("FAHRZEUGE")));
  m_vehiclesButton = new QPushButton;
  m_vehiclesButton->setFlat(true);
  m_vehiclesButton->setCursor(Qt::PointingHandCursor);
  m_vehiclesButton->setToolTip(QStringLiteral("Fahrzeuge öffnen"));
  m_vehiclesButton->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; }"));
  auto *counts = rowLayout(m_vehiclesButton, 16);
  for (const DueKind &kind : kDueKinds) {
    auto *item = new QHBoxLayout;
    item->setSpacing(6);
    auto *dot = new DotView(AppTheme::Colors::secondary(), 7);
    item->addWidget(dot, 0, Qt::AlignVCenter);
    QLabel *number = label(QString(), textFont(15, QFont::Medium), mutedText());
    item->addWidget(number);
    item->addWidget(label(QString::fromUtf8(kind.word), textFont(12), mutedText()));
    counts->addLayout(item);
    m_dueCounts.append({dot, number});
  }
  // An empty callback makes the click do nothing. The weak pointer keeps the lambda from reaching
  // a band that is gone.
  QPointer<DashboardNowBand> self(this);
  connect(m_vehiclesButton, &QPushButton::clicked, this, [self] {
    if (self && self->m_onOpenVehicles) self->m_onOpenVehicles();
  });
  vehicles->addWidget(m_vehiclesButton);
  m_vehicles->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

  // Fills the labels from the default inputs first, so that their size hints exist. The band then
  // starts out wide, and resizeEvent() corrects that once the real width is known.
  showInputs(m_inputs);
  arrange(false);
}

// Equal inputs end here, so a caller may pass them on every refresh without the texts, colours and
// layouts being worked out again.
void DashboardNowBand::setInputs(const Inputs &inputs) {
  if (m_inputs == inputs) return;
  m_inputs = inputs;
  showInputs(m_inputs);
}

void DashboardNowBand::showInputs(const Inputs &inputs) {
  // Colour and pulse answer different questions: the accent colour means that there are open
  // trips, the pulse that at least one of them is live. Two stale trips give a coloured dot that
  // stands still.
  m_pulse->setColor(inputs.trips.isEmpty() ? AppTheme::Colors::secondary().color()
                                           : AppTheme::Colors::accent().color());
  m_pulse->setPulses(liveStatusCount(inputs.trips, LiveTripStatus::live) > 0);
  m_count->setText(liveCountText(inputs));
  m_detail->setText(liveDetailText(inputs));
  setTextColor(m_detail,
               liveDetailWarns(inputs) ? AppTheme::Colors::orange().color() : mutedText().color());
  m_timeline->setTrips(inputs.dayTrips);
  m_timeline->setUnknownText(inputs.tripsUnknownText);
  m_timeline->setHighlightedVehicleID(inputs.highlightedVehicleID);

  // The counts need both sources. With two overdue vehicles but unknown reminders, nothing is lit
  // and the number is passed on as not known instead of as 2.
  const bool known = inputs.vehiclesKnown && inputs.remindersKnown;
  const qsizetype values[] = {inputs.overdueCount, inputs.dueSoonCount, inputs.okayCount};
  QStringList spoken;
  for (int index = 0; index < 3; ++index) {
    const qsizetype count = values[index];
    const bool lit = known && count > 0;
    m_dueCounts[index].dot->setColor(lit ? telmokarStatusColor(kDueKinds[index].status).color()
                                         : AppTheme::Colors::secondary().color());
    const QString number = countText(knownCount(known, count));
    m_dueCounts[index].number->setText(number);
    setTextColor(m_dueCounts[index].number,
                 lit ? AppTheme::Colors::textPrimary().color() : mutedText().color());
    spoken << number + QLatin1Char(' ') + QString::fromUtf8(kDueKinds[index].word);
  }
  // The button has no text of its own, as its content is a layout of labels, so a screen reader
  // depends on this name for the numbers.
  m_vehiclesButton->setAccessibleName(QStringLiteral("Fahrzeuge öffnen: ") +
                                      spoken.join(QStringLiteral(", ")));
  // A label's new text invalidates only the button's top layout; the rows inside it would
  // still answer with the width of the old numbers.
  for (QLayout *row : m_vehiclesButton->layout()->findChildren<QLayout *>())
    row->invalidate();
  m_vehiclesButton->layout()->invalidate();
  // A push button measures its own text and icon, not a layout placed inside it. Without this
  // minimum the counts would be cut off.
  m_vehiclesButton->setMinimumSize(m_vehiclesButton->layout()->sizeHint());
  // True when the current arrangement is the wrong one: the wide row fits while compact, or does
  // not fit while wide. A count going from 9 to 10 can cause this without any resize event.
  if (width() > 0 && fitsWide(width()) == m_isCompact) {
    arrange(!fitsWide(width()));
    updateGeometry();
  }
}

// Sums the insets, both side blocks, the time line's minimum, the two dividers of 1 and the four
// gaps between five columns. With a status of 120 and vehicles of 260 that is 43 + 380 + 300 + 2 +
// 96 = 821, so 820 is compact and 821 wide.
bool DashboardNowBand::fitsWide(int width) const {
  const int needed = kLeadingInset + kTrailingInset + m_status->sizeHint().width() +
                     m_vehicles->sizeHint().width() + kTimelineMinWidth + 2 + 4 * kBlockSpacing;
  return width >= needed;
}

void DashboardNowBand::arrange(bool compact) {
  m_isCompact = compact;
  // Every block leaves the grid before it gets a new cell. removeWidget() drops just the layout
  // item; the widget lives on as a child of the band. The cast gives the list a single element
  // type.
  for (QWidget *block : {m_status, m_leadingDivider, static_cast<QWidget *>(m_timeline),
                         m_trailingDivider, m_vehicles})
    m_grid->removeWidget(block);
  if (compact) {
    m_grid->addWidget(m_status, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_grid->addWidget(m_vehicles, 0, 4, Qt::AlignRight | Qt::AlignVCenter);
    m_grid->addWidget(m_timeline, 1, 0, 1, 5);
  } else {
    m_grid->addWidget(m_status, 0, 0, Qt::AlignVCenter);
    m_grid->addWidget(m_leadingDivider, 0, 1, Qt::AlignVCenter);
    m_grid->addWidget(m_timeline, 0, 2, Qt::AlignVCenter);
    m_grid->addWidget(m_trailingDivider, 0, 3, Qt::AlignVCenter);
    m_grid->addWidget(m_vehicles, 0, 4, Qt::AlignVCenter);
  }
  // In the compact arrangement the dividers are in no cell, and unless hidden they would stay
  // painted where they last stood.
  m_leadingDivider->setVisible(!compact);
  m_trailingDivider->setVisible(!compact);
}

// The width is that of the compact arrangement, whichever is in use. With a status of 120 and
// vehicles of 260 it is 43 + max(300, 420) = 463. The height comes from the grid as it is arranged
// now, one row or two.
QSize DashboardNowBand::minimumSizeHint() const {
  const int width = kLeadingInset + kTrailingInset +
                    std::max(kTimelineMinWidth, m_status->sizeHint().width() + kBlockSpacing + 16 +
                                                    m_vehicles->sizeHint().width());
  return {width, m_grid->minimumSize().height()};
}

void DashboardNowBand::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  const bool compact = !fitsWide(event->size().width());
  // Blocks move just when the threshold is crossed, not on every step of a resize. The parent has
  // to hear of it, because a second row changes the height the band needs.
  if (compact != m_isCompact) {
    arrange(compact);
    updateGeometry();
  }
}

void DashboardNowBand::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), 10, 10);
  // The clip comes before both fills, so that the accent bar follows the rounded left corners too.
  painter.setClipPath(clip);
  painter.fillRect(rect(), AppTheme::Console::bandBackground().color());
  painter.fillRect(QRect(0, 0, 3, height()), AppTheme::Colors::accent().color());
}
