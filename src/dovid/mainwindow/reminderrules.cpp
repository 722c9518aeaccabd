/*
 * Turns vehicle due data into German reminder rows, sorts the rows into groups and works out which
 * reminders are new. makePushReminder sets the overdue and urgent flags of a row, and these later
 * drive grouping, the summary count and the status text. Separately, reminderKey names one due
 * date of one reminder, and collectNew checks such keys against those already shown and those
 * acknowledged in QSettings. The type texts "TÜV", "Service" and "Leasing" link these steps and
 * are mostly compared exactly, so a new spelling must be changed in all of them.
 */
#include "dovid/mainwindow/reminderrules.h"

#include "dovid/vehicledata/vehicledue.h"

#include <QLocale>
#include <QSettings>

QString reminderKey(qint64 vehicleID, const QString &type, std::optional<qint64> days,
                    const platform::DayClock &clock) {
  // Without a day count the key carries no date, so it stays the same for as long as the count is
  // missing.
  if (!days)
    return QString::number(vehicleID) + QLatin1Char('|') + type + QStringLiteral("|unknown");
  // Today 2025-06-10 with 4 days left and 2025-06-11 with 3 days left both give 2025-06-14.
  QDate due = clock.today().addDays(*days);
  // A day count beyond QDate's range gives an invalid date; today stands in for it, and zeros if
  // today is invalid too.
  if (!due.isValid()) due = clock.today();
  const int year = due.isValid() ? due.year() : 0;
  const int month = due.isValid() ? due.month() : 0;
  const int day = due.isValid() ? due.day() : 0;
  return QString::number(vehicleID) + QLatin1Char('|') + type + QLatin1Char('|') +
         QString::asprintf("%04d-%02d-%02d", year, month, day);
}

namespace {

// The locale is fixed, so 1500 reads "1.500" whatever the system language is.
QString germanInteger(qint64 value) {
  return QLocale(QLocale::German, QLocale::Germany).toString(value);
}

struct DueText {
  QString text;
  bool overdue = false;
};

// For Service, the mileage decides the text once 1000 km or less remain, and the day count is then
// not consulted. At 1001 km, or without a mileage, the days decide as for the other types.
DueText dueText(const VehicleReminderPreview &preview, const QString &type,
                std::optional<qint64> days) {
  const auto &remaining = preview.serviceRemainingMileage;
  if (type == QLatin1String("Service") && remaining && *remaining <= 1000) {
    // A negative remainder is the distance already driven past the limit, so -250 reads "250 km
    // überfällig". Exactly 0 is reached but not yet overdue.
    if (*remaining < 0)
      return {germanInteger(-*remaining) + QStringLiteral(" km überfällig"), true};
    if (*remaining == 0) return {QStringLiteral("Kilometerstand erreicht"), false};
    return {QStringLiteral("Noch ") + germanInteger(*remaining) + QStringLiteral(" km"), false};
  }
  if (!days) return {QStringLiteral("Termin prüfen"), false};
  if (*days < 0) {
    // The sign is flipped for display: -1 gives "1 Tag überfällig", -3 gives "3 Tage überfällig".
    // The future form below needs the dative, "In 3 Tagen".
    const qint64 n = -*days;
    return {QString::number(n) + (n == 1 ? QStringLiteral(" Tag") : QStringLiteral(" Tage")) +
                QStringLiteral(" überfällig"),
            true};
  }
  if (*days == 0) return {QStringLiteral("Heute"), false};
  return {QStringLiteral("In ") + QString::number(*days) +
              (*days == 1 ? QStringLiteral(" Tag") : QStringLiteral(" Tagen")),
          false};
}

// TÜV and Leasing look only at `days` and are not urgent without it. Service ignores `days` and
// takes date and mileage from the preview, so it can be judged differently from the text that
// dueText shows.
bool isUrgent(const VehicleReminderPreview &preview, const QString &type,
              std::optional<qint64> days) {
  // 10 days left is urgent and 11 is not; negative counts pass as well, so an overdue TÜV stays
  // urgent.
  if (type == QStringLiteral("TÜV")) return days && *days <= 10;
  if (type == QLatin1String("Service")) {
    const TelmokarStatus status =
        maintenanceDueStatus(preview.serviceDateDays, preview.serviceRemainingMileage);
    return status == TelmokarStatus::critical || status == TelmokarStatus::overdue;
  }
  // Leasing becomes urgent on the due day itself, not before.
  if (type == QLatin1String("Leasing")) return days && *days <= 0;
  return false;
}

} // namespace

