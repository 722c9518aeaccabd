/*
 * Builds a modal form for one workshop and drives its save. The constructor fills the widgets from
 * a draft, and from then on the widgets are the only place the entries live: draft() reads them
 * back and canSave() looks at the name field directly. A click on "Speichern" goes through save()
 * to runSave(), which awaits the callback given by the page and then either closes the sheet or
 * shows the reason on top. While that runs, isSaving() blocks a second save and syncSaveButton()
 * keeps button and tooltip in step.
 */
#include "dovid/workshoppages/workshopeditorview.h"

#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/cards.h"
#include "designkit/designtext.h"
#include "designkit/palettecolor.h"
#include "designkit/symbols.h"
#include "designkit/textfields.h"
#include "dovid/vehicleedit/formparts.h"
#include "dovid/vehicleedit/sheetparts.h"
#include "dovid/workshoppages/workshoprules.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The accessible name is set on the edit itself because the visible label is made separately by
// formLabeledRow. The width is fixed at 300 pixels unless the caller gives another, as the postal
// code does with 120.
QLineEdit *field(const QString &label, const QString &text, int width = 300) {
  auto *edit = new QLineEdit(text);
  applyTelmokarTextFieldStyle(edit);
  edit->setFixedWidth(width);
  edit->setAccessibleName(label);
  return edit;
}

QCheckBox *toggle(const QString &label, bool on) {
  auto *box = new QCheckBox(label);
  box->setChecked(on);
  box->setAccessibleName(label);
  return box;
}

} // namespace

