/*
 * Fills a page that has nothing to show with a centred column of symbol, title and description,
 * plus a button when there is something to do. Everything is set up in the constructor, and equal
 * stretches above and below keep the column in the middle as the page grows.
 */
#include "designkit/emptystate.h"

#include "designkit/accessibility.h"
#include "designkit/designtext.h"
#include "designkit/painting.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
// Looks up its colour on each paint instead of storing it, so a repaint picks up the current theme
// colour.
class LargeSymbol : public QWidget {
public:
  explicit LargeSymbol(const QString &name) : m_name(name) { setFixedSize(44, 44); }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    DesignPaint::drawSymbol(painter, rect(), m_name, AppTheme::Colors::textTertiary().color(),
                            DesignPaint::symbolSize(36));
  }

private:
  QString m_name;
};
} // namespace

TelmokarEmptyState::TelmokarEmptyState(const QString &title, const QString &description,
                                       const QString &systemImage,
                                       std::optional<QString> buttonTitle,
                                       const QString &buttonSystemImage, DesignAction action,
                                       QWidget *parent)
    : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // Under the warning triangle it is a page's error view: heard when it appears.
  if (DesignAccessibility::isWarningSymbol(systemImage)) DesignAccessibility::markAlert(this);
  auto *column = new QVBoxLayout(this);
  column->setSpacing(14);
  column->addStretch(1);
  column->addWidget(new LargeSymbol(systemImage), 0, Qt::AlignHCenter);
  auto *titleText = new DesignText(title, AppTheme::textStyle(TextStyle::title2, QFont::Bold),
                                   AppTheme::Colors::textPrimary());
  titleText->setLineLimit(0);
  titleText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  column->addWidget(titleText, 0, Qt::AlignHCenter);
  auto *descriptionText = new DesignText(description, AppTheme::textStyle(TextStyle::subheadline),
                                         AppTheme::Colors::secondary());
  descriptionText->setLineLimit(0);
  // Wraps the description at 360 px for readable lines even on a wide page; the title has no such
  // limit.
  descriptionText->setMaximumTextWidth(360);
  descriptionText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  column->addWidget(descriptionText, 0, Qt::AlignHCenter);
  // A button needs both a title and an action that can be called; with only one of them none is
  // created. An empty title still counts as a title.
  if (buttonTitle && action) {
    column->addSpacing(4);
    // The action is moved into the button, so it must not be used after this.
    m_button = new TelmokarButton(*buttonTitle, buttonSystemImage, TelmokarButton::Kind::primary,
                                  std::move(action));
    column->addWidget(m_button, 0, Qt::AlignHCenter);
  }
  column->addStretch(1);
}
