/*
 * Shows today's trips under a caption: a summary line and a chart of bars by hour and lane.
 * refresh() rounds the clock down to the minute into m_now, rebuilds the summary and asks the
 * chart for a new layout and paint. The chart keeps no data of its own; it reads trips, sizes and
 * highlight from its owner, so painting, height and tooltips rest on the same m_trips and m_now. A
 * single-shot timer repeats the refresh at each new minute.
 */
#include "dovid/livemap/fleetdaytimelineview.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/painting.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// Asked anew at each use, so the chart's colours follow the current appearance at its next paint.
bool isDark() {
  return currentAppearance() == Appearance::dark;
}
QColor restColour() {
  return isDark() ? QColor(160, 167, 177) : QColor(95, 100, 108);
}
QColor trackColour() {
  return isDark() ? QColor(14, 24, 38) : QColor(Qt::white);
}
QColor gridColour() {
  return isDark() ? DesignPaint::withOpacity(QColor(143, 169, 201), 0.18)
                  : DesignPaint::withOpacity(QColor(28, 53, 87), 0.14);
}
// Keeps short trips visible: at 400 points for 16 hours, a bar of 0.1 hour would be 2.5 points
// wide.
constexpr double kBarMinWidth = 8;
constexpr int kHourRowHeight = 14;

} // namespace

// The lanes and the hour labels.
class FleetDayTimelineChart : public QWidget {
public:
  explicit FleetDayTimelineChart(FleetDayTimeline *owner) : QWidget(owner), m_owner(owner) {
    // The height is fixed to the size hint, which follows the number of lanes; the width takes
    // what the layout gives.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

  // The extra 4 points are a margin of 2 above the first lane and 2 below the last.
  double laneAreaHeight() const {
    return fleetDayLaneCount(m_owner->segments()) * m_owner->m_laneHeight + 4;
  }
  // 2 points above, the lane area, 3 points, the hour labels; the now marker reaches 2 points
  // past the lane area on both sides.
  double laneTop() const { return 2; }
  QSize sizeHint() const override {
    return QSize(200, int(std::ceil(laneTop() + laneAreaHeight() + 3 + kHourRowHeight)));
  }
  QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }

  // Used for painting and by labelAt(), so the tooltip area is the bar as drawn, minimum width
  // included. The bar is centred in its lane: with lanes of 20 and bars of 14 points, lane 1
  // starts at 2 + 20 + 3 + 2 = 27.
  QRectF barRect(const FleetDaySegment &segment, const FleetDayWindow &window) const {
    const double W = width();
    const double x0 = window.x(segment.start, W);
    // Lanes are assigned by time, not by drawn width, so a widened bar can reach over the next one
    // in its lane.
    const double w = std::max(window.x(segment.end, W) - x0, kBarMinWidth);
    const double top = laneTop() + segment.lane * m_owner->m_laneHeight +
                       (m_owner->m_laneHeight - m_owner->m_segmentHeight) / 2 + 2;
    return QRectF(x0, top, w, m_owner->m_segmentHeight);
  }

protected:
  bool event(QEvent *event) override {
    if (event->type() == QEvent::ToolTip) {
      auto *help = static_cast<QHelpEvent *>(event);
      if (const auto label = m_owner->labelAt(help->pos()))
        QToolTip::showText(help->globalPos(), *label, this);
      else
        QToolTip::hideText();
      // Reported as handled even over empty space, where an open tooltip has just been hidden.
      return true;
    }
    return QWidget::event(event);
  }

