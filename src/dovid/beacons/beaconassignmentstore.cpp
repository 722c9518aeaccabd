/*
 * Keeps the list of registered beacons and carries out assigning and removing over HTTP. Requests
 * go through sendBeaconRequest(), which turns every ending into an Outcome: a body, an error text,
 * or the news that the store is gone. A save raises the saving flag, sends its writes and ends in
 * settleSave(), which reloads the list, sets the final error and drops the flag. The store can be
 * destroyed while a coroutine waits, so code that touches members after a co_await first checks a
 * QPointer to the store. Observers learn of new state through changed().
 */
#include "dovid/beacons/beaconassignmentstore.h"

#include "platform/apirequest.h"
#include "platform/transporterrortext.h"

#include <QPointer>

using namespace std::chrono_literals;

namespace {

const QString kVehicleType = QStringLiteral("vehicle");

} // namespace

BeaconAssignmentStore::BeaconAssignmentStore(QNetworkAccessManager &network, QObject *parent)
    : QObject(parent), m_network(network) {}

void BeaconAssignmentStore::clearErrorMessage() {
  // Silent when there is nothing to clear, so callers can call this on every keystroke without
  // setting off changed().
  if (!m_errorMessage) return;
  m_errorMessage.reset();
  Q_EMIT changed();
}

// The parameters are taken by value because they must live in the coroutine's frame across the
// wait; references to a caller's temporaries would dangle.
QCoro::Task<BeaconAssignmentStore::Outcome>
BeaconAssignmentStore::sendBeaconRequest(QByteArray verb, QString path,
                                         std::optional<QJsonObject> body) {
  QPointer<BeaconAssignmentStore> self(this);
  auto request = platform::apiRequest(verb, path, 20s);
  if (!request) {
    // The request could not be built, so nothing is sent and the caller gets the reason as text.
    co_return Outcome{{}, platform::apiRequestProblemText(request.error())};
  }
  // The list must show the service's current state, never a cached answer.
  request->alwaysNetwork = true;
  request->storeInCache = false;
  if (body) request->withJson(*body);
  auto exchange = platform::send(m_network, std::move(*request), this);
  const platform::HttpResult result = co_await std::move(exchange);
  // Checked before anything else in the result: with the store gone, the caller must stop without
  // publishing.
  if (!self || result.ownerGone) co_return Outcome{{}, {}, true};
  if (!result.isHttpAnswer()) {
    // No HTTP answer, yet none of the known causes either: what came back was not valid HTTP.
    if (result.transportError == QNetworkReply::NoError && !result.timedOut && !result.cancelled &&
        !result.tooLarge)
      co_return Outcome{{}, QStringLiteral("Der Server hat ungültig geantwortet.")};
    // A timeout is reported as such, whatever code transportError holds.
    const auto error = result.timedOut ? QNetworkReply::TimeoutError : result.transportError;
    co_return Outcome{{}, transportErrorText(error)};
  }
  if (result.isSuccess()) co_return Outcome{result.body, {}};
  // A refusal with an empty or blank text would show nothing: it counts as none.
  if (const auto text = platform::serverErrorText(result.body); text && !text->trimmed().isEmpty())
    co_return Outcome{{}, *text};
  // The fallback when the body carries no usable text: status 503 becomes "Serverfehler 503."
  co_return Outcome{{}, QStringLiteral("Serverfehler %1.").arg(result.status)};
}

QCoro::Task<> BeaconAssignmentStore::loadBeacons() {
  QPointer<BeaconAssignmentStore> self(this);
  // Drawn before the request goes out, so tickets follow the order of the calls and not that of
  // the answers. If load A starts before load B and B answers first, A's late answer no longer
  // changes the list or the error.
  const LoadTickets::Ticket ticket = m_tickets.draw();
  m_loading.begin();
  Q_EMIT changed();
  const QByteArray verb = QByteArrayLiteral("GET");
  const QString path = QStringLiteral("/api/beacons");
  auto task = sendBeaconRequest(verb, path, std::nullopt);
  const Outcome outcome = co_await std::move(task);
  if (!self || outcome.ownerGone) co_return;
  // Outdated answers end their load as well, otherwise isLoading() would stay true after an
  // overlap.
  m_loading.end();
  if (m_tickets.isNewest(ticket)) {
    // The list is replaced only by an answer that could be read. A failed request or an unreadable
    // body changes the error text alone, and m_hasLoaded keeps its value.
    if (outcome.body) {
      if (auto envelope = FleetBeaconEnvelope::fromJson(*outcome.body)) {
        m_beacons = std::move(envelope->beacons);
        m_hasLoaded = true;
        m_errorMessage.reset();
      } else {
        m_errorMessage = beaconDecodeErrorText(envelope.error());
      }
    } else {
      m_errorMessage = outcome.error;
    }
  }
  Q_EMIT changed();
}

