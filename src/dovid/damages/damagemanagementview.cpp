/*
 * Shows the page as a fixed header above a scroll area whose content is built anew after model
 * changes. A model change updates the header at once and queues one rebuild, which draws either
 * the selected damage or the cards for reports and archived documents. The cards reach back into
 * the view through a set of callbacks, which open the dialogs, call the workshop editor or
 * register the message editor. The dialogs are opened without blocking, and the confirmed action
 * is passed to the model when they finish. The model must be deleted before the widgets, which the
 * destructor ensures.
 */
#include "dovid/damages/damagemanagementview.h"

#include "designkit/boxlayouts.h"
#include "designkit/emptystate.h"
#include "designkit/pageheader.h"
#include "dovid/damages/damagecards.h"
#include "dovid/damages/damagemanagementstore.h"
#include "dovid/tripdata/tripstore.h"
#include "dovid/workshops/workshopstore.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

using damagepage::Selection;

// m_loadOnShow is read from `environment` before the model's initialiser moves that object away.
// This relies on m_loadOnShow being declared before m_model in the class, since members are
// initialised in order of declaration.
DamageManagementView::DamageManagementView(std::optional<qint64> initialVehicleID,
                                           FleetHeaderControls headerControls,
                                           std::function<void(qint64)> onEditWorkshop,
                                           DamagePageEnvironment environment, QWidget *parent)
    : QWidget(parent), m_headerControls(std::move(headerControls)),
      m_onEditWorkshop(std::move(onEditWorkshop)), m_loadOnShow(environment.loadOnShow),
      m_model(new DamageManagementModel(initialVehicleID, std::move(environment), this)) {
  setObjectName(QStringLiteral("DamageManagementView"));
  setAccessibleName(QStringLiteral("Schäden"));
  auto *layout = columnLayout(this, 0);
  m_header = new TelmokarHeader(QStringLiteral("Schäden"), std::nullopt, {}, m_headerControls,
                                TelmokarHeaderRefresh{}, std::nullopt);
  layout->addWidget(m_header);
  m_scroll = new QScrollArea;
  m_scroll->setAccessibleName(QStringLiteral("Schadenmeldungen"));
  m_scroll->setWidgetResizable(true);
  m_scroll->setFrameShape(QFrame::NoFrame);
  layout->addWidget(m_scroll, 1);

  connect(m_model, &DamageManagementModel::changed, this, &DamageManagementView::scheduleRebuild);
  connect(m_model, &DamageManagementModel::loadingChanged, this,
          &DamageManagementView::updateHeader);
  // The comparison matters when the change came from typing in this editor: setPlainText with the
  // same text would still reset the cursor and the undo history.
  connect(m_model, &DamageManagementModel::workshopMessageChanged, this, [this] {
    if (m_editor && m_editor->toPlainText() != m_model->workshopMessage())
      m_editor->setPlainText(m_model->workshopMessage());
  });
  // Drawn directly rather than through scheduleRebuild, so the page has content as soon as it is
  // constructed.
  rebuild();
}

// Left to QObject's child cleanup, the model would go only after this class's members had been
// destroyed, and the coroutines it ends could then reach a half-destroyed page.
DamageManagementView::~DamageManagementView() {
  // The model goes first: its coroutines return, its requests end, while the page is whole.
  delete m_model;
}

void DamageManagementView::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored, and do not start a load. Each show made by the program does call initialLoad().
  if (event->spontaneous() || !m_loadOnShow) return;
  m_model->initialLoad();
}

void DamageManagementView::setInitialVehicleID(std::optional<qint64> vehicleID) {
  m_model->setInitialVehicleID(vehicleID);
}

// The dialogs.

