/*
 * Builds the rows for one receipt, mirrors the user's edits into m_entries and runs the save as a
 * coroutine. An edit goes from the control's signal into m_entries and on to refresh(), which
 * derives messages, enabled states and the reason that blocks saving. Changes made by the program
 * go the other way: they are written to m_entries first and copied to the controls by
 * showEntries(), which ends in refresh() too. save() hands copies of its data to runReceiptSave(),
 * and m_isSaving keeps a second save out until saveFinished() runs.
 */
#include "dovid/uploads/energyreceiptform.h"

#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/compactdatefield.h"
#include "designkit/designtext.h"
#include "designkit/fieldmessage.h"
#include "designkit/symbols.h"
#include "dovid/uploads/energyeventstore.h"
#include "dovid/uploads/uploadwidgets.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "platform/serverdate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

using namespace uploadwidgets;

namespace {

// What one save needs, held by value in the coroutine's frame so that it does not depend on the
// form's members. Only the store is held weakly: it can go during any wait and is tested again
// before each use.
struct ReceiptSave {
  QPointer<VehicleStore> store;
  EnergyEventInput event;
  QByteArray data;
  QString fileName;
  QString mimeType;
  // Set from m_prefill: when an analysis has already filled the form, the upload is told so.
  bool skipAnalysis = false;
  EnergyReceiptForm::SavedAction onSaved;
  std::function<void()> onDone;
  std::function<void(QString)> onFail;
};

// The save runs to its end even when the form has gone: it holds the store, the file and the
// callbacks, and touches the form only through `finished` while the form exists.
QCoro::Task<> runReceiptSave(ReceiptSave save, QPointer<EnergyReceiptForm> form,
                             std::function<void()> finished) {
  // Unlocks the form if it still exists. It runs before onDone and onFail, so a form that shows
  // the failure can already be edited again when the callback is called.
  const auto finish = [&] {
    if (form) finished();
  };
  if (!save.store) {
    finish();
    if (save.onFail)
      save.onFail(QStringLiteral("Der Energievorgang konnte nicht angelegt werden."));
    co_return;
  }
  QCoro::Task<std::optional<qint64>> creating = save.store->createEnergyEvent(save.event);
  const std::optional<qint64> eventID = co_await std::move(creating);
  // Without an id the save ends here: there is nothing to attach the receipt to and nothing to
  // delete by.
  if (!eventID) {
    const std::optional<QString> message =
        save.store ? save.store->documentErrorMessage() : std::nullopt;
    finish();
    if (save.onFail)
      save.onFail(message && !message->isEmpty()
                      ? *message
                      : QStringLiteral("Der Energievorgang konnte nicht angelegt werden."));
    co_return;
  }
  // Stays false as well when the store went during the creation; the failure path below then falls
  // back to its general text.
  bool stored = false;
  if (save.store) {
    QCoro::Task<bool> uploading = save.store->uploadEnergyReceipt(
        *eventID, save.data, save.fileName, save.mimeType, save.skipAnalysis);
    stored = co_await std::move(uploading);
  }
  if (stored) {
    // The caller's follow-up is awaited before the form is unlocked, so the banner stays up until
    // it has ended. The function object lives in this frame, which keeps the captures of a
    // coroutine lambda alive over the wait.
    if (save.onSaved) {
      QCoro::Task<> saved = save.onSaved();
      co_await std::move(saved);
    }
    finish();
    if (save.onDone) save.onDone();
    co_return;
  }
  // The upload's own reason is kept: the deletion clears the store's message before it runs.
  const std::optional<QString> uploadMessage =
      save.store ? save.store->documentErrorMessage() : std::nullopt;
  bool deleted = false;
  // Filled after the deletion whether it worked or not; it is used below only when the deletion
  // failed.
  std::optional<QString> deleteMessage;
  if (save.store) {
    QCoro::Task<bool> deleting = save.store->deleteEnergyEvent(*eventID);
    deleted = co_await std::move(deleting);
    if (save.store) deleteMessage = save.store->documentErrorMessage();
  }
  // The upload's reason comes first. If the upload failed with "A" and the deletion with "B", the
  // message is "A", a line break and "B"; if the deletion worked, it is "A" alone.
  QString message = uploadMessage && !uploadMessage->isEmpty()
                        ? *uploadMessage
                        : QStringLiteral("Der Beleg konnte nicht hochgeladen werden.");
  // An event left without its receipt is said too.
  if (!deleted && deleteMessage && !deleteMessage->isEmpty())
    message += QStringLiteral("\n") + *deleteMessage;
  finish();
  if (save.onFail) save.onFail(message);
}

// Returns the edit without a parent; it gets one when its layout is put into a widget.
QLineEdit *field(const QString &accessibleName) {
  auto *edit = new QLineEdit;
  edit->setAccessibleName(accessibleName);
  return edit;
}

} // namespace

