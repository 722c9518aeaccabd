#pragma once

#include "platform/decodeerror.h"
#include "platform/loadtickets.h"
#include "platform/networkaccess.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class QNetworkAccessManager;

// One vehicle of the service's reminder preview. Day counts are calendar days to the due
// date (negative when it has passed); the three flags are the service's verdict.
struct VehicleReminderPreview {
  qint64 vehicleID = 0;
  QString vehicleName;
  QString licensePlate;
  qint64 plausibleTripCount = 0;
  std::optional<double> averageKmPerDay;
  std::optional<qint64> serviceTargetMileage;
  std::optional<qint64> serviceRemainingMileage;
  std::optional<qint64> serviceMileageForecastDays;
  std::optional<qint64> serviceDateDays;
  std::optional<qint64> tuvDays;
  std::optional<qint64> leaseDays;
  bool serviceReminderDue = false;
  bool tuvReminderDue = false;
  bool leaseReminderDue = false;

  bool operator==(const VehicleReminderPreview &) const = default;
  bool hasDueReminder() const { return serviceReminderDue || tuvReminderDue || leaseReminderDue; }

  static Decoded<VehicleReminderPreview> fromJson(const QJsonObject &object);
};

// The answer of GET /api/reminders/preview; every member required, decoded strictly.
struct ReminderPreviewEnvelope {
  QString generatedAt;
  qint64 reminderWindowDays = 0;
  qint64 minimumPlausibleTrips = 0;
  QList<VehicleReminderPreview> vehicles;

  static Decoded<ReminderPreviewEnvelope> fromJson(const QByteArray &body);
};

// One due reminder of one vehicle.
struct ReminderEntry {
  enum class Kind { tuv, service, leasing };

  VehicleReminderPreview vehicle;
  Kind kind = Kind::tuv;
  std::optional<qint64> days;

  static QString title(Kind kind); // "TÜV", "Service", "Leasing"
  // "<vehicle id>|<kind title>", for example "17|TÜV".
  QString id() const;
  bool operator==(const ReminderEntry &) const = default;
};

// The service's reminder preview for the whole fleet. Read-only towards the service; one
// instance per main window. Destroying it aborts a running load, which then publishes nothing.
class ReminderStore : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
  explicit ReminderStore(QNetworkAccessManager &network = platform::sharedNetworkAccess(),
                         QObject *parent = nullptr);

  const QList<VehicleReminderPreview> &vehicles() const { return m_vehicles; }
  qint64 reminderWindowDays() const { return m_reminderWindowDays; }
  bool isLoading() const { return m_inFlight.any(); }
  const std::optional<QString> &errorMessage() const { return m_errorMessage; }
  // Whether a preview has arrived at least once: until then nothing is known to be due.
  bool hasLoaded() const { return m_hasLoaded; }

  // Previews with at least one due flag, first occurrence of each vehicle id.
  QList<VehicleReminderPreview> dueVehicles() const;
  // The due reminders: per due vehicle TÜV, Service, Leasing, as flagged.
  QList<ReminderEntry> entries() const;
  // The first preview of the vehicle, due or not.
  std::optional<VehicleReminderPreview> preview(qint64 vehicleID) const;

  QCoro::Task<> load();

Q_SIGNALS:
  void vehiclesChanged();
  void reminderWindowDaysChanged();
  void isLoadingChanged();
  void errorMessageChanged();
  // A request ended, with an answer of the service (whatever its status) or with none.
  void requestEnded(bool answered);

private:
  void holdLoading(bool hold);
  void setError(std::optional<QString> message);

  QNetworkAccessManager &m_network;
  QList<VehicleReminderPreview> m_vehicles;
  qint64 m_reminderWindowDays = 10;
  std::optional<QString> m_errorMessage;
  bool m_hasLoaded = false;
  // Start-up and notifications can load while a load runs: the newest answer is published.
  LoadTickets m_tickets;
  RequestsInFlight m_inFlight;
};
