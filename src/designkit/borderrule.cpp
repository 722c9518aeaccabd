#include "designkit/borderrule.h"

#include "designkit/apptheme.h"

#include <QPainter>
#include <QWidget>

namespace {

class BorderRule : public QWidget {
public:
  explicit BorderRule(int inset) : m_inset(inset) { setFixedHeight(1); }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter(this).fillRect(rect().adjusted(m_inset, 0, -m_inset, 0),
                            AppTheme::Colors::border().color());
  }

private:
  int m_inset;
};

} // namespace

QWidget *borderRule(int inset) {
  return new BorderRule(inset);
}
