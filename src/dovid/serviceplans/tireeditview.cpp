/*
 * Builds the dialog for entering one new tire set and keeps a draft in step with its fields.
 * Change signals write into m_draft; the number and date fields also run syncChecks(), which
 * updates the messages and the save button, while the manufacturer and status pickers run
 * syncVisibility(). Saving goes through save(), which checks once more, and the coroutine
 * runSave(), which hands a copy of the draft to the caller's callback and then closes the dialog
 * or shows the failure. Initial values are set before the signals are connected, so the
 * constructor ends by calling both sync methods itself.
 */
#include "dovid/serviceplans/tireeditview.h"

#include "designkit/apptheme.h"
#include "designkit/borderrule.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/cards.h"
#include "designkit/compactdatefield.h"
#include "designkit/designtext.h"
#include "designkit/fieldmessage.h"
#include "designkit/symbols.h"
#include "designkit/textfields.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

// For display only; "Reifengröße" turns into "REIFENGRÖSSE", one letter longer. Assistive names
// use the caption as written.
QString editorCaptionText(const QString &caption) {
  return caption.toUpper(); // full case mapping: "ß" becomes "SS"
}

// Puts the caption above the control and, if given, the unit to its right. The group is returned
// without a parent; the layout it is added to takes it over.
QWidget *editorFieldGroup(const QString &caption, QWidget *control, QWidget *unit) {
  auto *group = new QWidget;
  auto *column = columnLayout(group, 5);
  QFont font = AppTheme::systemFont(11, QFont::DemiBold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
  auto *label = new DesignText(editorCaptionText(caption), font, AppTheme::Colors::textSecondary());
  label->setLineLimit(1);
  column->addWidget(label);
  if (!unit) {
    // The alignment keeps the control at its own width; without it the column would stretch it.
    column->addWidget(control, 0, Qt::AlignLeft);
  } else {
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(control);
    row->addWidget(unit);
    // The stretch takes the spare width, so the unit stays right beside its control.
    row->addStretch(1);
    column->addLayout(row);
  }
  // A control that already carries a name keeps it. The others get the caption in normal case, not
  // the capitals on screen.
  if (control->accessibleName().isEmpty()) control->setAccessibleName(caption);
  return group;
}

QWidget *editorDivider() {
  return borderRule();
}

namespace {

QWidget *unitText(const QString &unit) {
  auto *text = new DesignText(unit, AppTheme::systemFont(12), AppTheme::Colors::textSecondary());
  text->setLineLimit(1);
  return text;
}

// Two fields side by side, a flexible space after them.
QWidget *pair(QWidget *first, QWidget *second) {
  auto *row = new QWidget;
  auto *layout = rowLayout(row, 20);
  // Aligned to the top so that both captions stay level when one side grows by a message below its
  // field.
  layout->addWidget(first, 0, Qt::AlignTop);
  if (second) layout->addWidget(second, 0, Qt::AlignTop);
  layout->addStretch(1);
  return row;
}

// Stacks the rows of one card. The rows are reparented to the returned widget, which then owns
// them.
QWidget *cardColumn(const QList<QWidget *> &rows) {
  auto *content = new QWidget;
  auto *column = columnLayout(content, 12);
  for (QWidget *row : rows)
    column->addWidget(row);
  return content;
}

// A field group with its refusal message below it.
QWidget *withMessage(QWidget *group, QWidget *message) {
  auto *box = new QWidget;
  auto *column = columnLayout(box, 4);
  column->addWidget(group);
  column->addWidget(message);
  return box;
}

// A width of 0 leaves the size open, for callers that set a minimum and maximum themselves.
QLineEdit *field(const QString &placeholder, int width = 0) {
  auto *line = new TelmokarTextField(placeholder);
  if (width > 0) line->setFixedWidth(width);
  return line;
}

} // namespace

// The vehicle is needed only while the dialog is built: its mileage seeds the draft, its name and
// plate go into the header. The two callbacks are kept, since they run at save time.
TireEditView::TireEditView(const Vehicle &vehicle, OnSave onSave, SaveError saveError,
                           QWidget *parent)
    : QDialog(parent), m_onSave(std::move(onSave)), m_saveError(std::move(saveError)),
      m_draft(TireDraft::forVehicle(vehicle.currentMileage)) {
  setWindowTitle(QStringLiteral("Reifensatz anlegen"));
  setAccessibleName(QStringLiteral("Reifensatz anlegen"));
  setMinimumSize(820, 620);
  auto *column = columnLayout(this, 0);

  // Header.
  auto *header = new QWidget;
  auto *headerRow = rowLayout(header, 14, {20, 20, 20, 20});
  auto *tile = new QLabel;
  tile->setFixedSize(50, 50);
  tile->setAlignment(Qt::AlignCenter);
  // Drawn for the screen's pixel ratio, so that the symbol stays sharp on high-density displays.
  tile->setPixmap(Symbols::pixmap(QStringLiteral("circle.circle.fill"),
                                  AppTheme::Colors::blue().color(), 24, devicePixelRatioF()));
  // An alpha of 26 out of 255 makes the tile about one tenth opaque.
  tile->setStyleSheet(QStringLiteral("background: rgba(0, 122, 255, 26); border-radius: 14px;"));
  headerRow->addWidget(tile);
  auto *titles = new QVBoxLayout;
  titles->setSpacing(3);
  titles->addWidget(new DesignText(QStringLiteral("Reifensatz anlegen"),
                                   AppTheme::systemFont(17, QFont::Bold),
                                   AppTheme::Colors::textPrimary()));
  titles->addWidget(new DesignText(vehicle.name + QStringLiteral(" – ") + vehicle.licensePlate,
                                   AppTheme::systemFont(13), AppTheme::Colors::textSecondary()));
  headerRow->addLayout(titles);
  headerRow->addStretch(1);
  column->addWidget(header);
  column->addWidget(editorDivider());

  // Card "Reifensatz".
  m_season = new QComboBox;
  // Items follow the order of allTireSeasons(), because the change handler looks the picked index
  // up in that same list. Sorting or filtering the picker alone would store the wrong season.
  for (TireSeason season : allTireSeasons())
    m_season->addItem(rawValue(season));
  m_season->setFixedWidth(220);
  m_manufacturer = new QComboBox;
  for (TireManufacturer maker : allTireManufacturers())
    m_manufacturer->addItem(rawValue(maker));
  m_manufacturer->setFixedWidth(240);
  m_otherManufacturer = field(QStringLiteral("Hersteller"));
  m_otherManufacturer->setMaximumWidth(320);
  m_otherManufacturer->setMinimumWidth(200);
  // Kept as a member because syncVisibility() shows or hides caption and field together.
  m_otherGroup = editorFieldGroup(QStringLiteral("Anderer Hersteller"), m_otherManufacturer);
  m_model = field(QStringLiteral("z. B. PremiumContact 7"));
  m_model->setMinimumWidth(260);
  m_model->setMaximumWidth(360);
  m_size = field(QStringLiteral("z. B. 225/45 R18"), 200);
  m_treadDepth = field(QStringLiteral("z. B. 7,5"), 120);
  m_treadDepth->setAlignment(Qt::AlignRight);
  m_treadDepthMessage = new FieldMessage(m_treadDepth);
  m_treadDepthMessage->setMaximumTextWidth(360);
  auto *tireCard = new TelmokarEditorCard(
      QStringLiteral("Reifensatz"), QStringLiteral("circle.circle.fill"),
      cardColumn({pair(editorFieldGroup(QStringLiteral("Reifenart"), m_season),
                       editorFieldGroup(QStringLiteral("Hersteller"), m_manufacturer)),
                  m_otherGroup,
                  pair(editorFieldGroup(QStringLiteral("Modell"), m_model),
                       editorFieldGroup(QStringLiteral("Reifengröße"), m_size)),
                  withMessage(editorFieldGroup(QStringLiteral("Profiltiefe"), m_treadDepth,
                                               unitText(QStringLiteral("mm"))),
                              m_treadDepthMessage)}));

  // Card "Montage".
  m_mountedAt = new CompactDateField(QString(), m_draft.mountedAt);
  m_mountedAt->setFieldAccessibleName(QStringLiteral("Montagedatum"));
  m_mileage = field(QStringLiteral("Kilometerstand"), 160);
  m_mileage->setAlignment(Qt::AlignRight);
  // The draft already holds the vehicle's mileage in plain digits, for example "45000" without a
  // point. No handler is connected yet, so setting it triggers nothing.
  m_mileage->setText(m_draft.mountedMileage);
  m_mileageMessage = new FieldMessage(m_mileage);
  m_mileageMessage->setMaximumTextWidth(260);
  m_status = new QComboBox;
  for (TireStatus status : allTireStatuses())
    m_status->addItem(rawValue(status));
  m_status->setFixedWidth(220);
  m_storage = field(QStringLiteral("Lagerort"));
  m_storage->setMinimumWidth(240);
  m_storage->setMaximumWidth(320);
  m_storageGroup = editorFieldGroup(QStringLiteral("Lagerort"), m_storage);
  auto *mountCard = new TelmokarEditorCard(
      QStringLiteral("Montage"), QStringLiteral("wrench.and.screwdriver.fill"),
      cardColumn({pair(editorFieldGroup(QStringLiteral("Montagedatum"), m_mountedAt),
                       withMessage(editorFieldGroup(QStringLiteral("Kilometerstand"), m_mileage,
                                                    unitText(QStringLiteral("km"))),
                                   m_mileageMessage)),
                  pair(editorFieldGroup(QStringLiteral("Status"), m_status), m_storageGroup)}));

  // Card "Notiz".
  m_notes = new QPlainTextEdit;
  m_notes->setPlaceholderText(QStringLiteral("Optionale Notiz zum Reifensatz"));
  m_notes->setAccessibleName(QStringLiteral("Notiz"));
  telmokarTextEditorStyle(m_notes);
  // Heights follow the font: with a line spacing of 16 the editor is at least 3 * 16 + 16 = 64 and
  // at most 6 * 16 + 16 = 112 pixels high.
  const int line = m_notes->fontMetrics().lineSpacing();
  m_notes->setMinimumHeight(3 * line + 16);
  m_notes->setMaximumHeight(6 * line + 16);
  auto *noteCard =
      new TelmokarEditorCard(QStringLiteral("Notiz"), QStringLiteral("note.text"), m_notes);

  auto *cards = new QWidget;
  auto *cardsColumn = columnLayout(cards, 16, {20, 20, 20, 20});
  cardsColumn->addWidget(tireCard);
  cardsColumn->addWidget(mountCard);
  cardsColumn->addWidget(noteCard);
  // Takes the height left over, so that the cards stay together at the top of a tall window.
  cardsColumn->addStretch(1);
  auto *scroll = new QScrollArea;
  scroll->setAccessibleName(QStringLiteral("Reifensatz"));
  scroll->setWidget(cards);
  // Lets the cards follow the width of the scroll area instead of staying at their preferred size.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The only part of the column with a stretch factor: extra height goes to the cards, while
  // header and footer stay as they are.
  column->addWidget(scroll, 1);
  column->addWidget(editorDivider());

  // The failure of a save, above the buttons that can try again.
  m_error = new QLabel;
  m_error->setWordWrap(true);
  m_error->setContentsMargins(20, 10, 20, 0);
  m_error->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(AppTheme::Colors::red()).name()));
  // Hidden until a save fails; errorText() relies on this state and not on the text alone.
  m_error->hide();
  column->addWidget(m_error);

  // Footer.
  auto *footer = new QWidget;
  auto *footerRow = new QHBoxLayout(footer);
  footerRow->setContentsMargins(20, 12, 20, 12);
  // The button callbacks are plain functions, not connections tied to this dialog, so they test a
  // guarded pointer before calling into it.
  QPointer<TireEditView> self(this);
  m_cancelButton = new TelmokarButton(QStringLiteral("Abbrechen"), std::nullopt,
                                      TelmokarButton::Kind::secondary, [self] {
                                        if (self) self->reject();
                                      });
  m_cancelButton->setAccessibleName(QStringLiteral("Abbrechen"));
  m_saveButton = new TelmokarButton(QStringLiteral("Reifensatz speichern"),
                                    QStringLiteral("externaldrive.fill.badge.checkmark"),
                                    TelmokarButton::Kind::primary, [self] {
                                      if (self) self->save();
                                    });
  m_saveButton->setAccessibleName(QStringLiteral("Reifensatz speichern"));
  // As the default button it also answers the Enter key within the dialog.
  m_saveButton->setDefault(true);
  footerRow->addWidget(m_cancelButton);
  footerRow->addStretch(1);
  footerRow->addWidget(m_saveButton);
  column->addWidget(footer);

  // The draft follows every field.
  connect(m_season, &QComboBox::currentIndexChanged, this,
          [this](int index) { m_draft.season = allTireSeasons().value(index); });
  connect(m_manufacturer, &QComboBox::currentIndexChanged, this, [this](int index) {
    // value() returns the first enumerator for an index outside the list, such as the -1 of a
    // picker without a selection.
    m_selectedManufacturer = allTireManufacturers().value(index);
    // Picking "Andere" empties the name, so that the picker's own word does not end up as the
    // manufacturer and the user starts with a blank field.
    m_draft.manufacturer = m_selectedManufacturer == TireManufacturer::other
                               ? QString()
                               : rawValue(m_selectedManufacturer);
    // Keeps the free-text field equal to the draft, even while it is hidden. setText() emits
    // textChanged but not textEdited, and the handler below listens to textEdited, so only real
    // typing comes back into the draft.
    m_otherManufacturer->setText(m_draft.manufacturer);
    syncVisibility();
  });
  connect(m_otherManufacturer, &QLineEdit::textEdited, this,
          [this](const QString &text) { m_draft.manufacturer = text; });
  connect(m_model, &QLineEdit::textChanged, this, [this](const QString &t) { m_draft.model = t; });
  connect(m_size, &QLineEdit::textChanged, this,
          [this](const QString &t) { m_draft.tireSize = t; });
  // Checked at each change, so the message and the save button follow while the user types.
  connect(m_treadDepth, &QLineEdit::textChanged, this, [this](const QString &t) {
    m_draft.treadDepth = t;
    syncChecks();
  });
  connect(m_mountedAt, &CompactDateField::dateChanged, this,
          [this](QDate date) { m_draft.mountedAt = date; });
  // An entry can change without giving a new day, so the check has its own signal beside the one
  // that updates the draft.
  connect(m_mountedAt, &CompactDateField::entryChanged, this, [this] { syncChecks(); });
  connect(m_mileage, &QLineEdit::textChanged, this, [this](const QString &t) {
    m_draft.mountedMileage = t;
    syncChecks();
  });
  // The status decides whether the storage location is shown, hence the visibility update after
  // the draft has changed.
  connect(m_status, &QComboBox::currentIndexChanged, this, [this](int index) {
    m_draft.status = allTireStatuses().value(index);
    syncVisibility();
  });
  connect(m_storage, &QLineEdit::textChanged, this,
          [this](const QString &t) { m_draft.storageLocation = t; });
  connect(m_notes, &QPlainTextEdit::textChanged, this,
          [this] { m_draft.notes = m_notes->toPlainText(); });
  // Both calls read the draft and the selection directly, so the first display is right before any
  // signal has fired.
  syncVisibility();
  syncChecks();
}

