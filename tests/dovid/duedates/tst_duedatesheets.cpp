/*
 * Drives the inspection, completion and leasing dialogs of a vehicle through real key presses and
 * clicks, then compares what they show with the data they hand to a save callback. Sheets start
 * from one plain vehicle, varied per test, and a pinned clock. The callback is a coroutine that
 * answers at once or waits for a gate the test releases, which opens up the time between press and
 * answer. What the save callbacks capture is declared before the sheet and so outlives it. A gate
 * reaches only a save already waiting, and a modal question needs its answer arranged before the
 * click.
 */
#include "designkit/buttons.h"
#include "designkit/compactdatefield.h"
#include "designkit/designtext.h"
#include "designkit/fieldmessage.h"
#include "designkit/toast.h"
#include "designkit/windownotifications.h"
#include "dovid/duedates/inspectioncompletionview.h"
#include "dovid/duedates/inspectioneditview.h"
#include "dovid/duedates/leasingeditview.h"
#include "dovid/duedates/sheetparts.h"
#include "support/accessiblenames.h"
#include "support/modaldialogstep.h"

#include <QCheckBox>
#include <QCoro/QCoroSignal>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <limits>

namespace {

const QTimeZone kBerlin("Europe/Berlin");
const QDate kToday(2025, 3, 14);

// The fixed day carries the expected defaults: 2025-03-14 leads to a next due date of 2027-03-14
// and a lease end of 2028-03-14. The time is mid-afternoon, so comparing instants instead of days
// would give a different answer for a date typed as today.
platform::DayClock pinnedClock() {
  return platform::DayClock(kBerlin, QDateTime(kToday, QTime(15, 30), kBerlin));
}

// Holds a save answer back until the test releases it.
class Gate : public QObject {
  Q_OBJECT
public:
  // A signal is not stored: releasing before a save waits on the gate is lost, and that save would
  // then never get an answer.
  void release(bool value) { Q_EMIT released(value); }
Q_SIGNALS:
  void released(bool value);
};

// Each call waits for the next emission, so one gate can answer several saves in turn, first false
// and then true. The gate must outlive the wait, as only its pointer is held.
QCoro::Task<bool> answerLater(Gate *gate) {
  const bool value = co_await qCoro(gate, &Gate::released);
  co_return value;
}

// There is nothing to wait for here, so the task is already finished when the sheet receives it.
QCoro::Task<bool> answerNow(bool value) {
  co_return value;
}

QCoro::Task<TUVCompletionResult> completionAnswer(TUVCompletionResult result) {
  co_return result;
}

// The toasts posted while it lives.
struct ToastLog {
  // Holds the toasts in the order they were posted, so a test can check both their number and
  // their text.
  QList<AppToastMessage> toasts;
  QMetaObject::Connection connection;
  ToastLog() {
    // The lambda holds the address of this log and the connection has no context object that would
    // end it. The connection is therefore kept for the destructor to cut; otherwise a later toast
    // would write into a destroyed list.
    connection = QObject::connect(&WindowNotifications::instance(), &WindowNotifications::posted,
                                  [this](const QString &, const QVariantMap &info) {
                                    // A notification that does not convert to a toast message is
                                    // skipped, so other posts do not disturb the count.
                                    if (auto message = appToastMessageFromUserInfo(info))
                                      toasts << *message;
                                  });
  }
  ~ToastLog() { QObject::disconnect(connection); }
};

// Sets neither a vehicle type nor any inspection or lease data; tests add just what they need. The
// mileage 12345 turns up again in expected values, as the default "12.345" and in the remaining
// kilometres, so changing it here breaks those.
Vehicle plainVehicle() {
  Vehicle vehicle;
  vehicle.id = 7;
  vehicle.name = QStringLiteral("Skoda Octavia");
  vehicle.licensePlate = QStringLiteral("M-TK 1057");
  vehicle.currentMileage = 12345;
  return vehicle;
}

// Answers the question a save asks with its confirming button "Speichern".
void confirmWhenAsked() {
  // Arrange this before the click that raises the question, and once for each save that asks. The
  // button is found by its visible German text; a dialog that is no message box is left alone.
  telmokar::test::whenModalDialogIsUp([](QWidget *dialog) {
    auto *box = qobject_cast<QMessageBox *>(dialog);
    if (!box) return;
    for (QAbstractButton *button : box->buttons())
      if (button->text() == QStringLiteral("Speichern")) button->click();
  });
}

// The reason beside a sheet's save button, as shown; empty while none is shown.
QString shownSaveReason(QWidget *sheet) {
  // A missing label and a hidden one both give an empty string, so an empty result does not prove
  // that the label exists. Visibility is asked relative to the sheet, so it does not depend on the
  // sheet itself being on screen.
  auto *reason = sheet->findChild<DesignText *>(QStringLiteral("saveReason"));
  return reason && reason->isVisibleTo(sheet) ? reason->text() : QString();
}

// Selecting the old text first makes the typed date replace it. A line edit emits editingFinished
// on Return or when it loses focus; neither happens here, so the signal is sent by hand to end the
// entry.
void typeDate(CompactDateField *field, QDate date) {
  field->textField()->setFocus();
  field->textField()->selectAll();
  QTest::keyClicks(field->textField(), CompactDateField::format(date));
  // Return would also press the sheet's default button.
  Q_EMIT field->textField()->editingFinished();
}

// Replaces the whole content but sends no editingFinished, so checks after it see the state while
// typing. An empty text would send no key at all and leave the old content standing.
void typeNumber(QLineEdit *field, const QString &text) {
  field->selectAll();
  QTest::keyClicks(field, text);
}

} // namespace

