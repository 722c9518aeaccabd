#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

class QWidget;

// Notifications that belong to the window they came from: a request to navigate (open a
// section, a vehicle, the reminder list) and a toast that reports what a page of the window did.
// A widget posts with itself as the sender, and only observers in the sender's window act on it;
// a sheet counts as the window it was opened over. What every window must hear (sign-out,
// expiry, changed data) goes through AppNotifications instead.
class WindowNotifications : public QObject {
  Q_OBJECT

public:
  using Observer = std::function<void(const QString &name, const QVariantMap &userInfo)>;

  static WindowNotifications &instance();

  // The window a widget belongs to: its outermost parent widget, across sheets and dialogs.
  static QWidget *windowOf(const QWidget *widget);

  // Posts `name` in the sender's window; without a sender it reaches no window.
  void post(const QWidget *sender, const QString &name, const QVariantMap &userInfo = {});

  // Calls `observer` with what is posted in the window that `member` is in at the time of
  // posting, for as long as `context` lives.
  QMetaObject::Connection observe(const QWidget *member, const QObject *context, Observer observer);

Q_SIGNALS:
  // Every post, with the window it was posted in.
  void posted(const QString &name, const QVariantMap &userInfo, QWidget *window);

private:
  WindowNotifications() = default;
};

namespace notifications {
inline const QString kAppToast = QStringLiteral("TELMOKARAppToast");
inline const QString kOpenVehicle = QStringLiteral("TELMOKAR.OpenVehicle");
inline const QString kShowCurrentReminder = QStringLiteral("TELMOKAR.ShowCurrentReminder");
// The Tools window's section-open request; the section's raw value travels under kObjectKey.
inline const QString kToolsBereichOeffnen = QStringLiteral("de.telmokar.tools.bereichOeffnen");
// The member that carries what a notification names no user info for but its object.
inline const QString kObjectKey = QStringLiteral("object");
} // namespace notifications
