/*
 * Puts a page header above optional content and fills the page background. The header is created
 * once in the constructor, and later changes to controls or weather are passed straight on to it.
 */
#include "dovid/mainwindow/sectionpage.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/pageheader.h"

#include <QPainter>
#include <QVBoxLayout>

SectionHeaderPage::SectionHeaderPage(const QString &title, FleetHeaderControls controls,
                                     QWidget *content, QWidget *parent)
    : QWidget(parent),
      m_header(new TelmokarHeader(title, std::nullopt, {}, std::move(controls),
                                  TelmokarHeaderRefresh{}, std::nullopt, {}, this)) {
  // The header's refresh belongs to the real page, which reloads its own data.
  m_header->refreshAction()->setVisible(false);
  auto *column = columnLayout(this, 0);
  column->addWidget(m_header);
  if (content) {
    // The page becomes the parent and so deletes the content with itself; the stretch factor gives
    // the content the height left over.
    content->setParent(this);
    column->addWidget(content, 1);
  } else {
    // Without content, the stretch keeps the header at the top.
    column->addStretch(1);
  }
}

void SectionHeaderPage::setControls(FleetHeaderControls controls) {
  m_header->setControls(std::move(controls));
}

void SectionHeaderPage::setWeather(std::optional<FleetHeaderWeather> weather) {
  m_header->setWeather(std::move(weather));
}

void SectionHeaderPage::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), AppTheme::Colors::windowBackground().color());
}