void TireEditView::syncChecks() {
  m_treadDepthMessage->setMessage(m_draft.treadDepthMessage());
  m_mileageMessage->setMessage(m_draft.mountedMileageMessage());
  // A refused date is said beside its field; the draft holds the last day that was read.
  const std::optional<QString> refused = m_mountedAt->problem();
  // A refused date goes first. With a bad date and a depth of "abc" the button gives the date's
  // reason; once the date reads, it gives "Bitte korrigieren: Profiltiefe".
  setEnabledOrSayWhy(m_saveButton, refused ? refused : m_draft.saveBlockedReason());
}

// Hiding a group does not clear it: a storage location typed earlier is still there when
// "Eingelagert" is picked again.
void TireEditView::syncVisibility() {
  m_otherGroup->setVisible(m_selectedManufacturer == TireManufacturer::other);
  m_storageGroup->setVisible(m_draft.status == TireStatus::stored);
}

// Repeats the checks behind the button, so the rule holds however this method is reached. m_saving
// turns away a second call while the first request is still running.
void TireEditView::save() {
  // A number that does not read, or means nothing, is never sent.
  if (m_saving || m_draft.saveBlockedReason() || m_mountedAt->problem()) return;
  // The returned task is not kept: a QCoro coroutine starts at once and runs on without it.
  runSave();
}