void DamageManagementView::requestDeletion(const DamageManagementItem &damage) {
  // A copy is kept, because the list behind the reference may be replaced by a reload while the
  // dialog is open.
  m_damagePendingDeletion = damage;
  auto *dialog = new QMessageBox(QMessageBox::Warning, QStringLiteral("Schadenmeldung löschen?"),
                                 damage.vehicleName + QStringLiteral(" · ") + damage.licensePlate +
                                     QStringLiteral("\nDie Schadenmeldung und ein vorhandenes "
                                                    "Schadenfoto werden endgültig gelöscht."),
                                 QMessageBox::NoButton, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  QPushButton *confirm = dialog->addButton(QStringLiteral("Schadenmeldung endgültig löschen"),
                                           QMessageBox::DestructiveRole);
  confirm->setAccessibleName(confirm->text());
  dialog->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole)
      ->setAccessibleName(QStringLiteral("Abbrechen"));
  // The pending report is moved out of the member before the model is called, so no path leaves an
  // old one behind. Only a click on the destructive button deletes; "Abbrechen" and closing the
  // dialog just forget the report.
  connect(dialog, &QMessageBox::finished, this, [this, dialog, confirm] {
    const auto pending = m_damagePendingDeletion;
    m_damagePendingDeletion.reset();
    if (dialog->clickedButton() == confirm && pending) m_model->deleteDamage(*pending);
  });
  m_deletionDialog = dialog;
  // open() returns at once and the answer arrives through finished. A nested exec() loop would
  // keep this function on the stack while the page could be destroyed.
  dialog->open();
}

void DamageManagementView::requestArchiveDeletion(const UnifiedDocument &document) {
  m_archiveDamagePendingDeletion = document;
  auto *dialog = new QMessageBox(
      QMessageBox::Warning, QStringLiteral("Archiviertes Schadensdokument löschen?"),
      QStringLiteral("Das archivierte Schadensdokument und die zugehörige Datei werden endgültig "
                     "gelöscht."),
      QMessageBox::NoButton, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  QPushButton *confirm = dialog->addButton(QStringLiteral("Schadensdokument endgültig löschen"),
                                           QMessageBox::DestructiveRole);
  confirm->setAccessibleName(confirm->text());
  dialog->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole)
      ->setAccessibleName(QStringLiteral("Abbrechen"));
  // Works as for a report, but with its own pending member and the model's call for archived
  // documents.
  connect(dialog, &QMessageBox::finished, this, [this, dialog, confirm] {
    const auto pending = m_archiveDamagePendingDeletion;
    m_archiveDamagePendingDeletion.reset();
    if (dialog->clickedButton() == confirm && pending) m_model->deleteArchiveDocument(*pending);
  });
  m_deletionDialog = dialog;
  dialog->open();
}

void DamageManagementView::openWorkshopAssignment() {
  const auto vehicle = m_model->selectedVehicle();
  // Nothing opens without a selected vehicle or while a sheet still exists. m_sheet turns null by
  // itself when the closed sheet is deleted.
  if (!vehicle || m_sheet) return;
  QPointer<DamageManagementModel> model(m_model);
  // The vehicle is fixed at opening time, so a selection that changes under the open sheet does
  // not redirect the assignment.
  const Vehicle captured = *vehicle;
  auto *sheet = new DamageWorkshopAssignmentSheet(
      captured, m_model->workshopStore().workshops(),
      [model, captured](Workshop workshop) -> QCoro::Task<bool> {
        // The sheet is a child of the view and so outlives the model during destruction; a late
        // call then reports failure instead of reaching a deleted model.
        if (!model) co_return false;
        co_return co_await model->assignWorkshop(std::move(workshop), captured);
      },
      this);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  m_sheet = sheet;
  sheet->open();
}

// Drawing.

void DamageManagementView::scheduleRebuild() {
  updateHeader();
  // Several changes within one pass of the event loop lead to a single rebuild: the first sets the
  // flag and starts the timer, the others return here.
  if (std::exchange(m_rebuildScheduled, true)) return;
  // Deferred: a change may come from a control of the content that the rebuild replaces.
  QTimer::singleShot(0, this, [this] {
    // Cleared before rebuild(), so a change raised during the drawing queues another one instead
    // of being lost.
    m_rebuildScheduled = false;
    rebuild();
  });
}

