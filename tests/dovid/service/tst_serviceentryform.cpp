/*
 * Checks the entry of a service, from the typed texts to the JSON body that would be sent. Most
 * tests set the fields of a ServiceEntryForm and read its validation, its details or its draft,
 * whose jsonBody() gives the final values. Three tests drive the ServiceEntryView around such a
 * form: they change the form and call refresh(), or type into a field, and then look at the save
 * button, the messages and the draft handed to the save callback. The current day is passed in, so
 * the date rules do not move with the calendar.
 */
#include "dovid/service/serviceentryform.h"
#include "dovid/service/serviceentryview.h"
#include "support/modaldialogstep.h"

#include <QCoro/QCoroTask>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

using platform::Decimal;

namespace {

// Handed to the form and the view as the current day, so "tomorrow" in the validation table lies
// in the future whenever the test runs.
const QDate kToday(2025, 6, 18);

// The workshop has blanks around it on purpose: the form must take it over trimmed. The two
// intervals are what the next service is reckoned from.
Vehicle crafter() {
  Vehicle v;
  v.id = 101;
  v.name = u"Volkswagen Crafter"_qs;
  v.licensePlate = u"M-TK 1001"_qs;
  v.authorizedWorkshop = u"  Autohaus Huber  "_qs;
  v.serviceIntervalMonths = 1;
  v.serviceIntervalMileage = 15000;
  return v;
}

// Manufacturer, model, size and tread depth stay unset, so a test sees what the form makes of a
// set that lacks them.
VehicleTireRecord tire(qint64 id, const QString &status, const QString &season = u"summer"_qs) {
  VehicleTireRecord t;
  t.id = id;
  t.status = status;
  t.season = season;
  return t;
}

ServicePlanItem plan(qint64 id, const QString &title, const QString &status = u"open"_qs) {
  ServicePlanItem p;
  p.id = id;
  p.vehicleID = 101;
  p.title = title;
  p.status = status;
  return p;
}

// A form that lacks nothing required, in its starting category, the inspection. The date is 31
// January because a month later there is no 31st, which the next service date has to cope with.
ServiceEntryForm filledForm(QList<VehicleTireRecord> tires = {}) {
  ServiceEntryForm form(crafter(), {}, std::move(tires), kToday);
  form.serviceDate = QDate(2025, 1, 31);
  form.mileage = 40000;
  return form;
}

// Keeps the order of the records, so that a sorted list can be compared by its ids.
QList<qint64> ids(const QList<VehicleTireRecord> &records) {
  QList<qint64> out;
  for (const auto &r : records)
    out << r.id;
  return out;
}

} // namespace

class ServiceEntryFormTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Sends the standard paths to test locations, away from the user's own files.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // One message is shown at a time, and the rows fix which one wins: a date in the future comes
  // before missing fields, and missing fields come before a bad cost.
  void validation_data() {
    QTest::addColumn<std::optional<QDate>>("date");
    QTest::addColumn<std::optional<qint64>>("mileage");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("canSave");
    const std::optional<QDate> none;
    const std::optional<QDate> today = kToday;
    QTest::newRow("nothing") << none << std::optional<qint64>() << QString()
                             << u"Bitte ausfüllen: Servicedatum, Service-km"_qs << false;
    QTest::newRow("mileage missing") << today << std::optional<qint64>() << QString()
                                     << u"Bitte ausfüllen: Service-km"_qs << false;
    // The mileage is missing too, yet the message is about the date.
    QTest::newRow("tomorrow") << std::optional(kToday.addDays(1)) << std::optional<qint64>()
                              << QString()
                              << u"Das Servicedatum darf nicht in der Zukunft liegen."_qs << false;
    QTest::newRow("missing before cost") << none << std::optional<qint64>(5) << u"abc"_qs
                                         << u"Bitte ausfüllen: Servicedatum"_qs << false;
    QTest::newRow("cost of letters") << today << std::optional<qint64>(5) << u"abc"_qs
                                     << u"Die Kosten sind ungültig."_qs << false;
    // The whole text is the number: nothing is read off its front.
    QTest::newRow("number then letters") << today << std::optional<qint64>(5) << u"12abc"_qs
                                         << u"Die Kosten sind ungültig."_qs << false;
    // The point as a thousands sign is refused in a cost, while the mileage field takes "85.000"
    // as 85000.
    QTest::newRow("grouped German amount") << today << std::optional<qint64>(5) << u"1.234,56"_qs
                                           << u"Die Kosten sind ungültig."_qs << false;
    // 0 is a mileage like any other and not a missing one, and a cost of blanks counts as no cost.
    QTest::newRow("mileage 0") << today << std::optional<qint64>(0) << u"  "_qs << QString()
                               << true;
    // A negative mileage has no message; it only keeps the save off.
    QTest::newRow("negative mileage")
        << today << std::optional<qint64>(-1) << QString() << QString() << false;
    QTest::newRow("negative mileage, cost of letters")
        << today << std::optional<qint64>(-1) << u"abc"_qs << u"Die Kosten sind ungültig."_qs
        << false;
    // A negative amount is allowed, unlike a negative mileage.
    QTest::newRow("negative cost")
        << today << std::optional<qint64>(5) << u"-12,50"_qs << QString() << true;
  }
  void validation() {
    QFETCH(std::optional<QDate>, date);
    QFETCH(std::optional<qint64>, mileage);
    QFETCH(QString, cost);
    QFETCH(QString, message);
    QFETCH(bool, canSave);
    ServiceEntryForm form(crafter(), {}, {}, kToday);
    form.serviceDate = date;
    form.mileage = mileage;
    form.costText = cost;
    // No message and an empty one compare equal here, so an empty `message` in the table stands
    // for none.
    QCOMPARE(form.validationMessage(kToday).value_or(QString()), message);
    QCOMPARE(form.canSave(kToday), canSave);
  }

  // The disabled "Service speichern" says why, for the eye and for a screen reader, whenever
  // there is a message; a negative mileage has none and only keeps it off.
  void disabledSaveButtonSaysWhy_data() {
    QTest::addColumn<qint64>("mileage");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("reason"); // the button's tooltip and the action bar's warning
    QTest::newRow("fine") << qint64(12) << QString() << true << QString();
    QTest::newRow("cost of letters")
        << qint64(12) << u"abc"_qs << false << u"Die Kosten sind ungültig."_qs;
    QTest::newRow("negative mileage") << qint64(-5) << QString() << false << QString();
  }
  void disabledSaveButtonSaysWhy() {
    QFETCH(qint64, mileage);
    QFETCH(QString, cost);
    QFETCH(bool, enabled);
    QFETCH(QString, reason);
    // The last argument is the save callback. It stays empty, since this test never saves.
    ServiceEntryView sheet(crafter(), {}, {}, {}, {});
    sheet.setToday(kToday);
    sheet.form().serviceDate = kToday;
    sheet.form().mileage = mileage;
    sheet.form().costText = cost;
    // The form was changed directly and not through the fields, so the view must be told to bring
    // its button and texts up to date before they are read.
    sheet.refresh();
    QPushButton *button = nullptr;
    for (auto *candidate : sheet.findChildren<QPushButton *>())
      if (candidate->text() == u"Service speichern"_qs) button = candidate;
    QVERIFY(button);
    QCOMPARE(button->isEnabled(), enabled);
    QCOMPARE(button->toolTip(), reason);
    QCOMPARE(button->accessibleDescription(), reason);
    // Without a reason the line falls back to the hint on required fields, even in the row where a
    // negative mileage keeps the button off.
    QCOMPARE(sheet.statusText(), reason.isEmpty() ? u"* Pflichtfelder"_qs : reason);
    // Nothing beside the mileage field either.
    QLineEdit *field = nullptr;
    for (QLineEdit *candidate : sheet.findChildren<QLineEdit *>())
      if (candidate->accessibleName() == u"Service-km"_qs) field = candidate;
    QVERIFY(field);
    QCOMPARE(field->accessibleDescription(), QString());
  }

  // Any mileage is saved as entered, one below the vehicle's too, without a question.
  void mileageIsSavedAsEntered_data() {
    QTest::addColumn<qint64>("entered");
    QTest::newRow("below") << qint64(85);
    QTest::newRow("the same mileage") << qint64(84350);
    QTest::newRow("above") << qint64(84351);
  }
  void mileageIsSavedAsEntered() {
    QFETCH(qint64, entered);
    Vehicle vehicle = crafter();
    vehicle.currentMileage = 84350;
    // Declared before the sheet, whose callback writes to it by reference, so that it outlives the
    // sheet.
    QList<qint64> bodies;
    ServiceEntryView sheet(vehicle, {}, {}, {},
                           [&bodies](ServiceEntryDraft draft) -> QCoro::Task<bool> {
                             bodies << draft.jsonBody().value(u"service_mileage"_qs).toInteger();
                             co_return false;
                           });
    sheet.setToday(kToday);
    sheet.form().serviceDate = kToday;
    // With 84350 km on the vehicle, 85 looks like a slip of the keyboard, but it has to go out
    // unchanged and without a question.
    sheet.form().mileage = entered;
    sheet.refresh();
    telmokar::test::TurnedDownMessageBoxes boxes;
    sheet.save();
    // Waits for either outcome, so a question that does appear fails at the next line with its
    // text and not by running into the time limit.
    QTRY_VERIFY(!bodies.isEmpty() || !boxes.texts().isEmpty());
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(bodies, QList<qint64>{entered});
  }

  // What is typed into a number field is sent as typed, negative amounts too, or refused beside
  // the field with the button saying why; "85x00" is never read as 85.
  void typedNumbers_data() {
    // `message` stands beside the field and `reason` on the button; both are empty when the text
    // is accepted. In that case `key` and `sent` say where the value lands in the body and in what
    // form.
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("sent");
    const int inspection = int(ServiceCategory::inspection);
    const int tires = int(ServiceCategory::tires);
    QTest::newRow("km grouped") << u"Service-km"_qs << inspection << u"85.000"_qs << QString()
                                << QString() << u"service_mileage"_qs << QJsonValue(85000);
    const QString kmWrong = u"Die Service-km sind keine ganze Zahl."_qs;
    QTest::newRow("km with a letter") << u"Service-km"_qs << inspection << u"85x00"_qs << kmWrong
                                      << kmWrong << QString() << QJsonValue();
    // A cost travels as a decimal text, "50,10" as "50.1", while mileage, tread depth and oil
    // quantity travel as JSON numbers.
    QTest::newRow("cost") << u"Kosten"_qs << inspection << u"50,10"_qs << QString() << QString()
                          << u"cost"_qs << QJsonValue(u"50.1"_qs);
    QTest::newRow("negative cost") << u"Kosten"_qs << inspection << u"-50,5"_qs << QString()
                                   << QString() << u"cost"_qs << QJsonValue(u"-50.5"_qs);
    // The cost has two wordings, a longer one beside the field and a short one on the button; the
    // mileage and the tread depth use one text for both.
    QTest::newRow("cost of letters")
        << u"Kosten"_qs << inspection << u"12abc"_qs
        << u"Die Kosten müssen als gültige Zahl eingegeben werden."_qs
        << u"Die Kosten sind ungültig."_qs << QString() << QJsonValue();
    const QString word = u"Die Profiltiefe muss eine Zahl sein (z. B. 7,5)."_qs;
    QTest::newRow("tread depth word")
        << u"Profiltiefe"_qs << tires << u"sieben"_qs << word << word << QString() << QJsonValue();
    // The tread depth is checked for being a number, not for being likely: 75 and -1 go out as
    // they are.
    QTest::newRow("tread depth 75")
        << u"Profiltiefe"_qs << tires << u"75"_qs << QString() << QString()
        << u"details/tread_depth_millimeters"_qs << QJsonValue(75);
    QTest::newRow("tread depth -1")
        << u"Profiltiefe"_qs << tires << u"-1"_qs << QString() << QString()
        << u"details/tread_depth_millimeters"_qs << QJsonValue(-1);
    const int oil = int(ServiceCategory::oil);
    QTest::newRow("oil quantity") << u"Ölmenge"_qs << oil << u"4,5"_qs << QString() << QString()
                                  << u"details/oil_quantity_liters"_qs << QJsonValue(4.5);
    QTest::newRow("negative oil quantity")
        << u"Ölmenge"_qs << oil << u"-4,5"_qs << QString() << QString()
        << u"details/oil_quantity_liters"_qs << QJsonValue(-4.5);
  }
  void typedNumbers() {
    QFETCH(QString, field);
    QFETCH(int, category);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, reason);
    QFETCH(QString, key);
    QFETCH(QJsonValue, sent);
    QList<QJsonObject> bodies;
    ServiceEntryView sheet(crafter(), {}, {}, {},
                           [&bodies](ServiceEntryDraft draft) -> QCoro::Task<bool> {
                             bodies << draft.jsonBody();
                             co_return false;
                           });
    sheet.setToday(kToday);
    sheet.form().serviceDate = kToday;
    sheet.form().serviceCategory = ServiceCategory(category);
    // The mileage is required, so it is filled in for the other fields; without it the button
    // would stay off for a reason that has nothing to do with the typed text. For the mileage
    // field itself the typing must supply it.
    if (field != u"Service-km") sheet.form().mileage = 40000;
    sheet.refresh();
    QLineEdit *edit = nullptr;
    for (QLineEdit *candidate : sheet.findChildren<QLineEdit *>())
      if (candidate->accessibleName() == field) edit = candidate;
    QVERIFY(edit);
    QTest::keyClicks(edit, typed);
    // QLineEdit sends this on Return or when it loses the focus. Typing alone does neither, so it
    // is sent by hand.
    Q_EMIT edit->editingFinished();
    // The field keeps what was typed: neither a refused text nor an accepted "85.000" is
    // rewritten.
    QCOMPARE(edit->text(), typed);
    QCOMPARE(edit->accessibleDescription(), message);
    QCOMPARE(sheet.isSaveEnabled(), reason.isEmpty());
    QPushButton *button = nullptr;
    for (auto *candidate : sheet.findChildren<QPushButton *>())
      if (candidate->text() == u"Service speichern"_qs) button = candidate;
    QVERIFY(button);
    QCOMPARE(button->toolTip(), reason);
    sheet.save();
    // save() can be called even though the button is off. It must then hand nothing to the
    // callback and leave the reason as the error message.
    if (!reason.isEmpty()) {
      QVERIFY(bodies.isEmpty());
      QCOMPARE(sheet.errorMessage(), std::optional(reason));
      return;
    }
    // The callback is a coroutine, so the draft is waited for and not expected at once.
    QTRY_COMPARE(bodies.size(), 1);
    // A key "outer/inner" names a member of a nested object.
    QJsonObject body = bodies.first();
    const QStringList path = key.split(u'/');
    // "details/oil_quantity_liters" has two parts, so the loop goes one step down, into "details";
    // "cost" has one part and the loop does not run.
    for (qsizetype i = 0; i + 1 < path.size(); ++i)
      body = body.value(path.at(i)).toObject();
    QCOMPARE(body.value(path.last()), sent);
  }

  // Comma and point both mark the decimals, blanks around the number are dropped, and so are zeros
  // at its end: " 12.50 " is sent as "12.5".
  void costReading_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("sent");
    QTest::newRow("empty") << QString() << true << QString();
    QTest::newRow("blanks") << u"   "_qs << true << QString();
    QTest::newRow("comma") << u"12,50"_qs << true << u"12.5"_qs;
    QTest::newRow("point") << u" 12.50 "_qs << true << u"12.5"_qs;
    QTest::newRow("cents stay exact") << u"0,10"_qs << true << u"0.1"_qs;
    QTest::newRow("negative") << u"-12,50"_qs << true << u"-12.5"_qs;
    QTest::newRow("letters") << u"abc"_qs << false << QString();
    QTest::newRow("trailing letters") << u"12abc"_qs << false << QString();
    QTest::newRow("grouped") << u"1.234,56"_qs << false << QString();
  }
  void costReading() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, sent);
    ServiceEntryForm form = filledForm();
    form.costText = text;
    QCOMPARE(form.isCostValid(), valid);
    // An invalid cost does not stop the draft; it goes out as null, just like an empty one. The
    // draft alone can't tell "abc" from no cost, so isCostValid() has to be asked first.
    const QJsonValue cost = form.draft().jsonBody()["cost"];
    if (sent.isEmpty())
      QVERIFY(cost.isNull());
    else
      QCOMPARE(cost.toString(), sent);
  }

  void inspectionSetsTheNextService() {
    ServiceEntryForm form = filledForm();
    // 31 January plus one month gives 28 February, the last day there is, and not a day in March.
    // The mileage is 40000 + 15000.
    QCOMPARE(form.nextServiceDate(), QDate(2025, 2, 28));
    QCOMPARE(form.nextServiceMileage(), 55000);
    form.serviceCategory = ServiceCategory::oil;
    // Another category sets no next service, though date, mileage and intervals are all still
    // there.
    QVERIFY(!form.nextServiceDate());
    QVERIFY(!form.nextServiceMileage());

    Vehicle noInterval = crafter();
    // An interval of 0 months counts as none, just as an empty mileage interval does. Otherwise
    // the next service would fall on the day of this one.
    noInterval.serviceIntervalMonths = 0;
    noInterval.serviceIntervalMileage.reset();
    ServiceEntryForm plain(noInterval, {}, {}, kToday);
    plain.serviceDate = QDate(2025, 1, 31);
    plain.mileage = 40000;
    QVERIFY(!plain.nextServiceDate());
    QVERIFY(!plain.nextServiceMileage());

    // A sum beyond the range of a mileage is no next mileage, never a wrapped one.
    ServiceEntryForm huge = filledForm();
    // Adding the interval of 15000 would pass the largest qint64 by 14990.
    huge.mileage = std::numeric_limits<qint64>::max() - 10;
    QVERIFY(!huge.nextServiceMileage());
  }

  void detailsPerCategory() {
    ServiceEntryForm form = filledForm();
    // With nothing to say there are no details at all, not an empty set of them.
    QVERIFY(!form.makeDetails());
    form.workDescription = u"  Filter  "_qs;
    QCOMPARE(form.makeDetails()->workDescription, u"Filter"_qs);

    form.workDescription.clear();
    form.serviceCategory = ServiceCategory::oil;
    ServiceDetails oil;
    // For oil the filter that was not replaced is stated as false, so the details exist even when
    // no field is filled in.
    oil.oilFilterReplaced = false;
    QCOMPARE(form.makeDetails(), oil);
    form.oilQuantityText = u"4,5"_qs;
    QCOMPARE(form.makeDetails()->oilQuantityLiters, 4.5);
    // The unit makes the whole text no number, so the quantity is left out and 4.5 is not read off
    // its front.
    form.oilQuantityText = u"4,5 l"_qs;
    QVERIFY(!form.makeDetails()->oilQuantityLiters);

    form.serviceCategory = ServiceCategory::brakes;
    // The brakes come with an axle already chosen and a false for the fluid, while the oil filter
    // of the category before must be gone.
    QCOMPARE(form.makeDetails()->axle, u"Vorderachse"_qs);
    QCOMPARE(form.makeDetails()->brakeFluidChanged, false);
    QVERIFY(!form.makeDetails()->oilFilterReplaced);

    form.serviceCategory = ServiceCategory::bodywork;
    form.component = u"Tür hinten"_qs;
    QCOMPARE(form.makeDetails()->component, u"Tür hinten"_qs);
    form.serviceCategory = ServiceCategory::tuv;
    // `component` still holds its text, but this category makes no details from it.
    QVERIFY(!form.makeDetails());
  }

  void tireDrafts() {
    ServiceEntryForm form = filledForm({tire(7, u"mounted"_qs)});
    form.serviceCategory = ServiceCategory::tires;
    // A stored set is sent as a reference by its id, so no new set may be described beside it.
    form.selectTireRecord(7);
    ServiceEntryDraft draft = form.draft();
    QCOMPARE(draft.tireMountedID, 7);
    QVERIFY(!draft.newTire);

    // With no stored set chosen, mounting describes a new one from the fields: the season is
    // turned from its label "Winter" into the stored word "winter", and "6,5" is read as 6.5.
    form.selectTireRecord(std::nullopt);
    form.tireAction = u"Montage"_qs;
    form.tireSeason = u"Winter"_qs;
    form.setSelectedTireManufacturer(TireManufacturer::pirelli);
    form.treadDepthText = u"6,5"_qs;
    draft = form.draft();
    QVERIFY(!draft.tireMountedID);
    QVERIFY(draft.newTire);
    QCOMPARE(draft.newTire->season, u"winter"_qs);
    QCOMPARE(draft.newTire->manufacturer, u"Pirelli"_qs);
    QCOMPARE(draft.newTire->treadDepthMM, 6.5);

    // Balancing brings no new tires, so the same fields create no set.
    form.tireAction = u"Auswuchten"_qs;
    QVERIFY(!form.draft().newTire);

    // A stored set chosen, then another category: no tire reference, no tire details.
    form.selectTireRecord(7);
    form.serviceCategory = ServiceCategory::oil;
    draft = form.draft();
    QVERIFY(!draft.tireMountedID);
    QVERIFY(!draft.details->tireSeason);
  }

  // Sorting with the described order must be a strict weak order; the key sort is one.
  void tireSetOrder() {
    const QList<VehicleTireRecord> records = {tire(3, u"mounted"_qs), tire(12, u"stored"_qs),
                                              tire(9, u"mounted"_qs), tire(4, u"disposed"_qs),
                                              tire(15, u"stored"_qs), tire(5, u"disposed"_qs)};
    // The mounted sets lead, followed here by the disposed and then the stored ones; within a
    // status the higher id comes first.
    QCOMPARE(ids(ServiceEntryForm::sortedTireRecords(records)),
             QList<qint64>({9, 3, 5, 4, 15, 12}));
    QCOMPARE(ids(ServiceEntryForm::sortedTireRecords({})), QList<qint64>());
  }

  void tireLabelsAndTakeOver() {
    VehicleTireRecord set = tire(4, u"stored"_qs, u"allSeason"_qs);
    set.manufacturer = u"MICHELIN"_qs;
    set.model = u" CrossClimate "_qs;
    set.tireSize = u"205/55 R16"_qs;
    set.treadDepthMM = u"6.5"_qs;
    // The season is shown by its German word, the model loses its blanks, and a part that is not
    // set leaves no separator behind, as the label "Sommer" below shows.
    QCOMPARE(ServiceEntryForm::tireRecordLabel(set),
             u"Ganzjahr · MICHELIN · CrossClimate · 205/55 R16"_qs);
    QCOMPARE(ServiceEntryForm::tireRecordLabel(tire(1, u"x"_qs, u"summer"_qs)), u"Sommer"_qs);

    ServiceEntryForm form = filledForm({set});
    form.tireAction = u"Reparatur"_qs;
    form.selectTireRecord(4);
    QCOMPARE(form.tireSeason, u"Ganzjahr"_qs);
    // The manufacturer is recognised whatever its case and then written in the spelling of the
    // list, "MICHELIN" as "Michelin". The depth "6.5" becomes "6,5", and the action chosen before
    // stays.
    QCOMPARE(form.selectedTireManufacturer(), TireManufacturer::michelin);
    QCOMPARE(form.tireManufacturer, u"Michelin"_qs);
    QCOMPARE(form.treadDepthText, u"6,5"_qs);
    QCOMPARE(form.tireAction, u"Reparatur"_qs);

    // Choosing the same set again keeps edits.
    form.tireModel = u"bearbeitet"_qs;
    form.selectTireRecord(4);
    QCOMPARE(form.tireModel, u"bearbeitet"_qs);

    // "Manuelle Eingabe" resets everything but the action.
    form.selectTireRecord(std::nullopt);
    QCOMPARE(form.tireSeason, u"Sommer"_qs);
    QCOMPARE(form.selectedTireManufacturer(), TireManufacturer::continental);
    QCOMPARE(form.tireManufacturer, QString());
    QVERIFY(form.tireModel.isEmpty() && form.tireSize.isEmpty() && form.treadDepthText.isEmpty());
    QCOMPARE(form.tireAction, u"Reparatur"_qs);

    // A manufacturer that is not in the list is shown as "other" with its name kept as text. A set
    // without one is "other" as well, with an empty name, and must not keep "Kumho" from the set
    // chosen before.
    VehicleTireRecord unknown = tire(5, u"stored"_qs);
    unknown.manufacturer = u"Kumho"_qs;
    ServiceEntryForm other = filledForm({unknown, tire(6, u"stored"_qs)});
    other.selectTireRecord(5);
    QCOMPARE(other.selectedTireManufacturer(), TireManufacturer::other);
    QCOMPARE(other.tireManufacturer, u"Kumho"_qs);
    other.selectTireRecord(6);
    QCOMPARE(other.selectedTireManufacturer(), TireManufacturer::other);
    QCOMPARE(other.tireManufacturer, QString());
  }

  void manufacturerChoice() {
    ServiceEntryForm form = filledForm();
    form.serviceCategory = ServiceCategory::tires;
    form.setSelectedTireManufacturer(TireManufacturer::pirelli);
    QCOMPARE(form.tireManufacturer, u"Pirelli"_qs);
    // Choosing a listed manufacturer writes its name into the text, and choosing "other" empties
    // it for typing. A name typed earlier does not return: after Dunlop the field is empty, not
    // "Kumho".
    form.setSelectedTireManufacturer(TireManufacturer::other);
    QCOMPARE(form.tireManufacturer, QString());
    form.tireManufacturer = u"Kumho"_qs;
    QCOMPARE(form.makeDetails()->tireManufacturer, u"Kumho"_qs);
    form.setSelectedTireManufacturer(TireManufacturer::dunlop);
    QCOMPARE(form.makeDetails()->tireManufacturer, u"Dunlop"_qs);
    form.setSelectedTireManufacturer(TireManufacturer::other);
    QCOMPARE(form.tireManufacturer, QString());
  }

  void defaultWorkshopAndMenu() {
    ServiceRecord blank;
    blank.workshop = u"  "_qs;
    ServiceRecord first;
    first.workshop = u" Kfz Brandl "_qs;
    ServiceRecord later;
    later.workshop = u"Autohaus Huber"_qs;
    // The first record whose workshop is not blank wins, here the second in the list. If there is
    // none, the vehicle's authorised workshop is taken, and without that an empty text; the first
    // two come trimmed.
    QCOMPARE(ServiceEntryForm::defaultWorkshop(crafter(), {blank, first, later}), u"Kfz Brandl"_qs);
    QCOMPARE(ServiceEntryForm::defaultWorkshop(crafter(), {blank}), u"Autohaus Huber"_qs);
    QCOMPARE(ServiceEntryForm::defaultWorkshop(Vehicle{}, {}), QString());

    const QString a = u"zeller"_qs, b = u"Autohaus huber"_qs, c = u"Bosch Dienst"_qs;
    ServiceEntryForm form(crafter(), {}, {}, kToday);
    QCOMPARE(form.workshop, u"Autohaus Huber"_qs);
    // Equal but for case: no entry of its own.
    QCOMPARE(form.workshopChoices({a, b, c}),
             QStringList({u"Autohaus huber"_qs, u"Bosch Dienst"_qs, u"zeller"_qs}));
    form.workshop = u"Freie Werkstatt"_qs;
    QCOMPARE(form.workshopChoices({a}), QStringList({u"Freie Werkstatt"_qs, u"zeller"_qs}));
    form.workshop.clear();
    QCOMPARE(form.workshopChoices({}), QStringList());
  }

  void bannerPrefersTheStoreText() {
    // A store text of blanks counts as none, so the form's own text is shown and never an empty
    // banner.
    QCOMPARE(ServiceEntryForm::bannerText(u"  "_qs, u"eigen"_qs), u"eigen"_qs);
    QCOMPARE(ServiceEntryForm::bannerText(u"  Serverfehler 500. "_qs, u"eigen"_qs),
             u"Serverfehler 500."_qs);
    QCOMPARE(ServiceEntryForm::bannerText(std::nullopt, u"eigen"_qs), u"eigen"_qs);
  }

  void openPlans() {
    ServiceEntryForm form = filledForm();
    // A new form counts as loading until a list or a failure arrives, so that "no plans" is not
    // taken for an answer.
    QVERIFY(form.isLoadingServicePlans());
    // Plans 1 and 5 stay. Done and cancelled ones go, and so does plan 4, because "Open" with a
    // capital is not the status "open".
    form.servicePlansLoaded({plan(1, u"Inspektion"_qs), plan(2, u"Alt"_qs, u"done"_qs),
                             plan(3, u"Weg"_qs, u"cancelled"_qs), plan(4, u"Groß"_qs, u"Open"_qs),
                             plan(5, u"  Ölwechsel  "_qs)});
    QCOMPARE(form.openServicePlans().size(), 2);
    QCOMPARE(form.planExplanation(), u"Ohne Auswahl bleiben alle Planungen offen."_qs);
    form.setSelectedServicePlanID(5);
    QCOMPARE(
        form.planExplanation(),
        u"Der Eintrag erscheint in der Servicehistorie als „Ölwechsel“. Nur diese Planung "
        "wird nach erfolgreichem Speichern als erledigt markiert; alle anderen bleiben offen."_qs);

    // The plan's title goes into the details, even when the category has none.
    ServiceEntryDraft draft = form.draft();
    // The form has no work description, and for an inspection that means no details; the chosen
    // plan alone brings them about, with its title trimmed.
    QCOMPARE(draft.servicePlanID, 5);
    QVERIFY(draft.details);
    QCOMPARE(draft.details->servicePlanTitle, u"Ölwechsel"_qs);
    QVERIFY(!draft.details->workDescription);

    // A reload without the plan drops the choice; a failure empties everything.
    form.servicePlansLoaded({plan(1, u"Inspektion"_qs)});
    QVERIFY(!form.selectedServicePlanID());
    // Chosen again, so that the failure has a choice to drop.
    form.setSelectedServicePlanID(1);
    form.servicePlansFailed(u"Server oder API-Zugang ist nicht konfiguriert."_qs);
    QVERIFY(!form.selectedServicePlanID());
    QVERIFY(form.openServicePlans().isEmpty());
    QCOMPARE(form.servicePlansError(), u"Server oder API-Zugang ist nicht konfiguriert."_qs);
    // With the choice gone its title is gone too, and the details with it.
    QVERIFY(!form.draft().details);
  }

  void planRowTexts() {
    // The stored date is turned into the German form and the mileage is grouped with points. Each
    // part appears only when it is set, and " · " stands between them only when both are.
    ServicePlanItem p = plan(1, u"Inspektion"_qs);
    p.plannedDate = u"2026-03-01"_qs;
    p.plannedMileage = 120000;
    QCOMPARE(ServiceEntryForm::planRowText(p),
             u"Inspektion – fällig am 01.03.2026 · bei 120.000 km"_qs);
    QCOMPARE(ServiceEntryForm::planRowText(plan(2, u"Ölwechsel"_qs)), u"Ölwechsel"_qs);
    ServicePlanItem blank = plan(3, u"  "_qs);
    // A planned mileage of 0 counts as none, and a blank title is replaced by "Service", so the
    // row is never empty.
    blank.plannedMileage = 0;
    QCOMPARE(ServiceEntryForm::planRowText(blank), u"Service"_qs);
    ServicePlanItem tires = plan(4, u"Reifen"_qs);
    tires.plannedMileage = 15000;
    QCOMPARE(ServiceEntryForm::planRowText(tires), u"Reifen – bei 15.000 km"_qs);
    ServicePlanItem odd = plan(5, u"X"_qs);
    // A date that can't be read is shown as it came instead of being dropped.
    odd.plannedDate = u"März"_qs;
    QCOMPARE(ServiceEntryForm::planRowText(odd), u"X – fällig am März"_qs);
  }

  void draftTakesTextsAsTyped() {
    ServiceEntryForm form = filledForm();
    form.workshop = u" Huber "_qs;
    form.invoiceNumber = u" R-1 "_qs;
    form.notes = u" ok "_qs;
    // The date alone does nothing: it reaches the draft once hasWarrantyUntil is set, so a day
    // left in the field is not sent by accident.
    form.warrantyUntil = QDate(2027, 1, 1);
    ServiceEntryDraft draft = form.draft();
    QCOMPARE(draft.serviceType, u"Inspektion"_qs);
    QCOMPARE(draft.workshop, u" Huber "_qs);
    QCOMPARE(draft.invoiceNumber, u" R-1 "_qs);
    QVERIFY(!draft.warrantyUntil);
    QVERIFY(draft.receiptPath.isEmpty());
    QVERIFY(!draft.tireRemovedID);
    form.hasWarrantyUntil = true;
    QCOMPARE(form.draft().warrantyUntil, QDate(2027, 1, 1));
    // The blanks stay in the draft and are taken off when the body is made.
    QCOMPARE(form.draft().jsonBody()["workshop"].toString(), u"Huber"_qs);
  }
};

// The view tests build real widgets, which need a QApplication; the main without a GUI would not
// do here.
QTEST_MAIN(ServiceEntryFormTest)
#include "tst_serviceentryform.moc"
