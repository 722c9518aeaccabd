/*
 * Draws the bar at the top of a page: logo, title, subtitle and counted summary on the left;
 * action widgets, search, bell and refresh above a status line on the right. The header stores the
 * latest controls and refresh values and hands parts of them to its child widgets, while the bell
 * and refresh callbacks look up the stored value when they run. Summary items become coloured text
 * runs before they are drawn. The status line builds one list of pieces that measuring, painting,
 * tooltips and accessible text share, and a timer repaints it as the minute changes.
 */
#include "designkit/pageheader.h"

#include "designkit/accessibility.h"
#include "designkit/boxlayouts.h"
#include "designkit/designtext.h"
#include "designkit/knowncount.h"
#include "designkit/painting.h"
#include "designkit/windownotifications.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

using DesignPaint::withOpacity;

namespace {

// Measuring and painting both take their font from here; a semibold run measured in the regular
// weight would let the next run overlap it.
QFont runFont(const QFont &base, bool semibold) {
  QFont font = base;
  if (semibold) font.setWeight(QFont::DemiBold);
  return font;
}

// Draws the runs of the summary line on one line.
class SummaryLine : public QWidget {
public:
  SummaryLine() {
    // Read from the current runs when asked, so setRuns need not announce a new text. simplified()
    // turns the double spaces around the separator into single ones.
    DesignAccessibility::setShownText(this, [this] {
      QString text;
      for (const TelmokarHeaderRun &run : m_runs)
        text += run.text;
      return text.simplified();
    });
  }
  void setRuns(QList<TelmokarHeaderRun> runs) {
    m_runs = std::move(runs);
    // The size hint is computed from the runs, so the layout must ask for it again as well as
    // repaint.
    updateGeometry();
    update();
  }
  QSize sizeHint() const override {
    // Sums the runs in their own weights, rounds up and adds one pixel, so fractional advances do
    // not cut the last glyph: 120.3 becomes 122.
    double width = 0;
    for (const TelmokarHeaderRun &run : m_runs)
      width += QFontMetricsF(runFont(AppTheme::Header::subtitleFont(), run.semibold))
                   .horizontalAdvance(run.text);
    return QSize(
        static_cast<int>(std::ceil(width)) + 1,
        static_cast<int>(std::ceil(QFontMetricsF(AppTheme::Header::subtitleFont()).height())));
  }
  // Lets the layout squeeze the line far below its text width; what does not fit is cut off at the
  // right edge, without an ellipsis.
  QSize minimumSizeHint() const override { return QSize(40, sizeHint().height()); }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    double x = 0;
    for (const TelmokarHeaderRun &run : m_runs) {
      const QFont font = runFont(AppTheme::Header::subtitleFont(), run.semibold);
      const double advance = QFontMetricsF(font).horizontalAdvance(run.text);
      painter.setFont(font);
      painter.setPen(run.color);
      // The rectangle is 2 wider than the advance, as drawText clips to it; x still moves by the
      // bare advance, so the slack adds no gap between runs.
      painter.drawText(QRectF(x, 0, advance + 2, height()), Qt::AlignLeft | Qt::AlignVCenter,
                       run.text);
      x += advance;
    }
  }

private:
  QList<TelmokarHeaderRun> m_runs;
};

} // namespace

QList<TelmokarHeaderRun> telmokarHeaderSummaryRuns(const QList<TelmokarHeaderSummaryItem> &items) {
  QList<TelmokarHeaderRun> runs;
  for (qsizetype i = 0; i < items.size(); ++i) {
    const TelmokarHeaderSummaryItem &item = items.at(i);
    // Put before every item but the first, so the line neither starts nor ends with a separator.
    if (i > 0)
      runs.append({QStringLiteral("  ·  "), false, AppTheme::Colors::textTertiary().color()});
    // An unknown count ignores both `count` and `status`: the placeholder is drawn in the
    // secondary colour and the noun is the plural.
    if (!item.known) {
      runs.append({countText(std::nullopt), true, AppTheme::Colors::textSecondary().color()});
      runs.append(
          {QStringLiteral(" ") + item.plural, false, AppTheme::Colors::textSecondary().color()});
      continue;
    }
    // A status colours the count only from 1 on: 0 with a critical status stays in the primary
    // text colour, since there is nothing to point out.
    const QColor countColor = item.status && item.count >= 1
                                  ? telmokarStatusColor(*item.status).color()
                                  : AppTheme::Colors::textPrimary().color();
    runs.append({countText(item.count), true, countColor});
    // Only exactly 1 takes the singular; 0 reads like 2, with the plural.
    runs.append({QStringLiteral(" ") + (item.count == 1 ? item.singular : item.plural), false,
                 AppTheme::Colors::textSecondary().color()});
  }
  return runs;
}

