/*
 * Turns typed text into a day or a refusal and keeps the message and the popup calendar in step
 * with it. The text is the single source: the caller's new date, the arrow keys and a picked day
 * just write text, and its change signal runs `evaluate`, which derives the date, the refusal, the
 * message and the calendar's selection and then emits the signals. Range limits act twice, on
 * typed days in `evaluate` and on the days the calendar offers. The calendar is built on first
 * opening, so code that touches it has to allow for its absence.
 */
#include "designkit/compactdatefield.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/fieldmessage.h"
#include "designkit/symbols.h"
#include "designkit/textfields.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One pattern for every field of the process, built once.
const QRegularExpression &datePattern() {
  // Checks the form only: the year takes two or four digits but not three, so "1.2.24" matches and
  // "1.2.024" does not, while "31.2.2024" matches here and fails later in `parse`.
  static const QRegularExpression pattern(
      QStringLiteral(R"(^(\d{1,2})\.(\d{1,2})\.(\d{2}|\d{4})$)"));
  return pattern;
}

// Lets "1. 2. 24" read as "1.2.24". Inside the text only the plain space goes; a tab between the
// parts still fails the pattern.
QString compacted(const QString &text) {
  QString compact = text.trimmed();
  compact.remove(u' ');
  return compact;
}

const QString calendarHelp = QStringLiteral("Datum im Kalender auswählen");

// The calendar's own limits where the field sets none.
const QDate firstCalendarDay(100, 1, 1);
const QDate lastCalendarDay(9999, 12, 31);

} // namespace

CompactDateField::CompactDateField(const QString &title, QDate date, QWidget *parent)
    : QWidget(parent) {
  auto *column = columnLayout(this, 4);
  auto *row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  column->addLayout(row);

  if (!title.isEmpty()) {
    m_title = new QLabel(title, this);
    row->addWidget(m_title);
  }

  m_field = new QLineEdit(this);
  applyTelmokarTextFieldStyle(m_field);
  m_field->setFixedWidth(160);
  m_field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_field->setText(format(date));
  // Key presses pass through `eventFilter` before the line edit sees them, which is how the field
  // claims the arrow and calendar keys.
  m_field->installEventFilter(this);
  row->addWidget(m_field);

  m_button = new QToolButton(this);
  m_button->setAutoRaise(true);
  m_button->setIcon(
      Symbols::icon(QStringLiteral("calendar"), AppTheme::Colors::textSecondary().color(), 16));
  m_button->setToolTip(calendarHelp);
  m_button->setCursor(Qt::PointingHandCursor);
  row->addWidget(m_button);
  row->addStretch(1);

  // Under the entry and no wider than it, so a long message wraps instead of widening the form.
  m_message = new FieldMessage(m_field, this);
  // Measured only now, with title, field and button in the row; a later change to the row does not
  // reach this width.
  m_message->setMaximumTextWidth(row->sizeHint().width());
  column->addWidget(m_message);

  setFieldAccessibleName(title.isEmpty() ? QStringLiteral("Datum") : title);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

  connect(m_field, &QLineEdit::textChanged, this, &CompactDateField::evaluate);
  connect(m_field, &QLineEdit::editingFinished, this, &CompactDateField::commitText);
  connect(m_button, &QToolButton::clicked, this, &CompactDateField::toggleCalendar);

  // The start text was set before the signals were connected, so it is evaluated by hand. The
  // start day counts as already reported: typing it again emits no `dateChanged`.
  const QSignalBlocker quiet(this);
  evaluate();
  m_accepted = m_date;
}

std::optional<QDate> CompactDateField::parse(const QString &text) {
  const auto match = datePattern().match(compacted(text));
  if (!match.hasMatch()) return std::nullopt;
  const int day = match.capturedView(1).toInt();
  const int month = match.capturedView(2).toInt();
  int year = match.capturedView(3).toInt();
  // The number of digits decides, not the value: "24" becomes 2024 and "99" becomes 2099, while
  // "0024" stays the year 24.
  if (match.capturedLength(3) == 2) year += 2000;
  const QDate date(year, month, day);
  // QDate knows the length of each month, so 29.2.2023 gives nothing and 29.2.2024 gives a day.
  // The year 0000 fails too, as QDate has no year 0.
  if (!date.isValid()) return std::nullopt;
  return date;
}

