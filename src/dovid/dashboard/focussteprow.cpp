/*
 * Shows one step of a vertical sequence: a marker with an optional connecting line on the left,
 * and title, time and value on the right. The constructor builds the child widgets with empty
 * texts and ends in setStep, which is also the way to change a row later. setStep stores the step,
 * updates the children and requests a repaint; paintEvent then draws the line and the marker from
 * the stored values. The pulsing dot and its halo are child widgets, so they appear above what the
 * row paints.
 */
#include "dovid/dashboard/focussteprow.h"

#include "designkit/boxlayouts.h"
#include "designkit/designtext.h"
#include "designkit/fleetpulsedot.h"
#include "dovid/dashboard/dashboardtheme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace {

// All in logical pixels. The marker spans 2 to 14 vertically and the line starts at 16, which
// leaves a gap of 2 between them.
constexpr int kColumnWidth = 14;
constexpr double kMarkerSize = 12;
constexpr double kMarkerTop = 2;
constexpr int kLineTop = 16;
constexpr int kLinePadding = 16;
constexpr double kPulseSize = 8;
const QString kMissing = QStringLiteral("—");

// Comes to (7, 8), in the row's own coordinates.
QPointF markerCenter() {
  return {kColumnWidth / 2.0, kMarkerTop + kMarkerSize / 2};
}

// A ring of `width` drawn inside a circle of `diameter` around `center`.
void drawRing(QPainter &painter, QPointF center, double diameter, double width, QColor color) {
  painter.setPen(QPen(color, width));
  painter.setBrush(Qt::NoBrush);
  // Qt centres a pen on the outline, so half its width lies outside. For diameter 12 and width 2
  // the radius is 5, and the stroke reaches exactly 6.
  const double radius = (diameter - width) / 2;
  painter.drawEllipse(center, radius, radius);
}

} // namespace

namespace FocusStepLineShape {
QLineF path(const QRectF &rect) {
  return {QPointF(rect.center().x(), rect.top()), QPointF(rect.center().x(), rect.bottom())};
}
} // namespace FocusStepLineShape

// The halo ring of the present step, over the pulsing dot.
class FocusStepRow::MarkerRing : public QWidget {
public:
  explicit MarkerRing(QWidget *parent) : QWidget(parent) {
    // The ring lies on top of the dot and would otherwise receive the mouse events meant for what
    // is below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  void setColor(ThemeColor color) {
    m_color = std::move(color);
    update();
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = m_color.color();
    // Scales the colour's own alpha, so an already translucent colour becomes fainter still.
    color.setAlphaF(color.alphaF() * 0.45f);
    // QRect::center rounds to whole pixels; the QRectF keeps the half pixel of an odd-sized frame,
    // 7.5 for a width of 15.
    drawRing(painter, QRectF(rect()).center(), kMarkerSize, 1.5, color);
  }

private:
  ThemeColor m_color = AppTheme::Colors::secondary();
};

