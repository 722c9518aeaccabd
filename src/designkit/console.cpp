/*
 * Builds and paints the panels, caption bars and list rows of a dashboard. A panel paints its
 * surface and holds a column layout; the card types add a head, the content and a closing stretch
 * to that column. List rows have no layout: their texts are painted at fixed distances, and the
 * size hints, the placing of a child view and the separator repeat the same numbers, so a distance
 * changed in one place must change in the others. The free functions return widgets without a
 * parent, which the caller has to place in a layout or give an owner.
 */
#include "designkit/console.h"

#include "designkit/accessibility.h"
#include "designkit/boxlayouts.h"
#include "designkit/designtext.h"
#include "designkit/painting.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace {
constexpr double kRadius = AppTheme::Console::panelCornerRadius;
// Left, top, right and bottom room for the shadow of an operative panel. The constructor insets
// the content by it and `paintEvent` the card, so the two stay aligned only while both use this
// constant.
const QMargins kOperativeRoom(1, 0, 1, 2);

QFont titleFont() {
  return AppTheme::ActionCenter::titleFont();
}
QFont bodyFont() {
  return AppTheme::ActionCenter::bodyFont();
}
QFont detailFont() {
  return AppTheme::ActionCenter::detailFont();
}
} // namespace

ConsolePanel::ConsolePanel(ConsoleSurfaceLevel level, QWidget *parent)
    : ConsolePanel(level, true, parent) {}

ConsolePanel::ConsolePanel(ConsoleSurfaceLevel level, bool shadow, QWidget *parent)
    : QWidget(parent), m_level(level), m_shadowAllowed(shadow), m_layout(new QVBoxLayout(this)) {
  m_layout->setSpacing(0);
  // Without shadow room the content is inset by 1 on each side, which keeps it off the border line
  // that `paintEvent` draws there.
  m_layout->setContentsMargins(
      level == ConsoleSurfaceLevel::operative && shadow ? kOperativeRoom : QMargins(1, 1, 1, 1));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// The theme's shadow colour is read on each call, and a fully transparent one means no shadow. The
// margins do not depend on it: they follow level and flag alone, so the card keeps its place when
// the colour changes.
bool ConsolePanel::hasShadow() const {
  return m_shadowAllowed && m_level == ConsoleSurfaceLevel::operative &&
         AppTheme::Console::panelShadow().color().alpha() > 0;
}

void ConsolePanel::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool operative = m_level == ConsoleSurfaceLevel::operative;
  const QMargins room = operative && m_shadowAllowed ? kOperativeRoom : QMargins();
  // The half pixel puts the middle of the 1 wide border on pixel centres, so that antialiasing
  // does not smear it over two pixels. In an operative panel 200 wide with shadow room the card
  // runs from 1.5 to 198.5.
  const QRectF card = QRectF(rect()).marginsRemoved(QMarginsF(room)).adjusted(0.5, 0.5, -0.5, -0.5);
  const QPainterPath shape = DesignPaint::roundedRect(card, kRadius);
  if (hasShadow())
    DesignPaint::drawShadow(painter, shape, {AppTheme::Console::panelShadow().color(), 2, 0, 1});
  // The order matters: the fill covers the part of the shadow under the card, and the border goes
  // over the edge of the fill.
  painter.fillPath(shape, operative ? AppTheme::Console::panelBackground().color()
                                    : AppTheme::Console::bandBackground().color());
  DesignPaint::strokeCentered(painter, shape,
                              operative ? AppTheme::Console::panelBorder().color()
                                        : AppTheme::Console::bandBorder().color(),
                              1);
}

ConsolePanel *consolePanel(QWidget *content, ConsoleSurfaceLevel level) {
  auto *panel = new ConsolePanel(level);
  if (content) panel->contentLayout()->addWidget(content);
  return panel;
}

DashboardCardSurface::DashboardCardSurface(QWidget *parent)
    : ConsolePanel(ConsoleSurfaceLevel::operative, false, parent) {}

DashboardCardSurface *dashboardCardSurface(QWidget *content) {
  auto *surface = new DashboardCardSurface;
  if (content) surface->contentLayout()->addWidget(content);
  // Takes up spare height, so the content stays at the top of a card made taller than it needs. A
  // widget appended to the layout later lands below this stretch.
  surface->contentLayout()->addStretch(1);
  return surface;
}

