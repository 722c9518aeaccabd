#pragma once

#include "designkit/minutetimer.h"

#include <QDateTime>
#include <QList>
#include <QWidget>
#include <functional>

class DesignText;
class DotView;
class TelmokarHeaderBellButton;
class ThemeColor;

// The band of a page that draws a header of its own: the header background with the divider
// along its foot.
class PageHeaderBand : public QWidget {
  Q_OBJECT

public:
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent *event) override;
};

// The right side of such a band: the reminder bell, filled from one entry on, and the page's
// actions, and under them the date, a dot and the connection text. The date follows the clock's
// minute.
class PageHeaderSide : public QWidget {
  Q_OBJECT

public:
  PageHeaderSide(std::function<QString(const QDateTime &)> dateText,
                 std::function<void()> bellAction, QList<QWidget *> actions,
                 QWidget *parent = nullptr);

  TelmokarHeaderBellButton *bell() const { return m_bell; }
  void setConnection(const ThemeColor &dot, const QString &text);
  // "<date> · <connection>".
  QString statusText() const;
  // The clock of the status line; tests pin it.
  void setClock(std::function<QDateTime()> clock);

private:
  void updateDate();

  std::function<QString(const QDateTime &)> m_dateText;
  TelmokarHeaderBellButton *m_bell;
  DesignText *m_date;
  DotView *m_dot;
  DesignText *m_connection;
  MinuteTimer m_minute;
};
