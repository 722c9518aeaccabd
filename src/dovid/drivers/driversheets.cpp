/*
 * Implements the dialogs for creating a driver and for changing a driver's PIN, on a common frame
 * with header, body, error line and footer. Each constructor creates the error line, lays out its
 * fields, calls build and ends with refresh, in that order. Every edit then runs refresh, which
 * updates the field messages and asks submitBlocker whether the primary button may be on. A click
 * leads to submit, which copies the entries into a request that can outlive the dialog and reports
 * back through progress().
 */
#include "dovid/drivers/driversheets.h"

#include "designkit/borderrule.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/cards.h"
#include "designkit/designtext.h"
#include "designkit/fieldmessage.h"
#include "designkit/symbols.h"
#include "dovid/drivers/driversheetparts.h"
#include "dovid/drivers/driversstore.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace driversheetparts;

DriverSheetFrame::DriverSheetFrame(QWidget *parent) : QDialog(parent) {
  setWindowModality(Qt::WindowModal);
  // The sheet deletes itself once closed, so it must be created with new, and whoever keeps it
  // beyond that needs a guarded pointer.
  setAttribute(Qt::WA_DeleteOnClose);
}

// Call it once, from the subclass's constructor, with the body finished. It does not set the
// primary button's state, since that depends on the subclass's fields; the constructor calls
// refresh for it afterwards.
void DriverSheetFrame::build(const QString &symbol, const QString &title, const QString &subtitle,
                             QWidget *body, const QString &primaryTitle,
                             const QString &primarySymbol) {
  setWindowTitle(title);
  auto *column = columnLayout(this, 0);
  column->addWidget(sheetHeader(symbol, title, subtitle));
  column->addWidget(borderRule());
  column->addWidget(body, 1);
  column->addWidget(borderRule());

  const SheetFooter footer = sheetFooter(this, primaryTitle);
  m_cancel = footer.cancel;
  m_reason = footer.reason;
  m_spinner = footer.spinner;
  m_primary = footer.primary;
  m_primary->setIcon(Symbols::icon(primarySymbol, Qt::white, 14));
  connect(m_primary, &QPushButton::clicked, this, [this] {
    // Asked again at the click, so that submitting does not rest on the button's last refreshed
    // state alone.
    if (canSubmit()) submit();
  });
  column->addWidget(footer.widget);
}

// Needs build to have run, as the spinner comes from the footer. The flag is set before the
// refresh because submitBlocker reads it: while saving it gives a reason, which keeps the button
// off and prevents a second request.
void DriverSheetFrame::setSaving(bool saving) {
  m_saving = saving;
  m_spinner->setVisible(saving);
  refreshPrimary();
}

void DriverSheetFrame::setErrorMessage(std::optional<QString> message) {
  m_errorMessage = std::move(message);
  // Created on the first call, which the constructors make with no message: they need the line for
  // their layout before there is an error to show.
  if (!m_errorLine) {
    m_errorLine = makeErrorLine(&m_errorText, 13);
  }
  m_errorText->setText(m_errorMessage.value_or(QString()));
  m_errorLine->setVisible(m_errorMessage.has_value());
}

// The two functions capture a plain `this`, so they may run only after the guarded pointer in the
// first member was found alive.
SheetProgress DriverSheetFrame::progress() {
  return {this, [this](bool saving) { setSaving(saving); },
          [this](std::optional<QString> message) { setErrorMessage(std::move(message)); }};
}

void DriverSheetFrame::refreshPrimary() {
  // There is no button before build. submitBlocker is answered by the subclass and reads its
  // fields, so those must exist by the time this first gets past the test.
  if (m_primary) enableOrSayWhy(m_primary, m_reason, submitBlocker());
}

