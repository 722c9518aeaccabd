#include "dovid/vehicleedit/newvehicleview.h"

#include "designkit/apptheme.h"
#include "designkit/buttons.h"
#include "designkit/cards.h"
#include "designkit/designtext.h"
#include "designkit/fieldmessage.h"
#include "dovid/vehicleedit/formparts.h"
#include "dovid/vehicleedit/sheetparts.h"
#include "dovid/vehicleedit/vehicleform.h"
#include "dovid/vehicleedit/workshoporder.h"
#include "dovid/workshops/workshopstore.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The save outlives the sheet: the callback copy lives in this frame, and the sheet is
// touched only while it still exists.
QCoro::Task<> runCreate(QPointer<NewVehicleView> sheet, NewVehicleView::SaveCallback onSave,
                        VehicleCreateDraft draft, std::function<void(VehicleCreateOutcome)> ended) {
  const VehicleCreateOutcome outcome = co_await onSave(std::move(draft));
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

  auto *texts = new QWidget;
  auto *textColumn = new QVBoxLayout(texts);
  textColumn->setContentsMargins(0, 0, 0, 0);
  textColumn->setSpacing(3);
  textColumn->addWidget(new DesignText(QStringLiteral("Neues Fahrzeug"),
                                       AppTheme::textStyle(TextStyle::title2, QFont::Bold),
                                       AppTheme::Colors::textPrimary()));
  textColumn->addWidget(new DesignText(QStringLiteral("Fahrzeug in TELMOKAR anlegen"),
                                       AppTheme::textStyle(TextStyle::body),
                                       AppTheme::Colors::textSecondary()));
  QWidget *header = sheetHeaderRow(
      new SheetIconTile(QStringLiteral("car.fill"), QStringLiteral("plus.circle.fill")), texts);

  m_form = new VehicleForm(VehicleForm::Kind::create, VehicleFormState{});
  m_notice = new TelmokarEditorCard(QStringLiteral("Hinweis"),
                                    QStringLiteral("exclamationmark.triangle.fill"),
                                    warningLabel(&m_noticeText));
  m_notice->hide();
  m_form->addTopCard(m_notice);

  const SheetFooter footer = sheetFooter(
      this, QStringLiteral("Fahrzeug anlegen"), QStringLiteral("plus.circle.fill"),
      [this] { save(); }, 20, 14);
  m_cancel = footer.cancelButton;
  m_spinner = footer.spinner;
  m_spinner->hide();
  m_save = footer.saveButton;

  m_scroll = sheetScrollArea(m_form, QStringLiteral("Fahrzeugformular"));
  layOutSheet(this, header, m_scroll, footer.widget);
  connect(m_form, &VehicleForm::stateChanged, this, &NewVehicleView::refreshSave);
  refreshSave();
}

bool NewVehicleView::canSave() const {
  return m_form->state().canSave();
}

void NewVehicleView::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (m_workshops) return;
  // The sheet's own store, loaded once per opening; a failed load leaves "Keine Werkstatt".
  m_workshops = new WorkshopStore(m_network, this);
  connect(m_workshops, &WorkshopStore::changed, this, &NewVehicleView::showWorkshops);
  m_workshops->loadWorkshops();
}

void NewVehicleView::showWorkshops() {
  QList<Workshop> sorted = m_workshops->workshops();
  sortWorkshopsByName(sorted);
  QList<WorkshopChoice> choices;
  for (const Workshop &workshop : sorted)
    choices.append({workshop.id, workshop.name});
  m_form->setWorkshops(choices);
}

void NewVehicleView::save() {
  if (m_saving || !canSave()) return;
  setErrorMessage(std::nullopt);
  setSaving(true);
  QPointer<NewVehicleView> self(this);
  runCreate(self, m_onSave, m_form->state().createDraft(),
            [self](const VehicleCreateOutcome &outcome) {
              self->setSaving(false);
              if (outcome.isSuccess())
                self->accept();
              else
                self->setErrorMessage(outcome.message());
            });
}

void NewVehicleView::setSaving(bool saving) {
  m_saving = saving;
  m_spinner->setVisible(saving);
  refreshSave();
}

void NewVehicleView::setErrorMessage(std::optional<QString> message) {
  m_errorMessage = std::move(message);
  m_noticeText->setText(m_errorMessage.value_or(QString()));
  m_noticeText->setAccessibleName(m_errorMessage.value_or(QString()));
  m_notice->setVisible(m_errorMessage.has_value());
  if (m_errorMessage) scrollToTop(m_scroll);
}

void NewVehicleView::refreshSave() {
  std::optional<QString> reason = m_form->state().saveBlockedReason();
  if (m_saving) reason = QStringLiteral("Das Fahrzeug wird angelegt …");
  setEnabledOrSayWhy(m_save, reason);
}
