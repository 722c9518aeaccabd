/*
 * Shows one trip of the roster as a clickable row. The constructor builds the fixed widgets once;
 * setTrip() and setSelected() store the new state and call rebuild(), which refills the labels,
 * the status line and the unfolded details. The content lets the mouse through, so the whole row
 * acts as one button. The row sizes that content itself and answers height questions from its
 * layout, while background, selection rail and focus ring are painted beneath it.
 */
#include "dovid/livemap/fleetrosterrow.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/clearlayout.h"
#include "designkit/fleetpulsedot.h"
#include "designkit/fleettexts.h"
#include "designkit/monospaceddigits.h"
#include "designkit/painting.h"
#include "designkit/symbols.h"
#include "dovid/common/fleettrack.h"
#include "dovid/drivers/driveravatarview.h"
#include "dovid/livemap/dashboardbeaconstatus.h"
#include "dovid/livemap/fleetrostertexts.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Lines the status and details up with the names: 30 for the avatar plus 10 for the gap after it.
constexpr int kIndent = 40;

bool isDark() {
  return currentAppearance() == Appearance::dark;
}

QString css(const QColor &color) {
  return AppTheme::styleSheetColor(color);
}

QColor accentTint() {
  return DesignPaint::withOpacity(AppTheme::Colors::accent(), isDark() ? 0.16 : 0.075);
}

// The alpha is cut to a whole number: 0.06 * 255 gives 15 on dark, 0.04 * 255 gives 10 on light.
QColor hoverWash() {
  return isDark() ? QColor(255, 255, 255, int(0.06 * 255)) : QColor(0, 0, 0, int(0.04 * 255));
}

QColor secondaryText() {
  return AppTheme::Colors::textSecondary();
}
QColor tertiaryText() {
  return AppTheme::Colors::textTertiary();
}

// Plain text is forced so that a name containing markup shows as typed, and the mouse passes
// through so that a click on the text reaches the row.
QLabel *label(const QString &text, const QFont &font, const QColor &color, QWidget *parent,
              bool wraps = false) {
  auto *l = new QLabel(text, parent);
  l->setFont(font);
  l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(css(color)));
  l->setWordWrap(wraps);
  l->setTextFormat(Qt::PlainText);
  l->setAttribute(Qt::WA_TransparentForMouseEvents);
  return l;
}

QFont captionFont(QFont::Weight weight = QFont::Normal) {
  return AppTheme::textStyle(TextStyle::caption, weight);
}

QColor liveStatusColor(LiveTripStatus status) {
  switch (status) {
  case LiveTripStatus::live:
    return AppTheme::Colors::accent();
  case LiveTripStatus::stale:
    return AppTheme::Colors::orange();
  default:
    break;
  }
  return secondaryText();
}

// The avatar's stand-in: the initials (or a car) on an accent-tinted disc.
class InitialsPlaceholder : public QWidget {
public:
  InitialsPlaceholder(std::optional<QString> initials, QWidget *parent = nullptr)
      : QWidget(parent), m_initials(std::move(initials)) {
    setFixedSize(30, 30);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accentTint());
    painter.drawEllipse(QRectF(0, 0, 30, 30));
    const QColor accent = AppTheme::Colors::accent();
    if (m_initials) {
      painter.setFont(AppTheme::systemFont(11, QFont::DemiBold));
      painter.setPen(accent);
      painter.drawText(QRectF(0, 0, 30, 30), Qt::AlignCenter, *m_initials);
    } else {
      const double s = DesignPaint::symbolSize(11);
      DesignPaint::drawSymbol(painter, QRectF(15 - s / 2, 15 - s / 2, s, s),
                              QStringLiteral("car.fill"), accent, s);
    }
  }

private:
  std::optional<QString> m_initials;
};

