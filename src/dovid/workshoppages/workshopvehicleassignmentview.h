#pragma once

#include "dovid/vehicledata/vehicle.h"
#include "dovid/workshoppages/workshopsheetparts.h"
#include "dovid/workshops/workshop.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QDialog>
#include <QList>
#include <QSet>
#include <functional>

class ActivitySpinner;
class QLabel;
class QPushButton;

// One vehicle of the assignment sheet: photo, name, plate, mileage, its current workshop when
// that is another one, and the selection mark. A click toggles it.
class WorkshopAssignmentRow : public QAbstractButton {
  Q_OBJECT

public:
  WorkshopAssignmentRow(const Vehicle &vehicle, const QString &workshopName, bool isSelected,
                        QWidget *parent = nullptr);
  qint64 vehicleID() const { return m_vehicleID; }
  bool isSelected() const { return m_selected; }
  void setSelected(bool selected);
  // "Bisher: <workshop>" when the vehicle belongs to another workshop, else empty.
  QString previousWorkshopText() const { return m_previous; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void syncMark();
  qint64 m_vehicleID;
  QString m_name;
  QString m_previous;
  bool m_selected;
  QLabel *m_mark;
};

// The sheet "Fahrzeuge zuweisen": every vehicle as a row, the current assignment preselected;
// "Zuweisung speichern" hands the whole selection to `onSave` and closes on success.
class WorkshopVehicleAssignmentView : public QDialog {
  Q_OBJECT

public:
  using OnSave = std::function<QCoro::Task<bool>(QSet<qint64>)>;

  WorkshopVehicleAssignmentView(const Workshop &workshop, const QList<Vehicle> &vehicles,
                                QSet<qint64> initiallyAssignedVehicleIDs, OnSave onSave,
                                QWidget *parent = nullptr);

  const QSet<qint64> &selectedVehicleIDs() const { return m_selected; }
  void toggleSelection(qint64 vehicleID);
  void save();
  bool isSaving() const { return m_save.isRunning(); }
  QString countText() const;
  QString errorText() const;
  QList<WorkshopAssignmentRow *> rows() const { return m_rows; }
  QPushButton *saveButton() const { return m_saveButton; }
  QPushButton *cancelButton() const { return m_cancelButton; }

private:
  QCoro::Task<> runSave();
  void sync();

  OnSave m_onSave;
  QSet<qint64> m_selected;
  WorkshopSheetSave m_save;
  QList<WorkshopAssignmentRow *> m_rows;
  QLabel *m_count;
  QWidget *m_errorLine;
  QLabel *m_errorLabel;
  ActivitySpinner *m_spinner;
  QPushButton *m_saveButton;
  QPushButton *m_cancelButton;
};
