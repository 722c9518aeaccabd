/*
 * Drives the tire set sheet and the service plan sheet through their real widgets and compares
 * what the user sees with what each sheet hands on. Tire saves go to a callback coroutine whose
 * answer the test holds back, so the time while a save runs can be examined. Plan saves go through
 * a shared network manager and are checked in the request log of a fake service, which is started
 * once and has its log emptied before each test. Signal spies and scripted answers must be in
 * place before the click that triggers them, because they see or affect just what comes later.
 */
#include "accounts.h"
#include "designkit/compactdatefield.h"
#include "designkit/fieldmessage.h"
#include "designkit/windownotifications.h"
#include "dovid/serviceplans/serviceplanapi.h"
#include "dovid/serviceplans/serviceplaneditorview.h"
#include "dovid/serviceplans/tireeditview.h"
#include "fakeservice.h"
#include "routes.h"
#include "support/accessiblenames.h"

#include <QComboBox>
#include <QCoro/QCoroTimer>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// Lets the data tables carry optionals as columns, so that a row can tell "no value" apart from 0.
Q_DECLARE_METATYPE(std::optional<QDate>)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// The id and the mileage return in the expectations: 102 in the request path of a new plan, 85000
// as the mounted mileage of a fresh tire draft. An empty plate leaves just the name in the sheet's
// vehicle line.
Vehicle testVehicle(const QString &plate = QStringLiteral("M-AB 12")) {
  Vehicle v;
  v.id = 102;
  v.name = QStringLiteral("Volkswagen ID.4");
  v.licensePlate = plate;
  v.currentMileage = 85000;
  return v;
}

// Date and mileage are both valid, so a sheet opened on this plan can be saved without typing. Id
// 5 is the one in the scripted PUT path of failedSaveKeepsTheInput.
ServicePlanItem planWith(const QString &status) {
  ServicePlanItem plan;
  plan.id = 5;
  plan.vehicleID = 102;
  plan.title = QStringLiteral("Inspektion");
  plan.plannedDate = QStringLiteral("2026-07-01");
  plan.plannedMileage = 90000;
  plan.status = status;
  return plan;
}

// A save callback the test answers by hand.
struct PendingSave {
  // Counted when the callback starts, not when it ends, so a second save shows up while the first
  // is still waiting.
  int calls = 0;
  QList<TireDraft> drafts;
  // While this is empty the callback keeps waiting. It must be reset before a second save that is
  // to be held back again, as the old answer would end that save at once.
  std::optional<bool> answer;
};

// Runs up to the first co_await inside the call itself, so calls and drafts are up to date right
// after a click. After that it looks for an answer every 10 ms; with an answer already set it does
// not suspend at all. The pointer and the draft are parameters and thus live in the coroutine
// frame, which keeps them usable after the sheet and its lambda are gone. The PendingSave itself
// must outlive the wait.
QCoro::Task<bool> answerWhenTold(PendingSave *pending, TireDraft draft) {
  ++pending->calls;
  pending->drafts.append(draft);
  while (!pending->answer) {
    QTimer timer;
    timer.start(10);
    co_await timer;
  }
  const bool result = *pending->answer;
  co_return result;
}

// Picks the toast notifications out of everything the spy recorded, in the order they were posted.
// Comparing the result with a list of one text therefore also proves that no second toast was
// shown.
QStringList toasts(const QSignalSpy &spy) {
  QStringList texts;
  for (const QList<QVariant> &call : spy)
    if (call.at(0).toString() == QLatin1String("TELMOKARAppToast"))
      texts << call.at(1).toMap().value("text").toString();
  return texts;
}

} // namespace

