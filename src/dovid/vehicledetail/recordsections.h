#pragma once

#include "designkit/buttons.h"
#include "dovid/vehicledata/vehicle.h"
#include "dovid/vehicledata/vehiclerecords.h"
#include "platform/serverdate.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class VehicleStore;

// The record cards of a vehicle's "HU / TÜV", "Reifen" and "Leasing" tabs. Each edit action
// opens a sheet of the page through a callback; an action whose callback is empty is not
// shown, because its sheet does not exist yet.

struct InspectionActions {
  DesignAction edit;     // "TÜV bearbeiten"
  DesignAction complete; // "TÜV durchgeführt"
};

// "TÜV-AKTE": the four HU/TÜV rows.
QWidget *inspectionRecordCard(const Vehicle &vehicle, const InspectionActions &actions,
                              const platform::DayClock &clock = {});

// "REIFENAKTE": the current tire set of the vehicle out of `tireRecords`. A failure of the
// tires' load or save shows in place of the "none yet" note, or below the set.
QWidget *tireRecordCard(const Vehicle &vehicle, const QList<VehicleTireRecord> &tireRecords,
                        DesignAction createTireSet,
                        const std::optional<QString> &tireError = std::nullopt);

// "LEASINGAKTE", and with a contract the usage gauges and the status notice.
QWidget *leasingRecordSection(const Vehicle &vehicle, DesignAction editLeasing,
                              const platform::DayClock &clock = {});

// A block that builds its content again whenever asked (a store changed, a minute passed).
class RebuildingSection : public QWidget {
  Q_OBJECT

public:
  explicit RebuildingSection(std::function<QWidget *()> build, QWidget *parent = nullptr);
  void rebuild();
  QWidget *content() const { return m_content; }

private:
  std::function<QWidget *()> m_build;
  QPointer<QWidget> m_content;
};

// The tires tab's card, drawn again when the store's tire records or their error change.
RebuildingSection *tireSection(VehicleStore &store, const Vehicle &vehicle,
                               DesignAction createTireSet);
