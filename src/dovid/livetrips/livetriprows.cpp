/*
 * Draws the two kinds of list row on the live page as buttons built from child texts, with only
 * the background painted by hand. An active row takes its texts from the page rules once, in its
 * constructor; afterwards setNow() changes nothing but the running time and the spoken description
 * that repeats it. A finished row is fixed after construction except for its hover state. Both
 * hand a click, or Return through opensOnKey(), to the action they were given. A new place, status
 * or selection therefore needs a new row.
 */
#include "dovid/livetrips/livetriprows.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/designtext.h"
#include "designkit/fleettexts.h"
#include "designkit/licenseplate.h"
#include "designkit/symbols.h"
#include "dovid/common/serverdates.h"
#include "dovid/livetrips/livetripspagerules.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The opacity is a fraction from 0 to 1, so the wash lets the card below shine through.
QColor accentAt(double opacity) {
  QColor color = AppTheme::Colors::accent().color();
  color.setAlphaF(opacity);
  return color;
}

bool isDark() {
  return currentAppearance() == Appearance::dark;
}

// QColor takes the alpha as 0 to 255: 6 % gives 15 on dark, 4 % gives 10 on light.
QColor hoverTint() {
  return isDark() ? QColor(255, 255, 255, qRound(0.06 * 255)) : QColor(0, 0, 0, qRound(0.04 * 255));
}

ThemeColor dotColor(LiveDotTone tone) {
  switch (tone) {
  case LiveDotTone::green:
    return AppTheme::Colors::green();
  case LiveDotTone::orange:
    return AppTheme::Colors::orange();
  case LiveDotTone::secondary:
    // The neutral tone leaves the switch and shares the final return, so there is a colour for a
    // value outside the enumerators too.
    break;
  }
  return AppTheme::Colors::secondary();
}

QLabel *symbolLabel(const QString &symbol, const QColor &tint, int size, QWidget *parent) {
  auto *label = Symbols::label(symbol, tint, size, parent);
  // The box is 2 larger than the symbol, so a 14 symbol takes 16 by 16 whatever the shape of its
  // glyph, and texts beside it start at the same place.
  label->setFixedSize(size + 2, size + 2);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

// Return opens a row as Space does.
bool opensOnKey(QAbstractButton *row, QKeyEvent *event) {
  // False hands the key back to the caller, which passes it to QAbstractButton; Space is handled
  // there.
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
  // A held key sends repeats. They are swallowed without a click, so holding Return runs the
  // action once.
  if (!event->isAutoRepeat()) row->click();
  event->accept();
  return true;
}

} // namespace

// ---- Active trip ----------------------------------------------------------------------

