/*
 * Builds the service page's header band and keeps its bell and connection line current. The
 * constructor lays out logo and titles on the left and a PageHeaderSide on the right, which
 * carries the bell, the page's actions and the status line. From then on the bell follows the
 * reminder store's signals, while the connection line changes only when setControls hands in new
 * controls.
 */
#include "dovid/service/servicepageheader.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/designtext.h"
#include "designkit/pageheader.h"
#include "dovid/common/texthelpers.h"
#include "dovid/reminders/reminderstore.h"
#include "dovid/service/servicepagerules.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace servicepage;

ServicePageHeader::ServicePageHeader(ReminderStore &reminders, FleetHeaderControls controls,
                                     QList<QWidget *> actions, QWidget *parent)
    : PageHeaderBand(parent), m_reminders(reminders), m_controls(std::move(controls)) {
  auto *row = rowLayout(this, 20, {24, 12, 24, 12});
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
  // The stretch takes the spare width and so pushes the side part to the right; the fixed spacing
  // keeps a gap when no width is left over.
  row->addStretch();
  row->addSpacing(16);

  // Must exist before the two update calls below, since both reach their widgets through m_side.
  m_side = new PageHeaderSide(
      &headerDateText, [this] { postShowCurrentReminder(this); }, std::move(actions), this);
  row->addWidget(m_side);

  connect(&m_reminders, &ReminderStore::vehiclesChanged, this, &ServicePageHeader::updateBell);
  connect(&m_reminders, &ReminderStore::errorMessageChanged, this, &ServicePageHeader::updateBell);
  // The signals report only later changes, so the state at construction is drawn here once.
  updateBell();
  updateConnection();
}

void ServicePageHeader::setControls(FleetHeaderControls controls) {
  m_controls = std::move(controls);
  updateConnection();
}

void ServicePageHeader::updateBell() {
  const int count = int(m_reminders.entries().size());
  // A failed load is no "Keine Warnmeldungen": the bell shows "!" with the reason, as the
  // window's own header does, and opens the reminder list.
  const std::optional<QString> problem = m_reminders.errorMessage();
  bell()->setCount(count);
  bell()->setProblem(problem);
  // The count's tooltip is set only without a problem, so it does not replace the reason for a
  // failed load.
  if (!problem) bell()->setToolTip(reminderBellToolTip(count));
  // Without reminders the bell is disabled, unless there is a problem to open: count 0 with an
  // error still leaves it clickable.
  bell()->setEnabled(count > 0 || problem);
}

void ServicePageHeader::updateConnection() {
  // The line tells what the window knows of the connection; it never claims one untested.
  if (!m_controls.isConnectionKnown)
    m_side->setConnection(AppTheme::Colors::textSecondary(),
                          QStringLiteral("Verbindung wird geprüft …"));
  else if (m_controls.isSystemConnected)
    m_side->setConnection(AppTheme::Colors::green(), QStringLiteral("System verbunden"));
  else
    m_side->setConnection(AppTheme::Colors::red(), QStringLiteral("Server nicht erreichbar"));
}
