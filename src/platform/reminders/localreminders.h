#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace platform {

class DesktopNotifications;

// One reminder waiting for its moment.
struct ReminderRequest {
  QString id;
  QDateTime moment;
  QString title;
  QString body;

  bool operator==(const ReminderRequest &) const = default;
};

// The four operations scheduled reminders need: permission, the pending ids, removal by id and
// adding one request. Tests bring their own implementation.
class LocalReminders {
public:
  virtual ~LocalReminders() = default;

  // Whether reminders may be shown at all.
  virtual bool requestPermission() = 0;
  virtual QStringList pendingIds() const = 0;
  virtual void remove(const QStringList &ids) = 0;
  // Replaces a pending request of the same id; false when it could not be kept.
  virtual bool add(const ReminderRequest &request) = 0;
};

// The desktop's reminders: pending requests live under a settings key of our own, survive a
// restart, and each is shown as a desktop notification once its moment has come. One whose
// moment passed while the program was closed is shown once at start.
class SettingsReminders : public QObject, public LocalReminders {
  Q_OBJECT

public:
  using Clock = std::function<QDateTime()>;
  using Show = std::function<void(const QString &title, const QString &body)>;
  using Permission = std::function<bool()>;

  // Shows through `notifications`; permission follows a notification server on the session bus.
  explicit SettingsReminders(DesktopNotifications &notifications, QObject *parent = nullptr);
  SettingsReminders(Clock clock, Show show, Permission permission, QObject *parent = nullptr);

  bool requestPermission() override;
  QStringList pendingIds() const override;
  void remove(const QStringList &ids) override;
  bool add(const ReminderRequest &request) override;

  QList<ReminderRequest> pending() const;
  // Shows and forgets every request whose moment has come, earliest first; then waits for the
  // next one. Called at start, by the timer and after every change.
  void deliverDue();

  static inline const QString kSettingsKey = QStringLiteral("platform/pendingReminders");
  // A timer runs at most this long, so a changed system clock is noticed.
  static constexpr int kLongestWaitMs = 60 * 1000;

private:
  void store(const QList<ReminderRequest> &requests);
  void armTimer();

  Clock m_clock;
  Show m_show;
  Permission m_permission;
  QTimer m_timer;
};

} // namespace platform