// Each FieldMessage is handed its field, and members are initialised in the order the class
// declares them, so the fields have to be declared before their messages.
CreateDriverSheet::CreateDriverSheet(DriversStore &store, std::function<void()> onCreated,
                                     QWidget *parent)
    : DriverSheetFrame(parent), m_store(&store), m_onCreated(std::move(onCreated)),
      m_firstName(new QLineEdit), m_lastName(new QLineEdit), m_pin(new QLineEdit),
      m_firstNameMessage(new FieldMessage(m_firstName)),
      m_lastNameMessage(new FieldMessage(m_lastName)), m_pinMessage(new FieldMessage(m_pin)) {
  m_pin->setEchoMode(QLineEdit::Password);
  setErrorMessage(std::nullopt);

  auto *content = new QWidget;
  auto *fields = columnLayout(content, 12);
  fields->addWidget(
      fieldPair(fieldUnit(QStringLiteral("Vorname"), m_firstName, 200, m_firstNameMessage),
                fieldUnit(QStringLiteral("Nachname"), m_lastName, 200, m_lastNameMessage)));
  fields->addWidget(fieldUnit(QStringLiteral("PIN"), m_pin, 160, m_pinMessage), 0, Qt::AlignLeft);
  fields->addWidget(hintLine(QStringLiteral("lock.fill"),
                             QStringLiteral("Persönliche PIN für die Anmeldung des Fahrers.")));

  auto *inner = new QWidget;
  auto *innerColumn = columnLayout(inner, 16, {20, 20, 20, 20});
  innerColumn->addWidget(new TelmokarEditorCard(
      QStringLiteral("Fahrerdaten"), QStringLiteral("person.text.rectangle.fill"), content));
  innerColumn->addWidget(errorLine());
  innerColumn->addStretch(1);
  auto *scroll = new QScrollArea;
  scroll->setAccessibleName(QStringLiteral("Formular"));
  // Lets the form follow the width of the scroll area. The sheet has a fixed size, so a form that
  // grows through field messages or the error line scrolls instead of being cut off.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(inner);

  build(QStringLiteral("person.badge.plus"), QStringLiteral("Fahrer anlegen"),
        QStringLiteral("Fahrerdaten und persönliche PIN einrichten"), scroll,
        QStringLiteral("Fahrer anlegen"), QStringLiteral("person.badge.plus"));
  setFixedSize(540, 430);
  for (QLineEdit *field : {m_firstName, m_lastName, m_pin})
    connect(field, &QLineEdit::textChanged, this, [this] { refresh(); });
  // No edit has happened yet, so this first call switches the button off and shows what is
  // missing.
  refresh();
}

void CreateDriverSheet::refresh() {
  m_firstNameMessage->setMessage(nameRefusal(m_firstName->text()));
  m_lastNameMessage->setMessage(nameRefusal(m_lastName->text()));
  m_pinMessage->setMessage(pinRefusal(m_pin->text()));
  refreshPrimary();
}

// The first reason that applies wins: a running request, then a blank field, then a refused one.
// "Anna", "Berg" and the PIN "12" give the text about marked fields; with the PIN left blank the
// user is asked to enter it. The refusals are the ones refresh shows, so the button and the field
// messages agree.
std::optional<QString> CreateDriverSheet::submitBlocker() const {
  if (isSaving()) return QStringLiteral("Der Fahrer wird angelegt.");
  if (m_firstName->text().trimmed().isEmpty() || m_lastName->text().trimmed().isEmpty() ||
      m_pin->text().trimmed().isEmpty())
    return QStringLiteral("Bitte Vorname, Nachname und PIN eingeben.");
  if (nameRefusal(m_firstName->text()) || nameRefusal(m_lastName->text()) ||
      pinRefusal(m_pin->text()))
    return markedFieldsText();
  return std::nullopt;
}

QString CreateDriverSheet::firstNameMessage() const {
  return m_firstNameMessage->message();
}
QString CreateDriverSheet::lastNameMessage() const {
  return m_lastNameMessage->message();
}
QString CreateDriverSheet::pinMessage() const {
  return m_pinMessage->message();
}

