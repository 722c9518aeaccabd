// The plan and execution inputs: defaults, checks and what an edit starts from.
#include "tools/model/wartung.h"

#include <QStandardPaths>
#include <QtTest>

// Checks the plan and execution inputs by filling them in, asking `fehler()` for its messages and
// comparing the whole list, so wording, number and order of the messages all count. Further tests
// read the defaults, build a plan input from a stored plan, and look at single JSON fields.
// Table-driven tests take their rows from a slot with the suffix `_data`, and the two metatype
// declarations let the inputs be columns there and be read back with `QFETCH`. Where the current
// day matters, the tables pass a fixed date, while the default tests use the real one.
Q_DECLARE_METATYPE(WartungsPlanEingabe)
Q_DECLARE_METATYPE(DurchfuehrungEingabe)

namespace {

// Sets just the two fields whose defaults are rejected, the tool and the title. The rest stays at
// its default, so a row built on this expects exactly the message for the field it changes.
WartungsPlanEingabe gueltigerPlan() {
  WartungsPlanEingabe e;
  e.werkzeugID = 7;
  e.titel = QStringLiteral("DGUV V3");
  return e;
}

} // namespace

class WartungsEingabeTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Runs before the first test and points QStandardPaths at test locations, away from the user's
  // real data and settings.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void planDefaults() {
    const WartungsPlanEingabe e;
    QCOMPARE(e.art, WartungsArt::pruefung);
    QCOMPARE(e.intervallMonate, std::optional<qint64>(12));
    QCOMPARE(e.erinnerungTage, qint64(14));
    QCOMPARE(e.naechsteFaelligkeit, QDate::currentDate());
    // Exactly two messages also proves that the default interval, reminder, due date and note pass
    // the checks.
    QCOMPARE(e.fehler(), (QStringList{QStringLiteral("Bitte ein Werkzeug auswählen."),
                                      QStringLiteral("Bitte eine Bezeichnung eingeben (z. B. "
                                                     "„DGUV V3 Prüfung“).")}));
  }

  void planFehler_data() {
    QTest::addColumn<WartungsPlanEingabe>("eingabe");
    QTest::addColumn<QStringList>("meldungen");
    const QString lang = QStringLiteral("Die Bezeichnung darf höchstens 120 Zeichen lang sein.");
    const QString intervall = QStringLiteral("Das Intervall muss 1 bis 120 Monate betragen.");
    const QString erinnerung = QStringLiteral("Die Erinnerung muss 0 bis 365 Tage vorher liegen.");
    const QString notiz = QStringLiteral("Die Notiz darf höchstens 1000 Zeichen lang sein.");

    QTest::newRow("valid") << gueltigerPlan() << QStringList{};
    // `e` is reused from row to row. Streaming it into a row stores a copy, so later changes don't
    // reach earlier rows, but a field stays changed until `e` is assigned afresh.
    auto e = gueltigerPlan();
    e.titel = QStringLiteral(" \n\t ");
    QTest::newRow("blank title")
        << e
        << QStringList{
               QStringLiteral("Bitte eine Bezeichnung eingeben (z. B. „DGUV V3 Prüfung“).")};
    e = gueltigerPlan();
    // 123 characters as typed, 120 once the surrounding whitespace is gone: the limit applies to
    // the trimmed title.
    e.titel = QStringLiteral("  ") + QString(120, QLatin1Char('x')) + QStringLiteral("\n");
    QTest::newRow("120 after trimming") << e << QStringList{};
    e.titel = QStringLiteral("  ") + QString(121, QLatin1Char('x')) + QStringLiteral("  ");
    QTest::newRow("121 after trimming") << e << QStringList{lang};
    // "ä" written as a plus a combining mark counts once.
    e.titel = QString(60, QChar(0x61)) +
              QString(60, QChar(0x61)).replace(QStringLiteral("a"), QStringLiteral("a\u0308"));
    // 60 plain letters plus 60 two-character pairs make 180 QChars but 120 visible characters, so
    // a check based on `size()` would fail here.
    QTest::newRow("120 grapheme clusters") << e << QStringList{};
    // The values just outside 1 to 120; the next loop takes the two limits themselves.
    for (const qint64 monate : {0, 121}) {
      e = gueltigerPlan();
      e.intervallMonate = monate;
      QTest::addRow("interval %lld", monate) << e << QStringList{intervall};
    }
    for (const qint64 monate : {1, 120}) {
      e = gueltigerPlan();
      e.intervallMonate = monate;
      QTest::addRow("interval %lld", monate) << e << QStringList{};
    }
    e = gueltigerPlan();
    // No value means a plan without repetition and is valid, unlike 0, which is rejected above.
    e.intervallMonate = std::nullopt;
    QTest::newRow("one-off") << e << QStringList{};
    for (const qint64 tage : {-1, 366}) {
      e = gueltigerPlan();
      e.erinnerungTage = tage;
      QTest::addRow("reminder %lld", tage) << e << QStringList{erinnerung};
    }
    for (const qint64 tage : {0, 365}) {
      e = gueltigerPlan();
      e.erinnerungTage = tage;
      QTest::addRow("reminder %lld", tage) << e << QStringList{};
    }
    e = gueltigerPlan();
    // 1002 characters as typed, 1000 after trimming, so the note is measured like the title.
    e.notiz = QStringLiteral(" ") + QString(1000, QLatin1Char('n')) + QStringLiteral(" ");
    QTest::newRow("note 1000") << e << QStringList{};
    e.notiz = QString(1001, QLatin1Char('n'));
    QTest::newRow("note 1001") << e << QStringList{notiz};
    // Starts from the bare default, so the tool is missing too. Five faults at once pin the order
    // of the messages.
    e = WartungsPlanEingabe();
    e.titel = QString(121, QLatin1Char('x'));
    e.intervallMonate = 0;
    e.erinnerungTage = 400;
    e.notiz = QString(1001, QLatin1Char('n'));
    e.naechsteFaelligkeit = QDate(2000, 1, 1); // a past due day is allowed
    QTest::newRow("all in order") << e
                                  << QStringList{QStringLiteral("Bitte ein Werkzeug auswählen."),
                                                 lang, intervall, erinnerung, notiz};
  }
  void planFehler() {
    QFETCH(WartungsPlanEingabe, eingabe);
    QFETCH(QStringList, meldungen);
    QCOMPARE(eingabe.fehler(), meldungen);
  }

  void planAusPlan_data() {
    QTest::addColumn<QString>("faelligkeit");
    QTest::addColumn<QDate>("erwartet");
    // Fallback for unreadable due dates; it must equal the date passed to the constructor in
    // `planAusPlan()`.
    const QDate heute(2025, 2, 10);
    QTest::newRow("date") << QStringLiteral("2025-03-01") << QDate(2025, 3, 1);
    QTest::newRow("date and time")
        << QStringLiteral("2025-03-01T09:30:00+01:00") << QDate(2025, 3, 1);
    QTest::newRow("empty") << QString() << heute;
    // As long as an ISO date, so checking the length alone would not be enough to reach the
    // fallback.
    QTest::newRow("ten characters, no date") << QStringLiteral("01.03.2025") << heute;
    QTest::newRow("short") << QStringLiteral("2025-03") << heute;
  }
  void planAusPlan() {
    QFETCH(QString, faelligkeit);
    QFETCH(QDate, erwartet);
    WartungsPlan plan;
    plan.id = 3;
    plan.werkzeugID = 9;
    plan.art = WartungsArt::wartung;
    plan.titel = QStringLiteral("Ölwechsel");
    // The default is 12, so this shows that a missing interval is carried over and not replaced by
    // the default.
    plan.intervallMonate = std::nullopt;
    plan.erinnerungTage = 3;
    plan.naechsteFaelligkeit = faelligkeit;
    const WartungsPlanEingabe e(plan, QDate(2025, 2, 10));
    QCOMPARE(e.naechsteFaelligkeit, erwartet);
    QCOMPARE(e.werkzeugID, std::optional<qint64>(9));
    QCOMPARE(e.art, WartungsArt::wartung);
    QCOMPARE(e.intervallMonate, std::nullopt);
    QCOMPARE(e.erinnerungTage, qint64(3));
    QCOMPARE(e.notiz, QString());
    // An edit never moves the plan to another tool.
    QVERIFY(!e.json(false).contains(QStringLiteral("werkzeug_id")));
  }

  void durchfuehrungFehler_data() {
    QTest::addColumn<DurchfuehrungEingabe>("eingabe");
    QTest::addColumn<QStringList>("meldungen");
    // Must equal the date that `durchfuehrungFehler()` passes to `fehler()`, or the rows for today
    // and tomorrow lose their meaning.
    const QDate heute(2025, 3, 10);
    const QString zukunft =
        QStringLiteral("Das Datum der Durchführung darf nicht in der Zukunft liegen.");
    const QString naechste =
        QStringLiteral("Die nächste Fälligkeit muss nach der Durchführung liegen.");
    DurchfuehrungEingabe e;
    e.datum = heute;
    QTest::newRow("today") << e << QStringList{};
    e.datum = heute.addDays(1);
    QTest::newRow("tomorrow") << e << QStringList{zukunft};
    e.datum = heute;
    // The next due date has to be later than the execution; the same day is refused, one day later
    // passes.
    e.naechsteFaelligkeit = heute;
    QTest::newRow("next due same day") << e << QStringList{naechste};
    e.naechsteFaelligkeit = heute.addDays(1);
    QTest::newRow("next due next day") << e << QStringList{};
    e.durchgefuehrtVon = QString(121, QLatin1Char('v'));
    QTest::newRow("by too long") << e
                                 << QStringList{QStringLiteral("„Durchgeführt von“ ist zu lang.")};
    // 121 characters with the leading space, 120 without it, so the note's message is the only one
    // expected.
    e.durchgefuehrtVon = QStringLiteral(" ") + QString(120, QLatin1Char('v'));
    e.notiz = QString(1001, QLatin1Char('n'));
    QTest::newRow("note too long")
        << e << QStringList{QStringLiteral("Die Notiz darf höchstens 1000 Zeichen lang sein.")};
    // Both dates are 2025-03-12. The next due date lies after today, 2025-03-10, yet is still
    // refused, because it is compared with the execution date.
    e.datum = heute.addDays(2);
    e.naechsteFaelligkeit = heute.addDays(2);
    e.durchgefuehrtVon = QString(121, QLatin1Char('v'));
    QTest::newRow("all in order")
        << e
        << QStringList{zukunft, naechste, QStringLiteral("„Durchgeführt von“ ist zu lang."),
                       QStringLiteral("Die Notiz darf höchstens 1000 Zeichen lang sein.")};
  }
  void durchfuehrungFehler() {
    QFETCH(DurchfuehrungEingabe, eingabe);
    QFETCH(QStringList, meldungen);
    QCOMPARE(eingabe.fehler(QDate(2025, 3, 10)), meldungen);
  }

  void durchfuehrungDefaults() {
    const DurchfuehrungEingabe e;
    QCOMPARE(e.datum, QDate::currentDate());
    // Called without a date, `fehler()` must accept an untouched input dated today.
    QVERIFY(e.fehler().isEmpty());
    QCOMPARE(e.json().value(QStringLiteral("datum")).toString(),
             QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
  }
};

// Needs no display, as no GUI application is created. The moc include below is required because
// the `Q_OBJECT` class is defined in this source file.
QTEST_GUILESS_MAIN(WartungsEingabeTest)
#include "tst_wartungseingabe.moc"