  // Later steps paint over earlier ones: track, hour lines, bars, now marker, then the labels
  // below the lanes.
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const FleetDayWindow window = m_owner->window();
    const double W = width();
    const double laneHeight = laneAreaHeight();
    const QRectF lanes(0, laneTop(), W, laneHeight);
    painter.fillPath(DesignPaint::roundedRect(lanes, 4), trackColour());
    for (const int tick : window.ticks)
      painter.fillRect(QRectF(window.x(tick, W), lanes.top(), 1, laneHeight), gridColour());
    const QColor accent = AppTheme::Colors::accent();
    for (const FleetDaySegment &segment : m_owner->segments()) {
      const bool running = !segment.trip.end.has_value();
      // Running trips and trips of the highlighted vehicle get the full accent colour, others a
      // faint fill. The outline below depends on `running` alone, so a finished highlighted trip
      // has it too.
      const bool strong = running || (m_owner->m_highlightedVehicleID &&
                                      segment.trip.vehicleID == *m_owner->m_highlightedVehicleID);
      const QPainterPath bar = DesignPaint::roundedRect(barRect(segment, window), 3);
      painter.fillPath(bar, strong ? accent : DesignPaint::withOpacity(accent, 0.28));
      if (!running)
        DesignPaint::strokeInside(painter, bar.boundingRect(), 3,
                                  DesignPaint::withOpacity(accent, 0.55), 1);
    }
    // Two points wide and centred on the current minute, drawn after the bars so that they do not
    // cover it.
    const double nowX = window.x(fleetHourOfDay(m_owner->m_now), W);
    painter.fillRect(QRectF(nowX - 1, lanes.top() - 2, 2, laneHeight + 4), accent);

    painter.setFont(AppTheme::systemFont(11));
    painter.setPen(restColour());
    const double labelsTop = lanes.bottom() + 3;
    const QFontMetricsF metrics(painter.font());
    for (const int tick : window.ticks) {
      const QString text = QString::number(tick);
      const double textWidth = metrics.horizontalAdvance(text) + 2;
      // The first and last hours keep their digits inside the chart.
      const double x =
          std::clamp(std::round(window.x(tick, W) - 4), 0.0, std::max(0.0, W - textWidth));
      painter.drawText(QRectF(x, labelsTop, textWidth, kHourRowHeight),
                       Qt::AlignLeft | Qt::AlignTop, text);
    }
  }

private:
  FleetDayTimeline *m_owner;
};

FleetDayTimeline::FleetDayTimeline(QList<FleetDayTrip> trips,
                                   std::optional<qint64> highlightedVehicleID, double laneHeight,
                                   double segmentHeight, int maxLanes, QWidget *parent)
    : QWidget(parent), m_trips(std::move(trips)), m_highlightedVehicleID(highlightedVehicleID),
      m_laneHeight(laneHeight), m_segmentHeight(segmentHeight), m_maxLanes(std::max(1, maxLanes)),
      m_clock([] { return QDateTime::currentDateTime(); }) {
  auto *column = columnLayout(this, 4);
  auto *caption = new QLabel(QStringLiteral("HEUTE"), this);
  caption->setFont(AppTheme::NowBand::titleFont());
  caption->setStyleSheet(
      QStringLiteral("color: %1;").arg(AppTheme::styleSheetColor(AppTheme::Console::inkMuted())));
  column->addWidget(caption);
  m_summary = new QLabel(this);
  m_summary->setTextFormat(Qt::RichText);
  m_summary->setWordWrap(false);
  column->addWidget(m_summary);
  column->addSpacing(2);
  m_chart = new FleetDayTimelineChart(this);
  column->addWidget(m_chart);
  // Single-shot because each wait is computed afresh from the clock; a fixed 60-second interval
  // could drift away from the start of the minute.
  m_minuteTimer.setSingleShot(true);
  connect(&m_minuteTimer, &QTimer::timeout, this, [this] {
    refresh();
    scheduleNextMinute();
  });
  // Must come after the label and the chart are created, since refresh() uses both; it also sets
  // m_now before the first paint.
  refresh();
  scheduleNextMinute();
}

void FleetDayTimeline::setTrips(QList<FleetDayTrip> trips) {
  m_trips = std::move(trips);
  refresh();
}

void FleetDayTimeline::setUnknownText(std::optional<QString> text) {
  if (m_unknownText == text) return;
  m_unknownText = std::move(text);
  refresh();
}

