/*
 * Sorts the cost points once and builds a card from them: a header with the total, then either a
 * placeholder or a chart. The index in the sorted list ties the chart together, as it is the x
 * value of line and markers, the position of the date labels and the key by which the overlay
 * finds each point's text. Without data m_chart stays null, and the accessors test for that before
 * they touch the chart. The card's background is painted by the widget itself and shows through
 * the transparent chart.
 */
#include "designkit/costchart.h"

#include "designkit/apptheme.h"
#include "designkit/borderrule.h"
#include "designkit/boxlayouts.h"
#include "designkit/designtext.h"
#include "designkit/painting.h"
#include "designkit/palettecolor.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// A tidy step for about four gridlines up to `maximum`.
double niceStep(double maximum) {
  // Zero or less has no usable logarithm, so the step falls back to 1.
  if (maximum <= 0) return 1;
  const double raw = maximum / 4.0;
  // The power of ten at or below the raw step. A maximum of 730 gives raw 182.5 and magnitude 100;
  // factor 1 is too small, factor 2 fits, so the step is 200.
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  for (double factor : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (raw <= factor * magnitude) return factor * magnitude;
  // Reached when rounding in log10 or pow leaves the raw step just above ten magnitudes.
  return 10 * magnitude;
}

QString dayMonth(const QDate &date) {
  const QLocale locale;
  // Two-digit day and month in the locale's order and separators.
  QString format = locale.dateFormat(QLocale::ShortFormat);
  // Cuts the year together with the separators next to it, so "dd.MM.yy" becomes "dd.MM" and
  // "M/d/yy" becomes "M/d", which the next two steps widen to "MM/dd".
  format.remove(QRegularExpression(QStringLiteral("[^dM]*y+[^dM]*")));
  format.replace(QRegularExpression(QStringLiteral("d+")), QStringLiteral("dd"));
  format.replace(QRegularExpression(QStringLiteral("M+")), QStringLiteral("MM"));
  return locale.toString(date, format);
}

// The chart view that draws each point's label above it.
class AnnotatedChartView : public QChartView {
public:
  // The view holds its own copy of the points. The series belongs to the chart and serves here
  // only to map values to positions.
  AnnotatedChartView(QChart *chart, QScatterSeries *series, QList<TELMOKARServiceCostPoint> points)
      : QChartView(chart), m_series(series), m_points(std::move(points)) {}

protected:
  void drawForeground(QPainter *painter, const QRectF &rect) override {
    QChartView::drawForeground(painter, rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QFont typeFont = AppTheme::systemFont(10, QFont::DemiBold);
    const QFont amountFont = AppTheme::systemFont(9);
    const QFontMetricsF typeMetrics(typeFont);
    const QFontMetricsF amountMetrics(amountFont);
    for (qsizetype i = 0; i < m_points.size(); ++i) {
      // Uses the list index as x, just as the series were filled, so m_points must have the same
      // order as the series.
      const QPointF anchor = chart()->mapToPosition(QPointF(i, m_points.at(i).amount), m_series);
      const QString type = m_points.at(i).serviceType;
      const QString amount = telmokarEuroText(m_points.at(i).amount, 0);
      const double width =
          std::max(typeMetrics.horizontalAdvance(type), amountMetrics.horizontalAdvance(amount)) +
          14;
      // The 8 is 4 px above the type and 4 px below the amount, and the 2 is the gap between the
      // lines. The two text rectangles below repeat these offsets, so change them together.
      const double height = typeMetrics.height() + 2 + amountMetrics.height() + 8;
      QRectF box(anchor.x() - width / 2, anchor.y() - 7 - height, width, height);
      // Keep the label inside the plot when a point sits at an edge.
      const QRectF area = chart()->plotArea().adjusted(-30, -40, 30, 0);
      // The inner max keeps the upper bound from falling under the lower one, which std::clamp
      // does not allow. With an area from 20 to 120 and a label 130 wide, both bounds are 20 and
      // the label starts at the left edge.
      box.moveLeft(
          std::clamp(box.left(), area.left(), std::max(area.left(), area.right() - width)));
      const QPainterPath shape = DesignPaint::roundedRect(box, 6);
      painter->fillPath(shape, AppTheme::Colors::surface().color());
      DesignPaint::strokeCentered(*painter, shape, AppTheme::Colors::separator().color(), 1);
      painter->setFont(typeFont);
      painter->setPen(AppTheme::Colors::textPrimary().color());
      painter->drawText(QRectF(box.left(), box.top() + 4, width, typeMetrics.height()),
                        Qt::AlignCenter, type);
      painter->setFont(amountFont);
      painter->setPen(AppTheme::Colors::secondary().color());
      painter->drawText(QRectF(box.left(), box.top() + 4 + typeMetrics.height() + 2, width,
                               amountMetrics.height()),
                        Qt::AlignCenter, amount);
    }
    painter->restore();
  }

private:
  QScatterSeries *m_series;
  QList<TELMOKARServiceCostPoint> m_points;
};

// Builds the placeholder without a parent; adding it to the card's layout hands it over. The
// stretches above and below centre the content in the fixed height.
QWidget *emptyState() {
  auto *box = new QWidget;
  box->setFixedHeight(190);
  auto *column = new QVBoxLayout(box);
  column->setSpacing(8);
  column->addStretch(1);
  struct Symbol : QWidget {
    void paintEvent(QPaintEvent *) override {
      QPainter painter(this);
      DesignPaint::drawSymbol(painter, rect(), QStringLiteral("chart.xyaxis.line"),
                              AppTheme::Colors::secondary().color(), 30);
    }
  };
  auto *icon = new Symbol;
  icon->setFixedSize(32, 32);
  column->addWidget(icon, 0, Qt::AlignHCenter);
  auto *title = new DesignText(QStringLiteral("Keine Servicekosten"),
                               AppTheme::textStyle(TextStyle::title3, QFont::Bold),
                               AppTheme::Colors::textPrimary());
  column->addWidget(title, 0, Qt::AlignHCenter);
  auto *description =
      new DesignText(QStringLiteral("Für dieses Fahrzeug sind keine Servicekosten erfasst."),
                     AppTheme::textStyle(TextStyle::body), AppTheme::Colors::secondary());
  description->setLineLimit(0);
  description->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  column->addWidget(description, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return box;
}

} // namespace

// Sorts its own copy, so the caller's list keeps its order. Ids compare as strings, which puts
// "10" before "9", and points equal in both date and id stay in input order.
QList<TELMOKARServiceCostPoint> telmokarCostChartOrder(QList<TELMOKARServiceCostPoint> values) {
  std::stable_sort(values.begin(), values.end(), [](const auto &a, const auto &b) {
    if (a.date != b.date) return a.date < b.date;
    return a.id < b.id;
  });
  return values;
}

// Any negative digit count means two digits, so with the default argument a German locale shows
// 1234.5 as 1.234,50 €.
QString telmokarEuroText(double amount, int fractionDigits) {
  return QLocale().toCurrencyString(amount, QStringLiteral("€"),
                                    fractionDigits < 0 ? 2 : fractionDigits);
}

// The argument is moved from in the initializer list, so the body must read m_values instead. The
// chart is built only here; new data needs a new widget.
TELMOKARCostChart::TELMOKARCostChart(QList<TELMOKARServiceCostPoint> values, QWidget *parent)
    : QWidget(parent), m_values(telmokarCostChartOrder(std::move(values))) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto *column = columnLayout(this, 14, {16, 16, 16, 16});

  auto *header = new QHBoxLayout;
  auto *titles = new QVBoxLayout;
  titles->setSpacing(3);
  titles->addWidget(new DesignText(QStringLiteral("Servicekosten · Verlauf"),
                                   AppTheme::systemFont(15, QFont::DemiBold),
                                   AppTheme::Colors::textPrimary()));
  titles->addWidget(
      new DesignText(QStringLiteral("Kostenverlauf nach erfassten Serviceereignissen"),
                     AppTheme::systemFont(11), AppTheme::Colors::secondary()));
  header->addLayout(titles, 1);
  auto *totals = new QVBoxLayout;
  totals->setSpacing(2);
  auto *gesamt = new DesignText(QStringLiteral("Gesamt"), AppTheme::systemFont(10),
                                AppTheme::Colors::secondary());
  gesamt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  totals->addWidget(gesamt, 0, Qt::AlignRight);
  auto *total = new DesignText(totalText(), AppTheme::systemFont(17, QFont::DemiBold),
                               AppTheme::Colors::textPrimary());
  // Keeps the amount from being truncated in a narrow card; the titles, which have the stretch,
  // give way instead.
  total->setKeepsIdealWidth(true);
  totals->addWidget(total, 0, Qt::AlignRight);
  header->addLayout(totals);
  column->addLayout(header);

  column->addWidget(filledRule(AppTheme::Colors::separator().color()));

  // Returning here leaves m_chart null, which is what showsEmptyState() reports.
  if (m_values.isEmpty()) {
    column->addWidget(emptyState());
    return;
  }
  const QColor orange = AppTheme::Colors::orange().color();
  auto *chart = new QChart;
  chart->legend()->hide();
  chart->setBackgroundVisible(false);
  chart->setPlotAreaBackgroundVisible(false);
  // The top margin makes room for the labels that drawForeground places above the points, since a
  // point near the top of the plot has its label outside the plot area.
  chart->setMargins(QMargins(0, 48, 8, 0));
  chart->setBackgroundRoundness(0);
  auto *line = new QLineSeries;
  line->setName(QStringLiteral("Servicekosten"));
  line->setPen(QPen(orange, 2));
  auto *points = new QScatterSeries;
  points->setMarkerSize(8);
  points->setColor(orange);
  points->setBorderColor(orange);
  // Starting at 0 means that amounts of zero or less leave the maximum at 0; the step is then 1
  // and the axis runs from 0 to 1.
  double maximum = 0;
  for (qsizetype i = 0; i < m_values.size(); ++i) {
    line->append(i, m_values.at(i).amount);
    points->append(i, m_values.at(i).amount);
    maximum = std::max(maximum, m_values.at(i).amount);
  }
  // The line must be added first: chartPoints() takes the first series and expects a QLineSeries.
  chart->addSeries(line);
  chart->addSeries(points);

  const QColor grid = AppTheme::Colors::separator().color();
  const QColor labels = AppTheme::Colors::secondary().color();
  auto *xAxis = new QCategoryAxis;
  xAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  // A category axis needs unique labels, yet two events can share a date. Each label gets as many
  // zero-width spaces as its index, so "03.05" at index 0 and at index 1 look alike but differ.
  // horizontalLabels() strips them again.
  for (qsizetype i = 0; i < m_values.size(); ++i)
    xAxis->append(dayMonth(m_values.at(i).date) + QString(i, QChar(0x200B)), i);
  // A single point gets the range -1 to 1, which centres it and avoids a range of zero width.
  // Three points get -0.35 to 2.35, so the outer markers stay off the edges.
  const double pad = m_values.size() == 1 ? 1 : 0.35;
  xAxis->setRange(-pad, m_values.size() - 1 + pad);
  auto *yAxis = new QCategoryAxis;
  yAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  const double step = niceStep(maximum);
  // Rounds up to a whole number of steps: 730 with step 200 gives 4 * 200 = 800. The outer max
  // keeps at least one step when the maximum is 0.
  const double top = std::max(step, std::ceil(maximum / step) * step);
  // The half step of tolerance keeps the gridline at the top even if repeated addition ends
  // slightly above it.
  for (double value = 0; value <= top + step / 2; value += step)
    yAxis->append(telmokarEuroText(value, 0), value);
  yAxis->setRange(0, top);
  for (QCategoryAxis *axis : {xAxis, yAxis}) {
    axis->setGridLineColor(grid);
    axis->setLinePenColor(grid);
    axis->setLabelsColor(labels);
    axis->setLabelsFont(AppTheme::systemFont(10));
    axis->setGridLineVisible(true);
  }
  // Both axes must belong to the chart before a series can be attached to them.
  chart->addAxis(xAxis, Qt::AlignBottom);
  chart->addAxis(yAxis, Qt::AlignLeft);
  // Line and markers share both axes; otherwise they would be scaled apart, and so would the
  // labels, which are mapped through the scatter series.
  for (QAbstractSeries *series : chart->series()) {
    series->attachAxis(xAxis);
    series->attachAxis(yAxis);
  }
  m_chart = new AnnotatedChartView(chart, points, m_values);
  m_chart->setRenderHint(QPainter::Antialiasing);
  m_chart->setStyleSheet(QStringLiteral("background: transparent"));
  m_chart->setFrameShape(QFrame::NoFrame);
  m_chart->setFixedHeight(210);
  chart->setParent(m_chart);
  column->addWidget(m_chart);
}

// Adds the unrounded amounts and rounds only for display, so the total can differ from the sum of
// the point labels, which show whole euros: twice 10.40 reads 10 € at each point but 20.80 € in
// total.
QString TELMOKARCostChart::totalText() const {
  double total = 0;
  for (const TELMOKARServiceCostPoint &point : m_values)
    total += point.amount;
  return telmokarEuroText(total);
}

QList<QPointF> TELMOKARCostChart::chartPoints() const {
  if (!m_chart) return {};
  const auto *series = qobject_cast<QLineSeries *>(m_chart->chart()->series().constFirst());
  return series ? series->points() : QList<QPointF>();
}

QStringList TELMOKARCostChart::horizontalLabels() const {
  if (!m_chart) return {};
  const auto axes = m_chart->chart()->axes(Qt::Horizontal);
  auto *axis = axes.isEmpty() ? nullptr : qobject_cast<QCategoryAxis *>(axes.constFirst());
  if (!axis) return {};
  QStringList labels;
  // Iterates by value because remove() changes the string in place.
  for (QString label : axis->categoriesLabels())
    labels.append(label.remove(QChar(0x200B)));
  return labels;
}

void TELMOKARCostChart::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Half a pixel of inset lets a 1 px outline centred on the path fall on whole pixels inside the
  // widget.
  const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const QPainterPath shape = DesignPaint::roundedRect(area, 12);
  painter.fillPath(shape, AppTheme::Colors::surface().color());
  DesignPaint::strokeCentered(painter, shape, AppTheme::Colors::separator().color(), 1);
}
