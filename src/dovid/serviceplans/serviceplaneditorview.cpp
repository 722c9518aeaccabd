/*
 * Builds and runs the dialog that plans a service for a vehicle or changes an existing plan. The
 * constructor creates the widgets; the first show calls fillFromPlan(), which copies the plan into
 * the members and ends the loading state. The members, not the widgets, hold the values to be
 * saved: input handlers write to them and then call sync(), which derives messages, visibility and
 * button states from them. save() and updateStatus() both end in write(), a coroutine that sends
 * the request and may outlive the dialog.
 */
#include "dovid/serviceplans/serviceplaneditorview.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/compactdatefield.h"
#include "designkit/designtext.h"
#include "designkit/fieldmessage.h"
#include "designkit/symbols.h"
#include "designkit/textfields.h"
#include "designkit/toast.h"
#include "dovid/serviceplans/serviceplanapi.h"
#include "dovid/serviceplans/serviceplanstores.h"
#include "dovid/serviceplans/tireeditview.h"
#include "platform/usertext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

std::optional<QString> servicePlanValidationMessage(const QString &title,
                                                    const std::optional<QDate> &plannedDate,
                                                    std::optional<qint64> plannedMileage,
                                                    const QString &note) {
  // One of the two is enough. A mileage of 0 counts as present here and is refused by the next
  // rule.
  if (!plannedDate && !plannedMileage)
    return QStringLiteral("Datum oder Ziel-Kilometerstand eintragen.");
  // A missing mileage passes, because the rule above has then already made sure of a date.
  if (plannedMileage && *plannedMileage < 1)
    return QStringLiteral("Der Ziel-Kilometerstand muss größer als 0 sein.");
  // The limit is inclusive: 255 characters pass, 256 do not. Nothing is trimmed first, so
  // surrounding blanks count too.
  if (platform::graphemeCount(note) > 255)
    return QStringLiteral("Die Notiz darf höchstens 255 Zeichen lang sein.");
  if (platform::graphemeCount(title) > 120)
    return QStringLiteral("Der Titel darf höchstens 120 Zeichen lang sein.");
  return std::nullopt;
}

