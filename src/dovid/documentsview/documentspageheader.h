#pragma once

#include "designkit/pageheaderband.h"

#include <QDateTime>
#include <QList>
#include <functional>

class ReminderStore;
class TelmokarHeaderBellButton;

// The band over the documents page when the window hands it no shared header controls: logo,
// title and subtitle; on the right the reminder bell, the page's actions and the status line.
class DocumentsPageHeader : public PageHeaderBand {
  Q_OBJECT

public:
  DocumentsPageHeader(ReminderStore &reminders, const QString &title, const QString &subtitle,
                      QList<QWidget *> actions, QWidget *parent = nullptr);

  TelmokarHeaderBellButton *bell() const { return m_side->bell(); }
  QString statusText() const { return m_side->statusText(); }
  // "15.12.26, 14:05".
  static QString dateText(const QDateTime &now);
  // The clock of the status line; tests pin it.
  void setClock(std::function<QDateTime()> clock) { m_side->setClock(std::move(clock)); }

private:
  void updateBell();

  ReminderStore &m_reminders;
  PageHeaderSide *m_side;
};