// A symbol and a text side by side, never compressed.
QWidget *symbolText(const QString &symbol, const QString &text, const QColor &color,
                    QWidget *parent, bool digits = false) {
  auto *item = new QWidget(parent);
  item->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto *row = rowLayout(item, 4);
  auto *icon = new QLabel(item);
  const int size = int(DesignPaint::symbolSize(10));
  icon->setPixmap(Symbols::pixmap(symbol, color, size));
  row->addWidget(icon);
  row->addWidget(
      label(text, digits ? AppTheme::monospacedDigits(captionFont()) : captionFont(), color, item));
  item->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return item;
}

} // namespace

// The dot and label start with neutral values, since setTrip() at the end sets colour, pulse and
// text from the trip. The dot is aligned to the top so that it stays beside the first line when
// the text wraps.
FleetTripStatusLine::FleetTripStatusLine(const LiveTrip &trip, std::optional<QString> placeName,
                                         QWidget *parent)
    : QWidget(parent), m_dot(new FleetControlPulseDot(secondaryText(), 6, false, this)),
      m_text(label(QString(), captionFont(QFont::Medium), secondaryText(), this, true)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  // The dot's halo reaches past the dot: its 6-point core keeps 6 points to the text.
  row->setSpacing(6 - (m_dot->width() - 6) / 2);
  row->addWidget(m_dot, 0, Qt::AlignTop);
  row->addWidget(m_text, 1);
  setTrip(trip, std::move(placeName));
}

// Only a stale trip colours the text as well as the dot; a live one keeps secondary text and shows
// its state by the accent-coloured, pulsing dot. The accessible name is read from the label, so it
// must be set after the text.
void FleetTripStatusLine::setTrip(const LiveTrip &trip, std::optional<QString> placeName) {
  const LiveTripStatus status = trip.liveStatus();
  m_dot->setColor(liveStatusColor(status));
  m_dot->setPulses(status == LiveTripStatus::live);
  m_text->setText(fleetTripStatusLineText(trip, placeName));
  m_text->setStyleSheet(
      QStringLiteral("color: %1; background: transparent;")
          .arg(css(status == LiveTripStatus::stale ? QColor(AppTheme::Colors::orange())
                                                   : secondaryText())));
  setAccessibleName(m_text->text());
}

QString FleetTripStatusLine::text() const {
  return m_text->text();
}

bool FleetTripStatusLine::pulses() const {
  return m_dot->pulses();
}

// The state is stored before any child is built, because the status line and the closing rebuild()
// read the members. `placeName` and `detail` have been moved from by then, so the body must use
// m_placeName and m_detail.
FleetRosterRow::FleetRosterRow(const LiveTrip &trip, std::optional<Trip> detail, bool isSelected,
                               bool showsSelectionRail, std::optional<QString> placeName,
                               QWidget *parent, DriverPhotoStore *photos)
    : HoverButton(parent), m_trip(trip), m_detail(std::move(detail)), m_isSelected(isSelected),
      m_showsSelectionRail(showsSelectionRail), m_placeName(std::move(placeName)) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

  // Not part of any layout of the row: resizeEvent() sizes it, and heightForWidth() asks its inner
  // layout.
  m_content = new QWidget(this);
  m_content->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto *column = columnLayout(m_content, 8, {10, 10, 10, 10});

  auto *top = new QHBoxLayout;
  top->setSpacing(10);
  auto *avatar = new DriverNamePhotoView(
      trip.driverName, 30, new InitialsPlaceholder(fleetInitialsText(trip.driverName)), photos,
      m_content);
  avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
  avatar->setFixedSize(30, 30);
  top->addWidget(avatar, 0, Qt::AlignTop);
  auto *names = new QVBoxLayout;
  names->setSpacing(2);
  m_title = label(QString(), AppTheme::systemFont(14, QFont::Medium),
                  palette().color(QPalette::WindowText), m_content, true);
  m_subtitle = label(QString(), captionFont(), secondaryText(), m_content, true);
  names->addWidget(m_title);
  names->addWidget(m_subtitle);
  top->addLayout(names, 1);
  m_duration = label(QString(), AppTheme::monospacedDigits(captionFont(QFont::DemiBold)),
                     secondaryText(), m_content);
  m_duration->setToolTip(QStringLiteral("Fahrtdauer"));
  m_duration->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  top->addWidget(m_duration, 0, Qt::AlignTop);
  column->addLayout(top);

  m_status = new FleetTripStatusLine(trip, m_placeName, m_content);
  auto *statusRow = new QHBoxLayout;
  statusRow->setContentsMargins(kIndent, 0, 0, 0);
  statusRow->addWidget(m_status);
  column->addLayout(statusRow);

  m_detailBlock = new QWidget(m_content);
  m_detailBlock->setAttribute(Qt::WA_TransparentForMouseEvents);
  m_detailLayout = columnLayout(m_detailBlock, 8, {kIndent, 0, 0, 0});
  column->addWidget(m_detailBlock);

  rebuild();
}