// Builds the controls first and fills them last, because refresh() uses nearly all of the control
// pointers and must not run before they are set. The event store is a child of the form, so a
// provider load still running ends with the form.
EnergyReceiptForm::EnergyReceiptForm(Vehicle vehicle, VehicleStore &vehicleStore,
                                     std::optional<EnergyReceiptAnalysis> prefill,
                                     QByteArray fileData, QString fileName, QString mimeType,
                                     SavedAction onSaved, std::function<void()> onDone,
                                     std::function<void(QString)> onFail, QWidget *parent)
    : QWidget(parent), m_vehicle(std::move(vehicle)), m_vehicleStore(&vehicleStore),
      m_prefill(std::move(prefill)), m_fileData(std::move(fileData)),
      m_fileName(std::move(fileName)), m_mimeType(std::move(mimeType)),
      m_onSaved(std::move(onSaved)), m_onDone(std::move(onDone)), m_onFail(std::move(onFail)),
      m_energyEvents(new EnergyEventStore(platform::sharedNetworkAccess(), this)) {
  // The date field needs a day even while hasDate is off; today serves until a prefill or the user
  // sets another.
  m_entries.date = platform::DayClock().today();

  auto *column = columnLayout(this, 10);

  // A save that failed is told at the top, above what was typed.
  auto *failure = new TintedBox(AppTheme::Colors::red(), 0.08, 6);
  failure->setObjectName(QStringLiteral("saveFailure"));
  auto *failureRow = rowLayout(failure, 8, {8, 8, 8, 8});
  failureRow->addWidget(
      symbol(QStringLiteral("exclamationmark.triangle.fill"), AppTheme::Colors::red(), 13), 0,
      Qt::AlignTop);
  auto *failureTexts = new QVBoxLayout;
  failureTexts->setSpacing(2);
  failureTexts->addWidget(text(QStringLiteral("Beleg konnte nicht gespeichert werden"),
                               AppTheme::textStyle(TextStyle::callout, QFont::Medium),
                               AppTheme::Colors::textPrimary()));
  m_failureText =
      text(QString(), AppTheme::textStyle(TextStyle::caption), AppTheme::Colors::red(), 0);
  failureTexts->addWidget(m_failureText);
  failureRow->addLayout(failureTexts, 1);
  // Stays hidden until showSaveFailure() and is hidden again when the next save starts.
  failure->hide();
  m_failure = failure;
  column->addWidget(failure);

  auto *rows = new QVBoxLayout;
  rows->setSpacing(8);
  // Line edits share the free width, other controls keep their own. The caption's 168 and the
  // spacing of 8 put the controls at 176, which is the left margin of the message lines; change
  // them together.
  const auto addRow = [rows](const QString &caption, QList<QWidget *> controls) {
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *label =
        text(caption, AppTheme::textStyle(TextStyle::body), AppTheme::Colors::textSecondary());
    label->setFixedWidth(168);
    row->addWidget(label);
    for (QWidget *control : controls)
      row->addWidget(control, qobject_cast<QLineEdit *>(control) ? 1 : 0);
    row->addStretch(0);
    rows->addLayout(row);
    return row;
  };
  // A field's message stands under it, in the column of the controls.
  const auto addMessage = [rows](QWidget *field) {
    auto *message = new FieldMessage(field);
    auto *line = new QHBoxLayout;
    line->setContentsMargins(168 + 8, 0, 0, 0);
    line->addWidget(message, 1);
    rows->addLayout(line);
    return message;
  };

  m_provider = field(QStringLiteral("Anbieter / Tankstelle"));
  // textEdited comes from typing only, not from setText(). showEntries() can therefore fill the
  // text fields without their handlers writing back into m_entries.
  connect(m_provider, &QLineEdit::textEdited, this, [this](const QString &value) {
    m_entries.provider = value;
    refresh();
  });
  m_providerMenu = new QToolButton;
  m_providerMenu->setIcon(
      Symbols::icon(QStringLiteral("chevron.down"), AppTheme::Colors::textSecondary().color(), 12));
  m_providerMenu->setAutoRaise(true);
  m_providerMenu->setFixedSize(16, 22);
  m_providerMenu->setPopupMode(QToolButton::InstantPopup);
  m_providerMenu->setToolTip(QStringLiteral("Anbieter aus bestehender Energie-Historie"));
  m_providerMenu->setAccessibleName(QStringLiteral("Anbieter aus bestehender Energie-Historie"));
  // The button keeps this one menu; rebuildProviderMenu() empties and refills it.
  m_providerMenu->setMenu(new QMenu(m_providerMenu));
  addRow(QStringLiteral("Anbieter / Tankstelle"), {m_provider, m_providerMenu});

  m_hasDate = new QCheckBox;
  m_hasDate->setAccessibleName(QStringLiteral("Datum"));
  // Unlike textEdited, toggled is also emitted when showEntries() changes the box. The handler
  // then stores the value that m_entries already has and only adds one more refresh().
  connect(m_hasDate, &QCheckBox::toggled, this, [this](bool on) {
    m_entries.hasDate = on;
    refresh();
  });
  m_date = new CompactDateField(QString(), m_entries.date);
  m_date->setFieldAccessibleName(QStringLiteral("Datum"));
  connect(m_date, &CompactDateField::dateChanged, this, [this](QDate date) {
    m_entries.date = date;
    refresh();
  });
  // A refused day stays as typed and is marked under the field, never replaced.
  connect(m_date, &CompactDateField::entryChanged, this, [this] {
    // The problem is stored with the entries so that saveBlocker() can refuse the day without
    // knowing the widget.
    m_entries.dateProblem = m_date->problem();
    refresh();
  });
  addRow(QStringLiteral("Datum"), {m_hasDate, m_date});
  {
    // On a line of its own, as the other fields' messages, so that the row stays in line.
    FieldMessage *dateMessage = m_date->takeMessage();
    dateMessage->setMaximumTextWidth(0);
    auto *line = new QHBoxLayout;
    line->setContentsMargins(168 + 8, 0, 0, 0);
    line->addWidget(dateMessage, 1);
    rows->addLayout(line);
  }

  m_kind = new QComboBox;
  m_kind->setAccessibleName(QStringLiteral("Kraftstoff / Energieart"));
  // The items follow the order of allCases(). The handler below and showEntries() translate
  // between kind and row by that index, so the box must not be sorted or given additional rows.
  for (EnergyKindOption option : energykindoption::allCases())
    m_kind->addItem(energykindoption::label(option), energykindoption::rawValue(option));
  m_kind->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // activated is emitted for the user's choice only, not for setCurrentIndex(). An index outside
  // the list reads as `other`.
  connect(m_kind, &QComboBox::activated, this, [this](int index) {
    m_entries.energyKind = energykindoption::allCases().value(index, EnergyKindOption::other);
    refresh();
  });
  addRow(QStringLiteral("Kraftstoff / Energieart"), {m_kind});

  // refresh() shows this row only for the kind `other`. Choosing another kind does not clear the
  // typed name, so it is there again after switching back.
  m_customRow = new QWidget;
  auto *customLayout = rowLayout(m_customRow, 8);
  // An empty caption of the usual width lines the field up with the other rows.
  auto *blank = text(QStringLiteral(" "), AppTheme::textStyle(TextStyle::body),
                     AppTheme::Colors::textSecondary());
  blank->setAccessibleName(QString());
  blank->setFixedWidth(168);
  customLayout->addWidget(blank);
  m_custom = field(QStringLiteral("Eigene Bezeichnung"));
  m_custom->setPlaceholderText(QStringLiteral("Eigene Bezeichnung"));
  connect(m_custom, &QLineEdit::textEdited, this, [this](const QString &value) {
    m_entries.energyKindCustom = value;
    refresh();
  });
  customLayout->addWidget(m_custom, 1);
  rows->addWidget(m_customRow);

  m_quantity = field(QStringLiteral("Menge"));
  connect(m_quantity, &QLineEdit::textEdited, this, [this](const QString &value) {
    m_entries.quantityText = value;
    refresh();
  });
  // Only a first text: refresh() replaces it with the unit of the chosen kind. The fixed width
  // keeps the quantity field from changing its size with the unit.
  m_unit = text(QStringLiteral("Liter"), AppTheme::textStyle(TextStyle::body),
                AppTheme::Colors::textSecondary());
  m_unit->setFixedWidth(60);
  addRow(QStringLiteral("Menge"), {m_quantity, m_unit});
  m_quantityMessage = addMessage(m_quantity);

  m_unitPrice = field(QStringLiteral("Preis / Einheit (€)"));
  connect(m_unitPrice, &QLineEdit::textEdited, this, [this](const QString &value) {
    m_entries.unitPriceText = value;
    refresh();
  });
  addRow(QStringLiteral("Preis / Einheit (€)"), {m_unitPrice});
  m_unitPriceMessage = addMessage(m_unitPrice);
  m_totalCost = field(QStringLiteral("Gesamt (€)"));
  connect(m_totalCost, &QLineEdit::textEdited, this, [this](const QString &value) {
    m_entries.totalCostText = value;
    refresh();
  });
  addRow(QStringLiteral("Gesamt (€)"), {m_totalCost});
  m_totalCostMessage = addMessage(m_totalCost);
  // The widgets in these rows get their parent here. refresh() must not show any of them earlier,
  // because a widget shown without a parent opens as a window of its own.
  column->addLayout(rows);
  // A sheet taller than the rows keeps them together; the buttons stay at the bottom.
  column->addStretch(1);

  // Why "Speichern" waits, in view above the buttons.
  m_saveBlocker = text(QString(), AppTheme::textStyle(TextStyle::caption),
                       AppTheme::Colors::textSecondary(), 0);
  m_saveBlocker->setObjectName(QStringLiteral("saveBlocker"));
  m_saveBlocker->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  column->addWidget(m_saveBlocker);

  auto *banner = new TintedBox(AppTheme::Colors::green(), 0.08, 6);
  auto *bannerColumn = columnLayout(banner, 6, {8, 8, 8, 8});
  bannerColumn->addWidget(text(QStringLiteral("Dokument wird gespeichert …"),
                               AppTheme::textStyle(TextStyle::callout, QFont::Medium),
                               AppTheme::Colors::textPrimary()));
  bannerColumn->addWidget(text(QStringLiteral("Beleg und Daten werden übernommen."),
                               AppTheme::textStyle(TextStyle::caption),
                               AppTheme::Colors::textSecondary()));
  auto *waitRow = new QHBoxLayout;
  waitRow->setSpacing(10);
  waitRow->addWidget(new ActivitySpinner(16));
  waitRow->addWidget(text(QStringLiteral("Bitte einen Moment warten."),
                          AppTheme::textStyle(TextStyle::caption),
                          AppTheme::Colors::textSecondary()),
                     1);
  bannerColumn->addLayout(waitRow);
  m_banner = banner;
  column->addWidget(banner);

  auto *buttons = new QHBoxLayout;
  m_cancel = new QPushButton(QStringLiteral("Abbrechen"));
  m_cancel->setFlat(true);
  m_cancel->setAccessibleName(QStringLiteral("Abbrechen"));
  // Cancelling ends in the same onDone as a completed save. The callback therefore says that the
  // form is finished with, not that something was stored; onSaved says that.
  connect(m_cancel, &QPushButton::clicked, this, [this] {
    if (m_onDone) m_onDone();
  });
  buttons->addWidget(m_cancel);
  buttons->addStretch();
  m_save = new TelmokarButton(QStringLiteral("Speichern"), std::nullopt,
                              TelmokarButton::Kind::primary, [this] { save(); });
  m_save->setObjectName(QStringLiteral("energySave"));
  m_save->setDefault(true);
  m_save->setAutoDefault(true);
  buttons->addWidget(m_save);
  column->addLayout(buttons);

  // Connected before showEvent() starts the load, so the answer cannot be missed.
  connect(m_energyEvents, &EnergyEventStore::eventsChanged, this, [this] {
    m_knownProviders = energyreceipt::knownProviders(m_energyEvents->events());
    rebuildProviderMenu();
  });
  // eventsChanged comes only when the list differs from the one held. A vehicle without events
  // never causes it, so the menu gets its hint entry from this call.
  rebuildProviderMenu();
  applyPrefill();
  showEntries();
}