FocusStepRow::FocusStepRow(FocusStepMarker marker, std::optional<FocusStepLine> line,
                           const QString &title, const std::optional<QString> &time,
                           const QString &value, QWidget *parent)
    : QWidget(parent) {
  auto *row = new QHBoxLayout(this);
  // The marker column is painted by the row itself, 12 px apart from the texts.
  row->setContentsMargins(kColumnWidth + 12, 0, 0, 0);
  row->setSpacing(0);

  m_textColumn = new QWidget(this);
  auto *column = columnLayout(m_textColumn, 2);
  auto *head = new QHBoxLayout;
  head->setSpacing(8);
  QFont titleFont = AppTheme::systemFont(11, QFont::DemiBold);
  m_titleText = new DesignText(QString(), titleFont, AppTheme::Colors::textTertiary());
  m_titleText->setLetterSpacing(0.6);
  m_titleText->setKeepsIdealWidth(true);
  m_timeText = new DesignText(QString(), AppTheme::textStyle(TextStyle::caption),
                              DashboardTheme::mutedText());
  m_timeText->setKeepsIdealWidth(true);
  head->addWidget(m_titleText, 0, Qt::AlignVCenter);
  head->addWidget(m_timeText, 0, Qt::AlignVCenter);
  head->addStretch(1);
  column->addLayout(head);
  m_valueText = new DesignText(QString(), AppTheme::textStyle(TextStyle::body),
                               AppTheme::Colors::textPrimary());
  m_valueText->setLineLimit(2);
  column->addWidget(m_valueText);
  row->addWidget(m_textColumn, 1, Qt::AlignTop);

  // The pulsing dot may reach past the marker. Its halo ring shares its frame, so both stay
  // centred on each other whatever the rounding of that frame.
  m_pulse = new FleetControlPulseDot(marker.color.color(), kPulseSize, false, this);
  const QPointF center = markerCenter();
  // Floor rounds towards the top left for negative positions too: a dot 17 wide would go to 7 -
  // 8.5, thus -2, where a plain cast gives -1.
  m_pulse->move(int(std::floor(center.x() - m_pulse->width() / 2.0)),
                int(std::floor(center.y() - m_pulse->height() / 2.0)));
  m_ring = new MarkerRing(this);
  // The frame is copied once, after the dot has been moved. Code that later moves or resizes the
  // dot has to set the ring's geometry again.
  m_ring->setGeometry(m_pulse->geometry());
  m_ring->raise();
  // Maximum makes the size hint the upper limit for the height, so spare space in a layout does
  // not stretch the row and its line.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  // Has to come after the dot is created, since setStep uses it and `marker` is moved from here.
  setStep(std::move(marker), std::move(line), title, time, value);
}

void FocusStepRow::setStep(FocusStepMarker marker, std::optional<FocusStepLine> line,
                           const QString &title, const std::optional<QString> &time,
                           const QString &value) {
  m_marker = std::move(marker);
  m_line = std::move(line);
  m_title = title;
  m_time = time;
  m_value = value;

  m_titleText->setText(title.toUpper());
  m_timeText->setText(time.value_or(QString()));
  // A hidden label takes no room in the layout, so a step without a time leaves no gap.
  m_timeText->setVisible(time.has_value());
  m_valueText->setText(value);
  m_valueText->setColor(value == kMissing ? AppTheme::Colors::textTertiary()
                                          : AppTheme::Colors::textPrimary());
  // With a line, the extra space below the texts makes the row taller, and the line, which runs to
  // the bottom edge, longer with it.
  m_textColumn->layout()->setContentsMargins(0, 0, 0, m_line ? kLinePadding : 0);

  const bool current = m_marker.kind == FocusStepMarker::Kind::current;
  m_pulse->setColor(m_marker.color.color());
  // The dot is hidden for other kinds of marker, so pulsing is switched off for them even if the
  // marker asks for it.
  m_pulse->setPulses(current && m_marker.pulses);
  m_pulse->setVisible(current);
  m_ring->setColor(m_marker.color);
  m_ring->setVisible(current);
  // Texts and padding may have changed the size hint, so the layout has to ask again; the repaint
  // covers the line and marker, which no child widget draws.
  updateGeometry();
  update();
}

void FocusStepRow::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (m_line) {
    QPen pen(m_line->color.color(), 2, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    // Dashes of 3 and gaps of 4, in units of the pen's width.
    if (m_line->isDashed) pen.setDashPattern({1.5, 2.0});
    painter.setPen(pen);
    // The rectangle runs from x = 6 to 8, so its middle falls on the marker's centre at 7. A row
    // 50 high gets a line from 16 to 50; below 16 the length is held at zero instead of turning
    // upwards.
    painter.drawLine(FocusStepLineShape::path(
        QRectF(kColumnWidth / 2.0 - 1, kLineTop, 2, std::max(0, height() - kLineTop))));
  }
  if (m_marker.kind == FocusStepMarker::Kind::hollow) {
    drawRing(painter, markerCenter(), kMarkerSize, 2, m_marker.color.color());
  } else {
    // The surface disc hides whatever lies behind the present step.
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::Console::panelBackground().color());
    // Taken from the dot's real frame and not from markerCenter(), because rounding the dot's
    // position can shift it by a fraction of a pixel.
    const QPointF center = QRectF(m_pulse->geometry()).center();
    painter.drawEllipse(center, kMarkerSize / 2, kMarkerSize / 2);
  }
}