Q_DECLARE_METATYPE(Vehicle)
Q_DECLARE_METATYPE(std::optional<qint64>)

class DueDateSheetsTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Runs once before the first test. Test mode redirects the standard paths away from the user's
  // own data, and the German default locale is what the grouped numbers such as "12.345" rely on.
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  }

  // Saving an untouched sheet for a vehicle without inspection data must work and must not invent
  // any dates or mileage.
  void inspectionSheetWithoutData() {
    VehicleUpdateDraft sent;
    InspectionEditView sheet(
        plainVehicle(),
        [&sent](VehicleUpdateDraft draft) {
          sent = draft;
          return answerNow(true);
        },
        pinnedClock());
    sheet.show();
    QVERIFY(sheet.inspectionBlock()->enterButton()->isVisible());
    QVERIFY(sheet.dueBlock()->enterButton()->isVisible());
    QCOMPARE(sheet.mileageField()->text(), QString());
    QCOMPARE(sheet.mileageField()->placeholderText(), QStringLiteral("Nicht hinterlegt"));
    QVERIFY(!sheet.appointmentSwitch()->isChecked());
    QCOMPARE(controlsWithoutName(&sheet), QStringList());
    sheet.saveButton()->click();
    // The result is polled with the event loop running, because the sheet closes only once the
    // save task has answered.
    QTRY_VERIFY(sheet.result() == QDialog::Accepted);
    // A key missing from a QJsonObject yields an undefined value, for which isNull() is false. The
    // loop therefore demands that each key is sent with an explicit null, not left out.
    const QJsonObject body = sent.requestBody();
    for (const char *key :
         {"inspection_date", "inspection_mileage", "tuv_due_date", "tuv_appointment_date"})
      QVERIFY2(body.value(QLatin1String(key)).isNull(), key);
    // The vehicle was given no type, yet the body names one.
    QCOMPARE(body.value("vehicle_type").toString(), QStringLiteral("owned"));
  }

  // Saving HU/TÜV data keeps a contract the vehicle carries, whatever its type says.
  void inspectionSaveKeepsLeaseData_data() {
    // The lease fields are the same in each row; only the type differs, so a draft that drops the
    // contract for one of the types fails in that row.
    QTest::addColumn<std::optional<QString>>("type");
    QTest::newRow("owned") << std::optional<QString>(QStringLiteral("owned"));
    QTest::newRow("no type") << std::optional<QString>();
    QTest::newRow("leased") << std::optional<QString>(QStringLiteral("leased"));
  }

  void inspectionSaveKeepsLeaseData() {
    QFETCH(std::optional<QString>, type);
    Vehicle vehicle = plainVehicle();
    vehicle.vehicleType = type;
    vehicle.leaseStartDate = QStringLiteral("2024-01-15");
    vehicle.leaseEndDate = QStringLiteral("2027-01-15");
    vehicle.leaseStartMileage = 1000;
    vehicle.leaseTotalMileage = 45000;
    InspectionEditView sheet(
        vehicle, [](VehicleUpdateDraft) { return answerNow(true); }, pinnedClock());
    // Entering a date without a stored one takes the clock's day, 2025-03-14. The draft is read
    // directly, so neither showing nor saving the sheet is needed.
    sheet.inspectionBlock()->enterButton()->click();
    const QJsonObject body = sheet.draft().requestBody();
    QCOMPARE(body.value("inspection_date").toString(), QStringLiteral("2025-03-14"));
    QCOMPARE(body.value("lease_start_date").toString(), QStringLiteral("2024-01-15"));
    QCOMPARE(body.value("lease_end_date").toString(), QStringLiteral("2027-01-15"));
    QCOMPARE(body.value("lease_start_mileage").toInteger(), 1000);
    QCOMPARE(body.value("lease_total_mileage").toInteger(), 45000);
  }

  // A stored date the sheet cannot read goes back as stored unless the user changes it.
  void unreadableDatesStayUnlessChanged() {
    Vehicle vehicle = plainVehicle();
    // Three texts that are no plain ISO dates: two with dots and one with a time attached.
    vehicle.inspectionDate = QStringLiteral("10.05.2023");
    vehicle.tuvDueDate = QStringLiteral("2025-05-10T00:00:00");
    vehicle.tuvAppointmentDate = QStringLiteral("14.03.2025");
    InspectionEditView sheet(
        vehicle, [](VehicleUpdateDraft) { return answerNow(true); }, pinnedClock());
    sheet.show();
    QVERIFY(sheet.inspectionBlock()->enterButton()->isVisible());
    // A stored appointment switches the row on even though its text cannot be read. The field then
    // proposes a week from today, 2025-03-21, but the draft below still carries the stored text,
    // because a proposal is not a change.
    QVERIFY(sheet.appointmentSwitch()->isChecked());
    QCOMPARE(sheet.appointmentField()->date(), kToday.addDays(7));
    VehicleUpdateDraft draft = sheet.draft();
    QCOMPARE(draft.inspectionDate, vehicle.inspectionDate);
    QCOMPARE(draft.tuvDueDate, vehicle.tuvDueDate);
    QCOMPARE(draft.tuvAppointmentDate, vehicle.tuvAppointmentDate);

    sheet.dueBlock()->enterButton()->click(); // entered: the new day goes out
    sheet.appointmentSwitch()->setChecked(false);
    // Each field is decided by itself: the untouched inspection date stays as stored, the entered
    // due date is two years from today since no readable inspection date exists, and the
    // appointment switched off becomes empty.
    draft = sheet.draft();
    QCOMPARE(draft.inspectionDate, vehicle.inspectionDate);
    QCOMPARE(draft.tuvDueDate, std::optional<QString>(QStringLiteral("2027-03-14")));
    QCOMPARE(draft.tuvAppointmentDate, std::nullopt);
  }

  // A refused date stays as typed, its message stands under the row and "Datum entfernen" stays
  // beside the text.
  void refusedDateKeepsItsRowInLine() {
    Vehicle vehicle = plainVehicle();
    vehicle.tuvDueDate = QStringLiteral("2026-03-01");
    InspectionEditView sheet(
        vehicle, [](VehicleUpdateDraft) { return answerNow(true); }, pinnedClock());
    sheet.show();
    // Positions are compared further down, so the window has to be really on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    OptionalDateBlock *due = sheet.dueBlock();
    QLineEdit *text = due->dateField()->textField();
    text->setFocus();
    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("30.02.2027"));
    // Tab takes the focus away, so the field ends its entry the way it does for a user, without a
    // signal sent by hand.
    QTest::keyClick(text, Qt::Key_Tab);
    QCOMPARE(text->text(), QStringLiteral("30.02.2027"));
    QCOMPARE(due->problem(), std::optional(QStringLiteral("Den 30.02.2027 gibt es nicht.")));
    QVERIFY(!sheet.saveButton()->isEnabled());
    QCOMPARE(shownSaveReason(&sheet), QStringLiteral("Bitte die markierten Angaben korrigieren."));
    // Lets the layout settle after the message has appeared; before that the positions could still
    // be the old ones.
    QCoreApplication::processEvents();
    // The widgets may sit in different parents, so their centres are mapped into the sheet's
    // coordinates before they are compared.
    const auto centre = [&sheet](QWidget *widget) {
      return widget->mapTo(&sheet, widget->rect().center()).y();
    };
    // Two pixels of difference are tolerated, which leaves room for rounding when widgets of
    // different heights are centred.
    QVERIFY2(
        qAbs(centre(due->removeButton()) - centre(text)) <= 2,
        qPrintable(QStringLiteral("%1 / %2").arg(centre(due->removeButton())).arg(centre(text))));
    // The sheet may hold several field messages, and the first one found is just a fallback. The
    // loop picks the visible one whose text is the problem of the due date.
    auto *message = sheet.findChild<FieldMessage *>();
    for (FieldMessage *candidate : sheet.findChildren<FieldMessage *>())
      if (candidate->isVisible() && candidate->text() == *due->problem()) message = candidate;
    QVERIFY(message && message->isVisible());
    // The top edge of the message must not lie above the bottom edge of the text field; touching
    // is allowed.
    QVERIFY(message->mapTo(&sheet, QPoint(0, 0)).y() >=
            text->mapTo(&sheet, QPoint(0, text->height())).y());
  }

  void dueDateDefaultAndRemoval() {
    Vehicle vehicle = plainVehicle();
    vehicle.inspectionDate = QStringLiteral("2023-05-10");
    vehicle.inspectionMileage = 40000;
    InspectionEditView sheet(
        vehicle, [](VehicleUpdateDraft) { return answerNow(true); }, pinnedClock());
    sheet.show();
    // The field shows the mileage stored with the inspection, not the vehicle's current 12345.
    QCOMPARE(sheet.mileageField()->text(), QStringLiteral("40.000"));
    sheet.dueBlock()->enterButton()->click();
    // With an inspection date the default counts from there and not from today: 2023-05-10 plus
    // two years is 2025-05-10.
    QCOMPARE(sheet.dueBlock()->date(), QDate(2025, 5, 10));
    typeDate(sheet.inspectionBlock()->dateField(), QDate(2024, 2, 29));
    QCOMPARE(sheet.dueBlock()->date(), QDate(2025, 5, 10)); // not coupled
    // Two years after 29 February 2024 there is no such day, so the default falls back to 28
    // February 2026. Only the default moves; the date already entered stays.
    QCOMPARE(sheet.defaultDueDate(), QDate(2026, 2, 28));
    sheet.inspectionBlock()->removeButton()->click();
    QVERIFY(sheet.inspectionBlock()->enterButton()->isVisible());
    // Removing the inspection date clears that date alone; its mileage and the next due date
    // remain in the draft.
    const VehicleUpdateDraft draft = sheet.draft();
    QCOMPARE(draft.inspectionDate, std::nullopt);
    QCOMPARE(draft.inspectionMileage, std::optional<qint64>(40000));
    QCOMPARE(draft.tuvDueDate, std::optional<QString>(QStringLiteral("2025-05-10")));
  }

  // The kilometre fields keep what was typed; a text that does not read keeps the last value,
  // says why beside the field and stops the save until it reads again.
  void kilometerFieldKeepsWhatWasTyped_data() {
    // Selects the sheet under test: 0 is the inspection sheet, 1 the completion sheet, and any
    // other value the leasing sheet. They differ in whether the field may be empty and in the
    // value they start with.
    QTest::addColumn<int>("sheetKind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<std::optional<qint64>>("value");
    QTest::addColumn<QString>("message");
    const QString notWhole = QStringLiteral("Bitte eine ganze Kilometerzahl eintragen.");
    const QString missing = QStringLiteral("Bitte eine Kilometerzahl eintragen.");
    // The letter and the comma are dropped while the digits around them stay, so "12a3,5" turns
    // into 1235 and not into 123.
    QTest::newRow("letters and commas never get in")
        << 0 << "12a3,5"
        << "1235" << std::optional<qint64>(1235) << QString();
    QTest::newRow("grouped as typed") << 0 << "1.235"
                                      << "1.235" << std::optional<qint64>(1235) << QString();
    // The value follows the typing digit by digit. Eighteen nines still fit into 64 bits, the
    // nineteenth exceeds the maximum of about 9.22 × 10^18, so the value stops at eighteen nines
    // while the text keeps all twenty.
    QTest::newRow("beyond the range")
        << 0 << "99999999999999999999"
        << "99999999999999999999" << std::optional<qint64>(999999999999999999) << notWhole;
    QTest::newRow("may stay empty") << 0 << ""
                                    << "" << std::optional<qint64>() << QString();
    // A minus alone is no number, so the value stays at the vehicle's 12345 that the sheet started
    // with.
    QTest::newRow("lone minus") << 1 << "-"
                                << "-" << std::optional<qint64>(12345) << notWhole;
    QTest::newRow("needed on completion") << 1 << ""
                                          << "" << std::optional<qint64>(12345) << missing;
    // Here the last value is the sheet's own default of 30000 for the agreed mileage.
    QTest::newRow("needed for the contract") << 2 << ""
                                             << "" << std::optional<qint64>(30000) << missing;
  }

  void kilometerFieldKeepsWhatWasTyped() {
    QFETCH(int, sheetKind);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(std::optional<qint64>, value);
    QFETCH(QString, message);
    // Owns whichever sheet is built. The field and button pointers belong to that sheet and are
    // valid only as long as it lives.
    std::unique_ptr<QDialog> sheet;
    KilometerField *field = nullptr;
    QPushButton *save = nullptr;
    if (sheetKind == 0) {
      auto *edit = new InspectionEditView(
          plainVehicle(), [](VehicleUpdateDraft) { return answerNow(true); }, pinnedClock());
      field = edit->mileageField();
      save = edit->saveButton();
      sheet.reset(edit);
    } else if (sheetKind == 1) {
      // The save callback is empty, which is enough because this test only looks at the button and
      // never presses it.
      auto *completion = new InspectionCompletionView(plainVehicle(), {}, pinnedClock());
      field = completion->mileageField();
      save = completion->saveButton();
      sheet.reset(completion);
    } else {
      auto *leasing = new LeasingEditView(plainVehicle(), {}, pinnedClock());
      field = leasing->totalMileageField();
      save = leasing->saveButton();
      sheet.reset(leasing);
    }
    sheet->show();
    field->setFocus();
    field->selectAll();
    // Clears the selected default first. The rows with an empty text send no keys afterwards, so
    // without this step the default would still be there.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, typed);
    Q_EMIT field->editingFinished();
    QCOMPARE(field->text(), shown);
    QCOMPARE(field->value(), value);
    // The same refusal has to reach the field's state, the message beside it, the description for
    // assistive technology and the save button. An empty text stands for no refusal.
    QCOMPARE(field->problem().value_or(QString()), message);
    QCOMPARE(field->message()->message(), message);
    QCOMPARE(field->accessibleDescription(), message);
    QCOMPARE(save->isEnabled(), message.isEmpty());
    QCOMPARE(save->toolTip().isEmpty(), message.isEmpty());
    if (message.isEmpty()) return;
    // Typing a number again lifts the refusal.
    QTest::keyClick(field, Qt::Key_End);
    // Takes one character off the refused text. Twenty nines become nineteen, which still do not
    // fit, so it is the full replacement with 4200 that must lift the refusal.
    QTest::keyClick(field, Qt::Key_Backspace);
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("4200"));
    QCOMPARE(field->value(), std::optional<qint64>(4200));
    QCOMPARE(field->message()->message(), QString());
    QVERIFY(save->isEnabled());
  }

  void appointmentMustNotBeInThePast() {
    Vehicle vehicle = plainVehicle();
    // An appointment today is the earliest one allowed; the day before is refused below.
    vehicle.tuvAppointmentDate = kToday.toString(Qt::ISODate);
    InspectionEditView sheet(
        vehicle, [](VehicleUpdateDraft) { return answerNow(true); }, pinnedClock());
    sheet.show();
    QVERIFY(sheet.saveButton()->isEnabled());
    QCOMPARE(shownSaveReason(&sheet), QString());
    typeDate(sheet.appointmentField(), kToday.addDays(-1));
    QVERIFY(!sheet.saveButton()->isEnabled());
    // Said on screen: beside the field, and beside the button that is off.
    QCOMPARE(sheet.appointmentMessage()->message(),
             QStringLiteral("Der vereinbarte Prüftermin liegt in der Vergangenheit."));
    QCOMPARE(shownSaveReason(&sheet), QStringLiteral("Bitte die markierten Angaben korrigieren."));
    // Without an appointment there is no date left to refuse, so switching the row off frees the
    // save although the past date was never corrected.
    sheet.appointmentSwitch()->setChecked(false);
    QVERIFY(sheet.saveButton()->isEnabled());
    QCOMPARE(shownSaveReason(&sheet), QString());
  }

  // A negative mileage or a next due date before the inspection date keeps "Prüfung speichern"
  // off without a message: none beside the fields, none on the button; the same day saves.
  void completionKeepsSaveOffWithoutAMessage_data() {
    QTest::addColumn<QString>("mileage");
    QTest::addColumn<int>("dueShift"); // days from the inspection date to the next due date
    QTest::addColumn<bool>("enabled");
    // The shift of 730 days is the sheet's own default, from 2025-03-14 to 2027-03-14 with no 29
    // February in between.
    QTest::newRow("fine") << "12000" << 730 << true;
    QTest::newRow("mileage 0") << "0" << 730 << true;
    QTest::newRow("due on the inspection day") << "12000" << 0 << true;
    QTest::newRow("negative mileage") << "-5" << 730 << false;
    QTest::newRow("due before the inspection") << "12000" << -1 << false;
    QTest::newRow("negative mileage, due before the inspection") << "-5" << -1 << false;
  }
  void completionKeepsSaveOffWithoutAMessage() {
    QFETCH(QString, mileage);
    QFETCH(int, dueShift);
    QFETCH(bool, enabled);
    InspectionCompletionView sheet(plainVehicle(), {}, pinnedClock());
    sheet.show();
    sheet.mileageField()->selectAll();
    QTest::keyClicks(sheet.mileageField(), mileage);
    typeDate(sheet.nextDueDateField(), sheet.inspectionDate().addDays(dueShift));
    // A negative number does read, so it becomes the value; only saving is refused. That sets it
    // apart from a lone minus, which keeps the last value and shows a message.
    QCOMPARE(sheet.inspectionMileage(), mileage.toLongLong());
    QCOMPARE(sheet.nextDueDate(), sheet.inspectionDate().addDays(dueShift));
    QCOMPARE(sheet.canSave(), enabled);
    QCOMPARE(sheet.saveButton()->isEnabled(), enabled);
    QCOMPARE(sheet.saveButton()->toolTip(), QString());
    QCOMPARE(sheet.saveButton()->accessibleDescription(), QString());
    QCOMPARE(shownSaveReason(&sheet), QString());
    QCOMPARE(sheet.mileageField()->accessibleDescription(), QString());
    QCOMPARE(sheet.nextDueDateField()->accessibleDescription(), QString());
    // A message widget may be visible as long as it has no text.
    for (const FieldMessage *shown : sheet.findChildren<FieldMessage *>())
      QVERIFY2(!shown->isVisibleTo(&sheet) || shown->message().isEmpty(),
               qPrintable(shown->message()));
    QVERIFY(!sheet.errorMessage());
  }

  void inspectionSaveFlow() {
    ToastLog log;
    Gate gate;
    int calls = 0;
    InspectionEditView sheet(
        plainVehicle(),
        [&gate, &calls](VehicleUpdateDraft) {
          ++calls;
          return answerLater(&gate);
        },
        pinnedClock());
    sheet.show();
    // The click runs the save up to the point where it waits for the gate. The checks below see
    // the sheet in that state, and the later release finds someone waiting.
    sheet.saveButton()->click();
    QVERIFY(sheet.isSaving());
    QVERIFY(!sheet.saveButton()->isEnabled());
    QVERIFY(sheet.cancelButton()->isEnabled());
    sheet.save(); // a second press while saving does nothing
    QCOMPARE(calls, 1);
    gate.release(false);
    QTRY_COMPARE(sheet.errorMessage(), std::optional<QString>(QStringLiteral(
                                           "Die TÜV-Daten konnten nicht gespeichert werden.")));
    QVERIFY(sheet.isVisible());
    // A failed save leaves the sheet open with its banner and announces nothing.
    QVERIFY(log.toasts.isEmpty());
    sheet.saveButton()->click(); // the banner goes while the next save runs
    // Checked without polling, as the old banner must be gone before the second answer arrives.
    QCOMPARE(sheet.errorMessage(), std::nullopt);
    gate.release(true);
    QTRY_COMPARE(sheet.result(), int(QDialog::Accepted));
    QCOMPARE(log.toasts, (QList<AppToastMessage>{
                             {QStringLiteral("TÜV-Daten gespeichert"), AppToastStyle::success}}));
  }

  // "Abbrechen" during a save: the save goes on and its toast still follows, in the window the
  // sheet was opened over.
  void cancelledSheetStillAnnounces() {
    ToastLog log;
    Gate gate;
    QWidget window;
    // Built on the heap because WA_DeleteOnClose makes the sheet delete itself; an object on the
    // stack would be destroyed twice.
    auto *sheet = new LeasingEditView(
        plainVehicle(), [&gate](VehicleUpdateDraft) { return answerLater(&gate); }, pinnedClock(),
        &window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->show();
    sheet->saveButton()->click();
    QPointer<LeasingEditView> alive(sheet);
    sheet->cancelButton()->click();
    // The answer is released only after the sheet is really gone, so the toast must come from a
    // save that no longer needs it.
    QTRY_VERIFY(!alive);
    gate.release(true);
    QTRY_COMPARE(log.toasts.size(), 1);
    QCOMPARE(log.toasts.first().text, QStringLiteral("Leasingdaten gespeichert"));
  }

  void leasingSheetDefaults() {
    Vehicle vehicle = plainVehicle();
    vehicle.vehicleType = QStringLiteral("owned");
    VehicleUpdateDraft sent;
    LeasingEditView sheet(
        vehicle,
        [&sent](VehicleUpdateDraft draft) {
          sent = draft;
          return answerNow(true);
        },
        pinnedClock());
    sheet.show();
    QCOMPARE(sheet.titleText(), QStringLiteral("Leasingvertrag anlegen"));
    QCOMPARE(sheet.leaseStartDate(), kToday);
    // The default contract runs 36 months from today, to 2028-03-14.
    QCOMPARE(sheet.leaseEndDate(), kToday.addMonths(36));
    QCOMPARE(sheet.startMileageField()->text(), QStringLiteral("12.345"));
    QCOMPARE(sheet.totalMileageField()->text(), QStringLiteral("30.000"));
    // The start mileage defaults to the current 12345, so nothing counts as driven yet and the
    // full 30000 remain.
    QCOMPARE(sheet.remainingLabel()->text(), QStringLiteral("30.000 km"));
    QCOMPARE(controlsWithoutName(&sheet), QStringList());
    sheet.saveButton()->click();
    QTRY_COMPARE(sheet.result(), int(QDialog::Accepted));
    const QJsonObject body = sent.requestBody();
    // Saving a contract turns a vehicle stored as "owned" into a leased one.
    QCOMPARE(body.value("vehicle_type").toString(), QStringLiteral("leased"));
    QCOMPARE(body.value("lease_start_date").toString(), QStringLiteral("2025-03-14"));
    QCOMPARE(body.value("lease_end_date").toString(), QStringLiteral("2028-03-14"));
    QCOMPARE(body.value("lease_start_mileage").toInteger(), 12345);
    QCOMPARE(body.value("lease_total_mileage").toInteger(), 30000);

    // A vehicle already marked as leased gets the editing title even though it carries no contract
    // data.
    Vehicle leasedEmpty = plainVehicle();
    leasedEmpty.vehicleType = QStringLiteral("leased");
    QCOMPARE(LeasingEditView(leasedEmpty, {}, pinnedClock()).titleText(),
             QStringLiteral("Leasing bearbeiten"));
    // A missing end is counted from the stored start, not from today: 2024-01-15 plus 36 months is
    // 2027-01-15.
    Vehicle startOnly = plainVehicle();
    startOnly.leaseStartDate = QStringLiteral("2024-01-15");
    QCOMPARE(LeasingEditView(startOnly, {}, pinnedClock()).leaseEndDate(), QDate(2027, 1, 15));
  }

  // Days are compared: with the default start (now), an end typed as today can be saved.
  void sameDayContractIsAllowed() {
    LeasingEditView sheet(plainVehicle(), {}, pinnedClock());
    sheet.show();
    typeDate(sheet.endField(), kToday);
    QCOMPARE(sheet.dateValidationMessage(), std::nullopt);
    QVERIFY(sheet.saveButton()->isEnabled());
    // One day earlier is before the start, which shows that the limit lies exactly on the same
    // day.
    typeDate(sheet.endField(), kToday.addDays(-1));
    QCOMPARE(sheet.shownValidationTexts(),
             QStringList{QStringLiteral("Das Vertragsende liegt vor dem Vertragsbeginn.")});
    QVERIFY(!sheet.saveButton()->isEnabled());
  }

  void leasingValidationAndRemaining_data() {
    // The remaining distance is the agreed total minus what was driven since the start, with the
    // vehicle at 12345. Start 2000 and total 5000 give 5000 - 10345 = -5345, shown as 5.345 km
    // exceeded.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("remaining");
    const QString negative =
        QStringLiteral("Der Kilometerstand bei Vertragsbeginn darf nicht negativ sein.");
    const QString above = QStringLiteral("Der Kilometerstand bei Vertragsbeginn darf nicht über "
                                         "dem aktuellen Kilometerstand von 12.345 km liegen.");
    const QString zero = QStringLiteral("Die vereinbarte Laufleistung muss größer als 0 km sein.");
    // The start lies 7655 km above the current mileage. Driven distance does not go below zero, so
    // 30.000 km remain and not 37.655.
    QTest::newRow("above current") << "20000"
                                   << "30000" << QStringList{above} << "30.000 km";
    // A refused start still enters the calculation: 12345 + 5 are 12350 km driven, which leaves
    // 17650 of 30000.
    QTest::newRow("negative") << "-5"
                              << "30000" << QStringList{negative} << "17.650 km";
    QTest::newRow("negative, zero total")
        << "-5"
        << "0" << QStringList{negative, zero} << "12.350 km überschritten";
    QTest::newRow("exceeded") << "2000"
                              << "5000" << QStringList() << "5.345 km überschritten";
    // The driven distance would be 9223372036854788153, more than a signed 64-bit number holds,
    // while the result after taking off 30000 fits again. A plain subtraction in the obvious order
    // would overflow on the way.
    QTest::newRow("64-bit minimum")
        << "-9223372036854775808"
        << "30000" << QStringList{negative} << "9.223.372.036.854.758.153 km überschritten";
  }

  void leasingValidationAndRemaining() {
    QFETCH(QString, start);
    QFETCH(QString, total);
    LeasingEditView sheet(plainVehicle(), {}, pinnedClock());
    sheet.show();
    sheet.startMileageField()->setFocus();
    typeNumber(sheet.startMileageField(), start);
    sheet.totalMileageField()->setFocus();
    typeNumber(sheet.totalMileageField(), total);
    // QTEST compares with the column of that name in the current row. The messages are checked
    // twice, once as calculated and once as shown on the sheet.
    QTEST(sheet.mileageValidationMessages(), "messages");
    QTEST(sheet.shownValidationTexts(), "messages");
    QTEST(sheet.remainingLabel()->text(), "remaining");
    QFETCH(QStringList, messages);
    QCOMPARE(sheet.saveButton()->isEnabled(), messages.isEmpty());
  }

  // The leasing sheet passes the HU/TÜV texts on as stored and keeps an unreadable lease date.
  void leasingDraftPassesStoredTexts() {
    Vehicle vehicle = plainVehicle();
    vehicle.vehicleType = QStringLiteral("leased");
    vehicle.inspectionDate = QStringLiteral("10.05.2023");
    vehicle.tuvDueDate = QStringLiteral("2025-05-10");
    vehicle.leaseStartDate = QStringLiteral("15.01.2024");
    vehicle.leaseEndDate = QStringLiteral("2027-01-15");
    LeasingEditView sheet(vehicle, {}, pinnedClock());
    // Read before any edit, so the dotted texts must come back exactly as stored. Only the start
    // date typed further down is replaced, and then in ISO form.
    VehicleUpdateDraft draft = sheet.draft();
    QCOMPARE(draft.inspectionDate, vehicle.inspectionDate);
    QCOMPARE(draft.tuvDueDate, vehicle.tuvDueDate);
    QCOMPARE(draft.leaseStartDate, vehicle.leaseStartDate);
    sheet.show();
    typeDate(sheet.startField(), QDate(2024, 2, 1));
    QCOMPARE(sheet.draft().leaseStartDate, std::optional<QString>(QStringLiteral("2024-02-01")));
  }

  void completionSheet() {
    QTemporaryDir folder;
    // Writes the given number of filler bytes and returns the path, or an empty string if the file
    // cannot be opened. The file closes at the end of the call, so its content is on disk before
    // the sheet reads it.
    const auto write = [&folder](const QString &name, qint64 size) {
      QFile file(folder.filePath(name));
      if (!file.open(QIODevice::WriteOnly)) return QString();
      file.write(QByteArray(size, 'x'));
      return file.fileName();
    };
    // The content is no real PDF, so the type expected below has to come from the file name, with
    // its ending in capitals accepted too.
    const QString good = write(QStringLiteral("Bericht.PDF"), 2000);
    const QString second = write(QStringLiteral("Scan.jpg"), 10);
    const QString empty = write(QStringLiteral("leer.txt"), 0);
    ToastLog log;
    std::optional<TUVCompletionInput> received;
    // Captured by reference, so changing it between two saves changes what the next one gets back.
    TUVCompletionResult answer = TUVCompletionResult::failed();
    InspectionCompletionView sheet(
        plainVehicle(),
        [&](TUVCompletionInput input) {
          received = input;
          return completionAnswer(answer);
        },
        pinnedClock());
    QString next = good;
    // Takes the place of the file dialog. It reads the variable at each call, so assigning a new
    // path decides what the next choice returns.
    sheet.setReportChooser([&next](QWidget *) { return std::optional<QString>(next); });
    sheet.show();
    QCOMPARE(sheet.inspectionDateField()->textField()->text(), QStringLiteral("14.03.2025"));
    QCOMPARE(sheet.nextDueDateField()->textField()->text(), QStringLiteral("14.03.2027"));
    QCOMPARE(sheet.mileageField()->text(), QStringLiteral("12.345"));
    QCOMPARE(controlsWithoutName(&sheet), QStringList());

    sheet.chooseButton()->click();
    QVERIFY(sheet.inspectionReport());
    QCOMPARE(sheet.inspectionReport()->fileName, QStringLiteral("Bericht.PDF"));
    QCOMPARE(sheet.inspectionReport()->mimeType, QStringLiteral("application/pdf"));
    QVERIFY(sheet.reportDetailLabel()->text().startsWith(QStringLiteral("PDF · ")));
    next = empty; // refused: the first report stays
    sheet.chooseReport();
    QCOMPARE(sheet.errorMessage(),
             std::optional<QString>(QStringLiteral("Die ausgewählte Datei ist leer.")));
    QCOMPARE(sheet.inspectionReport()->fileName, QStringLiteral("Bericht.PDF"));
    next = second;
    // A successful choice replaces the report and also clears the error left by the empty file.
    sheet.chooseReport();
    QCOMPARE(sheet.errorMessage(), std::nullopt);
    QCOMPARE(sheet.inspectionReport()->mimeType, QStringLiteral("image/jpeg"));

    // One day after the next due date of 2027-03-14, so the save goes off. The due date does not
    // follow the inspection date; it has to be moved by hand to the same day.
    typeDate(sheet.inspectionDateField(), QDate(2027, 3, 15));
    QVERIFY(!sheet.saveButton()->isEnabled());
    typeDate(sheet.nextDueDateField(), QDate(2027, 3, 15));
    QVERIFY(sheet.saveButton()->isEnabled());
    sheet.mileageField()->setFocus();
    // Zero is the lowest mileage that can be saved: -1 turns the button off and 0 turns it on
    // again.
    typeNumber(sheet.mileageField(), QStringLiteral("-1"));
    QVERIFY(!sheet.saveButton()->isEnabled());
    typeNumber(sheet.mileageField(), QStringLiteral("0"));
    QVERIFY(sheet.saveButton()->isEnabled());

    // Below the vehicle's mileage: each save asks first.
    confirmWhenAsked();
    sheet.saveButton()->click();
    QTRY_COMPARE(sheet.errorMessage(),
                 std::optional<QString>(
                     QStringLiteral("Die Hauptuntersuchung konnte nicht gespeichert werden.")));
    // The failed save must still have received the chosen report and the mileage as typed, 0 and
    // not the vehicle's 12345.
    QVERIFY(received && received->inspectionReport);
    QCOMPARE(received->inspectionMileage, 0);
    // The inspection itself is saved in this case, so the sheet closes as accepted, unlike after
    // the complete failure before.
    answer = TUVCompletionResult::savedReportUploadFailed();
    confirmWhenAsked();
    sheet.saveButton()->click();
    QTRY_COMPARE(sheet.result(), int(QDialog::Accepted));
    QVERIFY(log.toasts.isEmpty()); // the caller tells about the failed upload
  }

  // The default mileage equals the vehicle's own, so no question comes up and no confirmation has
  // to be arranged.
  void completionSavedShowsToast() {
    ToastLog log;
    InspectionCompletionView sheet(
        plainVehicle(),
        [](TUVCompletionInput) { return completionAnswer(TUVCompletionResult::saved()); },
        pinnedClock());
    sheet.show();
    sheet.saveButton()->click();
    QTRY_COMPARE(sheet.result(), int(QDialog::Accepted));
    QCOMPARE(log.toasts.size(), 1);
    QCOMPARE(log.toasts.first().text, QStringLiteral("Hauptuntersuchung gespeichert"));
  }
};

// Provides main() with an application object, which the widgets need. The generated moc code is
// included after it because classes with Q_OBJECT are defined in this source file itself.
QTEST_MAIN(DueDateSheetsTest)
#include "tst_duedatesheets.moc"
