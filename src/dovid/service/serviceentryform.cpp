#include "dovid/service/serviceentryform.h"

#include "dovid/vehicledata/vehicledue.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

namespace {

const QString kMounted = QStringLiteral("mounted");

// The number behind a form's text with "," or "." as decimal separator, the whole text.
std::optional<platform::Decimal> decimalOf(const QString &text) {
  // "4,5" becomes "4.5". Grouping is not understood: "1,234" is read as a little over one, and
  // "1.234,50" reaches the parser as "1.234.50".
  QString plain = text.trimmed();
  plain.replace(u',', u'.');
  return platform::Decimal::parsePlain(plain);
}

} // namespace

ServiceEntryForm::ServiceEntryForm(Vehicle vehicle, const QList<ServiceRecord> &serviceRecords,
                                   QList<VehicleTireRecord> tireRecords, QDate today)
    : warrantyUntil(today), m_vehicle(std::move(vehicle)), m_tireRecords(std::move(tireRecords)) {
  // Reads the member, because the parameter has been moved from by now.
  workshop = defaultWorkshop(m_vehicle, serviceRecords);
}

QStringList ServiceEntryForm::axleChoices() {
  return {QStringLiteral("Vorderachse"), QStringLiteral("Hinterachse"),
          QStringLiteral("Beide Achsen")};
}

// newTire() compares against the first two texts, so a new wording has to be changed there as
// well.
QStringList ServiceEntryForm::tireActionChoices() {
  return {QStringLiteral("Reifenwechsel"), QStringLiteral("Montage"), QStringLiteral("Auswuchten"),
          QStringLiteral("Reparatur")};
}

// These texts are also matched in newTire() and produced by seasonText(); the three places have to
// agree.
QStringList ServiceEntryForm::tireSeasonChoices() {
  return {QStringLiteral("Sommer"), QStringLiteral("Winter"), QStringLiteral("Ganzjahr")};
}

QList<ServiceCategory> ServiceEntryForm::offeredCategories() {
  QList<ServiceCategory> offered = serviceCategory::allCases();
  // makeDetails() has no details for this category either.
  offered.removeAll(ServiceCategory::tuv);
  return offered;
}

// ---- Reading and checking ----------------------------------------------------------

