#pragma once

#include "dovid/serviceplans/serviceplanitem.h"
#include "dovid/vehicledata/vehicle.h"
#include "platform/serverdate.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class ServicePlanListStore;

// Opens the plan editor: for the plan, or for a new plan (nothing). Empty while the program
// has no editor, and then no edit action is shown.
using EditPlanAction = std::function<void(const std::optional<ServicePlanItem> &plan)>;

// A card drawn again whenever the plan store publishes a change.
class PlanStoreCard : public QWidget {
  Q_OBJECT

public:
  PlanStoreCard(ServicePlanListStore &plans, const Vehicle &vehicle, QWidget *parent = nullptr);
  QWidget *card() const { return m_card; }

protected:
  void rebuild();
  virtual QWidget *build() = 0;
  ServicePlanListStore &plans() const { return m_plans; }
  const Vehicle &vehicle() const { return m_vehicle; }

private:
  ServicePlanListStore &m_plans;
  Vehicle m_vehicle;
  QPointer<QWidget> m_card;
};

// "WARTUNG & SERVICE" of the overview tab.
class MaintenanceCard : public PlanStoreCard {
  Q_OBJECT

public:
  MaintenanceCard(ServicePlanListStore &plans, const Vehicle &vehicle,
                  platform::DayClock clock = {}, QWidget *parent = nullptr);

protected:
  QWidget *build() override;

private:
  platform::DayClock m_clock;
};

// "NÄCHSTER SERVICE" of the service tab.
class NextServiceCard : public PlanStoreCard {
  Q_OBJECT

public:
  NextServiceCard(ServicePlanListStore &plans, const Vehicle &vehicle, EditPlanAction editPlan,
                  QWidget *parent = nullptr);

protected:
  QWidget *build() override;

private:
  EditPlanAction m_editPlan;
};

// "SERVICEPLANUNG" of the service tab: every plan of the vehicle with its state.
class ServicePlanningCard : public PlanStoreCard {
  Q_OBJECT

public:
  ServicePlanningCard(ServicePlanListStore &plans, const Vehicle &vehicle, EditPlanAction editPlan,
                      platform::DayClock clock = {}, QWidget *parent = nullptr);

protected:
  QWidget *build() override;

private:
  EditPlanAction m_editPlan;
  platform::DayClock m_clock;
};
