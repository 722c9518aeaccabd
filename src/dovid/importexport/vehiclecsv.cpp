/*
 * Turns the bytes of a vehicle CSV file into checked rows, each with its list of German issue
 * texts and a compact request body. parse splits the bytes into records, maps the header cells to
 * fields and hands each data record to one checker, which appends issues instead of stopping. Rows
 * keep offsets into the shared file buffer, so texts become strings and JSON only when a row is
 * read. The checker writes the body and fieldValue reads it back, and both depend on the field
 * positions given by slotOf. Plate keys from the account, from earlier sends and from the file
 * itself go into hash tables that serve as the duplicate checks.
 */
#include "dovid/importexport/vehiclecsv.h"

#include "dovid/importexport/csvtokenizer.h"
#include "dovid/importexport/largepages.h"
#include "dovid/vehicledata/vehiclelimits.h"

#include <QDate>
#include <QJsonValue>
#include <algorithm>
#include <bit>
#include <charconv>
#include <string>

namespace {

// Normalised header form → field, first field in table order wins.
const QHash<QString, VehicleCSVField> &aliasIndex() {
  // Built once, on the first call, and then shared. The contains test is what lets the earlier
  // field keep an alias that two fields claim; a plain insert would overwrite it.
  static const QHash<QString, VehicleCSVField> index = [] {
    QHash<QString, VehicleCSVField> built;
    for (const VehicleCSVField field : vehiclecsvfield::allFields())
      for (const QString &alias : vehiclecsvfield::aliases(field))
        if (!built.contains(alias)) built.insert(alias, field);
    return built;
  }();
  return index;
}

QString quoted(const QString &cell) {
  return QStringLiteral("„") + cell + QStringLiteral("“");
}

QString quoted(QByteArrayView utf8) {
  return quoted(csvCellText(utf8));
}

// The ownership kinds: what "vehicle_type" sends, and the normalised cells that mean it.
constexpr std::array<const char *, 3> kOwnershipValues{"owned", "leased", "rental"};

// The kind (an index into kOwnershipValues) of a normalised cell; -1 for any other text.
int ownershipKind(QByteArrayView normalised) {
  // The empty text maps to 0, so a blank cell, or a file without this column, counts as owned and
  // raises no issue.
  static constexpr std::array<std::pair<const char *, int>, 13> kinds{{
      {"", 0},
      {"owned", 0},
      {"eigentum", 0},
      {"eigen", 0},
      {"kauf", 0},
      {"gekauft", 0},
      {"leased", 1},
      {"leasing", 1},
      {"geleast", 1},
      {"rental", 2},
      {"miete", 2},
      {"mietwagen", 2},
      {"gemietet", 2},
  }};
  for (const auto &[text, kind] : kinds)
    if (normalised == QByteArrayView(text)) return kind;
  return -1;
}

// Both branches have to agree on what is kept: "Miet-Wagen" becomes "mietwagen" and gives 2,
// whichever way it is read.
int ownershipKindOfCell(QByteArrayView cell) {
  if (!isASCII(cell)) return ownershipKind(normalizeCSVHeader(csvCellText(cell)).toUtf8());
  // normalizeCSVHeader for ASCII: letters lowered, letters and digits kept. Longer than any
  // kind, it is none of them.
  std::array<char, 16> kept{};
  qsizetype size = 0;
  for (const char c : cell) {
    const bool upper = c >= 'A' && c <= 'Z';
    if (!upper && !(c >= 'a' && c <= 'z') && !(c >= '0' && c <= '9')) continue;
    // The longest listed kind has 9 characters, so a 17th kept character already rules out a
    // match, and stopping here keeps the write inside the buffer.
    if (size == qsizetype(kept.size())) return -1;
    kept[size++] = upper ? char(c + 32) : c;
  }
  return ownershipKind(QByteArrayView(kept.data(), size));
}

// The integer of a lower-cased UTF-8 text: every "km", then every "kw", then every space and
// every no-break space removed, German grouping dots dropped (one to three digits, then groups
// of a dot and three digits), then a signed decimal integer that fits 64 bits.
std::optional<qint64> integerOfLowered(std::string text) {
  // One pass from left to right: the stretches between the hits are copied and the joined result
  // is not searched again. "kkmm" therefore becomes "km", which later fails the digit test.
  auto removeAll = [&text](std::string_view piece) {
    std::string kept;
    kept.reserve(text.size());
    size_t from = 0;
    for (size_t found = text.find(piece); found != std::string::npos;
         found = text.find(piece, from)) {
      kept.append(text, from, found - from);
      from = found + piece.size();
    }
    kept.append(text, from);
    text = std::move(kept);
  };
  // The units go before the spaces, so "k m" is not taken for a unit: its letters survive and the
  // text is rejected. "45.000 km" becomes "45.000 " and then "45.000".
  removeAll("km");
  removeAll("kw");
  removeAll(" ");
  // The two bytes are the UTF-8 form of the no-break space.
  removeAll("\xC2\xA0");
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  const size_t firstDot = text.find('.');
  // With sound grouping, the first dot and what follows it come in blocks of four. "45.000" has
  // its dot at 2 and 6 - 2 = 4, so it may be grouped; "1.5" leaves 2 and keeps its dot, which the
  // digit test then rejects.
  if (firstDot != std::string::npos && firstDot >= 1 && firstDot <= 3 &&
      (text.size() - firstDot) % 4 == 0) {
    bool grouped = true;
    // Checks each position, since the length alone would also admit "1.23.". A sign is not a digit
    // here, so "-1.000" keeps its dot and reads nothing.
    for (size_t i = 0; i < text.size() && grouped; ++i) {
      const bool dotPlace = i >= firstDot && (i - firstDot) % 4 == 0;
      grouped = dotPlace ? text[i] == '.' : isDigit(text[i]);
    }
    if (grouped) removeAll(".");
  }
  const size_t digitsStart = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  // Covers an empty text as well as a sign with nothing after it; the accesses to text[0] further
  // down rely on this.
  if (text.size() <= digitsStart) return std::nullopt;
  // Checking the digits first also stops "+-5", which would otherwise reach from_chars as "-5"
  // once the plus is skipped.
  for (size_t i = digitsStart; i < text.size(); ++i)
    if (!isDigit(text[i])) return std::nullopt;
  qint64 value = 0;
  // from_chars accepts a leading minus but no plus, so only the plus is stepped over.
  const char *first = text.data() + (text[0] == '+' ? 1 : 0);
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
  // A number outside 64 bits sets the error and ends as no value, not as a clipped one.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Digits, plain or in German groups of three ("30.000"), are read on the spot; anything else
// as parseInteger reads it.
std::optional<qint64> integerValue(QByteArrayView cell) {
  // At most 18 digits stay below 10^18, which fits qint64, so the loop needs no overflow test.
  // Longer cells take the slower path, where from_chars detects overflow.
  if (!cell.isEmpty() && cell.size() <= 18) {
    const qsizetype firstDot = cell.indexOf('.');
    bool read =
        firstDot < 0 || (firstDot >= 1 && firstDot <= 3 && (cell.size() - firstDot) % 4 == 0);
    qint64 value = 0;
    // For "30.000" the first dot is at 2, so position 2 must be a dot and the others digits: the
    // value grows to 30 and then, over three zeros, to 30000.
    for (qsizetype i = 0; i < cell.size() && read; ++i) {
      const char c = cell[i];
      if (firstDot >= 0 && i >= firstDot && (i - firstDot) % 4 == 0)
        read = c == '.';
      else if (c >= '0' && c <= '9')
        value = value * 10 + (c - '0');
      else
        read = false;
    }
    // A failed quick read is not yet an error: units, spaces and signs, as in "110 kW", are
    // handled by the fallback below.
    if (read) return value;
  }
  // Bytes outside ASCII, such as a no-break space between number and unit, need the whole text
  // decoded and lower-cased by Qt.
  if (!isASCII(cell)) return VehicleCSVParser::parseInteger(csvCellText(cell));
  std::string lowered(cell.data(), size_t(cell.size()));
  for (char &c : lowered)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return integerOfLowered(std::move(lowered));
}

// "dd.MM.yyyy", "d.M.yyyy" or "yyyy-MM-dd", each as a whole, with four-digit years: the date
// as yyyymmdd, or 0.
quint32 dateValue(QByteArrayView text) {
  // Gives -1 for a piece of the wrong length or with a non-digit. The callers allow at most four
  // characters, so the int cannot overflow.
  auto number = [](QByteArrayView piece, qsizetype minimum, qsizetype maximum) -> int {
    if (piece.size() < minimum || piece.size() > maximum) return -1;
    int value = 0;
    for (const char c : piece) {
      if (c < '0' || c > '9') return -1;
      value = value * 10 + (c - '0');
    }
    return value;
  };
  // The text split at `separator` into exactly three pieces, or nothing.
  auto thirds = [text](char separator) -> std::optional<std::array<QByteArrayView, 3>> {
    const qsizetype first = text.indexOf(separator);
    if (first < 0) return std::nullopt;
    const qsizetype second = text.indexOf(separator, first + 1);
    // A further separator makes the text invalid as a whole, so "1.2.2026." is refused rather than
    // cut short.
    if (second < 0 || text.indexOf(separator, second + 1) >= 0) return std::nullopt;
    return std::array<QByteArrayView, 3>{
        text.first(first), text.sliced(first + 1, second - first - 1), text.sliced(second + 1)};
  };
  int year = -1;
  int month = -1;
  int day = -1;
  // Two dots settle the form: the hyphen form is tried only when the split at dots fails. Day and
  // month may have one digit in the German form, while the ISO form insists on two.
  if (const auto german = thirds('.')) {
    year = number((*german)[2], 4, 4);
    month = number((*german)[1], 1, 2);
    day = number((*german)[0], 1, 2);
  } else if (const auto iso = thirds('-')) {
    year = number((*iso)[0], 4, 4);
    month = number((*iso)[1], 2, 2);
    day = number((*iso)[2], 2, 2);
  }
  // Pieces that could not be read arrive as -1 and fail here, as do year 0 and days the calendar
  // lacks, such as 31.02.2026.
  if (year < 1 || !QDate::isValid(year, month, day)) return 0;
  // 15.3.2026 gives 20260000 + 300 + 15 = 20260315. Since the year is at least 1, no real date
  // collides with 0, which stands for no date.
  return quint32(year * 10000 + month * 100 + day);
}

// The text of a name or plate cell, as the row shows and sends it.
QString cellText(QByteArrayView cell, bool upperCase) {
  if (!upperCase) return csvCellText(cell);
  // Outside ASCII, upper-casing can change the length ("ß" becomes "SS"), so the fixed-size copy
  // below is reserved for ASCII.
  if (!isASCII(cell)) return csvCellText(cell).toUpper();
  // The string starts without defined contents; the loop must write exactly one unit per byte,
  // which holds because the cell is ASCII.
  QString upper(cell.size(), Qt::Uninitialized);
  QChar *out = upper.data();
  for (const char c : cell)
    *out++ = QLatin1Char(c >= 'a' && c <= 'z' ? char(c - 32) : c);
  return upper;
}

// The view owns nothing: it is good only as long as the file buffer it points into stays alive and
// unchanged.
QByteArrayView spanOf(const QByteArray &file, CSVCellSpan span) {
  return {file.constData() + span.offset, qsizetype(span.length)};
}

// Takes the packed number apart again: 20260315 / 10000 = 2026, 20260315 / 100 % 100 = 3 and
// 20260315 % 100 = 15 give "2026-03-15".
QString dateText(quint32 date) {
  return QString::asprintf("%04u-%02u-%02u", date / 10000, date / 100 % 100, date % 100);
}

// Where a field's value sits in a row's body.
enum class Slot { name, plate, mileage, text, integer, date, ownership };

// The index selects the element of the payload's text, integer or date array; for integers it is
// also the number of the field's bit in the two flag masks.
struct FieldSlot {
  Slot slot;
  int index; // among the fields of its slot
};

// The one place that ties a field to its storage. The integer and date indexes must match the
// order of the tables in check, and each index must stay below the matching array size in the
// payload; otherwise a value would be sent under another field's key.
FieldSlot slotOf(VehicleCSVField field) {
  using F = VehicleCSVField;
  switch (field) {
  case F::name:
    return {Slot::name, 0};
  case F::licensePlate:
    return {Slot::plate, 0};
  case F::currentMileage:
    return {Slot::mileage, 0};
  case F::manufacturer:
    return {Slot::text, 0};
  case F::model:
    return {Slot::text, 1};
  case F::fuelType:
    return {Slot::text, 2};
  case F::transmission:
    return {Slot::text, 3};
  case F::authorizedWorkshop:
    return {Slot::text, 4};
  case F::reminderEmail:
    return {Slot::text, 5};
  case F::reminderSMS:
    return {Slot::text, 6};
  case F::vehicleType:
    return {Slot::ownership, 0};
  case F::modelYear:
    return {Slot::integer, 0};
  case F::powerKW:
    return {Slot::integer, 1};
  case F::serviceIntervalMonths:
    return {Slot::integer, 2};
  case F::serviceIntervalMileage:
    return {Slot::integer, 3};
  case F::lastServiceMileage:
    return {Slot::integer, 4};
  case F::inspectionMileage:
    return {Slot::integer, 5};
  case F::leaseStartMileage:
    return {Slot::integer, 6};
  case F::leaseTotalMileage:
    return {Slot::integer, 7};
  case F::lastServiceDate:
    return {Slot::date, 0};
  case F::inspectionDate:
    return {Slot::date, 1};
  case F::tuvDueDate:
    return {Slot::date, 2};
  case F::tuvAppointmentDate:
    return {Slot::date, 3};
  case F::leaseStartDate:
    return {Slot::date, 4};
  case F::leaseEndDate:
    return {Slot::date, 5};
  }
  // Reached only by a value that is none of the enumerators; the switch has no default, so a
  // compiler can warn when a new field lacks a case.
  return {Slot::text, 0};
}

// Both bounds are inclusive.
struct IntegerRule {
  VehicleCSVField field;
  qint64 minimum;
  qint64 maximum;
};

// Plate keys (UTF-8) and a line for each: open addressing, the keys in one buffer, so that a
// row's key is looked up and kept without an allocation of its own.
class PlateKeyLines {
public:
  // The table size is a power of two because find uses size - 1 as a bit mask, and at least 16 so
  // that it is never empty. 1000 expected keys give 2000, rounded up to 2048. The 10 bytes per key
  // are only a reservation; the buffer may grow beyond it.
  explicit PlateKeyLines(qsizetype expected) {
    m_slots.resize(std::bit_ceil(size_t(std::max<qsizetype>(16, expected * 2))));
    m_entries.reserve(size_t(expected));
    m_keys.reserve(size_t(expected) * 10);
  }

  // The line kept for `key`, or 0 when it is new: then `line` (> 0) is kept for it.
  int firstLine(QByteArrayView key, int line) {
    const quint32 hash = hashOf(key);
    Slot &slot = find(key, hash);
    // A known key keeps its first line, so a third occurrence is reported against the first one,
    // not the second.
    if (slot.entry != 0) return m_entries[slot.entry - 1].line;
    m_entries.push_back({quint32(m_keys.size()), quint32(key.size()), line});
    m_keys.insert(m_keys.end(), key.begin(), key.end());
    // The size after the push is the new entry's index plus one, which leaves 0 free to mean
    // empty. The slot must be filled before grow runs, because growing replaces the table that the
    // reference points into.
    slot = {hash, quint32(m_entries.size())};
    // Keeps the table at most half full, so a probe meets an empty slot and ends. With 16 slots,
    // the ninth key makes 18 > 16 and doubles them.
    if (m_entries.size() * 2 > m_slots.size()) grow();
    return 0;
  }
  // A pure lookup: for an unknown key, find returns an empty slot and nothing is stored in it.
  bool contains(QByteArrayView key) { return find(key, hashOf(key)).entry != 0; }

private:
  // Small slots, so that the table of a large file stays in the cache; the keys and their
  // lines sit apart, in the order they came.
  struct Slot {
    quint32 hash = 0;
    quint32 entry = 0; // one past the entry's index; 0: empty
  };
  struct Entry {
    quint32 offset;
    quint32 length;
    int line;
  };

  static quint32 hashOf(QByteArrayView key) { return quint32(qHash(key, 0)); }

  // Linear probing from the hash's place, wrapping at the end. Returns the key's slot or the empty
  // slot where it belongs. Ending at the first empty slot is right only because entries are not
  // removed; deletion would break the chains.
  Slot &find(QByteArrayView key, quint32 hash) {
    const size_t mask = m_slots.size() - 1;
    for (size_t index = hash & mask;; index = (index + 1) & mask) {
      Slot &slot = m_slots[index];
      if (slot.entry == 0) return slot;
      // The stored hash spares most key comparisons, but equal hashes still need the bytes
      // compared below, since different keys can share one.
      if (slot.hash != hash) continue;
      const Entry &entry = m_entries[slot.entry - 1];
      if (QByteArrayView(m_keys.data() + entry.offset, entry.length) == key) return slot;
    }
  }

  void grow() {
    // The new, empty table is swapped in, leaving the filled one in `old` to be read from.
    decltype(m_slots) old(m_slots.size() * 2);
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (const Slot &slot : old) {
      if (slot.entry == 0) continue;
      // The stored hash is enough to place a slot again. The keys are known to differ, so the
      // first free slot will do, and entries and key bytes stay where they are.
      size_t index = slot.hash & mask;
      while (m_slots[index].entry != 0)
        index = (index + 1) & mask;
      m_slots[index] = slot;
    }
  }

  std::vector<Slot, LargePageAllocator<Slot>> m_slots;
  std::vector<Entry, LargePageAllocator<Entry>> m_entries;
  // Entries refer to this buffer by offset, not by pointer, so it can be reallocated as keys are
  // added.
  std::vector<char, LargePageAllocator<char>> m_keys;
};

} // namespace

// Checks one data record and fills its row and request body.
class VehicleCSVRowChecker {
public:
  // The records and both key tables are held by reference and must outlive the checker. The year
  // is read once, so all rows are judged by the same limit even if the run crosses New Year.
  VehicleCSVRowChecker(const CSVRecords &records, const VehicleCSVParser::ColumnMap &columns,
                       PlateKeyLines &existingKeys, PlateKeyLines &unclearKeys)
      : m_records(records), m_existingKeys(existingKeys), m_unclearKeys(unclearKeys),
        m_currentYear(QDate::currentDate().year()), m_firstLineOfPlate(records.size()) {
    // -1 marks a field without a column; cell turns it into an empty cell.
    m_columns.fill(-1);
    for (auto column = columns.cbegin(); column != columns.cend(); ++column)
      m_columns[size_t(column.key())] = column.value();
  }

