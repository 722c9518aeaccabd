/*
 * Edits a vehicle's stored inspection data: the last inspection with its mileage, the due date and
 * an agreed appointment. OptionalDateBlock shows either a date field or a button to enter one, and
 * remembers whether its date was touched. InspectionEditView passes the vehicle, the save function
 * and its messages to VehicleDraftSheet and supplies draft(), which overlays the four edited
 * values on the stored draft. Changes in the sheet lead to refresh(), which shows the appointment
 * part and sets the save button according to canSave().
 */
#include "dovid/duedates/inspectioneditview.h"

#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/cards.h"
#include "designkit/compactdatefield.h"
#include "designkit/fieldmessage.h"
#include "designkit/symbols.h"
#include "designkit/toast.h"
#include "dovid/duedates/sheetparts.h"
#include "dovid/vehicleedit/sheetparts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

// Both states are built once and sync() switches between them. An empty `date` means the enter
// button is shown; this also happens when the caller's stored text could not be read as a date.
OptionalDateBlock::OptionalDateBlock(const QString &caption, const QString &enterHelp,
                                     std::optional<QDate> date, std::function<QDate()> defaultDate,
                                     QWidget *parent)
    : QWidget(parent), m_date(date), m_defaultDate(std::move(defaultDate)) {
  auto *column = columnLayout(this, 6);
  column->addWidget(blockCaption(caption));

  m_withDate = new QWidget;
  auto *withDate = columnLayout(m_withDate, 4);
  auto *row = new QHBoxLayout;
  row->setSpacing(6);
  withDate->addLayout(row);
  // Without a date the field starts with an invalid QDate, which stays hidden until setDate() has
  // filled it.
  m_field = new CompactDateField(QString(), date.value_or(QDate()));
  m_field->setFieldAccessibleName(caption);
  row->addWidget(m_field);
  m_remove = new QPushButton;
  m_remove->setFlat(true);
  // Keeps Enter in a field from pressing this button and removing the date.
  m_remove->setAutoDefault(false);
  m_remove->setIcon(Symbols::icon(QStringLiteral("xmark.circle.fill"),
                                  AppTheme::Colors::textSecondary().color(), 16));
  m_remove->setToolTip(QStringLiteral("Datum entfernen"));
  m_remove->setAccessibleName(QStringLiteral("Datum entfernen"));
  row->addWidget(m_remove);
  row->addStretch(1);
  // The field's message stands under the row, so the remove button stays beside the date.
  withDate->addWidget(m_field->takeMessage());
  column->addWidget(m_withDate);

  m_enter = new QPushButton(QStringLiteral("Nicht hinterlegt – Datum eintragen"));
  m_enter->setIcon(
      Symbols::icon(QStringLiteral("calendar.badge.plus"), AppTheme::Colors::accent().color(), 14));
  m_enter->setAutoDefault(false);
  m_enter->setToolTip(enterHelp);
  // The caption is part of the name so that a screen reader can tell the buttons of several blocks
  // apart.
  m_enter->setAccessibleName(caption + QStringLiteral(": Nicht hinterlegt – Datum eintragen"));
  column->addWidget(m_enter, 0, Qt::AlignLeft);

  connect(m_field, &CompactDateField::dateChanged, this, [this](QDate changed) {
    // setDate() stores the new date before it writes to the field, so a signal echoed by the field
    // ends here and the block reports the change once. An equal date also does not count as
    // touched.
    if (m_date == changed) return;
    m_date = changed;
    m_touched = true;
    Q_EMIT dateChanged();
  });
  connect(m_field, &CompactDateField::entryChanged, this, &OptionalDateBlock::entryChanged);
  connect(m_remove, &QPushButton::clicked, this, [this] { setDate(std::nullopt); });
  // The default is computed at the click, not when the block is built, so it can depend on what
  // was entered elsewhere in the meantime.
  connect(m_enter, &QPushButton::clicked, this, [this] { setDate(m_defaultDate()); });
  sync();
}

// m_date has to be set before the field, see the comparison in the field's handler. Any call
// counts as touched, even with the same date. Without a date the field keeps its old content,
// which is hidden and ignored by problem().
void OptionalDateBlock::setDate(std::optional<QDate> date) {
  m_date = date;
  m_touched = true;
  if (date) m_field->setDate(*date);
  sync();
  Q_EMIT dateChanged();
}

// A removed date has no problem, whatever text the hidden field still holds.
std::optional<QString> OptionalDateBlock::problem() const {
  return m_date ? m_field->problem() : std::nullopt;
}

// Exactly one of the two parts is visible, decided by m_date alone.
void OptionalDateBlock::sync() {
  m_withDate->setVisible(m_date.has_value());
  m_enter->setVisible(!m_date.has_value());
}

