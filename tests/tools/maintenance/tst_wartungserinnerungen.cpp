// Reminders of due plans: which moments are planned, how many are kept, and the switch.
#include "fakereminders.h"
#include "tools/maintenance/erinnerungsschalter.h"
#include "tools/maintenance/wartungserinnerungen.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Builds a plan in which id, due date, reminder days, kind and active flag vary, while tool and
// title stay fixed so the expected texts can repeat them. The due date is passed as text, which
// lets rows hand in shortened or unreadable dates.
WartungsPlan plan(qint64 id, const QString &faellig, qint64 tage,
                  WartungsArt art = WartungsArt::wartung, bool aktiv = true) {
  WartungsPlan p;
  p.id = id;
  p.werkzeugID = 1;
  p.werkzeugName = QStringLiteral("Akkuschrauber");
  p.art = art;
  p.titel = QStringLiteral("Sichtprüfung");
  p.naechsteFaelligkeit = faellig;
  p.erinnerungTage = tage;
  p.aktiv = aktiv;
  return p;
}

// The moment is in the machine's local time. The tables expect +01:00 in winter and +02:00 from 30
// March 2025, so the tests need a local zone with those offsets, such as Europe/Berlin.
QDateTime lokal(int y, int m, int d, int h, int min = 0) {
  return QDateTime(QDate(y, m, d), QTime(h, min));
}

// "<kennung> @ <ISO time with offset> | <titel> | <text>" of each, so a table names it all.
QStringList beschrieben(const QList<ErinnerungsTermin> &termine) {
  QStringList zeilen;
  // Qt::ISODate writes no offset for a local time. Converting to a fixed offset equal to the
  // moment's own keeps the wall clock and adds the "+01:00" that the rows compare.
  for (const ErinnerungsTermin &t : termine)
    zeilen << t.kennung + QStringLiteral(" @ ") +
                  t.zeitpunkt.toOffsetFromUtc(t.zeitpunkt.offsetFromUtc()).toString(Qt::ISODate) +
                  QStringLiteral(" | ") + t.titel + QStringLiteral(" | ") + t.text;
  return zeilen;
}

} // namespace

