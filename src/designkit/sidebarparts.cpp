/*
 * Builds the fixed pieces of a dark sidebar and the selectable rows below them. A SidebarItem
 * keeps its selection in the button's checked flag, but a click does not toggle it, because
 * nextCheckState() is empty; the owner reacts to the click and calls setSelected(). The setters
 * store state and request a repaint, and paintEvent() lays out symbol, dot and title by hand from
 * that state. Arrow keys move the focus and leave the selection alone.
 */
#include "designkit/sidebarparts.h"

#include "designkit/accessibility.h"
#include "designkit/apptheme.h"
#include "designkit/borderrule.h"
#include "designkit/boxlayouts.h"
#include "designkit/pageheader.h"
#include "designkit/painting.h"
#include "designkit/palettecolor.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace sidebarparts {

QWidget *productHeader(const QString &module, QWidget *parent) {
  auto *header = new QWidget(parent);
  auto *row = rowLayout(header, 12, {14, 13, 14, 12});
  row->addWidget(new TelmokarLogo(46, header));
  auto *names = new QVBoxLayout;
  names->setSpacing(1);
  auto *product = new QLabel(QStringLiteral("TELMOKAR"), header);
  product->setFont(AppTheme::systemFont(16, QFont::Bold));
  setPaletteColor(product, QPalette::WindowText, AppTheme::Colors::white().color());
  auto *name = new QLabel(module, header);
  name->setFont(AppTheme::textStyle(TextStyle::caption, QFont::DemiBold));
  setPaletteColor(name, QPalette::WindowText, AppTheme::Colors::whiteOpacity58().color());
  // This stretch and the one after the labels centre the two names vertically beside the logo.
  names->addStretch();
  names->addWidget(product);
  names->addWidget(name);
  names->addStretch();
  row->addLayout(names);
  row->addStretch();
  return header;
}

QWidget *separator(QWidget *parent) {
  return filledRule(AppTheme::Colors::whiteOpacity10().color(), Qt::Horizontal, parent);
}

QLabel *groupCaption(const QString &title, QWidget *parent) {
  auto *label = new QLabel(title.toUpper(), parent);
  QFont font = AppTheme::textStyle(TextStyle::caption2, QFont::DemiBold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
  label->setFont(font);
  setPaletteColor(label, QPalette::WindowText, AppTheme::Colors::whiteOpacity48().color());
  // The left margin of 10 equals the x at which SidebarItem starts its symbol, so captions and
  // rows line up.
  label->setContentsMargins(10, 12, 0, 4);
  return label;
}

// Call it from the sidebar's own paintEvent(), since Qt lets a painter work on a widget just
// during painting.
void paintBackground(QWidget *sidebar) {
  QPainter painter(sidebar);
  painter.fillRect(sidebar->rect(), AppTheme::Colors::navy().color());
}

} // namespace sidebarparts

SidebarItem::SidebarItem(const QString &title, const QString &symbolName, QWidget *parent)
    : QAbstractButton(parent), m_symbolName(symbolName) {
  DesignAccessibility::install();
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setText(title);
  setAccessibleName(title);
  setFixedHeight(30);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SidebarItem::setSelected(bool selected) {
  // An unchanged row returns early, so assistive technology hears about real changes.
  if (isChecked() == selected) return;
  setChecked(selected);
  update();
  QAccessible::State changed;
  // Marks which flag changed, not its new value; it is therefore true on deselection too, and the
  // checked state must be set before the announcement.
  changed.selected = true;
  DesignAccessibility::announceStateChange(this, changed);
}

// Moves the focus among sibling rows. Their order is that of the parent's child list, not of their
// positions, so rows should be created in the order they are shown. At either end the key has no
// effect.
void SidebarItem::keyPressEvent(QKeyEvent *event) {
  const int step = event->key() == Qt::Key_Up ? -1 : event->key() == Qt::Key_Down ? 1 : 0;
  if (step == 0 || !parentWidget()) {
    QAbstractButton::keyPressEvent(event);
    return;
  }
  const QList<SidebarItem *> rows =
      parentWidget()->findChildren<SidebarItem *>(Qt::FindDirectChildrenOnly);
  // Skips hidden and disabled rows: from row 1, Down lands on row 3 when row 2 is hidden.
  for (qsizetype index = rows.indexOf(this) + step; index >= 0 && index < rows.size();
       index += step) {
    if (rows[index]->isVisible() && rows[index]->isEnabled()) {
      rows[index]->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

void SidebarItem::setDot(std::optional<QColor> color, const QString &accessibleText) {
  m_dot = color;
  // Without a dot the description is cleared, so a stale status is not read out.
  setAccessibleDescription(color ? accessibleText : QString());
  update();
}

void SidebarItem::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (isChecked()) {
    QPainterPath shape;
    // One pixel stays free above and below, so the fill is 28 high in a row of 30.
    shape.addRoundedRect(QRectF(rect()).adjusted(0, 1, 0, -1), 6, 6);
    painter.fillPath(shape, AppTheme::Colors::accent().color());
  }
  const QColor ink = AppTheme::Colors::whiteOpacity92().color();
  const int iconSize = 16;
  const double centreY = height() / 2.0;
  double x = 10;
  DesignPaint::drawSymbol(painter, QRectF(x, centreY - iconSize / 2.0, iconSize, iconSize),
                          m_symbolName, ink, iconSize);
  // The symbol ends at 26, so a dot starts at 32 and the title at 48; without a dot the title
  // starts at 34.
  x += iconSize + 6;
  if (m_dot) {
    const QRectF dot(x, centreY - 5, 10, 10);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(*m_dot);
    // The inset of half the pen width keeps the white outline inside the 10-pixel square.
    painter.drawEllipse(dot.adjusted(0.5, 0.5, -0.5, -0.5));
    x += 10 + 6;
  } else {
    x += 2;
  }
  // One line, shrinking to 85 % before it is cut.
  QFont font = AppTheme::systemFont(13, QFont::Medium);
  // A row 209 wide with a dot leaves 209 - 48 - 4 = 157 for the title. A title of 170 shrinks to
  // about 92 %; one of 200 would need 78 %, so it stops at 85 % and is cut.
  const double available = width() - x - 4;
  const double natural = QFontMetricsF(font).horizontalAdvance(text());
  if (natural > available && natural > 0)
    font.setPointSizeF(font.pointSizeF() * std::max(0.85, available / natural));
  painter.setFont(font);
  painter.setPen(ink);
  painter.drawText(QRectF(x, 0, available, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetricsF(font).elidedText(text(), Qt::ElideRight, available));
  if (hasFocus())
    DesignAccessibility::drawFocusRing(painter, QRectF(rect()).adjusted(0, 1, 0, -1), 6, true);
}