  // Fills `row`, a new one.
  void check(std::span<const CSVCellSpan> record, int line, VehicleCSVRow &row) {
    using F = VehicleCSVField;
    row.id = line;
    VehicleCSVPayload &payload = row.payload;
    // The row holds the buffer itself, because its spans are mere offsets and it is read after the
    // records are gone.
    payload.m_file = m_records.buffer();

    const QByteArrayView nameCell = cell(F::name, record);
    const QByteArrayView plateCell = cell(F::licensePlate, record);
    const QByteArrayView mileageCell = cell(F::currentMileage, record);
    const bool asciiPlate = isASCII(plateCell);
    row.name = text(nameCell, false);
    row.licensePlate = text(plateCell, true);
    row.currentMileage = mileageCell.isEmpty() ? std::nullopt : integerValue(mileageCell);

    // A text no longer in UTF-16 units than the limit cannot have more characters, and UTF-8
    // takes at least as many bytes as UTF-16 units; upper-casing can lengthen other texts than
    // ASCII.
    if (nameCell.isEmpty()) {
      row.issues << QStringLiteral("Fahrzeugname fehlt");
    } else if (nameCell.size() > 120) {
      // 100 times "ä" takes 200 bytes and so gets this far, but is only 100 UTF-16 units long and
      // passes without its characters being counted.
      const QString name = row.name.toString();
      if (name.size() > 120 && csvCharacterCount(name) > 120)
        row.issues << QStringLiteral("Fahrzeugname zu lang (max. 120)");
    }
    if (plateCell.isEmpty()) {
      row.issues << QStringLiteral("Kennzeichen fehlt");
    } else if (plateCell.size() > 30 || !asciiPlate) {
      // The limit applies to the upper-cased plate, as it is sent: 16 times "ß" becomes 32 times
      // "S" and is too long.
      const QString plate = row.licensePlate.toString();
      if (plate.size() > 30 && csvCharacterCount(plate) > 30)
        row.issues << QStringLiteral("Kennzeichen zu lang (max. 30)");
    }
    // A name or plate over two lines would be cut in every list that shows it.
    if (containsLineBreak(nameCell))
      row.issues << QStringLiteral("Fahrzeugname enthält einen Zeilenumbruch");
    if (containsLineBreak(plateCell))
      row.issues << QStringLiteral("Kennzeichen enthält einen Zeilenumbruch");
    if (mileageCell.isEmpty())
      row.issues << QStringLiteral("Kilometerstand fehlt");
    else if (!row.currentMileage || *row.currentMileage < 0)
      row.issues << QStringLiteral("Kilometerstand ungültig: ") + quoted(mileageCell);

    payload.m_name = row.name.m_span;
    payload.m_licensePlate = row.licensePlate.m_span;
    // A missing or unreadable mileage puts 0 into the body; what tells it from a real 0 is the
    // row's issue and its empty currentMileage.
    payload.m_currentMileage = row.currentMileage.value_or(0);

    // Rows without a plate are skipped, or they would be reported as duplicates of one another.
    if (!plateCell.isEmpty()) checkPlate(row, plateCell, asciiPlate);

    for (const F field : {F::manufacturer, F::model, F::fuelType, F::transmission,
                          F::authorizedWorkshop, F::reminderEmail, F::reminderSMS}) {
      const QByteArrayView text = cell(field, record);
      // Stored without a check of their own. The subtraction needs a view into the file buffer,
      // which cell also provides for a missing column.
      payload.m_texts[size_t(slotOf(field).index)] = {
          quint32(text.data() - m_records.buffer().constData()), quint32(text.size())};
    }

    const QByteArrayView kindCell = cell(F::vehicleType, record);
    payload.m_ownership = qint8(ownershipKindOfCell(kindCell));
    if (payload.m_ownership < 0)
      row.issues << QStringLiteral("Fahrzeugart ungültig: ") + quoted(kindCell) +
                        QStringLiteral(" (Eigentum, Leasing oder Miete)");

    const qint64 mostKilometres = vehiclelimits::mileage().maximum;
    const vehiclelimits::Range years = vehiclelimits::modelYear(m_currentYear);
    // The position in this table is the storage index and bit number, so the order must follow
    // slotOf; a new limit belongs in the field's own line.
    const std::array<IntegerRule, VehicleCSVPayload::kIntegers> integers{{
        {F::modelYear, years.minimum, years.maximum},
        {F::powerKW, 1, 2000},
        {F::serviceIntervalMonths, 1, 120},
        {F::serviceIntervalMileage, 1, 500000},
        {F::lastServiceMileage, 0, mostKilometres},
        {F::inspectionMileage, 0, mostKilometres},
        {F::leaseStartMileage, 0, mostKilometres},
        {F::leaseTotalMileage, 1, mostKilometres},
    }};
    for (size_t index = 0; index < integers.size(); ++index) {
      const IntegerRule &rule = integers[index];
      const QByteArrayView text = cell(rule.field, record);
      // Eight integers use up the eight bits of the mask; a ninth would need a wider type here and
      // in the payload.
      const quint8 bit = quint8(1u << index);
      if (text.isEmpty()) {
        // An empty cell is no mistake: the field is sent as null and the row stays valid.
        payload.m_nullIntegers |= bit;
        continue;
      }
      const std::optional<qint64> number = integerValue(text);
      if (number && *number >= rule.minimum && *number <= rule.maximum) {
        payload.m_integers[index] = qint32(*number);
      } else {
        // A power of 2500 breaks the 1 to 2000 rule: bit 1 (value 2) is set, the key stays out of
        // the body and the row gets an issue.
        payload.m_leftOutIntegers |= bit;
        row.issues << vehiclecsvfield::header(rule.field) + QStringLiteral(" ungültig: ") +
                          quoted(text);
      }
    }

    // The order must follow the date indexes in slotOf, as fieldValue reads the dates by them.
    const std::array<F, VehicleCSVPayload::kDates> dates{F::lastServiceDate, F::inspectionDate,
                                                         F::tuvDueDate,      F::tuvAppointmentDate,
                                                         F::leaseStartDate,  F::leaseEndDate};
    for (size_t index = 0; index < dates.size(); ++index) {
      const QByteArrayView text = cell(dates[index], record);
      // The date stays 0, so unlike an empty integer, which is sent as null, an empty date is left
      // out of the body, without an issue.
      if (text.isEmpty()) continue;
      payload.m_dates[index] = dateValue(text);
      if (payload.m_dates[index] == 0)
        row.issues << vehiclecsvfield::header(dates[index]) +
                          QStringLiteral(" kein gültiges Datum: ") + quoted(text);
    }
  }

private:
  // The record's cell in the field's column, trimmed; empty without such a column or cell.
  QByteArrayView cell(VehicleCSVField field, std::span<const CSVCellSpan> record) const {
    const qsizetype column = m_columns[size_t(field)];
    // A record may be shorter than the header. The empty view still points at the start of the
    // buffer, so callers that compute an offset from it get 0.
    if (column < 0 || size_t(column) >= record.size()) return {m_records.buffer().constData(), 0};
    return trimmedCSVCell(m_records.cell(record[size_t(column)]));
  }

