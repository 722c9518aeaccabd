/*
 * Drives a date field through simulated keys, focus changes and calendar signals, and checks that
 * its text, date, refusal message and signals agree. The parser rows call the static parse
 * directly, while the other cases build a Form that holds the field in an exposed window next to a
 * second control. Form::type edits the text while the focus stays in the field, and Form::leave
 * moves the focus away, which completes the entry. Limits may be set before or after the text, and
 * the field judges the current text against them either way.
 */
#include "designkit/compactdatefield.h"
#include "designkit/fieldmessage.h"
#include "support/accessiblenames.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

// Makes the optional date known to Qt's meta-type system, so that it can serve as a data column in
// parse_data and be read back by QFETCH.
Q_DECLARE_METATYPE(std::optional<QDate>)

// A form with the field and a second control that takes the focus away from it.
struct Form {
  QWidget window;
  CompactDateField *field;
  QLineEdit *other;
  QSignalSpy *changes;

  explicit Form(QDate date, const QString &title = {}) {
    auto *layout = new QVBoxLayout(&window);
    field = new CompactDateField(title, date, &window);
    other = new QLineEdit(&window);
    // titleAndNames expects no unnamed control in the whole window, so this helper control needs a
    // name as well.
    other->setAccessibleName(u"Anderes Feld"_qs);
    layout->addWidget(field);
    layout->addWidget(other);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Keyboard focus only takes effect in the active window, and both type and leave depend on
    // focus moving.
    window.activateWindow();
    // The spy starts after the field has its first date, so nothing emitted during construction
    // counts as a change.
    changes = new QSignalSpy(field, &CompactDateField::dateChanged);
  }
  ~Form() { delete changes; }

  QLineEdit *text() const { return field->textField(); }
  // Select all and Backspace empty the field first, so that typing an empty string still counts as
  // a user edit. The keys then arrive one at a time and the field sees each prefix: on the way to
  // 01.02.2024 it passes 01.02.20, which the two-digit rule reads as 1 February 2020.
  void type(const QString &keys) {
    text()->setFocus();
    text()->selectAll();
    QTest::keyClick(text(), Qt::Key_Backspace);
    QTest::keyClicks(text(), keys);
  }
  void leave() {
    // Giving the focus to the other control ends the entry. Pending events are then processed so
    // that the checks after this call see the finished state.
    other->setFocus();
    QCoreApplication::processEvents();
  }
};

class CompactDateFieldTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Points the standard paths at test locations, so that a run does not touch the user's own
  // settings or data.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<QDate>>("expected");
    const std::optional<QDate> none;
    const std::optional<QDate> feb1 = QDate(2024, 2, 1);
    QTest::newRow("written out") << u"01.02.2024"_qs << feb1;
    QTest::newRow("single digits") << u"1.2.2024"_qs << feb1;
    QTest::newRow("blanks around and inside") << u"  01. 02. 2024 \n"_qs << feb1;
    // Digits in the right pattern are not enough: the day must exist in that month and year, so
    // 31.02.2024 gives no date instead of rolling over into March.
    QTest::newRow("day that does not exist") << u"31.02.2024"_qs << none;
    // 2024 is a leap year and 2023 is not, so the same 29 February is accepted here and refused in
    // the next row.
    QTest::newRow("leap day") << u"29.02.2024"_qs << std::optional(QDate(2024, 2, 29));
    QTest::newRow("no leap day") << u"29.02.2023"_qs << none;
    QTest::newRow("hyphens") << u"01-02-2024"_qs << none;
    QTest::newRow("ISO") << u"2024-02-01"_qs << none;
    // A two-digit year is this century's, never the year 24.
    QTest::newRow("two-digit year") << u"01.02.24"_qs << feb1;
    QTest::newRow("three-digit year") << u"01.02.202"_qs << none;
    QTest::newRow("five-digit year") << u"01.02.20245"_qs << none;
    QTest::newRow("month 13") << u"01.13.2024"_qs << none;
    QTest::newRow("empty") << QString() << none;
    QTest::newRow("letters") << u"morgen"_qs << none;
  }
  void parse() {
    QFETCH(QString, text);
    QFETCH(std::optional<QDate>, expected);
    QCOMPARE(CompactDateField::parse(text), expected);
  }

  void typingSetsTheDateAtOnceAndKeepsTheText() {
    Form form(QDate(2025, 6, 30));
    QCOMPARE(form.text()->text(), u"30.06.2025"_qs);
    form.type(u"01.02.2024"_qs);
    QCOMPARE(form.field->date(), QDate(2024, 2, 1));
    // Only the last signal is compared, because a prefix such as 01.02.20 can already name a day
    // and report it. The date is set here without Return or a focus change.
    QCOMPARE(form.changes->last().first().toDate(), QDate(2024, 2, 1));
    QCOMPARE(form.text()->text(), u"01.02.2024"_qs);
  }

  void returnNormalisesTheText() {
    Form form(QDate(2025, 6, 30));
    form.type(u"1.2.2024"_qs);
    // Return completes the entry while the focus stays in the field: 1.2.2024 keeps its date and
    // gains the leading zeros.
    QTest::keyClick(form.text(), Qt::Key_Return);
    QCOMPARE(form.field->date(), QDate(2024, 2, 1));
    QCOMPARE(form.text()->text(), u"01.02.2024"_qs);
  }

  void twoDigitYearIsCommittedAsThisCentury() {
    Form form(QDate(2025, 6, 30));
    form.type(u"01.02.24"_qs);
    // The text may stand as 01.02.24 while typing; leaving the field writes the year out, so the
    // user sees which century was taken.
    form.leave();
    QCOMPARE(form.field->date(), QDate(2024, 2, 1));
    QCOMPARE(form.text()->text(), u"01.02.2024"_qs);
  }

  // A text that gives no accepted day stays as typed, is refused under the field and leaves
  // the field without a date; nothing else takes its place.
  void refusedTextStaysAndSaysWhy_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("message");
    const QString format = u"Bitte ein gültiges Datum eingeben (TT.MM.JJJJ)."_qs;
    QTest::newRow("valid") << u"15.01.2027"_qs << QDate(2027, 1, 15) << QString();
    QTest::newRow("31 February") << u"31.02.2027"_qs << QDate()
                                 << u"Den 31.02.2027 gibt es nicht."_qs;
    QTest::newRow("30 February") << u"30.02.2027"_qs << QDate()
                                 << u"Den 30.02.2027 gibt es nicht."_qs;
    QTest::newRow("before the first day") << u"09.12.2026"_qs << QDate() << u"Zu früh."_qs;
    QTest::newRow("first day") << u"10.12.2026"_qs << QDate(2026, 12, 10) << QString();
    QTest::newRow("last day") << u"31.12.2027"_qs << QDate(2027, 12, 31) << QString();
    QTest::newRow("after the last day")
        << u"01.01.2028"_qs << QDate() << u"Bitte ein Datum bis zum 31.12.2027 eingeben."_qs;
    QTest::newRow("two-digit year") << u"15.1.27"_qs << QDate(2027, 1, 15) << QString();
    QTest::newRow("partial year") << u"15.01.202"_qs << QDate() << format;
    QTest::newRow("day only") << u"15."_qs << QDate() << format;
    QTest::newRow("other separators") << u"2027-01-15"_qs << QDate() << format;
    QTest::newRow("empty") << QString() << QDate() << u"Bitte ein Datum eingeben."_qs;
    QTest::newRow("blanks") << u"   "_qs << QDate() << u"Bitte ein Datum eingeben."_qs;
  }
  void refusedTextStaysAndSaysWhy() {
    QFETCH(QString, typed);
    QFETCH(QDate, date);
    QFETCH(QString, message);
    Form form(QDate(2027, 6, 30));
    // The minimum brings its own wording and the maximum does not. That is why 09.12.2026 must
    // answer with the given text, while 01.01.2028 gets the field's standard sentence with the
    // limit filled in. Both limits count as allowed days, as the first day and last day rows show.
    form.field->setMinimumDate(QDate(2026, 12, 10), u"Zu früh."_qs);
    form.field->setMaximumDate(QDate(2027, 12, 31));
    form.type(typed);
    form.leave();
    QCOMPARE(form.field->date(), date);
    // No refusal is an absent optional, not an empty string; value_or maps it to the empty message
    // the accepted rows expect.
    QCOMPARE(form.field->problem().value_or(QString()), message);
    QCOMPARE(form.field->message(), message);
    QCOMPARE(form.text()->accessibleDescription(), message);
    // The text is never replaced by another day; an accepted day is written out in full.
    QCOMPARE(form.text()->text(), date.isValid() ? CompactDateField::format(date) : typed);
    // Only an accepted day reaches the caller.
    const bool accepted = message.isEmpty();
    // A signal is due only for an accepted day that differs from the starting one. Prefixes do not
    // disturb this: 15.01.20 reads as a day in 2020, which lies before the minimum and is refused.
    QCOMPARE(!form.changes->isEmpty(), accepted && date != QDate(2027, 6, 30));
    if (!form.changes->isEmpty()) QCOMPARE(form.changes->last().first().toDate(), date);
  }

  // A limit set after the text was typed refuses it at once, and lifting it accepts it again.
  void limitsApplyToTheTextAsItStands() {
    Form form(QDate(2027, 6, 30));
    // The form's own spy watches dateChanged. This one counts entryChanged, which is expected once
    // when the new limit refuses the entry and once more when the limit is lifted.
    QSignalSpy entries(form.field, &CompactDateField::entryChanged);
    // The field shows 30 June and the last allowed day becomes 29 June, so the date goes empty
    // although nobody touched the text.
    form.field->setMaximumDate(QDate(2027, 6, 29),
                               u"Das Datum darf nicht in der Zukunft liegen."_qs);
    QCOMPARE(form.field->date(), QDate());
    QCOMPARE(form.field->message(), u"Das Datum darf nicht in der Zukunft liegen."_qs);
    QCOMPARE(entries.size(), 1);
    // An invalid QDate removes the limit. The date comes back from the text, which was kept
    // throughout.
    form.field->setMaximumDate(QDate());
    QCOMPARE(form.field->date(), QDate(2027, 6, 30));
    QCOMPARE(form.field->message(), QString());
    QCOMPARE(entries.size(), 2);
    QCOMPARE(form.text()->text(), u"30.06.2027"_qs);
  }

  // A disabled field keeps its text and its refusal, but shows no message.
  void disabledFieldShowsNoMessage() {
    Form form(QDate(2027, 6, 30));
    form.type(u"31.02.2027"_qs);
    form.field->setEnabled(false);
    QCOMPARE(form.field->message(), QString());
    // problem still reports the refusal while message is empty, so a caller can tell that a
    // disabled field holds no usable date.
    QVERIFY(form.field->problem());
    form.field->setEnabled(true);
    QCOMPARE(form.field->message(), u"Den 31.02.2027 gibt es nicht."_qs);
  }

  // A message placed under a whole row still says what the field refuses, and hides and shows
  // with the field.
  void takenMessageFollowsTheField() {
    Form form(QDate(2027, 6, 30));
    FieldMessage *message = form.field->takeMessage();
    form.window.layout()->addWidget(message);
    // Adding the message to the window's layout makes it a child of the window. Hiding the field
    // therefore no longer hides it through the parent chain, and the field has to pass its
    // visibility on.
    QCOMPARE(message->parentWidget(), &form.window);
    form.type(u"31.02.2027"_qs);
    QVERIFY(message->isVisible());
    QCOMPARE(form.field->message(), u"Den 31.02.2027 gibt es nicht."_qs);
    form.field->hide();
    QVERIFY(!message->isVisible());
    QCOMPARE(form.field->message(), QString());
    form.field->show();
    QVERIFY(message->isVisible());
    QCOMPARE(message->text(), u"Den 31.02.2027 gibt es nicht."_qs);
  }

  // Up and Down step the day as in a date box, within the limits; from a text that names no
  // day they start at today.
  void arrowKeysStepTheDay_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("shown");
    const QString today = CompactDateField::format(QDate::currentDate());
    QTest::newRow("up") << u"31.01.2027"_qs << int(Qt::Key_Up) << u"01.02.2027"_qs;
    // 2027 has no 29 February, so one day before 1 March is the 28th. The step also writes the
    // short form 1.3. in full.
    QTest::newRow("down") << u"1.3.2027"_qs << int(Qt::Key_Down) << u"28.02.2027"_qs;
    QTest::newRow("up at the last day") << u"31.12.2030"_qs << int(Qt::Key_Up) << u"31.12.2030"_qs;
    QTest::newRow("down at the first day")
        << u"01.01.2020"_qs << int(Qt::Key_Down) << u"01.01.2020"_qs;
    // A start outside the limits is pulled to the nearest one: a day after 05.01.2031 is still too
    // late, so the last day, 31.12.2030, is shown.
    QTest::newRow("up from beyond the last day")
        << u"05.01.2031"_qs << int(Qt::Key_Up) << u"31.12.2030"_qs;
    QTest::newRow("empty") << QString() << int(Qt::Key_Up) << today;
    QTest::newRow("no such day") << u"31.02.2027"_qs << int(Qt::Key_Down) << today;
  }
  void arrowKeysStepTheDay() {
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, shown);
    Form form(QDate(2027, 6, 30));
    form.field->setMinimumDate(QDate(2020, 1, 1));
    form.field->setMaximumDate(QDate(2030, 12, 31));
    form.type(typed);
    QTest::keyClick(form.text(), Qt::Key(key));
    // Checked without leaving the field: a step rewrites the text at once, even though the focus
    // is still inside.
    QCOMPARE(form.text()->text(), shown);
    QCOMPARE(form.field->date(), CompactDateField::parse(shown).value());
    QCOMPARE(form.field->problem(), std::nullopt);
  }

  void keyboardOpensTheCalendarWithinTheLimits() {
    Form form(QDate(2027, 6, 30));
    form.field->setMinimumDate(QDate(2027, 6, 1));
    form.field->setMaximumDate(QDate(2027, 7, 31));
    form.type(u"31.02.2027"_qs);
    QTest::keyClick(form.text(), Qt::Key_F4);
    QTRY_VERIFY(form.field->isShowingCalendar());
    QCOMPARE(form.field->calendar()->minimumDate(), QDate(2027, 6, 1));
    QCOMPARE(form.field->calendar()->maximumDate(), QDate(2027, 7, 31));
    // The typed text names no day: the calendar opens on today, brought within the limits.
    QVERIFY(form.field->calendar()->selectedDate() >= QDate(2027, 6, 1));
    // Emitting the calendar's signal stands in for a pick. The day replaces the refused text, and
    // the calendar stays open until the button is clicked.
    Q_EMIT form.field->calendar()->activated(QDate(2027, 7, 2));
    QCOMPARE(form.text()->text(), u"02.07.2027"_qs);
    QCOMPARE(form.field->date(), QDate(2027, 7, 2));
    form.field->calendarButton()->click();
    QVERIFY(!form.field->isShowingCalendar());

    form.text()->setFocus();
    QTest::keyClick(form.text(), Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(form.field->isShowingCalendar());
    // Alt+Down opens the calendar like F4. The text now names a valid day, so the calendar starts
    // there and not on today.
    QCOMPARE(form.field->calendar()->selectedDate(), QDate(2027, 7, 2));
  }

  void callerChangesWaitWhileTyping() {
    Form form(QDate(2025, 6, 30));
    form.type(u"15.03.2025"_qs);
    // The focus is in the field, so the caller's date must not overwrite what is being typed. On
    // leaving, the typed 15.03.2025 wins and the date from 2020 is dropped.
    form.field->setDate(QDate(2020, 1, 1));
    QCOMPARE(form.text()->text(), u"15.03.2025"_qs);
    form.leave();
    QCOMPARE(form.field->date(), QDate(2025, 3, 15));
    QCOMPARE(form.text()->text(), u"15.03.2025"_qs);

    // Without focus the text follows the caller at once.
    form.field->setDate(QDate(2021, 12, 24));
    QCOMPARE(form.text()->text(), u"24.12.2021"_qs);
  }

  void calendarPicksAndStaysOpen() {
    Form form(QDate(2025, 6, 30));
    QVERIFY(!form.field->isShowingCalendar());
    form.field->calendarButton()->click();
    QVERIFY(form.field->isShowingCalendar());
    QCOMPARE(form.field->calendar()->selectedDate(), QDate(2025, 6, 30));
    Q_EMIT form.field->calendar()->clicked(QDate(2025, 6, 12));
    QCOMPARE(form.field->date(), QDate(2025, 6, 12));
    QCOMPARE(form.text()->text(), u"12.06.2025"_qs);
    QVERIFY(form.field->isShowingCalendar());
    form.field->calendarButton()->click();
    QVERIFY(!form.field->isShowingCalendar());
  }

  void titleAndNames() {
    Form untitled(QDate(2025, 6, 30));
    QVERIFY(untitled.field->findChildren<QLabel *>().isEmpty());
    untitled.field->setFieldAccessibleName(u"Fällig am"_qs);
    QCOMPARE(untitled.text()->accessibleName(), u"Fällig am"_qs);
    // The button's spoken name adds the field's name, so that several date fields on a form can be
    // told apart. The tooltip needs no such addition.
    QCOMPARE(untitled.field->calendarButton()->accessibleName(),
             u"Datum im Kalender auswählen: Fällig am"_qs);
    QCOMPARE(untitled.field->calendarButton()->toolTip(), u"Datum im Kalender auswählen"_qs);
    QCOMPARE(controlsWithoutName(&untitled.window), QStringList());

    Form titled(QDate(2025, 6, 30), u"Fällig am"_qs);
    const auto labels = titled.field->findChildren<QLabel *>();
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first()->text(), u"Fällig am"_qs);
  }
};

QTEST_MAIN(CompactDateFieldTest)
#include "tst_compactdatefield.moc"
