#pragma once

#include "dovid/vehicledata/vehicle.h"
#include "dovid/workshops/workshop.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QList>
#include <functional>
#include <optional>

class DesignText;
class QPushButton;
class QVBoxLayout;
class QWidget;

// "Werkstatt zuweisen": the user picks the workshop that is to serve a damaged vehicle. The
// sheet only chooses; `onAssign` (the page's) stores the choice and answers whether it worked.
class DamageWorkshopAssignmentSheet : public QDialog {
  Q_OBJECT

public:
  using AssignAction = std::function<QCoro::Task<bool>(Workshop)>;

  DamageWorkshopAssignmentSheet(Vehicle vehicle, QList<Workshop> workshops, AssignAction onAssign,
                                QWidget *parent = nullptr);

  const QList<Workshop> &sortedWorkshops() const { return m_sorted; }
  std::optional<qint64> selectedWorkshopID() const { return m_selectedWorkshopID; }
  void selectWorkshop(qint64 id);
  bool isSaving() const { return m_isSaving; }
  std::optional<QString> errorMessage() const { return m_errorMessage; }
  QPushButton *assignButton() const { return m_assign; }
  QList<QWidget *> rows() const { return m_rows; }

  QCoro::Task<> assign();

private:
  void sync();

  Vehicle m_vehicle;
  QList<Workshop> m_workshops;
  QList<Workshop> m_sorted;
  AssignAction m_onAssign;
  std::optional<qint64> m_selectedWorkshopID;
  bool m_isSaving = false;
  std::optional<QString> m_errorMessage;
  QList<QWidget *> m_rows;
  QWidget *m_error = nullptr;
  DesignText *m_errorText = nullptr;
  QWidget *m_spinner = nullptr;
  QPushButton *m_assign = nullptr;
};
