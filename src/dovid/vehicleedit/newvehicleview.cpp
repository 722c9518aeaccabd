/*
 * Shows the window-modal sheet for a new vehicle and runs its save. The constructor puts an empty
 * form into the sheet frame; the first show event creates the workshop store, whose change signal
 * fills the form's workshop list. Saving turns the form's state into a draft and awaits the
 * callback in a coroutine; the outcome either closes the sheet or appears in the frame as an error
 * message. The sheet deletes itself on closing, so the code after the await reaches it through a
 * QPointer.
 */
#include "dovid/vehicleedit/newvehicleview.h"

#include "designkit/apptheme.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "dovid/vehicleedit/sheetparts.h"
#include "dovid/vehicleedit/vehicleform.h"
#include "dovid/vehicleedit/vehiclesheetframe.h"
#include "dovid/vehicleedit/workshoporder.h"
#include "dovid/workshops/workshopstore.h"

#include <QPointer>

namespace {

// The save outlives the sheet: the callback copy lives in this frame, and the sheet is
// touched only while it still exists.
QCoro::Task<> runCreate(QPointer<NewVehicleView> sheet, NewVehicleView::SaveCallback onSave,
                        VehicleCreateDraft draft, std::function<void(VehicleCreateOutcome)> ended) {
  const VehicleCreateOutcome outcome = co_await onSave(std::move(draft));
  // `ended` uses its own pointer to the sheet unchecked, so this test has to stand between the
  // await and the call.
  if (!sheet) co_return;
  ended(outcome);
}

} // namespace

NewVehicleView::NewVehicleView(SaveCallback onSave, QWidget *parent, QNetworkAccessManager &network)
    : QDialog(parent), m_onSave(std::move(onSave)), m_network(network) {
  setWindowTitle(QStringLiteral("Neues Fahrzeug"));
  setWindowModality(Qt::WindowModal);
  setAttribute(Qt::WA_DeleteOnClose);
  setMinimumSize(820, 620);

  QWidget *header = sheetHeaderRow(
      new SheetIconTile(QStringLiteral("car.fill"), QStringLiteral("plus.circle.fill")),
      sheetTitleColumn(QStringLiteral("Neues Fahrzeug"),
                       new DesignText(QStringLiteral("Fahrzeug in TELMOKAR anlegen"),
                                      AppTheme::textStyle(TextStyle::body),
                                      AppTheme::Colors::textSecondary())));

  m_form = new VehicleForm(VehicleForm::Kind::create, VehicleFormState{});
  m_frame =
      new VehicleSheetFrame(this, header, m_form,
                            {QStringLiteral("Fahrzeug anlegen"), QStringLiteral("plus.circle.fill"),
                             QStringLiteral("Das Fahrzeug wird angelegt …"), [this] { save(); }});
}

bool NewVehicleView::canSave() const {
  return m_form->state().canSave();
}

void NewVehicleView::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // Show events come again, for example after the window was minimised; the store's pointer
  // doubles as the mark that loading has begun.
  if (m_workshops) return;
  // The sheet's own store, loaded once per opening; a failed load leaves "Keine Werkstatt".
  m_workshops = new WorkshopStore(m_network, this);
  // Connected before the load starts, so that no change it signals is missed.
  connect(m_workshops, &WorkshopStore::changed, this, &NewVehicleView::showWorkshops);
  m_workshops->loadWorkshops();
}

void NewVehicleView::showWorkshops() {
  // Sorting works on a copy and leaves the store's own order alone.
  QList<Workshop> sorted = m_workshops->workshops();
  sortWorkshopsByName(sorted);
  QList<WorkshopChoice> choices;
  for (const Workshop &workshop : sorted)
    choices.append({workshop.id, workshop.name});
  m_form->setWorkshops(choices);
}

void NewVehicleView::save() {
  if (m_frame->isSaving() || !canSave()) return;
  m_frame->setErrorMessage(std::nullopt);
  // Set before the coroutine starts: a QCoro task runs at once up to its first suspension, so a
  // callback that finishes without waiting calls the lambda below before `runCreate` returns.
  m_frame->setSaving(true);
  QPointer<NewVehicleView> self(this);
  runCreate(self, m_onSave, m_form->state().createDraft(),
            [self](const VehicleCreateOutcome &outcome) {
              self->m_frame->setSaving(false);
              if (outcome.isSuccess())
                self->accept();
              else
                self->m_frame->setErrorMessage(outcome.message());
            });
}
