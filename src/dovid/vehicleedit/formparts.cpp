/*
 * Supplies the rows, pick lists, number field and kind picker that the vehicle forms are put
 * together from. The entry functions pair a shown title with a stored value; ChoiceMenu shows such
 * a list and reports the value behind the picked title. The input widgets send their own signals
 * only for what the user does, while setValue() stays silent, so a form can write its state back
 * without setting off another edit. Rows and messages share kFormLabelWidth, which keeps them in
 * line.
 */
#include "dovid/vehicleedit/formparts.h"

#include "designkit/accessibility.h"
#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/designtext.h"
#include "designkit/palettecolor.h"
#include "designkit/symbols.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kNotGiven = QStringLiteral("Nicht angegeben");

// Each title is also its own stored value, except for the leading entry, which stores an empty
// text.
QList<ChoiceEntry> listWithNotGiven(const QStringList &titles) {
  QList<ChoiceEntry> entries{{kNotGiven, QString()}};
  for (const QString &title : titles)
    entries.append({title, title});
  return entries;
}

} // namespace

QWidget *formLabeledRow(const QString &label, QWidget *content) {
  auto *row = new QWidget;
  // The gap of 14 is repeated in formRowMessage(); the two have to change together.
  auto *layout = rowLayout(row, 14);
  // A label that is the control's buddy: on the desktop's accessibility interface a combo box
  // is named by its value, and only this relation tells a reader which field it is.
  auto *text = new QLabel;
  text->setFont(AppTheme::textStyle(TextStyle::subheadline, QFont::Medium));
  setPaletteColor(text, QPalette::WindowText, AppTheme::Colors::textPrimary().color());
  text->setWordWrap(true);
  text->setFixedWidth(kFormLabelWidth);
  // A buddy label reads "&" as a mnemonic mark; the label shows the text as it stands.
  text->setText(QString(label).replace(QLatin1Char('&'), QStringLiteral("&&")));
  text->setBuddy(content);
  layout->addWidget(text, 0, Qt::AlignVCenter);
  // The content takes the rest of the row and keeps its own content at the leading edge. It
  // stays a sibling of the label, where a reader looks for the label relation.
  auto *slot = rowLayout(nullptr, 0);
  slot->addWidget(content);
  // Content with a fixed or capped width cannot fill the slot, so a stretch takes up the spare
  // room after it.
  if (content->sizePolicy().horizontalPolicy() == QSizePolicy::Fixed ||
      content->maximumWidth() < QWIDGETSIZE_MAX)
    slot->addStretch(1);
  layout->addLayout(slot, 1);
  // A name the control already carries wins over the row's label.
  if (content->accessibleName().isEmpty()) content->setAccessibleName(label);
  return row;
}

QWidget *formSectionStack(const QList<QWidget *> &elements) {
  auto *stack = new QWidget;
  auto *layout = columnLayout(stack, 12);
  // Rows take the stack's full width; a labelled row keeps narrower content at its leading edge.
  for (QWidget *element : elements)
    layout->addWidget(element);
  return stack;
}

const QStringList &vehicleMakes() {
  static const QStringList makes = {
      QStringLiteral("Audi"),       QStringLiteral("BMW"),     QStringLiteral("Mercedes-Benz"),
      QStringLiteral("Volkswagen"), QStringLiteral("Škoda"),   QStringLiteral("SEAT"),
      QStringLiteral("CUPRA"),      QStringLiteral("Opel"),    QStringLiteral("Ford"),
      QStringLiteral("Toyota"),     QStringLiteral("Hyundai"), QStringLiteral("Kia"),
      QStringLiteral("Volvo"),      QStringLiteral("Tesla"),   QStringLiteral("Renault"),
      QStringLiteral("Peugeot"),    QStringLiteral("Citroën"), QStringLiteral("Fiat"),
      QStringLiteral("Porsche")};
  return makes;
}

// A recorded make outside the list is added as an entry of its own. Without it the menu would have
// nothing to select and would look blank.
QList<ChoiceEntry> editMakeEntries(const QString &currentMake) {
  QList<ChoiceEntry> entries = listWithNotGiven(vehicleMakes());
  if (!currentMake.isEmpty()) {
    // Compared in composed form, so a make written with "e" and a separate diaeresis matches the
    // listed "ë" and is not added a second time.
    const QString canonical = currentMake.normalized(QString::NormalizationForm_C);
    bool listed = false;
    for (const QString &make : vehicleMakes())
      listed = listed || make.normalized(QString::NormalizationForm_C) == canonical;
    if (!listed) entries.append({currentMake, currentMake});
  }
  return entries;
}

QList<ChoiceEntry> newMakeEntries() {
  QList<ChoiceEntry> entries = listWithNotGiven(vehicleMakes());
  // The entry stores the constant itself, so it can be told apart from "not given" and from the
  // listed makes.
  entries.append({kOtherMake, kOtherMake});
  return entries;
}

