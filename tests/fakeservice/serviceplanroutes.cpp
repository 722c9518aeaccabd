// Service plans: a vehicle's plans, the plan that drives its next service, creation and
// changes. Open plans stand in for the service's own due computation: after every change the
// vehicle's next service date and mileage come from its open plans ("plan" sources).
#include "accounts.h"
#include "routes.h"

#include <QDate>
#include <QJsonArray>
#include <QRegularExpression>

namespace fake {
namespace {

// Keeps all service plans as one JSON array in the service's state and lets clients list, create
// and change them. A handler takes a copy of the array, checks the request, edits the copy, stores
// it and then has the vehicle updated. That order is needed because `updateVehicleFromPlans` reads
// the stored plans back. The vehicle list is shared state under "vehicles". Relative dates are
// resolved once, at registration, so the seed must be in place by then.
const QString kArea = QStringLiteral("serviceplans");
const QString kPlans = QStringLiteral("service_plans");

// Returns a copy: changes to it take effect only through `storePlans`. Without stored plans it is
// empty.
QJsonArray plans(Service &service) {
  return service.state(kArea).value(kPlans).toArray();
}

// Replaces the whole array, so the caller must pass every plan, not just the changed ones.
void storePlans(Service &service, const QJsonArray &array) {
  service.state(kArea).insert(kPlans, array);
}

// Area and key share the name "vehicles". This too is a copy that has to be written back.
QJsonArray vehicles(Service &service) {
  return service.state(QStringLiteral("vehicles")).value(QStringLiteral("vehicles")).toArray();
}

// Position of the first element with this id, -1 if there is none. Callers use the position only
// on the array they searched.
qsizetype indexOf(const QJsonArray &array, qint64 id) {
  for (qsizetype i = 0; i < array.size(); ++i)
    if (array.at(i)[QStringLiteral("id")].toInteger() == id) return i;
  return -1;
}

// ISO form (yyyy-MM-dd), whose text order is the calendar order; the date comparisons in this code
// depend on that.
QString today(int offset = 0) {
  return QDate::currentDate().addDays(offset).toString(Qt::ISODate);
}

// "today+45" and "today-10" in the seed become days around the day the fake starts.
void resolveRelativeDates(Service &service) {
  // Anchored at both ends, so a note that merely mentions "today+3" stays as it is. The sign is
  // required: a bare "today" is not replaced.
  static const QRegularExpression relative(QStringLiteral("^today([+-]\\d+)$"));
  QJsonArray array = plans(service);
  for (qsizetype i = 0; i < array.size(); ++i) {
    QJsonObject object = array.at(i).toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
      // Values that are not text read as empty here and do not match, so numbers and nulls are
      // kept. `toInt` accepts the captured sign: "+45" gives 45, "-10" gives -10.
      const auto match = relative.match(it->toString());
      if (match.hasMatch()) *it = today(match.captured(1).toInt());
    }
    // `object` is a copy of the element and has to be put back.
    array[i] = object;
  }
  storePlans(service, array);
}

// Plans with any other status, such as "done" or "cancelled", have no say in the next service. The
// stored order is kept.
QList<QJsonObject> openPlansOf(Service &service, qint64 vehicleID) {
  QList<QJsonObject> open;
  for (const QJsonValue &value : plans(service)) {
    const QJsonObject plan = value.toObject();
    if (plan.value(QStringLiteral("vehicle_id")).toInteger() == vehicleID &&
        plan.value(QStringLiteral("status")).toString() == QLatin1String("open"))
      open.append(plan);
  }
  return open;
}

// The open plan due first: the earliest date, else the lowest target mileage.
std::optional<QJsonObject> drivingPlan(Service &service, qint64 vehicleID) {
  // One pass that keeps the best plan so far; on a tie the earlier stored plan stays.
  std::optional<QJsonObject> best;
  for (const QJsonObject &plan : openPlansOf(service, vehicleID)) {
    if (!best) {
      best = plan;
      continue;
    }
    const QString date = plan.value(QStringLiteral("planned_date")).toString();
    const QString bestDate = best->value(QStringLiteral("planned_date")).toString();
    // A dated plan beats an undated one whatever the mileages; mileages are compared only when
    // neither has a date. An undated plan for 60000 gives way to any dated one, and an undated
    // plan for 50000 does not win the place back.
    if (!date.isEmpty() && (bestDate.isEmpty() || date < bestDate)) {
      best = plan;
    } else if (date.isEmpty() && bestDate.isEmpty() &&
               plan.value(QStringLiteral("planned_mileage")).toInteger() <
                   best->value(QStringLiteral("planned_mileage")).toInteger()) {
      best = plan;
    }
  }
  return best;
}

// The vehicle's next service after a change of its plans.
void updateVehicleFromPlans(Service &service, qint64 vehicleID) {
  QJsonArray list = vehicles(service);
  const qsizetype at = indexOf(list, vehicleID);
  // An unknown vehicle leaves the state untouched.
  if (at < 0) return;
  QJsonObject vehicle = list.at(at).toObject();
  // Date and mileage are sought independently and may come from different plans: with one plan in
  // 45 days at 60000 and another in 90 days at 55000, the vehicle gets the date in 45 days and the
  // mileage 55000.
  QString earliest;
  qint64 lowest = 0;
  for (const QJsonObject &plan : openPlansOf(service, vehicleID)) {
    const QString date = plan.value(QStringLiteral("planned_date")).toString();
    if (!date.isEmpty() && (earliest.isEmpty() || date < earliest)) earliest = date;
    const qint64 mileage = plan.value(QStringLiteral("planned_mileage")).toInteger();
    // 0 stands for "none yet" in `lowest`, and a plan without a mileage also reads as 0, so both
    // have to be told apart from real values.
    if (mileage > 0 && (lowest == 0 || mileage < lowest)) lowest = mileage;
  }
  const QString dateSource = QStringLiteral("next_service_date_source");
  const QString mileageSource = QStringLiteral("next_service_mileage_source");
  if (!earliest.isEmpty()) {
    vehicle.insert(QStringLiteral("next_service_date"), earliest);
    vehicle.insert(dateSource, QStringLiteral("plan"));
  } else {
    // A null source says that no open plan sets the date; the date itself is left as it was. The
    // mileage below works the same way.
    vehicle.insert(dateSource, QJsonValue::Null);
  }
  if (lowest > 0) {
    vehicle.insert(QStringLiteral("next_service_mileage"), lowest);
    vehicle.insert(mileageSource, QStringLiteral("plan"));
  } else {
    vehicle.insert(mileageSource, QJsonValue::Null);
  }
  list[at] = vehicle;
  service.state(QStringLiteral("vehicles")).insert(QStringLiteral("vehicles"), list);
}

// The checks the service makes on a plan's fields; an empty text when they pass.
QString invalidPlan(const QJsonObject &plan) {
  // The checks run in order and the first failure supplies the message. An absent field and an
  // explicit null both mean "not given", while an empty text counts as an invalid date.
  const QJsonValue date = plan.value(QStringLiteral("planned_date"));
  const QJsonValue mileage = plan.value(QStringLiteral("planned_mileage"));
  const bool hasDate = date.isString() && QDate::fromString(date.toString(), Qt::ISODate).isValid();
  if (!date.isNull() && !date.isUndefined() && !hasDate)
    return QStringLiteral("Das geplante Datum ist ungültig.");
  // Text or a fraction reads as 0 here and is refused along with zero and negative numbers.
  if (!mileage.isNull() && !mileage.isUndefined() && mileage.toInteger() < 1)
    return QStringLiteral("Der Ziel-Kilometerstand muss größer als 0 sein.");
  if (!hasDate && (mileage.isNull() || mileage.isUndefined()))
    return QStringLiteral("Datum oder Ziel-Kilometerstand eintragen.");
  // 255 characters pass, 256 do not; `size` counts UTF-16 units, so an emoji outside the basic
  // plane takes two.
  if (plan.value(QStringLiteral("note")).toString().size() > 255)
    return QStringLiteral("Die Notiz ist zu lang.");
  if (plan.value(QStringLiteral("title")).toString().size() > 120)
    return QStringLiteral("Der Titel ist zu lang.");
  return {};
}

} // namespace