EnergyReceiptForm::~EnergyReceiptForm() = default;

void EnergyReceiptForm::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // exchange() returns false once and true from then on: the first show loads the history, and
  // hiding and showing the form again sends no second request.
  if (std::exchange(m_showing, true)) return;
  loadKnownProviders();
}

// Changes m_entries only; showEntries() has to follow before the controls agree with it.
void EnergyReceiptForm::applyPrefill() {
  if (!m_prefill) return;
  m_entries = energyreceipt::applyPrefill(m_entries, *m_prefill);
}

void EnergyReceiptForm::loadKnownProviders() {
  // The returned task is dropped on purpose of the design: the coroutine runs on without it and
  // reports through eventsChanged. The form does not listen for the store's errors, so a failed
  // load leaves the menu as it is and does not hold up a save.
  m_energyEvents->load(m_vehicle.id);
}

void EnergyReceiptForm::rebuildProviderMenu() {
  QMenu *menu = m_providerMenu->menu();
  // The actions belong to the menu, so clear() deletes them together with the names their handlers
  // captured.
  menu->clear();
  if (m_knownProviders.isEmpty()) {
    menu->addAction(QStringLiteral("Noch keine Anbieter in der Energie-Historie"))
        ->setEnabled(false);
  } else {
    for (const QString &provider : m_knownProviders)
      menu->addAction(provider, this, [this, provider] {
        // The name goes into m_entries first, since filling the field from the program does not
        // trigger its handler.
        m_entries.provider = provider;
        showEntries();
      });
  }
  menu->addSeparator();
  // Empties the field for a name that is not in the history. If it is left blank, eventInput()
  // sends no provider.
  menu->addAction(QStringLiteral("Andere Tankstelle …"), this, [this] {
    m_entries.provider.clear();
    showEntries();
  });
}