// Returns a copy, which stays valid when a later load replaces m_beacons.
std::optional<FleetBeacon> BeaconAssignmentStore::assignedBeacon(qint64 vehicleID) const {
  for (const FleetBeacon &b : m_beacons)
    if (b.beaconType == kVehicleType && b.active && b.vehicleID == vehicleID) return b;
  return std::nullopt;
}

// Finds inactive records and tool beacons too; assignmentStatus() needs them to tell the cases
// apart.
std::optional<FleetBeacon>
BeaconAssignmentStore::registeredBeacon(const DetectedBeacon &beacon) const {
  for (const FleetBeacon &b : m_beacons)
    if (b.beaconUUID.toLower() == beacon.uuid.toLower() && b.major == beacon.major &&
        b.minor == beacon.minor)
      return b;
  return std::nullopt;
}

// The order of the checks matters: the type is judged before activity, so an inactive tool beacon
// is still refused. For vehicle 9, an inactive record of vehicle 7 counts as free, an active one
// as assigned elsewhere.
BeaconAssignmentStatus BeaconAssignmentStore::assignmentStatus(const DetectedBeacon &beacon,
                                                               qint64 vehicleID) const {
  using Kind = BeaconAssignmentStatus::Kind;
  if (!beacon.isFleetBeacon()) return {Kind::foreignUUID, {}};
  const auto record = registeredBeacon(beacon);
  if (!record) return {Kind::free, {}};
  if (record->beaconType != kVehicleType) return {Kind::toolBeacon, {}};
  if (!record->active || !record->vehicleID) return {Kind::free, {}};
  if (*record->vehicleID != vehicleID)
    return {Kind::assignedElsewhere, record->assignedVehicleText()};
  return {Kind::assignedToThisVehicle, {}};
}

// Sends one record's new state as a PUT. Id and name come from `record`, the rest from the
// arguments, so a swap can switch a record off while keeping its numbers. The UUID is not part of
// the body.
QCoro::Task<BeaconAssignmentStore::Outcome>
BeaconAssignmentStore::updateBeacon(FleetBeacon record, qint64 vehicleID,
                                    std::optional<qint64> major, std::optional<qint64> minor,
                                    bool active) {
  // An empty name is replaced by a default, and a missing number is sent as an explicit null, not
  // left out.
  const QJsonObject body{
      {QStringLiteral("name"),
       record.name.isEmpty() ? QStringLiteral("Fahrzeug-Beacon") : record.name},
      {QStringLiteral("beacon_type"), kVehicleType},
      {QStringLiteral("vehicle_id"), vehicleID},
      {QStringLiteral("active"), active ? 1 : 0},
      {QStringLiteral("major"), major ? QJsonValue(*major) : QJsonValue(QJsonValue::Null)},
      {QStringLiteral("minor"), minor ? QJsonValue(*minor) : QJsonValue(QJsonValue::Null)},
  };
  const QByteArray verb = QByteArrayLiteral("PUT");
  const QString path = QStringLiteral("/api/beacons/%1").arg(record.id);
  auto task = sendBeaconRequest(verb, path, body);
  co_return co_await std::move(task);
}

// Ends what m_saving.begin() started. A new early exit in assignBeacon() must call this as well,
// or isSaving() stays true and the sheet's save button stays disabled.
void BeaconAssignmentStore::finishSaving() {
  m_saving.end();
  Q_EMIT changed();
}