ConsoleColumnHead::ConsoleColumnHead(const QString &title, bool isOperativeBand, QWidget *trailing,
                                     QWidget *parent)
    : QWidget(parent), m_operative(isOperativeBand) {
  build(title, trailing, false);
}

ConsoleColumnHead::ConsoleColumnHead(const QString &title, QWidget *trailing,
                                     bool pushTrailingToEnd, QWidget *parent)
    : QWidget(parent), m_operative(true) {
  build(title, trailing, pushTrailingToEnd);
}

void ConsoleColumnHead::build(const QString &title, QWidget *trailing, bool pushTrailingToEnd) {
  setFixedHeight(48);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The bottom margin of 1 keeps title and trailing view clear of the line painted in the lowest
  // pixel row, which leaves them 47 of the 48.
  auto *row = rowLayout(this, 8, {16, 0, 16, 1});
  auto *label = new DesignText(title, AppTheme::Typography::fieldLabel(), AppTheme::Console::ink());
  label->setLetterSpacing(AppTheme::Typography::fieldLabelTracking);
  label->setKeepsIdealWidth(true);
  row->addWidget(label);
  // One of the two stretches is added, never both: before the trailing view it pushes the view to
  // the right end, after it it keeps title and view together on the left.
  if (pushTrailingToEnd) row->addStretch(1);
  if (trailing) row->addWidget(trailing);
  if (!pushTrailingToEnd) row->addStretch(1);
}

void ConsoleColumnHead::setTopCornerRadius(double radius) {
  m_topRadius = radius;
  update();
}

void ConsoleColumnHead::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (m_operative) {
    // Rounds the top corners only: the shape is made taller than the bar by twice the radius, and
    // the clip cuts the rest off. With a height of 48 and a radius of 10 it reaches down to 68, so
    // its lower curves begin at 58, out of sight. A radius of 0 gives a plain rectangle.
    QPainterPath band =
        DesignPaint::roundedRect(QRectF(rect()).adjusted(0, 0, 0, m_topRadius * 2), m_topRadius);
    QPainterPath clip;
    clip.addRect(rect());
    painter.fillPath(band.intersected(clip), AppTheme::Console::highlightFill().color());
  }
  // Drawn for both kinds of head; one that is not operative has no fill of its own, and what lies
  // behind it shows through.
  painter.fillRect(QRectF(0, height() - 1, width(), 1), AppTheme::Console::panelBorder().color());
}

ConsoleCardHead::ConsoleCardHead(const QString &title, QWidget *trailing, QWidget *parent)
    : ConsoleColumnHead(title, trailing, true, parent) {}

ConsoleCard::ConsoleCard(const QString &title, QWidget *trailing, QWidget *content, QWidget *parent)
    : DashboardCardSurface(parent) {
  auto *head = new ConsoleCardHead(title, trailing);
  // The head lies 1 inside the card's edge, so a radius smaller by 1 keeps its curve parallel to
  // the card's and leaves the border visible in the corners.
  head->setTopCornerRadius(kRadius - 1);
  contentLayout()->addWidget(head);
  if (content) contentLayout()->addWidget(content);
  contentLayout()->addStretch(1);
}

ConsoleHeadAction::ConsoleHeadAction(const QString &title, DesignAction action, QWidget *parent)
    : TelmokarTextAction(title, true, Tone::accent, std::nullopt, std::move(action), parent) {}

QWidget *consoleHeadMeta(const QString &text) {
  auto *label =
      new DesignText(text, AppTheme::NowBand::detailFont(), AppTheme::Colors::textSecondary());
  label->setKeepsIdealWidth(true);
  return label;
}

// The parts become children of the box when they are added to its row and are deleted with it.
QWidget *consoleHeadParts(const QList<QWidget *> &parts) {
  auto *box = new QWidget;
  auto *row = rowLayout(box, 8);
  for (QWidget *part : parts)
    row->addWidget(part);
  return box;
}

DashboardList::DashboardList(QList<QWidget *> content, QWidget *parent) : QWidget(parent) {
  auto *column = columnLayout(this, 0, {8, 6, 8, 6});
  for (QWidget *row : content)
    column->addWidget(row);
}