LiveActiveTripRow::LiveActiveTripRow(const LiveTrip &trip, std::optional<QString> placeName,
                                     bool isSelected, std::function<void()> action,
                                     const QDateTime &now, QWidget *parent)
    : HoverButton(parent), m_trip(trip), m_selected(isSelected) {
  setCursor(Qt::PointingHandCursor);
  setToolTip(QStringLiteral("Fahrt auf der Karte anzeigen"));
  // Makes Qt repaint the row when the mouse enters or leaves; paintEvent() relies on it for the
  // hover tint.
  setAttribute(Qt::WA_Hover);
  // An empty std::function throws when called, so a row without an action stays unconnected.
  if (action) connect(this, &QAbstractButton::clicked, this, std::move(action));

  auto *row = rowLayout(this, 12, {16, 12, 16, 12});
  auto *lines = new QVBoxLayout;
  lines->setSpacing(5);

  auto *titleLine = new QHBoxLayout;
  titleLine->setSpacing(8);
  const auto plate = liveRowPlateText(trip);
  if (plate)
    titleLine->addWidget(
        new TelmokarLicensePlate(*plate, TelmokarLicensePlate::Style::compact, this));
  auto *title = new DesignText(liveRowVehicleTitle(trip), AppTheme::systemFont(14, QFont::Medium),
                               AppTheme::Colors::textPrimary(), this);
  titleLine->addWidget(title, 1);
  lines->addLayout(titleLine);

  lines->addWidget(new DesignText(liveTripDriverText(trip), AppTheme::systemFont(13),
                                  AppTheme::Colors::textSecondary(), this));

  auto *statusLine = new QHBoxLayout;
  statusLine->setSpacing(6);
  auto *dotHolder = new QVBoxLayout;
  // The top margin and the stretch below hold the dot beside the first text line when the detail
  // wraps to a second one.
  dotHolder->setContentsMargins(0, 4, 0, 0);
  dotHolder->addWidget(new DotView(dotColor(liveRowDotTone(trip)), 7, 0, this));
  dotHolder->addStretch(1);
  statusLine->addLayout(dotHolder);
  m_detail = new DesignText(liveRowDetailText(trip, trimmedPlaceName(placeName)),
                            AppTheme::systemFont(12), AppTheme::Colors::textSecondary(), this);
  m_detail->setLineLimit(2);
  statusLine->addWidget(m_detail, 1);
  lines->addLayout(statusLine);
  row->addLayout(lines, 1);

  // m_duration stays null when the start does not parse. The row then has no time column, and
  // setNow() and durationText() test for it.
  if (parseServerDate(trip.startedAt)) {
    QFont font = AppTheme::systemFont(12, QFont::Medium);
    m_duration = new DesignText(QString(), font, AppTheme::Colors::textPrimary(), this);
    m_duration->setKeepsIdealWidth(true);
    row->addWidget(m_duration, 0, Qt::AlignTop);
  }
  // The row is one button: plate and vehicle name it, the rest follows in reading order.
  QStringList name{liveRowVehicleTitle(trip)};
  if (plate) name.prepend(*plate);
  setAccessibleName(name.join(QStringLiteral(", ")));
  // Comes last because it also calls describe(), which reads m_detail and, when there is one,
  // m_duration.
  setNow(now);
}

void LiveActiveTripRow::describe() {
  QStringList texts{liveTripDriverText(m_trip), detailText()};
  // Left out when empty, or the description would end in a stray comma.
  if (!durationText().isEmpty()) texts << durationText();
  setAccessibleDescription(texts.join(QStringLiteral(", ")));
}

void LiveActiveTripRow::keyPressEvent(QKeyEvent *event) {
  if (opensOnKey(this, event)) return;
  QAbstractButton::keyPressEvent(event);
}

QString LiveActiveTripRow::detailText() const {
  return m_detail->text();
}

QString LiveActiveTripRow::durationText() const {
  return m_duration ? m_duration->text() : QString();
}

void LiveActiveTripRow::setNow(const QDateTime &now) {
  // Only the running time moves with the clock. The age inside the detail text came with the trip
  // and stays as built.
  if (m_duration) {
    if (const auto start = parseServerDate(m_trip.startedAt))
      m_duration->setText(fleetDurationText(*start, now));
  }
  describe();
}

void LiveActiveTripRow::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  // Selection wins over hover, so a selected row does not change under the mouse. The 3 wide
  // stripe is painted over the wash, and the two translucent layers add up at the left edge.
  if (m_selected) {
    painter.fillRect(rect(), accentAt(isDark() ? 0.16 : 0.075));
    painter.fillRect(QRect(0, 0, 3, height()), accentAt(isDark() ? 0.35 : 0.22));
  } else if (isHovering()) {
    painter.fillRect(rect(), hoverTint());
  }
}

// ---- Finished trip --------------------------------------------------------------------