QCoro::Task<> TireEditView::runSave() {
  QPointer<TireEditView> self(this);
  m_saving = true;
  // Removes the failure of the previous attempt, which would otherwise stand there during the new
  // one.
  m_error->clear();
  m_error->hide();
  // The fields stay editable during the wait and the dialog may go away, so the request works on a
  // copy that lives in the coroutine itself.
  const TireDraft draft = m_draft;
  // The request belongs to the caller's store, not to this sheet: closing the sheet does not
  // abort it, and the pointer tells whether the sheet is still there afterwards.
  const bool saved = m_onSave ? co_await m_onSave(draft) : false;
  // After the dialog is gone no member may be touched, not even to reset m_saving.
  if (!self) co_return;
  // Reset on success and failure alike; otherwise save() would refuse another try after an error.
  m_saving = false;
  if (saved) {
    accept();
    co_return;
  }
  // Asked for only now, after the attempt has ended. Without a callback, or when it has no text,
  // the general sentence is used; a missing save callback ends here too, as it counts as not
  // saved.
  const QString reason =
      (m_saveError ? m_saveError() : std::nullopt)
          .value_or(QStringLiteral("Der Reifensatz konnte nicht gespeichert werden."));
  m_error->setText(reason);
  // Set along with the text, so that assistive tools announce the current reason and not an
  // earlier one.
  m_error->setAccessibleName(reason);
  m_error->show();
}

QString TireEditView::errorText() const {
  // isHidden() looks at the label's own hidden state, so the answer is right even while the dialog
  // itself is not on screen; isVisible() would be false then.
  return m_error->isHidden() ? QString() : m_error->text();
}