  // `cell` must be a view into the records' buffer, since its position is kept as the distance
  // from the buffer's start.
  VehicleCSVText text(QByteArrayView cell, bool upperCase) const {
    VehicleCSVText text;
    text.m_file = m_records.buffer();
    text.m_span = {quint32(cell.data() - m_records.buffer().constData()), quint32(cell.size())};
    text.m_upperCase = upperCase;
    return text;
  }

  void checkPlate(VehicleCSVRow &row, QByteArrayView plateCell, bool ascii) {
    // plateKey of the upper-cased plate; for ASCII straight from the cell.
    std::array<char, 64> keyBuffer{};
    // Owns the bytes that `key` views in the general case, so it has to live as long as `key`
    // does, outside the branch.
    QByteArray otherKey;
    QByteArrayView key;
    if (ascii && plateCell.size() <= qsizetype(keyBuffer.size())) {
      qsizetype size = 0;
      // Must give the same key as plateKey, which built the keys for longer and non-ASCII plates:
      // "hh-ab 123" becomes "HHAB123".
      for (const char c : plateCell) {
        if (c >= 'a' && c <= 'z')
          keyBuffer[size++] = char(c - 32);
        else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
          keyBuffer[size++] = c;
      }
      key = QByteArrayView(keyBuffer.data(), size);
    } else {
      otherKey = VehicleCSVParser::plateKey(row.licensePlate.toString()).toUtf8();
      key = otherKey;
    }
    if (m_existingKeys.contains(key))
      row.issues << QStringLiteral("Kennzeichen ist bereits als Fahrzeug angelegt");
    else if (m_unclearKeys.contains(key))
      row.issues << QStringLiteral("Kennzeichen wurde bereits gesendet, Status unbekannt – vor "
                                   "einem erneuten Versuch die Fahrzeugliste neu laden");
    // Runs whatever the checks above found, so a plate can be both known and doubled. The call
    // also records the plate's first line, which is why rows have to be checked in file order.
    if (const int earlier = m_firstLineOfPlate.firstLine(key, row.id))
      row.issues << QStringLiteral("Kennzeichen doppelt in der Datei (wie Zeile %1)").arg(earlier);
  }

