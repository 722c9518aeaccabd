#pragma once

#include "platform/desktopnotifications.h"
#include "platform/pushtransport.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

class QWidget;

// Registers this computer for the service's push messages: asks for permission at launch,
// announces every device token to the service with a stable device UUID, shows messages that
// arrive while the application is in front, and opens the vehicle of a clicked message.
// Everything it reports goes to the console in lines beginning "TELMOKAR Push: ".
class PushNotificationManager : public QObject {
  Q_OBJECT

public:
  explicit PushNotificationManager(platform::PushTransport &transport, QObject *parent = nullptr);

  // Permission first; once granted, a device token is requested from the transport as soon as
  // someone is signed in.
  QCoro::Task<> applicationDidFinishLaunching();

  // Registration waits for a signed-in user: before that there is no key to announce this
  // computer with. The default test is a stored or given fleet key.
  void setSignedInTest(std::function<bool()> signedIn) { m_signedIn = std::move(signedIn); }
  // The sign-in may have changed: registers once after each sign-in, if permitted.
  void signInChanged();

  // Sends the registration for a device token text. Reports only on the console.
  QCoro::Task<> registerDevice(QString token);

  // "sandbox" for a development entitlement, else "production".
  QString pushEnvironment() const;

  // Posts "TELMOKAR.OpenVehicle" with {"vehicle_id": id} in the chosen window, which opens the
  // vehicle, and brings that window to the front.
  void openVehicle(qint64 id);

  // The window a tapped message opens its vehicle in: the program hands in its most recently
  // used one. Without a choice or an open window a tap opens nothing.
  void setWindowChoice(std::function<QWidget *()> choose) { m_chooseWindow = std::move(choose); }
  // Replaces the way the chosen window is brought to the front (tests).
  void setActivation(std::function<void(QWidget *window)> activate) {
    m_activate = std::move(activate);
  }

  // This computer's device UUID in lower case, created and stored on first use.
  static QString deviceUUID();

  // The token bytes as lower-case hexadecimal digits without separators.
  static QString deviceTokenText(const QByteArray &token);

  // The vehicle a clicked message names: an integer, or a text of an optional sign and digits
  // within the 64-bit range; anything else names none.
  static std::optional<qint64> vehicleId(const QVariantMap &userInfo);

  static inline const QString kDeviceUUIDKey = QStringLiteral("TELMOKAR.Push.DeviceUUID");
  static inline const QString kBundleIdentifier = QStringLiteral("de.telmokar.desk");

Q_SIGNALS:
  // One registration has ended, whatever its outcome (the console line is written).
  void registrationFinished();

private:
  void onDeviceToken(const QByteArray &token);
  void onMessageTapped(const QVariantMap &userInfo);
  QCoro::Task<> sendRegistration(QString token);

  void registerWhenSignedIn();

  platform::PushTransport &m_transport;
  platform::DesktopNotifications m_presenter;
  std::function<QWidget *()> m_chooseWindow;
  std::function<void(QWidget *window)> m_activate;
  std::function<bool()> m_signedIn;
  bool m_permitted = false;         // notifications are allowed
  bool m_registrationAsked = false; // a device token was asked for in this sign-in
};

// Writes one console line with the prefix "TELMOKAR Push: ".
void pushConsoleLine(const QString &text);