// Without a workshop the sheet creates one, with a workshop it edits that one; `workshop->name` is
// read only in the second case. The widgets have to exist before the first syncSaveButton() at the
// end, which reads m_name and writes to m_saveButton.
WorkshopEditorView::WorkshopEditorView(std::optional<Workshop> workshop, OnSave onSave,
                                       QWidget *parent)
    : QDialog(parent), m_onSave(std::move(onSave)) {
  const bool isNew = !workshop;
  const WorkshopDraft start = editorDraft(workshop);
  const QString title =
      isNew ? QStringLiteral("Neue Werkstatt") : QStringLiteral("Werkstatt bearbeiten");
  setWindowTitle(title);
  setWindowModality(Qt::WindowModal);
  setMinimumSize(650, 720);
  setAccessibleName(title);

  auto *titleLabel = new QLabel(title);
  QFont titleFont = titleLabel->font();
  titleFont.setPixelSize(20);
  titleFont.setBold(true);
  titleLabel->setFont(titleFont);
  m_subtitle =
      new QLabel(isNew ? QStringLiteral("Werkstatt und Kontaktdaten anlegen") : workshop->name);
  // The subtitle can be a name typed by a user. With QLabel's automatic format a name such as
  // "<b>Nord</b>" would be drawn as markup instead of as its characters.
  m_subtitle->setTextFormat(Qt::PlainText);
  setPaletteColor(m_subtitle, QPalette::WindowText, AppTheme::Colors::textSecondary().color());
  QVBoxLayout *root = layOutWorkshopSheet(this, QStringLiteral("building.2.fill"),
                                          AppTheme::Colors::skyBlue(), titleLabel, m_subtitle);

  // The cards.
  m_name = field(QStringLiteral("Werkstattname"), start.name);
  m_contactPerson = field(QStringLiteral("Ansprechpartner"), start.contactPerson);
  m_favorite = toggle(QStringLiteral("Als Favorit markieren"), start.isFavorite);
  m_phone = field(QStringLiteral("Telefon"), start.phone);
  m_email = field(QStringLiteral("E-Mail"), start.email);
  m_website = field(QStringLiteral("Webseite"), start.website);
  m_street = field(QStringLiteral("Straße"), start.street);
  m_postalCode = field(QStringLiteral("Postleitzahl"), start.postalCode, 120);
  m_city = field(QStringLiteral("Ort"), start.city);
  m_service = toggle(QStringLiteral("Service und Wartung"), start.offersService);
  m_inspection = toggle(QStringLiteral("TÜV und Hauptuntersuchung"), start.offersInspection);
  m_tires = toggle(QStringLiteral("Reifenservice"), start.offersTires);
  m_leasingReturn = toggle(QStringLiteral("Leasingrückgabe"), start.offersLeasingReturn);
  m_notes = new QPlainTextEdit(start.notes);
  telmokarTextEditorStyle(m_notes);
  m_notes->setMinimumHeight(100);
  // Tab moves on to the next control as in the line edits, instead of putting a tab character into
  // the notes.
  m_notes->setTabChangesFocus(true);
  m_notes->setAccessibleName(QStringLiteral("Notizen"));

  auto *content = new QWidget;
  auto *cards = columnLayout(content, 16, {20, 20, 20, 20});
  // A failed save is said at the top, where the sheet scrolls to: a refusal of the service
  // (a name that exists already) is seen without searching for it.
  m_errorCard = new TelmokarEditorCard(QStringLiteral("Fehler"),
                                       QStringLiteral("exclamationmark.triangle.fill"),
                                       formSectionStack({warningLabel(&m_errorLabel)}));
  m_errorCard->setObjectName(QStringLiteral("saveError"));
  // Hidden until a save fails. errorText() relies on this flag to tell "no failure" from a shown
  // one.
  m_errorCard->hide();
  cards->addWidget(m_errorCard);
  cards->addWidget(new TelmokarEditorCard(
      QStringLiteral("Stammdaten"), QStringLiteral("building.2.fill"),
      formSectionStack({formLabeledRow(QStringLiteral("Werkstattname"), m_name),
                        formLabeledRow(QStringLiteral("Ansprechpartner"), m_contactPerson),
                        formLabeledRow(QStringLiteral("Favorit"), m_favorite)})));
  cards->addWidget(new TelmokarEditorCard(
      QStringLiteral("Kontakt"), QStringLiteral("person.crop.circle.fill"),
      formSectionStack({formLabeledRow(QStringLiteral("Telefon"), m_phone),
                        formLabeledRow(QStringLiteral("E-Mail"), m_email),
                        formLabeledRow(QStringLiteral("Webseite"), m_website)})));
  cards->addWidget(new TelmokarEditorCard(
      QStringLiteral("Adresse"), QStringLiteral("mappin.and.ellipse"),
      formSectionStack({formLabeledRow(QStringLiteral("Straße"), m_street),
                        formLabeledRow(QStringLiteral("Postleitzahl"), m_postalCode),
                        formLabeledRow(QStringLiteral("Ort"), m_city)})));
  cards->addWidget(new TelmokarEditorCard(
      QStringLiteral("Leistungen"), QStringLiteral("wrench.and.screwdriver.fill"),
      formSectionStack({m_service, m_inspection, m_tires, m_leasingReturn})));
  cards->addWidget(new TelmokarEditorCard(QStringLiteral("Notizen"), QStringLiteral("note.text"),
                                          formSectionStack({m_notes})));
  cards->addStretch(1);

  m_scroll = new QScrollArea;
  // The form follows the width of the scroll area. The stretch factor of 1 below gives it the
  // spare height, so the footer stays in place while the cards scroll.
  m_scroll->setWidgetResizable(true);
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setWidget(content);
  m_scroll->setAccessibleName(title);
  root->addWidget(m_scroll, 1);
  root->addWidget(workshopSheetDivider());

  // Footer: the reason of a disabled "Speichern" stands beside it.
  QPointer<WorkshopEditorView> self(this);
  // The click handler holds a QPointer and not a bare `this`, so a call after the sheet is gone
  // does nothing.
  const SheetFooter footer = sheetFooter(
      this, QStringLiteral("Speichern"), QStringLiteral("externaldrive.fill.badge.checkmark"),
      [self] {
        if (self) self->save();
      },
      20, 16);
  m_cancelButton = footer.cancelButton;
  m_cancelButton->setAccessibleName(QStringLiteral("Abbrechen"));
  m_spinner = footer.spinner;
  m_spinner->hide();
  m_saveButton = footer.saveButton;
  m_saveButton->setAccessibleName(QStringLiteral("Speichern"));
  m_saveButton->setAutoDefault(true);
  root->addWidget(footer.widget);

  // Gets the spinner, the error card and its label, so it can be built only after the footer and
  // the cards. runSave() then reports start, finish and failure to it alone.
  m_save = WorkshopSheetSave(m_spinner, m_errorCard, m_errorLabel, [this] { syncSaveButton(); });
  // The name is the one entry the sheet checks; the service judges the others.
  connect(m_name, &QLineEdit::textChanged, this, [this] { syncSaveButton(); });
  syncSaveButton();
  m_name->setFocus();
}

