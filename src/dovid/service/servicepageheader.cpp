#include "dovid/service/servicepageheader.h"

#include "designkit/apptheme.h"
#include "designkit/designtext.h"
#include "designkit/pageheader.h"
#include "designkit/painting.h"
#include "dovid/reminders/reminderstore.h"
#include "dovid/service/servicepagerules.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using namespace servicepage;

ServicePageHeader::ServicePageHeader(ReminderStore &reminders, FleetHeaderControls controls,
                                     QList<QWidget *> actions, QWidget *parent)
    : QWidget(parent), m_reminders(reminders), m_controls(std::move(controls)),
      m_clock([] { return QDateTime::currentDateTime(); }) {
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(24, 12, 24, 12);
  row->setSpacing(20);
  auto *brand = new QHBoxLayout;
  brand->setSpacing(10);
  auto *logo = new TelmokarLogo(42, this);
  logo->setAccessibleName(QStringLiteral("TELMOKAR"));
  brand->addWidget(logo);
  auto *titles = new QVBoxLayout;
  titles->setSpacing(2);
  titles->addWidget(new DesignText(QStringLiteral("Service"), AppTheme::Typography::title24(),
                                   AppTheme::Colors::textPrimary(), this));
  titles->addWidget(new DesignText(QStringLiteral("Wartungen, Termine und Servicehistorie"),
                                   AppTheme::systemFont(13), AppTheme::Colors::textSecondary(),
                                   this));
  brand->addLayout(titles);
  row->addLayout(brand);
  row->addStretch();
  row->addSpacing(16);

  auto *right = new QVBoxLayout;
  right->setSpacing(6);
  auto *controlsRow = new QHBoxLayout;
  controlsRow->setSpacing(8);
  controlsRow->addStretch();
  m_bell = new TelmokarHeaderBellButton(
      0, TelmokarStatus::critical, [] { postShowCurrentReminder(); }, this);
  m_bell->setAccessibleName(QStringLiteral("Benachrichtigungen"));
  controlsRow->addWidget(m_bell);
  for (QWidget *action : actions)
    controlsRow->addWidget(action);
  right->addLayout(controlsRow);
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
  row->addLayout(right);

  connect(&m_reminders, &ReminderStore::vehiclesChanged, this, &ServicePageHeader::updateBell);
  m_minute.setSingleShot(true);
  connect(&m_minute, &QTimer::timeout, this, [this] {
    updateStatus();
    scheduleMinute();
  });
  updateBell();
  updateStatus();
  scheduleMinute();
}

void ServicePageHeader::setControls(FleetHeaderControls controls) {
  m_controls = std::move(controls);
  updateStatus();
}

void ServicePageHeader::setClock(std::function<QDateTime()> clock) {
  m_clock = std::move(clock);
  updateStatus();
}

void ServicePageHeader::updateBell() {
  const int count = int(m_reminders.entries().size());
  m_bell->setCount(count);
  m_bell->setToolTip(bellToolTip(count));
  m_bell->setEnabled(count > 0);
}

void ServicePageHeader::updateStatus() {
  m_date->setText(headerDateText(m_clock()));
  // The line tells what the window knows of the connection; it never claims one untested.
  if (!m_controls.isConnectionKnown) {
    m_dot->setColor(AppTheme::Colors::textSecondary());
    m_connection->setText(QStringLiteral("Verbindung wird geprüft …"));
  } else if (m_controls.isSystemConnected) {
    m_dot->setColor(AppTheme::Colors::green());
    m_connection->setText(QStringLiteral("System verbunden"));
  } else {
    m_dot->setColor(AppTheme::Colors::red());
    m_connection->setText(QStringLiteral("Server nicht erreichbar"));
  }
}

QString ServicePageHeader::statusText() const {
  return m_date->text() + QStringLiteral(" · ") + m_connection->text();
}

void ServicePageHeader::scheduleMinute() {
  const QDateTime now = m_clock();
  const int msecs = 60000 - (now.time().second() * 1000 + now.time().msec());
  m_minute.start(std::max(msecs, 1000));
}

void ServicePageHeader::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), AppTheme::Header::background().color());
  painter.fillRect(QRect(0, height() - 1, width(), 1), AppTheme::Colors::divider().color());
}
