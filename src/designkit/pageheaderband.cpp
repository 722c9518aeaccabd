/*
 * Paints the strip behind a page header and builds the two right-aligned rows that sit on it,
 * controls above and status below. The date label is filled by updateDate(), which runs m_dateText
 * over the time of m_minute; the connection label waits for setConnection(). statusText() reads
 * both labels back instead of keeping a copy, so it matches what they hold.
 */
#include "designkit/pageheaderband.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/designtext.h"
#include "designkit/pageheader.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

void PageHeaderBand::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), AppTheme::Header::background().color());
  // The divider is the last pixel row inside the widget, y = height() - 1.
  painter.fillRect(QRect(0, height() - 1, width(), 1), AppTheme::Colors::divider().color());
}

// dateText must be callable, because the constructor already invokes it through updateDate().
// Adding the actions to the layout makes this widget their Qt parent, so they are destroyed with
// it.
PageHeaderSide::PageHeaderSide(std::function<QString(const QDateTime &)> dateText,
                               std::function<void()> bellAction, QList<QWidget *> actions,
                               QWidget *parent)
    : QWidget(parent), m_dateText(std::move(dateText)) {
  auto *right = columnLayout(this, 6);
  auto *controls = new QHBoxLayout;
  controls->setSpacing(8);
  controls->addStretch();
  m_bell = new TelmokarHeaderBellButton(0, TelmokarStatus::critical, std::move(bellAction), this);
  m_bell->setAccessibleName(QStringLiteral("Benachrichtigungen"));
  m_bell->setFilledWhileCounting(true);
  controls->addWidget(m_bell);
  for (QWidget *action : actions)
    controls->addWidget(action);
  right->addLayout(controls);
  auto *status = new QHBoxLayout;
  status->setSpacing(6);
  status->addStretch();
  const QFont font = AppTheme::systemFont(12);
  m_date = new DesignText({}, font, AppTheme::Colors::textSecondary(), this);
  m_date->setKeepsIdealWidth(true);
  status->addWidget(m_date);
  status->addWidget(
      new DesignText(QStringLiteral("·"), font, AppTheme::Colors::textSecondary(), this));
  m_dot = new DotView(AppTheme::Colors::green(), 6, 0, this);
  status->addWidget(m_dot);
  m_connection = new DesignText({}, font, AppTheme::Colors::textSecondary(), this);
  m_connection->setKeepsIdealWidth(true);
  status->addWidget(m_connection);
  right->addLayout(status);

  connect(&m_minute, &MinuteTimer::minute, this, &PageHeaderSide::updateDate);
  // Fills the date at once; it would otherwise stay blank until the first minute signal.
  updateDate();
  m_minute.start();
}

void PageHeaderSide::setConnection(const ThemeColor &dot, const QString &text) {
  m_dot->setColor(dot);
  m_connection->setText(text);
  m_connection->setAccessibleName(text);
}

QString PageHeaderSide::statusText() const {
  return m_date->text() + QStringLiteral(" · ") + m_connection->text();
}

void PageHeaderSide::setClock(std::function<QDateTime()> clock) {
  m_minute.setClock(std::move(clock));
  // The new clock may be on another day, so the date does not wait for the next minute.
  updateDate();
}

void PageHeaderSide::updateDate() {
  m_date->setText(m_dateText(m_minute.now()));
  m_date->setAccessibleName(m_date->text());
}