void FleetDayTimeline::setHighlightedVehicleID(std::optional<qint64> vehicleID) {
  m_highlightedVehicleID = vehicleID;
  // A repaint is enough: the highlight changes neither the summary nor the number of lanes.
  m_chart->update();
}

void FleetDayTimeline::setClock(std::function<QDateTime()> clock) {
  m_clock = std::move(clock);
  refresh();
  // The pending wait was computed from the old clock; starting the timer again replaces it.
  scheduleNextMinute();
}

void FleetDayTimeline::scheduleNextMinute() {
  const QDateTime now = m_clock();
  const QTime time = now.time();
  // At 12:00:42.500 this gives 60000 - 42500 = 17500 ms; exactly on the minute it gives a full
  // 60000.
  const int msToNextMinute = 60000 - (time.second() * 1000 + time.msec());
  m_minuteTimer.start(std::max(1, msToNextMinute));
}

void FleetDayTimeline::refresh() {
  const QDateTime now = m_clock();
  // The minute's start is "now" for the summary and the chart alike.
  m_now = now.addMSecs(-(now.time().second() * 1000 + now.time().msec()));
  // The unknown text replaces the summary only; the chart goes on drawing the trips it has.
  const FleetDaySummary summary =
      m_unknownText ? FleetDaySummary{QString(), *m_unknownText} : fleetDaySummary(m_trips, m_now);
  // The label renders rich text, so inserted text is escaped or its markup characters would be
  // read as tags.
  const QString rest = QStringLiteral("<span style=\"font-size:12px; color:%1;\">%2</span>")
                           .arg(restColour().name(), summary.rest.toHtmlEscaped());
  if (summary.count.isEmpty()) {
    m_summary->setText(rest);
  } else {
    // Rich text collapses runs of spaces, so the double spaces around the dots become non-breaking
    // ones. The replacement comes last in order to reach the separators inside `rest` as well.
    m_summary->setText(
        QStringLiteral("<span style=\"font-size:15px; font-weight:500;\">%1</span>"
                       "<span style=\"font-size:12px; color:%2;\">  ·  </span>%3")
            .arg(summary.count.toHtmlEscaped(), restColour().name(), rest)
            .replace(QStringLiteral("  ·  "), QStringLiteral("&nbsp;&nbsp;·&nbsp;&nbsp;")));
  }
  m_summary->setFont(AppTheme::systemFont(12));
  // Gives assistive tools the plain wording instead of the markup.
  m_summary->setAccessibleName(summaryText());
  // The number of lanes may have changed and with it the size hint, which the layout asks for
  // again only after this call.
  m_chart->updateGeometry();
  m_chart->update();
}

QString FleetDayTimeline::summaryText() const {
  if (m_unknownText) return *m_unknownText;
  const FleetDaySummary summary = fleetDaySummary(m_trips, m_now);
  if (summary.count.isEmpty()) return summary.rest;
  return summary.count + QStringLiteral("  ·  ") + summary.rest;
}

// Worked out on each call from m_trips and m_now, so there is no cached result to invalidate when
// either changes.
QList<FleetDaySegment> FleetDayTimeline::segments() const {
  return fleetDaySegments(m_trips, m_now, m_maxLanes);
}

FleetDayWindow FleetDayTimeline::window() const {
  return fleetDayWindow(m_trips, m_now);
}

// `chartPoint` is in the chart's coordinates, not this widget's. The cast holds because the
// constructor makes m_chart a FleetDayTimelineChart.
std::optional<QString> FleetDayTimeline::labelAt(QPoint chartPoint) const {
  auto *chart = static_cast<FleetDayTimelineChart *>(m_chart);
  const FleetDayWindow w = window();
  const QList<FleetDaySegment> all = segments();
  // The bar drawn last lies on top.
  for (auto it = all.crbegin(); it != all.crend(); ++it)
    if (chart->barRect(*it, w).contains(chartPoint)) return it->trip.label;
  return std::nullopt;
}
