#pragma once

#include <QDate>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class QCalendarWidget;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

// The small date entry of the Dovid forms: a text field for "dd.MM.yyyy" and a calendar button
// with a month calendar in a popup. It always holds a date; the caller's date changes only
// through `dateChanged`, and text that does not read as a date is never written to it.
class CompactDateField : public QWidget {
  Q_OBJECT

public:
  // `title` is shown in front of the field when not empty.
  explicit CompactDateField(const QString &title, QDate date, QWidget *parent = nullptr);

  QDate date() const { return m_selection; }
  // A change from the caller. While the text field has focus its text stays as typed (the
  // next commit decides); otherwise, or while the calendar is open, the text follows.
  void setDate(QDate date);

  // The name a screen reader gives the text field (the form's caption of the field).
  void setFieldAccessibleName(const QString &name);
  // Text that does not read as a date stays as typed when the field is left, instead of going
  // back to the date's text; the form that asks for this refuses it beside the field.
  void setKeepsUnreadableText(bool keeps) { m_keepsUnreadableText = keeps; }
  // Whether the text as it stands reads as a date.
  bool textReads() const;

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
  void dateChanged(QDate date);

private:
  void syncSelectionFromText();
  void commitText();
  void toggleCalendar();
  // Sets the selection; `fromText` means the text field started it and keeps its text.
  void select(QDate date, bool fromText);

  QDate m_selection;
  bool m_keepsUnreadableText = false;
  QLabel *m_title = nullptr;
  QLineEdit *m_field = nullptr;
  QToolButton *m_button = nullptr;
  QPointer<QFrame> m_popup;
  QCalendarWidget *m_calendar = nullptr;
};
