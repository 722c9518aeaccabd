/*
 * Checks how a vehicle becomes form text, how the form becomes a draft, and which JSON body the
 * draft sends. A form is seeded from a vehicle, edited, and turned into an update or create draft;
 * requestBody then trims, upper-cases the plate and fills in absent values. The update draft also
 * keeps the vehicle as it was opened, because leasing values and the merge with a newer vehicle
 * depend on what it was before. Other tables cover reading whole numbers from typed text and the
 * conditions that block a save. Everything is computed in memory, without a service or a window.
 */
#include "dovid/vehicleedit/vehicledrafts.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

// A vehicle with a complete leasing contract. The cases below copy it and change what they need,
// so a new value here also has to go into kStoredLease.
Vehicle leasedVehicle() {
  Vehicle v;
  v.id = 7;
  v.name = QStringLiteral("Transporter");
  v.licensePlate = QStringLiteral("M-TL 7");
  v.currentMileage = 42000;
  v.vehicleType = QStringLiteral("leased");
  v.leaseStartDate = QStringLiteral("2024-01-01");
  v.leaseEndDate = QStringLiteral("2027-01-01");
  v.leaseStartMileage = 10;
  v.leaseTotalMileage = 60000;
  return v;
}

// leaseObject picks these by position, so the order start, end, start mileage, total mileage must
// stay.
const QStringList kLeaseKeys = {
    QStringLiteral("lease_start_date"), QStringLiteral("lease_end_date"),
    QStringLiteral("lease_start_mileage"), QStringLiteral("lease_total_mileage")};

// Reduces a body to its leasing keys so they can be compared as one object. A missing key yields
// an undefined value, which insert does not store, so it differs from a key that is present with
// null.
QJsonObject leaseKeys(const QJsonObject &body) {
  QJsonObject lease;
  for (const QString &key : kLeaseKeys) {
    if (!body.contains(key)) qWarning("missing key %s", qPrintable(key));
    lease.insert(key, body.value(key));
  }
  return lease;
}

QJsonObject leaseObject(QJsonValue start, QJsonValue end, QJsonValue startMileage,
                        QJsonValue total) {
  return QJsonObject{{kLeaseKeys[0], start},
                     {kLeaseKeys[1], end},
                     {kLeaseKeys[2], startMileage},
                     {kLeaseKeys[3], total}};
}

// Built at start-up from kLeaseKeys, which therefore has to be defined above it; objects of one
// source file are initialised in the order they stand in.
const QJsonObject kNoLease =
    leaseObject(QJsonValue::Null, QJsonValue::Null, QJsonValue::Null, QJsonValue::Null);
// The contract of leasedVehicle as it looks in a body.
const QJsonObject kStoredLease =
    leaseObject(QStringLiteral("2024-01-01"), QStringLiteral("2027-01-01"), 10, 60000);

} // namespace

class VehicleDraftsTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void updateBodyCarriesEveryKeyTrimmedAndUpperCased() {
    Vehicle v;
    v.id = 3;
    v.name = QStringLiteral("Caddy");
    v.licensePlate = QStringLiteral("B-AB 123");
    v.lastServiceDate = QStringLiteral("2025-03-01");
    v.lastServiceMileage = 30000;
    v.reminderEmail = QStringLiteral("flotte@example.org");
    v.inspectionDate = QStringLiteral("2024-05-02");
    v.tuvDueDate = QStringLiteral("2026-05-31");
    // Seeding comes first, so fields not assigned below keep the vehicle's values, such as the
    // reminder address.
    VehicleFormState form = VehicleFormState::seededFrom(v);
    // Blanks and line breaks at the ends go, but the double blank inside the name stays.
    form.name = QStringLiteral("  Caddy  Maxi\n");
    form.licensePlate = QStringLiteral(" b-ab 123 ");
    form.manufacturer = QStringLiteral(" Volkswagen ");
    form.authorizedWorkshop = QString();
    form.modelYear = QString();
    // This text is no whole number, so the body carries null for it. Building a body does not
    // refuse such input; canSave is what stops it beforehand.
    form.powerKW = QStringLiteral("110 kW");
    form.serviceIntervalMileage = QStringLiteral(" 30000 ");

