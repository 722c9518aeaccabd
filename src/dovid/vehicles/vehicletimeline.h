#pragma once

#include "dovid/damages/damagemanagementitem.h"
#include "dovid/vehicledata/servicerecord.h"
#include "dovid/vehicledetail/detailformat.h"
#include "dovid/vehicles/consolecardsection.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One entry of a vehicle's activity timeline: a service record or a damage report.
struct VehicleTimelineEntry {
  enum class Kind { service, damage };
  Kind kind = Kind::service;
  ServiceRecord service;       // a service entry's
  DamageManagementItem damage; // a damage entry's

  QString id() const;       // "service-12", "damage-12"
  QString dateText() const; // the raw date the timeline orders by
  bool operator==(const VehicleTimelineEntry &) const = default;
};

// The texts and colour of one timeline row.
struct VehicleTimelineRow {
  QString title;
  QString dateText;
  QStringList details;
  DetailFormat::DetailTint tint = DetailFormat::DetailTint::green;
  bool operator==(const VehicleTimelineRow &) const = default;
};

// The service records, then the vehicle's damage reports, newest date text first; equal
// dates keep that order.
QList<VehicleTimelineEntry> vehicleTimelineEntries(const QList<ServiceRecord> &records,
                                                   const QList<DamageManagementItem> &damages,
                                                   qint64 vehicleID);
VehicleTimelineRow vehicleTimelineRow(const VehicleTimelineEntry &entry);
// "1 Eintrag", "0 Einträge", "2 Einträge".
QString timelineCountText(std::optional<qint64> count);

// The record tab: the card "FAHRZEUGAKTE" with the vehicle's timeline.
class VehicleTimelineSection : public ConsoleCardSection {
  Q_OBJECT

public:
  VehicleTimelineSection(VehiclesView &page, const Vehicle &vehicle, QWidget *parent = nullptr);

  QList<VehicleTimelineEntry> entries() const;
  bool isLoading() const;
  QString bodyText() const;         // the loading or empty text, when one is shown
  QStringList failureLines() const; // the lines naming a source that failed

private:
  void sync();
  QCoro::Task<> loadVehicleTimeline();

  QString m_bodyText;
  QStringList m_failureLines;
};
