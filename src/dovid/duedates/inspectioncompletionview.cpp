/*
 * Shows a window-modal sheet for a completed inspection and passes the entered data to a coroutine
 * supplied by the caller. Field signals write into members, and refresh() then derives the banner,
 * the report card, the buttons and the spinner from those members. save() raises m_isSaving,
 * copies the values through input() and starts runSave(), whose result comes back through apply().
 * That either closes the sheet or shows a message and unlocks it for another try. While the flag
 * is up, choosing, removing and saving do nothing.
 */
#include "dovid/duedates/inspectioncompletionview.h"

#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/cards.h"
#include "designkit/compactdatefield.h"
#include "designkit/fieldmessage.h"
#include "designkit/symbols.h"
#include "designkit/toast.h"
#include "dovid/vehicleedit/sheetparts.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The caption has a fixed width so that the values of stacked rows start at the same edge. The row
// is created without a parent; the layout it is added to gives it one. Values can be selected, so
// a plate can be copied from the sheet.
QWidget *factRow(const QString &label, const QString &value, const QFont &valueFont) {
  auto *row = new QWidget;
  auto *layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  QLabel *caption =
      toneLabel(label, AppTheme::Typography::caption(), AppTheme::Colors::textSecondary());
  caption->setFixedWidth(160);
  layout->addWidget(caption);
  QLabel *text = toneLabel(value, valueFont, AppTheme::Colors::textPrimary());
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(text, 1);
  return row;
}

// A free coroutine, not a member, so that nothing after the co_await touches the view. All
// parameters are taken by value because the coroutine frame outlives the call in save(), which
// drops the returned task. Keeping `onSave` in the frame also keeps its captures alive while the
// pending task runs.
QCoro::Task<> runSave(InspectionCompletionView::OnSave onSave, TUVCompletionInput input,
                      QPointer<QWidget> toastWindow,
                      std::function<void(TUVCompletionResult)> apply) {
  QCoro::Task<TUVCompletionResult> pending = onSave(std::move(input));
  const TUVCompletionResult result = co_await std::move(pending);
  // A saved inspection is announced even when the sheet was closed meanwhile.
  if (result.kind == TUVCompletionResult::Kind::saved)
    postAppToast(toastWindow, QStringLiteral("Hauptuntersuchung gespeichert"),
                 AppToastStyle::success);
  // The callback checks by itself whether the sheet still exists, so this call is valid after the
  // sheet is gone.
  apply(result);
}

} // namespace

