/*
 * Draws the usage card: period picker, summary, stacked kilometre bars per day, and an overlay for
 * labels and callout. The panel's state is the trips, their source, the period and the selected
 * date; a setter that changes it calls rebuild, which computes new figures and replaces the whole
 * card. Clicks on the chart reach eventFilter, which turns the position into a day and sets the
 * selection, leading to rebuild again. Chart, overlay and click handling share one rule: a day's
 * index in the figures is its place on the x axis.
 */
#include "dovid/dashboard/usagepanel.h"

#include "designkit/boxlayouts.h"
#include "designkit/console.h"
#include "designkit/knowncount.h"
#include "dovid/dashboard/dashboardpanels.h"
#include "dovid/dashboard/dashboardtheme.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QButtonGroup>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStackedBarSeries>
#include <cmath>

using namespace DashboardTheme;

// Drawn over the chart: the day's kilometre labels (week), the selected day's rule and
// callout, and the empty message. Lets the mouse through to the chart.
class UsageChartOverlay : public QWidget {
public:
  // Keeps its own copy of the figures, so it paints the same numbers the bars were built from. The
  // chart is just borrowed; it belongs to the view that is also this widget's parent.
  UsageChartOverlay(QChart *chart, DashboardUsageFigures figures, DashboardAnalysisPeriod period,
                    QWidget *parent)
      : QWidget(parent), m_chart(chart), m_figures(std::move(figures)), m_period(period) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

protected:
  // Chart positions are used directly as widget positions, so the overlay has to cover the chart
  // view exactly.
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QList<DashboardUsageDay> &days = m_figures.days();
    const QFont axis = textFont(11);
    if (m_period == DashboardAnalysisPeriod::week) {
      painter.setFont(axis);
      painter.setPen(mutedText().color());
      for (qsizetype i = 0; i < days.size(); ++i) {
        const qint64 total = days[i].businessKm + days[i].privateKm;
        // A day without kilometres has no bar and gets no label.
        if (total <= 0) continue;
        const QPointF top = m_chart->mapToPosition(QPointF(double(i), double(total)));
        const QString text = DashboardUsageFigures::kilometerText(total) + QStringLiteral(" km");
        // The box is 120 wide, centred on the bar, and ends 3 pixels above it. With a bar top at y
        // 50 and a font height of 14, it spans y 33 to 47.
        const QRectF box(top.x() - 60, top.y() - 3 - painter.fontMetrics().height(), 120,
                         painter.fontMetrics().height());
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignBottom, text);
      }
    }
    if (const auto day = m_figures.selectedDay()) {
      // The selected day is a copy of an entry in the list, and dates differ from day to day, so
      // the comparison finds exactly its index.
      const qsizetype index = days.indexOf(*day);
      const QRectF plot = m_chart->plotArea();
      const double x = m_chart->mapToPosition(QPointF(double(index), 0)).x();
      QColor rule = AppTheme::Colors::accent().color();
      rule.setAlphaF(0.25);
      painter.setPen(QPen(rule, 1));
      painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
      QFont calloutFont = textFont(12, QFont::DemiBold);
      painter.setFont(calloutFont);
      const QString text = m_figures.calloutText(*day);
      const QSizeF size(painter.fontMetrics().horizontalAdvance(text) + 16,
                        painter.fontMetrics().height() + 8);
      // Keeps the callout inside the overlay: at width 300, a callout of 180 centred on x 280
      // would start at 190 and is moved to 120. The inner max keeps the upper bound from going
      // below the lower one, which std::clamp does not allow, when the callout is wider than the
      // overlay.
      double left = std::clamp(x - size.width() / 2, 0.0, std::max(0.0, width() - size.width()));
      const QRectF box(QPointF(left, std::max(0.0, plot.top() - size.height() - 2)), size);
      QPainterPath path;
      // Half a pixel inwards puts the 1 pixel border on pixel centres, so it is drawn sharp and
      // not cut off at the edge.
      path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
      painter.fillPath(path, raisedSurface().color());
      painter.setPen(QPen(AppTheme::Colors::border().color(), 1));
      painter.drawPath(path);
      painter.setPen(AppTheme::Colors::textPrimary().color());
      painter.drawText(box, Qt::AlignCenter, text);
    }
    if (const auto message = m_figures.emptyMessage()) {
      painter.setFont(textFont(12));
      painter.setPen(mutedText().color());
      painter.drawText(m_chart->plotArea(), Qt::AlignCenter, *message);
    }
  }

