#include "dovid/documentsview/documentspageheader.h"

#include "designkit/apptheme.h"
#include "designkit/designtext.h"
#include "designkit/pageheader.h"
#include "dovid/reminders/reminderstore.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>

DocumentsPageHeader::DocumentsPageHeader(ReminderStore &reminders, const QString &title,
                                         const QString &subtitle, QList<QWidget *> actions,
                                         QWidget *parent)
    : QWidget(parent), m_reminders(reminders),
      m_clock([] { return QDateTime::currentDateTime(); }) {
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(24, 12, 24, 12);
  row->setSpacing(10);
  auto *logo = new TelmokarLogo(42, this);
  logo->setAccessibleName(QStringLiteral("TELMOKAR"));
  row->addWidget(logo);
  auto *titles = new QVBoxLayout;
  titles->setSpacing(2);
  auto *titleText = new DesignText(title, AppTheme::systemFont(24, QFont::DemiBold),
                                   AppTheme::Colors::textPrimary(), this);
  titleText->setAccessibleName(title);
  titles->addWidget(titleText);
  auto *subtitleText =
      new DesignText(subtitle, AppTheme::systemFont(13), AppTheme::Colors::textSecondary(), this);
  subtitleText->setAccessibleName(subtitle);
  titles->addWidget(subtitleText);
  row->addLayout(titles, 1);
  row->addSpacing(16);

  auto *right = new QVBoxLayout;
  right->setSpacing(6);
  auto *controls = new QHBoxLayout;
  controls->setSpacing(8);
  controls->addStretch();
  m_bell = new TelmokarHeaderBellButton(
      0, TelmokarStatus::critical,
      [this] {
        // With no reminder the bell has nothing to show.
        if (!m_reminders.entries().isEmpty()) postShowCurrentReminder();
      },
      this);
  m_bell->setAccessibleName(QStringLiteral("Benachrichtigungen"));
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
  status->addWidget(new DotView(AppTheme::Colors::green(), 6, 0, this));
  m_connection = new DesignText(QStringLiteral("System verbunden"), font,
                                AppTheme::Colors::textSecondary(), this);
  m_connection->setKeepsIdealWidth(true);
  m_connection->setAccessibleName(m_connection->text());
  status->addWidget(m_connection);
  right->addLayout(status);
  row->addLayout(right);

  connect(&m_reminders, &ReminderStore::vehiclesChanged, this, &DocumentsPageHeader::updateBell);
  m_minute.setSingleShot(true);
  connect(&m_minute, &QTimer::timeout, this, [this] {
    updateStatus();
    scheduleMinute();
  });
  updateBell();
  updateStatus();
  scheduleMinute();
}

QString DocumentsPageHeader::dateText(const QDateTime &now) {
  return QLocale(QLocale::German, QLocale::Germany)
      .toString(now, QStringLiteral("dd.MM.yy, HH:mm"));
}

void DocumentsPageHeader::setClock(std::function<QDateTime()> clock) {
  m_clock = std::move(clock);
  updateStatus();
}

void DocumentsPageHeader::updateBell() {
  const int count = int(m_reminders.entries().size());
  m_bell->setCount(count);
  m_bell->setToolTip(TelmokarHeaderBellButton::toolTipText(count));
}

void DocumentsPageHeader::updateStatus() {
  m_date->setText(dateText(m_clock()));
  m_date->setAccessibleName(m_date->text());
}

QString DocumentsPageHeader::statusText() const {
  return m_date->text() + QStringLiteral(" · ") + m_connection->text();
}

void DocumentsPageHeader::scheduleMinute() {
  const QDateTime now = m_clock();
  const int msecs = 60000 - (now.time().second() * 1000 + now.time().msec());
  m_minute.start(std::max(msecs, 1000));
}

void DocumentsPageHeader::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), AppTheme::Header::background().color());
  painter.fillRect(QRect(0, height() - 1, width(), 1), AppTheme::Colors::divider().color());
}
