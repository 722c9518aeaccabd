/*
 * Draws a tinted symbol into a fixed square whose size is set once, in the constructor.
 */
#include "tools/damages/schadenteile.h"

#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/painting.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

SymbolBild::SymbolBild(const QString &symbol, ThemeColor farbe, int groesse, QWidget *parent)
    : QWidget(parent), m_symbol(symbol), m_farbe(std::move(farbe)), m_groesse(groesse) {
  // Four pixels more than the symbol size, so size 13 makes a 17 by 17 widget.
  setFixedSize(groesse + 4, groesse + 4);
}

void SymbolBild::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  DesignPaint::drawSymbol(painter, rect(), m_symbol, m_farbe.color(), m_groesse);
}
