/*
 * Caches service plans and driving-plan notes by vehicle ID in two process-wide stores and signals
 * listeners when a cache changes. Fetches run as coroutines on the shared network access: each
 * remembers the generation counter before it waits and drops its answer if reset() raised the
 * counter meanwhile. The list store fetches when load() is called and uses tickets to settle
 * overlapping loads of one vehicle. The note store decides in refresh() which vehicles need a
 * fetch, by comparing a signature of next service date and mileage with the one stored at the last
 * good answer.
 */
#include "dovid/serviceplans/serviceplanstores.h"

#include "dovid/serviceplans/serviceplanapi.h"
#include "dovid/vehicledata/vehicle.h"
#include "platform/networkaccess.h"

#include <QPointer>

// ---- ServicePlanListStore --------------------------------------------------------------

ServicePlanListStore &ServicePlanListStore::shared() {
  // Never destroyed: pages and the sign-out wipe may reach it until the very end.
  static ServicePlanListStore *instance = new ServicePlanListStore(platform::sharedNetworkAccess());
  return *instance;
}

ServicePlanListStore::ServicePlanListStore(QNetworkAccessManager &network, QObject *parent)
    : QObject(parent), m_network(network) {}

QCoro::Task<> ServicePlanListStore::load(qint64 vehicleID) {
  // The store can be deleted during the wait, so the guarded pointer is tested before any member
  // is read again.
  QPointer<ServicePlanListStore> self(this);
  const quint64 generation = m_generation;
  const LoadTickets::Ticket ticket = m_tickets[vehicleID].draw();
  m_inFlight[vehicleID].begin();
  // Only the first of several overlapping loads adds the ID and signals; later ones find it
  // present.
  if (!m_loadingIDs.contains(vehicleID)) {
    m_loadingIDs.insert(vehicleID);
    Q_EMIT loadingIDsChanged();
  }

  const ServicePlanListResult result =
      co_await ServicePlanAPI::fetchPlans(m_network, vehicleID, this);
  if (!self || result.ownerGone) co_return;
  // A reset since the start: the answer belongs to the account that signed out.
  if (m_generation != generation) co_return;

  // An older answer that arrives after a newer load started must not replace its result.
  if (m_tickets[vehicleID].isNewest(ticket)) {
    if (result.error) {
      // The plans already held stay untouched, so pages keep showing them beside the error.
      m_errors.insert(vehicleID, result.error->text());
      Q_EMIT errorsChanged();
    } else {
      m_plans.insert(vehicleID, result.plans);
      Q_EMIT plansChanged();
      if (m_errors.remove(vehicleID) > 0) Q_EMIT errorsChanged();
    }
  }
  // Outdated answers are counted off here too; skipping them would leave the vehicle loading for
  // good.
  if (m_inFlight[vehicleID].end()) {
    m_inFlight.remove(vehicleID);
    m_loadingIDs.remove(vehicleID);
    Q_EMIT loadingIDsChanged();
  }
}

std::optional<QList<ServicePlanItem>>
ServicePlanListStore::plansForVehicle(qint64 vehicleID) const {
  const auto it = m_plans.constFind(vehicleID);
  if (it == m_plans.constEnd()) return std::nullopt;
  return *it;
}

// None stands for two cases: nothing loaded yet, or a loaded list without an open plan.
std::optional<ServicePlanItem> ServicePlanListStore::openPlan(qint64 vehicleID) const {
  const auto it = m_plans.constFind(vehicleID);
  if (it == m_plans.constEnd()) return std::nullopt;
  for (const ServicePlanItem &plan : *it)
    if (plan.status == kServicePlanOpen) return plan;
  return std::nullopt;
}

void ServicePlanListStore::reset() {
  // Raising the counter makes running loads leave before they reach the in-flight counts, so they
  // cannot disturb loads started after the reset.
  ++m_generation;
  m_plans.clear();
  m_loadingIDs.clear();
  m_inFlight.clear();
  m_errors.clear();
  Q_EMIT plansChanged();
  Q_EMIT loadingIDsChanged();
  Q_EMIT errorsChanged();
}

// ---- ServicePlanNoteStore --------------------------------------------------------------

