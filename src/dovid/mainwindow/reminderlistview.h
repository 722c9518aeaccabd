#pragma once

#include "designkit/hoverbutton.h"
#include "dovid/mainwindow/reminderrules.h"

#include <QAbstractButton>
#include <QDialog>
#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;
class QLabel;

// One reminder row: status text, vehicle, plate, due text and a chevron.
class TelmokarReminderListRow : public HoverButton {
  Q_OBJECT

public:
  TelmokarReminderListRow(PushReminder reminder, TelmokarReminderGroup group,
                          std::function<void()> action, QWidget *parent = nullptr);
  const PushReminder &reminder() const { return m_reminder; }
  TelmokarReminderGroup group() const { return m_group; }
  QSize sizeHint() const override { return QSize(600, 42); }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  PushReminder m_reminder;
  TelmokarReminderGroup m_group;
};

// The sheet "Meldungen": the due reminders grouped into urgent, soon due and information.
class TelmokarReminderListView : public QWidget {
  Q_OBJECT

public:
  TelmokarReminderListView(QList<ReminderListItem> items,
                           std::function<void(const ReminderListItem &)> onSelect,
                           std::function<void()> onClose, QWidget *parent = nullptr);

  void setItems(QList<ReminderListItem> items);
  // Why the reminders could not be loaded; shown in place of the summary.
  void setProblem(std::optional<QString> problem);
  QString summaryText() const;
  QList<TelmokarReminderListRow *> rows() const;
  int scrollAreaHeight() const;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void rebuild();

  QList<ReminderListItem> m_items;
  std::optional<QString> m_problem;
  std::function<void(const ReminderListItem &)> m_onSelect;
  std::function<void()> m_onClose;
  QLabel *m_summary;
  QScrollArea *m_scroll;
  QWidget *m_list = nullptr;
};

// The window-modal sheet that hosts the list; closing it in any way runs `onClose`.
class ReminderListSheet : public QDialog {
  Q_OBJECT

public:
  ReminderListSheet(QList<ReminderListItem> items,
                    std::function<void(const ReminderListItem &)> onSelect,
                    std::function<void()> onClose, QWidget *parent);
  TelmokarReminderListView *view() const { return m_view; }

private:
  TelmokarReminderListView *m_view;
};
