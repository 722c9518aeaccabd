/*
 * Builds the small shared pieces of the service pages: captions and field columns, symbol labels,
 * an error banner, tiles, dividers and count texts. The functions return new widgets that belong
 * to the parent passed in, and to nobody until they are placed when it is null. The two widget
 * classes keep a pointer to their text label, which setText() and text() go through, so the label
 * is the only store of the text.
 */
#include "dovid/service/servicewidgets.h"

#include "designkit/borderrule.h"
#include "designkit/boxlayouts.h"
#include "designkit/designtext.h"
#include "designkit/knowncount.h"
#include "designkit/painting.h"
#include "designkit/symbols.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace servicewidgets {

DesignText *caption(const QString &text, QWidget *parent) {
  auto *label = new DesignText(text.toUpper(), AppTheme::systemFont(11, QFont::DemiBold),
                               AppTheme::Colors::textSecondary(), parent);
  label->setLetterSpacing(0.6);
  return label;
}

// Read the control's size policy as fixed at this point: it is tested once, so set it before the
// call, as well as an accessible name that should be kept.
QWidget *captioned(const QString &text, QWidget *control, QWidget *parent) {
  auto *column = new QWidget(parent);
  auto *layout = columnLayout(column, 5);
  layout->addWidget(caption(text, column));
  layout->addWidget(control, 0, Qt::AlignLeft);
  if (control->sizePolicy().horizontalPolicy() == QSizePolicy::Expanding ||
      control->sizePolicy().horizontalPolicy() == QSizePolicy::MinimumExpanding) {
    // Left alignment holds a control at its size hint. One that wants to expand gets the alignment
    // cleared, so that it fills the column's width.
    layout->setAlignment(control, Qt::Alignment());
  }
  if (control->accessibleName().isEmpty()) control->setAccessibleName(text);
  return column;
}

QWidget *twoColumns(QWidget *left, QWidget *right, QWidget *parent) {
  auto *row = new QWidget(parent);
  auto *layout = rowLayout(row, 20);
  layout->addWidget(left, 1, Qt::AlignTop);
  layout->addWidget(right, 1, Qt::AlignTop);
  return row;
}

// The symbol is 1.35 times the height of the font's capitals, rounded, and at least 10: a cap
// height of 10 gives 14, one of 6 would give 8 and becomes 10.
SymbolLabel::SymbolLabel(const QString &symbolName, const QString &text, const QFont &font,
                         ThemeColor color, QWidget *parent)
    : QWidget(parent) {
  auto *layout = rowLayout(this, 6);
  auto *symbol = new QLabel(this);
  // The fonts of the kit may be set in pixels: take the size from the metrics.
  const int size = std::max(10, int(QFontMetricsF(font).capHeight() * 1.35 + 0.5));
  symbol->setPixmap(Symbols::pixmap(symbolName, color.color(), size));
  // As tall as the first line, so that the symbol stands beside it.
  symbol->setFixedSize(size, std::max(size, QFontMetrics(font).height()));
  symbol->setAlignment(Qt::AlignCenter);
  layout->addWidget(symbol, 0, Qt::AlignTop);
  m_text = new DesignText(text, font, color, this);
  // A limit of 0 lifts the line limit, so long texts wrap in full.
  m_text->setLineLimit(0);
  layout->addWidget(m_text, 1);
}

void SymbolLabel::setText(const QString &text) {
  m_text->setText(text);
}
QString SymbolLabel::text() const {
  return m_text->text();
}

ErrorBanner::ErrorBanner(const QString &text, QWidget *parent) : QWidget(parent) {
  auto *layout = rowLayout(this, 8, {8, 8, 8, 8});
  auto *symbol = Symbols::label(QStringLiteral("exclamationmark.triangle.fill"),
                                AppTheme::Colors::red().color(), 14, this);
  symbol->setFixedSize(14, 14);
  layout->addWidget(symbol, 0, Qt::AlignTop);
  m_text = new QLabel(text, this);
  m_text->setWordWrap(true);
  m_text->setFont(AppTheme::systemFont(12));
  m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(m_text, 1);
  setAccessibleName(text);
}

// The accessible name was set from the first text, so it has to be renewed along with the label.
void ErrorBanner::setText(const QString &text) {
  m_text->setText(text);
  setAccessibleName(text);
}

QString ErrorBanner::text() const {
  return m_text->text();
}

// Only the tinted background is painted here; the symbol and the text are child widgets and are
// drawn over it.
void ErrorBanner::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(DesignPaint::roundedRect(QRectF(rect()), 8),
                   DesignPaint::withOpacity(AppTheme::Colors::red().color(), 0.07));
}

QWidget *column(QWidget *parent, int spacing) {
  auto *content = new QWidget(parent);
  auto *layout = columnLayout(content, spacing);
  return content;
}

// The data is searched first, and the visible text only when that fails and the value is a string.
// Without a match the index is -1, which clears the selection. Signals are blocked until return,
// so code that reacts to a change of the box has to be run by the caller.
void selectValue(QComboBox *box, const QVariant &value) {
  const QSignalBlocker block(box);
  int index = box->findData(value);
  if (index < 0 && value.typeId() == QMetaType::QString) index = box->findText(value.toString());
  box->setCurrentIndex(index);
}

QLabel *symbolTile(const QString &symbol, const QColor &color, int size, int symbolSize, int radius,
                   double opacity, QWidget *parent) {
  auto *tile = new QLabel(parent);
  tile->setFixedSize(size, size);
  tile->setAlignment(Qt::AlignCenter);
  tile->setPixmap(Symbols::pixmap(symbol, color, symbolSize));
  // The tint uses the symbol's own colour, so an opacity of 0.10 gives a pale tile behind a
  // full-strength symbol.
  tile->setStyleSheet(QStringLiteral("background:%1;border-radius:%2px;")
                          .arg(AppTheme::styleSheetColor(DesignPaint::withOpacity(color, opacity)),
                               QString::number(radius)));
  return tile;
}

QWidget *divider(QWidget *parent, int leadingInset, int trailingInset) {
  QWidget *line = borderRule(leadingInset, trailingInset, parent);
  // Fills the width of its layout but never grows in height when there is spare room.
  line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return line;
}

// An empty optional does not equal 1, so an unknown count takes the plural branch, as does 0.
QString entryCountText(std::optional<qint64> count) {
  return count == 1 ? QStringLiteral("1 Eintrag") : countText(count) + QStringLiteral(" Einträge");
}

} // namespace servicewidgets