ServicePlanNoteStore &ServicePlanNoteStore::shared() {
  static ServicePlanNoteStore *instance = new ServicePlanNoteStore(platform::sharedNetworkAccess());
  return *instance;
}

ServicePlanNoteStore::ServicePlanNoteStore(QNetworkAccessManager &network, QObject *parent)
    : QObject(parent), m_network(network) {}

// Without a date, 60000 km gives "|60000"; with neither value the result is "|0".
QString ServicePlanNoteStore::noteSignature(const Vehicle &vehicle) {
  return vehicle.nextServiceDate.value_or(QString()) + QLatin1Char('|') +
         QString::number(vehicle.nextServiceMileage.value_or(0));
}

void ServicePlanNoteStore::refresh(const QList<Vehicle> &vehicles) {
  // The pointers lead into the caller's list and are used only during this call; loadNote() gets
  // copies.
  QList<const Vehicle *> planVehicles;
  QSet<qint64> ids;
  for (const Vehicle &vehicle : vehicles) {
    if (!vehicle.isServicePlanDriven()) continue;
    planVehicles.append(&vehicle);
    ids.insert(vehicle.id);
  }

  bool changed = false;
  for (auto it = m_notes.begin(); it != m_notes.end();) {
    if (ids.contains(it.key())) {
      ++it;
    } else {
      it = m_notes.erase(it);
      changed = true;
    }
  }
  // Signatures go as well, so a vehicle that returns to a plan later is asked for again.
  for (auto it = m_loadedSignatures.begin(); it != m_loadedSignatures.end();) {
    if (ids.contains(it.key()))
      ++it;
    else
      it = m_loadedSignatures.erase(it);
  }
  if (changed) Q_EMIT notesChanged();

  for (const Vehicle *vehicle : planVehicles) {
    const QString signature = noteSignature(*vehicle);
    const auto loaded = m_loadedSignatures.constFind(vehicle->id);
    if (loaded != m_loadedSignatures.constEnd() && *loaded == signature) continue;
    // If the signature changes during a fetch, nothing starts now. The answer stores the old one,
    // say "|60000", and the next refresh sees "|75000" and fetches.
    if (m_loadingIDs.contains(vehicle->id)) continue;
    m_loadingIDs.insert(vehicle->id);
    loadNote(vehicle->id, signature);
  }
}

// The signature comes by value because the coroutine outlives the loop pass that made it.
QCoro::Task<> ServicePlanNoteStore::loadNote(qint64 vehicleID, QString signature) {
  QPointer<ServicePlanNoteStore> self(this);
  const quint64 generation = m_generation;
  const ServicePlanResult result =
      co_await ServicePlanAPI::fetchServicePlan(m_network, vehicleID, this);
  if (!self || result.ownerGone) co_return;
  if (m_generation != generation) co_return; // signed out meanwhile

  const bool hadNote = m_notes.contains(vehicleID);
  if (!result.error && result.plan) {
    if (result.plan->note)
      m_notes.insert(vehicleID, *result.plan->note);
    else
      m_notes.remove(vehicleID);
    // Stored even for a plan without a note, otherwise each refresh would fetch it again.
    m_loadedSignatures.insert(vehicleID, signature);
  } else {
    // No plan or a failure: no note, and no signature, so that the next refresh asks again.
    m_notes.remove(vehicleID);
  }
  m_loadingIDs.remove(vehicleID);
  if (hadNote || m_notes.contains(vehicleID)) Q_EMIT notesChanged();
}

std::optional<QString> ServicePlanNoteStore::noteForVehicle(const Vehicle &vehicle) const {
  if (!vehicle.isServicePlanDriven()) return std::nullopt;
  const auto it = m_notes.constFind(vehicle.id);
  if (it == m_notes.constEnd()) return std::nullopt;
  const QString trimmed = it->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

void ServicePlanNoteStore::forgetVehicle(qint64 vehicleID) {
  m_loadedSignatures.remove(vehicleID);
  m_notes.remove(vehicleID);
  Q_EMIT notesChanged();
}

void ServicePlanNoteStore::reset() {
  ++m_generation;
  m_notes.clear();
  m_loadingIDs.clear();
  m_loadedSignatures.clear();
  Q_EMIT notesChanged();
}