LiveFinishedTripRow::LiveFinishedTripRow(const FleetFinishedTrip &trip, bool showsDivider,
                                         std::function<void()> action, QWidget *parent)
    : HoverButton(parent), m_trip(trip), m_showsDivider(showsDivider) {
  setCursor(Qt::PointingHandCursor);
  setToolTip(QStringLiteral("Fahrt im Fahrtenbuch öffnen"));
  setAttribute(Qt::WA_Hover);
  if (action) connect(this, &QAbstractButton::clicked, this, std::move(action));

  // The columns line up from row to row through minimum widths and ideal widths, since each row
  // has a layout of its own and knows nothing of its neighbours.
  auto *row = rowLayout(this, 12, {8, 8, 8, 8});
  auto *check = symbolLabel(QStringLiteral("checkmark.circle.fill"),
                            AppTheme::Colors::green().color(), 14, this);
  check->setToolTip(QStringLiteral("Fahrt abgeschlossen"));
  row->addWidget(check);

  auto *vehicle = new DesignText(trip.vehicleName, AppTheme::systemFont(14, QFont::Medium),
                                 AppTheme::Colors::textPrimary(), this);
  vehicle->setMinimumWidth(140);
  row->addWidget(vehicle, 1);
  row->addWidget(
      new TelmokarLicensePlate(trip.licensePlate, TelmokarLicensePlate::Style::compact, this));
  auto *driver = new DesignText(trip.driverName, AppTheme::textStyle(TextStyle::callout),
                                AppTheme::Colors::secondary(), this);
  driver->setMinimumWidth(120);
  // The upper limit keeps a long driver name from taking the room of the vehicle column, which has
  // the stretch.
  driver->setMaximumWidth(240);
  row->addWidget(driver);

  QFont digits = AppTheme::textStyle(TextStyle::callout);
  auto *time = new DesignText(timeText(), digits, AppTheme::Colors::secondary(), this);
  time->setKeepsIdealWidth(true);
  time->setMinimumWidth(110);
  row->addWidget(time);

  QFont distanceFont = AppTheme::textStyle(TextStyle::body, QFont::DemiBold);
  auto *distance =
      new DesignText(distanceText(), distanceFont, AppTheme::Colors::textPrimary(), this);
  distance->setKeepsIdealWidth(true);
  distance->setMinimumWidth(64);
  // Right-aligned within at least 64, so that distances of different length end at the same edge.
  distance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(distance);

  // Always in its place, shown only on hover, so the columns never shift.
  m_chevron =
      symbolLabel(QStringLiteral("chevron.right"), AppTheme::Colors::secondary().color(), 10, this);
  row->addWidget(m_chevron);

  setAccessibleName(QStringList{trip.vehicleName, trip.licensePlate}.join(QStringLiteral(", ")));
  setAccessibleDescription(
      QStringList{trip.driverName, timeText(), distanceText()}.join(QStringLiteral(", ")));
  // sizePolicy() returns a copy, so the change counts only once it is set back. With it the hidden
  // chevron keeps its 12 by 12 box; without it the layout would close the gap and move the
  // distance on every hover.
  QSizePolicy policy = m_chevron->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  m_chevron->setSizePolicy(policy);
  m_chevron->hide();
}

void LiveFinishedTripRow::keyPressEvent(QKeyEvent *event) {
  if (opensOnKey(this, event)) return;
  QAbstractButton::keyPressEvent(event);
}

QString LiveFinishedTripRow::timeText() const {
  // With a day text the result is "day, time", without one the time alone.
  return m_trip.dayText ? *m_trip.dayText + QStringLiteral(", ") + m_trip.timeText
                        : m_trip.timeText;
}

QString LiveFinishedTripRow::distanceText() const {
  return m_trip.distanceText.value_or(QStringLiteral("—"));
}

void LiveFinishedTripRow::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (isHovering()) {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(path, hoverTint());
  }
  // Painted after the hover fill, so the divider stays visible across a hovered row.
  if (m_showsDivider) painter.fillRect(QRect(0, 0, width(), 1), AppTheme::Colors::border().color());
}

void LiveFinishedTripRow::enterEvent(QEnterEvent *event) {
  // The base class gets the event first, as paintEvent() asks it for the hover state; the chevron
  // is this row's own addition. leaveEvent() mirrors this.
  HoverButton::enterEvent(event);
  m_chevron->show();
}

void LiveFinishedTripRow::leaveEvent(QEvent *event) {
  HoverButton::leaveEvent(event);
  m_chevron->hide();
}