// Vehicle, plan and callback are held by the dialog, while the network manager is kept by
// reference and must outlive it. m_plan is set before the body runs, because headerTitle() asks it
// whether this is an edit.
ServicePlanEditorView::ServicePlanEditorView(const ServicePlanEditRequest &request,
                                             OnChanged onChanged, QNetworkAccessManager &network,
                                             QWidget *parent)
    : QDialog(parent), m_vehicle(request.vehicle), m_plan(request.plan),
      m_onChanged(std::move(onChanged)), m_network(network) {
  setWindowTitle(headerTitle());
  setAccessibleName(headerTitle());
  setFixedWidth(480);
  auto *column = columnLayout(this, 0);

  // Header.
  auto *header = new QWidget;
  auto *headerRow = rowLayout(header, 14, {20, 16, 20, 16});
  auto *tile = new QLabel;
  tile->setFixedSize(40, 40);
  tile->setAlignment(Qt::AlignCenter);
  // Used twice, so the order matters: the icon is drawn in the opaque accent colour, then the
  // alpha drops to 10 % for the tile behind it.
  QColor wash = AppTheme::Colors::accent().color();
  tile->setPixmap(
      Symbols::pixmap(QStringLiteral("calendar.badge.clock"), wash, 20, devicePixelRatioF()));
  wash.setAlphaF(0.10);
  // HexArgb keeps the alpha in the colour text; the plain form of name() would give an opaque
  // tile.
  tile->setStyleSheet(
      QStringLiteral("background: %1; border-radius: 11px;").arg(wash.name(QColor::HexArgb)));
  headerRow->addWidget(tile);
  auto *titles = new QVBoxLayout;
  titles->setSpacing(2);
  titles->addWidget(new DesignText(headerTitle(), AppTheme::systemFont(15, QFont::Bold),
                                   AppTheme::Colors::textPrimary()));
  titles->addWidget(
      new DesignText(vehicleLine(), AppTheme::systemFont(12), AppTheme::Colors::textSecondary()));
  headerRow->addLayout(titles);
  headerRow->addStretch(1);
  column->addWidget(header);
  column->addWidget(editorDivider());

  // Body: the loading state, then the form.
  m_body = new QStackedWidget;
  auto *loading = new QWidget;
  loading->setMinimumHeight(180);
  auto *loadingBox = new QVBoxLayout(loading);
  auto *spinner = new QProgressBar;
  // An empty range turns the bar into a busy indicator without a percentage.
  spinner->setRange(0, 0);
  spinner->setMaximumWidth(160);
  spinner->setAccessibleName(QStringLiteral("Planung wird geladen …"));
  loadingBox->addStretch(1);
  loadingBox->addWidget(spinner, 0, Qt::AlignHCenter);
  loadingBox->addWidget(new QLabel(QStringLiteral("Planung wird geladen …")), 0, Qt::AlignHCenter);
  loadingBox->addStretch(1);
  // Added first, so this is page 0 and the form becomes page 1. sync() selects the pages by these
  // numbers.
  m_body->addWidget(loading);

  auto *form = new QWidget;
  auto *formColumn = columnLayout(form, 16, {20, 20, 20, 20});
  auto *explanation = new DesignText(
      QStringLiteral("Jede Planung ist unabhängig von der Servicehistorie und von anderen "
                     "Planungen. Offene Planungen haben Vorrang vor der automatisch berechneten "
                     "Fälligkeit. Datum oder Ziel-Kilometerstand muss ausgefüllt sein."),
      AppTheme::systemFont(12), AppTheme::Colors::textSecondary());
  explanation->setLineLimit(0);
  explanation->setFixedWidth(440);
  formColumn->addWidget(explanation);

  m_titleField = new TelmokarTextField(QStringLiteral("z. B. Ölwechsel"));
  m_titleField->setMinimumWidth(440);
  formColumn->addWidget(editorFieldGroup(QStringLiteral("Titel"), m_titleField));

  // Button callbacks hold this guarded pointer instead of `this`; it turns null when the dialog is
  // destroyed, and they then do nothing.
  QPointer<ServicePlanEditorView> self(this);
  m_addDate =
      new TelmokarButton(QStringLiteral("Datum eintragen"), QStringLiteral("calendar.badge.plus"),
                         TelmokarButton::Kind::secondary, [self] {
                           if (self) self->setPlannedDate(QDate::currentDate());
                         });
  m_addDate->setAccessibleName(QStringLiteral("Datum eintragen"));
  m_dateRow = new QWidget;
  auto *dateItems = columnLayout(m_dateRow, 4);
  auto *dateRow = new QHBoxLayout;
  dateRow->setSpacing(8);
  dateItems->addLayout(dateRow);
  // The field shows today from the start, but m_plannedDate stays empty until a date is added or
  // loaded. Saving reads the member, so the hidden field's day is not sent.
  m_dateField = new CompactDateField(QString(), QDate::currentDate());
  m_dateField->setFieldAccessibleName(QStringLiteral("Geplantes Datum"));
  m_removeDate = new QPushButton;
  m_removeDate->setFlat(true);
  m_removeDate->setIcon(Symbols::icon(QStringLiteral("xmark.circle.fill"),
                                      AppTheme::Colors::textTertiary().color(), 16));
  m_removeDate->setToolTip(QStringLiteral("Datum entfernen"));
  m_removeDate->setAccessibleName(QStringLiteral("Datum entfernen"));
  // Clears the planned date, upon which sync() hides the row and offers the add button again.
  connect(m_removeDate, &QPushButton::clicked, this, [this] { setPlannedDate(std::nullopt); });
  dateRow->addWidget(m_dateField);
  dateRow->addWidget(m_removeDate);
  dateRow->addStretch(1);
  // The field's message stands under the row, so the remove button stays beside the date.
  dateItems->addWidget(m_dateField->takeMessage());
  // Holds the add button and the date row in one place; sync() shows one or the other, depending
  // on whether m_plannedDate is set.
  auto *dateStack = new QWidget;
  auto *dateStackLayout = new QVBoxLayout(dateStack);
  dateStackLayout->setContentsMargins(0, 0, 0, 0);
  dateStackLayout->addWidget(m_addDate, 0, Qt::AlignLeft);
  dateStackLayout->addWidget(m_dateRow);
  formColumn->addWidget(editorFieldGroup(QStringLiteral("Geplantes Datum (optional)"), dateStack));

  m_mileageField = new TelmokarTextField(QStringLiteral("z. B. 40.000"));
  m_mileageField->setFixedWidth(140);
  m_mileageField->setAlignment(Qt::AlignRight);
  m_mileageField->setAccessibleName(QStringLiteral("Ziel-Kilometerstand"));
  auto *mileageRow = new QWidget;
  auto *mileageLayout = rowLayout(mileageRow, 8);
  mileageLayout->addWidget(m_mileageField);
  mileageLayout->addWidget(new DesignText(QStringLiteral("km"), AppTheme::systemFont(12),
                                          AppTheme::Colors::textSecondary()));
  mileageLayout->addWidget(new DesignText(
      QStringLiteral("aktuell %1 km").arg(QLocale().toString(m_vehicle.currentMileage)),
      AppTheme::systemFont(12), AppTheme::Colors::textTertiary()));
  mileageLayout->addStretch(1);
  m_mileageMessage = new FieldMessage(m_mileageField);
  auto *mileageColumn = new QWidget;
  auto *mileageColumnLayout = columnLayout(mileageColumn, 4);
  mileageColumnLayout->addWidget(mileageRow);
  mileageColumnLayout->addWidget(m_mileageMessage);
  formColumn->addWidget(
      editorFieldGroup(QStringLiteral("Ziel-Kilometerstand (optional)"), mileageColumn));

  m_noteField = new TelmokarTextField(QStringLiteral("z. B. Inspektion mit Bremsflüssigkeit"));
  m_noteField->setMinimumWidth(440);
  formColumn->addWidget(editorFieldGroup(QStringLiteral("Notiz (optional)"), m_noteField));

  // Shows m_errorMessage, which comes from a refused save() or a failed write. The footer text
  // below is separate and follows the validation while the user types.
  m_error = new QLabel;
  m_error->setWordWrap(true);
  m_error->setStyleSheet(
      QStringLiteral("color: %1;").arg(AppTheme::Colors::systemRed().color().name()));
  formColumn->addWidget(m_error);
  m_body->addWidget(form);
  column->addWidget(m_body);

  column->addWidget(editorDivider());

  // Footer.
  auto *footer = new QWidget;
  auto *footerColumn = columnLayout(footer, 8, {20, 14, 20, 14});
  m_validation = new DesignText(QString(), AppTheme::systemFont(12), AppTheme::Colors::orange());
  m_validation->setLineLimit(2);
  m_validation->setAlignment(Qt::AlignRight);
  footerColumn->addWidget(m_validation);
  auto *buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  // sync() does not disable this button, so the dialog can be cancelled during a write, which then
  // carries on without it.
  m_cancelButton = new TelmokarButton(QStringLiteral("Abbrechen"), std::nullopt,
                                      TelmokarButton::Kind::secondary, [self] {
                                        if (self) self->reject();
                                      });
  m_cancelButton->setAccessibleName(QStringLiteral("Abbrechen"));
  buttons->addWidget(m_cancelButton);
  // An open plan can be discarded and a cancelled one reopened. For a new plan or another status,
  // such as done, m_statusButton stays null, so code using it must check first.
  if (m_plan && m_plan->status == kServicePlanOpen) {
    m_statusButton =
        TelmokarButton::destructive(QStringLiteral("Planung verwerfen"), std::nullopt, [self] {
          if (self) self->askToDiscard();
        });
    m_statusButton->setAccessibleName(QStringLiteral("Planung verwerfen"));
  } else if (m_plan && m_plan->status == kServicePlanCancelled) {
    m_statusButton = new TelmokarButton(QStringLiteral("Wieder öffnen"), std::nullopt,
                                        TelmokarButton::Kind::secondary, [self] {
                                          if (self) self->updateStatus(kServicePlanOpen);
                                        });
    m_statusButton->setAccessibleName(QStringLiteral("Wieder öffnen"));
  }
  if (m_statusButton) buttons->addWidget(m_statusButton);
  buttons->addStretch(1);
  auto *progress = new QProgressBar;
  progress->setRange(0, 0);
  progress->setFixedWidth(40);
  progress->setAccessibleName(QStringLiteral("Wird gespeichert"));
  m_progress = progress;
  buttons->addWidget(m_progress);
  m_saveButton = new TelmokarButton(QStringLiteral("Planung speichern"), std::nullopt,
                                    TelmokarButton::Kind::primary, [self] {
                                      if (self) self->save();
                                    });
  m_saveButton->setAccessibleName(QStringLiteral("Planung speichern"));
  m_saveButton->setDefault(true);
  buttons->addWidget(m_saveButton);
  footerColumn->addLayout(buttons);
  column->addWidget(footer);

  // textEdited reports the user's typing but not setText(), so filling the form in fillFromPlan()
  // does not run these handlers.
  connect(m_titleField, &QLineEdit::textEdited, this, [this](const QString &text) {
    m_title = text;
    sync();
  });
  connect(m_noteField, &QLineEdit::textEdited, this, [this](const QString &text) {
    m_note = text;
    sync();
  });
  // Reads the whole text as a number in the user's locale, so with German settings "40.000" gives
  // 40000. Text such as "abc" sets the flag and leaves the last readable value in
  // m_plannedMileage, which is why validationMessage() must look at the flag first. Emptying the
  // field clears both.
  connect(m_mileageField, &QLineEdit::textEdited, this, [this](const QString &text) {
    const QString trimmed = text.trimmed();
    m_mileageUnreadable = false;
    if (trimmed.isEmpty()) {
      m_plannedMileage.reset();
    } else {
      bool ok = false;
      const qint64 value = QLocale().toLongLong(trimmed, &ok);
      if (ok)
        m_plannedMileage = value;
      else
        m_mileageUnreadable = true; // refused beside the field, never read in part
    }
    sync();
  });
  connect(m_dateField, &CompactDateField::dateChanged, this, [this](QDate date) {
    m_plannedDate = date;
    sync();
  });
  // What was typed can change without yielding a new date; sync() then asks the field for its
  // problem() again.
  connect(m_dateField, &CompactDateField::entryChanged, this, [this] { sync(); });
  // Puts the widgets into the loading state. It has to come last, since sync() uses nearly all the
  // widgets created above.
  sync();
}

