#include "designkit/compactdatefield.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/symbols.h"
#include "designkit/textfields.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One pattern for every field of the process, built once.
const QRegularExpression &datePattern() {
  static const QRegularExpression pattern(
      QStringLiteral(R"(^(\d{1,2})\.(\d{1,2})\.(\d{2}|\d{4})$)"));
  return pattern;
}

} // namespace

CompactDateField::CompactDateField(const QString &title, QDate date, QWidget *parent)
    : QWidget(parent), m_selection(date) {
  auto *row = rowLayout(this, 8);

  if (!title.isEmpty()) {
    m_title = new QLabel(title, this);
    row->addWidget(m_title);
  }

  m_field = new QLineEdit(this);
  applyTelmokarTextFieldStyle(m_field);
  m_field->setFixedWidth(160);
  m_field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_field->setText(format(date));
  m_field->setAccessibleName(title.isEmpty() ? tr("Datum") : title);
  row->addWidget(m_field);

  m_button = new QToolButton(this);
  m_button->setAutoRaise(true);
  m_button->setIcon(
      Symbols::icon(QStringLiteral("calendar"), AppTheme::Colors::textSecondary().color(), 16));
  m_button->setToolTip(QStringLiteral("Datum im Kalender auswählen"));
  m_button->setAccessibleName(QStringLiteral("Datum im Kalender auswählen"));
  m_button->setCursor(Qt::PointingHandCursor);
  row->addWidget(m_button);

  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

  connect(m_field, &QLineEdit::textEdited, this, &CompactDateField::syncSelectionFromText);
  connect(m_field, &QLineEdit::editingFinished, this, &CompactDateField::commitText);
  connect(m_button, &QToolButton::clicked, this, &CompactDateField::toggleCalendar);
}

std::optional<QDate> CompactDateField::parse(const QString &text) {
  QString compact = text.trimmed();
  compact.remove(u' ');
  const auto match = datePattern().match(compact);
  if (!match.hasMatch()) return std::nullopt;
  const int day = match.capturedView(1).toInt();
  const int month = match.capturedView(2).toInt();
  int year = match.capturedView(3).toInt();
  if (match.capturedLength(3) == 2) year += 2000;
  const QDate date(year, month, day);
  if (!date.isValid()) return std::nullopt;
  return date;
}

QString CompactDateField::format(QDate date) {
  return date.toString(u"dd.MM.yyyy");
}

void CompactDateField::setFieldAccessibleName(const QString &name) {
  m_field->setAccessibleName(name);
}

bool CompactDateField::isShowingCalendar() const {
  return m_popup && m_popup->isVisible();
}

void CompactDateField::setDate(QDate date) {
  if (!date.isValid()) return;
  select(date, false);
}

void CompactDateField::select(QDate date, bool fromText) {
  const bool changed = date != m_selection;
  m_selection = date;
  // The calendar shows the selection; while it is open the text follows every change.
  if (m_calendar && m_calendar->selectedDate() != date) {
    const QSignalBlocker block(m_calendar);
    m_calendar->setSelectedDate(date);
  }
  if (isShowingCalendar() || (!fromText && !m_field->hasFocus())) m_field->setText(format(date));
  if (changed) Q_EMIT dateChanged(date);
}

void CompactDateField::syncSelectionFromText() {
  if (const auto date = parse(m_field->text())) select(*date, true);
}

void CompactDateField::commitText() {
  if (const auto date = parse(m_field->text())) {
    select(*date, true);
    m_field->setText(format(*date));
  } else if (!m_keepsUnreadableText) {
    m_field->setText(format(m_selection));
  }
}

bool CompactDateField::textReads() const {
  return parse(m_field->text()).has_value();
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
    // Picking a day selects it and leaves the calendar open.
    connect(m_calendar, &QCalendarWidget::clicked, this,
            [this](QDate date) { select(date, false); });
    connect(m_calendar, &QCalendarWidget::activated, this,
            [this](QDate date) { select(date, false); });
  }
  {
    const QSignalBlocker block(m_calendar);
    m_calendar->setSelectedDate(m_selection);
  }
  m_popup->adjustSize();
  const QPoint below = m_button->mapToGlobal(QPoint(m_button->width() / 2, m_button->height()));
  m_popup->move(below.x() - m_popup->width() / 2, below.y() + 4);
  m_popup->show();
}
