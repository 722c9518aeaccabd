/*
 * Makes one-pixel lines in two ways: BorderRule reads the border token at each paint and so
 * follows the appearance, while filledRule keeps the colour it was given in its palette.
 */
#include "designkit/borderrule.h"

#include "designkit/apptheme.h"
#include "designkit/palettecolor.h"

#include <QPainter>
#include <QWidget>

namespace {

class BorderRule : public QWidget {
public:
  BorderRule(int leading, int trailing, QWidget *parent)
      : QWidget(parent), m_leading(leading), m_trailing(trailing) {
    setFixedHeight(1);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter(this).fillRect(rect().adjusted(m_leading, 0, -m_trailing, 0),
                            AppTheme::Colors::border().color());
  }

private:
  int m_leading;
  int m_trailing;
};

} // namespace

QWidget *borderRule(int inset) {
  // Has no parent yet, so the caller owns the line until a layout or a parent widget takes it.
  return new BorderRule(inset, inset, nullptr);
}

QWidget *borderRule(int leading, int trailing, QWidget *parent) {
  return new BorderRule(leading, trailing, parent);
}

QWidget *filledRule(const QColor &color, Qt::Orientation orientation, QWidget *parent) {
  auto *line = new QWidget(parent);
  if (orientation == Qt::Vertical)
    line->setFixedWidth(1);
  else
    line->setFixedHeight(1);
  // A plain child widget does not fill its background from the palette unless this is set.
  line->setAutoFillBackground(true);
  setPaletteColor(line, QPalette::Window, color);
  return line;
}
