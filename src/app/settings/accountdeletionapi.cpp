/*
 * Asks the service what deleting an account would remove, turns that answer into German texts for
 * the user, and sends the deletion itself. Both calls run through one request function that
 * reduces each outcome to a body or an error message. The preview body is then parsed strictly, so
 * a missing or mistyped member ends in an error instead of a silent default. The text functions
 * work on the parsed preview alone and need no network. The deletion takes the confirmation text
 * that came with the preview, so a preview has to be fetched first.
 */
#include "app/settings/accountdeletionapi.h"

#include "platform/apibase.h"
#include "platform/apikey.h"
#include "platform/httpexchange.h"
#include "platform/networkaccess.h"
#include "platform/strictjson.h"

#include <QJsonDocument>
#include <QPointer>
#include <chrono>
#include <limits>

using namespace std::chrono_literals;

namespace {

QString decodeFailure(const QString &key, const QString &what) {
  return QStringLiteral("Die Antwort des Servers konnte nicht gelesen werden: „%1“ %2.")
      .arg(key, what);
}

// Reads the members one after another; the first failure is kept.
class StrictReader {
public:
  // The object is held by value, so the reader may be built from a temporary such as
  // document.object().
  explicit StrictReader(const QJsonObject &object) : m_object(object) {}

  // Returns an empty string after any failure, so a result counts only once error() has been found
  // empty.
  QString text(const QString &key) {
    const QJsonValue value = member(key);
    // Without the check of m_error, a missing member would be reported as "ist kein Text" over the
    // more exact "fehlt" that member() has just set.
    if (!m_error && !value.isString())
      m_error = decodeFailure(key, QStringLiteral("ist kein Text"));
    return value.toString();
  }
  bool flag(const QString &key) {
    const QJsonValue value = member(key);
    if (!m_error && !value.isBool())
      m_error = decodeFailure(key, QStringLiteral("ist kein Wahrheitswert"));
    return value.toBool();
  }
  qint64 integer(const QString &key) {
    const QJsonValue value = member(key);
    if (m_error) return 0;
    const std::optional<qint64> number = wholeNumber(value);
    if (!number) m_error = decodeFailure(key, QStringLiteral("ist keine ganze Zahl"));
    return number.value_or(0);
  }
  // Reads a nested object whose values must all be whole numbers. An empty object is valid and
  // gives an empty map.
  QMap<QString, qint64> counts(const QString &key) {
    const QJsonValue value = member(key);
    QMap<QString, qint64> result;
    if (m_error) return result;
    if (!value.isObject()) {
      m_error = decodeFailure(key, QStringLiteral("ist kein Objekt"));
      return result;
    }
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
      const std::optional<qint64> number = wholeNumber(it.value());
      if (!number) {
        // The path names the nested member: a bad entry "x" under "retained_records" is reported
        // as "retained_records.x".
        m_error = decodeFailure(key + QLatin1Char('.') + it.key(),
                                QStringLiteral("ist keine ganze Zahl"));
        // Counts collected so far are dropped, so a half-read map never leaves the method.
        return {};
      }
      result.insert(it.key(), *number);
    }
    return result;
  }
  const std::optional<QString> &error() const { return m_error; }

private:
  // Tells an absent member ("fehlt") from one that is present but null ("ist leer"). Once an error
  // is set it looks up nothing more, which is what keeps the first failure.
  QJsonValue member(const QString &key) {
    if (m_error) return {};
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined())
      m_error = decodeFailure(key, QStringLiteral("fehlt"));
    else if (value.isNull())
      m_error = decodeFailure(key, QStringLiteral("ist leer"));
    return value;
  }
  static std::optional<qint64> wholeNumber(const QJsonValue &value) {
    return platform::json::wholeNumber(value);
  }

  QJsonObject m_object;
  std::optional<QString> m_error;
};

} // namespace

std::expected<AccountDeletionPreview, QString>
AccountDeletionPreview::fromJson(const QByteArray &body) {
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
  // A syntax error leaves a null document, which is not an object either, so broken JSON and a
  // top-level array end in the same message.
  if (!document.isObject())
    return std::unexpected(
        QStringLiteral("Die Antwort des Servers konnte nicht gelesen werden: kein JSON-Objekt."));
  StrictReader reader(document.object());
  AccountDeletionPreview preview;
  // The order of these reads decides which member is named when several are wrong: the first bad
  // one from here down.
  preview.scope = reader.text(QStringLiteral("scope"));
  preview.role = reader.text(QStringLiteral("role"));
  preview.accountName = reader.text(QStringLiteral("account_name"));
  preview.planType = reader.text(QStringLiteral("plan_type"));
  preview.endsSubscription = reader.flag(QStringLiteral("ends_subscription"));
  preview.otherActiveUsers = reader.integer(QStringLiteral("other_active_users"));
  preview.activeVehicles = reader.integer(QStringLiteral("active_vehicles"));
  preview.retainedRecords = reader.counts(QStringLiteral("retained_records"));
  preview.retentionYears = reader.integer(QStringLiteral("retention_years"));
  preview.confirmation = reader.text(QStringLiteral("confirmation"));
  // One check is enough for all the reads above, because after a failure they only return
  // placeholders; the preview must not be used before it.
  if (reader.error()) return std::unexpected(*reader.error());
  return preview;
}

qint64 AccountDeletionPreview::retainedRecordCount() const {
  qint64 sum = 0;
  for (const qint64 count : retainedRecords) {
    qint64 next = 0;
    // On overflow the sum sticks to the end it was heading for: with sum at the maximum minus 1
    // and a count of 5, next becomes the maximum. The sign of count tells the direction, since
    // only a positive count can overflow upwards.
    if (__builtin_add_overflow(sum, count, &next))
      next = count > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    sum = next;
  }
  return sum;
}