void postShowCurrentReminder(const QWidget *sender) {
  WindowNotifications::instance().post(sender, notifications::kShowCurrentReminder);
}

TelmokarLogo::TelmokarLogo(int size, QWidget *parent) : QWidget(parent) {
  setFixedSize(size, size);
  setAccessibleName(QStringLiteral("TELMOKAR"));
}

void TelmokarLogo::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QSvgRenderer renderer(QStringLiteral(":/images/telmokar-logo.svg"));
  QSizeF size = renderer.defaultSize();
  // Scales the logo's own size to the largest that fits, and the rectangle below centres it: a 200
  // × 100 drawing in a 40 square becomes 40 × 20 with 10 free above and below.
  size.scale(QSizeF(rect().size()), Qt::KeepAspectRatio);
  renderer.render(
      &painter,
      QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

TelmokarHeaderBellButton::TelmokarHeaderBellButton(int count, TelmokarStatus status,
                                                   std::function<void()> action, QWidget *parent)
    : HoverButton(parent), m_count(count), m_status(status), m_action(std::move(action)) {
  // 30 × 30 for the bell and room for the badge that sticks out at the top-trailing corner.
  setFixedSize(36, 36);
  // Makes Qt repaint when the pointer enters or leaves, which the hover-dependent fill and outline
  // in paintEvent rely on.
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(QStringLiteral("Benachrichtigungen"));
  // Count, problem and action are checked at the click, so the setters take effect without
  // reconnecting. The button stays enabled at 0 and simply does nothing; an empty action is
  // skipped because calling an empty std::function throws.
  connect(this, &QAbstractButton::clicked, this, [this] {
    if ((m_count > 0 || m_problem) && m_action) m_action();
  });
  sync();
}

void TelmokarHeaderBellButton::setCount(int count) {
  m_count = count;
  sync();
}

void TelmokarHeaderBellButton::setStatus(TelmokarStatus status) {
  // The status only colours the badge; tooltip and description do not depend on it, so a repaint
  // is enough.
  m_status = status;
  update();
}

void TelmokarHeaderBellButton::setAction(std::function<void()> action) {
  m_action = std::move(action);
}

void TelmokarHeaderBellButton::setProblem(std::optional<QString> problem) {
  // The count is kept while a problem is shown, so passing nothing brings back the count's badge
  // and texts.
  m_problem = std::move(problem);
  sync();
}

void TelmokarHeaderBellButton::setFilledWhileCounting(bool filled) {
  m_filledWhileCounting = filled;
  update();
}

QString TelmokarHeaderBellButton::symbolName() const {
  // Both conditions must hold for the filled symbol: with filling on, 0 gives "bell" and 1 gives
  // "bell.fill".
  return m_filledWhileCounting && m_count >= 1 ? QStringLiteral("bell.fill")
                                               : QStringLiteral("bell");
}

QString TelmokarHeaderBellButton::badgeText() const {
  // The problem comes first, so a failed load shows "!" even at count 0 or 12.
  if (m_problem) return QStringLiteral("!");
  if (m_count < 1) return {};
  return m_count < 10 ? QString::number(m_count) : QStringLiteral("9+");
}

// Gives the full number where the badge stops at "9+": 12 reads "12 offene Meldungen". Zero and
// negative counts share the text for none.
QString TelmokarHeaderBellButton::toolTipText(int count) {
  if (count <= 0) return QStringLiteral("Keine aktiven Erinnerungen");
  if (count == 1) return QStringLiteral("1 offene Meldung");
  return QString::number(count) + QStringLiteral(" offene Meldungen");
}

// Brings tooltip and accessible description in line with the state; anything that changes the
// count or the problem must end here. A problem's text replaces both count texts.
void TelmokarHeaderBellButton::sync() {
  if (m_problem) {
    setToolTip(*m_problem);
    setAccessibleDescription(*m_problem);
    update();
    return;
  }
  setToolTip(toolTipText(m_count));
  setAccessibleDescription(m_count > 0 ? QString::number(m_count) : QStringLiteral("keine"));
  update();
}

void TelmokarHeaderBellButton::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor primary = AppTheme::Colors::textPrimary().color();
  // Leaves 5.5 above and 6.5 to the right inside the 36 × 36 widget for the badge. The half-pixel
  // offset lets a 1-wide outline centred on the edge fill whole pixels.
  const QRectF square(0.5, 5.5, 29, 29);
  const QPainterPath shape = DesignPaint::roundedRect(square, 9);
  painter.fillPath(shape, withOpacity(primary, isHovering() ? 0.085 : 0.045));
  DesignPaint::strokeCentered(painter, shape, withOpacity(primary, isHovering() ? 0.12 : 0.065), 1);
  DesignPaint::drawSymbol(painter, square, symbolName(), primary, DesignPaint::symbolSize(14));
  // Drawn before the badge, so the badge lies on top of the ring where they meet.
  if (hasFocus()) DesignAccessibility::drawFocusRing(painter, square, 9);
  const QString badge = badgeText();
  if (badge.isEmpty()) return;
  QFont font = AppTheme::systemFont(9, QFont::Bold);
  const QFontMetricsF metrics(font);
  // At least as wide as it is high, so a single digit gets a circle: an advance of 6 gives 13,
  // raised to 15, while an advance of 11 gives 18.
  const double w = std::max(15.0, metrics.horizontalAdvance(badge) + 7);
  // The right edge is fixed at 34.5 and the top at 0.5, so a wider badge grows to the left and
  // stays inside the widget.
  const QRectF pill(square.right() + 5 - w, square.top() - 5, w, 15);
  painter.fillPath(DesignPaint::capsule(pill),
                   telmokarStatusColor(m_problem ? TelmokarStatus::critical : m_status).color());
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(pill, Qt::AlignCenter, badge);
}

