#include "tools/damages/schadenteile.h"

#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/painting.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

SymbolBild::SymbolBild(const QString &symbol, ThemeColor farbe, int groesse, QWidget *parent)
    : QWidget(parent), m_symbol(symbol), m_farbe(std::move(farbe)), m_groesse(groesse) {
  setFixedSize(groesse + 4, groesse + 4);
}

void SymbolBild::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  DesignPaint::drawSymbol(painter, rect(), m_symbol, m_farbe.color(), m_groesse);
}

QWidget *trennlinie(int einzug) {
  auto *linie = new QWidget;
  linie->setFixedHeight(1);
  auto *row = new QHBoxLayout(linie);
  row->setContentsMargins(einzug, 0, 0, 0);
  auto *strich = new QWidget;
  strich->setAutoFillBackground(true);
  QPalette palette = strich->palette();
  palette.setColor(QPalette::Window, AppTheme::Colors::divider().color());
  strich->setPalette(palette);
  row->addWidget(strich);
  return linie;
}