private:
  QChart *m_chart;
  DashboardUsageFigures m_figures;
  DashboardAnalysisPeriod m_period;
};

namespace {

// About three round steps up to `top`.
double niceStep(double top) {
  const double raw = top / 3.0;
  const double magnitude = std::pow(10.0, std::floor(std::log10(std::max(raw, 1e-9))));
  for (double factor : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (raw <= factor * magnitude) return factor * magnitude;
  return 10.0 * magnitude;
}

QWidget *summaryItem(const QString &value, const QString &caption) {
  auto *item = new QWidget;
  auto *row = rowLayout(item, 5);
  row->addWidget(label(value, textFont(15, QFont::Medium), AppTheme::Colors::textPrimary()), 0,
                 Qt::AlignBaseline);
  row->addWidget(label(caption, textFont(12), mutedText()), 0, Qt::AlignBaseline);
  // Joins value and caption, so a screen reader can announce them as one item.
  item->setAccessibleName(value + QLatin1Char(' ') + caption);
  return item;
}

QWidget *legendItem(const QString &text, const ThemeColor &color) {
  auto *item = new QWidget;
  auto *row = rowLayout(item, 6);
  auto *square = new QLabel;
  square->setFixedSize(10, 10);
  square->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 2px;")
                            .arg(AppTheme::styleSheetColor(color.color())));
  row->addWidget(square);
  row->addWidget(label(text, textFont(12), mutedText()));
  return item;
}

} // namespace

DashboardUsagePanel::DashboardUsagePanel(const platform::DayClock &clock,
                                         std::function<void()> retry, QWidget *parent)
    : QWidget(parent), m_clock(clock), m_retry(std::move(retry)), m_layout(new QVBoxLayout(this)) {
  m_layout->setContentsMargins(0, 0, 0, 0);
  // Builds a first card before any trips have been set; m_layout must exist by then, which the
  // initialiser list sees to.
  rebuild();
}

// Computed from the current state at each call, so "today" comes from the clock at that moment.
DashboardUsageFigures DashboardUsagePanel::figures() const {
  return DashboardUsageFigures(m_trips, m_period, m_clock, m_selectedDate);
}

std::optional<QString> DashboardUsagePanel::calloutText() const {
  const DashboardUsageFigures current = figures();
  if (const auto day = current.selectedDay()) return current.calloutText(*day);
  return std::nullopt;
}

void DashboardUsagePanel::setTrips(QList<DashboardAnalysisTrip> trips,
                                   const DashboardSource &source) {
  // Skipping equal input avoids replacing the card for nothing. m_hasTrips lets the first call
  // through even if it brings an empty list and an unchanged source.
  if (m_hasTrips && trips == m_trips && source == m_source) return;
  m_hasTrips = true;
  m_trips = std::move(trips);
  m_source = source;
  // Without loaded trips there is no chart to carry a callout. With loaded trips the selection
  // survives new data.
  if (!m_source.isLoaded()) m_selectedDate.reset();
  rebuild();
}

void DashboardUsagePanel::setPeriod(DashboardAnalysisPeriod period) {
  if (period == m_period) return;
  m_period = period;
  m_selectedDate.reset(); // a callout never outlives its period
  rebuild();
}

void DashboardUsagePanel::setSelectedDate(std::optional<QDateTime> date) {
  m_selectedDate = std::move(date);
  rebuild();
}

// Watches the chart view for resizes and its viewport for mouse presses. Comparing with the
// current m_chartView ignores events from an older view that still awaits deletion.
bool DashboardUsagePanel::eventFilter(QObject *watched, QEvent *event) {
  if (m_chartView && watched == m_chartView && event->type() == QEvent::Resize && m_overlay)
    m_overlay->setGeometry(m_chartView->rect());
  if (m_chartView && watched == m_chartView->viewport() &&
      event->type() == QEvent::MouseButtonPress) {
    const auto *mouse = static_cast<QMouseEvent *>(event);
    QChart *chart = m_chartView->chart();
    // The plot area is given in chart coordinates, so the mouse position is first mapped from the
    // viewport into the scene, where the chart lies.
    const QPointF position = m_chartView->mapToScene(mouse->position().toPoint());
    if (!chart->plotArea().contains(position)) {
      setSelectedDate(std::nullopt);
      return false;
    }
    // Bars are centred on whole numbers, so rounding finds the nearest day: 2.4 gives day 2 and
    // 2.6 gives day 3.
    const double slot = chart->mapToValue(position).x();
    const DashboardUsageFigures current = figures();
    const qsizetype index = qsizetype(std::lround(slot));
    // The edges of the plot can round to -1 or to one past the last day; both clear the selection.
    // A hit is stored as twelve hours after the day's start, well away from either date boundary.
    if (index >= 0 && index < current.days().size())
      setSelectedDate(current.days()[index].date.addSecs(12 * 3600));
    else
      setSelectedDate(std::nullopt);
  }
  // The press has been handled but is passed on, so the chart still receives it. The watched view
  // may already be replaced here, yet it lives until its deferred deletion.
  return QWidget::eventFilter(watched, event);
}