TelmokarHeaderStatusLine::TelmokarHeaderStatusLine(QWidget *parent)
    : QWidget(parent), m_clock([] { return QDateTime::currentDateTime(); }) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // Reports the variant that fits the current width, so the accessible text matches what is drawn.
  DesignAccessibility::setShownText(this, [this] { return variantText(isCompact()); });
  // Fires once and is set anew from the current time after each tick, so delays do not add up as
  // they would with a repeating 60-second timer.
  m_minuteTimer.setSingleShot(true);
  connect(&m_minuteTimer, &QTimer::timeout, this, [this] {
    update();
    scheduleMinuteTick();
  });
  scheduleMinuteTick();
}

void TelmokarHeaderStatusLine::scheduleMinuteTick() {
  const QTime now = QTime::currentTime();
  // Aims 50 ms past the next full minute, so the repaint reads the new time: at 12:34:20.300 it
  // waits 40000 - 300 + 50 = 39750 ms. The shortest wait, at second 59 and 999 ms, is 51 ms, so
  // the interval is always positive.
  m_minuteTimer.start((60 - now.second()) * 1000 - now.msec() + 50);
}

void TelmokarHeaderStatusLine::setWeather(std::optional<FleetHeaderWeather> weather) {
  m_weather = std::move(weather);
  // Each weather piece changes the widths behind both size hints, so the layout has to be told.
  updateGeometry();
  update();
}

void TelmokarHeaderStatusLine::setConnected(bool connected) {
  m_connected = connected;
  updateGeometry();
  update();
}

