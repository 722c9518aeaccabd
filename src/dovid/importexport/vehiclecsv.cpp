#include "dovid/importexport/vehiclecsv.h"

#include "dovid/importexport/csvexport.h"
#include "dovid/importexport/csvtokenizer.h"

#include <QDate>

namespace {

struct FieldInfo {
  VehicleCSVField field;
  const char16_t *header;
  const char *apiKey;
  std::array<const char *, 4> furtherForms; // unused places stay null
  bool required;
};

const std::array<FieldInfo, vehiclecsvfield::kCount> &fieldTable() {
  using F = VehicleCSVField;
  static const std::array<FieldInfo, vehiclecsvfield::kCount> table{{
      {F::name, u"Fahrzeugname", "name", {"fahrzeug", "bezeichnung"}, true},
      {F::licensePlate, u"Kennzeichen", "license_plate", {"kfzkennzeichen", "plate"}, true},
      {F::currentMileage,
       u"Kilometerstand",
       "current_mileage",
       {"km", "kmstand", "aktuellerkilometerstand", "mileage"},
       true},
      {F::manufacturer, u"Hersteller", "manufacturer", {"marke"}, false},
      {F::model, u"Modell", "model", {"typ"}, false},
      {F::modelYear, u"Baujahr", "model_year", {"modelljahr", "jahr"}, false},
      {F::fuelType, u"Kraftstoff", "fuel_type", {"antrieb", "kraftstoffart"}, false},
      {F::transmission, u"Getriebe", "transmission", {"schaltung"}, false},
      {F::powerKW, u"Leistung (kW)", "power_kw", {"leistung", "kw", "leistungkw"}, false},
      {F::vehicleType, u"Fahrzeugart", "vehicle_type", {"art", "besitzart"}, false},
      {F::authorizedWorkshop, u"Werkstatt", "authorized_workshop", {"vertragswerkstatt"}, false},
      {F::serviceIntervalMonths,
       u"Serviceintervall Monate",
       "service_interval_months",
       {"serviceintervallmonate"},
       false},
      {F::serviceIntervalMileage,
       u"Serviceintervall km",
       "service_interval_mileage",
       {"serviceintervallkm", "serviceintervallkilometer"},
       false},
      {F::lastServiceDate, u"Letzter Service", "last_service_date", {"letzterservicedatum"}, false},
      {F::lastServiceMileage,
       u"Letzter Service km",
       "last_service_mileage",
       {"letzterservicekilometer"},
       false},
      {F::inspectionDate,
       u"Letzte HU",
       "inspection_date",
       {"letztepruefung", "letztehauptuntersuchung", "letztertuev"},
       false},
      {F::inspectionMileage,
       u"HU km",
       "inspection_mileage",
       {"huk", "pruefkilometer", "tuevkm"},
       false},
      {F::tuvDueDate,
       u"HU fällig",
       "tuv_due_date",
       {"huefaellig", "tuevfaellig", "naechstehu", "naechstertuev"},
       false},
      {F::tuvAppointmentDate, u"HU Termin", "tuv_appointment_date", {"tuevtermin"}, false},
      {F::leaseStartDate,
       u"Leasingbeginn",
       "lease_start_date",
       {"leasingstart", "vertragsbeginn"},
       false},
      {F::leaseEndDate, u"Leasingende", "lease_end_date", {"vertragsende"}, false},
      {F::leaseStartMileage,
       u"Leasing Start km",
       "lease_start_mileage",
       {"leasingstartkilometer", "kmbeivertragsbeginn"},
       false},
      {F::leaseTotalMileage,
       u"Leasing Laufleistung",
       "lease_total_mileage",
       {"vereinbartelaufleistung", "leasingkm"},
       false},
      {F::reminderEmail,
       u"Erinnerung E-Mail",
       "reminder_email",
       {"erinnerungemail", "email"},
       false},
      {F::reminderSMS, u"Erinnerung SMS", "reminder_sms", {"erinnerungsms", "sms"}, false},
  }};
  return table;
}

const FieldInfo &info(VehicleCSVField field) {
  return fieldTable()[static_cast<size_t>(field)];
}

// Normalised header form → field, first field in table order wins.
const QHash<QString, VehicleCSVField> &aliasIndex() {
  static const QHash<QString, VehicleCSVField> index = [] {
    QHash<QString, VehicleCSVField> built;
    for (const VehicleCSVField field : vehiclecsvfield::allFields())
      for (const QString &alias : vehiclecsvfield::aliases(field))
        if (!built.contains(alias)) built.insert(alias, field);
    return built;
  }();
  return index;
}

struct IntegerRule {
  VehicleCSVField field;
  qint64 minimum;
  qint64 maximum;
};

QString quoted(const QString &cell) {
  return QStringLiteral("„") + cell + QStringLiteral("“");
}

QString optionalText(const std::optional<QString> &text) {
  return text.value_or(QString());
}

QString optionalInteger(const std::optional<qint64> &value) {
  return value ? QString::number(*value) : QString();
}

std::optional<QString> ownershipKind(const QString &normalised) {
  static const QHash<QString, QString> kinds{
      {QString(), QStringLiteral("owned")},
      {QStringLiteral("owned"), QStringLiteral("owned")},
      {QStringLiteral("eigentum"), QStringLiteral("owned")},
      {QStringLiteral("eigen"), QStringLiteral("owned")},
      {QStringLiteral("kauf"), QStringLiteral("owned")},
      {QStringLiteral("gekauft"), QStringLiteral("owned")},
      {QStringLiteral("leased"), QStringLiteral("leased")},
      {QStringLiteral("leasing"), QStringLiteral("leased")},
      {QStringLiteral("geleast"), QStringLiteral("leased")},
      {QStringLiteral("rental"), QStringLiteral("rental")},
      {QStringLiteral("miete"), QStringLiteral("rental")},
      {QStringLiteral("mietwagen"), QStringLiteral("rental")},
      {QStringLiteral("gemietet"), QStringLiteral("rental")},
  };
  const auto found = kinds.constFind(normalised);
  if (found == kinds.constEnd()) return std::nullopt;
  return *found;
}

bool isDateField(VehicleCSVField field) {
  using F = VehicleCSVField;
  return field == F::lastServiceDate || field == F::inspectionDate || field == F::tuvDueDate ||
         field == F::tuvAppointmentDate || field == F::leaseStartDate || field == F::leaseEndDate;
}

// Plain digits are read without a copy; anything else goes the whole way.
std::optional<qint64> integerValue(QStringView cell) {
  if (cell.isEmpty() || cell.size() > 18) return VehicleCSVParser::parseInteger(cell.toString());
  qint64 value = 0;
  for (const QChar c : cell) {
    if (c < u'0' || c > u'9') return VehicleCSVParser::parseInteger(cell.toString());
    value = value * 10 + (c.unicode() - u'0');
  }
  return value;
}

std::optional<QString> dateValue(QStringView text) {
  // "dd.MM.yyyy", "d.M.yyyy" or "yyyy-MM-dd", each as a whole, with four-digit years.
  auto number = [](QStringView piece, qsizetype minimum, qsizetype maximum) -> int {
    if (piece.size() < minimum || piece.size() > maximum) return -1;
    int value = 0;
    for (const QChar c : piece) {
      if (c < u'0' || c > u'9') return -1;
      value = value * 10 + (c.unicode() - u'0');
    }
    return value;
  };
  QDate date;
  const QList<QStringView> german = text.split(u'.');
  if (german.size() == 3) {
    date = QDate(number(german[2], 4, 4), number(german[1], 1, 2), number(german[0], 1, 2));
  } else {
    const QList<QStringView> iso = text.split(u'-');
    if (iso.size() == 3)
      date = QDate(number(iso[0], 4, 4), number(iso[1], 2, 2), number(iso[2], 2, 2));
  }
  if (!date.isValid() || date.year() < 1) return std::nullopt;
  return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// Checks one data record and builds its request body.
class RowValidator {
public:
  RowValidator(const VehicleCSVParser::ColumnMap &columns, const QSet<QString> &existingKeys)
      : m_columns(columns), m_existingKeys(existingKeys),
        m_currentYear(QDate::currentDate().year()) {}

  VehicleCSVRow validate(const CSVRecordView &record, int line) {
    using F = VehicleCSVField;
    VehicleCSVRow row;
    row.id = line;
    row.name = value(F::name, record).toString();
    row.licensePlate = value(F::licensePlate, record).toString().toUpper();
    const QStringView mileageCell = value(F::currentMileage, record);
    row.currentMileage = integerValue(mileageCell);

    if (row.name.isEmpty())
      row.issues << QStringLiteral("Fahrzeugname fehlt");
    else if (csvCharacterCount(row.name) > 120)
      row.issues << QStringLiteral("Fahrzeugname zu lang (max. 120)");
    if (row.licensePlate.isEmpty())
      row.issues << QStringLiteral("Kennzeichen fehlt");
    else if (csvCharacterCount(row.licensePlate) > 30)
      row.issues << QStringLiteral("Kennzeichen zu lang (max. 30)");
    if (mileageCell.isEmpty())
      row.issues << QStringLiteral("Kilometerstand fehlt");
    else if (!row.currentMileage || *row.currentMileage < 0)
      row.issues << QStringLiteral("Kilometerstand ungültig: ") + quoted(mileageCell.toString());

    // Every row sends these keys; starting from a copy of them spares growing the object key
    // by key.
    static const QJsonObject keys = [] {
      QJsonObject all;
      for (const VehicleCSVField field : vehiclecsvfield::allFields())
        if (!isDateField(field)) all.insert(vehiclecsvfield::apiKey(field), QJsonValue::Null);
      return all;
    }();
    QJsonObject &payload = row.payload;
    payload = keys;
    payload.insert(QStringLiteral("name"), row.name);
    payload.insert(QStringLiteral("license_plate"), row.licensePlate);
    payload.insert(QStringLiteral("current_mileage"), row.currentMileage.value_or(0));

    if (!row.licensePlate.isEmpty()) {
      const QString key = VehicleCSVParser::plateKey(row.licensePlate);
      if (m_existingKeys.contains(key))
        row.issues << QStringLiteral("Kennzeichen ist bereits als Fahrzeug angelegt");
      const auto earlier = m_firstLineOfPlate.constFind(key);
      if (earlier != m_firstLineOfPlate.constEnd())
        row.issues
            << QStringLiteral("Kennzeichen doppelt in der Datei (wie Zeile %1)").arg(*earlier);
      else
        m_firstLineOfPlate.insert(key, line);
    }

    for (const F field : {F::manufacturer, F::model, F::fuelType, F::transmission,
                          F::authorizedWorkshop, F::reminderEmail, F::reminderSMS})
      payload.insert(vehiclecsvfield::apiKey(field), value(field, record).toString());

    const QString kindCell = value(F::vehicleType, record).toString();
    if (const std::optional<QString> kind = ownershipKind(normalizeCSVHeader(kindCell))) {
      payload.insert(QStringLiteral("vehicle_type"), *kind);
    } else {
      payload.remove(QStringLiteral("vehicle_type"));
      row.issues << QStringLiteral("Fahrzeugart ungültig: ") + quoted(kindCell) +
                        QStringLiteral(" (Eigentum, Leasing oder Miete)");
    }

    const std::array<IntegerRule, 8> integers{{
        {F::modelYear, 1900, m_currentYear + 1},
        {F::powerKW, 1, 2000},
        {F::serviceIntervalMonths, 1, 120},
        {F::serviceIntervalMileage, 1, 500000},
        {F::lastServiceMileage, 0, 5000000},
        {F::inspectionMileage, 0, 5000000},
        {F::leaseStartMileage, 0, 5000000},
        {F::leaseTotalMileage, 1, 5000000},
    }};
    for (const IntegerRule &rule : integers) {
      const QStringView cell = value(rule.field, record);
      const QString key = vehiclecsvfield::apiKey(rule.field);
      if (cell.isEmpty()) {
        payload.insert(key, QJsonValue::Null);
        continue;
      }
      const std::optional<qint64> number = integerValue(cell);
      if (number && *number >= rule.minimum && *number <= rule.maximum) {
        payload.insert(key, *number);
      } else {
        payload.remove(key);
        row.issues << vehiclecsvfield::header(rule.field) + QStringLiteral(" ungültig: ") +
                          quoted(cell.toString());
      }
    }

    for (const F field : {F::lastServiceDate, F::inspectionDate, F::tuvDueDate,
                          F::tuvAppointmentDate, F::leaseStartDate, F::leaseEndDate}) {
      const QStringView cell = value(field, record);
      if (cell.isEmpty()) continue;
      if (const std::optional<QString> date = dateValue(cell))
        payload.insert(vehiclecsvfield::apiKey(field), *date);
      else
        row.issues << vehiclecsvfield::header(field) + QStringLiteral(" kein gültiges Datum: ") +
                          quoted(cell.toString());
    }
    return row;
  }

private:
  QStringView value(VehicleCSVField field, const CSVRecordView &record) const {
    const auto column = m_columns.constFind(field);
    if (column == m_columns.constEnd() || *column >= record.size()) return {};
    return record[*column].trimmed();
  }

  const VehicleCSVParser::ColumnMap &m_columns;
  const QSet<QString> &m_existingKeys;
  const int m_currentYear;
  QHash<QString, int> m_firstLineOfPlate;
};

} // namespace

namespace vehiclecsvfield {

const std::array<VehicleCSVField, kCount> &allFields() {
  static const std::array<VehicleCSVField, kCount> fields = [] {
    std::array<VehicleCSVField, kCount> built{};
    for (int i = 0; i < kCount; ++i)
      built[i] = static_cast<VehicleCSVField>(i);
    return built;
  }();
  return fields;
}

QString header(VehicleCSVField field) {
  return QString::fromUtf16(info(field).header);
}

QString apiKey(VehicleCSVField field) {
  return QString::fromLatin1(info(field).apiKey);
}

std::optional<VehicleCSVField> fromAPIKey(const QString &key) {
  for (const FieldInfo &entry : fieldTable())
    if (key == QLatin1String(entry.apiKey)) return entry.field;
  return std::nullopt;
}

QStringList aliases(VehicleCSVField field) {
  const FieldInfo &entry = info(field);
  QStringList list{normalizeCSVHeader(header(field)), normalizeCSVHeader(apiKey(field))};
  for (const char *form : entry.furtherForms)
    if (form) list << QString::fromLatin1(form);
  return list;
}

bool isRequired(VehicleCSVField field) {
  return info(field).required;
}

QString exportValue(VehicleCSVField field, const Vehicle &v) {
  using F = VehicleCSVField;
  switch (field) {
  case F::name:
    return v.name;
  case F::licensePlate:
    return v.licensePlate;
  case F::currentMileage:
    return QString::number(v.currentMileage);
  case F::manufacturer:
    return optionalText(v.manufacturer);
  case F::model:
    return optionalText(v.model);
  case F::modelYear:
    return optionalInteger(v.modelYear);
  case F::fuelType:
    return optionalText(v.fuelType);
  case F::transmission:
    return optionalText(v.transmission);
  case F::powerKW:
    return optionalInteger(v.powerKW);
  case F::vehicleType:
    if (v.vehicleType == QStringLiteral("leased")) return QStringLiteral("Leasing");
    if (v.vehicleType == QStringLiteral("rental")) return QStringLiteral("Miete");
    return QStringLiteral("Eigentum");
  case F::authorizedWorkshop:
    return optionalText(v.authorizedWorkshop);
  case F::serviceIntervalMonths:
    return optionalInteger(v.serviceIntervalMonths);
  case F::serviceIntervalMileage:
    return optionalInteger(v.serviceIntervalMileage);
  case F::lastServiceDate:
    return csvExportDate(v.lastServiceDate);
  case F::lastServiceMileage:
    return optionalInteger(v.lastServiceMileage);
  case F::inspectionDate:
    return csvExportDate(v.inspectionDate);
  case F::inspectionMileage:
    return optionalInteger(v.inspectionMileage);
  case F::tuvDueDate:
    return csvExportDate(v.tuvDueDate);
  case F::tuvAppointmentDate:
    return csvExportDate(v.tuvAppointmentDate);
  case F::leaseStartDate:
    return csvExportDate(v.leaseStartDate);
  case F::leaseEndDate:
    return csvExportDate(v.leaseEndDate);
  case F::leaseStartMileage:
    return optionalInteger(v.leaseStartMileage);
  case F::leaseTotalMileage:
    return optionalInteger(v.leaseTotalMileage);
  case F::reminderEmail:
    return optionalText(v.reminderEmail);
  case F::reminderSMS:
    return optionalText(v.reminderSMS);
  }
  return QString();
}

} // namespace vehiclecsvfield

namespace VehicleCSVParser {

Result parse(const QString &text, const QSet<QString> &existingPlateKeys) {
  Result result;
  std::deque<QString> storage;
  const QList<CSVRecordView> records = splitCSVRecordViews(text, storage);
  if (records.isEmpty()) {
    result.fileError = QStringLiteral("Die Datei enthält keine Daten.");
    return result;
  }

  ColumnMap columns;
  const CSVRecordView &headerRecord = records.first();
  for (qsizetype position = 0; position < headerRecord.size(); ++position) {
    const QString headerCell = headerRecord[position].toString();
    const QString normalised = normalizeCSVHeader(headerCell);
    if (normalised.isEmpty()) continue;
    const auto field = aliasIndex().constFind(normalised);
    if (field != aliasIndex().constEnd() && !columns.contains(*field))
      columns.insert(*field, position);
    else
      result.ignoredColumns << trimmedCSVHeaderCell(headerCell);
  }
  for (const VehicleCSVField field : vehiclecsvfield::allFields())
    if (columns.contains(field)) result.recognizedColumns << field;

  QStringList missing;
  for (const VehicleCSVField field : vehiclecsvfield::allFields())
    if (vehiclecsvfield::isRequired(field) && !columns.contains(field))
      missing << vehiclecsvfield::header(field);
  if (!missing.isEmpty()) {
    result.fileError = QStringLiteral("Pflichtspalte fehlt: ") + missing.join(QStringLiteral(", "));
    return result;
  }

  RowValidator validator(columns, existingPlateKeys);
  result.rows.reserve(records.size() - 1);
  for (qsizetype index = 1; index < records.size(); ++index)
    result.rows.append(validator.validate(records[index], static_cast<int>(index + 1)));
  if (result.rows.isEmpty())
    result.fileError = QStringLiteral("Die Datei enthält keine Fahrzeugzeilen.");
  return result;
}

QString plateKey(const QString &plate) {
  QString key;
  key.reserve(plate.size());
  bool ascii = true;
  for (const QChar c : plate)
    ascii = ascii && c.unicode() < 0x80;
  if (ascii) {
    for (const QChar c : plate) {
      const char16_t u = c.unicode();
      if (u >= u'a' && u <= u'z')
        key.append(QChar(u - 32));
      else if ((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
        key.append(c);
    }
    return key;
  }
  for (const char32_t codePoint : plate.toUpper().toUcs4())
    if (QChar::isLetterOrNumber(codePoint)) key.append(QString::fromUcs4(&codePoint, 1));
  return key;
}

QString cellValue(VehicleCSVField field, const ColumnMap &columns, const QStringList &record) {
  const auto column = columns.constFind(field);
  if (column == columns.constEnd() || *column >= record.size()) return QString();
  return trimmedCSVCell(record[*column]);
}

std::optional<qint64> parseInteger(const QString &text) {
  QString cleaned = text.toLower();
  cleaned.remove(QStringLiteral("km"));
  cleaned.remove(QStringLiteral("kw"));
  cleaned.remove(QLatin1Char(' '));
  cleaned.remove(QChar(0x00A0));
  auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
  // German thousands separators: one to three digits, then groups of a dot and three digits.
  const qsizetype firstDot = cleaned.indexOf(QLatin1Char('.'));
  if (firstDot >= 1 && firstDot <= 3 && (cleaned.size() - firstDot) % 4 == 0) {
    bool grouped = true;
    for (qsizetype i = 0; i < cleaned.size() && grouped; ++i) {
      const bool dotPlace = i >= firstDot && (i - firstDot) % 4 == 0;
      grouped = dotPlace ? cleaned[i] == u'.' : isDigit(cleaned[i]);
    }
    if (grouped) cleaned.remove(QLatin1Char('.'));
  }
  const qsizetype digitsStart = !cleaned.isEmpty() && (cleaned[0] == u'+' || cleaned[0] == u'-');
  if (cleaned.size() <= digitsStart) return std::nullopt;
  for (qsizetype i = digitsStart; i < cleaned.size(); ++i)
    if (!isDigit(cleaned[i])) return std::nullopt;
  bool ok = false;
  const qint64 value = cleaned.toLongLong(&ok);
  if (!ok) return std::nullopt;
  return value;
}

std::optional<QString> parseDate(const QString &text) {
  return dateValue(text);
}

QString templateCSV() {
  QStringList titles;
  for (const VehicleCSVField field : vehiclecsvfield::allFields())
    titles << vehiclecsvfield::header(field);
  const QStringList sample{QStringLiteral("Transporter 1"),
                           QStringLiteral("HH-AB 123"),
                           QStringLiteral("45.000"),
                           QStringLiteral("Volkswagen"),
                           QStringLiteral("Transporter"),
                           QStringLiteral("2022"),
                           QStringLiteral("Diesel"),
                           QStringLiteral("Manuell"),
                           QStringLiteral("110"),
                           QStringLiteral("Eigentum"),
                           QString(),
                           QStringLiteral("12"),
                           QStringLiteral("30000"),
                           QStringLiteral("15.03.2026"),
                           QStringLiteral("40000"),
                           QStringLiteral("10.01.2026"),
                           QStringLiteral("38000"),
                           QStringLiteral("10.01.2028"),
                           QString(),
                           QString(),
                           QString(),
                           QString(),
                           QString(),
                           QString(),
                           QString()};
  return titles.join(QLatin1Char(';')) + QLatin1Char('\n') + sample.join(QLatin1Char(';')) +
         QLatin1Char('\n');
}

} // namespace VehicleCSVParser
