/*
 * Creates the content of the selected tab and starts the loads it draws from.
 * makeVehicleSectionContent() is the entry: it triggers the loads, then returns a timeline,
 * documents or beacon section, or a built tab whose lambda assembles cards from the vehicle, the
 * stores and the page's actions. A later setVehicle() redraws a built tab without loading again,
 * whereas the beacon tab passes the value on to its section. The page is held by reference
 * throughout and must outlive the content and its actions.
 */
#include "dovid/vehicles/vehiclesectioncontent.h"

#include "designkit/boxlayouts.h"
#include "dovid/beacons/vehiclebeaconsection.h"
#include "dovid/serviceplans/serviceplanstores.h"
#include "dovid/vehicledata/vehiclestore.h"
#include "dovid/vehicledetail/overviewsection.h"
#include "dovid/vehicledetail/plansections.h"
#include "dovid/vehicledetail/recordsections.h"
#include "dovid/vehicledetail/servicehistorycard.h"
#include "dovid/vehicledetail/statuscards.h"
#include "dovid/vehicles/vehicledocumentssection.h"
#include "dovid/vehicles/vehiclesview.h"
#include "dovid/vehicles/vehicletimeline.h"

#include <QVBoxLayout>
#include <functional>

VehicleSectionContent::VehicleSectionContent(VehiclesView &page, const Vehicle &vehicle,
                                             QWidget *parent)
    : QWidget(parent), m_page(page), m_vehicle(vehicle) {}

// Only stores the value. Overrides call this first and draw afterwards, because their drawing
// reads vehicle().
void VehicleSectionContent::setVehicle(const Vehicle &vehicle) {
  m_vehicle = vehicle;
}

namespace {

// Showing a tab loads its data anew; the store publishes only the newest answer.
void startSectionLoads(VehiclesView &page, const Vehicle &vehicle, VehicleRecordSection section) {
  // Overview and service both show plans and history, so they share the two loads; the record tab
  // needs the history alone.
  switch (section) {
  case VehicleRecordSection::overview:
  case VehicleRecordSection::service:
    ServicePlanListStore::shared().load(vehicle.id);
    page.store().loadServiceHistory(vehicle.id);
    break;
  case VehicleRecordSection::record:
    page.store().loadServiceHistory(vehicle.id);
    break;
  case VehicleRecordSection::tires:
    page.store().loadTireRecords(vehicle.id);
    break;
  // Inspection and leasing are drawn from the vehicle itself, and the documents section starts its
  // own loads.
  default:
    break;
  }
}

// A tab drawn from the vehicle by a builder, and drawn again for the vehicle's new value.
class BuiltSectionContent : public VehicleSectionContent {
public:
  using Builder = std::function<QWidget *(VehiclesView &, const Vehicle &)>;

  BuiltSectionContent(VehiclesView &page, const Vehicle &vehicle, Builder build)
      : VehicleSectionContent(page, vehicle), m_build(std::move(build)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Must follow the creation of the layout, which draw() fills.
    draw();
  }

  void setVehicle(const Vehicle &vehicle) override {
    VehicleSectionContent::setVehicle(vehicle);
    draw();
  }

private:
  // Builds the new widget before the old one is removed and puts it in the same place. The first
  // call finds no old widget and simply adds.
  void draw() {
    QWidget *next = m_build(page(), vehicle());
    if (m_content) {
      layout()->replaceWidget(m_content, next);
      // Deleted at once, with the buttons inside it, so an action that leads to a redraw must be
      // queued or touch nothing of its own widget afterwards.
      delete m_content;
    } else {
      layout()->addWidget(next);
    }
    m_content = next;
  }

  Builder m_build;
  QWidget *m_content = nullptr;
};

// Opens the sheet for the vehicle; no action (and so no button) while the program lacks it.
// The beacon tab keeps its section (and the section's store) while the vehicle stays the same;
// another vehicle gets a new section, which loads anew.
class BeaconSectionContent : public VehicleSectionContent {
public:
  BeaconSectionContent(VehiclesView &page, const Vehicle &vehicle)
      : VehicleSectionContent(page, vehicle) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_section = new VehicleBeaconSection(vehicle);
    m_layout->addWidget(m_section);
  }

  void setVehicle(const Vehicle &vehicle) override {
    // Compared before the base class overwrites the stored vehicle; afterwards the IDs would
    // always be equal.
    const bool another = vehicle.id != this->vehicle().id;
    VehicleSectionContent::setVehicle(vehicle);
    if (!another) {
      m_section->setVehicle(vehicle);
      return;
    }
    // deleteLater() waits for the event loop, so the old section is hidden first and takes up no
    // room beside the new one.
    m_section->hide();
    m_section->deleteLater();
    m_section = new VehicleBeaconSection(vehicle);
    m_layout->addWidget(m_section);
  }

private:
  QVBoxLayout *m_layout;
  VehicleBeaconSection *m_section;
};