QString ServicePlanEditorView::headerTitle() const {
  return isEditing() ? QStringLiteral("Serviceplanung bearbeiten")
                     : QStringLiteral("Service planen");
}

// Without a plate the dash is dropped as well: "Transporter" instead of "Transporter – ".
QString ServicePlanEditorView::vehicleLine() const {
  if (m_vehicle.licensePlate.isEmpty()) return m_vehicle.name;
  return m_vehicle.name + QStringLiteral(" – ") + m_vehicle.licensePlate;
}

namespace {

// Shared by validationMessage() and sync(), so the footer and the field give the same wording.
const QString kMileageUnreadable = QStringLiteral("Der Ziel-Kilometerstand ist keine ganze Zahl.");

} // namespace

// Problems of the typed text come before the rules on values: after a failed read,
// m_plannedMileage may still hold an older number, say 40000, that would pass them. The date
// field's problem counts only while a date is planned, because otherwise its row is hidden.
std::optional<QString> ServicePlanEditorView::validationMessage() const {
  if (m_mileageUnreadable) return kMileageUnreadable;
  // A refused date is said beside the field; the last day read is not what was typed.
  if (m_plannedDate && m_dateField->problem()) return m_dateField->problem();
  return servicePlanValidationMessage(m_title, m_plannedDate, m_plannedMileage, m_note);
}

