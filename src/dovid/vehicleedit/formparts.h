#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QWidget>

class DesignText;
class QButtonGroup;
class QPushButton;

// The common layout of the Dovid record forms: a labelled row puts its label into a column
// 125 wide and the control beside it, 14 apart; the rows of one card stack 12 apart. The
// labels of a form thus line up, and its controls start at one distance from the card's edge.
QWidget *formLabeledRow(const QString &label, QWidget *content);
QWidget *formSectionStack(const QList<QWidget *> &elements);

inline constexpr int kFormLabelWidth = 125;

// One entry of a choice list: what it shows and the value it stores.
struct ChoiceEntry {
  QString title;
  QString value;
  bool operator==(const ChoiceEntry &) const = default;
};

// The makes both vehicle forms offer after "Nicht angegeben".
const QStringList &vehicleMakes();
// The edit form's make list: "Nicht angegeben" (the empty text), the makes, and the current
// make at the end when it is none of them (canonically equal spellings count as the same).
QList<ChoiceEntry> editMakeEntries(const QString &currentMake);
// The new-vehicle form's make list, ending with "Andere".
QList<ChoiceEntry> newMakeEntries();
QList<ChoiceEntry> fuelEntries();
QList<ChoiceEntry> gearboxEntries();

inline const QString kOtherMake = QStringLiteral("Andere");

// A pop-up menu over a list of entries, bound to a text value: it selects the entry that
// stores the value and none when no entry does, and leaves the value alone until the user
// picks an entry (`chosen`). It shows no label of its own; the row's label names it.
class ChoiceMenu : public QComboBox {
  Q_OBJECT

public:
  explicit ChoiceMenu(const QString &accessibleName, QWidget *parent = nullptr);

  void setEntries(const QList<ChoiceEntry> &entries, const QString &value);
  void setValue(const QString &value);
  QList<ChoiceEntry> entries() const { return m_entries; }
  // The title of the selected entry; empty when none is selected.
  QString selectedTitle() const;

Q_SIGNALS:
  void chosen(const QString &value);

private:
  QList<ChoiceEntry> m_entries;
};

// A whole-number field that shows its value with the locale's grouping separators (123.456 in
// German). Text that does not read as a whole number leaves the value as it was and stays as
// typed; `textState` says so, and the form refuses it.
class IntegerField : public QLineEdit {
  Q_OBJECT

public:
  enum class TextState { reads, empty, unreadable };

  explicit IntegerField(qint64 value, QWidget *parent = nullptr);

  qint64 value() const { return m_value; }
  void setValue(qint64 value);
  TextState textState() const { return m_state; }

Q_SIGNALS:
  void valueEdited(qint64 value);
  // The text was edited into one that is empty or does not read.
  void textStateChanged(IntegerField::TextState state);

protected:
  void focusOutEvent(QFocusEvent *event) override;

private:
  void read(const QString &text);
  void showValueIfRead();

  qint64 m_value;
  TextState m_state = TextState::reads;
};

// The three ownership kinds as one segmented control. A value that is none of them checks no
// segment and stays until the user picks one.
class VehicleTypePicker : public QWidget {
  Q_OBJECT

public:
  explicit VehicleTypePicker(const QString &value, QWidget *parent = nullptr);

  void setValue(const QString &value);
  // The stored value of the checked segment; empty when none is checked.
  QString checkedValue() const;
  QPushButton *segment(const QString &value) const;

Q_SIGNALS:
  void chosen(const QString &value);

private:
  QButtonGroup *m_group;
  QList<QPushButton *> m_segments;
};

// A field with its unit in the secondary colour, 8 after it; `unitWidth` 0 lets the unit
// take its own width.
QWidget *fieldWithUnit(QWidget *field, const QString &unit, int unitWidth = 0);
// A note in footnote size and the secondary colour, wrapping onto as many lines as it needs.
DesignText *formNote(const QString &text);
// A field's refusal message under a labelled row, lined up with the row's control; the caller
// shows and hides the line with its message.
QWidget *formRowMessage(QWidget *message);
// A red line with the warning symbol; `text` receives its text part.
QWidget *warningLabel(DesignText **text);
