#pragma once

#include <QDate>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class FieldMessage;
class QCalendarWidget;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

// The date entry of every form: a text field for "dd.MM.yyyy", a calendar button with a month
// calendar in a popup, and under them the message that says why the text is refused. The text
// stays as typed: a text that is no date, a day that does not exist or a day outside the allowed
// range gives no date and is refused beside the field, never replaced by another date. Up and
// Down step the day; F4 and Alt+Down open the calendar.
class CompactDateField : public QWidget {
  Q_OBJECT

public:
  // `title` is shown in front of the field when not empty.
  explicit CompactDateField(const QString &title, QDate date, QWidget *parent = nullptr);

  // The day the text stands for; invalid while the text is empty or refused.
  QDate date() const { return m_date; }
  // The day last reported through `dateChanged` (or given at the start): what the caller holds.
  QDate acceptedDate() const { return m_accepted; }
  // A change from the caller; an invalid date empties the field. While the text field has focus
  // its text stays as typed; otherwise, or while the calendar is open, the text follows.
  void setDate(QDate date);

  // The first and the last day the field accepts (invalid: no limit) and what it says about a
  // day beyond; the calendar offers only the days between.
  void setMinimumDate(QDate date, const QString &message = {});
  void setMaximumDate(QDate date, const QString &message = {});
  QDate minimumDate() const { return m_minimum; }
  QDate maximumDate() const { return m_maximum; }

  // Why the text is refused (an empty text too: a form without a date hides the field); none
  // while it gives a day.
  std::optional<QString> problem() const { return m_problem; }
  // The message shown under the field; empty while hidden (a disabled or hidden field shows
  // none).
  QString message() const;
  // The message's own view. A form whose row holds more than the field (a switch, a remove
  // button) takes it out and places it under the whole row, so that the row stays in line; the
  // field then no longer lays it out, and still says what it shows.
  FieldMessage *takeMessage();

  // The name a screen reader gives the text field: the form's caption of the field.
  void setFieldAccessibleName(const QString &name);

  // Reads a typed date: blanks removed, then day and month with one or two digits and a
  // four-digit year, separated by points; a two-digit year is read as 20yy (never as the
  // year 24). Days that do not exist, other separators and other year lengths give nothing.
  static std::optional<QDate> parse(const QString &text);
  // "dd.MM.yyyy".
  static QString format(QDate date);

  QLineEdit *textField() const { return m_field; }
  QToolButton *calendarButton() const { return m_button; }
  bool isShowingCalendar() const;
  QCalendarWidget *calendar() const { return m_calendar; }

Q_SIGNALS:
  // The accepted day changed. A refused text changes nothing here; `problem` says why and
  // `entryChanged` tells of it.
  void dateChanged(QDate date);
  // The date or the refusal changed: forms recheck whether they may save.
  void entryChanged();

protected:
  bool event(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void evaluate();
  void commitText();
  void toggleCalendar();
  void stepDay(int days);
  // A day picked in the calendar or stepped to: it replaces the text.
  void pick(QDate date);
  QDate clamped(QDate date) const;
  void applyCalendarRange();
  void showMessage();

  QDate m_date;
  QDate m_accepted;
  std::optional<QString> m_problem;
  QDate m_minimum;
  QDate m_maximum;
  QString m_tooEarly;
  QString m_tooLate;
  QLabel *m_title = nullptr;
  QLineEdit *m_field = nullptr;
  QToolButton *m_button = nullptr;
  QPointer<FieldMessage> m_message;
  QPointer<QFrame> m_popup;
  QCalendarWidget *m_calendar = nullptr;
};