InspectionCompletionView::InspectionCompletionView(Vehicle vehicle, OnSave onSave,
                                                   const platform::DayClock &clock, QWidget *parent)
    : QDialog(parent), m_vehicle(std::move(vehicle)), m_onSave(std::move(onSave)), m_clock(clock) {
  setWindowTitle(QStringLiteral("TÜV durchgeführt"));
  setWindowModality(Qt::WindowModal);
  setMinimumSize(620, 500);
  resize(680, 570);

  // The start values are today, the vehicle's current mileage and a due date two years on:
  // 2025-03-14 gives 2027-03-14, and 2024-02-29 gives 2026-02-28 because QDate moves to the
  // closest valid day. This is computed once; changing the inspection date later leaves the due
  // date as it stands.
  m_inspectionDate = m_clock.today();
  m_inspectionMileage = m_vehicle.currentMileage;
  const QDate due = m_inspectionDate.addYears(2);
  // If the addition yields no valid date, the inspection date itself is used, which still
  // satisfies the comparison in canSave().
  m_nextDueDate = due.isValid() ? due : m_inspectionDate;

  QWidget *header = sheetTitleRow(QStringLiteral("checkmark.seal.fill"), AppTheme::Colors::green(),
                                  QStringLiteral("TÜV durchgeführt"), m_vehicle);

  const SheetBody sheet = sheetBody();
  QVBoxLayout *column = sheet.column;
  // refresh() writes to the banner without a check, so it must be set before the first refresh()
  // at the end of the constructor.
  m_banner = sheet.banner;

  // Durchgeführte Hauptuntersuchung
  auto *done = new QWidget;
  auto *doneRow = rowLayout(done, 24);
  m_inspectionField = new CompactDateField(QString(), m_inspectionDate);
  // The visible caption is a separate widget made by captionedBlock(), so the field needs its own
  // name for screen readers.
  m_inspectionField->setFieldAccessibleName(QStringLiteral("Prüfdatum"));
  doneRow->addWidget(captionedBlock(QStringLiteral("Prüfdatum"), m_inspectionField), 0,
                     Qt::AlignTop);
  m_mileageField =
      new KilometerField(m_inspectionMileage, false, QStringLiteral("Kilometerstand bei Prüfung"));
  m_mileageField->setFixedWidth(160);
  doneRow->addWidget(
      captionedBlock(QStringLiteral("Kilometerstand bei Prüfung"), kilometreBlock(m_mileageField)),
      0, Qt::AlignTop);
  doneRow->addStretch(1);
  column->addWidget(new TelmokarEditorCard(QStringLiteral("Durchgeführte Hauptuntersuchung"),
                                           QStringLiteral("checkmark.seal.fill"), done));

  // Neue TÜV-Fälligkeit
  auto *next = new QWidget;
  auto *nextColumn = columnLayout(next, 10);
  m_nextDueField = new CompactDateField(QString(), m_nextDueDate);
  m_nextDueField->setFieldAccessibleName(QStringLiteral("Nächste Hauptuntersuchung"));
  nextColumn->addWidget(
      captionedBlock(QStringLiteral("Nächste Hauptuntersuchung"), m_nextDueField));
  nextColumn->addWidget(infoNote(
      QStringLiteral("Der vereinbarte Prüftermin wird nach dem Speichern automatisch entfernt.")));
  column->addWidget(new TelmokarEditorCard(QStringLiteral("Neue TÜV-Fälligkeit"),
                                           QStringLiteral("calendar.badge.checkmark"), next));

  // Prüfbericht
  m_reportStack = new QStackedWidget;
  auto *none = new QWidget;
  auto *noneRow = new QHBoxLayout(none);
  noneRow->setContentsMargins(0, 0, 0, 0);
  auto *noneTexts = new QVBoxLayout;
  noneTexts->addWidget(toneLabel(QStringLiteral("Kein Prüfbericht ausgewählt"),
                                 AppTheme::Typography::body(), AppTheme::Colors::textPrimary()));
  noneTexts->addWidget(toneLabel(QStringLiteral("Optional · PDF, JPEG oder PNG, höchstens 15 MB."),
                                 AppTheme::Typography::caption(),
                                 AppTheme::Colors::textSecondary()));
  noneRow->addLayout(noneTexts, 1);
  m_chooseButton = new TelmokarButton(QStringLiteral("Prüfbericht auswählen"), std::nullopt,
                                      TelmokarButton::Kind::secondary, [this] { chooseReport(); });
  // In a QDialog push buttons are auto-default, so without this Enter in a field could open the
  // file chooser.
  m_chooseButton->setAutoDefault(false);
  noneRow->addWidget(m_chooseButton);
  // The order of the two pages matters: refresh() selects index 0 without a report and index 1
  // with one.
  m_reportStack->addWidget(none);
  auto *chosen = new QWidget;
  auto *chosenRow = rowLayout(chosen, 10);
  auto *docIcon =
      Symbols::label(QStringLiteral("doc"), AppTheme::Colors::textSecondary().color(), 20);
  chosenRow->addWidget(docIcon);
  auto *chosenTexts = new QVBoxLayout;
  m_reportName =
      toneLabel(QString(), AppTheme::Typography::body(), AppTheme::Colors::textPrimary());
  // An explicit minimum replaces the one the label derives from its text, so a long file name does
  // not force the sheet wider.
  m_reportName->setMinimumWidth(80);
  chosenTexts->addWidget(m_reportName);
  QFont detailFont = AppTheme::Typography::caption();
  m_reportDetail = toneLabel(QString(), detailFont, AppTheme::Colors::textSecondary());
  chosenTexts->addWidget(m_reportDetail);
  chosenRow->addLayout(chosenTexts, 1);
  m_removeAction = new TelmokarTextAction(QStringLiteral("Entfernen"), false,
                                          TelmokarTextAction::Tone::secondary, std::nullopt,
                                          [this] { removeReport(); });
  m_removeAction->setAccessibleName(QStringLiteral("Prüfbericht entfernen"));
  chosenRow->addWidget(m_removeAction);
  m_reportStack->addWidget(chosen);
  column->addWidget(new TelmokarEditorCard(QStringLiteral("Prüfbericht"),
                                           QStringLiteral("paperclip"), m_reportStack));

  // Fahrzeug
  auto *facts = new QWidget;
  auto *factsColumn = columnLayout(facts, 8);
  factsColumn->addWidget(
      factRow(QStringLiteral("Fahrzeug"), m_vehicle.name, AppTheme::Typography::body()));
  factsColumn->addWidget(factRow(QStringLiteral("Kennzeichen"), m_vehicle.licensePlate,
                                 QFontDatabase::systemFont(QFontDatabase::FixedFont)));
  factsColumn->addWidget(factRow(QStringLiteral("Aktueller Kilometerstand"),
                                 m_vehicle.mileageText(), AppTheme::Typography::body()));
  column->addWidget(
      new TelmokarEditorCard(QStringLiteral("Fahrzeug"), QStringLiteral("car.fill"), facts));
  column->addStretch(1);

  const SheetFooter footer = sheetFooter(
      this, QStringLiteral("Prüfung speichern"), QStringLiteral("checkmark.seal.fill"),
      [this] { save(); }, 0, 16);
  m_cancelButton = footer.cancelButton;
  m_spinner = footer.spinner;
  m_saveButton = footer.saveButton;

  layOutSheet(this, header, sheetScrollArea(sheet.widget, QStringLiteral("Hauptuntersuchung")),
              footer.widget);

  // The signals are connected only now, after every widget exists, because each handler ends in
  // refresh(), which uses the banner, the report stack, the spinner and the save button.
  connect(m_inspectionField, &CompactDateField::dateChanged, this, [this](QDate date) {
    m_inspectionDate = date;
    refresh();
  });
  connect(m_nextDueField, &CompactDateField::dateChanged, this, [this](QDate date) {
    m_nextDueDate = date;
    refresh();
  });
  // refresh() asks the fields for their problem(), so a changed entry has to trigger it as well as
  // a changed date.
  for (CompactDateField *field : {m_inspectionField, m_nextDueField})
    connect(field, &CompactDateField::entryChanged, this, &InspectionCompletionView::refresh);
  connect(m_mileageField, &KilometerField::valueChanged, this, [this](std::optional<qint64> value) {
    // Without a value the last number stays, since the result needs a plain number. canSave()
    // therefore asks the field for its problem() and does not rely on this member alone.
    if (value) m_inspectionMileage = *value;
    refresh();
  });
  refresh();
}