QString FleetRosterRow::titleText() const {
  return fleetVehicleDisplayName(m_trip);
}

QString FleetRosterRow::subtitleText() const {
  return fleetRosterSubtitle(m_trip);
}

// Measured against the clock at each call, so the label moves on only when rebuild() runs again.
std::optional<QString> FleetRosterRow::durationText() const {
  return fleetRosterDuration(m_trip, QDateTime::currentDateTime());
}

bool FleetRosterRow::showsDetail() const {
  return m_isSelected;
}

// Repeats the conditions and order of rebuildDetail() without touching widgets, so a change to one
// must be made in the other. The list is empty for an unselected row; a selected one has at least
// the beacon title.
QStringList FleetRosterRow::detailTexts() const {
  QStringList texts;
  if (!m_isSelected) return texts;
  if (const auto start = fleetRosterStartTitle(m_trip)) {
    texts << *start;
    if (const auto place = fleetRosterPlace(m_detail ? m_detail->startLocation : std::nullopt))
      texts << *place;
  }
  if (const auto destination = fleetRosterPlace(m_detail ? m_detail->destination : std::nullopt))
    texts << QStringLiteral("ZIEL") << *destination;
  if (const auto speed =
          fleetSpeedText(m_trip.location ? m_trip.location->speedKmh : std::nullopt, true))
    texts << *speed;
  texts << DashboardBeaconStatus(m_trip).title();
  return texts;
}

void FleetRosterRow::setTrip(const LiveTrip &trip, std::optional<Trip> detail,
                             std::optional<QString> placeName) {
  m_trip = trip;
  m_detail = std::move(detail);
  m_placeName = std::move(placeName);
  rebuild();
}

void FleetRosterRow::setSelected(bool isSelected) {
  if (m_isSelected == isSelected) return;
  m_isSelected = isSelected;
  rebuild();
}

// Brings the widgets in line with the members. The status line must be updated before the
// accessible name is put together, because that name reads its text. The closing calls resize the
// content, tell the parent layout that the height may have changed and repaint the background,
// which depends on the selection.
void FleetRosterRow::rebuild() {
  m_title->setText(titleText());
  m_subtitle->setText(subtitleText());
  const std::optional<QString> duration = durationText();
  // Without a readable start time the label is hidden and emptied, so no old duration stays
  // behind.
  m_duration->setVisible(duration.has_value());
  m_duration->setText(duration.value_or(QString()));
  m_duration->setStyleSheet(
      QStringLiteral("color: %1; background: transparent;")
          .arg(css(m_isSelected ? QColor(AppTheme::Colors::accent()) : secondaryText())));
  m_status->setTrip(m_trip, m_placeName);
  rebuildDetail();
  setAccessibleName(titleText() + QStringLiteral(", ") + subtitleText() + QStringLiteral(", ") +
                    m_status->text());
  m_content->adjustSize();
  updateGeometry();
  update();
}