void TelmokarHeaderStatusLine::setConnectionKnown(bool known) {
  m_connectionKnown = known;
  updateGeometry();
  update();
}

// The clock is called without a check each time the pieces are built, so it must not be empty. It
// sets only the time shown; the minute timer keeps following the system time.
void TelmokarHeaderStatusLine::setClock(std::function<QDateTime()> clock) {
  m_clock = std::move(clock);
  update();
}

// The pieces from left to right, built afresh on each call. Compact differs in two ways only: the
// short date and no place name. Separators are text pieces of their own, without a tooltip.
QList<TelmokarHeaderStatusLine::Piece> TelmokarHeaderStatusLine::pieces(bool compact) const {
  const QFont meta = AppTheme::Header::metaFont();
  const QColor muted = AppTheme::Colors::textSecondary().color();
  const QColor tertiary = AppTheme::Colors::textTertiary().color();
  const QDateTime now = m_clock();
  QList<Piece> result;
  result.append({Piece::Kind::text,
                 (compact ? fleetShortDateText(now) : fleetLongDateText(now)) +
                     QStringLiteral(" · ") + fleetTimeText(now),
                 meta,
                 muted,
                 {}});
  if (m_weather) {
    const QString tip = m_weather->placeName.value_or(QStringLiteral("Wetter"));
    result.append({Piece::Kind::text, QStringLiteral("·"), meta, tertiary, {}});
    // The spinner stands only for a first load: while a temperature is known, a reload keeps
    // showing it. With neither temperature nor loading, "—°" is shown.
    if (!m_weather->temperature && m_weather->isLoading) {
      result.append({Piece::Kind::spinner, {}, meta, muted, tip});
    } else {
      // For this kind the text field holds the symbol's name, not words to show; variantText
      // leaves it out by its kind.
      result.append({Piece::Kind::symbol, m_weather->symbolName,
                     AppTheme::systemFont(11, QFont::Medium), m_weather->primaryColor.color(),
                     tip});
      result.append({Piece::Kind::text,
                     m_weather->temperature
                         ? QString::number(*m_weather->temperature) + QStringLiteral("°")
                         : QStringLiteral("—°"),
                     meta, muted, tip});
      if (!compact && m_weather->placeName && !m_weather->placeName->isEmpty())
        result.append({Piece::Kind::text, *m_weather->placeName, meta, muted, tip});
    }
  }
  result.append({Piece::Kind::text, QStringLiteral("·"), meta, tertiary, {}});
  const QString serverTip = serverToolTip();
  // Checked before m_connected, whose value means nothing until the state is known; otherwise the
  // line would claim a lost server before an answer came.
  if (!m_connectionKnown) {
    result.append({Piece::Kind::dot, {}, meta, tertiary, serverTip});
    result.append(
        {Piece::Kind::text, QStringLiteral("Verbindung wird geprüft …"), meta, muted, serverTip});
    return result;
  }
  const QColor stateColor =
      telmokarStatusColor(m_connected ? TelmokarStatus::okay : TelmokarStatus::critical).color();
  // When connected, only the dot carries the state colour; when not, the words take it too and
  // turn semibold.
  result.append({Piece::Kind::dot, {}, meta, stateColor, serverTip});
  if (m_connected)
    result.append({Piece::Kind::text, QStringLiteral("Online"), meta, muted, serverTip});
  else
    result.append({Piece::Kind::text, QStringLiteral("Server nicht erreichbar"),
                   runFont(meta, true), stateColor, serverTip});
  return result;
}

QString TelmokarHeaderStatusLine::serverToolTip() const {
  // Follows the same order as pieces(), so tooltip and drawn state agree.
  if (!m_connectionKnown) return QStringLiteral("Noch keine Antwort vom TELMOKAR-Server");
  return m_connected ? QStringLiteral("Verbunden mit dem TELMOKAR-Server")
                     : QStringLiteral("Verbindung zum TELMOKAR-Server getrennt");
}