QString accountDeletionHeading(const AccountDeletionPreview &preview) {
  return (preview.deletesWholeAccount() ? QStringLiteral("Firmenkonto „")
                                        : QStringLiteral("Dein Zugang im Firmenkonto „")) +
         preview.accountName + QStringLiteral("“");
}

// Builds the rows in display order: first what the scope deletes, then what applies to both
// scopes. Rows about users, vehicles and retained records are left out when their number is below
// 1.
QStringList accountDeletionRows(const AccountDeletionPreview &preview) {
  QStringList rows;
  if (preview.deletesWholeAccount()) {
    rows << QStringLiteral("Das Firmenkonto und deine Anmeldung werden gelöscht.");
    if (preview.otherActiveUsers >= 1)
      rows << QStringLiteral("Die Zugänge von %1 weiteren Benutzern dieses Kontos werden beendet.")
                  .arg(preview.otherActiveUsers);
    if (preview.activeVehicles >= 1)
      rows << QStringLiteral("%1 Fahrzeuge sind danach nicht mehr erreichbar.")
                  .arg(preview.activeVehicles);
  } else {
    rows << QStringLiteral("Nur dein persönlicher Zugang wird gelöscht.")
         << QStringLiteral(
                "Das Firmenkonto, andere Benutzer und gemeinsame Firmendaten bleiben unverändert.");
  }
  rows << QStringLiteral("E-Mail-Adresse, Passwort, PIN und Push-Geräte werden entfernt.");
  // The retention row depends on the sum, not on the map having entries: counts of 0 and 0 show
  // nothing, 2 and 0 show the row.
  if (preview.retainedRecordCount() >= 1)
    rows << QStringLiteral("Fahrtenbuch, Belege und Servicedaten unterliegen gesetzlichen "
                           "Aufbewahrungspflichten. Sie werden gesperrt und nach %1 Jahren "
                           "gelöscht.")
                .arg(preview.retentionYears);
  if (preview.endsSubscription)
    rows << QStringLiteral("Dein Abo endet mit der Löschung. Es erfolgt keine weitere Abrechnung.");
  return rows;
}

namespace AccountDeletionAPI {

// Path, method and body are taken by value, so they live in the coroutine while it is suspended,
// whatever the caller does with its own copies.
QCoro::Task<Result<QByteArray>> request(QString path, QByteArray method,
                                        std::optional<QJsonObject> body, QObject *owner) {
  // Taken before the wait, because afterwards the raw owner pointer alone cannot tell whether the
  // object still exists.
  QPointer<QObject> guard(owner);
  const QUrl url = platform::apiUrl(path);
  if (!url.isValid())
    co_return Result<QByteArray>(APIError{QStringLiteral("Die Serveradresse ist ungültig.")});

  platform::HttpRequest request;
  request.verb = method;
  request.url = url;
  request.timeout = 20s;
  request.alwaysNetwork = true;
  // Sent as it is, also when empty: the service answers a missing key itself.
  request.headers.append({QByteArrayLiteral("X-API-Key"), currentAPIKey().toUtf8()});
  if (body) request.withJson(*body);

  const platform::HttpResult result =
      co_await platform::send(platform::sharedNetworkAccess(), request, owner);
  // An owner that was destroyed during the wait gets an empty error. The test of owner itself is
  // needed because a call without an owner also has a null guard, yet still wants its answer.
  if (owner && !guard) co_return Result<QByteArray>(APIError{});
  if (!result.isHttpAnswer())
    co_return Result<QByteArray>(
        APIError{QStringLiteral("Der TELMOKAR-Server ist gerade nicht erreichbar.")});
  if (result.isSuccess()) co_return Result<QByteArray>(result.body);
  // The service's own error text wins over the generic one; a 503 without a readable text becomes
  // "Serverfehler (Code 503).".
  if (const std::optional<QString> error = platform::serverErrorText(result.body))
    co_return Result<QByteArray>(APIError{*error});
  co_return Result<QByteArray>(
      APIError{QStringLiteral("Serverfehler (Code %1).").arg(result.status)});
}

QCoro::Task<Result<AccountDeletionPreview>> fetchPreview(QObject *owner) {
  const QString path = QStringLiteral("/api/account/deletion");
  const QByteArray method("GET");
  const Result<QByteArray> body = co_await request(path, method, std::nullopt, owner);
  // A failed request keeps its message unchanged; only a body that arrived but cannot be parsed
  // gets a message from fromJson().
  if (!body) co_return Result<AccountDeletionPreview>(body.error());
  auto preview = AccountDeletionPreview::fromJson(*body);
  if (!preview) co_return Result<AccountDeletionPreview>(APIError{preview.error()});
  co_return Result<AccountDeletionPreview>(*preview);
}

QCoro::Task<Result<Deleted>> deleteAccount(QString password, QString confirmation, QObject *owner) {
  const QString path = QStringLiteral("/api/account/delete");
  const QByteArray method("POST");
  const std::optional<QJsonObject> body = QJsonObject{
      {QStringLiteral("password"), password},
      {QStringLiteral("confirmation"), confirmation},
  };
  const Result<QByteArray> answer = co_await request(path, method, body, owner);
  // Success rests on the 2xx status alone; the body of the answer is not read.
  if (!answer) co_return Result<Deleted>(answer.error());
  co_return Result<Deleted>(Deleted{});
}

} // namespace AccountDeletionAPI
