/*
 * Small painted widgets: a symbol tile, a line of symbol and text, and a text shortened in the
 * middle. Setters store the new value and refresh what depends on it, so callers need no repaint
 * of their own.
 */
#include "dovid/importexport/logbooksheetparts.h"

#include "designkit/borderrule.h"
#include "designkit/boxlayouts.h"
#include "designkit/designtext.h"
#include "designkit/painting.h"
#include "designkit/symbols.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

LogbookSymbolTile::LogbookSymbolTile(QString symbol, QWidget *parent)
    : QWidget(parent), m_symbol(std::move(symbol)) {
  setFixedSize(50, 50);
}

void LogbookSymbolTile::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor accent = AppTheme::Colors::accent().color();
  painter.setPen(Qt::NoPen);
  painter.setBrush(DesignPaint::withOpacity(accent, 0.10));
  painter.drawPath(DesignPaint::roundedRect(QRectF(rect()), 14));
  const QPixmap symbol = Symbols::pixmap(m_symbol, accent, 22, devicePixelRatioF());
  // Centred: (50 - 22) / 2 = 14 on each side. The source is the pixmap's full pixel size, so it is
  // scaled into the square whatever its pixel ratio.
  painter.drawPixmap(QRectF(14, 14, 22, 22), symbol, QRectF(symbol.rect()));
}

SymbolTextLine::SymbolTextLine(QString symbol, const QString &text, ThemeColor color, int lineLimit,
                               QWidget *parent)
    : QWidget(parent), m_symbol(std::move(symbol)), m_color(color) {
  auto *row = rowLayout(this, 6);
  m_icon = new QLabel;
  row->addWidget(m_icon, 0, Qt::AlignTop);
  m_text = new DesignText(text, AppTheme::systemFont(12), color);
  m_text->setLineLimit(lineLimit);
  row->addWidget(m_text, 1);
  paintSymbol();
}

void SymbolTextLine::setSymbol(const QString &symbol) {
  m_symbol = symbol;
  paintSymbol();
}

void SymbolTextLine::setText(const QString &text) {
  m_text->setText(text);
  setAccessibleName(text);
}

// The colour is part of the icon's pixmap, so the icon has to be made anew along with the text's
// colour.
void SymbolTextLine::setColor(ThemeColor color) {
  m_color = color;
  m_text->setColor(color);
  paintSymbol();
}

QString SymbolTextLine::text() const {
  return m_text->text();
}

void SymbolTextLine::paintSymbol() {
  m_icon->setPixmap(Symbols::pixmap(m_symbol, m_color.color(), 13, 2.0));
}

MiddleElidedText::MiddleElidedText(const QString &text, const QFont &font, ThemeColor color,
                                   QWidget *parent)
    : QWidget(parent), m_text(text), m_color(color) {
  setFont(font);
  // Ignored lets a layout make the widget narrower than its text; the height stays at one line.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  setAccessibleName(text);
}

void MiddleElidedText::setText(const QString &text) {
  m_text = text;
  setAccessibleName(text);
  // The size hint depends on the text, so layouts have to ask again; update() repaints even if the
  // size stays the same.
  updateGeometry();
  update();
}

QSize MiddleElidedText::sizeHint() const {
  return QSize(fontMetrics().horizontalAdvance(m_text), fontMetrics().height());
}

QSize MiddleElidedText::minimumSizeHint() const {
  return QSize(0, fontMetrics().height());
}

void MiddleElidedText::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setPen(m_color.color());
  // Shortened at paint time to the current width, so a resize needs no extra handling and text()
  // still returns the full text.
  painter.drawText(rect(), int(Qt::AlignLeft | Qt::AlignVCenter),
                   fontMetrics().elidedText(m_text, Qt::ElideMiddle, width()));
}

QWidget *logbookDivider() {
  return borderRule();
}