InspectionEditView::InspectionEditView(Vehicle vehicle, OnSave onSave,
                                       const platform::DayClock &clock, QWidget *parent)
    : VehicleDraftSheet(std::move(vehicle), std::move(onSave), clock,
                        {QStringLiteral("TÜV-Daten gespeichert"),
                         QStringLiteral("Die TÜV-Daten konnten nicht gespeichert werden.")},
                        parent) {
  setWindowTitle(QStringLiteral("TÜV bearbeiten"));
  setMinimumSize(620, 520);
  resize(680, 620);

  const QDate today = m_clock.today();
  // The switch follows the presence of a stored text, readable or not. When it is missing or
  // unreadable, the field proposes today plus seven days, for example 2025-03-21 on 2025-03-14.
  // That proposal is not written while the appointment is untouched.
  m_hasAppointment = m_vehicle.tuvAppointmentDate.has_value();
  m_appointmentDate =
      apiDayFormatter::date(m_vehicle.tuvAppointmentDate).value_or(today.addDays(7));

  QWidget *header = sheetTitleRow(QStringLiteral("checkmark.seal.fill"), AppTheme::Colors::green(),
                                  QStringLiteral("TÜV bearbeiten"), m_vehicle);

  const SheetBody sheet = sheetBody();
  QVBoxLayout *column = sheet.column;
  m_banner = sheet.banner;

  // Hauptuntersuchung
  auto *inspectionContent = new QWidget;
  auto *inspectionColumn = columnLayout(inspectionContent, 14);
  auto *firstRow = new QHBoxLayout;
  firstRow->setSpacing(24);
  m_inspection = new OptionalDateBlock(
      QStringLiteral("Letzte Hauptuntersuchung"),
      QStringLiteral("Datum der letzten Hauptuntersuchung eintragen"),
      apiDayFormatter::date(m_vehicle.inspectionDate), [this] { return m_clock.today(); });
  firstRow->addWidget(m_inspection, 0, Qt::AlignTop);
  m_mileage = new KilometerField(m_vehicle.inspectionMileage, true,
                                 QStringLiteral("Kilometerstand bei Prüfung"));
  m_mileage->setPlaceholderText(QStringLiteral("Nicht hinterlegt"));
  m_mileage->setFixedWidth(130);
  // Any whole number is passed on as typed; the field's own message says when its text does
  // not read.
  firstRow->addWidget(
      captionedBlock(QStringLiteral("Kilometerstand bei Prüfung"), kilometreBlock(m_mileage)), 0,
      Qt::AlignTop);
  firstRow->addStretch(1);
  inspectionColumn->addLayout(firstRow);
  // The lambda asks for the default at the click, so the proposal builds on the last inspection as
  // entered in the block above.
  m_due = new OptionalDateBlock(
      QStringLiteral("TÜV fällig am"), QStringLiteral("Fälligkeit der Hauptuntersuchung eintragen"),
      apiDayFormatter::date(m_vehicle.tuvDueDate), [this] { return defaultDueDate(); });
  inspectionColumn->addWidget(m_due);
  inspectionColumn->addWidget(infoNote(
      QStringLiteral("Der TÜV-Status wird anhand des nächsten Termins automatisch überwacht.")));
  column->addWidget(new TelmokarEditorCard(QStringLiteral("Hauptuntersuchung"),
                                           QStringLiteral("checkmark.seal.fill"),
                                           inspectionContent));

  // Vereinbarter Prüftermin
  auto *appointmentContent = new QWidget;
  auto *appointmentColumn = columnLayout(appointmentContent, 12);
  m_appointmentSwitch = new QCheckBox(QStringLiteral("Prüftermin vereinbart"));
  // Set before toggled is connected, so showing the stored state does not mark the appointment as
  // touched.
  m_appointmentSwitch->setChecked(m_hasAppointment);
  appointmentColumn->addWidget(m_appointmentSwitch);
  m_appointmentBlock = new QWidget;
  auto *appointmentBlockColumn = columnLayout(m_appointmentBlock, 10);
  m_appointmentField = new CompactDateField(QString(), m_appointmentDate);
  m_appointmentField->setFieldAccessibleName(QStringLiteral("Geplanter Prüftermin"));
  appointmentBlockColumn->addWidget(
      captionedBlock(QStringLiteral("Geplanter Prüftermin"), m_appointmentField));
  m_appointmentMessage = new FieldMessage(m_appointmentField);
  appointmentBlockColumn->addWidget(m_appointmentMessage);
  appointmentBlockColumn->addWidget(
      infoNote(QStringLiteral("Der gesetzliche TÜV-Termin bleibt unverändert. Hier wird nur der "
                              "vereinbarte Prüftermin gespeichert.")));
  appointmentColumn->addWidget(m_appointmentBlock);
  column->addWidget(new TelmokarEditorCard(QStringLiteral("Vereinbarter Prüftermin"),
                                           QStringLiteral("calendar.badge.checkmark"),
                                           appointmentContent));
  column->addStretch(1);

  const SheetFooter footer = sheetFooter(
      this, QStringLiteral("TÜV speichern"), QStringLiteral("externaldrive.fill.badge.checkmark"),
      [this] { save(); }, 0, 16);
  // This constructor does not assign m_saveButton or m_spinner itself, so the footer must be
  // handed over before the next line and before refresh() use them.
  useFooter(footer);
  // Enter can then trigger the save; the buttons inside the date blocks have this turned off.
  m_saveButton->setAutoDefault(true);

  layOutSheet(this, header, sheetScrollArea(sheet.widget, QStringLiteral("TÜV-Daten")),
              footer.widget);

  connect(m_inspection, &OptionalDateBlock::dateChanged, this, &InspectionEditView::refresh);
  connect(m_due, &OptionalDateBlock::dateChanged, this, &InspectionEditView::refresh);
  for (OptionalDateBlock *block : {m_inspection, m_due})
    connect(block, &OptionalDateBlock::entryChanged, this, &InspectionEditView::refresh);
  connect(m_appointmentField, &CompactDateField::entryChanged, this, &InspectionEditView::refresh);
  connect(m_mileage, &KilometerField::valueChanged, this, &InspectionEditView::refresh);
  // Switching off and on again counts as touched, so the date in the field is then written in
  // place of the stored text.
  connect(m_appointmentSwitch, &QCheckBox::toggled, this, [this](bool on) {
    m_hasAppointment = on;
    m_appointmentTouched = true;
    refresh();
  });
  connect(m_appointmentField, &CompactDateField::dateChanged, this, [this](QDate date) {
    // A repeated signal with the same date must not mark the appointment as touched, or draft()
    // would replace the stored text.
    if (date == m_appointmentDate) return;
    m_appointmentDate = date;
    m_appointmentTouched = true;
    refresh();
  });
  refresh();
}

