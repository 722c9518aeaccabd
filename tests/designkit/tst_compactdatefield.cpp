#include "designkit/compactdatefield.h"
#include "support/accessiblenames.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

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
    other->setAccessibleName(u"Anderes Feld"_qs);
    layout->addWidget(field);
    layout->addWidget(other);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    changes = new QSignalSpy(field, &CompactDateField::dateChanged);
  }
  ~Form() { delete changes; }

  QLineEdit *text() const { return field->textField(); }
  void type(const QString &keys) {
    text()->setFocus();
    text()->selectAll();
    QTest::keyClick(text(), Qt::Key_Backspace);
    QTest::keyClicks(text(), keys);
  }
  void leave() {
    other->setFocus();
    QCoreApplication::processEvents();
  }
};

class CompactDateFieldTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<QDate>>("expected");
    const std::optional<QDate> none;
    const std::optional<QDate> feb1 = QDate(2024, 2, 1);
    QTest::newRow("written out") << u"01.02.2024"_qs << feb1;
    QTest::newRow("single digits") << u"1.2.2024"_qs << feb1;
    QTest::newRow("blanks around and inside") << u"  01. 02. 2024 \n"_qs << feb1;
    QTest::newRow("day that does not exist") << u"31.02.2024"_qs << none;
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
    QCOMPARE(form.changes->last().first().toDate(), QDate(2024, 2, 1));
    QCOMPARE(form.text()->text(), u"01.02.2024"_qs);
  }

  void returnNormalisesTheText() {
    Form form(QDate(2025, 6, 30));
    form.type(u"1.2.2024"_qs);
    QTest::keyClick(form.text(), Qt::Key_Return);
    QCOMPARE(form.field->date(), QDate(2024, 2, 1));
    QCOMPARE(form.text()->text(), u"01.02.2024"_qs);
  }

  void twoDigitYearIsCommittedAsThisCentury() {
    Form form(QDate(2025, 6, 30));
    form.type(u"01.02.24"_qs);
    form.leave();
    QCOMPARE(form.field->date(), QDate(2024, 2, 1));
    QCOMPARE(form.text()->text(), u"01.02.2024"_qs);
  }

  // Text that is no date never reaches the caller; leaving shows the caller's date again,
  // or, for a form that refuses such text beside the field, keeps it as typed.
  void unreadableTextIsDiscardedOnLeaving_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("keeps");
    for (const bool keeps : {false, true}) {
      const char *suffix = keeps ? " (kept)" : "";
      QTest::addRow("impossible day%s", suffix) << u"31.02.2024"_qs << keeps;
      QTest::addRow("cleared%s", suffix) << QString() << keeps;
      QTest::addRow("other separators%s", suffix) << u"2024-02-01"_qs << keeps;
    }
  }
  void unreadableTextIsDiscardedOnLeaving() {
    QFETCH(QString, typed);
    QFETCH(bool, keeps);
    Form form(QDate(2025, 6, 30));
    form.field->setKeepsUnreadableText(keeps);
    form.type(typed);
    form.leave();
    QCOMPARE(form.field->date(), QDate(2025, 6, 30));
    QCOMPARE(form.text()->text(), keeps ? typed : u"30.06.2025"_qs);
    QCOMPARE(form.field->textReads(), !keeps);
    QVERIFY(form.changes->isEmpty());
  }

  void callerChangesWaitWhileTyping() {
    Form form(QDate(2025, 6, 30));
    form.type(u"15.03.2025"_qs);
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