void DashboardUsagePanel::rebuild() {
  const DashboardUsageFigures current = figures();
  if (m_card) {
    m_layout->removeWidget(m_card);
    m_card->hide();
    // The deletion must be deferred: rebuild can run from a mouse press on the chart view inside
    // this card. Hiding it at once keeps the old card from showing next to the new one.
    m_card->deleteLater();
    m_chartView = nullptr;
  }

  // The period picker of the card head.
  auto *picker = new QWidget;
  picker->setAccessibleName(QStringLiteral("Zeitraum"));
  auto *pickerRow = rowLayout(picker, 0);
  auto *group = new QButtonGroup(picker);
  QPointer<DashboardUsagePanel> self(this);
  for (DashboardAnalysisPeriod period : analysisperiod::allCases()) {
    auto *button = new QPushButton(analysisperiod::label(period));
    button->setCheckable(true);
    button->setChecked(period == m_period);
    button->setAccessibleName(QStringLiteral("Zeitraum ") + analysisperiod::label(period));
    button->setFont(textFont(12));
    group->addButton(button);
    // The change is queued so that the button finishes its click before rebuild discards the
    // picker it sits in. The pointer is tested again because the panel may be gone by then.
    connect(button, &QPushButton::clicked, this, [self, period] {
      if (self)
        QMetaObject::invokeMethod(
            self,
            [self, period] {
              if (self) self->setPeriod(period);
            },
            Qt::QueuedConnection);
    });
    pickerRow->addWidget(button);
  }

  auto *content = new QWidget;
  auto *column = columnLayout(content, 12, {16, 16, 16, 16});

  // Summary: one row when it fits, else two by two.
  const bool known = m_source.isLoaded();
  QList<std::pair<QString, QString>> items = current.summaryItems();
  // The captions stay, but the values are replaced, since zeros would look like real results while
  // the trips are not known.
  if (!known)
    for (auto &item : items)
      item.first = countText(std::nullopt);
  auto *summary = new QWidget;
  auto *grid = new QGridLayout(summary);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(22);
  grid->setVerticalSpacing(6);
  for (int i = 0; i < items.size(); ++i)
    grid->addWidget(summaryItem(items[i].first, items[i].second), 0, i, Qt::AlignLeft);
  // The empty column behind the last item takes the spare width and keeps the items together on
  // the left.
  grid->setColumnStretch(int(items.size()), 1);
  column->addWidget(summary);

  if (!known) {
    QPointer<DashboardUsagePanel> retrySelf(this);
    QWidget *state =
        dashboardSourceState(m_source, QStringLiteral("Fahrten nicht verfügbar"), [retrySelf] {
          if (retrySelf && retrySelf->m_retry) retrySelf->m_retry();
        });
    // In the chart's place and height, so the card keeps its shape.
    state->layout()->setContentsMargins(0, 8, 0, 0);
    state->setMinimumHeight(140 + 14);
    column->addWidget(state);
    // This branch builds no chart view, so the pointer to the old overlay has to go as well.
    m_overlay = nullptr;
    m_card = new ConsoleCard(QStringLiteral("NUTZUNG"), picker, content);
    m_card->setParent(this);
    m_layout->addWidget(m_card);
    return;
  }

  // Chart.
  auto *chart = new QChart;
  chart->legend()->hide();
  chart->setBackgroundVisible(false);
  // The top margin of 14 is added to the view's height of 140 + 14 further down; the two belong
  // together.
  chart->setMargins(QMargins(0, 14, 0, 0));
  chart->setBackgroundRoundness(0);
  auto *business = new QBarSet(QStringLiteral("Dienst"));
  auto *privateSet = new QBarSet(QStringLiteral("Privat"));
  business->setColor(AppTheme::Colors::accent().color());
  business->setBorderColor(AppTheme::Colors::accent().color());
  privateSet->setColor(slate().color());
  privateSet->setBorderColor(slate().color());
  QStringList categories;
  const QList<QDateTime> axisDates = current.axisDates();
  // Bars and categories are filled in step, one entry per day, so that index and axis position
  // agree. Unlabelled days get as many zero-width spaces as their position: index 3 gets four.
  for (qsizetype i = 0; i < current.days().size(); ++i) {
    const DashboardUsageDay &day = current.days()[i];
    *business << double(day.businessKm);
    *privateSet << double(day.privateKm);
    // Category names must differ; unlabelled days get invisible distinct names.
    categories << (axisDates.contains(day.date) ? current.axisLabel(day.date)
                                                : QString(int(i + 1), QChar(0x200B)));
  }
  auto *series = new QStackedBarSeries;
  series->append(business);
  series->append(privateSet);
  series->setBarWidth(0.4);
  // The series must be in the chart, and the axis added to it, before the axis can be attached.
  chart->addSeries(series);

  auto *xAxis = new QBarCategoryAxis;
  xAxis->append(categories);
  xAxis->setGridLineVisible(false);
  xAxis->setLineVisible(false);
  xAxis->setLabelsFont(textFont(11));
  xAxis->setLabelsColor(mutedText().color());
  chart->addAxis(xAxis, Qt::AlignBottom);
  series->attachAxis(xAxis);

  // A quarter of headroom leaves space for the labels above the bars: a best day of 100 km gives a
  // top of 125. The minimum of 1 keeps the axis from having an empty range when there are no
  // kilometres.
  const double top = double(std::max<qint64>(current.maxDailyKilometers(), 1)) * 1.25;
  auto *yAxis = new QCategoryAxis;
  yAxis->setRange(0, top);
  // Puts the text at the value itself instead of in the middle between two values.
  yAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  yAxis->setLabelsFont(textFont(11));
  yAxis->setLabelsColor(mutedText().color());
  yAxis->setLineVisible(false);
  QColor grid60 = softLine().color();
  grid60.setAlphaF(0.6);
  yAxis->setGridLineColor(grid60);
  // Zero gets its grid line with an invisible label.
  yAxis->append(QStringLiteral("\u200B"), 0);
  const double step = niceStep(top);
  // Values have to be appended in rising order. As the step is at least a third of `top`, at most
  // three labels result; for 125 they are 50 and 100. The small tolerance keeps a last step that
  // rounding pushes just past `top`.
  for (double value = step; value <= top + 1e-9; value += step)
    yAxis->append(DashboardUsageFigures::kilometerText(qint64(std::llround(value))) +
                      QStringLiteral(" km"),
                  value);
  chart->addAxis(yAxis, Qt::AlignRight);
  series->attachAxis(yAxis);

  // The view takes ownership of the chart, so both go when the card is deleted.
  m_chartView = new QChartView(chart);
  m_chartView->setRenderHint(QPainter::Antialiasing);
  m_chartView->setFixedHeight(140 + 14);
  m_chartView->setStyleSheet(QStringLiteral("background: transparent"));
  m_chartView->setAccessibleName(QStringLiteral("Kilometer pro Tag"));
  m_chartView->viewport()->setAccessibleName(QStringLiteral("Kilometer pro Tag"));
  // Mouse presses arrive at the viewport, not at the view itself, which is why both get the
  // filter.
  m_chartView->viewport()->installEventFilter(this);
  m_overlay = new UsageChartOverlay(chart, current, m_period, m_chartView);
  // Sets the initial size; from here on the filter follows the view's resizes.
  m_overlay->setGeometry(m_chartView->rect());
  m_chartView->installEventFilter(this);
  column->addWidget(m_chartView);

  auto *legend = new QWidget;
  auto *legendRow = rowLayout(legend, 16);
  legendRow->addWidget(legendItem(QStringLiteral("Dienstfahrten"), AppTheme::Colors::accent()));
  legendRow->addWidget(legendItem(QStringLiteral("Privatfahrten"), slate()));
  legendRow->addStretch(1);
  column->addWidget(legend);

  m_card = new ConsoleCard(QStringLiteral("NUTZUNG"), picker, content);
  m_card->setParent(this);
  m_layout->addWidget(m_card);
}