// While loading, the members are still empty and would fail the date-or-mileage rule, so nothing
// is said until the form is filled.
QString ServicePlanEditorView::footerMessage() const {
  if (m_isLoading) return {};
  return validationMessage().value_or(QString());
}

// A dialog can be shown more than once. The check limits the filling to the first time, so a later
// show does not overwrite what the user has typed.
void ServicePlanEditorView::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (m_isLoading) fillFromPlan();
}

// Without a plan the members keep their empty defaults and the form opens blank. A stored date
// that cannot be read counts as no date, so the add button appears.
void ServicePlanEditorView::fillFromPlan() {
  if (m_plan) {
    m_title = m_plan->title;
    m_plannedDate = m_plan->plannedDate ? readServicePlanDate(*m_plan->plannedDate) : std::nullopt;
    m_plannedMileage = m_plan->plannedMileage;
    m_note = m_plan->note.value_or(QString());
  }
  m_titleField->setText(m_title);
  m_noteField->setText(m_note);
  // Written in the same locale in which the edit handler reads it back, for example 40000 as
  // "40.000" with German settings.
  m_mileageField->setText(m_plannedMileage ? QLocale().toString(*m_plannedMileage) : QString());
  if (m_plannedDate) m_dateField->setDate(*m_plannedDate);
  // Must precede sync(), which otherwise would keep the loading page up and saving blocked.
  m_isLoading = false;
  sync();
}

