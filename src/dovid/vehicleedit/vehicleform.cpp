/*
 * Builds the cards of the vehicle form and keeps its controls and one `VehicleFormState` in step.
 * The builders seed controls from that state and connect them; the refresh functions then fill in
 * what depends on it, such as notes, menu entries and number messages. A user's edit runs the
 * other way: the control's signal writes into `m_state`, and `changed` updates the messages before
 * it emits `stateChanged`. The builders run in the constructor and must come before the refreshes,
 * which use most controls without a null check.
 */
#include "dovid/vehicleedit/vehicleform.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/cards.h"
#include "designkit/designtext.h"
#include "designkit/fieldmessage.h"
#include "designkit/symbols.h"
#include "designkit/textfields.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QLineEdit *textField(const QString &text, const QString &accessibleName) {
  auto *field = new QLineEdit(text);
  applyTelmokarTextFieldStyle(field);
  field->setAccessibleName(accessibleName);
  return field;
}

// Two cards sharing a line in equal halves, 16 apart, aligned at their tops.
QWidget *halves(QWidget *left, QWidget *right) {
  // Made without a parent; the layout that later takes the line gives it one. Top alignment lets
  // the shorter card keep its own height instead of stretching to its neighbour's.
  auto *line = new QWidget;
  auto *row = rowLayout(line, 16);
  row->addWidget(left, 1, Qt::AlignTop);
  row->addWidget(right, 1, Qt::AlignTop);
  return line;
}

QWidget *column(const QList<QWidget *> &rows) {
  return formSectionStack(rows);
}

} // namespace

