#pragma once

#include "dovid/common/vehicledetaildestination.h"
#include "dovid/reminders/reminderstore.h"
#include "platform/serverdate.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// One row of the reminder list.
struct PushReminder {
  qint64 vehicleID = 0;
  QString type; // "TÜV", "Service" or "Leasing"
  QString vehicleName;
  QString licensePlate;
  QString dueDate; // the due text
  std::optional<bool> isOverdue;
  bool isUrgent = false;
  bool operator==(const PushReminder &) const = default;
};

struct ReminderListItem {
  QString id; // "<vehicle id>|<type>"
  PushReminder reminder;
  bool operator==(const ReminderListItem &) const = default;
};

// The key of one due date of one reminder: "17|TÜV|2025-06-14", or "17|TÜV|unknown" without a
// day count. The due date is today (in the clock's zone) plus the day count, so the key does
// not change from one day to the next while the due date stays.
QString reminderKey(qint64 vehicleID, const QString &type, std::optional<qint64> days,
                    const platform::DayClock &clock = {});

// The row of one reminder with its German due text and urgency.
PushReminder makePushReminder(const VehicleReminderPreview &preview, const QString &type,
                              std::optional<qint64> days);

QList<ReminderListItem> reminderListItems(const QList<ReminderEntry> &entries);

// The preview's day count for the type text ("TÜV", "Service", "Leasing", compared exactly).
std::optional<qint64> reminderDays(const std::optional<VehicleReminderPreview> &preview,
                                   const QString &type);

// The detail tab for a reminder type: service/inspektion, tüv/tuv, leasing, else overview.
VehicleDetailDestination detailDestinationForReminderType(const QString &type);

// The acknowledged reminder keys in the user settings ("TELMOKAR.acknowledgedReminderKeys").
namespace acknowledgedreminders {
inline const QString kDefaultsKey = QStringLiteral("TELMOKAR.acknowledgedReminderKeys");
// Missing, or anything but a list of texts, reads as empty.
QSet<QString> read();
void add(const QString &key);
} // namespace acknowledgedreminders

// Which due reminders are new to this window. Keys once announced stay announced while the
// window lives, acknowledged or not.
class AutomaticReminderTracker {
public:
  // Records the keys of `dueVehicles` that are neither announced nor (unless ignored)
  // acknowledged; true when at least one was new.
  bool collectNew(const QList<VehicleReminderPreview> &dueVehicles, bool ignoringAcknowledged,
                  const platform::DayClock &clock = {});
  const QSet<QString> &shownKeys() const { return m_shown; }

private:
  QSet<QString> m_shown;
};

// The reminder list's groups and header texts.
enum class TelmokarReminderGroup { urgent, dueSoon, info };
TelmokarReminderGroup reminderGroup(const PushReminder &reminder);
QString reminderGroupTitle(TelmokarReminderGroup group);

struct ReminderListSection {
  TelmokarReminderGroup group;
  QList<ReminderListItem> items;
};
QList<ReminderListSection> reminderListSections(const QList<ReminderListItem> &items);
QString reminderListSummary(const QList<ReminderListItem> &items);
int reminderListScrollHeight(const QList<ReminderListSection> &sections);
QString reminderStatusText(const PushReminder &reminder);
QString reminderVehicleText(const PushReminder &reminder);
QString reminderDueText(const PushReminder &reminder);