QList<ChoiceEntry> fuelEntries() {
  return listWithNotGiven({QStringLiteral("Benzin"), QStringLiteral("Diesel"),
                           QStringLiteral("Elektro"), QStringLiteral("Plug-in-Hybrid"),
                           QStringLiteral("Hybrid"), QStringLiteral("LPG"), QStringLiteral("CNG"),
                           QStringLiteral("Sonstige")});
}

QList<ChoiceEntry> gearboxEntries() {
  return listWithNotGiven({QStringLiteral("Automatik"), QStringLiteral("Manuell")});
}

ChoiceMenu::ChoiceMenu(const QString &accessibleName, QWidget *parent) : QComboBox(parent) {
  setAccessibleName(accessibleName);
  // The width hint follows the minimum of eight characters set below, not the longest title, so a
  // long entry does not widen the form.
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  setMinimumContentsLength(8);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // activated comes for a user's pick, even of the entry already selected, but not for
  // setCurrentIndex().
  connect(this, &QComboBox::activated, this, [this](int index) {
    if (index >= 0 && index < m_entries.size()) Q_EMIT chosen(m_entries.at(index).value);
  });
}

void ChoiceMenu::setEntries(const QList<ChoiceEntry> &entries, const QString &value) {
  const QSignalBlocker blocker(this);
  // An unchanged list is not rebuilt. When it is, clear() and the first addItem() move the current
  // index, which the blocker keeps quiet until setValue() has set the right one.
  if (entries != m_entries) {
    m_entries = entries;
    clear();
    for (const ChoiceEntry &entry : entries)
      addItem(entry.title);
  }
  setValue(value);
}

void ChoiceMenu::setValue(const QString &value) {
  const QSignalBlocker blocker(this);
  // Canonically equal spellings ("Š" as one character or as "S" and a caron) are one value.
  const QString canonical = value.normalized(QString::NormalizationForm_C);
  // The first match wins. A value without an entry leaves −1, so nothing is selected and
  // selectedTitle() is empty.
  int selected = -1;
  for (int i = 0; i < m_entries.size() && selected < 0; ++i)
    if (m_entries.at(i).value.normalized(QString::NormalizationForm_C) == canonical) selected = i;
  setCurrentIndex(selected);
}

QString ChoiceMenu::selectedTitle() const {
  const int index = currentIndex();
  return index >= 0 && index < m_entries.size() ? m_entries.at(index).title : QString();
}

// Holds the last number that could be read next to the state of the present text. Emptying the
// field or typing letters changes the state but keeps the old number, so the value alone does not
// tell whether the text is valid.
IntegerField::IntegerField(qint64 value, QWidget *parent) : QLineEdit(parent), m_value(value) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setText(QLocale().toString(value));
  // textEdited is emitted for typing and not for setText(), so showing the number in the locale's
  // form does not come back as an edit.
  connect(this, &QLineEdit::textEdited, this, &IntegerField::read);
  connect(this, &QLineEdit::editingFinished, this, &IntegerField::showValueIfRead);
}

void IntegerField::setValue(qint64 value) {
  m_value = value;
  // setText() does not run read(), so the state has to be set by hand; otherwise an earlier
  // unreadable text would still count.
  m_state = TextState::reads;
  setText(QLocale().toString(value));
}

void IntegerField::focusOutEvent(QFocusEvent *event) {
  QLineEdit::focusOutEvent(event);
  // QLineEdit does not emit editingFinished for each loss of focus, for example when a popup takes
  // it, so the number is shown again here as well.
  showValueIfRead();
}

void IntegerField::showValueIfRead() {
  // Only a text that reads is shown again in the locale's form; any other stays as typed.
  if (m_state == TextState::reads) setText(QLocale().toString(m_value));
}

// Runs on each keystroke and leaves the text alone, so the cursor does not jump. With a German
// locale "12500" reads as 12500 and becomes "12.500" only when editing ends.
void IntegerField::read(const QString &text) {
  const QString trimmed = text.trimmed();
  bool ok = false;
  const qint64 value = QLocale().toLongLong(trimmed, &ok);
  const TextState state = trimmed.isEmpty() ? TextState::empty
                          : ok              ? TextState::reads
                                            : TextState::unreadable;
  const bool stateChanged = state != m_state;
  // State and number are both stored before either signal goes out, so a slot that asks the field
  // sees the new ones. The state is announced first.
  m_state = state;
  if (ok) m_value = value;
  if (stateChanged) Q_EMIT textStateChanged(state);
  if (ok) Q_EMIT valueEdited(value);
}