QString CompactDateField::format(QDate date) {
  return date.toString(u"dd.MM.yyyy");
}

void CompactDateField::setFieldAccessibleName(const QString &name) {
  m_field->setAccessibleName(name);
  m_button->setAccessibleName(calendarHelp + QStringLiteral(": ") + name);
}

// Judges the present text again, so a day accepted before may be refused now, and a refused one
// may be accepted and reported from within this call. An empty message selects the standard text
// that names the limit.
void CompactDateField::setMinimumDate(QDate date, const QString &message) {
  m_minimum = date;
  m_tooEarly = message;
  applyCalendarRange();
  evaluate();
}

void CompactDateField::setMaximumDate(QDate date, const QString &message) {
  m_maximum = date;
  m_tooLate = message;
  applyCalendarRange();
  evaluate();
}

QString CompactDateField::message() const {
  return m_message ? m_message->message() : QString();
}

// The view stays a child of this field until it is laid out elsewhere. `m_message` is a guarded
// pointer: it turns null if the view is deleted with its new parent, which `message` and
// `showMessage` test for.
FieldMessage *CompactDateField::takeMessage() {
  layout()->removeWidget(m_message);
  return m_message;
}

bool CompactDateField::isShowingCalendar() const {
  return m_popup && m_popup->isVisible();
}

// Only writes text, so a new valid day is reported through `dateChanged` even though the caller
// set it. Setting the text already there emits nothing, which ends a loop between handler and
// field.
void CompactDateField::setDate(QDate date) {
  if (isShowingCalendar() || !m_field->hasFocus()) m_field->setText(format(date));
}

void CompactDateField::evaluate() {
  const QString text = compacted(m_field->text());
  QDate date;
  std::optional<QString> problem;
  if (text.isEmpty()) {
    problem = QStringLiteral("Bitte ein Datum eingeben.");
  } else if (!datePattern().match(text).hasMatch()) {
    problem = QStringLiteral("Bitte ein gültiges Datum eingeben (TT.MM.JJJJ).");
  } else if (const auto day = parse(text); !day) {
    problem = QStringLiteral("Den %1 gibt es nicht.").arg(text);
  } else if (m_minimum.isValid() && *day < m_minimum) {
    // `day` holds a value here, since the branch before caught the empty case and the variable
    // lives on through the chain.
    problem = m_tooEarly.isEmpty()
                  ? QStringLiteral("Bitte ein Datum ab dem %1 eingeben.").arg(format(m_minimum))
                  : m_tooEarly;
  } else if (m_maximum.isValid() && *day > m_maximum) {
    problem = m_tooLate.isEmpty()
                  ? QStringLiteral("Bitte ein Datum bis zum %1 eingeben.").arg(format(m_maximum))
                  : m_tooLate;
  } else {
    date = *day;
  }
  // Both flags must be taken before the members are overwritten. With 01.02.2024 accepted,
  // deleting the last digit sets only `changed`; typing it again brings back the accepted day, so
  // `entryChanged` is emitted once more but `dateChanged` is not.
  const bool changed = date != m_date || problem != m_problem;
  // Only an accepted value reaches the caller's date; a refused text leaves it as it was and
  // is told through `entryChanged`.
  const bool accepted = !problem && date != m_accepted;
  m_date = date;
  m_problem = problem;
  if (accepted) m_accepted = date;
  showMessage();
  // The calendar shows the day the text stands for.
  if (m_calendar && date.isValid() && m_calendar->selectedDate() != date) {
    const QSignalBlocker block(m_calendar);
    m_calendar->setSelectedDate(date);
  }
  // The signals come last, when date, problem, message and calendar already agree, so a handler
  // reads a consistent state.
  if (accepted) Q_EMIT dateChanged(date);
  if (changed) Q_EMIT entryChanged();
}

void CompactDateField::showMessage() {
  // A field that is off or hidden is not in use: a message taken out of it hides with it. (Only
  // an explicit hide counts; a field not shown yet is shown with its form.)
  const bool hidden = testAttribute(Qt::WA_WState_ExplicitShowHide) && isHidden();
  if (m_message) m_message->setMessage(isEnabled() && !hidden ? m_problem : std::nullopt);
}

