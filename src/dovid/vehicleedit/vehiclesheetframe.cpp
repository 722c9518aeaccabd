/*
 * Builds the notice, scroll area and footer around a vehicle form and keeps the save button in
 * step with it. Form changes, a running save and a held reason all end in refreshSave(), which
 * works out the button's state afresh from all three, so the order in which they change does not
 * matter.
 */
#include "dovid/vehicleedit/vehiclesheetframe.h"

#include "designkit/buttons.h"
#include "designkit/cards.h"
#include "designkit/designtext.h"
#include "designkit/fieldmessage.h"
#include "dovid/vehicleedit/formparts.h"
#include "dovid/vehicleedit/sheetparts.h"
#include "dovid/vehicleedit/vehicleform.h"

#include <QDialog>
#include <QScrollArea>

// The frame is a child of the sheet and is destroyed with it.
VehicleSheetFrame::VehicleSheetFrame(QDialog *sheet, QWidget *header, VehicleForm *form, Save save)
    : QObject(sheet), m_form(form), m_savingText(std::move(save.savingText)) {
  m_notice = new TelmokarEditorCard(QStringLiteral("Hinweis"),
                                    QStringLiteral("exclamationmark.triangle.fill"),
                                    warningLabel(&m_noticeText));
  m_notice->hide();
  m_form->addTopCard(m_notice);

  const SheetFooter footer =
      sheetFooter(sheet, save.title, save.symbol, std::move(save.run), 20, 14);
  m_cancel = footer.cancelButton;
  m_spinner = footer.spinner;
  m_spinner->hide();
  m_save = footer.saveButton;

  m_scroll = sheetScrollArea(m_form, QStringLiteral("Fahrzeugformular"));
  layOutSheet(sheet, header, m_scroll, footer.widget);
  connect(m_form, &VehicleForm::stateChanged, this, &VehicleSheetFrame::refreshSave);
  // Sets the first state, since the signal reports later changes only; m_save must exist by now.
  refreshSave();
}

void VehicleSheetFrame::setSaving(bool saving) {
  m_saving = saving;
  m_spinner->setVisible(saving);
  refreshSave();
}

void VehicleSheetFrame::setHeldReason(std::optional<QString> reason) {
  m_heldReason = std::move(reason);
  refreshSave();
}

void VehicleSheetFrame::setErrorMessage(std::optional<QString> message) {
  m_errorMessage = std::move(message);
  m_noticeText->setText(m_errorMessage.value_or(QString()));
  m_noticeText->setAccessibleName(m_errorMessage.value_or(QString()));
  m_notice->setVisible(m_errorMessage.has_value());
  if (m_errorMessage) scrollToTop(m_scroll);
}

void VehicleSheetFrame::refreshSave() {
  std::optional<QString> reason = m_form->state().saveBlockedReason();
  // Both reasons are shown, the form's first, as in "A · B". A running save then replaces them.
  if (m_heldReason)
    reason = reason ? *reason + QStringLiteral(" · ") + *m_heldReason : *m_heldReason;
  if (m_saving) reason = m_savingText;
  setEnabledOrSayWhy(m_save, reason);
}