namespace {
// Takes the kind as an int because Piece is private to the class and cannot be named here. The
// numbers must follow the order of Piece::Kind: text is 0 and lands in the default, dot 1, symbol
// 2, spinner 3. Reordering the enum without this switch gives wrong widths.
double pieceWidth(const QFont &font, int kind, const QString &text) {
  switch (kind) {
  case 1: // dot
    return 6;
  case 2: // symbol
    return DesignPaint::symbolSize(11) + 1;
  case 3: // spinner
    return 12;
  default:
    return QFontMetricsF(font).horizontalAdvance(text);
  }
}
} // namespace

double TelmokarHeaderStatusLine::idealWidth(bool compact) const {
  const QList<Piece> list = pieces(compact);
  double width = 0;
  for (const Piece &piece : list)
    width += pieceWidth(piece.font, static_cast<int>(piece.kind), piece.text);
  // A gap of 6 between neighbours, none at the ends: date, separator, dot and state are four
  // pieces with 18 of gaps. The list is never empty, as date and state are always added.
  return width + 6 * (list.size() - 1);
}

QString TelmokarHeaderStatusLine::variantText(bool compact) const {
  QStringList texts;
  for (const Piece &piece : pieces(compact))
    if (piece.kind == Piece::Kind::text) texts.append(piece.text);
  return texts.join(QLatin1Char(' '));
}

bool TelmokarHeaderStatusLine::isCompact() const {
  // Always measures the detailed variant, so the answer depends on the widget's width alone and
  // cannot flip back and forth. Half a pixel of overflow is tolerated: at width 300, 300.4 stays
  // detailed and 300.6 turns compact.
  return idealWidth(false) > width() + 0.5;
}

QSize TelmokarHeaderStatusLine::sizeHint() const {
  // Asks for room for the detailed variant; minimumSizeHint allows shrinking to the compact one,
  // and isCompact switches in between.
  return QSize(static_cast<int>(std::ceil(idealWidth(false))) + 1,
               static_cast<int>(std::ceil(QFontMetricsF(AppTheme::Header::metaFont()).height())));
}

QSize TelmokarHeaderStatusLine::minimumSizeHint() const {
  return QSize(static_cast<int>(std::ceil(idealWidth(true))) + 1, sizeHint().height());
}

void TelmokarHeaderStatusLine::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool compact = isCompact();
  // If even the compact variant is too wide, the start below is held at 0, so the date stays
  // readable and the server state is cut off.
  const double total = idealWidth(compact);
  // Trailing-aligned, like the controls row above it.
  double x = std::max(0.0, width() - total);
  const double mid = height() / 2.0;
  for (const Piece &piece : pieces(compact)) {
    const double w = pieceWidth(piece.font, static_cast<int>(piece.kind), piece.text);
    switch (piece.kind) {
    case Piece::Kind::text:
      painter.setFont(piece.font);
      painter.setPen(piece.color);
      painter.drawText(QRectF(x, 0, w + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, piece.text);
      break;
    case Piece::Kind::dot:
      painter.setPen(Qt::NoPen);
      painter.setBrush(piece.color);
      painter.drawEllipse(QRectF(x, mid - 3, 6, 6));
      break;
    case Piece::Kind::symbol:
      // Takes off the 1 that pieceWidth added, which leaves the symbol's own size.
      DesignPaint::drawSymbol(painter, QRectF(x, 0, w, height()), piece.text, piece.color, w - 1);
      break;
    case Piece::Kind::spinner: {
      QPen pen(piece.color, 1.5);
      pen.setCapStyle(Qt::RoundCap);
      painter.setPen(pen);
      painter.setBrush(Qt::NoBrush);
      // Angles are in sixteenths of a degree: from twelve o'clock 270° clockwise to nine o'clock,
      // leaving the upper left quarter open. The 10-wide arc has 1 free on each side of its
      // 12-wide piece.
      painter.drawArc(QRectF(x + 1, mid - 5, 10, 10), 90 * 16, -270 * 16);
      break;
    }
    }
    x += w + 6;
  }
}

