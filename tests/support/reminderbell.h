#pragma once

// A page header's reminder bell over a failed reminder load: "!" with the reason as tooltip and
// description, still clickable, and a click asks for the reminder list; the next good load shows
// the count again with the header's own tooltip.
#include "designkit/pageheader.h"
#include "designkit/windownotifications.h"
#include "dovid/reminders/reminderstore.h"
#include "fakeservice.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>
#include <functional>

namespace telmokar::test {

// Scripts the next reminder preview with `entries` vehicles, each due for its TÜV alone, so that
// each is one entry of a bell.
inline void scriptReminderEntries(fake::Service &service, int entries) {
  QJsonArray previews;
  for (int id = 1; id <= entries; ++id)
    previews.append(QJsonObject{{"vehicle_id", id},
                                {"vehicle_name", QStringLiteral("Fahrzeug %1").arg(id)},
                                {"license_plate", QStringLiteral("M-TK %1").arg(id)},
                                {"plausible_trip_count", 4},
                                {"tuv_days", 7},
                                {"tuv_reminder_due", true},
                                {"service_reminder_due", false},
                                {"lease_reminder_due", false}});
  service.scriptNext("GET", QStringLiteral("/api/reminders/preview"),
                     fake::Response::json(200, QJsonObject{{"generated_at", "2025-06-10T08:00:00Z"},
                                                           {"reminder_window_days", 14},
                                                           {"minimum_plausible_trips", 3},
                                                           {"vehicles", previews}}));
}

// The rows of a table of entries, symbol, badge and tooltip for the bell of a header that names
// the vehicles with reminders.
inline void addBellCountRows() {
  QTest::newRow("none") << 0 << "bell" << QString() << "Keine Warnmeldungen";
  QTest::newRow("one") << 1 << "bell.fill"
                       << "1"
                       << "1 Fahrzeug mit Warnmeldung";
  QTest::newRow("twelve") << 12 << "bell.fill"
                          << "9+"
                          << "12 Fahrzeuge mit Warnmeldungen";
}

// Loads `entries` reminder entries into `reminders`, whose bell a header shows, and checks what
// the bell shows for them. Failures are QtTest's: the caller returns after it.
inline void checkBellCountsEntries(ReminderStore &reminders, TelmokarHeaderBellButton *bell,
                                   fake::Service &service, int entries, const QString &symbol,
                                   const QString &badge, const QString &toolTip) {
  QVERIFY(bell);
  scriptReminderEntries(service, entries);
  QCoro::waitFor(reminders.load());
  QVERIFY(!reminders.errorMessage());
  QCOMPARE(int(reminders.entries().size()), entries);
  QCOMPARE(bell->symbolName(), symbol);
  QCOMPARE(bell->badgeText(), badge);
  QCOMPARE(bell->toolTip(), toolTip);
}

// Loads the reminders once first when `cameBefore`. Failures are QtTest's: the caller returns
// after it.
inline void checkBellNamesAFailedLoad(ReminderStore &reminders, TelmokarHeaderBellButton *bell,
                                      fake::Service &service, bool cameBefore,
                                      const std::function<QString(int)> &toolTipOf) {
  QVERIFY(bell);
  if (cameBefore) {
    QCoro::waitFor(reminders.load());
    QVERIFY(!reminders.entries().isEmpty());
  }
  service.scriptNext("GET", QStringLiteral("/api/reminders/preview"),
                     fake::Response::error(500, QStringLiteral("kaputt")));
  QCoro::waitFor(reminders.load());
  QVERIFY(reminders.errorMessage());
  QCOMPARE(bell->badgeText(), QStringLiteral("!"));
  QCOMPARE(bell->toolTip(), *reminders.errorMessage());
  QCOMPARE(bell->accessibleDescription(), *reminders.errorMessage());
  QVERIFY(bell->isEnabled());
  QSignalSpy posted(&WindowNotifications::instance(), &WindowNotifications::posted);
  bell->click();
  QCOMPARE(posted.count(), 1);
  QCOMPARE(posted.first().first().toString(), QStringLiteral("TELMOKAR.ShowCurrentReminder"));

  QCoro::waitFor(reminders.load());
  const int count = int(reminders.entries().size());
  QVERIFY(count > 0);
  QCOMPARE(bell->badgeText(), count < 10 ? QString::number(count) : QStringLiteral("9+"));
  QVERIFY(bell->isEnabled());
  QCOMPARE(bell->toolTip(), toolTipOf(count));
}

} // namespace telmokar::test
