#pragma once

#include "designkit/buttons.h"
#include "designkit/costchart.h"
#include "dovid/damages/damagemanagementitem.h"
#include "dovid/vehicledata/servicerecord.h"
#include "dovid/vehicledata/vehicle.h"
#include "dovid/vehicledetail/detailformat.h"
#include "platform/serverdate.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class OverviewStatusCard;
class QGridLayout;
class DamageManagementStore;
class VehicleStore;

// ---- Service costs ----

// "yyyy-MM-dd" exactly, else nothing.
std::optional<QDate> parseCostDate(const QString &text);
// One point per record with a cost and a date that parses, by date, equal dates by id text.
QList<TELMOKARServiceCostPoint> serviceCostPoints(const QList<ServiceRecord> &records);
// The sum of the points in euros ("149,99 €"; "0,00 €" without points).
QString serviceCostTotal(const QList<TELMOKARServiceCostPoint> &points);

// ---- Recent activities ----

// One row of "LETZTE AKTIVITÄTEN": a service record or a damage report.
struct ActivityEntry {
  QString id;       // "service-12", "damage-3"
  QString dateText; // the raw date the list orders by
  DetailFormat::DetailTint dot = DetailFormat::DetailTint::green;
  QString title;
  QString value;  // the date as shown
  QString detail; // one line
};

ActivityEntry serviceActivity(const ServiceRecord &record);
ActivityEntry damageActivity(const DamageManagementItem &damage);
// Newest date text first; equal texts keep their order.
QList<ActivityEntry> newestFirst(QList<ActivityEntry> entries);
// "5 von 12"; nothing without entries.
std::optional<QString> activitiesMetaText(qsizetype shown, qsizetype total);

// ---- The overview tab ----

// What the overview's links and buttons do; an empty action is not shown.
struct OverviewActions {
  DesignAction showAllActivities;  // "Alle anzeigen": the record tab
  DesignAction showServiceHistory; // "Historie"
  DesignAction showTrips;          // "Fahrten anzeigen"
  DesignAction requestRemoval;     // "Fahrzeug löschen"
  std::function<bool()> isDeleting;
};

// The overview tab below the maintenance card: "STATUS", then "LETZTE AKTIVITÄTEN" beside
// "SERVICEKOSTEN" and "AKTIONEN" when the width allows, else all three one below the other.
// The activities and costs follow the store's service records.
class OverviewSection : public QWidget {
  Q_OBJECT

public:
  // `damages`: the page's reports of the whole fleet; the vehicle's join its activities.
  OverviewSection(VehicleStore &store, const DamageManagementStore *damages, const Vehicle &vehicle,
                  OverviewActions actions, platform::DayClock clock = {},
                  QWidget *parent = nullptr);
  void setVehicle(const Vehicle &vehicle);

  bool isWide() const { return m_wide; }
  QWidget *activitiesCard() const { return m_activities; }
  QWidget *costsCard() const { return m_costs; }
  QWidget *actionsCard() const { return m_actionsCard; }
  OverviewStatusCard *statusCard() const { return m_status; }

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  void rebuildRecords();
  void place(bool wide);
  void syncRemoval();

  VehicleStore &m_store;
  QPointer<const DamageManagementStore> m_damages;
  Vehicle m_vehicle;
  OverviewActions m_actions;
  OverviewStatusCard *m_status;
  QGridLayout *m_lower;
  QPointer<QWidget> m_activities;
  QPointer<QWidget> m_costs;
  QWidget *m_actionsCard;
  QPointer<QWidget> m_removeButton;
  bool m_wide = false;
};
