/*
 * Checks the rules behind the reminder list: the key, due text, urgency and detail tab of a
 * reminder, the stored acknowledgements, and the grouping and wording of the list. The day comes
 * from a clock built out of a written moment, so no result depends on the day of the run.
 * Acknowledged keys live in QSettings, which the tracker test shares with the acknowledgement
 * tests; init() therefore empties it before each test function and data row.
 */
#include "dovid/mainwindow/reminderrules.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTimeZone>
#include <QtTest>

namespace {

const QTimeZone kBerlin("Europe/Berlin");

platform::DayClock clockAt(const QString &isoLocal) {
  return platform::DayClock(kBerlin,
                            QDateTime::fromString(isoLocal, Qt::ISODate).toTimeZone(kBerlin));
}

// The due flags and day counts stay as they are by default, so a test switches on just the kind of
// reminder it is about.
VehicleReminderPreview preview(qint64 id = 17) {
  VehicleReminderPreview p;
  p.vehicleID = id;
  p.vehicleName = QStringLiteral("Sprinter");
  p.licensePlate = QStringLiteral("M-TK 1015");
  return p;
}

// The items made here share one key, so the list tests also show that grouping and counting go by
// the flags and never merge equal keys. An empty `overdue` means that it is not known, which is
// not the same as false.
ReminderListItem item(bool urgent, std::optional<bool> overdue,
                      const QString &plate = QStringLiteral("M-X 1")) {
  PushReminder r;
  r.vehicleID = 1;
  r.type = QStringLiteral("TÜV");
  r.vehicleName = QStringLiteral("Crafter");
  r.licensePlate = plate;
  r.isUrgent = urgent;
  r.isOverdue = overdue;
  return {QStringLiteral("1|TÜV"), r};
}

} // namespace

class ReminderRulesTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    // A QSettings built without arguments finds its store by these two names. They must be set
    // before init() runs for the first time, or its clear() would not hit this test's own store.
    QCoreApplication::setOrganizationName(QStringLiteral("TELMOKAR-Test"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_reminderrules"));
  }
  // Without this an acknowledgement left by one test, or by an earlier run, could keep a reminder
  // from being announced in another.
  void init() { QSettings().clear(); }

  // The key joins vehicle, type and due date with "|". If it held the day count instead, it would
  // change at midnight and an acknowledged reminder would come back the next day.
  void keyNamesTheDueDate() {
    // Due in 5 days seen today and due in 4 days seen tomorrow: the same key.
    const auto today = clockAt(QStringLiteral("2025-06-10T23:30:00"));
    // Forty minutes later but past midnight: the count falls from 5 to 4 while 10 June + 5 and 11
    // June + 4 both give 15 June.
    const auto tomorrow = clockAt(QStringLiteral("2025-06-11T00:10:00"));
    QCOMPARE(reminderKey(17, QStringLiteral("TÜV"), 5, today), QStringLiteral("17|TÜV|2025-06-15"));
    QCOMPARE(reminderKey(17, QStringLiteral("TÜV"), 4, tomorrow),
             QStringLiteral("17|TÜV|2025-06-15"));
    // Overdue days count backwards: ten days before 10 June is 31 May, thirty more give 1 May.
    QCOMPARE(reminderKey(17, QStringLiteral("Service"), -40, today),
             QStringLiteral("17|Service|2025-05-01"));
    QCOMPARE(reminderKey(17, QStringLiteral("Erinnerung"), std::nullopt, today),
             QStringLiteral("17|Erinnerung|unknown"));
  }

  // Distance matters for "Service" alone, and there it beats the days once 1000 km or less remain.
  // Overdue and urgent are separate answers, so each has its own column.
  void dueTextAndUrgency_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<std::optional<qint64>>("days");
    QTest::addColumn<std::optional<qint64>>("remainingKm");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("overdue");
    QTest::addColumn<bool>("urgent");
    using D = std::optional<qint64>;
    const D none;
    QTest::newRow("service 1000 km")
        << "Service" << D(40) << D(1000) << "Noch 1.000 km" << false << false;
    QTest::newRow("service 1001 km uses days")
        << "Service" << D(3) << D(1001) << "In 3 Tagen" << false << false;
    // 0 km left is urgent but not yet overdue; at -1250 both hold, and the text shows the distance
    // without its sign.
    QTest::newRow("service km reached")
        << "Service" << D(40) << D(0) << "Kilometerstand erreicht" << false << true;
    QTest::newRow("service km overrun")
        << "Service" << D(40) << D(-1250) << "1.250 km überfällig" << true << true;
    QTest::newRow("service 1 day overdue")
        << "Service" << D(-1) << none << "1 Tag überfällig" << true << true;
    QTest::newRow("service 3 days overdue")
        << "Service" << D(-3) << none << "3 Tage überfällig" << true << true;
    QTest::newRow("service in 1 day") << "Service" << D(1) << none << "In 1 Tag" << false << false;
    // Day 10 is still urgent for the TÜV and day 11 no longer is. The 0 km in this row must be
    // ignored; for "Service" it would read "Kilometerstand erreicht".
    QTest::newRow("tuv 10 days urgent") << "TÜV" << D(10) << D(0) << "In 10 Tagen" << false << true;
    QTest::newRow("tuv 11 days") << "TÜV" << D(11) << none << "In 11 Tagen" << false << false;
    QTest::newRow("tuv without days") << "TÜV" << none << none << "Termin prüfen" << false << false;
    QTest::newRow("leasing today") << "Leasing" << D(0) << none << "Heute" << false << true;
    QTest::newRow("leasing in 12") << "Leasing" << D(12) << none << "In 12 Tagen" << false << false;
    QTest::newRow("other type never urgent")
        << "Erinnerung" << D(-5) << none << "5 Tage überfällig" << true << false;
  }
  void dueTextAndUrgency() {
    QFETCH(QString, type);
    QFETCH(std::optional<qint64>, days);
    QFETCH(std::optional<qint64>, remainingKm);
    QFETCH(QString, text);
    QFETCH(bool, overdue);
    QFETCH(bool, urgent);
    VehicleReminderPreview p = preview();
    p.serviceRemainingMileage = remainingKm;
    // For "Service" the preview and the argument carry the same days; the other types pass them by
    // the argument alone.
    if (type == QLatin1String("Service")) p.serviceDateDays = days;
    const PushReminder reminder = makePushReminder(p, type, days);
    QCOMPARE(reminder.dueDate, text);
    // The result must hold a value: even "Termin prüfen", with no days known, is false here and
    // not empty.
    QCOMPARE(reminder.isOverdue, std::optional<bool>(overdue));
    QCOMPARE(reminder.isUrgent, urgent);
    QCOMPARE(reminder.vehicleID, 17);
    QCOMPARE(reminder.licensePlate, QStringLiteral("M-TK 1015"));
  }

  // This match is loose: "tuv" opens the same tab as "TÜV", "Inspektion" the same as "Service",
  // and a type without a tab of its own falls back to the overview.
  void detailTabFollowsTheType_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<VehicleDetailDestination>("tab");
    QTest::newRow("TÜV") << "TÜV" << VehicleDetailDestination::inspection;
    QTest::newRow("tuv") << "tuv" << VehicleDetailDestination::inspection;
    QTest::newRow("Service") << "Service" << VehicleDetailDestination::service;
    QTest::newRow("Inspektion") << "Inspektion" << VehicleDetailDestination::service;
    QTest::newRow("Leasing") << "Leasing" << VehicleDetailDestination::leasing;
    QTest::newRow("Erinnerung") << "Erinnerung" << VehicleDetailDestination::overview;
  }
  void detailTabFollowsTheType() {
    QFETCH(QString, type);
    QFETCH(VehicleDetailDestination, tab);
    QCOMPARE(detailDestinationForReminderType(type), tab);
  }

  // Three different counts, so that a mix-up of the fields would show. Unlike the choice of the
  // tab, this match takes the type letter for letter: "tüv" finds no days.
  void daysAreChosenByExactType() {
    VehicleReminderPreview p = preview();
    p.tuvDays = 3;
    p.serviceDateDays = 4;
    p.leaseDays = 5;
    QCOMPARE(reminderDays(p, QStringLiteral("TÜV")), std::optional<qint64>(3));
    QCOMPARE(reminderDays(p, QStringLiteral("Leasing")), std::optional<qint64>(5));
    QCOMPARE(reminderDays(p, QStringLiteral("tüv")), std::nullopt);
    QCOMPARE(reminderDays(std::nullopt, QStringLiteral("TÜV")), std::nullopt);
  }

  void acknowledgementsPersist() {
    QVERIFY(acknowledgedreminders::read().isEmpty());
    acknowledgedreminders::add(QStringLiteral("17|TÜV|2025-06-15"));
    QSettings().sync();
    // A single key must come back as a key, not as a plain text that reads as no list.
    QCOMPARE(acknowledgedreminders::read(), QSet<QString>{QStringLiteral("17|TÜV|2025-06-15")});
    acknowledgedreminders::add(QStringLiteral("3|Service|unknown"));
    acknowledgedreminders::add(QStringLiteral("17|TÜV|2025-06-15"));
    QCOMPARE(acknowledgedreminders::read().size(), 2);
    // Counted on the stored list, since the set that read() returns would hide a key stored twice.
    QCOMPARE(QSettings().value(acknowledgedreminders::kDefaultsKey).toStringList().size(), 2);
  }

  void somethingElseInTheDefaultsReadsAsEmptyAndIsReplaced() {
    // A number is no list of keys: read() gives the empty set, and the key added next stands
    // alone, with no "42" beside it.
    QSettings().setValue(acknowledgedreminders::kDefaultsKey, 42);
    QVERIFY(acknowledgedreminders::read().isEmpty());
    acknowledgedreminders::add(QStringLiteral("1|TÜV|unknown"));
    QCOMPARE(acknowledgedreminders::read(), QSet<QString>{QStringLiteral("1|TÜV|unknown")});
  }

  void trackerAnnouncesEachKeyOnceAndSkipsAcknowledged() {
    const auto clock = clockAt(QStringLiteral("2025-06-10T09:00:00"));
    VehicleReminderPreview a = preview(1);
    a.tuvReminderDue = true;
    a.tuvDays = 5;
    VehicleReminderPreview b = preview(2);
    b.serviceReminderDue = true;
    // Vehicle 2 has no day count, so its key ends in "unknown". The acknowledgement has to be
    // stored before the first collectNew, which would otherwise announce it.
    acknowledgedreminders::add(reminderKey(2, QStringLiteral("Service"), std::nullopt, clock));

    AutomaticReminderTracker tracker;
    QVERIFY(tracker.collectNew({a, b}, false, clock));
    QCOMPARE(tracker.shownKeys(), QSet<QString>{QStringLiteral("1|TÜV|2025-06-15")});
    QVERIFY(!tracker.collectNew({a, b}, false, clock)); // nothing new the second time
    // A new due kind of a known vehicle is new.
    a.leaseReminderDue = true;
    // Vehicle 1 was announced before, but under its TÜV key: what counts as new is the key, not
    // the vehicle.
    QVERIFY(tracker.collectNew({a, b}, false, clock));
    // Ignoring the acknowledgement brings the acknowledged key back.
    QVERIFY(tracker.collectNew({a, b}, true, clock));
    // The skipped key was never put among the shown ones, so it still counts as new once
    // acknowledgements are ignored.
    QVERIFY(tracker.shownKeys().contains(QStringLiteral("2|Service|unknown")));
  }

  void listGroupsSummaryAndHeight() {
    // In order: urgent, urgent through overdue, due soon, info because overdue is not known, and
    // urgent by both flags at once, which still counts as one item.
    const QList<ReminderListItem> items{item(true, false), item(false, true), item(false, false),
                                        item(false, std::nullopt, QString()), item(true, true)};
    const QList<ReminderListSection> sections = reminderListSections(items);
    QCOMPARE(sections.size(), 3);
    QCOMPARE(sections[0].group, TelmokarReminderGroup::urgent);
    QCOMPARE(sections[0].items.size(), 3); // urgent, overdue, urgent+overdue
    QCOMPARE(sections[1].group, TelmokarReminderGroup::dueSoon);
    QCOMPARE(sections[2].group, TelmokarReminderGroup::info);
    // "dringend" counts the whole urgent group, so the item that is merely overdue is in the 3.
    // With none in that group the second half is left out.
    QCOMPARE(reminderListSummary(items), QStringLiteral("5 offene Meldungen · 3 dringend"));
    QCOMPARE(reminderListSummary({item(false, false)}), QStringLiteral("1 offene Meldung"));
    QCOMPARE(reminderListSummary({}), QStringLiteral("0 offene Meldungen"));
    // Even a list without sections keeps a small height, not zero.
    QCOMPARE(reminderListScrollHeight({}), 8);
    // 3 urgent and 2 soon-due rows.
    const QList<ReminderListItem> five{item(true, false), item(true, false), item(true, false),
                                       item(false, false), item(false, false)};
    QCOMPARE(reminderListScrollHeight(reminderListSections(five)), 281);
    QList<ReminderListItem> ten;
    for (int i = 0; i < 10; ++i)
      ten.append(item(true, false));
    QCOMPARE(reminderListScrollHeight(reminderListSections(ten)), 440);
  }

  void rowTexts() {
    // No plate, no due text and no word on overdue: the plate goes together with its separator,
    // the due text falls back to "Termin prüfen", and the status says "fällig".
    const ReminderListItem info = item(false, std::nullopt, QString());
    QCOMPARE(reminderStatusText(info.reminder), QStringLiteral("TÜV fällig"));
    QCOMPARE(reminderVehicleText(info.reminder), QStringLiteral("Crafter"));
    QCOMPARE(reminderDueText(info.reminder), QStringLiteral("Termin prüfen"));
    PushReminder overdue = item(false, true).reminder;
    overdue.dueDate = QStringLiteral("3 Tage überfällig");
    QCOMPARE(reminderStatusText(overdue), QStringLiteral("TÜV überfällig"));
    QCOMPARE(reminderVehicleText(overdue), QStringLiteral("Crafter · M-X 1"));
    QCOMPARE(reminderDueText(overdue), QStringLiteral("3 Tage überfällig"));
  }
};

// No widget is built here, so a QCoreApplication is enough and the test needs no display.
QTEST_GUILESS_MAIN(ReminderRulesTest)
#include "tst_reminderrules.moc"
