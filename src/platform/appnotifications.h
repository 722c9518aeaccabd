#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

// Named notifications between subsystems, posted and observed on the main thread. The user
// info travels as a QVariantMap so that observers can check for missing or mistyped members.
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
inline const QString kAppToast = QStringLiteral("TELMOKARAppToast");
inline const QString kDamageStatusChanged = QStringLiteral("telmokarDamageStatusChanged");
inline const QString kVehicleListDataChanged = QStringLiteral("TELMOKAR.VehicleListDataChanged");
inline const QString kServiceChanged = QStringLiteral("TELMOKAR.ServiceChanged");
inline const QString kVehicleImageDidChange = QStringLiteral("TELMOKARVehicleImageDidChange");
inline const QString kOpenVehicle = QStringLiteral("TELMOKAR.OpenVehicle");
inline const QString kShowCurrentReminder = QStringLiteral("TELMOKAR.ShowCurrentReminder");
// The Tools window's section-open request; the section's raw value travels under kObjectKey.
inline const QString kToolsBereichOeffnen = QStringLiteral("de.telmokar.tools.bereichOeffnen");
// The member that carries what a notification names no user info for but its object.
inline const QString kObjectKey = QStringLiteral("object");
} // namespace notifications