// A new entry field needs three places: its start value and its card in the constructor, and its
// line here. If the line here is left out, the struct's default is sent instead of what was typed.
WorkshopDraft WorkshopEditorView::draft() const {
  WorkshopDraft d;
  d.name = m_name->text();
  d.contactPerson = m_contactPerson->text();
  d.phone = m_phone->text();
  d.email = m_email->text();
  d.street = m_street->text();
  d.postalCode = m_postalCode->text();
  d.city = m_city->text();
  d.website = m_website->text();
  d.notes = m_notes->toPlainText();
  d.isFavorite = m_favorite->isChecked();
  d.offersService = m_service->isChecked();
  d.offersInspection = m_inspection->isChecked();
  d.offersTires = m_tires->isChecked();
  d.offersLeasingReturn = m_leasingReturn->isChecked();
  return d;
}

// Trimming is for this test only: "   " counts as no name, while " Nord " passes and draft() hands
// it on with its blanks.
bool WorkshopEditorView::canSave() const {
  return !m_name->text().trimmed().isEmpty();
}

QString WorkshopEditorView::errorText() const {
  // isHidden() asks for the card's own flag. isVisible() would also be false while the dialog
  // itself is not on screen, and a failure would then read as empty.
  return m_errorCard->isHidden() ? QString() : m_errorLabel->text();
}

QString WorkshopEditorView::subtitleText() const {
  return m_subtitle->text();
}

void WorkshopEditorView::syncSaveButton() {
  const bool enabled = canSave() && !isSaving();
  m_saveButton->setEnabled(enabled);
  // The running save is asked first, so a name emptied during a save still gives the saving text.
  // With neither reason the text is empty, which clears an earlier tooltip.
  const QString why = isSaving()   ? QStringLiteral("Die Werkstatt wird gespeichert …")
                      : !canSave() ? QStringLiteral("Bitte einen Werkstattnamen eingeben.")
                                   : QString();
  m_saveButton->setToolTip(why);
  m_saveButton->setAccessibleDescription(why);
}

void WorkshopEditorView::save() {
  // The disabled button does not cover direct calls of save(), so both conditions are tested
  // again. The task returned by runSave() is dropped; the coroutine runs on by itself.
  if (!canSave() || isSaving()) return;
  runSave();
}

QCoro::Task<> WorkshopEditorView::runSave() {
  QPointer<WorkshopEditorView> self(this);
  m_save.start();
  // A copy taken before the wait: typing during the save does not change what is sent.
  const WorkshopDraft entered = draft();
  // The request belongs to the page's store: closing the sheet does not abort it.
  WorkshopSaveResult result;
  // Without a callback the result keeps its defaults, saved = false and no reason, and the sheet
  // shows just the fixed sentence.
  if (m_onSave) {
    auto task = m_onSave(entered);
    result = co_await std::move(task);
  }
  // The sheet may have been closed and deleted during the wait, so no member may be touched before
  // this test.
  if (!self) co_return;
  m_save.finish();
  if (result.saved) {
    // The page opens the sheet with WA_DeleteOnClose, so accepting it also ends its life; nothing
    // of the sheet is used after this.
    accept();
    co_return;
  }
  // The service's reason, when it gave one, follows the fixed sentence.
  QString failure = QStringLiteral("Die Werkstatt konnte nicht gespeichert werden.");
  // A blank reason adds nothing, and one equal to the fixed sentence is not said twice. The reason
  // " Name existiert bereits. " gives "Die Werkstatt konnte nicht gespeichert werden. Name
  // existiert bereits."
  if (result.reason && !result.reason->trimmed().isEmpty() && *result.reason != failure)
    failure += QLatin1Char(' ') + result.reason->trimmed();
  m_save.fail(failure);
  scrollToTop(m_scroll);
}
