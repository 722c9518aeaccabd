#pragma once

#include "dovid/serviceplans/serviceplanitem.h"
#include "platform/loadtickets.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>

class QNetworkAccessManager;
struct Vehicle;

// All plans of a vehicle, loaded on demand and kept for the whole process; the vehicle pages
// read it, the sign-out wipe empties it.
class ServicePlanListStore : public QObject {
  Q_OBJECT

public:
  // The one instance, created on first use on the shared network access.
  static ServicePlanListStore &shared();

  explicit ServicePlanListStore(QNetworkAccessManager &network, QObject *parent = nullptr);

  const QHash<qint64, QList<ServicePlanItem>> &plans() const { return m_plans; }
  const QSet<qint64> &loadingIDs() const { return m_loadingIDs; }
  const QHash<qint64, QString> &errors() const { return m_errors; }

  // Loads the vehicle's plans. A failure keeps the plans loaded before and records its text
  // in errors(); a success removes it. Of overlapping loads of one vehicle only the newest
  // publishes, whenever the older ones answer; the vehicle stays loading while any runs.
  QCoro::Task<> load(qint64 vehicleID);

  // The vehicle's plans; none when it was never loaded.
  std::optional<QList<ServicePlanItem>> plansForVehicle(qint64 vehicleID) const;
  // The first plan whose status is exactly "open".
  std::optional<ServicePlanItem> openPlan(qint64 vehicleID) const;

  // Empties everything. Loads still running belong to the account that signed out: their
  // answers are dropped.
  void reset();

Q_SIGNALS:
  void plansChanged();
  void loadingIDsChanged();
  void errorsChanged();

private:
  QNetworkAccessManager &m_network;
  QHash<qint64, QList<ServicePlanItem>> m_plans;
  QSet<qint64> m_loadingIDs;
  QHash<qint64, QString> m_errors;
  QHash<qint64, LoadTickets> m_tickets;
  QHash<qint64, RequestsInFlight> m_inFlight;
  quint64 m_generation = 0;
};

// The note of the plan that drives each vehicle's next service, for the vehicle lists. A
// note is asked for once per change of the vehicle's next service date or mileage.
class ServicePlanNoteStore : public QObject {
  Q_OBJECT

public:
  static ServicePlanNoteStore &shared();

  explicit ServicePlanNoteStore(QNetworkAccessManager &network, QObject *parent = nullptr);

  const QHash<qint64, QString> &notes() const { return m_notes; }
  const QSet<qint64> &loadingIDs() const { return m_loadingIDs; }
  const QHash<qint64, QString> &loadedSignatures() const { return m_loadedSignatures; }

  // Brings the notes in line with the list: drops vehicles that no longer take their next
  // service from a plan and starts the loads that are needed. Returns at once.
  void refresh(const QList<Vehicle> &vehicles);

  // The trimmed note of a plan vehicle; none for other vehicles and blank notes.
  std::optional<QString> noteForVehicle(const Vehicle &vehicle) const;

  // Drops one vehicle's note and signature (after a service was saved for it), so that the
  // next refresh asks again.
  void forgetVehicle(qint64 vehicleID);

  // Empties everything; answers of loads still running are dropped.
  void reset();

  // "<nextServiceDate>|<nextServiceMileage>": a change means the driving plan may have changed.
  static QString noteSignature(const Vehicle &vehicle);

Q_SIGNALS:
  void notesChanged();

private:
  QCoro::Task<> loadNote(qint64 vehicleID, QString signature);

  QNetworkAccessManager &m_network;
  QHash<qint64, QString> m_notes;
  QSet<qint64> m_loadingIDs;
  QHash<qint64, QString> m_loadedSignatures;
  quint64 m_generation = 0;
};
