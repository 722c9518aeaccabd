/*
 * Keeps pending reminders as a JSON array under one settings key and hands each to a show callback
 * once its moment has come. The settings hold the only copy: a change reads the list with
 * pending(), writes it back with store() and then calls armTimer(), which reads it again. The
 * single-shot timer runs deliverDue(), and that arms it anew. Construction arms nothing, so
 * reminders kept from an earlier run wait until deliverDue() or a change is called.
 */
#include "platform/reminders/localreminders.h"

#include "platform/desktopnotifications.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <algorithm>

namespace platform {

namespace {

// Moments are written in UTC, so a changed time zone between two runs does not shift them: 09:00
// at +02:00 is stored as 07:00:00.000Z.
QJsonObject toJson(const ReminderRequest &request) {
  return {{QStringLiteral("id"), request.id},
          {QStringLiteral("moment"), request.moment.toUTC().toString(Qt::ISODateWithMs)},
          {QStringLiteral("title"), request.title},
          {QStringLiteral("body"), request.body}};
}

} // namespace

SettingsReminders::SettingsReminders(DesktopNotifications &notifications, QObject *parent)
    : SettingsReminders(
          [] { return QDateTime::currentDateTime(); },
          [&notifications](const QString &title, const QString &body) {
            // Captured by reference, so the notifications object must outlive this one.
            notifications.show(title, body, {});
          },
          [] {
            const QDBusConnection bus = QDBusConnection::sessionBus();
            return bus.isConnected() && bus.interface() &&
                   bus.interface()->isServiceRegistered(DesktopNotifications::kService).value();
          },
          parent) {}

SettingsReminders::SettingsReminders(Clock clock, Show show, Permission permission, QObject *parent)
    : QObject(parent), m_clock(std::move(clock)), m_show(std::move(show)),
      m_permission(std::move(permission)) {
  m_timer.setSingleShot(true);
  connect(&m_timer, &QTimer::timeout, this, &SettingsReminders::deliverDue);
}

bool SettingsReminders::requestPermission() {
  return m_permission && m_permission();
}

// A missing key or unreadable JSON gives an empty list. An element that is no object turns into an
// empty one and falls out at the id check.
QList<ReminderRequest> SettingsReminders::pending() const {
  const QJsonArray array =
      QJsonDocument::fromJson(QSettings().value(kSettingsKey).toByteArray()).array();
  QList<ReminderRequest> requests;
  for (const QJsonValue &value : array) {
    const QJsonObject object = value.toObject();
    ReminderRequest request{
        object.value(QStringLiteral("id")).toString(),
        QDateTime::fromString(object.value(QStringLiteral("moment")).toString(), Qt::ISODateWithMs),
        object.value(QStringLiteral("title")).toString(),
        object.value(QStringLiteral("body")).toString()};
    // A damaged entry is dropped rather than shown at a wrong moment.
    if (request.id.isEmpty() || !request.moment.isValid()) continue;
    requests << request;
  }
  return requests;
}

QStringList SettingsReminders::pendingIds() const {
  QStringList ids;
  for (const ReminderRequest &request : pending())
    ids << request.id;
  return ids;
}

void SettingsReminders::store(const QList<ReminderRequest> &requests) {
  QJsonArray array;
  for (const ReminderRequest &request : requests)
    array.append(toJson(request));
  QSettings settings;
  if (requests.isEmpty())
    settings.remove(kSettingsKey);
  else
    settings.setValue(kSettingsKey, QJsonDocument(array).toJson(QJsonDocument::Compact));
}

void SettingsReminders::remove(const QStringList &ids) {
  QList<ReminderRequest> requests = pending();
  requests.removeIf([&ids](const ReminderRequest &r) { return ids.contains(r.id); });
  store(requests);
  armTimer();
}

bool SettingsReminders::add(const ReminderRequest &request) {
  if (request.id.isEmpty() || !request.moment.isValid()) return false;
  QList<ReminderRequest> requests = pending();
  // Dropping the old entry first keeps each added id unique; the new request goes to the end of
  // the list.
  requests.removeIf([&request](const ReminderRequest &r) { return r.id == request.id; });
  requests << request;
  store(requests);
  // Must follow store(), because armTimer() takes its list from the settings.
  armTimer();
  return true;
}

void SettingsReminders::deliverDue() {
  // Read once, so that a single instant splits the list.
  const QDateTime now = m_clock();
  QList<ReminderRequest> requests = pending();
  QList<ReminderRequest> due;
  QList<ReminderRequest> waiting;
  for (const ReminderRequest &request : requests)
    (request.moment <= now ? due : waiting) << request;
  if (!due.isEmpty()) {
    // Forgotten before they are shown, so a crash while showing never repeats them.
    store(waiting);
    std::stable_sort(due.begin(), due.end(),
                     [](const auto &a, const auto &b) { return a.moment < b.moment; });
    for (const ReminderRequest &request : due)
      if (m_show) m_show(request.title, request.body);
  }
  // Needed even when nothing was due, since a wake-up at the cap often comes early. It also picks
  // up requests added while showing.
  armTimer();
}

void SettingsReminders::armTimer() {
  const QList<ReminderRequest> requests = pending();
  if (requests.isEmpty()) {
    m_timer.stop();
    return;
  }
  const QDateTime now = m_clock();
  // A reminder five minutes away gives 60000 ms, one 20 seconds away 20000, an overdue one 0. An
  // overdue request is thus shown from the event loop, not inside add().
  qint64 wait = kLongestWaitMs;
  for (const ReminderRequest &request : requests)
    wait = std::min(wait, std::max<qint64>(0, now.msecsTo(request.moment)));
  m_timer.start(int(wait));
}

} // namespace platform