// The fields' problems are checked besides the members, which may still hold the last value that
// was read. A due date on the inspection day passes: 2025-03-14 for both is accepted, 2025-03-13
// as due date is not. Mileage 0 is accepted as well.
bool InspectionCompletionView::canSave() const {
  if (m_mileageField->problem() || m_inspectionMileage < 0) return false;
  if (m_inspectionField->problem() || m_nextDueField->problem()) return false;
  return m_nextDueDate >= m_inspectionDate;
}

void InspectionCompletionView::chooseReport() {
  if (m_isSaving) return;
  // A chooser may run its own event loop, in which the sheet can be destroyed. The pointer is
  // therefore tested before any member is touched again. A cancelled choice leaves the report and
  // the message unchanged.
  QPointer<InspectionCompletionView> self(this);
  const std::optional<QString> path = m_chooser ? m_chooser(this) : std::nullopt;
  if (!self || !path) return;
  auto checked = readInspectionReportFile(*path, ReportCheckOrder::typeBeforeRead);
  // The check returns either a refusal text or the file. A refused file only sets the message, so
  // a report chosen earlier stays attached; an accepted one replaces it and clears the message.
  if (auto *message = std::get_if<QString>(&checked)) {
    m_errorMessage = *message;
  } else {
    m_report = std::get<TUVInspectionReportFile>(std::move(checked));
    m_errorMessage.reset();
  }
  refresh();
}