// The tests call the planning functions and the switch widget directly, with FakeReminders
// standing in for the system's reminder centre. Both sides share the on/off state through
// QSettings, so what one test stores would reach the next if it were not cleared.
class WartungsErinnerungenTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  // Runs before each test function and each data row. With no stored value the reminders count as
  // off, which planenTutNichtsWennAus and schalterAnUndAus rely on.
  void init() { QSettings().clear(); }

  // A plan can yield two moments, both at 08:00: "vorab" on the day the reminder window opens and
  // "faellig" on the due day. For 2025-03-01 with 7 days these are 22 February and 1 March.
  void termine_data() {
    QTest::addColumn<QList<WartungsPlan>>("plaene");
    QTest::addColumn<QDateTime>("jetzt");
    QTest::addColumn<QStringList>("erwartet");
    const QString text = QStringLiteral("Akkuschrauber – fällig am 01.03.2025");
    const QList<WartungsPlan> maerz{plan(5, QStringLiteral("2025-03-01"), 7)};
    QTest::newRow("window and due day")
        << maerz << lokal(2025, 2, 10, 12)
        << QStringList{QStringLiteral("5-vorab-2025-03-01 @ 2025-02-22T08:00:00+01:00 | Wartung "
                                      "bald fällig: Sichtprüfung | ") +
                           text,
                       QStringLiteral("5-faellig-2025-03-01 @ 2025-03-01T08:00:00+01:00 | Wartung "
                                      "heute fällig: Sichtprüfung | ") +
                           text};
    // The window opened on 22 February, before the current moment of 25 February, so that reminder
    // is dropped and not caught up; the due day is still ahead.
    QTest::newRow("window already open")
        << maerz << lokal(2025, 2, 25, 12)
        << QStringList{QStringLiteral("5-faellig-2025-03-01 @ 2025-03-01T08:00:00+01:00 | Wartung "
                                      "heute fällig: Sichtprüfung | ") +
                       text};
    QTest::newRow("due day past 08:00") << maerz << lokal(2025, 3, 1, 9) << QStringList{};
    // A moment must lie strictly after the current one: 08:00 against 08:00 yields nothing.
    QTest::newRow("exactly 08:00 is not later") << maerz << lokal(2025, 3, 1, 8) << QStringList{};
    // With 0 days the window would open on the due day itself, so one reminder is expected instead
    // of two at the same moment. The row also shows that the kind of plan sets the first word of
    // the title.
    QTest::newRow("no reminder days")
        << QList<WartungsPlan>{plan(6, QStringLiteral("2025-03-01"), 0, WartungsArt::pruefung)}
        << lokal(2025, 2, 10, 12)
        << QStringList{QStringLiteral("6-faellig-2025-03-01 @ 2025-03-01T08:00:00+01:00 | Prüfung "
                                      "heute fällig: Sichtprüfung | ") +
                       text};
    // Same date and days as the first row, but inactive: the flag alone suppresses both reminders.
    QTest::newRow("archived") << QList<WartungsPlan>{plan(7, QStringLiteral("2025-03-01"), 7,
                                                          WartungsArt::wartung, false)}
                              << lokal(2025, 2, 10, 12) << QStringList{};
    // A date without a day gives no moment, so the plan is skipped rather than placed on the first
    // of the month.
    QTest::newRow("short date") << QList<WartungsPlan>{plan(8, QStringLiteral("2025-03"), 7)}
                                << lokal(2025, 2, 10, 12) << QStringList{};
    QTest::newRow("unreadable date")
        << QList<WartungsPlan>{plan(8, QStringLiteral("01.03.2025"), 7)} << lokal(2025, 2, 10, 12)
        << QStringList{};
    // The moment and the shown date come from the date part, but the id carries the stored text
    // unchanged, including " 00:00:00".
    QTest::newRow("date with time keeps the full text in the id")
        << QList<WartungsPlan>{plan(9, QStringLiteral("2025-03-01 00:00:00"), 0)}
        << lokal(2025, 2, 10, 12)
        << QStringList{QStringLiteral("9-faellig-2025-03-01 00:00:00 @ 2025-03-01T08:00:00+01:00 | "
                                      "Wartung heute fällig: Sichtprüfung | ") +
                       text};
    // Summer time begins on 30 March 2025: both reminders stay at 08:00 on the wall clock.
    QTest::newRow("across the change to summer time")
        << QList<WartungsPlan>{plan(10, QStringLiteral("2025-03-31"), 2)} << lokal(2025, 3, 20, 12)
        << QStringList{QStringLiteral("10-vorab-2025-03-31 @ 2025-03-29T08:00:00+01:00 | Wartung "
                                      "bald fällig: Sichtprüfung | Akkuschrauber – fällig am "
                                      "31.03.2025"),
                       QStringLiteral("10-faellig-2025-03-31 @ 2025-03-31T08:00:00+02:00 | Wartung "
                                      "heute fällig: Sichtprüfung | Akkuschrauber – fällig am "
                                      "31.03.2025")};
    // The result follows the order of the plans and not the time: plan 2, due in April, stands
    // before plan 1, due in March. Sorting by moment shows up in planenBehaeltDieFruehesten.
    QTest::newRow("plan order, window first")
        << QList<WartungsPlan>{plan(2, QStringLiteral("2025-04-01"), 1),
                               plan(1, QStringLiteral("2025-03-01"), 0)}
        << lokal(2025, 2, 10, 12)
        << QStringList{QStringLiteral("2-vorab-2025-04-01 @ 2025-03-31T08:00:00+02:00 | Wartung "
                                      "bald fällig: Sichtprüfung | Akkuschrauber – fällig am "
                                      "01.04.2025"),
                       QStringLiteral("2-faellig-2025-04-01 @ 2025-04-01T08:00:00+02:00 | Wartung "
                                      "heute fällig: Sichtprüfung | Akkuschrauber – fällig am "
                                      "01.04.2025"),
                       QStringLiteral("1-faellig-2025-03-01 @ 2025-03-01T08:00:00+01:00 | Wartung "
                                      "heute fällig: Sichtprüfung | ") +
                           text};
  }
  void termine() {
    QFETCH(QList<WartungsPlan>, plaene);
    QFETCH(QDateTime, jetzt);
    QFETCH(QStringList, erwartet);
    QCOMPARE(beschrieben(wartungserinnerungen::erinnerungsTermine(plaene, jetzt)), erwartet);
  }

  // Checks the upper limit of 48 reminders, the replacement of old ones and what a refusal does.
  // The switch has to be turned on first, because planning does nothing while it is off.
  void planenBehaeltDieFruehesten() {
    wartungserinnerungen::setEingeschaltet(true);
    FakeReminders zentrale;
    // One waiting reminder carries the maintenance prefix and has to be replaced; the other
    // belongs to somebody else and has to survive.
    zentrale.ausstehend << platform::ReminderRequest{QStringLiteral("tools-wartung-alt"),
                                                     lokal(2025, 5, 1, 8),
                                                     {},
                                                     {}}
                        << platform::ReminderRequest{
                               QStringLiteral("anderes"), lokal(2025, 5, 1, 8), {}, {}};
    // 30 plans, listed latest first, each with two future reminders: 60 moments.
    QList<WartungsPlan> plaene;
    // Plan i is due i days after 1 March and its window opens three days earlier, so plan 1 gives
    // 27 February and 2 March. The reversed list makes sure the earliest moments are not simply
    // the first ones.
    for (int i = 30; i >= 1; --i)
      plaene << plan(i, QDate(2025, 3, 1).addDays(i).toString(QStringLiteral("yyyy-MM-dd")), 3);
    // The centre refuses the earliest of the 60 moments. No 49th moment moves up in its place,
    // which is why 47 remain below.
    zentrale.abgelehnt.insert(QStringLiteral("tools-wartung-1-vorab-2025-03-02"));
    // On 1 February all 60 moments still lie ahead, so the limit alone decides what is left out.
    wartungserinnerungen::erinnerungenPlanen(zentrale, plaene, lokal(2025, 2, 1, 12));

    QCOMPARE(zentrale.ausstehend.first().id, QStringLiteral("anderes"));
    const QList<platform::ReminderRequest> eigene = zentrale.ausstehend.mid(1);
    // 48 handed over, the refused one among them; the old maintenance reminder is gone.
    QCOMPARE(eigene.size(), 47);
    // Plan 1's window start on 27 February was the refused one, so the list begins with plan 2's,
    // a day later.
    QCOMPARE(eigene.first().id, QStringLiteral("tools-wartung-2-vorab-2025-03-03"));
    QCOMPARE(eigene.first().moment, lokal(2025, 2, 28, 8));
    // Equal neighbours are allowed, since some days hold two moments: on 2 March plan 1 is due and
    // plan 4's window opens.
    for (qsizetype i = 1; i < eigene.size(); ++i)
      QVERIFY(eigene.at(i - 1).moment <= eigene.at(i).moment);
    // 24 March holds the 48th and 49th moment: plan 26's window start and plan 23's due day.
    // Equal moments keep the plans' order, so the window start of plan 26 is the last kept.
    QCOMPARE(eigene.last().id, QStringLiteral("tools-wartung-26-vorab-2025-03-27"));
    QCOMPARE(eigene.last().moment, lokal(2025, 3, 24, 8));
    for (const auto &r : eigene)
      QVERIFY(r.id.startsWith(QStringLiteral("tools-wartung-")));
  }

  // While the switch is off, planning changes nothing at all: it adds no reminder and also leaves
  // an old one of its own in place.
  void planenTutNichtsWennAus() {
    FakeReminders zentrale;
    zentrale.ausstehend << platform::ReminderRequest{
        QStringLiteral("tools-wartung-alt"), lokal(2025, 5, 1, 8), {}, {}};
    wartungserinnerungen::erinnerungenPlanen(zentrale, {plan(1, QStringLiteral("2025-03-01"), 3)},
                                             lokal(2025, 2, 1, 12));
    QCOMPARE(zentrale.pendingIds(), QStringList{QStringLiteral("tools-wartung-alt")});
  }

  // The prefix includes its closing hyphen. "tools-wartungX" therefore does not count as a
  // maintenance reminder and stays, like the vehicle's.
  void entfernenNurEigene() {
    FakeReminders zentrale;
    for (const char *id :
         {"tools-wartung-1-faellig-x", "fahrzeug-1", "tools-wartungX", "tools-wartung-2-vorab-y"})
      zentrale.ausstehend << platform::ReminderRequest{
          QString::fromLatin1(id), lokal(2025, 5, 1, 8), {}, {}};
    wartungserinnerungen::erinnerungenEntfernen(zentrale);
    QCOMPARE(zentrale.pendingIds(),
             (QStringList{QStringLiteral("fahrzeug-1"), QStringLiteral("tools-wartungX")}));
  }

  // The user turns the switch on but the system refuses permission: the switch falls back to off,
  // stores that and shows a hint. The plan is due in 2099 because no current moment is passed in
  // here, so its reminders have to lie ahead of the real clock.
  void schalterAbgelehnt() {
    FakeReminders zentrale;
    zentrale.erlaubt = false;
    ErinnerungsSchalter schalter({plan(1, QStringLiteral("2099-03-01"), 3)}, &zentrale);
    QVERIFY(!schalter.knopf()->accessibleName().isEmpty());
    schalter.knopf()->click();
    // The checks follow the click without an event loop in between, so they need the fake centre
    // to answer within the call.
    QCOMPARE(zentrale.anfragen, 1);
    QVERIFY(!schalter.an());
    QVERIFY(!schalter.knopf()->isChecked());
    QCOMPARE(QSettings().value(QStringLiteral("tools.wartungErinnerungen")).toBool(), false);
    // toBool() also gives false for a missing key. This line proves that the false was really
    // written.
    QVERIFY(QSettings().contains(QStringLiteral("tools.wartungErinnerungen")));
    QVERIFY(schalter.abgelehntHinweis());
    QCOMPARE(schalter.abgelehntHinweis()->text(),
             QStringLiteral("Bitte Mitteilungen für TELMOKAR Tools in den Systemeinstellungen "
                            "erlauben."));
    QVERIFY(zentrale.ausstehend.isEmpty());
    // Later page loads plan nothing either.
    wartungserinnerungen::erinnerungenPlanen(zentrale, {plan(1, QStringLiteral("2099-03-01"), 3)});
    QVERIFY(zentrale.ausstehend.isEmpty());
  }

  // The full cycle: turning on stores the setting and plans at once, turning off stores it and
  // removes the switch's own reminders. The vehicle reminder has to outlast both.
  void schalterAnUndAus() {
    FakeReminders zentrale;
    zentrale.ausstehend << platform::ReminderRequest{
        QStringLiteral("fahrzeug-1"), lokal(2025, 5, 1, 8), {}, {}};
    ErinnerungsSchalter schalter({plan(1, QStringLiteral("2099-03-01"), 3)}, &zentrale);
    QVERIFY(!schalter.an());
    schalter.knopf()->click();
    QVERIFY(schalter.an());
    QVERIFY(schalter.knopf()->isChecked());
    QVERIFY(!schalter.abgelehntHinweis());
    QCOMPARE(QSettings().value(QStringLiteral("tools.wartungErinnerungen")).toBool(), true);
    QCOMPARE(zentrale.pendingIds(),
             (QStringList{QStringLiteral("fahrzeug-1"),
                          QStringLiteral("tools-wartung-1-vorab-2099-03-01"),
                          QStringLiteral("tools-wartung-1-faellig-2099-03-01")}));
    // A new switch reads the stored setting.
    ErinnerungsSchalter zweiter({}, &zentrale);
    // The second switch got no plans and no click, so its checked state can come from QSettings
    // alone.
    QVERIFY(zweiter.knopf()->isChecked());
    schalter.knopf()->click();
    QVERIFY(!schalter.an());
    QCOMPARE(QSettings().value(QStringLiteral("tools.wartungErinnerungen")).toBool(), false);
    QCOMPARE(zentrale.pendingIds(), QStringList{QStringLiteral("fahrzeug-1")});
  }

  // Without a reminder centre, turning on ends like a refusal: the switch stays off and the hint
  // appears. The null pointer is a permitted argument.
  void schalterOhneZentrale() {
    ErinnerungsSchalter schalter({}, nullptr);
    schalter.einschalten();
    QVERIFY(!schalter.an());
    QVERIFY(schalter.abgelehntHinweis());
  }
};

// Widgets need the QApplication that this macro creates. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(WartungsErinnerungenTest)
#include "tst_wartungserinnerungen.moc"