// isOverdue is always set here, to true or false, so rows built this way never fall into the info
// group.
PushReminder makePushReminder(const VehicleReminderPreview &preview, const QString &type,
                              std::optional<qint64> days) {
  const DueText due = dueText(preview, type, days);
  PushReminder reminder;
  reminder.vehicleID = preview.vehicleID;
  reminder.type = type;
  reminder.vehicleName = preview.vehicleName;
  reminder.licensePlate = preview.licensePlate;
  reminder.dueDate = due.text;
  reminder.isOverdue = due.overdue;
  reminder.isUrgent = isUrgent(preview, type, days);
  return reminder;
}

QList<ReminderListItem> reminderListItems(const QList<ReminderEntry> &entries) {
  QList<ReminderListItem> items;
  for (const ReminderEntry &entry : entries) {
    // The title doubles as the type that dueText and isUrgent compare, so it has to match their
    // texts exactly.
    const QString type = ReminderEntry::title(entry.kind);
    items.append({entry.id(), makePushReminder(entry.vehicle, type, entry.days)});
  }
  return items;
}

// An empty result can mean no preview, an unknown type or a preview without that day count; the
// caller cannot tell these apart.
std::optional<qint64> reminderDays(const std::optional<VehicleReminderPreview> &preview,
                                   const QString &type) {
  if (!preview) return std::nullopt;
  if (type == QStringLiteral("TÜV")) return preview->tuvDays;
  if (type == QLatin1String("Service")) return preview->serviceDateDays;
  if (type == QLatin1String("Leasing")) return preview->leaseDays;
  return std::nullopt;
}

VehicleDetailDestination detailDestinationForReminderType(const QString &type) {
  // Unlike reminderDays, this match ignores case and accepts alternative names, so "TUV" and
  // "Inspektion" work here but not there.
  const QString lower = type.toLower();
  if (lower == QLatin1String("service") || lower == QLatin1String("inspektion"))
    return VehicleDetailDestination::service;
  if (lower == QStringLiteral("tüv") || lower == QLatin1String("tuv"))
    return VehicleDetailDestination::inspection;
  if (lower == QLatin1String("leasing")) return VehicleDetailDestination::leasing;
  return VehicleDetailDestination::overview;
}

namespace acknowledgedreminders {

QSet<QString> read() {
  const QVariant stored = QSettings().value(kDefaultsKey);
  QSet<QString> keys;
  if (!stored.isValid()) return keys;
  // A list whose elements are not all texts counts as no list at all.
  const QVariantList list = stored.toList();
  if (stored.typeId() != QMetaType::QStringList && stored.typeId() != QMetaType::QVariantList)
    return keys;
  for (const QVariant &value : list) {
    if (value.typeId() != QMetaType::QString) return {};
    keys.insert(value.toString());
  }
  return keys;
}

// Rewrites the whole list. Going through a set means that adding a known key again changes
// nothing.
void add(const QString &key) {
  QSet<QString> keys = read();
  keys.insert(key);
  QStringList list(keys.begin(), keys.end());
  list.sort(); // order has no meaning; sorted keeps the file stable
  QSettings().setValue(kDefaultsKey, list);
}

} // namespace acknowledgedreminders