// An empty action stands for an unavailable sheet. The vehicle is copied into the action; a built
// tab gets fresh copies when setVehicle() redraws it.
DesignAction sheetAction(VehiclesView &page, VehicleSheet sheet, const Vehicle &vehicle) {
  if (!vehicleSheetAvailable(sheet)) return {};
  return [&page, sheet, vehicle] { page.openSheet(sheet, vehicle); };
}

} // namespace

// The widget comes back without a parent, so the caller has to place or own it. Calling this again
// for the same tab loads its data again.
QWidget *makeVehicleSectionContent(VehiclesView &page, const Vehicle &vehicle,
                                   VehicleRecordSection section) {
  startSectionLoads(page, vehicle, section);
  switch (section) {
  case VehicleRecordSection::record:
    return new VehicleTimelineSection(page, vehicle);
  case VehicleRecordSection::documents:
    return new VehicleDocumentsSection(page, vehicle);
  case VehicleRecordSection::overview:
    return new BuiltSectionContent(page, vehicle, [](VehiclesView &view, const Vehicle &v) {
      OverviewActions actions;
      // Queued: switching tabs deletes this content, the link that asked for it included.
      actions.showAllActivities = [&view] {
        QMetaObject::invokeMethod(
            &view, [&view] { view.selectRecordSection(VehicleRecordSection::record); },
            Qt::QueuedConnection);
      };
      actions.showServiceHistory = sheetAction(view, VehicleSheet::serviceHistory, v);
      // Tested when the tab is drawn: without a handler showTrips stays unset. The handler itself
      // is looked up again when the queued call runs.
      if (view.inputs().onShowTrips)
        actions.showTrips = [&view, v] {
          QMetaObject::invokeMethod(
              &view, [&view, v] { view.inputs().onShowTrips(v); }, Qt::QueuedConnection);
        };
      actions.requestRemoval = [&view, v] { view.askToDeleteVehicle(v); };
      // A function rather than a value, so the card can ask for the current state after it was
      // built.
      actions.isDeleting = [&view] { return view.isDeletingVehicle(); };
      auto *tab = new QWidget;
      auto *column = columnLayout(tab, 16);
      column->addWidget(new MaintenanceCard(ServicePlanListStore::shared(), v, view.clock()));
      column->addWidget(
          new OverviewSection(view.store(), &view.damageStore(), v, actions, view.clock()));
      return tab;
    });
  case VehicleRecordSection::service:
    return new BuiltSectionContent(page, vehicle, [](VehiclesView &view, const Vehicle &v) {
      DesignAction enterService;
      // Unlike the other sheets, this one is opened through a callback given to
      // loadThenOpenServiceEntry(), so it cannot use sheetAction(). The action stays empty if the
      // sheet is unavailable.
      if (vehicleSheetAvailable(VehicleSheet::serviceEntry))
        enterService = [&view, v] {
          loadThenOpenServiceEntry(view.store(), view.lifetime(), v.id,
                                   [&view, v] { view.openSheet(VehicleSheet::serviceEntry, v); });
        };
      PlanActions editPlan;
      editPlan.addPlan = sheetAction(view, VehicleSheet::servicePlanEditor, v);
      // Takes the plan as an argument, since one action serves all plans of the vehicle.
      editPlan.editPlan = [&view, v](const ServicePlanItem &plan) { view.openPlanEditor(v, plan); };
      auto *tab = new QWidget;
      auto *column = columnLayout(tab, 16);
      column->addWidget(new NextServiceCard(ServicePlanListStore::shared(), v, editPlan));
      column->addWidget(
          new ServicePlanningCard(ServicePlanListStore::shared(), v, editPlan, view.clock()));
      column->addWidget(new ServiceHistoryCard(view.store(), enterService));
      return tab;
    });
  case VehicleRecordSection::inspection:
    return new BuiltSectionContent(page, vehicle, [](VehiclesView &view, const Vehicle &v) {
      return inspectionRecordCard(v,
                                  {sheetAction(view, VehicleSheet::inspectionEdit, v),
                                   sheetAction(view, VehicleSheet::inspectionCompletion, v)},
                                  view.clock());
    });
  case VehicleRecordSection::tires:
    return new BuiltSectionContent(page, vehicle, [](VehiclesView &view, const Vehicle &v) {
      return tireSection(view.store(), v, sheetAction(view, VehicleSheet::tireEdit, v));
    });
  case VehicleRecordSection::leasing:
    return new BuiltSectionContent(page, vehicle, [](VehiclesView &view, const Vehicle &v) {
      return leasingRecordSection(v, sheetAction(view, VehicleSheet::leasingEdit, v), view.clock());
    });
  case VehicleRecordSection::beacon:
    return new BeaconSectionContent(page, vehicle);
  // Each of the eight tabs has its case above, so null is returned only for a value outside the
  // enum.
  default:
    return nullptr;
  }
}
