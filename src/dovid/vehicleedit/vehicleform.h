#pragma once

#include "dovid/vehicleedit/formparts.h"
#include "dovid/vehicleedit/vehicledrafts.h"

#include <QList>
#include <QWidget>

class DesignText;
class FieldMessage;
class QLineEdit;
class QVBoxLayout;

// One workshop as the vehicle forms offer it: told apart by its id, recorded by its name.
struct WorkshopChoice {
  qint64 id = 0;
  QString name;
  bool operator==(const WorkshopChoice &) const = default;
};

// The cards of the vehicle forms and the form state they edit: basic data and ownership
// kind, technical data, workshop and service interval. The edit and the new-vehicle sheet
// differ in their notes, their make list (the edit form keeps a make that is not listed; the
// new form offers "Andere" with a free-text row) and the "Leasing" card of the new form.
// Sheets add their own cards below with `addCard`.
class VehicleForm : public QWidget {
  Q_OBJECT

public:
  enum class Kind { edit, create };

  VehicleForm(Kind kind, VehicleFormState state, QWidget *parent = nullptr);

  const VehicleFormState &state() const { return m_state; }
  Kind kind() const { return m_kind; }

  // The workshops of the menu, in the order given; "Keine Werkstatt" always comes first.
  void setWorkshops(const QList<WorkshopChoice> &workshops);

  // A card over the full width below the form's own cards.
  void addCard(QWidget *card);
  // A card over the full width above the form's own cards: a refusal of the service is seen
  // there without scrolling to the end.
  void addTopCard(QWidget *card);

  // The controls, for the sheets and the tests.
  QLineEdit *nameField() const { return m_name; }
  QLineEdit *plateField() const { return m_plate; }
  IntegerField *mileageField() const { return m_mileage; }
  VehicleTypePicker *typePicker() const { return m_type; }
  DesignText *typeNote() const { return m_typeNote; }
  ChoiceMenu *makeMenu() const { return m_make; }
  QLineEdit *otherMakeField() const { return m_otherMake; }
  bool isOtherMakeRowShown() const;
  QLineEdit *modelField() const { return m_model; }
  QLineEdit *modelYearField() const { return m_modelYear; }
  ChoiceMenu *fuelMenu() const { return m_fuel; }
  ChoiceMenu *gearboxMenu() const { return m_gearbox; }
  QLineEdit *powerField() const { return m_power; }
  ChoiceMenu *workshopMenu() const { return m_workshop; }
  QLineEdit *monthsField() const { return m_months; }
  QLineEdit *mileageIntervalField() const { return m_mileageInterval; }
  QWidget *leasingCard() const { return m_leasingCard; }
  // The refusal message under a number field; hidden while the field is fine.
  FieldMessage *numberMessage(VehicleNumberField field) const;

Q_SIGNALS:
  void stateChanged();

private:
  QWidget *buildBasics();
  QWidget *buildKind();
  QWidget *buildTechnical();
  QWidget *buildWorkshop();
  QWidget *buildInterval();
  void changed();
  // Every text `signal` of `source` hands on goes into the state's `text`, and is reported.
  template <typename Source, typename Signal>
  void keepText(Source *source, Signal signal, QString VehicleFormState::*text) {
    connect(source, signal, this, [this, text](const QString &value) {
      m_state.*text = value;
      changed();
    });
  }
  void refreshKind();
  void refreshMake();
  void refreshWorkshops();
  void refreshNumberMessages();
  // The field's row with its message line below it.
  QWidget *withMessage(VehicleNumberField field, QWidget *row, QWidget *control);

  Kind m_kind;
  VehicleFormState m_state;
  QList<WorkshopChoice> m_workshops;
  bool m_otherMakeOpen = false;

  QVBoxLayout *m_cards = nullptr;
  QLineEdit *m_name = nullptr;
  QLineEdit *m_plate = nullptr;
  IntegerField *m_mileage = nullptr;
  VehicleTypePicker *m_type = nullptr;
  DesignText *m_typeNote = nullptr;
  ChoiceMenu *m_make = nullptr;
  QWidget *m_otherMakeRow = nullptr;
  QLineEdit *m_otherMake = nullptr;
  QLineEdit *m_model = nullptr;
  QLineEdit *m_modelYear = nullptr;
  ChoiceMenu *m_fuel = nullptr;
  ChoiceMenu *m_gearbox = nullptr;
  QLineEdit *m_power = nullptr;
  ChoiceMenu *m_workshop = nullptr;
  QLineEdit *m_months = nullptr;
  QLineEdit *m_mileageInterval = nullptr;
  QWidget *m_leasingCard = nullptr;
  struct NumberMessage {
    VehicleNumberField field;
    FieldMessage *message;
    QWidget *line;
  };
  QList<NumberMessage> m_numberMessages;
};