    const QJsonObject body = form.updateDraft(v).requestBody();
    // An update has the same 25 keys whatever is filled in, so a field that is left out shows up
    // here.
    QCOMPARE(body.size(), 25);
    QCOMPARE(body.value(QStringLiteral("name")).toString(), QStringLiteral("Caddy  Maxi"));
    QCOMPARE(body.value(QStringLiteral("license_plate")).toString(), QStringLiteral("B-AB 123"));
    QCOMPARE(body.value(QStringLiteral("manufacturer")).toString(), QStringLiteral("Volkswagen"));
    // Absent texts go out as empty strings, whereas absent numbers and dates go out as null. The
    // two are different JSON values, hence the comparison with a string value and not just with
    // toString, which is empty for both.
    QCOMPARE(body.value(QStringLiteral("model")), QJsonValue(QString()));
    QCOMPARE(body.value(QStringLiteral("fuel_type")), QJsonValue(QString()));
    QCOMPARE(body.value(QStringLiteral("authorized_workshop")), QJsonValue(QString()));
    QCOMPARE(body.value(QStringLiteral("reminder_email")).toString(),
             QStringLiteral("flotte@example.org"));
    QCOMPARE(body.value(QStringLiteral("reminder_sms")), QJsonValue(QString()));
    QVERIFY(body.value(QStringLiteral("model_year")).isNull());
    QVERIFY(body.value(QStringLiteral("power_kw")).isNull());
    QCOMPARE(body.value(QStringLiteral("service_interval_mileage")).toInteger(), 30000);
    QVERIFY(body.value(QStringLiteral("service_interval_months")).isNull());
    // Service, inspection and TÜV values were not edited and come through as the vehicle had them;
    // those it lacked are null.
    QCOMPARE(body.value(QStringLiteral("last_service_date")).toString(),
             QStringLiteral("2025-03-01"));
    QCOMPARE(body.value(QStringLiteral("last_service_mileage")).toInteger(), 30000);
    QCOMPARE(body.value(QStringLiteral("inspection_date")).toString(),
             QStringLiteral("2024-05-02"));
    QVERIFY(body.value(QStringLiteral("inspection_mileage")).isNull());
    QCOMPARE(body.value(QStringLiteral("tuv_due_date")).toString(), QStringLiteral("2026-05-31"));
    QVERIFY(body.value(QStringLiteral("tuv_appointment_date")).isNull());
    QCOMPARE(body.value(QStringLiteral("current_mileage")).toInteger(), 0);
    // The vehicle has no type, so the form's default "owned" is sent.
    QCOMPARE(body.value(QStringLiteral("vehicle_type")).toString(), QStringLiteral("owned"));
    // Serialised, the absent values are real nulls, not missing keys.
    const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
    QVERIFY(json.contains("\"model_year\":null"));
    QVERIFY(json.contains("\"lease_end_date\":null"));
  }

  void plateUpperCasingIsFullUnicode() {
    VehicleCreateDraft draft;
    // Upper-casing turns "ß" into "SS", so the plate grows by one character; a mapping of one
    // character to one could not do this. The tab and the line break are trimmed as well.
    draft.licensePlate = QStringLiteral("\tm-ßö 1\n");
    QCOMPARE(draft.requestBody().value(QStringLiteral("license_plate")).toString(),
             QStringLiteral("M-SSÖ 1"));
  }

  // Which leasing values an update sends, by the vehicle as loaded and the type the user left
  // in the form.
  void leaseKeysOfAnUpdate_data() {
    QTest::addColumn<Vehicle>("vehicle");
    QTest::addColumn<QString>("formType");
    QTest::addColumn<QJsonObject>("expected");

    // Each copy differs from the leased vehicle in one property.
    Vehicle untyped = leasedVehicle();
    untyped.vehicleType.reset();
    Vehicle owned = leasedVehicle();
    owned.vehicleType = QStringLiteral("owned");
    Vehicle capital = leasedVehicle();
    capital.vehicleType = QStringLiteral("Leased");
    Vehicle withoutEnd = leasedVehicle();
    withoutEnd.leaseEndDate.reset();

    // The leasing values are nulled only if the vehicle was loaded as exactly "leased" and the
    // form now holds another type. In the other cases the stored contract goes out.
    QTest::newRow("leased stays leased") << leasedVehicle() << "leased" << kStoredLease;
    QTest::newRow("leased without end date")
        << withoutEnd << "leased"
        << leaseObject(QStringLiteral("2024-01-01"), QJsonValue::Null, 10, 60000);
    // The contract ends with the change of type, so all four keys are sent as null rather than
    // left out.
    QTest::newRow("changed from leased to owned") << leasedVehicle() << "owned" << kNoLease;
    QTest::newRow("changed from leased to rental") << leasedVehicle() << "rental" << kNoLease;
    // The edit sheet shows a vehicle without type as "owned"; saving its master data must
    // not end the leasing contract it has.
    QTest::newRow("no type, left as the form seeded it") << untyped << "owned" << kStoredLease;
    QTest::newRow("owned with leasing data, left owned") << owned << "owned" << kStoredLease;
    // The type changes here too, but it was not "leased" before, so the contract data is not
    // cleared.
    QTest::newRow("no type, changed to rental") << untyped << "rental" << kStoredLease;
    QTest::newRow("type with a capital L does not count as leased")
        << capital << "Leased" << kStoredLease;
    Vehicle plain;
    plain.name = QStringLiteral("Polo");
    // Here the nulls come from a vehicle that has no leasing values, not from clearing them.
    QTest::newRow("no leasing at all") << plain << "owned" << kNoLease;
  }

  void leaseKeysOfAnUpdate() {
    QFETCH(Vehicle, vehicle);
    QFETCH(QString, formType);
    QFETCH(QJsonObject, expected);
    VehicleFormState form = VehicleFormState::seededFrom(vehicle);
    // Set after seeding, so it replaces the type the form took from the vehicle.
    form.vehicleType = formType;
    const QJsonObject body = form.updateDraft(vehicle).requestBody();
    QCOMPARE(body.size(), 25);
    QCOMPARE(leaseKeys(body), expected);
  }

  void leasingSheetValuesGoOutOnlyForALeasedType() {
    // A sheet that edits the leasing fills the draft's lease values; they are sent while the
    // type is "leased" and never replace the stored contract of another type.
    Vehicle v = leasedVehicle();
    VehicleUpdateDraft draft = VehicleFormState::seededFrom(v).updateDraft(v);
    draft.leaseEndDate = QStringLiteral("2028-06-30");
    QCOMPARE(draft.requestBody().value(QStringLiteral("lease_end_date")).toString(),
             QStringLiteral("2028-06-30"));
    v.vehicleType = QStringLiteral("owned");
    // Both the original vehicle and the draft's type have to be "owned" here. With the type alone
    // changed, this would be a leasing that ends, and the body would carry null instead of the
    // stored end date.
    draft.originalVehicle = v;
    draft.vehicleType = QStringLiteral("owned");
    QCOMPARE(draft.requestBody().value(QStringLiteral("lease_end_date")).toString(),
             QStringLiteral("2027-01-01"));
  }

  void createBodyCarriesFifteenKeys() {
    VehicleFormState form;
    form.name = QStringLiteral(" Sprinter ");
    form.licensePlate = QStringLiteral(" b-ab 123 ");
    form.manufacturer = QStringLiteral(" Mercedes-Benz ");
    form.model = QStringLiteral("  316 ");
    form.authorizedWorkshop = QStringLiteral(" Autohaus Süd ");
    form.currentMileage = 12;
    form.vehicleType = QStringLiteral("rental");

    // Cleaning happens in two steps: the draft trims name and plate, and requestBody trims the
    // remaining texts and upper-cases the plate.
    const VehicleCreateDraft draft = form.createDraft();
    // The draft keeps the plate trimmed in its typed case and make, model and workshop as typed.
    QCOMPARE(draft.name, QStringLiteral("Sprinter"));
    QCOMPARE(draft.licensePlate, QStringLiteral("b-ab 123"));
    QCOMPARE(draft.manufacturer, QStringLiteral(" Mercedes-Benz "));
    QCOMPARE(draft.authorizedWorkshop, QStringLiteral(" Autohaus Süd "));

    const QJsonObject body = draft.requestBody();
    const QStringList keys = {"name",
                              "manufacturer",
                              "model",
                              "fuel_type",
                              "transmission",
                              "license_plate",
                              "current_mileage",
                              "vehicle_type",
                              "authorized_workshop",
                              "reminder_email",
                              "reminder_sms",
                              "model_year",
                              "power_kw",
                              "service_interval_months",
                              "service_interval_mileage"};
    // The same size together with the presence of each listed key means the body holds these
    // fifteen and no others. No leasing key is among them, even though the type is "rental".
    QCOMPARE(QStringList(body.keys()).size(), keys.size());
    for (const QString &key : keys)
      QVERIFY2(body.contains(key), qPrintable(key));
    QCOMPARE(body.value(QStringLiteral("license_plate")).toString(), QStringLiteral("B-AB 123"));
    QCOMPARE(body.value(QStringLiteral("manufacturer")).toString(),
             QStringLiteral("Mercedes-Benz"));
    QCOMPARE(body.value(QStringLiteral("model")).toString(), QStringLiteral("316"));
    QCOMPARE(body.value(QStringLiteral("authorized_workshop")).toString(),
             QStringLiteral("Autohaus Süd"));
    QCOMPARE(body.value(QStringLiteral("reminder_email")), QJsonValue(QString()));
    QCOMPARE(body.value(QStringLiteral("reminder_sms")), QJsonValue(QString()));
    // The form's number fields were left empty, and like in an update they become null, not 0.
    for (const char *key :
         {"model_year", "power_kw", "service_interval_months", "service_interval_mileage"})
      QVERIFY2(body.value(QLatin1String(key)).isNull(), key);
    QCOMPARE(body.value(QStringLiteral("vehicle_type")).toString(), QStringLiteral("rental"));
  }

  void formIntegers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<qint64>>("expected");
    using V = std::optional<qint64>;
    QTest::newRow("plain") << "2019" << V(2019);
    // Only blanks at the ends are dropped; one between the digits makes the text unreadable, as a
    // later row shows.
    QTest::newRow("blanks around") << " 2019 \n" << V(2019);
    QTest::newRow("plus sign") << "+2019" << V(2019);
    QTest::newRow("minus sign") << "-5" << V(-5);
    // Empty text gives no value, the same result as unreadable text. Telling the two apart is left
    // to numberMessage, which accepts the empty field.
    QTest::newRow("empty") << "" << V();
    QTest::newRow("blank") << "   " << V();
    QTest::newRow("sign alone") << "+" << V();
    // A grouping dot is not skipped, so "2.019" is neither 2019 nor 2.
    QTest::newRow("grouping") << "2.019" << V();
    QTest::newRow("letters") << "2019a" << V();
    QTest::newRow("unit") << "110 kW" << V();
    QTest::newRow("inner blank") << "20 19" << V();
    // Digits of other scripts are not read, even though Unicode classes them as digits.
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("٢٠١٩") << V();
    // The largest 64-bit value is still read; one more gives no value instead of wrapping to a
    // negative number.
    QTest::newRow("largest") << "9223372036854775807" << V(std::numeric_limits<qint64>::max());
    QTest::newRow("overflow") << "9223372036854775808" << V();
  }

  void formIntegers() {
    QFETCH(QString, text);
    QFETCH(std::optional<qint64>, expected);
    QCOMPARE(formInteger(text), expected);
  }

  void editFormStartsFromTheVehicle() {
    Vehicle v;
    v.name = QStringLiteral("Golf");
    v.licensePlate = QStringLiteral("M-G 1");
    v.modelYear = 2019;
    v.powerKW = 110;
    v.serviceIntervalMileage = 30000;
    v.currentMileage = 123456;
    const VehicleFormState form = VehicleFormState::seededFrom(v);
    // Numbers the user types are held as text in the form. An unset one becomes an empty text
    // rather than "0", so saving without an edit sends null again.
    QCOMPARE(form.modelYear, QStringLiteral("2019"));
    QCOMPARE(form.powerKW, QStringLiteral("110"));
    QCOMPARE(form.serviceIntervalMileage, QStringLiteral("30000"));
    QCOMPARE(form.serviceIntervalMonths, QString());
    QCOMPARE(form.manufacturer, QString());
    QCOMPARE(form.vehicleType, QStringLiteral("owned"));
    // The current mileage is the exception: the form keeps it as a number, not as text.
    QCOMPARE(form.currentMileage, 123456);
  }

  void canSave_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("plate");
    QTest::addColumn<qint64>("mileage");
    QTest::addColumn<bool>("expected");
    // Mileage 0 is the lowest that can be saved. The numbers are written as qint64 because a row's
    // values must have exactly the column's type.
    QTest::newRow("filled, mileage 0") << "Golf"
                                       << "M-G 1" << qint64(0) << true;
    QTest::newRow("blank name") << "   "
                                << "M-G 1" << qint64(10) << false;
    QTest::newRow("blank plate") << "Golf"
                                 << " \n"
                                 << qint64(10) << false;
    QTest::newRow("negative mileage") << "Golf"
                                      << "M-G 1" << qint64(-1) << false;
  }

  void canSave() {
    QFETCH(QString, name);
    QFETCH(QString, plate);
    QFETCH(qint64, mileage);
    QFETCH(bool, expected);
    VehicleFormState form;
    form.name = name;
    form.licensePlate = plate;
    form.currentMileage = mileage;
    QCOMPARE(form.canSave(), expected);
  }

  // Model year, power and the intervals take no part in the save as numbers: any whole number is
  // saved and sent as typed. Only a text that does not read is refused beside its field, since
  // sending it as absent would drop what was typed.
  void otherNumbersDoNotBlockTheSave_data() {
    // The enum travels as an int and is cast back in the test.
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<std::optional<qint64>>("sent");
    QTest::addColumn<QString>("message"); // beside the field
    QTest::addColumn<QString>("blocked"); // why the save is off
    using F = VehicleNumberField;
    // Rows that can be saved expect neither a message nor a reason, even for an empty field.
    const auto sent = [](const char *name, F field, const QString &typed,
                         std::optional<qint64> value) {
      QTest::newRow(name) << int(field) << typed << value << QString() << QString();
    };
    // The label appears in both the message beside the field and the reason for the blocked save.
    // The empty number is a filler, since the test returns before it looks at the body.
    const auto refused = [](const char *name, F field, const QString &typed, const QString &label) {
      QTest::newRow(name) << int(field) << typed << std::optional<qint64>()
                          << QStringLiteral("„%1“ ist keine ganze Zahl.").arg(label)
                          << QStringLiteral("Bitte korrigieren: ") + label;
    };
    // Taken from the clock so the row stays two years ahead whenever the test runs: nextYear + 1
    // is the current year plus 2.
    const int nextYear = QDate::currentDate().year() + 1;
    sent("model year 1850", F::modelYear, u"1850"_qs, 1850);
    sent("model year 0", F::modelYear, u"0"_qs, 0);
    sent("model year in two years", F::modelYear, QString::number(nextYear + 1), nextYear + 1);
    sent("negative model year", F::modelYear, u"-2019"_qs, -2019);
    sent("negative power", F::powerKW, u"-110"_qs, -110);
    sent("power of millions", F::powerKW, u"+5000000"_qs, 5000000);
    sent("negative months", F::serviceIntervalMonths, u"-5"_qs, -5);
    // The blanks around the number are removed before it is read, and the sign is kept.
    sent("negative kilometre interval", F::serviceIntervalMileage, u" -30000 "_qs, -30000);
    sent("empty power", F::powerKW, QString(), std::nullopt);
    refused("model year with letters", F::modelYear, u"2019a"_qs, u"Baujahr"_qs);
    refused("power with a unit", F::powerKW, u"110 kW"_qs, u"Leistung"_qs);
    refused("months with a decimal", F::serviceIntervalMonths, u"1,5"_qs, u"Zeitintervall"_qs);
    // Twenty digits exceed the 64-bit range, so the text counts as unreadable and is not cut down
    // to the maximum.
    refused("kilometre interval past 64 bits", F::serviceIntervalMileage,
            u"99999999999999999999"_qs, u"Kilometerintervall"_qs);
  }
  void otherNumbersDoNotBlockTheSave() {
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(std::optional<qint64>, sent);
    QFETCH(QString, message);
    QFETCH(QString, blocked);
    VehicleFormState form;
    // Name and plate are filled so that the number field alone decides whether the form can be
    // saved.
    form.name = QStringLiteral("Golf");
    form.licensePlate = QStringLiteral("M-G 1");
    QString key;
    // Puts the text into the field under test and picks the JSON key that goes with it. The
    // default branch takes the kilometre interval, so a new enum value would land there unless it
    // gets its own case.
    switch (VehicleNumberField(field)) {
    case VehicleNumberField::modelYear:
      form.modelYear = typed;
      key = QStringLiteral("model_year");
      break;
    case VehicleNumberField::powerKW:
      form.powerKW = typed;
      key = QStringLiteral("power_kw");
      break;
    case VehicleNumberField::serviceIntervalMonths:
      form.serviceIntervalMonths = typed;
      key = QStringLiteral("service_interval_months");
      break;
    default:
      form.serviceIntervalMileage = typed;
      key = QStringLiteral("service_interval_mileage");
      break;
    }
    QCOMPARE(form.numberMessage(VehicleNumberField(field)).value_or(QString()), message);
    // The save is possible exactly when there is no reason against it, so the two answers are
    // checked against the same column.
    QCOMPARE(form.canSave(), blocked.isEmpty());
    QCOMPARE(form.saveBlockedReason().value_or(QString()), blocked);
    // A refused text would appear in the body as null, so there is nothing to compare.
    if (!blocked.isEmpty()) return;
    const QJsonValue value = form.createDraft().requestBody().value(key);
    // Null is expected exactly for the empty field; a typed 0 has to arrive as the number 0.
    QCOMPARE(value.isNull(), !sent);
    if (sent) QCOMPARE(value.toInteger(), *sent);
  }

  // The body over the vehicle as the service has it at the save: each key the user changed
  // carries the draft's value, every other the current one.
  void bodyOverTheCurrentVehicle_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QJsonObject>("expected"); // keys whose value the body must have
    // The contract as it stands at the save: the end date and the total differ from the opened
    // vehicle, the start values do not.
    const QJsonObject currentLease =
        leaseObject(QStringLiteral("2024-01-01"), QStringLiteral("2029-06-30"), 10, 90000);
    // Works on a copy, so the shared base objects stay as they are. Equal keys are overwritten, so
    // the second object wins.
    auto with = [](QJsonObject object, const QJsonObject &more) {
      for (auto it = more.begin(); it != more.end(); ++it)
        object.insert(it.key(), it.value());
      return object;
    };
    const QJsonObject currentRest{{"name", "Transporter"},
                                  {"current_mileage", 43500},
                                  {"last_service_date", "2026-12-01"},
                                  {"last_service_mileage", 43400},
                                  {"reminder_email", "neu@example.org"},
                                  {"vehicle_type", "leased"}};
    // Without an edit the newer values survive: the mileage sent is 43500, not the 42000 the form
    // was seeded with.
    QTest::newRow("nothing") << QString() << with(currentRest, currentLease);
    QTest::newRow("name") << QStringLiteral("name")
                          << with(with(currentRest, currentLease), {{"name", "Umbenannt"}});
    // The user's 50000 wins over both the opened 42000 and the newer 43500.
    QTest::newRow("mileage") << QStringLiteral("mileage")
                             << with(with(currentRest, currentLease), {{"current_mileage", 50000}});
    // Fields are merged one by one: the edited end date replaces 2029-06-30, while the newer total
    // of 90000 is kept.
    QTest::newRow("leasing end") << QStringLiteral("lease")
                                 << with(with(currentRest, currentLease),
                                         {{"lease_end_date", "2028-01-01"}});
    // Leaving "leased" clears the four leasing values, including those that changed in the
    // meantime.
    QTest::newRow("no longer leased")
        << QStringLiteral("owned")
        << with(with(currentRest, kNoLease), {{"vehicle_type", "owned"}});
  }
  void bodyOverTheCurrentVehicle() {
    QFETCH(QString, edit);
    QFETCH(QJsonObject, expected);
    // Three states meet here: the vehicle as opened, as it is now, and the draft. A field counts
    // as edited when the draft differs from the opened vehicle, so the form must be seeded from
    // the opened one and not from the current one.
    const Vehicle opened = leasedVehicle();
    Vehicle current = opened;
    current.currentMileage = 43500; // a trip ended meanwhile
    current.lastServiceDate = QStringLiteral("2026-12-01");
    current.lastServiceMileage = 43400;
    current.reminderEmail = QStringLiteral("neu@example.org");
    current.leaseEndDate = QStringLiteral("2029-06-30");
    current.leaseTotalMileage = 90000;

    VehicleFormState form = VehicleFormState::seededFrom(opened);
    if (edit == u"name") form.name = QStringLiteral("Umbenannt");
    if (edit == u"mileage") form.currentMileage = 50000;
    if (edit == u"owned") form.vehicleType = VehicleTypes::owned;
    VehicleUpdateDraft draft = form.updateDraft(opened);
    // This edit goes straight into the draft, and only after updateDraft has created it from the
    // form.
    if (edit == u"lease") draft.leaseEndDate = QStringLiteral("2028-01-01");

    const QJsonObject body = draft.requestBody(current);
    QCOMPARE(body.size(), 25);
    // Only the listed keys are compared. On a mismatch the value is wrapped in a small object,
    // because QJsonDocument takes an object or an array and not a bare value.
    for (auto it = expected.begin(); it != expected.end(); ++it)
      QVERIFY2(body.value(it.key()) == it.value(),
               qPrintable(it.key() + QStringLiteral(": ") +
                          QString::fromUtf8(QJsonDocument(QJsonObject{{"v", body.value(it.key())}})
                                                .toJson(QJsonDocument::Compact))));
  }
};

// Nothing here creates a widget, so the test runs without a GUI application or a display.
QTEST_GUILESS_MAIN(VehicleDraftsTest)
#include "tst_vehicledrafts.moc"
