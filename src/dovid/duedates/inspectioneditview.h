#pragma once

#include "dovid/duedates/inspectionrules.h"
#include "dovid/duedates/vehicledraftsheet.h"
#include "dovid/vehicleedit/vehicledrafts.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

class CompactDateField;
class KilometerField;
class FieldMessage;
class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SheetErrorBanner;
class ActivitySpinner;

// One optional date of the HU/TÜV sheet: a date field with "Datum entfernen", or, without a
// date, the button that enters one.
class OptionalDateBlock : public QWidget {
  Q_OBJECT

public:
  OptionalDateBlock(const QString &caption, const QString &enterHelp, std::optional<QDate> date,
                    std::function<QDate()> defaultDate, QWidget *parent = nullptr);

  std::optional<QDate> date() const { return m_date; }
  // Why the shown date field refuses its text; none without a date.
  std::optional<QString> problem() const;
  // Whether the user entered, changed or removed the date.
  bool isTouched() const { return m_touched; }
  CompactDateField *dateField() const { return m_field; }
  QPushButton *removeButton() const { return m_remove; }
  QPushButton *enterButton() const { return m_enter; }
  void setDate(std::optional<QDate> date); // as the user would

Q_SIGNALS:
  void dateChanged();
  // The field's text was accepted or refused.
  void entryChanged();

private:
  void sync();

  std::optional<QDate> m_date;
  bool m_touched = false;
  std::function<QDate()> m_defaultDate;
  CompactDateField *m_field;
  QPushButton *m_remove;
  QPushButton *m_enter;
  QWidget *m_withDate;
};

// The sheet "TÜV bearbeiten": last inspection, its mileage, the due date and an agreed
// appointment.
class InspectionEditView : public VehicleDraftSheet {
  Q_OBJECT

public:
  InspectionEditView(Vehicle vehicle, OnSave onSave, const platform::DayClock &clock = {},
                     QWidget *parent = nullptr);

  // A stored date the sheet could not read goes back unchanged unless the user entered, changed
  // or removed it.
  VehicleUpdateDraft draft() const override;
  bool canSave() const override;
  bool isAppointmentValid() const;
  // A shown date field refuses its text.
  bool hasRefusedDate() const;
  // Last inspection (or today) plus two years.
  QDate defaultDueDate() const;

  OptionalDateBlock *inspectionBlock() const { return m_inspection; }
  OptionalDateBlock *dueBlock() const { return m_due; }
  KilometerField *mileageField() const { return m_mileage; }
  QCheckBox *appointmentSwitch() const { return m_appointmentSwitch; }
  CompactDateField *appointmentField() const { return m_appointmentField; }
  // Why the appointment is refused, under its field; hidden while it is fine.
  FieldMessage *appointmentMessage() const { return m_appointmentMessage; }

protected:
  void refresh() override;

private:
  bool m_hasAppointment;
  QDate m_appointmentDate;
  bool m_appointmentTouched = false;

  OptionalDateBlock *m_inspection;
  OptionalDateBlock *m_due;
  KilometerField *m_mileage;
  QCheckBox *m_appointmentSwitch;
  QWidget *m_appointmentBlock;
  CompactDateField *m_appointmentField;
  FieldMessage *m_appointmentMessage;
};