std::optional<QString> ServiceEntryForm::trimmedOrNil(const QString &text) {
  // Text of nothing but spaces counts as not filled in.
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

// Empty and unreadable text both give no value, so the message methods test for empty text first
// to tell them apart.
std::optional<double> ServiceEntryForm::numberValue(const QString &text) {
  if (text.trimmed().isEmpty()) return std::nullopt;
  const auto value = decimalOf(text);
  if (!value) return std::nullopt;
  return value->toDouble();
}

// Stays a decimal because an amount such as 19,99 has no exact double.
std::optional<platform::Decimal> ServiceEntryForm::cost() const {
  if (costText.trimmed().isEmpty()) return std::nullopt;
  return decimalOf(costText);
}

bool ServiceEntryForm::isCostValid() const {
  return !costMessage();
}

std::optional<QString> ServiceEntryForm::mileageMessage() const {
  // `mileage` is held as a number, not as text, so this flag alone tells unreadable input from an
  // empty field.
  if (mileageUnreadable) return QStringLiteral("Die Service-km sind keine ganze Zahl.");
  return std::nullopt;
}

std::optional<QString> ServiceEntryForm::costMessage() const {
  if (costText.trimmed().isEmpty()) return std::nullopt;
  const auto value = decimalOf(costText);
  if (!value) return QStringLiteral("Die Kosten müssen als gültige Zahl eingegeben werden.");
  return std::nullopt;
}

std::optional<QString> ServiceEntryForm::oilQuantityMessage() const {
  // Only the chosen category is checked: a bad quantity left behind after a switch away from oil
  // must not block the save, and makeDetails() ignores it as well.
  if (serviceCategory != ServiceCategory::oil || oilQuantityText.trimmed().isEmpty())
    return std::nullopt;
  const auto value = numberValue(oilQuantityText);
  // Any quantity that reads is taken as typed.
  if (!value) return QStringLiteral("Die Ölmenge muss eine Zahl sein (z. B. 4,5).");
  return std::nullopt;
}

std::optional<QString> ServiceEntryForm::treadDepthMessage() const {
  if (serviceCategory != ServiceCategory::tires || treadDepthText.trimmed().isEmpty())
    return std::nullopt;
  const auto value = numberValue(treadDepthText);
  // Any depth that reads is taken as typed, as the tire sets take it.
  if (!value) return QStringLiteral("Die Profiltiefe muss eine Zahl sein (z. B. 7,5).");
  return std::nullopt;
}

bool ServiceEntryForm::isServiceDateAllowed(QDate today) const {
  // Today itself is allowed, an unset date is not.
  return serviceDate && *serviceDate <= today;
}

bool ServiceEntryForm::canSave(QDate today) const {
  // A negative mileage has no message of its own; it only keeps the save off.
  return !validationMessage(today) && !(mileage && *mileage < 0);
}

// Reports one problem at a time, except that missing fields are gathered into one sentence: with
// neither date nor mileage it reads "Bitte ausfüllen: Servicedatum, Service-km". A date in the
// future returns at once, before the mileage is looked at.
std::optional<QString> ServiceEntryForm::validationMessage(QDate today) const {
  QStringList missing;
  if (!serviceDate)
    missing << QStringLiteral("Servicedatum");
  else if (*serviceDate > today)
    return QStringLiteral("Das Servicedatum darf nicht in der Zukunft liegen.");
  // Unreadable mileage is not listed as missing, since the user did type something;
  // mileageMessage() below names that problem.
  if (!mileage && !mileageUnreadable) missing << QStringLiteral("Service-km");
  if (!missing.isEmpty()) return QStringLiteral("Bitte ausfüllen: ") + missing.join(u", ");
  if (const auto message = mileageMessage()) return message;
  if (!isCostValid()) return QStringLiteral("Die Kosten sind ungültig.");
  if (const auto message = oilQuantityMessage()) return message;
  if (const auto message = treadDepthMessage()) return message;
  return std::nullopt;
}

// ---- Building the record -----------------------------------------------------------

std::optional<ServiceDetails> ServiceEntryForm::makeDetails() const {
  // Only the fields of the chosen category are copied, so input left over from another category
  // never reaches the record.
  ServiceDetails d;
  using enum ServiceCategory;
  switch (serviceCategory) {
  case inspection:
  case other:
    d.workDescription = trimmedOrNil(workDescription);
    break;
  case oil:
    d.workDescription = trimmedOrNil(workDescription);
    d.oilGrade = trimmedOrNil(oilGrade);
    d.oilQuantityLiters = numberValue(oilQuantityText);
    d.oilFilterReplaced = oilFilterReplaced;
    break;
  case brakes:
    d.workDescription = trimmedOrNil(workDescription);
    d.axle = trimmedOrNil(brakeAxle);
    d.brakePadsReplaced = brakePadsReplaced;
    d.brakeDiscsReplaced = brakeDiscsReplaced;
    d.brakeFluidChanged = brakeFluidChanged;
    break;
  case tires:
    d.workDescription = trimmedOrNil(workDescription);
    d.tireAction = trimmedOrNil(tireAction);
    d.tireSeason = trimmedOrNil(tireSeason);
    // For a listed maker the choice itself supplies the name and the text field is ignored; only
    // "other" reads the typed name, and a blank one counts as none.
    d.tireManufacturer = m_selectedTireManufacturer == TireManufacturer::other
                             ? trimmedOrNil(tireManufacturer)
                             : std::optional(rawValue(m_selectedTireManufacturer));
    d.tireModel = trimmedOrNil(tireModel);
    d.tireSize = trimmedOrNil(tireSize);
    d.treadDepthMillimeters = numberValue(treadDepthText);
    break;
  case repair:
  case bodywork:
  case electrical:
    d.workDescription = trimmedOrNil(workDescription);
    d.component = trimmedOrNil(component);
    break;
  case tuv:
    return std::nullopt;
  }
  // With nothing filled in there are no details at all, rather than an empty set of them.
  if (d.isEmpty()) return std::nullopt;
  return d;
}

std::optional<QDate> ServiceEntryForm::nextServiceDate() const {
  if (serviceCategory != ServiceCategory::inspection || !serviceDate) return std::nullopt;
  const auto months = m_vehicle.serviceIntervalMonths;
  // The limit of 12000 months, a thousand years, also keeps the conversion to int in range. Zero
  // or a negative interval means no next date.
  if (!months || *months <= 0 || *months > 12 * 1000) return std::nullopt;
  // QDate keeps the day of the month, or the last day of a shorter month.
  return serviceDate->addMonths(int(*months));
}

std::optional<qint64> ServiceEntryForm::nextServiceMileage() const {
  if (serviceCategory != ServiceCategory::inspection || !mileage) return std::nullopt;
  const auto interval = m_vehicle.serviceIntervalMileage;
  if (!interval || *interval <= 0) return std::nullopt;
  qint64 sum = 0;
  // True on overflow, where no target is given instead of a wrapped number. Normally 85000 km with
  // an interval of 15000 gives 100000.
  if (__builtin_add_overflow(*mileage, *interval, &sum)) return std::nullopt;
  return sum;
}

std::optional<ServiceNewTireDraft> ServiceEntryForm::newTire() const {
  // A new set is drafted only when no existing one is selected, so the draft never carries both
  // tireMountedID and newTire.
  if (serviceCategory != ServiceCategory::tires || m_selectedTireRecordID) return std::nullopt;
  // Only these two actions create a set; balancing or repairing leaves the stock of tires as it
  // is.
  if (tireAction != u"Reifenwechsel" && tireAction != u"Montage") return std::nullopt;
  ServiceNewTireDraft tire;
  // The reverse of seasonText(). A season unknown to both passes through unchanged, so it survives
  // the round trip through the form.
  if (tireSeason == u"Sommer")
    tire.season = QStringLiteral("summer");
  else if (tireSeason == u"Winter")
    tire.season = QStringLiteral("winter");
  else if (tireSeason == u"Ganzjahr")
    tire.season = QStringLiteral("allSeason");
  else
    tire.season = tireSeason;
  // Taken from the details so that trimming, number parsing and the choice of maker follow the
  // same rules in both parts of the draft.
  const auto details = makeDetails();
  if (details) {
    tire.manufacturer = details->tireManufacturer;
    tire.model = details->tireModel;
    tire.tireSize = details->tireSize;
    tire.treadDepthMM = details->treadDepthMillimeters;
  }
  return tire;
}

ServiceEntryDraft ServiceEntryForm::draft() const {
  ServiceEntryDraft d;
  // The invalid date and the zero below stand for input that is not there; canSave() is false in
  // both cases.
  d.serviceDate = serviceDate.value_or(QDate());
  d.mileage = mileage.value_or(0);
  d.serviceType = serviceCategory::rawValue(serviceCategory);
  d.details = makeDetails();
  if (const auto plan = selectedServicePlan()) {
    // The plan's title needs a place even when no detail was typed, so an empty set of details is
    // created for it.
    if (!d.details) d.details = ServiceDetails{};
    d.details->servicePlanTitle = plan->displayTitle();
  }
  d.workshop = workshop;
  d.cost = cost();
  d.invoiceNumber = invoiceNumber;
  if (hasWarrantyUntil) d.warrantyUntil = warrantyUntil;
  d.nextServiceDate = nextServiceDate();
  d.nextServiceMileage = nextServiceMileage();
  d.notes = notes;
  d.receiptPath = QString();
  // A tire set selected before the category was changed stays selected in the form but is not
  // sent.
  if (serviceCategory == ServiceCategory::tires) d.tireMountedID = m_selectedTireRecordID;
  d.newTire = newTire();
  d.servicePlanID = m_selectedServicePlanID;
  return d;
}

QString ServiceEntryForm::defaultWorkshop(const Vehicle &vehicle,
                                          const QList<ServiceRecord> &records) {
  // The first record with a non-blank workshop wins, so the order of the caller's list decides.
  // The vehicle's authorised workshop is only the fallback.
  for (const ServiceRecord &record : records)
    if (record.workshop)
      if (const auto name = trimmedOrNil(*record.workshop)) return *name;
  return vehicle.authorizedWorkshop.value_or(QString()).trimmed();
}

QStringList ServiceEntryForm::workshopChoices(QStringList names) const {
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // The collator sorts by the rules of the locale, so names with umlauts fall where a reader
  // expects them, which plain code point order would not do.
  std::stable_sort(names.begin(), names.end(), [&collator](const QString &a, const QString &b) {
    return collator.compare(a, b) < 0;
  });
  // Case is ignored, so "autohaus nord" counts as known when the list has "Autohaus Nord" and is
  // not offered twice.
  const bool known = std::any_of(names.cbegin(), names.cend(), [this](const QString &name) {
    return name.compare(workshop, Qt::CaseInsensitive) == 0;
  });
  // Added after the sort, so that the current value stands at the top.
  if (!workshop.isEmpty() && !known) names.prepend(workshop);
  return names;
}

QString ServiceEntryForm::bannerText(const std::optional<QString> &saveErrorMessage,
                                     const QString &errorMessage) {
  // A blank save error does not hide the general message.
  if (saveErrorMessage)
    if (const auto text = trimmedOrNil(*saveErrorMessage)) return *text;
  return errorMessage;
}

// ---- Tire sets ----------------------------------------------------------------------

QList<VehicleTireRecord> ServiceEntryForm::sortedTireRecords(QList<VehicleTireRecord> records) {
  // An explicit key gives a strict weak order: mounted sets first, then the status text, then
  // the highest id. Sets with the same key keep their order.
  std::stable_sort(records.begin(), records.end(),
                   [](const VehicleTireRecord &a, const VehicleTireRecord &b) {
                     // Mounted sets 4 and 7 and an unmounted set 9 come out as 7, 4, 9: the higher
                     // id counts only between sets of equal status.
                     const bool aMounted = a.status == kMounted;
                     const bool bMounted = b.status == kMounted;
                     if (aMounted != bMounted) return aMounted;
                     if (a.status != b.status) return a.status < b.status;
                     return a.id > b.id;
                   });
  return records;
}

QString ServiceEntryForm::seasonText(const QString &apiSeason) {
  if (apiSeason == u"summer") return QStringLiteral("Sommer");
  if (apiSeason == u"winter") return QStringLiteral("Winter");
  if (apiSeason == u"allSeason") return QStringLiteral("Ganzjahr");
  return apiSeason;
}

QString ServiceEntryForm::tireRecordLabel(const VehicleTireRecord &record) {
  QStringList parts;
  // Blank or missing parts are left out together with their separator: a winter set with only a
  // size reads "Winter · 205/55 R16".
  for (const auto &part : {record.manufacturer, record.model, record.tireSize})
    if (part)
      if (const auto text = trimmedOrNil(*part)) parts << *text;
  const QString season = seasonText(record.season);
  if (parts.isEmpty()) return season;
  return season + QStringLiteral(" · ") + parts.join(QStringLiteral(" · "));
}

void ServiceEntryForm::selectTireRecord(std::optional<qint64> id) {
  // Choosing the same set again must not overwrite what the user has edited in the fields since.
  if (id == m_selectedTireRecordID) return;
  m_selectedTireRecordID = id;
  if (!id) {
    // Without a set the fields return to their defaults, so data of the former set does not end up
    // in a new one.
    resetTireFields();
    return;
  }
  for (const VehicleTireRecord &record : m_tireRecords)
    if (record.id == *id) {
      applyTireRecord(record);
      return;
    }
}

void ServiceEntryForm::resetTireFields() {
  tireSeason = QStringLiteral("Sommer");
  setSelectedTireManufacturer(TireManufacturer::continental);
  // Follows the setter, which may write the maker's name into this field. Empty text does no harm
  // here, since makeDetails() takes the name from the choice.
  tireManufacturer.clear();
  tireModel.clear();
  tireSize.clear();
  treadDepthText.clear();
}

void ServiceEntryForm::applyTireRecord(const VehicleTireRecord &record) {
  tireSeason = seasonText(record.season);
  // Filled before the setter runs: for "other" the setter keeps a name that is not in the list, so
  // the record's own maker survives.
  tireManufacturer = record.manufacturer.value_or(QString());
  TireManufacturer choice = TireManufacturer::other;
  // Case is ignored when looking for a listed maker. A name that matches none, or a missing one,
  // ends as "other".
  for (const TireManufacturer m : allTireManufacturers())
    if (rawValue(m).compare(tireManufacturer, Qt::CaseInsensitive) == 0) {
      choice = m;
      break;
    }
  setSelectedTireManufacturer(choice);
  tireModel = record.model.value_or(QString());
  tireSize = record.tireSize.value_or(QString());
  // Shown with a decimal comma, "7.5" as "7,5"; decimalOf() turns it back when the number is read.
  treadDepthText = record.treadDepthMM.value_or(QString()).replace(u'.', u',');
}

void ServiceEntryForm::setSelectedTireManufacturer(TireManufacturer manufacturer) {
  if (manufacturer == m_selectedTireManufacturer) return;
  m_selectedTireManufacturer = manufacturer;
  if (manufacturer != TireManufacturer::other) {
    // Keeps the text in step with the choice. The loop below relies on it to recognise a name left
    // over from a listed maker.
    tireManufacturer = rawValue(manufacturer);
    return;
  }
  // "Andere" starts empty unless a name of its own was typed.
  for (const TireManufacturer m : allTireManufacturers())
    if (m != TireManufacturer::other && tireManufacturer == rawValue(m)) {
      tireManufacturer.clear();
      return;
    }
}

// ---- Open service plans -------------------------------------------------------------

void ServiceEntryForm::startLoadingServicePlans() {
  // The plans and the selection stay as they are while loading; only the former error goes.
  m_isLoadingServicePlans = true;
  m_servicePlansError.reset();
}

void ServiceEntryForm::servicePlansLoaded(const QList<ServicePlanItem> &plans) {
  m_openServicePlans.clear();
  for (const ServicePlanItem &plan : plans)
    if (plan.status == u"open") m_openServicePlans << plan;
  // Has to follow the rebuilding of the list, which selectedServicePlan() searches. A plan that is
  // no longer open loses its selection, otherwise draft() would still send its id.
  if (m_selectedServicePlanID && !selectedServicePlan()) m_selectedServicePlanID.reset();
  m_isLoadingServicePlans = false;
}

void ServiceEntryForm::servicePlansFailed(const QString &description) {
  m_openServicePlans.clear();
  // With the list gone the choice can no longer be shown, so it must not go into a draft unseen.
  m_selectedServicePlanID.reset();
  m_servicePlansError = description;
  m_isLoadingServicePlans = false;
}

std::optional<ServicePlanItem> ServiceEntryForm::selectedServicePlan() const {
  if (!m_selectedServicePlanID) return std::nullopt;
  for (const ServicePlanItem &plan : m_openServicePlans)
    if (plan.id == *m_selectedServicePlanID) return plan;
  return std::nullopt;
}

QString ServiceEntryForm::planRowText(const ServicePlanItem &plan) {
  QStringList parts;
  if (plan.plannedDate)
    parts << QStringLiteral("fällig am ") + formatAPIDateGerman(*plan.plannedDate);
  // A planned mileage of zero or less is treated as not given. In a German locale 15000 reads "bei
  // 15.000 km".
  if (plan.plannedMileage && *plan.plannedMileage >= 1)
    parts << QStringLiteral("bei ") + QLocale().toString(*plan.plannedMileage) +
                 QStringLiteral(" km");
  const QString joined = parts.join(QStringLiteral(" · "));
  if (joined.isEmpty()) return plan.displayTitle();
  return plan.displayTitle() + QStringLiteral(" – ") + joined;
}

QString ServiceEntryForm::planExplanation() const {
  // The title quoted below is the same displayTitle() that draft() stores as servicePlanTitle, so
  // the two have to change together.
  const auto plan = selectedServicePlan();
  if (!plan) return QStringLiteral("Ohne Auswahl bleiben alle Planungen offen.");
  return QStringLiteral("Der Eintrag erscheint in der Servicehistorie als „") +
         plan->displayTitle() +
         QStringLiteral("“. Nur diese Planung wird nach erfolgreichem Speichern als erledigt "
                        "markiert; alle anderen bleiben offen.");
}
