#pragma once

#include <QDateTime>
#include <QList>
#include <QTimer>
#include <QWidget>
#include <functional>

class DesignText;
class ReminderStore;
class TelmokarHeaderBellButton;

// The band over the documents page when the window hands it no shared header controls: logo,
// title and subtitle; on the right the reminder bell, the page's actions and the status line.
class DocumentsPageHeader : public QWidget {
  Q_OBJECT

public:
  DocumentsPageHeader(ReminderStore &reminders, const QString &title, const QString &subtitle,
                      QList<QWidget *> actions, QWidget *parent = nullptr);

  TelmokarHeaderBellButton *bell() const { return m_bell; }
  QString statusText() const;
  // "15.12.26, 14:05".
  static QString dateText(const QDateTime &now);
  // The clock of the status line; tests pin it.
  void setClock(std::function<QDateTime()> clock);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void updateBell();
  void updateStatus();
  void scheduleMinute();

  ReminderStore &m_reminders;
  TelmokarHeaderBellButton *m_bell;
  DesignText *m_date;
  DesignText *m_connection;
  std::function<QDateTime()> m_clock;
  QTimer m_minute;
};
