#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

// Named notifications that every window must hear (changed data, a reminder acknowledged),
// posted and observed on the main thread. The user info travels as a QVariantMap so that
// observers can check for missing or mistyped members. A request that belongs to one window
// (navigation, a toast) goes through the window's own notifications in the design kit.
class AppNotifications : public QObject {
  Q_OBJECT

public:
  static AppNotifications &instance();

  void post(const QString &name, const QVariantMap &userInfo = {});

Q_SIGNALS:
  void posted(const QString &name, const QVariantMap &userInfo);

private:
  AppNotifications() = default;
};

namespace notifications {
inline const QString kDamageStatusChanged = QStringLiteral("telmokarDamageStatusChanged");
inline const QString kVehicleListDataChanged = QStringLiteral("TELMOKAR.VehicleListDataChanged");
inline const QString kServiceChanged = QStringLiteral("TELMOKAR.ServiceChanged");
inline const QString kVehicleImageDidChange = QStringLiteral("TELMOKARVehicleImageDidChange");
} // namespace notifications