bool TelmokarHeaderStatusLine::event(QEvent *event) {
  if (event->type() == QEvent::ToolTip) {
    auto *help = static_cast<QHelpEvent *>(event);
    const bool compact = isCompact();
    // Repeats paintEvent's walk to find the piece under the pointer. Start, widths and the gap of
    // 6 must stay the same in both, or tooltips appear beside their pieces.
    double x = std::max(0.0, width() - idealWidth(compact));
    for (const Piece &piece : pieces(compact)) {
      const double w = pieceWidth(piece.font, static_cast<int>(piece.kind), piece.text);
      if (help->pos().x() >= x && help->pos().x() <= x + w && !piece.toolTip.isEmpty()) {
        QToolTip::showText(help->globalPos(), piece.toolTip, this);
        return true;
      }
      x += w + 6;
    }
    // Reached over a gap, a separator or empty space: a tooltip still open from a neighbouring
    // piece is closed.
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  return QWidget::event(event);
}

TelmokarHeader::TelmokarHeader(const QString &title, std::optional<QString> subtitle,
                               QList<TelmokarHeaderSummaryItem> summary,
                               FleetHeaderControls controls, TelmokarHeaderRefresh refresh,
                               std::optional<FleetHeaderWeather> weather, QList<QWidget *> actions,
                               QWidget *parent)
    : QWidget(parent), m_controls(std::move(controls)), m_refreshValue(std::move(refresh)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto *row = rowLayout(this, 20, {24, 12, 24, 12});

  auto *brand = new QHBoxLayout;
  brand->setSpacing(10);
  brand->addWidget(new TelmokarLogo(static_cast<int>(AppTheme::Header::logoSize)));
  auto *texts = new QVBoxLayout;
  texts->setSpacing(static_cast<int>(AppTheme::Header::titleSpacing));
  m_title = new DesignText(title, AppTheme::Typography::title24(), AppTheme::Colors::textPrimary());
  m_title->setMinimumScaleFactor(0.8);
  // A long title (a vehicle's name) shrinks, then ends in "…": the controls beside it keep
  // their size and never overlap.
  m_title->setMinimumWidth(static_cast<int>(std::ceil(
      QFontMetricsF(AppTheme::Typography::title24()).horizontalAdvance(QStringLiteral("W…")))));
  m_title->setToolTip(title);
  texts->addWidget(m_title);
  m_subtitle = new DesignText(QString(), AppTheme::ActionCenter::detailFont(),
                              AppTheme::Colors::secondary());
  texts->addWidget(m_subtitle);
  auto *summaryLine = new SummaryLine;
  // Kept as a plain QWidget because SummaryLine exists only in this source file; setSummary casts
  // it back, so nothing else may be stored here.
  m_summaryLine = summaryLine;
  texts->addWidget(m_summaryLine);
  brand->addLayout(texts, 1);
  row->addLayout(brand, 1);
  row->addSpacing(16);
  row->addStretch(0);

  auto *column = new QVBoxLayout;
  column->setSpacing(6);
  auto *controlsRow = new QHBoxLayout;
  controlsRow->setSpacing(8);
  controlsRow->addStretch(1);
  for (QWidget *action : actions)
    controlsRow->addWidget(action);
  m_search = new FleetControlSearchField(m_controls.searchText, m_controls.searchResults,
                                         m_controls.onSelectSearchResult);
  controlsRow->addWidget(m_search);
  m_bell = new TelmokarHeaderBellButton(m_controls.notificationCount, m_controls.notificationStatus,
                                        [this] {
                                          // Looks up the callback in m_controls at the click
                                          // instead of copying it, so setControls can replace it
                                          // without touching the bell's action.
                                          if (m_controls.onShowNotifications)
                                            m_controls.onShowNotifications();
                                        });
  controlsRow->addWidget(m_bell);
  m_refresh = new TelmokarRefreshToolbarAction(m_refreshValue.help, m_refreshValue.isRunning,
                                               m_refreshValue.isRunning, [this] {
                                                 // Reads the stored value as the bell does, which is
                                                 // why setRefresh passes on no action.
                                                 if (m_refreshValue.action) m_refreshValue.action();
                                               });
  controlsRow->addWidget(m_refresh);
  column->addLayout(controlsRow);
  m_statusLine = new TelmokarHeaderStatusLine;
  column->addWidget(m_statusLine, 0, Qt::AlignRight);
  row->addLayout(column);

  // The setters run only now, when their widgets exist and sit in the layout: setVisible(true) on
  // a widget without a parent would open it as a window.
  setSubtitle(std::move(subtitle));
  setSummary(std::move(summary));
  m_statusLine->setConnected(m_controls.isSystemConnected);
  m_statusLine->setConnectionKnown(m_controls.isConnectionKnown);
  // The bell's constructor takes count and status but no problem, so that follows separately.
  m_bell->setProblem(m_controls.notificationProblem);
  m_statusLine->setWeather(std::move(weather));
}

void TelmokarHeader::setTitle(const QString &title) {
  m_title->setText(title);
  // Keeps the full title within reach when the label has to shorten it.
  m_title->setToolTip(title);
}

void TelmokarHeader::setSubtitle(std::optional<QString> subtitle) {
  m_subtitle->setText(subtitle.value_or(QString()));
  m_subtitle->setToolTip(subtitle.value_or(QString()));
  // Only a missing subtitle hides the label; an empty string leaves it visible, without text.
  m_subtitle->setVisible(subtitle.has_value());
}

void TelmokarHeader::setSummary(QList<TelmokarHeaderSummaryItem> summary) {
  m_summary = std::move(summary);
  static_cast<SummaryLine *>(m_summaryLine)->setRuns(telmokarHeaderSummaryRuns(m_summary));
  // Hidden without items, so the line takes no height under the title.
  m_summaryLine->setVisible(!m_summary.isEmpty());
}

void TelmokarHeader::setControls(FleetHeaderControls controls) {
  // Stored first, since the lines below read the new values from the member and the old argument
  // has been moved from.
  m_controls = std::move(controls);
  m_search->setBinding(m_controls.searchText);
  m_search->setOnSelect(m_controls.onSelectSearchResult);
  m_search->setResults(m_controls.searchResults);
  m_bell->setCount(m_controls.notificationCount);
  m_bell->setStatus(m_controls.notificationStatus);
  m_bell->setProblem(m_controls.notificationProblem);
  m_statusLine->setConnected(m_controls.isSystemConnected);
  m_statusLine->setConnectionKnown(m_controls.isConnectionKnown);
}

void TelmokarHeader::setRefresh(TelmokarHeaderRefresh refresh) {
  m_refreshValue = std::move(refresh);
  // Loading and disabled both follow isRunning, so a running refresh cannot be started a second
  // time from the button.
  m_refresh->setLoading(m_refreshValue.isRunning);
  m_refresh->setDisabledState(m_refreshValue.isRunning);
  m_refresh->button()->setToolTip(m_refreshValue.help);
}

void TelmokarHeader::setWeather(std::optional<FleetHeaderWeather> weather) {
  m_statusLine->setWeather(std::move(weather));
}

// Built from the stored items, not read from the widget; unlike the accessible text it keeps the
// double spaces around the separator.
QString TelmokarHeader::summaryText() const {
  QString text;
  for (const TelmokarHeaderRun &run : telmokarHeaderSummaryRuns(m_summary))
    text += run.text;
  return text;
}

bool TelmokarHeader::isSummaryVisible() const {
  // isHidden() reflects only what setVisible asked for; isVisible() would also be false while the
  // header itself is not on screen.
  return !m_summaryLine->isHidden();
}

bool TelmokarHeader::isSubtitleVisible() const {
  return !m_subtitle->isHidden();
}

void TelmokarHeader::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), AppTheme::Header::background().color());
  // The border is painted over the background along the bottom, inside the widget: at height 80
  // and a border of 1 it covers 79 to 80.
  painter.fillRect(
      QRectF(0, height() - AppTheme::Header::borderWidth, width(), AppTheme::Header::borderWidth),
      AppTheme::Header::border().color());
}
