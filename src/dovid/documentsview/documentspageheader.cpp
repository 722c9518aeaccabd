/*
 * Builds the page's own header band and keeps its bell in step with the reminder store. The
 * constructor lays out logo, titles and the side part once; afterwards only updateBell changes
 * anything, driven by the store's two signals. The store is held by reference and must outlive the
 * band.
 */
#include "dovid/documentsview/documentspageheader.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/designtext.h"
#include "designkit/pageheader.h"
#include "dovid/reminders/reminderstore.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

DocumentsPageHeader::DocumentsPageHeader(ReminderStore &reminders, const QString &title,
                                         const QString &subtitle, QList<QWidget *> actions,
                                         QWidget *parent)
    : PageHeaderBand(parent), m_reminders(reminders) {
  auto *row = rowLayout(this, 10, {24, 12, 24, 12});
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
  // Only the titles get a stretch factor, so they take the spare width and push the side part to
  // the right edge.
  row->addLayout(titles, 1);
  row->addSpacing(16);

  // The callback asks the store at the moment of the click, so it does not depend on what
  // updateBell last displayed.
  m_side = new PageHeaderSide(
      &DocumentsPageHeader::dateText,
      [this] {
        // With no reminder and no failure the bell has nothing to show.
        if (!m_reminders.entries().isEmpty() || m_reminders.errorMessage())
          postShowCurrentReminder(this);
      },
      std::move(actions), this);
  m_side->setConnection(AppTheme::Colors::green(), QStringLiteral("System verbunden"));
  row->addWidget(m_side);

  connect(&m_reminders, &ReminderStore::vehiclesChanged, this, &DocumentsPageHeader::updateBell);
  connect(&m_reminders, &ReminderStore::errorMessageChanged, this,
          &DocumentsPageHeader::updateBell);
  // The signals report only later changes; without this call, reminders loaded before the band
  // existed would not show.
  updateBell();
}

// The locale is fixed, so the system language has no influence. 5 March 2024 at 9:07 gives
// "05.03.24, 09:07".
QString DocumentsPageHeader::dateText(const QDateTime &now) {
  return QLocale(QLocale::German, QLocale::Germany)
      .toString(now, QStringLiteral("dd.MM.yy, HH:mm"));
}

void DocumentsPageHeader::updateBell() {
  const int count = int(m_reminders.entries().size());
  // A failed load shows "!" with the reason, as the window's own header does.
  const std::optional<QString> problem = m_reminders.errorMessage();
  // The bell's own tooltip names the count, or the problem.
  bell()->setCount(count);
  // Set on each update, even when empty, so that a problem disappears once the store has cleared
  // its error.
  bell()->setProblem(problem);
}