// With no date the field keeps its old day, which does no harm as the row is hidden; adding a date
// again overwrites it.
void ServicePlanEditorView::setPlannedDate(std::optional<QDate> date) {
  m_plannedDate = date;
  if (date) m_dateField->setDate(*date);
  sync();
}

// Brings the widgets in line with the members and changes no member itself. Call it after changing
// any member it reads, or the display goes stale.
void ServicePlanEditorView::sync() {
  m_body->setCurrentIndex(m_isLoading ? 0 : 1);
  m_addDate->setVisible(!m_plannedDate);
  m_dateRow->setVisible(m_plannedDate.has_value());
  m_error->setVisible(m_errorMessage.has_value());
  m_error->setText(m_errorMessage.value_or(QString()));
  m_validation->setText(footerMessage());
  m_validation->setVisible(!footerMessage().isEmpty());
  // Repeats the mileage rules beside the field. The limit and wording match
  // servicePlanValidationMessage(), so change both together.
  std::optional<QString> mileageMessage;
  if (m_mileageUnreadable)
    mileageMessage = kMileageUnreadable;
  else if (m_plannedMileage && *m_plannedMileage < 1)
    mileageMessage = QStringLiteral("Der Ziel-Kilometerstand muss größer als 0 sein.");
  m_mileageMessage->setMessage(mileageMessage);
  m_progress->setVisible(m_isSaving);
  // Does not depend on the validation: a status change sends none of the form's values, so an
  // incomplete form must not block it.
  if (m_statusButton) m_statusButton->setEnabled(!m_isSaving && !m_isLoading);
  // Loading and saving take precedence over a validation message as the reason why saving is
  // blocked.
  std::optional<QString> blocked = validationMessage();
  if (m_isLoading)
    blocked = QStringLiteral("Die Planung wird geladen …");
  else if (m_isSaving)
    blocked = QStringLiteral("Die Planung wird gespeichert …");
  setEnabledOrSayWhy(m_saveButton, blocked);
}

// Checks the input itself, because it can be called without the button. The task from write() is
// dropped on purpose: a QCoro task starts at once and runs on without its handle.
void ServicePlanEditorView::save() {
  if (!canSave()) {
    m_errorMessage = validationMessage();
    sync();
    return;
  }
  // A second call during a running write would otherwise send the plan twice, and for a new plan
  // create two.
  if (m_isSaving) return;
  write(ServicePlanAPI::servicePlanBody(m_title, m_plannedDate, m_plannedMileage, m_note),
        std::nullopt);
}