// Copies m_entries to the controls. It is meant for changes made by the program, not for each
// keystroke: setText() moves the cursor to the end of the field.
void EnergyReceiptForm::showEntries() {
  m_provider->setText(m_entries.provider);
  m_hasDate->setChecked(m_entries.hasDate);
  // A refused text stays as typed.
  if (!m_date->problem()) m_date->setDate(m_entries.date);
  m_kind->setCurrentIndex(int(energykindoption::allCases().indexOf(m_entries.energyKind)));
  m_custom->setText(m_entries.energyKindCustom);
  m_quantity->setText(m_entries.quantityText);
  m_unitPrice->setText(m_entries.unitPriceText);
  m_totalCost->setText(m_entries.totalCostText);
  refresh();
}

// Derives the state of the controls from m_entries and m_isSaving and writes to neither, so it can
// run after any change and more than once in a row.
void EnergyReceiptForm::refresh() {
  m_date->setEnabled(m_entries.hasDate && !m_isSaving);
  m_customRow->setVisible(m_entries.energyKind == EnergyKindOption::other);
  m_unit->setText(energykindoption::unitShown(m_entries.energyKind));
  m_unit->setAccessibleName(m_unit->text());
  using energyreceipt::AmountField;
  m_quantityMessage->setMessage(energyreceipt::quantityMessage(m_entries.quantityText));
  m_unitPriceMessage->setMessage(
      energyreceipt::amountMessage(m_entries.unitPriceText, AmountField::unitPrice));
  m_totalCostMessage->setMessage(
      energyreceipt::amountMessage(m_entries.totalCostText, AmountField::totalCost));
  m_banner->setVisible(m_isSaving);
  m_cancel->setEnabled(!m_isSaving);
  // The reason is given as tooltip and as accessible description; both are emptied afterwards so
  // that no old reason remains.
  if (m_isSaving) {
    m_cancel->setToolTip(QStringLiteral("Der Beleg wird gerade gespeichert."));
    m_cancel->setAccessibleDescription(m_cancel->toolTip());
  } else {
    m_cancel->setToolTip(QString());
    m_cancel->setAccessibleDescription(QString());
  }
  m_save->setText(m_isSaving ? QStringLiteral("Wird gespeichert …") : QStringLiteral("Speichern"));
  m_save->setAccessibleName(m_save->text());
  m_save->setEnabled(canSave() && !m_isSaving);
  // canSave() is true exactly when saveBlocker() is empty, so the button is disabled exactly when
  // this text is not empty.
  const QString why = m_isSaving ? QStringLiteral("Der Beleg wird gerade gespeichert.")
                                 : energyreceipt::saveBlocker(m_entries);
  m_save->setToolTip(why);
  m_save->setAccessibleDescription(why);
  // A reason that a field's message already gives points there instead of repeating it.
  bool markedField = !m_date->message().isEmpty();
  for (const FieldMessage *message : {m_quantityMessage, m_unitPriceMessage, m_totalCostMessage})
    markedField = markedField || !message->message().isEmpty();
  // With the date set, a quantity of "abc" marks its field, and this line only points to the
  // marks. An empty quantity marks nothing, so the line itself asks for an amount above 0. The
  // button's tooltip keeps the precise reason in both cases.
  const QString shown = m_isSaving || why.isEmpty() ? QString()
                        : markedField ? QStringLiteral("Bitte die markierten Angaben korrigieren.")
                                      : why;
  m_saveBlocker->setText(shown);
  m_saveBlocker->setAccessibleName(shown);
  m_saveBlocker->setVisible(!shown.isEmpty());
}