// Builds the unfolded part anew each time: old widgets are cleared first, then start, destination
// and the facts are added for a selected row. An unselected row stops after hiding the empty
// block, so the block takes no height.
void FleetRosterRow::rebuildDetail() {
  clearLayout(m_detailLayout);
  m_detailBlock->setVisible(m_isSelected);
  if (!m_isSelected) return;
  QFont titleFont = AppTheme::systemFont(11, QFont::DemiBold);
  titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
  const auto titled = [&](const QString &title, const std::optional<QString> &value) {
    auto *block = new QWidget(m_detailBlock);
    block->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *c = columnLayout(block, 1);
    c->addWidget(label(title, titleFont, tertiaryText(), block));
    if (value) c->addWidget(label(*value, captionFont(), secondaryText(), block, true));
    m_detailLayout->addWidget(block);
  };
  if (const auto start = fleetRosterStartTitle(m_trip))
    titled(*start, fleetRosterPlace(m_detail ? m_detail->startLocation : std::nullopt));
  // The destination needs a place to appear at all, whereas the start is shown for its time alone.
  if (const auto destination = fleetRosterPlace(m_detail ? m_detail->destination : std::nullopt))
    titled(QStringLiteral("ZIEL"), destination);
  auto *facts = new QHBoxLayout;
  facts->setSpacing(12);
  // Speed is left out when there is no location; the beacon state that follows is shown in every
  // case.
  if (const auto speed =
          fleetSpeedText(m_trip.location ? m_trip.location->speedKmh : std::nullopt, true))
    facts->addWidget(
        symbolText(QStringLiteral("speedometer"), *speed, tertiaryText(), m_detailBlock, true));
  const DashboardBeaconStatus beacon(m_trip);
  QColor beaconColor = secondaryText();
  switch (beacon.value()) {
  case DashboardBeaconStatus::detected:
    beaconColor = AppTheme::Colors::green();
    break;
  case DashboardBeaconStatus::signalLost:
    beaconColor = AppTheme::Colors::orange();
    break;
  default:
    beaconColor = tertiaryText();
  }
  facts->addWidget(symbolText(QStringLiteral("dot.radiowaves.left.and.right"), beacon.title(),
                              beaconColor, m_detailBlock));
  facts->addStretch(1);
  m_detailLayout->addLayout(facts);
}

// Asks the layout rather than the content widget, since the labels wrap and the height depends on
// the width given. The size hint serves as the answer only if nothing in the layout wraps.
int FleetRosterRow::heightForWidth(int width) const {
  QLayout *layout = m_content->layout();
  return layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                     : m_content->sizeHint().height();
}

// Uses the current width but at least 280, so a row not yet laid out does not report the great
// height of a very narrow one: width 100 is measured at 280, width 420 at 420.
QSize FleetRosterRow::sizeHint() const {
  return QSize(m_content->sizeHint().width(), heightForWidth(std::max(width(), 280)));
}

QSize FleetRosterRow::minimumSizeHint() const {
  return QSize(200, heightForWidth(200));
}

void FleetRosterRow::resizeEvent(QResizeEvent *event) {
  m_content->setGeometry(rect());
  QAbstractButton::resizeEvent(event);
}

// Paints bottom up: the fill, the rail, then the focus ring. Selection wins over hovering, so the
// fill of a selected row does not change under the mouse.
void FleetRosterRow::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect());
  const QPainterPath shape = DesignPaint::roundedRect(r, 10);
  if (m_isSelected)
    painter.fillPath(shape, accentTint());
  else if (isHovering())
    painter.fillPath(shape, hoverWash());
  // The rail is inset by 10 at both ends: a row 64 high gets one 44 long. At 20 or less nothing
  // would be left to draw.
  if (m_isSelected && m_showsSelectionRail && r.height() > 20)
    painter.fillPath(DesignPaint::capsule(QRectF(r.left(), r.top() + 10, 3, r.height() - 20)),
                     QColor(AppTheme::Colors::accent()));
  if (hasFocus()) DesignPaint::strokeInside(painter, r, 10, AppTheme::Colors::accent(), 1);
}
