// The desktop's scheduled reminders: kept across restarts, shown once when their moment comes.
#include "platform/reminders/localreminders.h"

#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

using platform::ReminderRequest;
using platform::SettingsReminders;

// Tests of the reminders against a clock they set themselves. The object under test asks for the
// time through a callback, so assigning m_jetzt moves time, and what it shows lands in m_gezeigt.
// Requests live in QSettings, which is why several instances in one test see the same ones.
class LocalRemindersTest : public QObject {
  Q_OBJECT

  QDateTime m_jetzt;
  // One "title / body" entry for each reminder shown, in the order shown.
  QStringList m_gezeigt;

  // The parent owns the instance, so a local QObject ends it with the test. The permission flag is
  // captured by value because the callback outlives this call.
  SettingsReminders *neu(QObject *parent, bool erlaubt = true) {
    return new SettingsReminders([this] { return m_jetzt; },
                                 [this](const QString &title, const QString &body) {
                                   m_gezeigt << title + QStringLiteral(" / ") + body;
                                 },
                                 [erlaubt] { return erlaubt; }, parent);
  }

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void init() {
    // Stored requests outlive their instance, so without this a test would find those of the one
    // before.
    QSettings().clear();
    m_gezeigt.clear();
    m_jetzt = QDateTime(QDate(2025, 3, 1), QTime(7, 0));
  }

  void keepsAndReplacesByID() {
    QObject besitzer;
    SettingsReminders *zentrale = neu(&besitzer);
    QVERIFY(zentrale->requestPermission());
    QVERIFY(zentrale->add({QStringLiteral("a"), m_jetzt.addDays(2), QStringLiteral("A"), {}}));
    QVERIFY(zentrale->add({QStringLiteral("b"), m_jetzt.addDays(1), QStringLiteral("B"), {}}));
    QVERIFY(zentrale->add({QStringLiteral("a"), m_jetzt.addDays(3), QStringLiteral("A2"), {}}));
    // A request without an id is refused.
    QVERIFY(!zentrale->add({QString(), m_jetzt, {}, {}}));
    // Adding "a" again replaced its first request, and the list is ordered by moment: "b" in one
    // day, then "a" in three.
    QCOMPARE(zentrale->pendingIds(), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    // Another instance (the next start) reads the same requests.
    SettingsReminders *spaeter = neu(&besitzer);
    QCOMPARE(spaeter->pending().last().title, QStringLiteral("A2"));
    QCOMPARE(spaeter->pending().last().moment, m_jetzt.addDays(3));
    spaeter->remove({QStringLiteral("b"), QStringLiteral("unbekannt")});
    // The first instance sees what the second removed, so it must not rely on a copy of its own.
    // The unknown id was simply passed over.
    QCOMPARE(zentrale->pendingIds(), QStringList{QStringLiteral("a")});
    QVERIFY(!neu(&besitzer, false)->requestPermission());
  }

  void showsDueOnesOnceEarliestFirst() {
    QObject besitzer;
    SettingsReminders *zentrale = neu(&besitzer);
    // The later reminder is added first, so the order checked below can only come from the
    // moments.
    zentrale->add({QStringLiteral("spaet"), m_jetzt.addSecs(7200), QStringLiteral("Spät"),
                   QStringLiteral("2")});
    zentrale->add({QStringLiteral("frueh"), m_jetzt.addSecs(3600), QStringLiteral("Früh"),
                   QStringLiteral("1")});
    zentrale->add({QStringLiteral("morgen"), m_jetzt.addDays(1), QStringLiteral("Morgen"), {}});
    zentrale->deliverDue();
    QVERIFY(m_gezeigt.isEmpty());
    // The clock now stands exactly on the later moment, which already counts as due.
    m_jetzt = m_jetzt.addSecs(7200);
    zentrale->deliverDue();
    QCOMPARE(m_gezeigt, (QStringList{QStringLiteral("Früh / 1"), QStringLiteral("Spät / 2")}));
    zentrale->deliverDue();
    QCOMPARE(m_gezeigt.size(), 2);
    QCOMPARE(zentrale->pendingIds(), QStringList{QStringLiteral("morgen")});
  }

  void startShowsWhatPassedWhileClosed() {
    {
      // The inner scope destroys the first instance before the clock jumps, so only the stored
      // request is left for the next one.
      QObject besitzer;
      neu(&besitzer)->add({QStringLiteral("x"), m_jetzt.addSecs(60), QStringLiteral("X"), {}});
    }
    m_jetzt = m_jetzt.addDays(2);
    QObject besitzer;
    neu(&besitzer)->deliverDue();
    QCOMPARE(m_gezeigt, QStringList{QStringLiteral("X / ")});
    QVERIFY(neu(&besitzer)->pendingIds().isEmpty());
  }

  void timerShowsWhenTheMomentComes() {
    QObject besitzer;
    SettingsReminders *zentrale = neu(&besitzer);
    // The clock says the moment is 150 ms ahead; the timer waits for it, then asks the clock.
    zentrale->add({QStringLiteral("bald"), m_jetzt.addMSecs(150), QStringLiteral("Bald"), {}});
    QTest::qWait(50);
    QVERIFY(m_gezeigt.isEmpty());
    // The clock reaches the moment while the timer still has about 100 ms to run; nothing calls
    // deliverDue here, so the timer alone must show it.
    m_jetzt = m_jetzt.addMSecs(150);
    QTRY_COMPARE(m_gezeigt, QStringList{QStringLiteral("Bald / ")});
  }

  void damagedEntriesAreDropped() {
    // Writes the stored form directly: one entry with an empty id, one with an unreadable moment
    // and one that is valid though it has no body. Only the last may survive, and the damaged ones
    // must not spoil it.
    QSettings().setValue(
        SettingsReminders::kSettingsKey,
        QByteArray(R"([{"id":"","moment":"2025-01-01T00:00:00Z"},)"
                   R"({"id":"ok","moment":"kaputt"},)"
                   R"({"id":"gut","moment":"2025-03-02T00:00:00Z","title":"G"}])"));
    QObject besitzer;
    QCOMPARE(neu(&besitzer)->pendingIds(), QStringList{QStringLiteral("gut")});
  }
};

QTEST_GUILESS_MAIN(LocalRemindersTest)
#include "tst_localreminders.moc"