// The form does not call this itself: a failure goes to onFail, and whoever handles it decides
// whether to show it here. The box's accessible name joins the heading and the message so that
// they can be read out as one.
void EnergyReceiptForm::showSaveFailure(const QString &message) {
  m_failureText->setText(message);
  m_failureText->setAccessibleName(message);
  m_failure->setAccessibleName(QStringLiteral("Beleg konnte nicht gespeichert werden: ") + message);
  m_failure->show();
}

QString EnergyReceiptForm::dateMessage() const {
  return m_date->message();
}
QString EnergyReceiptForm::quantityMessage() const {
  return m_quantityMessage->message();
}
QString EnergyReceiptForm::unitPriceMessage() const {
  return m_unitPriceMessage->message();
}
QString EnergyReceiptForm::totalCostMessage() const {
  return m_totalCostMessage->message();
}
QString EnergyReceiptForm::saveBlockerText() const {
  // isHidden() tells whether the text itself was hidden, so the answer also holds while the form
  // is not on screen; isVisible() would be false then.
  return m_saveBlocker->isHidden() ? QString() : m_saveBlocker->text();
}
QString EnergyReceiptForm::failureText() const {
  return m_failure->isHidden() ? QString() : m_failureText->text();
}

void EnergyReceiptForm::save() {
  if (m_isSaving) return;
  const std::optional<EnergyEventInput> input = energyreceipt::eventInput(m_vehicle.id, m_entries);
  // eventInput() refuses only a quantity that is not a number above 0; canSave() covers the date,
  // the kind and the two amounts. Checking here keeps the rules for callers other than the button.
  if (!input || !canSave()) return;
  m_failure->hide();
  // Set before the coroutine is called, because it runs at once up to its first wait. If the store
  // has gone, it calls saveFinished() before the call returns, and setting the flag later would
  // leave the form locked.
  m_isSaving = true;
  refresh();
  // The job holds its own copies, so edits made while it runs change m_entries but not what is
  // being saved.
  ReceiptSave job{m_vehicleStore,        *input,    m_fileData, m_fileName, m_mimeType,
                  m_prefill.has_value(), m_onSaved, m_onDone,   m_onFail};
  QPointer<EnergyReceiptForm> self(this);
  // Keep this the last step: the callbacks can run inside the call, and the form may be gone when
  // it returns.
  runReceiptSave(std::move(job), self, [self] {
    if (self) self->saveFinished();
  });
}

// Runs after success and failure alike. The entries are left as they are, so a failed save can be
// tried again.
void EnergyReceiptForm::saveFinished() {
  m_isSaving = false;
  refresh();
}