void DashboardList::addRow(QWidget *row) {
  // The cast holds only as long as the layout installed in the constructor is a QVBoxLayout.
  static_cast<QVBoxLayout *>(layout())->addWidget(row);
}

DashboardListSeparator::DashboardListSeparator(QWidget *parent) : QWidget(parent) {
  setFixedHeight(1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DashboardListSeparator::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  // Starts at 36, where the row texts start (8 + 16 + 12), and ends 8 before the right edge like
  // them. The lower bound keeps the width from going negative in a list narrower than 44.
  painter.fillRect(QRectF(36, 0, std::max(0, width() - 36 - 8), 1),
                   AppTheme::Colors::border().color());
}

DashboardListRow::DashboardListRow(ThemeColor markerColor, const QString &title,
                                   const QString &trailingText, const QFont &trailingFont,
                                   ThemeColor trailingColor, const QString &primaryText,
                                   std::optional<QString> secondaryText, QWidget *primary,
                                   std::optional<double> trailingWidth, DesignAction action,
                                   QWidget *parent)
    : HoverButton(parent), m_markerColor(std::move(markerColor)), m_title(title),
      m_trailingText(trailingText), m_trailingFont(trailingFont),
      m_trailingColor(std::move(trailingColor)), m_primaryText(primaryText),
      m_secondaryText(std::move(secondaryText)), m_primary(primary),
      m_trailingWidth(trailingWidth) {
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(title);
  // The rest of what the row shows; a view in place of the second line speaks for itself.
  QStringList rest;
  if (!trailingText.isEmpty()) rest << trailingText;
  if (!m_primary && !secondLineText().isEmpty()) rest << secondLineText();
  setAccessibleDescription(rest.join(QStringLiteral(", ")));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  if (m_primary) m_primary->setParent(this);
  if (action)
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
  // Fixed once, from the fonts and the primary view's size hint at this moment: a view that wants
  // more height later does not make the row taller.
  setFixedHeight(sizeHint().height());
}

// Also feeds the accessible description. `paintEvent` does not call it, as it draws the two parts
// in different fonts, so a new separator has to be entered there as well.
QString DashboardListRow::secondLineText() const {
  if (m_secondaryText && !m_secondaryText->isEmpty())
    return m_primaryText + QStringLiteral(" · ") + *m_secondaryText;
  return m_primaryText;
}

// A given width lets several rows share one column, and `paintEvent` shortens a longer text to it.
// Otherwise the column is as wide as the text, plus 1 against fractional widths, and the text is
// drawn whole.
double DashboardListRow::trailingColumnWidth() const {
  return m_trailingWidth ? *m_trailingWidth
                         : QFontMetricsF(m_trailingFont).horizontalAdvance(m_trailingText) + 1;
}

QSize DashboardListRow::sizeHint() const {
  const double first =
      std::max(QFontMetricsF(titleFont()).height(), QFontMetricsF(m_trailingFont).height());
  const double second =
      m_primary ? m_primary->sizeHint().height() : QFontMetricsF(bodyFont()).height();
  // 10 above, 2 between the lines and 10 below. Lines of 18 and 16.5 give 56.5, rounded up to 57
  // so that the height never falls short of the text.
  return QSize(300, static_cast<int>(std::ceil(10 + first + 2 + second + 10)));
}

QSize DashboardListRow::minimumSizeHint() const {
  // Margin, marker column, gap, 40 for a shortened title, gap, trailing column and margin: a
  // trailing column of 60 makes 152.
  return QSize(static_cast<int>(8 + 16 + 12 + 40 + 8 + trailingColumnWidth() + 8),
               sizeHint().height());
}

void DashboardListRow::resizeEvent(QResizeEvent *event) {
  QAbstractButton::resizeEvent(event);
  if (m_primary) {
    const double first =
        std::max(QFontMetricsF(titleFont()).height(), QFontMetricsF(m_trailingFont).height());
    // Puts the view where `paintEvent` would otherwise draw the second line, between the same left
    // and right edges.
    m_primary->setGeometry(36, static_cast<int>(10 + first + 2), width() - 36 - 8,
                           m_primary->sizeHint().height());
  }
}

void DashboardListRow::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (isHovering())
    painter.fillPath(DesignPaint::roundedRect(rect(), 8), AppTheme::Colors::subtleFill().color());
  if (hasFocus()) DesignAccessibility::drawFocusRing(painter, QRectF(rect()), 8);
  const QFontMetricsF titleMetrics(titleFont());
  const QFontMetricsF trailingMetrics(m_trailingFont);
  const double firstHeight = std::max(titleMetrics.height(), trailingMetrics.height());
  // Centres the title in a first line that may be taller because of the trailing font. A title 16
  // high with an ascent of 12 beside a trailing font 20 high gives 10 + 12 + 2 = 24, and the
  // marker's centre lies at 20.
  const double baseline = 10 + titleMetrics.ascent() + (firstHeight - titleMetrics.height()) / 2;
  // The marker's centre lies 4 above the title's baseline.
  painter.setPen(Qt::NoPen);
  painter.setBrush(m_markerColor.color());
  painter.drawEllipse(QPointF(8 + 8, baseline - 4), 3.5, 3.5);

  const double left = 8 + 16 + 12;
  const double right = width() - 8;
  const double trailingWidth = trailingColumnWidth();
  painter.setFont(m_trailingFont);
  painter.setPen(m_trailingColor.color());
  const QString trailing =
      m_trailingWidth ? trailingMetrics.elidedText(m_trailingText, Qt::ElideRight, trailingWidth)
                      : m_trailingText;
  painter.drawText(QRectF(right - trailingWidth, 10, trailingWidth, firstHeight),
                   Qt::AlignRight | Qt::AlignVCenter, trailing);
  // The trailing column is served first and the title gets what is left. In a row 300 wide with a
  // trailing column of 60 that is 292 - 60 - 8 - 36 = 188; in a very narrow row it is 0 rather
  // than negative.
  const double titleWidth = std::max(0.0, right - trailingWidth - 8 - left);
  painter.setFont(titleFont());
  painter.setPen(AppTheme::Colors::textPrimary().color());
  painter.drawText(QRectF(left, 10, titleWidth, firstHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   titleMetrics.elidedText(m_title, Qt::ElideRight, titleWidth));
  // The child view paints the second line itself; text drawn here would lie beneath it.
  if (m_primary) return;
  const double top = 10 + firstHeight + 2;
  const double lineWidth = right - left;
  const QFontMetricsF bodyMetrics(bodyFont());
  const QFontMetricsF detailMetrics(detailFont());
  const double lineHeight = bodyMetrics.height();
  const QString primary = bodyMetrics.elidedText(m_primaryText, Qt::ElideRight, lineWidth);
  painter.setFont(bodyFont());
  painter.drawText(QRectF(left, top, lineWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   primary);
  // `elidedText` returns a text that fits unchanged, so equality means the primary text was not
  // cut. After an ellipsis the second text is left out altogether.
  if (primary == m_primaryText && m_secondaryText && !m_secondaryText->isEmpty()) {
    const double used = bodyMetrics.horizontalAdvance(m_primaryText);
    const double rest = lineWidth - used;
    if (rest > 0) {
      painter.setFont(detailFont());
      painter.setPen(AppTheme::Colors::textSecondary().color());
      painter.drawText(
          QRectF(left + used, top, rest, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
          detailMetrics.elidedText(QStringLiteral(" · ") + *m_secondaryText, Qt::ElideRight, rest));
    }
  }
}

QScrollArea *consoleCardScroll(QWidget *card, const QString &accessibleName) {
  auto *scrollContent = new QWidget;
  auto *scrollColumn = new QVBoxLayout(scrollContent);
  scrollColumn->setContentsMargins(24, 20, 24, 20);
  scrollColumn->addWidget(card);
  scrollColumn->addStretch(1);
  auto *scroll = new QScrollArea;
  scroll->setAccessibleName(accessibleName);
  scroll->setWidget(scrollContent);
  // Lets the content follow the viewport's width; without it the card would keep the size of its
  // hint.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  // Has to come after `setWidget`, which turns on the background fill of the widget it is given.
  // The viewport is a widget of its own and needs the same, or it would cover the page's
  // background.
  scrollContent->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);
  return scroll;
}