bool CompactDateField::event(QEvent *event) {
  const bool handled = QWidget::event(event);
  const QEvent::Type type = event->type();
  // The two parent events tell of the field's own show and hide even while the form around it is
  // not visible, when plain show and hide events would not come.
  if (type == QEvent::EnabledChange || type == QEvent::ShowToParent || type == QEvent::HideToParent)
    showMessage();
  return handled;
}

void CompactDateField::commitText() {
  // An accepted day is written out in full ("1.2.24" becomes "01.02.2024"); anything else stays
  // as typed.
  if (m_date.isValid()) m_field->setText(format(m_date));
}

QDate CompactDateField::clamped(QDate date) const {
  if (m_minimum.isValid() && date < m_minimum) return m_minimum;
  if (m_maximum.isValid() && date > m_maximum) return m_maximum;
  return date;
}

void CompactDateField::pick(QDate date) {
  m_field->setText(format(date));
}

void CompactDateField::stepDay(int days) {
  // From the day the text names (even one out of range), else from today.
  const std::optional<QDate> typed = parse(m_field->text());
  const QDate from = typed ? *typed : QDate::currentDate();
  // With a minimum of 10.03.2024, Down from that day stays there and Up from 01.03.2024 jumps to
  // it. Without a readable day the first key press gives today itself, not its neighbour.
  pick(clamped(typed ? from.addDays(days) : from));
}

bool CompactDateField::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_field && event->type() == QEvent::KeyPress) {
    const auto *key = static_cast<QKeyEvent *>(event);
    // Qt sets the keypad modifier for arrows on the number pad, and on macOS for the ordinary
    // arrows too; left in, it would defeat the comparisons below.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && modifiers == Qt::AltModifier)) {
      if (!isShowingCalendar()) toggleCalendar();
      return true;
    }
    if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && modifiers == Qt::NoModifier) {
      stepDay(key->key() == Qt::Key_Up ? 1 : -1);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Limits may be set before the calendar exists; `toggleCalendar` calls this again when it builds
// one. A narrower range can move the calendar's selection, so its signals are held back.
void CompactDateField::applyCalendarRange() {
  if (!m_calendar) return;
  const QSignalBlocker block(m_calendar);
  m_calendar->setDateRange(m_minimum.isValid() ? m_minimum : firstCalendarDay,
                           m_maximum.isValid() ? m_maximum : lastCalendarDay);
}

void CompactDateField::toggleCalendar() {
  if (isShowingCalendar()) {
    m_popup->hide();
    return;
  }
  if (!m_popup) {
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setFrameShape(QFrame::StyledPanel);
    // The click outside that closes the popup must not reopen it on the button.
    m_popup->setAttribute(Qt::WA_NoMouseReplay);
    auto *layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(14, 14, 14, 14);
    m_calendar = new QCalendarWidget(m_popup);
    m_calendar->setAccessibleName(QStringLiteral("Kalender"));
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    layout->addWidget(m_calendar);
    applyCalendarRange();
    // Picking a day selects it and leaves the calendar open.
    connect(m_calendar, &QCalendarWidget::clicked, this, &CompactDateField::pick);
    connect(m_calendar, &QCalendarWidget::activated, this, &CompactDateField::pick);
  }
  {
    // Opens on the typed day, or on today while the text gives none.
    const std::optional<QDate> typed = parse(m_field->text());
    const QSignalBlocker block(m_calendar);
    m_calendar->setSelectedDate(clamped(typed ? *typed : QDate::currentDate()));
  }
  // Sized before it is moved, because centring needs the final width: under a button 24 wide, a
  // popup 300 wide starts 138 left of the button's left edge.
  m_popup->adjustSize();
  const QPoint below = m_button->mapToGlobal(QPoint(m_button->width() / 2, m_button->height()));
  m_popup->move(below.x() - m_popup->width() / 2, below.y() + 4);
  m_popup->show();
  // From here the arrow keys move the calendar's selection instead of stepping the day; the text
  // follows only on a click or an activation.
  m_calendar->setFocus();
}