// The tests share the service and the network manager, but each builds its own sheet, so no form
// input passes from one test to the next.
class ServicePlanEditorsTest : public QObject {
  Q_OBJECT
  fake::Service m_service;
  // The plan sheets take this as a constructor argument. As a member of the test object it
  // outlives them, including the sheet that is deleted while its request is still running.
  QNetworkAccessManager m_network;

private Q_SLOTS:
  // Runs once before all tests. Test mode points the standard paths at separate test locations, so
  // the user's own files stay untouched. If the demo data cannot be served, the failed check here
  // makes Qt Test skip the tests.
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(fake::serveDemoFleet(m_service));
  }
  // Runs before each test function and again before each data row. Checks such as
  // received().last() and received().isEmpty() depend on it, as they must see the requests of the
  // current row alone.
  void init() { m_service.clearReceived(); }

  // ---- Tire set editor -------------------------------------------------------------------

  void tireEditorFieldsFollowTheDraft() {
    // The callback is there just to satisfy the constructor; nothing in this test presses save.
    PendingSave pending;
    TireEditView sheet(testVehicle(), [&pending](TireDraft draft) {
      return answerWhenTold(&pending, std::move(draft));
    });
    sheet.show();
    QVERIFY(controlsWithoutName(&sheet).isEmpty());
    // Comparing JSON bodies covers all fields that would be sent with one check, without a
    // comparison operator for drafts.
    QCOMPARE(sheet.draft().jsonBody(), TireDraft::forVehicle(85000).jsonBody());
    QVERIFY(!sheet.otherManufacturerGroup()->isVisible());
    QVERIFY(!sheet.storageGroup()->isVisible());

    // The typed maker goes into the same draft field as a picked one, so "Kumho" is stored
    // although the list does not contain it. The text "Andere" itself must not end up in the
    // draft.
    sheet.manufacturerPicker()->setCurrentIndex(9); // "Andere" empties the name
    QCOMPARE(sheet.draft().manufacturer, QString());
    QVERIFY(sheet.otherManufacturerGroup()->isVisible());
    QTest::keyClicks(sheet.otherManufacturerField(), QStringLiteral("Kumho"));
    QCOMPARE(sheet.draft().manufacturer, QStringLiteral("Kumho"));
    sheet.manufacturerPicker()->setCurrentIndex(1); // a named maker replaces the typed one
    QCOMPARE(sheet.draft().manufacturer, QStringLiteral("Michelin"));

    // Index 1 is the stored state, the one that needs a storage place. Going back to index 0 hides
    // the group but must not clear its text, which is why "Regal 3" is still expected in the body
    // further down.
    sheet.statusPicker()->setCurrentIndex(1);
    QVERIFY(sheet.storageGroup()->isVisible());
    sheet.storageField()->setText(QStringLiteral("Regal 3"));
    sheet.statusPicker()->setCurrentIndex(0); // hidden, kept
    QVERIFY(!sheet.storageGroup()->isVisible());
    // The numbers are entered as German text and read when the body is built: the comma is the
    // decimal sign, so "7,5" becomes 7.5, and the dot groups digits, so "123.456" becomes 123456.
    sheet.treadDepthField()->setText(QStringLiteral("7,5"));
    sheet.mileageField()->setText(QStringLiteral("123.456"));
    sheet.seasonPicker()->setCurrentIndex(1);
    sheet.notesField()->setPlainText(QStringLiteral("Felgen schwarz"));
    const QJsonObject body = sheet.draft().jsonBody();
    QCOMPARE(body.value("season").toString(), QStringLiteral("winter"));
    QCOMPARE(body.value("storage_location").toString(), QStringLiteral("Regal 3"));
    QCOMPARE(body.value("tread_depth_mm").toDouble(), 7.5);
    QCOMPARE(body.value("mounted_mileage").toInteger(), 123456);
    QCOMPARE(body.value("notes").toString(), QStringLiteral("Felgen schwarz"));
    QCOMPARE(sheet.saveButton()->text(), QStringLiteral("Reifensatz speichern"));
  }

  void tireSaveIsSentOnceAndClosesOnlyOnSuccess() {
    PendingSave pending;
    TireEditView sheet(testVehicle(), [&pending](TireDraft draft) {
      return answerWhenTold(&pending, std::move(draft));
    });
    // Set up before the sheet is shown, so the later count of 0 covers the whole time up to the
    // failed save.
    QSignalSpy finished(&sheet, &QDialog::finished);
    sheet.show();
    sheet.saveButton()->click();
    sheet.saveButton()->click(); // pressed again while the first save runs
    // Returns to the event loop while the first save still has no answer, which gives a wrongly
    // started second one time to be counted.
    QTest::qWait(30);
    QCOMPARE(pending.calls, 1);
    QVERIFY(sheet.errorText().isEmpty());
    pending.answer = false;
    // The answer is noticed at the next 10 ms poll, so the end of the save has to be waited for.
    QTRY_VERIFY(!sheet.isSaving());
    QVERIFY(sheet.isVisible()); // stays open with every entry
    QCOMPARE(finished.size(), 0);
    // A failed save says so; without the store's reason in its general words.
    QCOMPARE(sheet.errorText(), QStringLiteral("Der Reifensatz konnte nicht gespeichert werden."));

    // Without the reset the second save would find the old false and fail at once, and the check
    // that the error text is cleared would meet a new failure instead.
    pending.answer.reset();
    sheet.modelField()->setText(QStringLiteral("WinterContact"));
    sheet.saveButton()->click(); // a new press after a failure calls again
    // No wait is needed here, as the callback counts itself before it first suspends.
    QCOMPARE(pending.calls, 2);
    QCOMPARE(pending.drafts.last().model, QStringLiteral("WinterContact"));
    QVERIFY(sheet.errorText().isEmpty()); // a new try clears the old failure
    pending.answer = true;
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(sheet.result(), int(QDialog::Accepted));
  }

  // The store's reason for a failed save shows in the sheet.
  void aFailedTireSaveShowsTheStoresReason() {
    // The third constructor argument supplies the reason, which replaces the general sentence seen
    // in the test before. Waiting for isSaving() to be false would also succeed if no save had
    // begun; the error text is what proves that one ran and failed.
    PendingSave pending;
    TireEditView sheet(
        testVehicle(),
        [&pending](TireDraft draft) { return answerWhenTold(&pending, std::move(draft)); },
        [] { return std::optional<QString>(QStringLiteral("Reifengröße fehlt.")); });
    sheet.show();
    sheet.saveButton()->click();
    pending.answer = false;
    QTRY_VERIFY(!sheet.isSaving());
    QCOMPARE(sheet.errorText(), QStringLiteral("Reifengröße fehlt."));
    QVERIFY(sheet.isVisible());
  }

  // A tread depth or a mileage that does not read is refused beside its field and never handed
  // on; one that reads goes as typed, whatever its sign.
  void typedTireNumbers_data() {
    // An empty message column means the text is accepted. The two sent columns matter for accepted
    // rows alone; in a refused row they are fillers, because the test returns before comparing
    // them.
    QTest::addColumn<QString>("depth");
    QTest::addColumn<QString>("mileage");
    QTest::addColumn<QString>("depthMessage");
    QTest::addColumn<QString>("mileageMessage");
    QTest::addColumn<std::optional<double>>("sentDepth"); // none: null
    QTest::addColumn<std::optional<qint64>>("sentMileage");
    const QString notANumber = QStringLiteral("Die Profiltiefe muss eine Zahl sein (z. B. 7,5).");
    const std::optional<double> none;
    const std::optional<qint64> noMileage;
    const std::optional<qint64> mileage85000 = 85000;
    QTest::newRow("comma") << u"7,5"_qs << u"85.000"_qs << QString() << QString()
                           << std::optional(7.5) << mileage85000;
    // Empty fields are not an error: both are accepted and sent as null.
    QTest::newRow("both empty") << QString() << QString() << QString() << QString() << none
                                << noMileage;
    QTest::newRow("30 mm") << u"30"_qs << u"85000"_qs << QString() << QString()
                           << std::optional(30.0) << mileage85000;
    QTest::newRow("word") << u"sieben"_qs << u"85000"_qs << notANumber << QString() << none
                          << noMileage;
    QTest::newRow("75 mm") << u"75"_qs << u"85000"_qs << QString() << QString()
                           << std::optional(75.0) << mileage85000;
    QTest::newRow("negative depth")
        << u"-1"_qs << u"85000"_qs << QString() << QString() << std::optional(-1.0) << mileage85000;
    // A blank does not group digits, so "12 345" is refused where "85.000" is read as 85000.
    QTest::newRow("mileage with a blank")
        << u"7"_qs << u"12 345"_qs << QString()
        << u"Der Kilometerstand muss eine ganze Zahl sein."_qs << none << noMileage;
    // The sign is not judged in the tire sheet: -5 is a whole number and is passed on. The plan
    // sheet differs and refuses the same text as a target mileage.
    QTest::newRow("negative mileage") << u"7"_qs << u"-5"_qs << QString() << QString()
                                      << std::optional(7.0) << std::optional<qint64>(-5);
  }
  void typedTireNumbers() {
    QFETCH(QString, depth);
    QFETCH(QString, mileage);
    QFETCH(QString, depthMessage);
    QFETCH(QString, mileageMessage);
    QFETCH(std::optional<double>, sentDepth);
    QFETCH(std::optional<qint64>, sentMileage);
    PendingSave pending;
    // With the answer set in advance the callback ends without suspending, so an accepted row
    // needs no further step.
    pending.answer = true;
    TireEditView sheet(testVehicle(), [&pending](TireDraft draft) {
      return answerWhenTold(&pending, std::move(draft));
    });
    sheet.show();
    sheet.treadDepthField()->setText(depth);
    sheet.mileageField()->setText(mileage);
    QCOMPARE(sheet.treadDepthMessage()->message(), depthMessage);
    QCOMPARE(sheet.mileageMessage()->message(), mileageMessage);
    // The field must keep the text exactly as entered, even when it is refused, so that the user
    // can correct it.
    QCOMPARE(sheet.treadDepthField()->text(), depth);
    const bool refused = !depthMessage.isEmpty() || !mileageMessage.isEmpty();
    QCOMPARE(sheet.saveButton()->isEnabled(), !refused);
    if (refused) {
      // The tooltip names the faulty fields, depth before mileage. For "sieben" it reads "Bitte
      // korrigieren: Profiltiefe".
      QStringList wrong;
      if (!depthMessage.isEmpty()) wrong << u"Profiltiefe"_qs;
      if (!mileageMessage.isEmpty()) wrong << u"Kilometerstand"_qs;
      QCOMPARE(sheet.saveButton()->toolTip(), u"Bitte korrigieren: "_qs + wrong.join(u", "));
      QCOMPARE(sheet.saveButton()->accessibleDescription(), sheet.saveButton()->toolTip());
      // A disabled button ignores clicks, so save() is called directly to prove that the refusal
      // also holds on a way around the button.
      sheet.save(); // Return on the sheet
      QTest::qWait(30);
      QCOMPARE(pending.calls, 0);
      return;
    }
    QCOMPARE(sheet.saveButton()->toolTip(), QString());
    sheet.saveButton()->click();
    QTRY_COMPARE(pending.calls, 1);
    const QJsonObject body = pending.drafts.last().jsonBody();
    // For a missing key QJsonValue is undefined, not null. The isNull() checks therefore also
    // demand that the key is present in the body.
    const QJsonValue sent = body.value("tread_depth_mm");
    if (!sentDepth)
      QVERIFY(sent.isNull());
    else
      QCOMPARE(sent.toDouble(), *sentDepth);
    const QJsonValue sentKm = body.value("mounted_mileage");
    if (!sentMileage)
      QVERIFY(sentKm.isNull());
    else
      QCOMPARE(sentKm.toInteger(), *sentMileage);
  }

  // Deletes the sheet while its callback is suspended, then lets the callback finish. Code that
  // runs after the wait must not touch the deleted sheet. The 50 ms leave room for several 10 ms
  // polls, so the coroutine can end before pending goes out of scope.
  void tireSheetClosedDuringSaveIsLeftAlone() {
    PendingSave pending;
    auto *sheet = new TireEditView(testVehicle(), [&pending](TireDraft draft) {
      return answerWhenTold(&pending, std::move(draft));
    });
    sheet->show();
    sheet->save();
    delete sheet;
    pending.answer = true;
    QTest::qWait(50); // the callback returns to no sheet
    QCOMPARE(pending.calls, 1);
  }

  // ---- Plan editor -------------------------------------------------------------------------

  void validation_data() {
    // An empty message means the input is valid. The rows fix the limits from both sides: 255 and
    // 256 characters for the note, 120 and 121 for the title, 0 and 1 for the mileage.
    QTest::addColumn<QString>("title");
    QTest::addColumn<std::optional<QDate>>("date");
    QTest::addColumn<std::optional<qint64>>("mileage");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("message");
    const std::optional<QDate> noDate;
    const std::optional<QDate> date(QDate(2026, 7, 1));
    const std::optional<qint64> noMileage;
    // A plain "e" followed by a combining accent: two UTF-16 units that read as one character.
    const QString accent = QStringLiteral("e\u0301");
    QTest::newRow("nothing") << QString() << noDate << noMileage << QString()
                             << QStringLiteral("Datum oder Ziel-Kilometerstand eintragen.");
    QTest::newRow("mileage 0") << QString() << noDate << std::optional<qint64>(0) << QString()
                               << QStringLiteral("Der Ziel-Kilometerstand muss größer als 0 sein.");
    // A valid date does not excuse a bad mileage: 0 is refused even though the date alone would be
    // enough.
    QTest::newRow("date and mileage 0")
        << QString() << date << std::optional<qint64>(0) << QString()
        << QStringLiteral("Der Ziel-Kilometerstand muss größer als 0 sein.");
    QTest::newRow("mileage 1") << QString() << noDate << std::optional<qint64>(1) << QString()
                               << QString();
    QTest::newRow("note 255") << QString() << date << noMileage << QString(255, QLatin1Char('x'))
                              << QString();
    // 255 letters and one blank make 256. The row is refused, so the note is measured before any
    // trimming.
    QTest::newRow("note 256 with trailing blank")
        << QString() << date << noMileage << QString(255, QLatin1Char('x')) + QLatin1Char(' ')
        << QStringLiteral("Die Notiz darf höchstens 255 Zeichen lang sein.");
    // 255 accented letters take 510 UTF-16 units and still pass, so the limit counts characters as
    // the reader sees them, not QString::size().
    QTest::newRow("note 255 combined accents")
        << QString() << date << noMileage << accent.repeated(255) << QString();
    QTest::newRow("title 120") << QString(120, QLatin1Char('t')) << date << noMileage << QString()
                               << QString();
    QTest::newRow("title 121") << QString(121, QLatin1Char('t')) << date << noMileage << QString()
                               << QStringLiteral("Der Titel darf höchstens 120 Zeichen lang sein.");
    // Fixes the order of the checks, as just one message is returned.
    QTest::newRow("both too long: note first")
        << QString(121, QLatin1Char('t')) << date << noMileage << QString(256, QLatin1Char('x'))
        << QStringLiteral("Die Notiz darf höchstens 255 Zeichen lang sein.");
  }

  void validation() {
    QFETCH(QString, title);
    QFETCH(std::optional<QDate>, date);
    QFETCH(std::optional<qint64>, mileage);
    QFETCH(QString, note);
    QFETCH(QString, message);
    QCOMPARE(servicePlanValidationMessage(title, date, mileage, note).value_or(QString()), message);
  }

  void newPlanIsCreatedAndTheSheetCloses() {
    int changed = 0;
    // Passing no plan makes this the sheet for a new one, and the empty plate is why the vehicle
    // line is the bare name.
    ServicePlanEditorView sheet(
        ServicePlanEditRequest{QUuid::createUuid(), testVehicle(QString()), std::nullopt},
        [&changed]() -> QCoro::Task<> {
          ++changed;
          co_return;
        },
        m_network);
    QCOMPARE(sheet.headerTitle(), QStringLiteral("Service planen"));
    QCOMPARE(sheet.vehicleLine(), QStringLiteral("Volkswagen ID.4"));
    // The form is filled when the sheet is shown, so the loading state has to be checked before
    // show().
    QVERIFY(sheet.isLoading());
    QCOMPARE(sheet.footerMessage(), QString()); // nothing until the form is filled
    QVERIFY(!sheet.saveButton()->isEnabled());
    sheet.show();
    QVERIFY(!sheet.isLoading());
    // There is no status button object at all here, as a plan that does not exist yet has no
    // status to change.
    QVERIFY(!sheet.statusButton());
    QVERIFY(controlsWithoutName(&sheet).isEmpty());
    QCOMPARE(sheet.footerMessage(), QStringLiteral("Datum oder Ziel-Kilometerstand eintragen."));
    QVERIFY(!sheet.saveButton()->isEnabled());

    sheet.addDateButton()->click();
    QCOMPARE(sheet.plannedDate(), QDate::currentDate());
    QVERIFY(sheet.saveButton()->isEnabled());
    // With the date removed neither date nor mileage is left, so saving is blocked again until the
    // mileage is typed.
    sheet.removeDateButton()->click();
    QVERIFY(!sheet.saveButton()->isEnabled());
    QTest::keyClicks(sheet.mileageField(), QStringLiteral("95.000"));
    QCOMPARE(sheet.plannedMileage(), std::optional<qint64>(95000));
    // A title of blanks alone must arrive as null in the request below, not as blanks or an empty
    // text.
    QTest::keyClicks(sheet.titleField(), QStringLiteral("  "));
    QTest::keyClicks(sheet.noteField(), QStringLiteral("Bremsen"));

    QSignalSpy posted(&WindowNotifications::instance(), &WindowNotifications::posted);
    QSignalSpy finished(&sheet, &QDialog::finished);
    sheet.saveButton()->click();
    QVERIFY(sheet.isSaving());
    QTRY_COMPARE(finished.size(), 1);
    // Compared without waiting, so the callback must have run by the time the closing of the sheet
    // is seen.
    QCOMPARE(changed, 1);
    QCOMPARE(toasts(posted), QStringList{QStringLiteral("Serviceplanung gespeichert")});
    const fake::Request sent = m_service.received().last();
    QCOMPARE(sent.path, QStringLiteral("/api/vehicles/102/service-plans"));
    // The whole body is compared, so a missing or an additional key fails too. The date is null
    // because it was removed again above.
    QCOMPARE(sent.json(), (QJsonObject{{"title", QJsonValue::Null},
                                       {"planned_date", QJsonValue::Null},
                                       {"planned_mileage", 95000},
                                       {"note", "Bremsen"}}));
  }

  // A typed target mileage goes as typed, or is refused beside the field with nothing sent;
  // "90a000" is never read as 90.
  void typedTargetMileage_data() {
    QTest::addColumn<QString>("typed");
    // The marker -1 cannot be mistaken for a result, since a valid target is greater than 0.
    QTest::addColumn<qint64>("sent"); // -1: refused
    QTest::addColumn<QString>("message");
    QTest::newRow("grouped") << u"90.000"_qs << qint64(90000) << QString();
    // Blanks around the number are dropped for reading, yet the field keeps them as typed.
    QTest::newRow("plain") << u" 90000 "_qs << qint64(90000) << QString();
    QTest::newRow("letter inside")
        << u"90a000"_qs << qint64(-1) << u"Der Ziel-Kilometerstand ist keine ganze Zahl."_qs;
    QTest::newRow("zero") << u"0"_qs << qint64(-1)
                          << u"Der Ziel-Kilometerstand muss größer als 0 sein."_qs;
    // "-5" does read as a whole number, so it gets the message about the range and not the one
    // about the format.
    QTest::newRow("negative") << u"-5"_qs << qint64(-1)
                              << u"Der Ziel-Kilometerstand muss größer als 0 sein."_qs;
  }
  void typedTargetMileage() {
    QFETCH(QString, typed);
    QFETCH(qint64, sent);
    QFETCH(QString, message);
    ServicePlanEditorView sheet(
        ServicePlanEditRequest{QUuid::createUuid(), testVehicle(), std::nullopt},
        []() -> QCoro::Task<> { co_return; }, m_network);
    sheet.show();
    QTest::keyClicks(sheet.mileageField(), typed);
    // Takes the focus off the mileage field, since leaving it must not rewrite the text either.
    sheet.titleField()->setFocus();
    QCOMPARE(sheet.mileageField()->text(), typed);
    QCOMPARE(sheet.mileageMessage()->message(), message);
    if (sent < 0) {
      QVERIFY(!sheet.saveButton()->isEnabled());
      QCOMPARE(sheet.saveButton()->toolTip(), message);
      QCOMPARE(sheet.mileageField()->accessibleDescription(), message);
      sheet.save();
      // Gives a wrongly sent request time to reach the service before the log is checked.
      QTest::qWait(100);
      QVERIFY(m_service.received().isEmpty());
      return;
    }
    QSignalSpy finished(&sheet, &QDialog::finished);
    sheet.saveButton()->click();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(m_service.received().last().json().value("planned_mileage").toInteger(), sent);
  }

  // An existing plan is changed with PUT on its own id. When the service refuses, the sheet must
  // stay open with the input, show the text from the service, leave the callback uncalled and
  // allow another try.
  void failedSaveKeepsTheInput() {
    int changed = 0;
    ServicePlanEditorView sheet(
        ServicePlanEditRequest{QUuid::createUuid(), testVehicle(), planWith(kServicePlanOpen)},
        [&changed]() -> QCoro::Task<> {
          ++changed;
          co_return;
        },
        m_network);
    sheet.show();
    QCOMPARE(sheet.headerTitle(), QStringLiteral("Serviceplanung bearbeiten"));
    QCOMPARE(sheet.titleField()->text(), QStringLiteral("Inspektion"));
    QCOMPARE(sheet.plannedDate(), QDate(2026, 7, 1));
    QCOMPARE(sheet.mileageField()->text(), QStringLiteral("90.000"));
    // Has to be queued before the click, as it replaces the service's answer to the next matching
    // request.
    m_service.scriptNext("PUT", QStringLiteral("/api/service-plans/5"),
                         fake::Response::error(422, QStringLiteral("Titel ungültig")));
    sheet.saveButton()->click();
    QTRY_VERIFY(!sheet.isSaving());
    QCOMPARE(sheet.errorMessage(), QStringLiteral("Titel ungültig"));
    QVERIFY(sheet.isVisible());
    QCOMPARE(changed, 0);
    QCOMPARE(sheet.titleField()->text(), QStringLiteral("Inspektion"));
    QVERIFY(sheet.saveButton()->isEnabled());
  }

  void statusButtons_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("button");
    // An empty button text stands for a plan without a status button, as statusButtons() maps the
    // null pointer to an empty string.
    QTest::newRow("open") << kServicePlanOpen << QStringLiteral("Planung verwerfen");
    QTest::newRow("cancelled") << kServicePlanCancelled << QStringLiteral("Wieder öffnen");
    QTest::newRow("done") << kServicePlanDone << QString();
  }

  void statusButtons() {
    QFETCH(QString, status);
    QFETCH(QString, button);
    ServicePlanEditorView sheet(
        ServicePlanEditRequest{QUuid::createUuid(), testVehicle(), planWith(status)}, {},
        m_network);
    sheet.show();
    QCOMPARE(sheet.statusButton() ? sheet.statusButton()->text() : QString(), button);
    QVERIFY(sheet.saveButton()->isEnabled()); // a done plan can still be saved
  }

  // The status button sends a request of its own with just the status. The edited title shows
  // this: " neu" is typed before the click and must not appear in the body.
  void reopenSendsTheStatusAlone() {
    // A plan of the demo vehicle 101 that is discarded.
    ServicePlanItem plan = planWith(kServicePlanCancelled);
    plan.id = 903;
    int changed = 0;
    ServicePlanEditorView sheet(
        ServicePlanEditRequest{QUuid::createUuid(), testVehicle(), plan},
        [&changed]() -> QCoro::Task<> {
          ++changed;
          co_return;
        },
        m_network);
    QSignalSpy posted(&WindowNotifications::instance(), &WindowNotifications::posted);
    QSignalSpy finished(&sheet, &QDialog::finished);
    sheet.show();
    QTest::keyClicks(sheet.titleField(), QStringLiteral(" neu")); // not sent
    sheet.statusButton()->click();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(m_service.received().last().json(), (QJsonObject{{"status", "open"}}));
    QCOMPARE(changed, 1);
    QCOMPARE(toasts(posted), QStringList{QStringLiteral("Serviceplanung wieder geöffnet")});
  }

  // The stored date is in German notation, which is not the form that plans are read in, so the
  // sheet treats it as not set. The mileage of 0 is kept, however, and causes the same message as
  // the "mileage 0" row of validation_data().
  void unreadableStoredDateOpensWithoutDate() {
    ServicePlanItem plan = planWith(kServicePlanOpen);
    plan.plannedDate = QStringLiteral("01.07.2026");
    plan.plannedMileage = 0;
    ServicePlanEditorView sheet(ServicePlanEditRequest{QUuid::createUuid(), testVehicle(), plan},
                                {}, m_network);
    sheet.show();
    QCOMPARE(sheet.plannedDate(), std::nullopt);
    QVERIFY(sheet.addDateButton()->isVisible());
    QCOMPARE(sheet.footerMessage(),
             QStringLiteral("Der Ziel-Kilometerstand muss größer als 0 sein."));
    QVERIFY(!sheet.saveButton()->isEnabled());
  }

  // Cancelling closes the sheet but does not take back a write already under way. The sheet is
  // deleted during the request, so the callback and the toast are the two things left that can
  // show the write was completed.
  void writeRunsOnAfterCancel() {
    int changed = 0;
    QWidget window; // the sheet's toast goes to the window it was opened over
    auto *sheet = new ServicePlanEditorView(
        ServicePlanEditRequest{QUuid::createUuid(), testVehicle(), std::nullopt},
        [&changed]() -> QCoro::Task<> {
          ++changed;
          co_return;
        },
        m_network, &window);
    sheet->show();
    QTest::keyClicks(sheet->mileageField(), QStringLiteral("99000"));
    fake::Response slow = fake::Response::json(201, QJsonObject{});
    // Holds the answer back long enough for the cancel and the delete to happen while the request
    // is still open.
    slow.delayMs = 150;
    m_service.scriptNext("POST", QStringLiteral("/api/vehicles/102/service-plans"), slow);
    QSignalSpy posted(&WindowNotifications::instance(), &WindowNotifications::posted);
    sheet->saveButton()->click();
    sheet->cancelButton()->click();
    delete sheet;
    QTRY_COMPARE(changed, 1);
    QCOMPARE(toasts(posted), QStringList{QStringLiteral("Serviceplanung gespeichert")});
  }
};

// Widgets need a QApplication, which this macro creates. The moc output is included below because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(ServicePlanEditorsTest)
#include "tst_serviceplaneditors.moc"