// The entries are copied at the click, so later typing does not change the request. The callback
// is copied too and runs on success even when the sheet has gone; the sheet is tested only after
// it, as the callback may end it. Unlike runClosingChange, this ending does not close the sheet
// itself.
void CreateDriverSheet::submit() {
  QPointer<CreateDriverSheet> self(this);
  auto onEnded = [self, onCreated = m_onCreated](const DriverChangeOutcome &outcome) {
    if (outcome.accepted && onCreated) onCreated();
    if (!self) return;
    if (!outcome.accepted) self->setErrorMessage(outcome.message);
    self->setSaving(false);
  };
  runDriverChange(
      m_store,
      [first = m_firstName->text(), last = m_lastName->text(),
       pin = m_pin->text()](DriversStore &store, DriversStore::SendingHook onSending) {
        return store.createDriver(first, last, pin, std::move(onSending));
      },
      progress(), onEnded);
}

ChangePINSheet::ChangePINSheet(DriversStore &store, Driver driver, std::function<void()> onChanged,
                               QWidget *parent)
    : DriverSheetFrame(parent), m_store(&store), m_driver(std::move(driver)),
      m_onChanged(std::move(onChanged)), m_newPIN(new QLineEdit), m_repeatedPIN(new QLineEdit),
      m_newPINMessage(new FieldMessage(m_newPIN)) {
  m_newPIN->setEchoMode(QLineEdit::Password);
  m_repeatedPIN->setEchoMode(QLineEdit::Password);
  setErrorMessage(std::nullopt);

  auto *content = new QWidget;
  auto *fields = columnLayout(content, 12);
  // Only the first field has a message under it; refresh checks the format of the new PIN and
  // leaves the repeat alone.
  fields->addWidget(fieldPair(fieldUnit(QStringLiteral("Neue PIN"), m_newPIN, 192, m_newPINMessage),
                              fieldUnit(QStringLiteral("PIN wiederholen"), m_repeatedPIN, 192)));
  fields->addWidget(hintLine(QStringLiteral("lock.fill"),
                             QStringLiteral("Die bisherige PIN wird nicht angezeigt. Die neue PIN "
                                            "muss aus 4 bis 6 Ziffern bestehen.")));

  auto *body = new QWidget;
  auto *bodyColumn = columnLayout(body, 16, {20, 20, 20, 20});
  bodyColumn->addWidget(
      new TelmokarEditorCard(QStringLiteral("Neue PIN"), QStringLiteral("lock.fill"), content));
  bodyColumn->addWidget(errorLine());

  build(QStringLiteral("key.fill"), QStringLiteral("PIN ändern"), m_driver.fullName(), body,
        QStringLiteral("PIN speichern"), QStringLiteral("checkmark"));
  // Fixes the width only, so the height can still follow the content, for instance when the error
  // line appears.
  setFixedWidth(575);
  for (QLineEdit *field : {m_newPIN, m_repeatedPIN})
    connect(field, &QLineEdit::textChanged, this, [this] { refresh(); });
  refresh();
}

void ChangePINSheet::refresh() {
  m_newPINMessage->setMessage(pinRefusal(m_newPIN->text()));
  refreshPrimary();
}

// Does not compare the two entries: "1234" with "1235" leaves the button on, and both go to the
// store's changePIN. A refusal from there ends up on the error line.
std::optional<QString> ChangePINSheet::submitBlocker() const {
  if (isSaving()) return QStringLiteral("Die PIN wird gespeichert.");
  // Tested as typed: a field of blanks counts as filled, and the save then names the rule.
  if (m_newPIN->text().isEmpty() || m_repeatedPIN->text().isEmpty())
    return QStringLiteral("Bitte die neue PIN zweimal eingeben.");
  if (pinRefusal(m_newPIN->text())) return markedFieldsText();
  return std::nullopt;
}

QString ChangePINSheet::newPINMessage() const {
  return m_newPINMessage->message();
}

// Takes the driver's id and both entries as copies, so the request needs nothing from the sheet.
// On success m_onChanged runs first and then the sheet closes; otherwise it stays open with the
// entries kept for another try.
void ChangePINSheet::submit() {
  runClosingChange(
      m_store,
      [id = m_driver.id, newPIN = m_newPIN->text(),
       repeated = m_repeatedPIN->text()](DriversStore &store, DriversStore::SendingHook onSending) {
        return store.changePIN(id, newPIN, repeated, std::move(onSending));
      },
      progress(), m_onChanged);
}
