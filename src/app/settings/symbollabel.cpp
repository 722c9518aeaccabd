#include "app/settings/symbollabel.h"

#include "designkit/boxlayouts.h"
#include "designkit/palettecolor.h"
#include "designkit/symbols.h"

#include <QHBoxLayout>
#include <QLabel>

SymbolLabel::SymbolLabel(QWidget *parent)
    : QWidget(parent), m_icon(new QLabel(this)), m_text(new QLabel(this)) {
  auto *layout = rowLayout(this, 5);
  layout->addWidget(m_icon, 0, Qt::AlignVCenter);
  layout->addWidget(m_text, 1);
  m_text->setTextFormat(Qt::PlainText);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SymbolLabel::setContent(const QString &text, const QString &symbol, const ThemeColor &color,
                             const QFont &font) {
  m_symbol = symbol;
  const QColor tint = color.color();
  const int size = QFontMetrics(font).height() - 2;
  m_icon->setPixmap(Symbols::pixmap(symbol, tint, size, devicePixelRatioF()));
  m_text->setText(text);
  m_text->setFont(font);
  setPaletteColor(m_text, QPalette::WindowText, tint);
}

void SymbolLabel::setWordWrap(bool wrap) {
  m_text->setWordWrap(wrap);
  // Top-aligned like the symbol: a label given more height than its lines need would otherwise
  // centre them and leave the symbol on a line of its own above.
  m_text->setAlignment(wrap ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignLeft | Qt::AlignVCenter);
  // A wrapped text keeps its symbol beside the first line.
  layout()->setAlignment(m_icon, wrap ? Qt::AlignTop : Qt::AlignVCenter);
  setSizePolicy(QSizePolicy::Preferred, wrap ? QSizePolicy::Preferred : QSizePolicy::Fixed);
}

QString SymbolLabel::text() const {
  return m_text->text();
}