void DamageManagementView::updateHeader() {
  QList<TelmokarHeaderSummaryItem> summary;
  // The summary is left out only while a load runs with no reports to show. With 3 reports present
  // it stays visible during a refresh.
  if (!(m_model->store().isLoading() && m_model->store().damages().isEmpty()))
    summary = {{QStringLiteral("damages"), static_cast<int>(m_model->pageDamages().size()),
                QStringLiteral("Schaden vorhanden"), QStringLiteral("Schäden vorhanden"),
                std::nullopt, m_model->store().hasLoaded()}};
  m_header->setSummary(summary);
  QPointer<DamageManagementModel> model(m_model);
  m_header->setRefresh(TelmokarHeaderRefresh{
      QStringLiteral("Schadenmeldungen und archivierte Schadensdokumente aktualisieren"),
      m_model->isRefreshing(), [model] {
        if (model) model->refreshAll();
      }});
}

void DamageManagementView::rebuild() {
  updateHeader();
  // Read before the content is exchanged, because the scroll range changes with the new widget.
  const int scrollValue = m_scroll->verticalScrollBar()->value();
  QPointer<DamageManagementView> self(this);
  DamageCardActions actions;
  actions.requestDeletion = [self](const DamageManagementItem &damage) {
    if (self) self->requestDeletion(damage);
  };
  actions.requestArchiveDeletion = [self](const UnifiedDocument &document) {
    if (self) self->requestArchiveDeletion(document);
  };
  actions.openWorkshopAssignment = [self] {
    if (self) self->openWorkshopAssignment();
  };
  actions.editWorkshop = [self](qint64 workshopID) {
    if (self && self->m_onEditWorkshop) self->m_onEditWorkshop(workshopID);
  };
  actions.editorCreated = [self](QTextEdit *editor) {
    if (self) self->m_editor = editor;
  };
  // The old editor lives on until its content is deleted, so the pointer is dropped now. fullPage
  // can set it again through editorCreated.
  m_editor.clear();
  auto *content = new QWidget;
  content->setObjectName(QStringLiteral("damageContent"));
  if (m_model->selection()) {
    auto *layout = columnLayout(content, 20);
    if (const auto damage = m_model->selectedDamage()) {
      layout->addWidget(damagecards::fullPage(*m_model, *damage, actions));
    } else {
      // A selection can outlast its report, for instance after a deletion, and then finds no
      // damage.
      layout->addWidget(new TelmokarEmptyState(QStringLiteral("Keine Schadenmeldung ausgewählt"),
                                               QStringLiteral("Wähle eine Schadenmeldung aus."),
                                               QStringLiteral("exclamationmark.triangle")));
    }
    layout->addStretch(1);
  } else {
    auto *layout = columnLayout(content, 20, {24, 20, 24, 20});
    layout->addWidget(damagecards::reportCard(*m_model, actions));
    const auto documents = m_model->archiveDamageDocuments();
    if (!documents.isEmpty())
      layout->addWidget(damagecards::archiveCard(*m_model, documents, actions));
    layout->addStretch(1);
  }
  // takeWidget() hands the old content back; setWidget() alone would delete it immediately.
  // deleteLater() leaves time for a control of that content to finish its own signal.
  QWidget *old = m_scroll->takeWidget();
  m_scroll->setWidget(content);
  if (old) old->deleteLater();
  if (!m_model->selection()) {
    // The offset is restored one event loop pass later, when the new content can have been laid
    // out; before that the scroll bar could clamp the value to a range that is too small. With a
    // selection the old offset is not reapplied.
    QTimer::singleShot(0, m_scroll, [scroll = QPointer<QScrollArea>(m_scroll), scrollValue] {
      if (scroll) scroll->verticalScrollBar()->setValue(scrollValue);
    });
  }
  Q_EMIT contentRebuilt();
}