VehicleTypePicker::VehicleTypePicker(const QString &value, QWidget *parent)
    : QWidget(parent), m_group(new QButtonGroup(this)) {
  setAccessibleName(QStringLiteral("Fahrzeugart"));
  DesignAccessibility::setRole(this, QAccessible::Grouping);
  auto *row = rowLayout(this, 0);
  const QList<std::pair<QString, QString>> kinds = {
      {QStringLiteral("Eigentum"), QStringLiteral("owned")},
      {QStringLiteral("Leasing"), QStringLiteral("leased")},
      {QStringLiteral("Mietwagen"), QStringLiteral("rental")}};
  const QColor accent = AppTheme::Colors::accent().color();
  for (const auto &[title, stored] : kinds) {
    auto *segment = new QPushButton(title);
    segment->setCheckable(true);
    segment->setAccessibleName(title);
    // One kind of three: read as a radio button, not as a check box.
    DesignAccessibility::setRole(segment, QAccessible::RadioButton);
    // Lookups go by this stored value, never by the German title on the button.
    segment->setProperty("storedValue", stored);
    segment->setMinimumHeight(28);
    segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    segment->setStyleSheet(
        QStringLiteral("QPushButton { border: 1px solid %1; padding: 4px 10px; }"
                       "QPushButton:checked { background: %2; color: white; }")
            .arg(AppTheme::styleSheetColor(AppTheme::Colors::fieldBorder().color()),
                 AppTheme::styleSheetColor(accent)));
    m_group->addButton(segment);
    m_segments.append(segment);
    row->addWidget(segment);
    // clicked is not emitted by setChecked(), so setValue() does not report a choice. Pressing the
    // checked segment again does report it.
    connect(segment, &QPushButton::clicked, this, [this, stored] { Q_EMIT chosen(stored); });
  }
  setValue(value);
}

void VehicleTypePicker::setValue(const QString &value) {
  // An exclusive group refuses to uncheck its checked button. Lifting that for the loop lets a
  // value that matches no segment leave all three unchecked, and checkedValue() is then empty.
  m_group->setExclusive(false);
  for (QPushButton *segment : m_segments)
    segment->setChecked(segment->property("storedValue").toString() == value);
  m_group->setExclusive(true);
}

QString VehicleTypePicker::checkedValue() const {
  for (QPushButton *segment : m_segments)
    if (segment->isChecked()) return segment->property("storedValue").toString();
  return {};
}

QPushButton *VehicleTypePicker::segment(const QString &value) const {
  for (QPushButton *segment : m_segments)
    if (segment->property("storedValue").toString() == value) return segment;
  return nullptr;
}

// Small pieces

QWidget *fieldWithUnit(QWidget *field, const QString &unit, int unitWidth) {
  auto *box = new QWidget;
  auto *row = rowLayout(box, 8);
  // A field with a capped width keeps it and the stretch below fills the row; any other field
  // takes the spare room itself.
  row->addWidget(field, field->maximumWidth() < QWIDGETSIZE_MAX ? 0 : 1);
  auto *text =
      new DesignText(unit, AppTheme::textStyle(TextStyle::body), AppTheme::Colors::textSecondary());
  // A unitWidth of 0 leaves the unit at its own width. A positive one fixes it, so fields in rows
  // above each other end at the same edge.
  text->setKeepsIdealWidth(unitWidth == 0);
  if (unitWidth > 0) text->setFixedWidth(unitWidth);
  row->addWidget(text);
  if (field->maximumWidth() < QWIDGETSIZE_MAX) {
    row->addStretch(1);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  }
  // With the field's name on the box, a formLabeledRow() around it does not put its label there
  // instead.
  box->setAccessibleName(field->accessibleName());
  return box;
}

DesignText *formNote(const QString &text) {
  auto *note = new DesignText(text, AppTheme::textStyle(TextStyle::footnote),
                              AppTheme::Colors::textSecondary());
  note->setLineLimit(0);
  return note;
}

QWidget *formRowMessage(QWidget *message) {
  auto *line = new QWidget;
  // Indented by the label width plus the row gap, so the message starts below the field and not
  // below its label.
  auto *row = rowLayout(line, 0, {kFormLabelWidth + 14, 0, 0, 0});
  row->addWidget(message);
  return line;
}

// Returns the whole line, to be shown or hidden, and hands out its still empty text through
// `text`, which must not be null. The text is a child of the line and dies with it.
QWidget *warningLabel(DesignText **text) {
  auto *line = new QWidget;
  auto *row = rowLayout(line, 6);
  auto *icon = new QLabel;
  icon->setPixmap(Symbols::pixmap(QStringLiteral("exclamationmark.triangle.fill"),
                                  AppTheme::Colors::red().color(), 13, 2.0));
  row->addWidget(icon, 0, Qt::AlignTop);
  *text = new DesignText(QString(), AppTheme::textStyle(TextStyle::body), AppTheme::Colors::red());
  (*text)->setLineLimit(0);
  row->addWidget(*text, 1);
  return line;
}
