// Push devices and account deletion.
#include "accounts.h"
#include "routes.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace fake {
namespace {

// Names the state area; inside it the key "devices" holds one array with the devices of all
// accounts, told apart by their "email" field.
const QString kPush = QStringLiteral("push");
const QString kDevices = QStringLiteral("devices");

// The e-mail address is the key that ties devices and account records together in this file.
QString emailOf(const QJsonObject &account) {
  return account.value(QStringLiteral("email")).toString();
}

// Returns a copy, and an empty array when nothing is registered yet. A change to the copy reaches
// the state only through storeDevices.
QJsonArray allDevices(Service &service) {
  return service.state(kPush).value(kDevices).toArray();
}

void storeDevices(Service &service, const QJsonArray &devices) {
  service.state(kPush).insert(kDevices, devices);
}

// The anchored pattern must cover the whole text. Without it "zz12" would pass the token check,
// because its "12" alone matches.
bool matches(const QString &text, const QString &pattern) {
  return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch();
}

// Sends the caller's own devices only. The owner's address and the push token are taken out of the
// copy that is sent, while the stored record keeps both.
Response listDevices(Service &service, const Request &request) {
  const auto account = fleetAccount(service, request);
  if (!account) return unauthorized();
  QJsonArray own;
  for (const QJsonValue &device : allDevices(service)) {
    if (device[QStringLiteral("email")].toString() != emailOf(*account)) continue;
    QJsonObject shown = device.toObject();
    shown.remove(QStringLiteral("email"));
    shown.remove(QStringLiteral("device_token"));
    own.append(shown);
  }
  return Response::json(200, QJsonObject{{kDevices, own}});
}

// Checks the body, then replaces or adds the device under the caller's address. A refused body
// leaves the state untouched.
Response registerDevice(Service &service, const Request &request) {
  const auto account = fleetAccount(service, request);
  if (!account) return unauthorized();
  const QJsonObject body = request.json();
  const QString uuid = body.value(QStringLiteral("device_uuid")).toString();
  const QString token = body.value(QStringLiteral("device_token")).toString();
  const QString environment = body.value(QStringLiteral("environment")).toString();
  // Letters in the UUID and the token must be lower case hex, so an upper case UUID is refused
  // with 422. The stored UUIDs thus have one spelling, which the exact comparison in the loop
  // below relies on. A field that is missing reads as an empty string and fails its check.
  if (!matches(uuid,
               QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")) ||
      !matches(token, QStringLiteral("[0-9a-f]+")) ||
      body.value(QStringLiteral("platform")).toString() != QLatin1String("macos") ||
      body.value(QStringLiteral("bundle_id")).toString().isEmpty() ||
      (environment != QLatin1String("sandbox") && environment != QLatin1String("production")))
    return Response::error(422, QStringLiteral("Ungültige Geräteregistrierung."));

  QJsonArray devices = allDevices(service);
  // A UUID occurs once in the list. The loop ignores the owner, so a device that registers under a
  // second account moves there and its old token goes with the old record. It runs backwards
  // because removeAt shifts the later entries down, and a forward loop would step over one.
  for (qsizetype i = devices.size() - 1; i >= 0; --i)
    if (devices[i][QStringLiteral("device_uuid")].toString() == uuid) devices.removeAt(i);
  devices.append(QJsonObject{
      {QStringLiteral("device_uuid"), uuid},
      {QStringLiteral("email"), emailOf(*account)},
      {QStringLiteral("platform"), QStringLiteral("macos")},
      {QStringLiteral("bundle_id"), body.value(QStringLiteral("bundle_id"))},
      {QStringLiteral("environment"), environment},
      {QStringLiteral("device_token"), token},
      {QStringLiteral("active"), 1},
  });
  storeDevices(service, devices);
  return Response::json(201, QJsonObject{{QStringLiteral("ok"), true}});
}

// Answers 204 without a body after removing the device, and 404 when the caller has none with that
// UUID.
Response removeDevice(Service &service, const Request &request) {
  const auto account = fleetAccount(service, request);
  if (!account) return unauthorized();
  const QString uuid = request.captures.value(0);
  QJsonArray devices = allDevices(service);
  for (qsizetype i = 0; i < devices.size(); ++i) {
    const QJsonValue device = devices[i];
    // Address and UUID must both fit, so another account's device gets the same 404 as an unknown
    // one. Unlike registration, the UUID from the path may be in either case.
    if (device[QStringLiteral("email")].toString() == emailOf(*account) &&
        device[QStringLiteral("device_uuid")].toString().compare(uuid, Qt::CaseInsensitive) == 0) {
      // Counting upwards works here because the function returns right after the first removal.
      devices.removeAt(i);
      storeDevices(service, devices);
      return Response{204, {}, {}};
    }
  }
  return Response::error(404, QStringLiteral("Gerät nicht gefunden."));
}

// The preview follows the account: the owner of a company account deletes the whole account,
// everybody else only their own access.
QJsonObject deletionPreview(Service &service, const QJsonObject &account) {
  const QJsonArray accounts =
      service.state(QStringLiteral("accounts")).value(QStringLiteral("accounts")).toArray();
  // Several records can share one account id, one for each e-mail address. With three records of
  // id 7, the caller's own is left out and the count of others is 2.
  const int accountId = account[QStringLiteral("account")][QStringLiteral("id")].toInt();
  int others = 0;
  for (const QJsonValue &other : accounts)
    if (other[QStringLiteral("account")][QStringLiteral("id")].toInt() == accountId &&
        other[QStringLiteral("email")].toString() != emailOf(account))
      ++others;
  // Only "inhaber" makes an owner. Any other role, or none, gives the scope "user" and leaves the
  // subscription running.
  const QString role = account[QStringLiteral("tools")][QStringLiteral("rolle")].toString();
  const bool owner = role == QLatin1String("inhaber");
  const qsizetype vehicles =
      service.state(QStringLiteral("vehicles")).value(QStringLiteral("vehicles")).toArray().size();
  // The retained records and the retention years are fixed figures; the other users and the
  // vehicles are counted from the state on each call. The confirmation phrase is built from the
  // account id, "loeschen-7" for id 7, and deleteAccount compares against this same object.
  return QJsonObject{
      {QStringLiteral("scope"), owner ? QStringLiteral("account") : QStringLiteral("user")},
      {QStringLiteral("role"), owner ? QStringLiteral("owner") : QStringLiteral("member")},
      {QStringLiteral("account_name"), account[QStringLiteral("account")][QStringLiteral("name")]},
      {QStringLiteral("plan_type"), QStringLiteral("business")},
      {QStringLiteral("ends_subscription"), owner},
      {QStringLiteral("other_active_users"), others},
      {QStringLiteral("active_vehicles"), qint64(vehicles)},
      {QStringLiteral("retained_records"),
       QJsonObject{{QStringLiteral("trips"), 128}, {QStringLiteral("receipts"), 37}}},
      {QStringLiteral("retention_years"), 10},
      {QStringLiteral("confirmation"), QStringLiteral("loeschen-%1").arg(accountId)},
  };
}

// The account operations take a fleet key or, from the tools settings page, a tools token.
std::optional<QJsonObject> anyAccount(Service &service, const Request &request) {
  // Each lookup accepts only tokens with the prefix of its kind, so a tools token falls through
  // the first one to the second.
  if (auto account = fleetAccount(service, request)) return account;
  return toolsAccount(service, request);
}

// Checks in the order token, password, confirmation, with 401, 403 and 422 as the answers. Nothing
// is changed until all three have passed.
Response deleteAccount(Service &service, const Request &request) {
  const auto account = anyAccount(service, request);
  if (!account) return unauthorized();
  const QJsonObject body = request.json();
  if (body.value(QStringLiteral("password")).toString() !=
      account->value(QStringLiteral("password")).toString())
    return Response::error(403, QStringLiteral("Das Passwort ist nicht korrekt."));
  // Compares JSON values, so a missing phrase or one of another type is refused like a wrong one.
  // The client gets the right phrase from GET /api/account/deletion.
  if (body.value(QStringLiteral("confirmation")) !=
      deletionPreview(service, *account).value(QStringLiteral("confirmation")))
    return Response::error(422, QStringLiteral("Die Bestätigung ist ungültig."));

  // In memory only: the next start of the fake has the account again.
  const QString email = emailOf(*account);
  // Works by the account's address, so fleet keys and tools tokens both go, including the one that
  // made this request. Its next use is answered with 401.
  revokeAccountTokens(service, request.apiKey());
  QJsonArray devices = allDevices(service);
  for (qsizetype i = devices.size() - 1; i >= 0; --i)
    if (devices[i][QStringLiteral("email")].toString() == email) devices.removeAt(i);
  storeDevices(service, devices);
  // This is a reference into the state, but the array taken from it is a copy. The shortened list
  // therefore has to be inserted again below.
  QJsonObject &accounts = service.state(QStringLiteral("accounts"));
  QJsonArray list = accounts.value(QStringLiteral("accounts")).toArray();
  for (qsizetype i = list.size() - 1; i >= 0; --i)
    if (list[i][QStringLiteral("email")].toString() == email) list.removeAt(i);
  accounts.insert(QStringLiteral("accounts"), list);
  return Response::raw(204, QByteArray());
}

} // namespace

// The handlers keep a reference to the service, so it must outlive them. They read the state anew
// on each request and hold no data of their own.
void registerAccountRoutes(Service &service) {
  service.route("GET", QStringLiteral("/api/push/devices"),
                [&service](const Request &r) { return listDevices(service, r); });
  service.route("POST", QStringLiteral("/api/push/devices"),
                [&service](const Request &r) { return registerDevice(service, r); });
  service.route("DELETE", QStringLiteral("/api/push/devices/([^/]+)"),
                [&service](const Request &r) { return removeDevice(service, r); });
  // Shows what a deletion would cover and changes nothing. It also hands out the confirmation
  // phrase that the delete route asks for.
  service.route("GET", QStringLiteral("/api/account/deletion"), [&service](const Request &r) {
    const auto account = anyAccount(service, r);
    return account ? Response::json(200, deletionPreview(service, *account)) : unauthorized();
  });
  service.route("POST", QStringLiteral("/api/account/delete"),
                [&service](const Request &r) { return deleteAccount(service, r); });
}

} // namespace fake