  const CSVRecords &m_records;
  PlateKeyLines &m_existingKeys;
  PlateKeyLines &m_unclearKeys;
  const int m_currentYear;
  std::array<qsizetype, vehiclecsvfield::kCount> m_columns{};
  // Carried from row to row for the whole file; this makes a checker good for one parse only.
  PlateKeyLines m_firstLineOfPlate;
};

// Undefined means the key is left out of the body, while null is sent as such. toJson, value and
// contains all build on this difference.
QJsonValue VehicleCSVPayload::fieldValue(VehicleCSVField field) const {
  const FieldSlot slot = slotOf(field);
  // Meaningful for integer slots only, whose indexes run from 0 to 7.
  const quint8 bit = quint8(1u << slot.index);
  switch (slot.slot) {
  case Slot::name:
    return cellText(spanOf(m_file, m_name), false);
  case Slot::plate:
    return cellText(spanOf(m_file, m_licensePlate), true);
  case Slot::mileage:
    return m_currentMileage;
  case Slot::text:
    return csvCellText(spanOf(m_file, m_texts[size_t(slot.index)]));
  case Slot::integer:
    if (m_leftOutIntegers & bit) return QJsonValue(QJsonValue::Undefined);
    if (m_nullIntegers & bit) return QJsonValue(QJsonValue::Null);
    return qint64(m_integers[size_t(slot.index)]);
  case Slot::date: {
    const quint32 date = m_dates[size_t(slot.index)];
    return date == 0 ? QJsonValue(QJsonValue::Undefined) : QJsonValue(dateText(date));
  }
  case Slot::ownership:
    return m_ownership < 0 ? QJsonValue(QJsonValue::Undefined)
                           : QJsonValue(QLatin1String(kOwnershipValues[size_t(m_ownership)]));
  }
  return QJsonValue(QJsonValue::Undefined);
}

QString VehicleCSVText::toString() const {
  // A default-constructed text has no buffer to read from.
  if (m_file.isNull()) return QString();
  return cellText(spanOf(m_file, m_span), m_upperCase);
}

// Builds a new object on each call; a caller that needs several fields does better to keep the
// result.
QJsonObject VehicleCSVPayload::toJson() const {
  QJsonObject object;
  for (const VehicleCSVField field : vehiclecsvfield::allFields()) {
    const QJsonValue value = fieldValue(field);
    if (!value.isUndefined()) object.insert(vehiclecsvfield::apiKey(field), value);
  }
  return object;
}

QJsonValue VehicleCSVPayload::value(const QString &key) const {
  const std::optional<VehicleCSVField> field = vehiclecsvfield::fromAPIKey(key);
  return field ? fieldValue(*field) : QJsonValue(QJsonValue::Undefined);
}

// True for an integer that is null as well, since its key is part of the body.
bool VehicleCSVPayload::contains(const QString &key) const {
  return !value(key).isUndefined();
}

// Must agree with what toJson leaves out, but gets there without building the object. A valid row
// with just the three required cells has 25 - 6 empty dates = 19 keys; its null integers count.
qsizetype VehicleCSVPayload::size() const {
  qsizetype size = vehiclecsvfield::kCount - std::popcount(m_leftOutIntegers) -
                   std::count(m_dates.begin(), m_dates.end(), 0u);
  if (m_ownership < 0) --size;
  return size;
}

namespace VehicleCSVParser {

// The steps build on each other: split, map the header, insist on the required columns, then check
// the rows. A file-level problem ends in fileError with no rows.
Result parse(QByteArray utf8, const QSet<QString> &existingPlateKeys, CSVParseControl *control,
             const QSet<QString> &unclearPlateKeys) {
  Result result;
  const CSVRecords records = CSVRecords::split(std::move(utf8), control);
  // A cancelled parse returns an empty result without fileError, so the caller has to ask the
  // control to tell the two apart.
  if (control && control->isCancelled()) return result;
  if (records.isEmpty()) {
    result.fileError = QStringLiteral("Die Datei enthält keine Daten.");
    return result;
  }

  ColumnMap columns;
  const std::span<const CSVCellSpan> headerRecord = records.record(0);
  for (qsizetype position = 0; position < qsizetype(headerRecord.size()); ++position) {
    if (control && control->isCancelled()) return {};
    const QString headerCell = csvCellText(records.cell(headerRecord[size_t(position)]));
    const QString normalised = normalizeCSVHeader(headerCell);
    // Columns without a title are passed over and not listed as ignored.
    if (normalised.isEmpty()) continue;
    const auto field = aliasIndex().constFind(normalised);
    // The first column for a field wins; a second one with the same meaning is listed as ignored.
    if (field != aliasIndex().constEnd() && !columns.contains(*field))
      columns.insert(*field, position);
    else
      result.ignoredColumns << trimmedCSVHeaderCell(headerCell);
  }
  // Walks the fields, not the header, so the list comes out in template order whatever the order
  // in the file.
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

  PlateKeyLines existingKeys(existingPlateKeys.size());
  for (const QString &key : existingPlateKeys)
    existingKeys.firstLine(key.toUtf8(), 1);
  PlateKeyLines unclearKeys(unclearPlateKeys.size());
  for (const QString &key : unclearPlateKeys)
    unclearKeys.firstLine(key.toUtf8(), 1);
  VehicleCSVRowChecker checker(records, columns, existingKeys, unclearKeys);
  const qsizetype rowCount = records.size() - 1;
  if (control) control->rowCount = rowCount;
  // Reserving first provides the memory, so that the page preference is set before resize
  // constructs the rows in it. The resize stays within the capacity and does not move them.
  result.rows.reserve(rowCount);
  preferLargePages(result.rows.data(), size_t(rowCount) * sizeof(VehicleCSVRow));
  result.rows.resize(rowCount);
  for (qsizetype index = 1; index < records.size(); ++index) {
    checker.check(records.record(index), static_cast<int>(index + 1), result.rows[index - 1]);
    // Progress and cancellation are looked at once per 1024 rows to keep the loop cheap;
    // cancelling drops the rows already checked.
    if (control && index % 1024 == 0) {
      control->rowsChecked = index;
      if (control->isCancelled()) return {};
    }
  }
  // The loop reports multiples of 1024 only, so the final count is set here.
  if (control) control->rowsChecked = rowCount;
  if (result.rows.isEmpty())
    result.fileError = QStringLiteral("Die Datei enthält keine Fahrzeugzeilen.");
  return result;
}

Result parse(const QString &text, const QSet<QString> &existingPlateKeys) {
  return parse(text.toUtf8(), existingPlateKeys);
}

// The ASCII branch is a shortcut with the same result as the general one. Keys are compared byte
// for byte with those from checkPlate, so a change to the rule has to be made in both places.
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
  // Works on whole code points, so a letter stored as a surrogate pair is judged as one character.
  // "mü-x 1" becomes "MÜX1".
  for (const char32_t codePoint : plate.toUpper().toUcs4())
    if (QChar::isLetterOrNumber(codePoint)) key.append(QString::fromUcs4(&codePoint, 1));
  return key;
}

QString cellValue(VehicleCSVField field, const ColumnMap &columns, const QStringList &record) {
  const auto column = columns.constFind(field);
  if (column == columns.constEnd() || *column >= record.size()) return QString();
  return trimmedCSVCell(record[*column]);
}

// integerValue falls back on this for cells outside ASCII, so it must not call integerValue in
// turn.
std::optional<qint64> parseInteger(const QString &text) {
  // Any character but ASCII left after lower-casing fails the digits in the end.
  return integerOfLowered(text.toLower().toStdString());
}

std::optional<QString> parseDate(const QString &text) {
  // Kept in a variable because dateValue works on a view of these bytes. Nothing is trimmed, so a
  // surrounding space makes the date unreadable.
  const QByteArray utf8 = text.toUtf8();
  const quint32 date = dateValue(utf8);
  if (date == 0) return std::nullopt;
  return dateText(date);
}

QString templateCSV() {
  QStringList titles;
  for (const VehicleCSVField field : vehiclecsvfield::allFields())
    titles << vehiclecsvfield::header(field);
  // One entry per field, 25 in all, in the order of allFields; an entry too few or too many would
  // shift the values under the wrong titles. They are joined without quoting, so none may contain
  // a semicolon, a quotation mark or a line break.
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