void registerServicePlanRoutes(Service &s) {
  // Must come before any request, since the handlers compare the stored dates as plain ISO texts.
  resolveRelativeDates(s);

  s.route("GET", QStringLiteral("/api/vehicles/(\\d+)/service-plans"), [&s](const Request &r) {
    if (!fleetAccount(s, r)) return unauthorized();
    // `captures` holds the groups only, so index 0 is the first group. Digits too large for 64
    // bits read as 0.
    const qint64 vehicleID = r.captures.value(0).toLongLong();
    if (indexOf(vehicles(s), vehicleID) < 0)
      return Response::error(404, QStringLiteral("Fahrzeug nicht gefunden."));
    QJsonArray matches;
    // Plans of every status are listed, not just the open ones.
    for (const QJsonValue &value : plans(s))
      if (value[QStringLiteral("vehicle_id")].toInteger() == vehicleID) matches.append(value);
    return Response::json(200, QJsonObject{{kPlans, matches}});
  });

  // Differs from the route above by the final "s" alone; the two stay apart because a pattern has
  // to match the whole path.
  s.route("GET", QStringLiteral("/api/vehicles/(\\d+)/service-plan"), [&s](const Request &r) {
    if (!fleetAccount(s, r)) return unauthorized();
    const qint64 vehicleID = r.captures.value(0).toLongLong();
    if (indexOf(vehicles(s), vehicleID) < 0)
      return Response::error(404, QStringLiteral("Fahrzeug nicht gefunden."));
    const auto plan = drivingPlan(s, vehicleID);
    // A vehicle without open plans is no error: 200 with a null plan, unlike the 404 for an
    // unknown vehicle.
    if (!plan) return Response::json(200, QJsonObject{{QStringLiteral("service_plan"), {}}});
    const QJsonObject answer{
        {QStringLiteral("planned_date"), plan->value(QStringLiteral("planned_date"))},
        {QStringLiteral("planned_mileage"), plan->value(QStringLiteral("planned_mileage"))},
        {QStringLiteral("note"), plan->value(QStringLiteral("note"))}};
    return Response::json(200, QJsonObject{{QStringLiteral("service_plan"), answer}});
  });

  s.route("POST", QStringLiteral("/api/vehicles/(\\d+)/service-plans"), [&s](const Request &r) {
    if (!fleetAccount(s, r)) return unauthorized();
    const qint64 vehicleID = r.captures.value(0).toLongLong();
    const QJsonArray vehicleList = vehicles(s);
    const qsizetype vehicleAt = indexOf(vehicleList, vehicleID);
    if (vehicleAt < 0) return Response::error(404, QStringLiteral("Fahrzeug nicht gefunden."));
    const QJsonObject body = r.json();
    // Checked before anything is stored, so a refused request leaves plans and vehicle unchanged.
    if (const QString invalid = invalidPlan(body); !invalid.isEmpty())
      return Response::error(422, invalid);
    QJsonArray list = plans(s);
    // New ids follow the highest one and start above 900: with a highest id of 12 the new plan
    // gets 901, with 903 it gets 904.
    qint64 id = 900;
    for (const QJsonValue &value : list)
      id = std::max(id, value[QStringLiteral("id")].toInteger());
    ++id;
    const QString title = body.value(QStringLiteral("title")).toString();
    // A field absent from the body is an undefined value, which a JSON object does not store, so
    // the plan lacks that key too. The baseline records the day and the vehicle's mileage at
    // creation.
    const QJsonObject plan{
        {QStringLiteral("id"), id},
        {QStringLiteral("vehicle_id"), vehicleID},
        {QStringLiteral("title"), title.isEmpty() ? QStringLiteral("Service") : title},
        {QStringLiteral("note"), body.value(QStringLiteral("note"))},
        {QStringLiteral("planned_date"), body.value(QStringLiteral("planned_date"))},
        {QStringLiteral("planned_mileage"), body.value(QStringLiteral("planned_mileage"))},
        {QStringLiteral("baseline_date"), today()},
        {QStringLiteral("baseline_mileage"),
         vehicleList.at(vehicleAt)[QStringLiteral("current_mileage")]},
        {QStringLiteral("status"), QStringLiteral("open")},
        {QStringLiteral("completed_service_record_id"), {}},
        {QStringLiteral("completed_at"), {}}};
    list.append(plan);
    storePlans(s, list);
    // Only after `storePlans`, or the new plan would be missing from the vehicle's next service.
    updateVehicleFromPlans(s, vehicleID);
    return Response::json(201, QJsonObject{{QStringLiteral("service_plan"), plan}});
  });

  s.route("PUT", QStringLiteral("/api/service-plans/(\\d+)"), [&s](const Request &r) {
    if (!fleetAccount(s, r)) return unauthorized();
    QJsonArray list = plans(s);
    const qsizetype at = indexOf(list, r.captures.value(0).toLongLong());
    if (at < 0) return Response::error(404, QStringLiteral("Serviceplanung nicht gefunden."));
    // A working copy: the status change below is not stored if a later field check refuses the
    // request.
    QJsonObject plan = list.at(at).toObject();
    const QJsonObject body = r.json();
    if (body.contains(QStringLiteral("status"))) {
      const QString status = body.value(QStringLiteral("status")).toString();
      if (status != QLatin1String("open") && status != QLatin1String("cancelled"))
        return Response::error(422, QStringLiteral("Unbekannter Status."));
      // A finished plan can be neither reopened nor cancelled. "done" itself cannot be set through
      // this route, as the check above refuses it.
      if (plan.value(QStringLiteral("status")).toString() == QLatin1String("done"))
        return Response::error(409, QStringLiteral("Die Planung ist bereits erledigt."));
      plan.insert(QStringLiteral("status"), status);
    }
    const QStringList fields{QStringLiteral("title"), QStringLiteral("note"),
                             QStringLiteral("planned_date"), QStringLiteral("planned_mileage")};
    // A request that only sets the status skips the field checks, so a plan can be cancelled even
    // if its other fields would not pass them.
    if (std::any_of(fields.begin(), fields.end(),
                    [&body](const QString &key) { return body.contains(key); })) {
      // The merged plan is checked, not the body, which may hold a single field. Clearing the date
      // of a plan that has a mileage passes; clearing it when there is no mileage gives a 422.
      QJsonObject changed = plan;
      for (const QString &key : fields)
        if (body.contains(key)) changed.insert(key, body.value(key));
      if (const QString invalid = invalidPlan(changed); !invalid.isEmpty())
        return Response::error(422, invalid);
      // A title emptied by the client falls back to the same default as on creation.
      if (changed.value(QStringLiteral("title")).toString().isEmpty())
        changed.insert(QStringLiteral("title"), QStringLiteral("Service"));
      plan = changed;
    }
    list[at] = plan;
    storePlans(s, list);
    // The path names only the plan, so the vehicle comes from the stored plan; a "vehicle_id" in
    // the body is ignored.
    updateVehicleFromPlans(s, plan.value(QStringLiteral("vehicle_id")).toInteger());
    return Response::json(200, QJsonObject{{QStringLiteral("service_plan"), plan}});
  });
}

} // namespace fake