// Needs an existing plan, whose id addresses the request. Only the status is sent, so unsaved
// edits in the form are not written.
void ServicePlanEditorView::updateStatus(const QString &status) {
  if (!m_plan || m_isSaving) return;
  write(ServicePlanAPI::statusBody(status), status);
}

// Asks without blocking: open() returns at once and the answer arrives through buttonClicked. The
// box deletes itself when closed.
void ServicePlanEditorView::askToDiscard() {
  auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Serviceplanung verwerfen?"),
                              QStringLiteral("Die Planung bleibt als „Verworfen“ sichtbar und kann "
                                             "wieder geöffnet werden. Andere Planungen bleiben "
                                             "unverändert."),
                              QMessageBox::NoButton, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  QPushButton *discard =
      box->addButton(QStringLiteral("Planung verwerfen"), QMessageBox::DestructiveRole);
  discard->setAccessibleName(QStringLiteral("Planung verwerfen"));
  QPushButton *cancel = box->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
  cancel->setAccessibleName(QStringLiteral("Abbrechen"));
  QPointer<ServicePlanEditorView> self(this);
  // `discard` is only compared, not dereferenced. Any other answer leaves the plan as it is.
  connect(box, &QMessageBox::buttonClicked, this, [self, discard](QAbstractButton *button) {
    if (self && button == discard) self->updateStatus(kServicePlanCancelled);
  });
  box->setWindowModality(Qt::WindowModal);
  box->open();
}

// Sends an update if there is a plan, otherwise a create. `newStatus` is empty for an ordinary
// save and serves only to choose the toast. Both parameters are taken by value because the
// coroutine goes on after its caller has returned.
QCoro::Task<> ServicePlanEditorView::write(QJsonObject body, std::optional<QString> newStatus) {
  QPointer<ServicePlanEditorView> self(this);
  // Looked up now, since the dialog may be gone by the time the toast is due.
  const QPointer<QWidget> toastWindow = appToastWindow(this);
  // Set before the first wait, so that a second click already finds the write running.
  m_isSaving = true;
  m_errorMessage.reset();
  sync();
  // The write belongs to the process-wide plan store, not to this sheet: a write still
  // running when the user cancels the sheet runs to its end, and its success is still
  // reported.
  QObject *owner = &ServicePlanListStore::shared();
  // Copied into the coroutine, because m_onChanged goes with the dialog while the callback must
  // still run after a successful write.
  OnChanged onChanged = m_onChanged;
  ServicePlanWriteResult result;
  // The plan, vehicle and network members are read here while the dialog still exists. After the
  // wait, members may be touched only once `self` has been checked.
  if (m_plan)
    result = co_await ServicePlanAPI::updatePlan(m_network, m_plan->id, std::move(body), owner);
  else
    result = co_await ServicePlanAPI::createPlan(m_network, m_vehicle.id, std::move(body), owner);
  if (result.ownerGone) co_return;
  // On failure the dialog stays open with its input and can be used to try again. If it is already
  // gone, the error is not shown.
  if (result.error) {
    if (!self) co_return;
    m_errorMessage = result.error->text();
    m_isSaving = false;
    sync();
    co_return;
  }
  // m_isSaving stays true while this runs, so no other write can start before the dialog closes.
  if (onChanged) co_await onChanged();
  const QString toast = !newStatus ? QStringLiteral("Serviceplanung gespeichert")
                        : *newStatus == kServicePlanCancelled
                            ? QStringLiteral("Serviceplanung verworfen")
                            : QStringLiteral("Serviceplanung wieder geöffnet");
  // Posted before the check of `self`, so that success is reported even without the dialog.
  postAppToast(toastWindow, toast, AppToastStyle::success);
  if (!self) co_return;
  accept();
  // No sync() follows, so the buttons do not become active again on the closing dialog.
  m_isSaving = false;
}