void InspectionCompletionView::removeReport() {
  // The method is public, so the disabled button alone would not keep the report fixed during a
  // save.
  if (m_isSaving) return;
  m_report.reset();
  refresh();
}

TUVCompletionInput InspectionCompletionView::input() const {
  return TUVCompletionInput{m_inspectionDate, m_inspectionMileage, m_nextDueDate, m_report};
}

// The flag must be raised before runSave(): a QCoro task starts at once and may finish within the
// call, and apply() then lowers the flag. Raising it afterwards would leave the sheet locked.
// Edits made during the save do not reach it, because input() is copied here.
void InspectionCompletionView::save() {
  if (m_isSaving || !canSave()) return;
  m_errorMessage.reset();
  m_isSaving = true;
  refresh();
  // The sheet may be closed before the answer arrives; the guarded pointer then turns the callback
  // into a no-op.
  QPointer<InspectionCompletionView> self(this);
  runSave(m_onSave, input(), appToastWindow(this), [self](TUVCompletionResult result) {
    if (self) self->apply(result);
  });
}

void InspectionCompletionView::apply(const TUVCompletionResult &result) {
  m_isSaving = false;
  // Every kind except failed closes the sheet, while the toast in runSave() appears for saved
  // alone. After a failure the entered values stay, so the user can save again.
  if (result.kind != TUVCompletionResult::Kind::failed) {
    accept();
    return;
  }
  m_errorMessage = result.message.value_or(
      QStringLiteral("Die Hauptuntersuchung konnte nicht gespeichert werden."));
  refresh();
}

// Safe to repeat: it reads members and fields and sets widgets, but changes none of the entered
// values. Whoever changes m_errorMessage, m_report or m_isSaving has to call it afterwards.
void InspectionCompletionView::refresh() {
  m_banner->setMessage(m_errorMessage);
  m_reportStack->setCurrentIndex(m_report ? 1 : 0);
  if (m_report) {
    // One line, shortened in the middle.
    const QFontMetrics metrics(m_reportName->font());
    // The label gets at most 360 pixels of text, measured in its own font; the tooltip carries the
    // full name.
    m_reportName->setText(metrics.elidedText(m_report->fileName, Qt::ElideMiddle, 360));
    m_reportName->setToolTip(m_report->fileName);
    m_reportDetail->setText(m_report->detailText());
  }
  m_chooseButton->setEnabled(!m_isSaving);
  m_removeAction->setEnabled(!m_isSaving);
  m_spinner->setVisible(m_isSaving);
  // A text that does not read is refused beside its field, and the footer points there; a
  // negative mileage or a due date before the inspection only keeps the save off.
  const bool marked =
      m_mileageField->problem() || m_inspectionField->problem() || m_nextDueField->problem();
  // A running save takes precedence over marked fields as the reason shown.
  std::optional<QString> why;
  if (m_isSaving)
    why = QStringLiteral("Die Hauptuntersuchung wird gespeichert.");
  else if (marked)
    why = QStringLiteral("Bitte die markierten Angaben korrigieren.");
  setEnabledOrSayWhy(m_saveButton, why);
  // Comes after the helper so that canSave() has the last word. With a due date one day before the
  // inspection no field is marked, `why` is empty, and only this line turns the button off.
  if (!why && !canSave()) m_saveButton->setEnabled(false);
  const QString busy =
      m_isSaving ? QStringLiteral("Die Hauptuntersuchung wird gespeichert.") : QString();
  m_chooseButton->setToolTip(busy);
  m_removeAction->setToolTip(busy);
}