// `state` is moved from in the initialiser list, so the body and the builders read `m_state` only.
VehicleForm::VehicleForm(Kind kind, VehicleFormState state, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_state(std::move(state)) {
  m_cards = columnLayout(this, 16, {20, 20, 20, 28});
  // C++ does not fix which argument is evaluated first, so neither `buildBasics` nor `buildKind`
  // may rely on a control the other creates. The same holds for the workshop and interval pair
  // below.
  m_cards->addWidget(halves(buildBasics(), buildKind()));
  m_cards->addWidget(buildTechnical());
  m_cards->addWidget(halves(buildWorkshop(), buildInterval()));
  if (m_kind == Kind::create) {
    auto *content = new QWidget;
    auto *row = rowLayout(content, 6);
    auto *icon = new QLabel;
    icon->setPixmap(Symbols::pixmap(QStringLiteral("calendar.badge.clock"),
                                    AppTheme::Colors::textSecondary().color(), 14, 2.0));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *text = new DesignText(
        QStringLiteral("Die Leasingdaten werden nach dem Anlegen über die Leasingverwaltung "
                       "ergänzt."),
        AppTheme::textStyle(TextStyle::body), AppTheme::Colors::textSecondary());
    text->setLineLimit(0);
    row->addWidget(text, 1);
    m_leasingCard = new TelmokarEditorCard(QStringLiteral("Leasing"),
                                           QStringLiteral("calendar.badge.clock"), content);
    m_cards->addWidget(m_leasingCard);
  }
  // The stretch takes up spare height and must stay the last item, because `addCard` finds its
  // place by counting back from it.
  m_cards->addStretch(1);
  // Only now do all controls exist, the leasing card of the new form included. `refreshKind`
  // decides here whether that card is visible at the start.
  refreshKind();
  refreshMake();
  refreshWorkshops();
  refreshNumberMessages();
}

// Registers the message in `m_numberMessages`, which is how `refreshNumberMessages` and
// `numberMessage` reach it. A number field built without this call would still block saving when
// its text is wrong, but would show no message beside it.
QWidget *VehicleForm::withMessage(VehicleNumberField field, QWidget *row, QWidget *control) {
  auto *message = new FieldMessage(control);
  QWidget *line = formRowMessage(message);
  m_numberMessages.append({field, message, line});
  auto *box = new QWidget;
  auto *column = columnLayout(box, 4);
  column->addWidget(row);
  column->addWidget(line);
  return box;
}

// Gives null for a field that no builder passed to `withMessage`.
FieldMessage *VehicleForm::numberMessage(VehicleNumberField field) const {
  for (const NumberMessage &entry : m_numberMessages)
    if (entry.field == field) return entry.message;
  return nullptr;
}

void VehicleForm::refreshNumberMessages() {
  for (const NumberMessage &entry : std::as_const(m_numberMessages)) {
    const std::optional<QString> message = m_state.numberMessage(entry.field);
    entry.message->setMessage(message);
    // The whole line is hidden, not just emptied: a hidden widget takes no room in the layout, so
    // a fine field leaves no gap below its row.
    entry.line->setVisible(message.has_value());
  }
}

void VehicleForm::addCard(QWidget *card) {
  // Inserts just before the closing stretch. In the edit form three rows and the stretch make a
  // count of 4, so the first added card goes to index 3 and the next to 4: cards appear in the
  // order they were added.
  m_cards->insertWidget(m_cards->count() - 1, card);
}

void VehicleForm::addTopCard(QWidget *card) {
  // Index 0 each time, so a card added later stands above one added earlier.
  m_cards->insertWidget(0, card);
}

// Replaces the offered list only; the workshop held in the state is left as it is, and
// `stateChanged` is not emitted from here.
void VehicleForm::setWorkshops(const QList<WorkshopChoice> &workshops) {
  m_workshops = workshops;
  refreshWorkshops();
}

bool VehicleForm::isOtherMakeRowShown() const {
  // `isHidden` asks about the row's own setting. `isVisible` would also be false while the form
  // itself is not on screen yet. The row is null in the edit form.
  return m_otherMakeRow && !m_otherMakeRow->isHidden();
}

void VehicleForm::changed() {
  // Messages first, so that whoever handles `stateChanged` finds them matching the new state.
  refreshNumberMessages();
  Q_EMIT stateChanged();
}

QWidget *VehicleForm::buildBasics() {
  m_name = textField(m_state.name, QStringLiteral("Fahrzeugname"));
  m_plate = textField(m_state.licensePlate, QStringLiteral("Kennzeichen"));
  // Shown in capitals as a plate is written; the text itself stays as typed.
  QFont plateFont = m_plate->font();
  plateFont.setCapitalization(QFont::AllUppercase);
  m_plate->setFont(plateFont);
  m_mileage = new IntegerField(m_state.currentMileage);
  applyTelmokarTextFieldStyle(m_mileage);
  m_mileage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_mileage->setAccessibleName(QStringLiteral("Kilometerstand"));
  // `textEdited` reports typing by the user but not `setText`, so a text set by code does not
  // reach the state.
  keepText(m_name, &QLineEdit::textEdited, &VehicleFormState::name);
  keepText(m_plate, &QLineEdit::textEdited, &VehicleFormState::licensePlate);
  connect(m_mileage, &IntegerField::valueEdited, this, [this](qint64 value) {
    m_state.currentMileage = value;
    changed();
  });
  connect(m_mileage, &IntegerField::textStateChanged, this, [this](IntegerField::TextState state) {
    using Text = VehicleFormState::MileageText;
    // The state keeps value and text condition apart. If the field showed 12000 and is then
    // emptied, `currentMileage` stays 12000 while this becomes `empty`, and that is what stops
    // `canSave`. Any state other than `reads` or `empty` counts as unreadable.
    m_state.currentMileageText = state == IntegerField::TextState::reads   ? Text::reads
                                 : state == IntegerField::TextState::empty ? Text::empty
                                                                           : Text::unreadable;
    changed();
  });
  return new TelmokarEditorCard(
      QStringLiteral("Grunddaten"), QStringLiteral("car.fill"),
      column({formLabeledRow(QStringLiteral("Fahrzeugname"), m_name),
              formLabeledRow(QStringLiteral("Kennzeichen"), m_plate),
              withMessage(VehicleNumberField::currentMileage,
                          formLabeledRow(QStringLiteral("Kilometerstand"),
                                         fieldWithUnit(m_mileage, QStringLiteral("km"), 28)),
                          m_mileage)}));
}

QWidget *VehicleForm::buildKind() {
  m_type = new VehicleTypePicker(m_state.vehicleType);
  // Starts empty; `refreshKind` writes the note that fits the type.
  m_typeNote = formNote(QString());
  connect(m_type, &VehicleTypePicker::chosen, this, [this](const QString &value) {
    m_state.vehicleType = value;
    refreshKind();
    changed();
  });
  return new TelmokarEditorCard(QStringLiteral("Fahrzeugart"), QStringLiteral("car.2.fill"),
                                column({m_type, m_typeNote}));
}

QWidget *VehicleForm::buildTechnical() {
  // Gets its entries from `refreshMake`, since they depend on the form's kind and the current
  // make.
  m_make = new ChoiceMenu(QStringLiteral("Hersteller"));
  m_model = textField(m_state.model, QStringLiteral("Modell"));
  m_modelYear = textField(m_state.modelYear, QStringLiteral("Baujahr"));
  m_modelYear->setFixedWidth(120);
  m_fuel = new ChoiceMenu(QStringLiteral("Kraftstoff"));
  m_fuel->setEntries(fuelEntries(), m_state.fuelType);
  m_gearbox = new ChoiceMenu(QStringLiteral("Getriebe"));
  m_gearbox->setEntries(gearboxEntries(), m_state.transmission);
  m_power = textField(m_state.powerKW, QStringLiteral("Leistung"));
  m_power->setFixedWidth(140);
  m_power->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  connect(m_make, &ChoiceMenu::chosen, this, [this](const QString &value) {
    m_state.manufacturer = value;
    // A flag is needed because the make itself cannot tell: once the user types "Abc" into the
    // free-text row, `manufacturer` is "Abc" and no longer "Andere", yet the row has to stay open.
    // It must be set before `refreshMake` reads it.
    m_otherMakeOpen = m_kind == Kind::create && value == kOtherMake;
    // `clear` does not emit `textEdited`, so the handler of the free-text row does not run and the
    // make just chosen stays in the state.
    if (m_otherMake) m_otherMake->clear();
    refreshMake();
    changed();
  });
  keepText(m_model, &QLineEdit::textEdited, &VehicleFormState::model);
  keepText(m_modelYear, &QLineEdit::textEdited, &VehicleFormState::modelYear);
  keepText(m_fuel, &ChoiceMenu::chosen, &VehicleFormState::fuelType);
  keepText(m_gearbox, &ChoiceMenu::chosen, &VehicleFormState::transmission);
  keepText(m_power, &QLineEdit::textEdited, &VehicleFormState::powerKW);

  QList<QWidget *> left{formLabeledRow(QStringLiteral("Hersteller"), m_make)};
  if (m_kind == Kind::create) {
    // The make that the list does not offer: typed text replaces "Andere"; an emptied row
    // hands on "Andere" again.
    m_otherMake = textField(QString(), QStringLiteral("Anderer Hersteller"));
    connect(m_otherMake, &QLineEdit::textEdited, this, [this](const QString &text) {
      // `refreshMake` is not needed here: the menu goes on showing "Andere" while the row is open.
      m_state.manufacturer = text.isEmpty() ? kOtherMake : text;
      changed();
    });
    m_otherMakeRow = formLabeledRow(QStringLiteral("Hersteller"), m_otherMake);
    m_otherMakeRow->hide();
    // Appended before the model row, so it opens directly below the make menu.
    left.append(m_otherMakeRow);
  }
  left.append(formLabeledRow(QStringLiteral("Modell"), m_model));
  left.append(withMessage(VehicleNumberField::modelYear,
                          formLabeledRow(QStringLiteral("Baujahr"), m_modelYear), m_modelYear));
  const QList<QWidget *> right{
      formLabeledRow(QStringLiteral("Kraftstoff"), m_fuel),
      formLabeledRow(QStringLiteral("Getriebe"), m_gearbox),
      withMessage(
          VehicleNumberField::powerKW,
          formLabeledRow(QStringLiteral("Leistung"), fieldWithUnit(m_power, QStringLiteral("kW"))),
          m_power)};

  auto *columns = new QWidget;
  auto *row = rowLayout(columns, 24);
  row->addWidget(column(left), 1, Qt::AlignTop);
  row->addWidget(column(right), 1, Qt::AlignTop);
  return new TelmokarEditorCard(QStringLiteral("Technische Daten"), QStringLiteral("doc.text.fill"),
                                columns);
}

QWidget *VehicleForm::buildWorkshop() {
  m_workshop = new ChoiceMenu(QStringLiteral("Werkstatt"));
  // Stores the entry's value, which `refreshWorkshops` sets to the workshop's name, or to an empty
  // text for "Keine Werkstatt".
  keepText(m_workshop, &ChoiceMenu::chosen, &VehicleFormState::authorizedWorkshop);
  const QString note =
      m_kind == Kind::edit
          ? QStringLiteral("Werkstatt aus der Werkstattverwaltung auswählen.")
          : QStringLiteral(
                "Service-, TÜV- und Leasingdaten können anschließend in der Fahrzeugakte "
                "ergänzt werden.");
  return new TelmokarEditorCard(
      QStringLiteral("Werkstatt"), QStringLiteral("building.2.fill"),
      column({formLabeledRow(QStringLiteral("Werkstatt"), m_workshop), formNote(note)}));
}

// Both intervals stay texts in the state, so a half-typed or wrong entry is kept as typed and only
// gets a message. An empty field is allowed.
QWidget *VehicleForm::buildInterval() {
  m_months = textField(m_state.serviceIntervalMonths, QStringLiteral("Zeitintervall"));
  m_months->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_mileageInterval =
      textField(m_state.serviceIntervalMileage, QStringLiteral("Kilometerintervall"));
  m_mileageInterval->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  keepText(m_months, &QLineEdit::textEdited, &VehicleFormState::serviceIntervalMonths);
  keepText(m_mileageInterval, &QLineEdit::textEdited, &VehicleFormState::serviceIntervalMileage);
  const QString note =
      m_kind == Kind::edit
          ? QStringLiteral(
                "Diese Werte werden zur Berechnung der nächsten Servicefälligkeit verwendet.")
          : QStringLiteral("Optional. TELMOKAR verwendet diese Werte zur Berechnung der "
                           "nächsten Servicefälligkeit.");
  return new TelmokarEditorCard(
      QStringLiteral("Serviceintervall"), QStringLiteral("wrench.and.screwdriver.fill"),
      column({withMessage(VehicleNumberField::serviceIntervalMonths,
                          formLabeledRow(QStringLiteral("Zeitintervall"),
                                         fieldWithUnit(m_months, QStringLiteral("Monate"))),
                          m_months),
              withMessage(VehicleNumberField::serviceIntervalMileage,
                          formLabeledRow(QStringLiteral("Kilometerintervall"),
                                         fieldWithUnit(m_mileageInterval, QStringLiteral("km"),
                                                       m_kind == Kind::create ? 48 : 0)),
                          m_mileageInterval),
              formNote(note)}));
}

void VehicleForm::refreshKind() {
  const bool leased = m_state.vehicleType == VehicleTypes::leased;
  QString note = QStringLiteral("Die Fahrzeugart bestimmt die zugehörigen Verwaltungsbereiche.");
  if (leased)
    note = m_kind == Kind::edit
               ? QStringLiteral("Leasingdetails werden in der Fahrzeugakte verwaltet.")
               : QStringLiteral(
                     "Leasingdetails werden nach dem Anlegen in der Fahrzeugakte verwaltet.");
  m_typeNote->setText(note);
  m_type->setValue(m_state.vehicleType);
  // Null in the edit form, which has no such card. Hiding it keeps the widget, so switching the
  // type back and forth just shows it again.
  if (m_leasingCard) m_leasingCard->setVisible(leased);
}

void VehicleForm::refreshMake() {
  if (m_kind == Kind::edit) {
    // The entries are built anew from the current make, so that one missing from the list can
    // still be shown as selected.
    m_make->setEntries(editMakeEntries(m_state.manufacturer), m_state.manufacturer);
    return;
  }
  // With the free-text row open the menu selects "Andere", because the typed make in the state
  // need not be among the entries.
  m_make->setEntries(newMakeEntries(), m_otherMakeOpen ? kOtherMake : m_state.manufacturer);
  if (m_otherMakeRow) m_otherMakeRow->setVisible(m_otherMakeOpen);
}

void VehicleForm::refreshWorkshops() {
  QList<ChoiceEntry> entries{{QStringLiteral("Keine Werkstatt"), QString()}};
  for (const WorkshopChoice &workshop : m_workshops)
    entries.append({workshop.name, workshop.name});
  // Passes the state's workshop again, so the selection follows the state when a new list arrives
  // after the form was built.
  m_workshop->setEntries(entries, m_state.authorizedWorkshop);
}