QCoro::Task<bool> BeaconAssignmentStore::assignBeacon(DetectedBeacon beacon, Vehicle vehicle) {
  using Kind = BeaconAssignmentStatus::Kind;
  QPointer<BeaconAssignmentStore> self(this);
  // The flag is raised before the reload, so the whole check counts as saving and a second save
  // cannot start from the sheet meanwhile.
  m_saving.begin();
  Q_EMIT changed();

  auto reload = loadBeacons();
  co_await std::move(reload);
  if (!self) co_return false;

  const qint64 vehicleID = vehicle.id;
  const BeaconAssignmentStatus status = assignmentStatus(beacon, vehicleID);
  switch (status.kind) {
  // Already the wanted state: success without a write.
  case Kind::assignedToThisVehicle:
    finishSaving();
    co_return true;
  case Kind::toolBeacon:
    // In the refused cases the text is set before finishSaving(), whose changed() makes observers
    // read it.
    m_errorMessage = QStringLiteral("Dieser Beacon ist als Werkzeug-Beacon registriert.");
    finishSaving();
    co_return false;
  case Kind::foreignUUID:
    m_errorMessage = QStringLiteral(
        "Dieser Beacon hat nicht die TELMOKAR-UUID und wird vom iPhone nicht erkannt.");
    finishSaving();
    co_return false;
  case Kind::assignedElsewhere:
    m_errorMessage =
        QStringLiteral("Dieser Beacon ist bereits zugeordnet: ") + status.assignedVehicleText;
    finishSaving();
    co_return false;
  case Kind::free:
    break;
  }

  // Copies taken before any write. They are never the same record here: if the vehicle's own
  // beacon were the one heard, the status would have been assignedToThisVehicle.
  const std::optional<FleetBeacon> current = assignedBeacon(vehicleID);
  const std::optional<FleetBeacon> record = registeredBeacon(beacon);
  const std::optional<qint64> major = beacon.major;
  const std::optional<qint64> minor = beacon.minor;
  Outcome last;
  // Neither the vehicle nor the tag has a record: a new one is created.
  if (!current && !record) {
    const QJsonObject body{
        {QStringLiteral("beacon_uuid"), beacon.uuid.toLower()},
        {QStringLiteral("name"), vehicleBeaconName(vehicle)},
        {QStringLiteral("beacon_type"), kVehicleType},
        {QStringLiteral("vehicle_id"), vehicleID},
        {QStringLiteral("major"), beacon.major},
        {QStringLiteral("minor"), beacon.minor},
    };
    const QByteArray verb = QByteArrayLiteral("POST");
    const QString path = QStringLiteral("/api/beacons");
    auto task = sendBeaconRequest(verb, path, body);
    last = co_await std::move(task);
  } else if (current && !record) {
    // The vehicle's record takes over the new tag's numbers. If record 5 holds 1/10 and 1/20 was
    // heard, PUT /api/beacons/5 sends minor 20.
    auto task = updateBeacon(*current, vehicleID, major, minor, true);
    last = co_await std::move(task);
  } else if (!current && record) {
    // The tag has a record that is free: it gets this vehicle and becomes active.
    auto task = updateBeacon(*record, vehicleID, major, minor, true);
    last = co_await std::move(task);
  } else {
    // A swap: the old tag steps down first, so the vehicle never has two active beacons; when
    // the new one is refused, the old one is switched on again.
    auto deactivate = updateBeacon(*current, vehicleID, current->major, current->minor, false);
    last = co_await std::move(deactivate);
    if (!self || last.ownerGone) co_return false;
    // With the old beacon 3 and the new one 8: switch 3 off, switch 8 on, and if 8 is refused,
    // switch 3 on again. If the first step is refused, the others are skipped and its error is
    // kept in `last`.
    if (last.body) {
      auto activate = updateBeacon(*record, vehicleID, major, minor, true);
      last = co_await std::move(activate);
      if (!self || last.ownerGone) co_return false;
      if (!last.body) {
        auto undo = updateBeacon(*current, vehicleID, current->major, current->minor, true);
        // Only ownerGone is looked at. `last` keeps the refusal of the new tag, which is the error
        // to show.
        const Outcome ignored = co_await std::move(undo);
        if (!self || ignored.ownerGone) co_return false;
      }
    }
  }
  if (!self || last.ownerGone) co_return false;
  // A refused step may have changed the list all the same: it is read again either way.
  auto settle = settleSave(last, true);
  co_return co_await std::move(settle);
}

QCoro::Task<bool> BeaconAssignmentStore::removeBeacon(FleetBeacon beacon) {
  QPointer<BeaconAssignmentStore> self(this);
  m_saving.begin();
  Q_EMIT changed();
  const QByteArray verb = QByteArrayLiteral("DELETE");
  const QString path = QStringLiteral("/api/beacons/%1").arg(beacon.id);
  auto task = sendBeaconRequest(verb, path, std::nullopt);
  const Outcome outcome = co_await std::move(task);
  if (!self || outcome.ownerGone) co_return false;
  // No reload after a refused delete: the list stays and the error is shown.
  auto settle = settleSave(outcome, false);
  co_return co_await std::move(settle);
}

QCoro::Task<bool> BeaconAssignmentStore::settleSave(Outcome outcome, bool reloadAfterFailure) {
  QPointer<BeaconAssignmentStore> self(this);
  const bool succeeded = outcome.body.has_value();
  // Cleared before the reload, so if that reload fails its own error remains visible while the
  // save still counts as succeeded.
  if (succeeded) m_errorMessage.reset();
  if (succeeded || reloadAfterFailure) {
    auto after = loadBeacons();
    co_await std::move(after);
    if (!self) co_return false;
  }
  // Written after the reload, because a successful load clears the error.
  if (!succeeded) m_errorMessage = outcome.error;
  finishSaving();
  co_return succeeded;
}
