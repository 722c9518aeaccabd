#pragma once

#include "dovid/serviceplans/serviceplanitem.h"
#include "dovid/vehicledata/vehicle.h"
#include "platform/serverdate.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class ServicePlanListStore;

// What opens the plan editor: for a new plan, or for a plan of the list. An empty action is
// not shown (the program has no such editor yet).
struct PlanActions {
  std::function<void()> addPlan;
  std::function<void(const ServicePlanItem &plan)> editPlan;
};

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
  NextServiceCard(ServicePlanListStore &plans, const Vehicle &vehicle, PlanActions actions,
                  QWidget *parent = nullptr);

protected:
  QWidget *build() override;

private:
  PlanActions m_actions;
};

// "SERVICEPLANUNG" of the service tab: every plan of the vehicle with its state.
class ServicePlanningCard : public PlanStoreCard {
  Q_OBJECT

public:
  ServicePlanningCard(ServicePlanListStore &plans, const Vehicle &vehicle, PlanActions actions,
                      platform::DayClock clock = {}, QWidget *parent = nullptr);

protected:
  QWidget *build() override;

private:
  PlanActions m_actions;
  platform::DayClock m_clock;
};