bool AutomaticReminderTracker::collectNew(const QList<VehicleReminderPreview> &dueVehicles,
                                          bool ignoringAcknowledged,
                                          const platform::DayClock &clock) {
  bool foundNew = false;
  // Read at most once per call, and only when a due key has not been shown yet; with
  // ignoringAcknowledged it is not read at all.
  std::optional<QSet<QString>> acknowledged;
  for (const VehicleReminderPreview &preview : dueVehicles) {
    // The due flag alone decides whether a kind counts. A kind that is due without a day count
    // still gets a key, the one ending in "unknown".
    const struct {
      const char16_t *type;
      bool due;
      std::optional<qint64> days;
    } kinds[] = {{u"TÜV", preview.tuvReminderDue, preview.tuvDays},
                 {u"Service", preview.serviceReminderDue, preview.serviceDateDays},
                 {u"Leasing", preview.leaseReminderDue, preview.leaseDays}};
    for (const auto &kind : kinds) {
      if (!kind.due) continue;
      const QString key =
          reminderKey(preview.vehicleID, QString::fromUtf16(kind.type), kind.days, clock);
      if (m_shown.contains(key)) continue;
      if (!ignoringAcknowledged) {
        if (!acknowledged) acknowledged = acknowledgedreminders::read();
        // An acknowledged key is skipped without being recorded as shown, so a later call that
        // ignores acknowledgements can still report it as new.
        if (acknowledged->contains(key)) continue;
      }
      m_shown.insert(key);
      // The loop goes on after the first hit so that this call records all new keys; stopping here
      // would announce the rest again next time.
      foundNew = true;
    }
  }
  return foundNew;
}

// Urgency wins over the overdue flag. After that an unset flag means info, true means urgent and
// false means due soon.
TelmokarReminderGroup reminderGroup(const PushReminder &reminder) {
  if (reminder.isUrgent) return TelmokarReminderGroup::urgent;
  if (!reminder.isOverdue) return TelmokarReminderGroup::info;
  return *reminder.isOverdue ? TelmokarReminderGroup::urgent : TelmokarReminderGroup::dueSoon;
}

QString reminderGroupTitle(TelmokarReminderGroup group) {
  switch (group) {
  case TelmokarReminderGroup::urgent:
    return QStringLiteral("DRINGEND");
  case TelmokarReminderGroup::dueSoon:
    return QStringLiteral("BALD FÄLLIG");
  case TelmokarReminderGroup::info:
    break;
  }
  return QStringLiteral("INFO");
}

// Sections come in the fixed order urgent, due soon, info; items keep their incoming order within
// a section, and empty groups are left out.
QList<ReminderListSection> reminderListSections(const QList<ReminderListItem> &items) {
  QList<ReminderListSection> sections;
  for (TelmokarReminderGroup group : {TelmokarReminderGroup::urgent, TelmokarReminderGroup::dueSoon,
                                      TelmokarReminderGroup::info}) {
    ReminderListSection section{group, {}};
    for (const ReminderListItem &item : items)
      if (reminderGroup(item.reminder) == group) section.items.append(item);
    if (!section.items.isEmpty()) sections.append(section);
  }
  return sections;
}

QString reminderListSummary(const QList<ReminderListItem> &items) {
  QString text = items.size() == 1
                     ? QStringLiteral("1 offene Meldung")
                     : QString::number(items.size()) + QStringLiteral(" offene Meldungen");
  // Counted through reminderGroup, so overdue items count even when isUrgent is false. Three items
  // with one in that group read "3 offene Meldungen · 1 dringend".
  qsizetype urgent = 0;
  for (const ReminderListItem &item : items)
    if (reminderGroup(item.reminder) == TelmokarReminderGroup::urgent) ++urgent;
  if (urgent > 0)
    text += QStringLiteral(" · ") + QString::number(urgent) + QStringLiteral(" dringend");
  return text;
}

int reminderListScrollHeight(const QList<ReminderListSection> &sections) {
  int height = 8;
  for (const ReminderListSection &section : sections) {
    const int rows = int(section.items.size());
    // 30 for the caption, 42 per row as in TelmokarReminderListRow::sizeHint, and 1 between rows.
    // One section with two rows gives 8 + 30 + 84 + 1 = 123. Sections must not be empty, or the
    // gap term turns negative.
    height += 30 + 42 * rows + (rows - 1);
  }
  return std::min(height, 440);
}

// An unset overdue flag reads as "fällig", the same as false.
QString reminderStatusText(const PushReminder &reminder) {
  return reminder.type + (reminder.isOverdue.value_or(false) ? QStringLiteral(" überfällig")
                                                             : QStringLiteral(" fällig"));
}

QString reminderVehicleText(const PushReminder &reminder) {
  if (reminder.licensePlate.isEmpty()) return reminder.vehicleName;
  return reminder.vehicleName + QStringLiteral(" · ") + reminder.licensePlate;
}

QString reminderDueText(const PushReminder &reminder) {
  return reminder.dueDate.isEmpty() ? QStringLiteral("Termin prüfen") : reminder.dueDate;
}