// Two years after the entered last inspection, or after today without one: 2024-05-10 gives
// 2026-05-10. If the sum is not a valid date, the base itself is returned.
QDate InspectionEditView::defaultDueDate() const {
  const QDate base = m_inspection->date().value_or(m_clock.today());
  const QDate due = base.addYears(2);
  return due.isValid() ? due : base;
}

// Today still counts as valid. On 2025-03-14 a stored appointment of 2025-03-10 keeps the save off
// until it is moved or the switch is turned off; with the switch off the date does not matter.
bool InspectionEditView::isAppointmentValid() const {
  return !m_hasAppointment || m_appointmentDate >= m_clock.today();
}

// Starts from storedDraft() and replaces only the values this sheet edits, so the rest of the
// vehicle's data goes back as that draft holds it.
VehicleUpdateDraft InspectionEditView::draft() const {
  const Vehicle &v = m_vehicle;
  VehicleUpdateDraft draft = storedDraft();
  // An untouched date goes back as stored, so a text the sheet cannot read is never erased.
  const auto written = [](const OptionalDateBlock *block,
                          const std::optional<QString> &stored) -> std::optional<QString> {
    // Three outcomes: untouched returns the stored text, touched and removed returns nothing and
    // so clears the value, touched with a date returns the newly formatted day.
    if (!block->isTouched()) return stored;
    if (!block->date()) return std::nullopt;
    return apiDayFormatter::string(*block->date());
  };
  draft.inspectionDate = written(m_inspection, v.inspectionDate);
  // Needs no touched flag, since the stored value is a number and not a text that might fail to
  // read.
  draft.inspectionMileage = m_mileage->value();
  draft.tuvDueDate = written(m_due, v.tuvDueDate);
  // The switch comes first: turned off, it clears the appointment even if a date was stored or
  // typed. Only then does the touched flag decide between the stored text and the field's date.
  if (!m_hasAppointment)
    draft.tuvAppointmentDate = std::nullopt;
  else if (!m_appointmentTouched)
    draft.tuvAppointmentDate = v.tuvAppointmentDate;
  else
    draft.tuvAppointmentDate = apiDayFormatter::string(m_appointmentDate);
  return draft;
}

// An unreadable appointment text counts only while the switch is on, because the field is hidden
// otherwise. The blocks apply the same rule to a removed date in their own problem().
bool InspectionEditView::hasRefusedDate() const {
  return m_inspection->problem() || m_due->problem() ||
         (m_hasAppointment && m_appointmentField->problem());
}

bool InspectionEditView::canSave() const {
  return isAppointmentValid() && !m_mileage->problem() && !hasRefusedDate();
}

// Run once at the end of the constructor and after each change. It reads the saving flag and the
// error message, and alters no entered value.
void InspectionEditView::refresh() {
  m_banner->setMessage(m_errorMessage);
  m_appointmentBlock->setVisible(m_hasAppointment);
  m_spinner->setVisible(m_isSaving);
  // A past appointment can be read by the field, so it needs this separate message; otherwise the
  // footer would point to a mark that is not there.
  m_appointmentMessage->setMessage(
      isAppointmentValid() ? std::nullopt
                           : std::optional(QStringLiteral(
                                 "Der vereinbarte Prüftermin liegt in der Vergangenheit.")));
  // The fields say what is wrong beside them; the footer points there.
  std::optional<QString> why;
  if (m_isSaving)
    why = QStringLiteral("Die TÜV-Daten werden gespeichert.");
  else if (!canSave())
    why = QStringLiteral("Bitte die markierten Angaben korrigieren.");
  // `why` is empty exactly when no save runs and canSave() holds, so each refusal comes with a
  // reason.
  setEnabledOrSayWhy(m_saveButton, why);
}
