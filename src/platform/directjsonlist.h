#pragma once

// Long list answers ({"<key>": [{...}, ...]}) are decoded with simdjson's on-demand reader
// straight into records instead of building a QJsonDocument first. Header only: a record
// library that uses it links simdjson itself.
//
// The reference is the document path: QJsonDocument, then the record's fromJson on every
// element. Both must give the same result for every body, so:
// - The direct decoding only ever returns a list that the reference would return too. Whenever
//   it meets something it cannot prove the reference reads the same way (any syntax simdjson
//   refuses, a type mismatch, a missing or null required member, a non-object), it declines and
//   the caller decodes the body through the document. Errors therefore are the reference's own.
// - Duplicate keys: QJsonDocument keeps the last member of each name, so here a later member
//   overwrites an earlier one, in the envelope and in each record.
// - Where Qt's reader is laxer than JSON, the reference decides: a byte-order mark is skipped
//   by both (it is stripped here); escapes that are not JSON (\x), lone surrogate escapes, raw
//   control characters in strings and numbers such as `110.`, `1.e5` or `.5` are refused by
//   simdjson and then accepted by the reference, exactly as the document path does.
// - Where Qt is stricter than simdjson, the direct decoding declines as well: numbers whose
//   digits are not all zero but that underflow to zero (Qt calls them illegal), and nesting
//   deeper than Qt's limit of 1024 containers.
#include "platform/strictjson.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <simdjson.h>
#include <string_view>
#include <vector>

namespace platform::json::direct {

enum class Kind {
  RequiredInt,
  OptionalInt,
  RequiredText,
  OptionalText,
  RequiredBool,
  OptionalBool
};

// One member of a record: its key, its JSON kind and where it goes.
template <typename Record> struct Field {
  QLatin1StringView key;
  Kind kind;
  qint64 Record::*requiredInt = nullptr;
  std::optional<qint64> Record::*optionalInt = nullptr;
  QString Record::*requiredText = nullptr;
  std::optional<QString> Record::*optionalText = nullptr;
  bool Record::*requiredBool = nullptr;
  std::optional<bool> Record::*optionalBool = nullptr;

  constexpr bool required() const {
    return kind == Kind::RequiredInt || kind == Kind::RequiredText || kind == Kind::RequiredBool;
  }
};

template <typename R> constexpr Field<R> requiredInt(const char *key, qint64 R::*m) {
  return {.key = QLatin1StringView(key), .kind = Kind::RequiredInt, .requiredInt = m};
}
template <typename R> constexpr Field<R> optionalInt(const char *key, std::optional<qint64> R::*m) {
  return {.key = QLatin1StringView(key), .kind = Kind::OptionalInt, .optionalInt = m};
}
template <typename R> constexpr Field<R> requiredText(const char *key, QString R::*m) {
  return {.key = QLatin1StringView(key), .kind = Kind::RequiredText, .requiredText = m};
}
template <typename R>
constexpr Field<R> optionalText(const char *key, std::optional<QString> R::*m) {
  return {.key = QLatin1StringView(key), .kind = Kind::OptionalText, .optionalText = m};
}
template <typename R> constexpr Field<R> requiredBool(const char *key, bool R::*m) {
  return {.key = QLatin1StringView(key), .kind = Kind::RequiredBool, .requiredBool = m};
}
template <typename R> constexpr Field<R> optionalBool(const char *key, std::optional<bool> R::*m) {
  return {.key = QLatin1StringView(key), .kind = Kind::OptionalBool, .optionalBool = m};
}

namespace detail {

namespace ondemand = simdjson::ondemand;

// QJsonDocument refuses a document whose containers nest deeper than this.
inline constexpr int kQtNestingLimit = 1024;
inline constexpr int kEnvelopeDepth = 1; // the envelope object itself
inline constexpr int kRecordDepth = 3;   // envelope, list, record

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The parser keeps its buffers between lists: lists are reloaded often, and a fresh parser
// would fault in its buffers for every load. Its depth leaves room above Qt's limit, where the
// decoder declines.
inline ondemand::parser &parser() {
  thread_local ondemand::parser parser = [] {
    ondemand::parser fresh;
    // Should this fail, iterate() allocates again and reports the failure.
    [[maybe_unused]] const simdjson::error_code allocated =
        fresh.allocate(simdjson::SIMDJSON_PADDING, kQtNestingLimit + 8);
    return fresh;
  }();
  return parser;
}

// Qt refuses a number whose value underflows to zero although its digits are not all zero;
// simdjson returns 0 for it.
inline bool underflowed(double value, std::string_view token) {
  if (value != 0) return false;
  for (const char c : token) {
    if (c == 'e' || c == 'E') break;
    if (c >= '1' && c <= '9') return true;
  }
  return false;
}

// A JSON number with a whole value, by the platform's one rule for whole numbers.
inline bool readInteger(ondemand::value &value, qint64 &target) {
  int64_t exact = 0;
  if (!value.get_int64().get(exact)) {
    target = exact;
    return true;
  }
  const std::string_view token = value.raw_json_token();
  double real = 0;
  if (value.get_double().get(real) || underflowed(real, token)) return false;
  const auto whole = wholeNumber(real);
  if (!whole) return false;
  target = *whole;
  return true;
}

inline bool readNull(ondemand::value &value) {
  bool isNull = false;
  return !value.is_null().get(isNull) && isNull;
}

// Most texts hold no escape; their bytes are taken as they stand in the body (simdjson has
// already checked the whole body for valid UTF-8 and raw control characters). Only a text with
// a backslash is unescaped.
inline bool readString(ondemand::value &value, std::string_view &text) {
  std::string_view token = value.raw_json_token();
  while (!token.empty() && (token.back() == ' ' || token.back() == '\n' || token.back() == '\r' ||
                            token.back() == '\t'))
    token.remove_suffix(1);
  if (token.size() >= 2 && token.front() == '"' && token.back() == '"') {
    const std::string_view inner = token.substr(1, token.size() - 2);
    ondemand::raw_json_string raw;
    if (inner.find('\\') == std::string_view::npos && !value.get_raw_json_string().get(raw)) {
      text = inner;
      return true;
    }
  }
  return !value.get_string().get(text);
}

// Reads a member nobody uses to its end, so that it is checked as the reference checks it.
inline bool skipChecked(ondemand::value value, int parentDepth) {
  ondemand::json_type type;
  if (value.type().get(type)) return false;
  switch (type) {
  case ondemand::json_type::object: {
    if (parentDepth + 1 > kQtNestingLimit) return false;
    ondemand::object object;
    if (value.get_object().get(object)) return false;
    for (auto member : object) {
      ondemand::field field;
      std::string_view key;
      if (std::move(member).get(field) || field.unescaped_key().get(key) ||
          !skipChecked(field.value(), parentDepth + 1))
        return false;
    }
    return true;
  }
  case ondemand::json_type::array: {
    if (parentDepth + 1 > kQtNestingLimit) return false;
    ondemand::array array;
    if (value.get_array().get(array)) return false;
    for (auto element : array) {
      ondemand::value inner;
      if (element.get(inner) || !skipChecked(inner, parentDepth + 1)) return false;
    }
    return true;
  }
  case ondemand::json_type::number: {
    const std::string_view token = value.raw_json_token();
    double real = 0;
    return !value.get_double().get(real) && !underflowed(real, token);
  }
  case ondemand::json_type::string: {
    std::string_view text;
    return !value.get_string().get(text);
  }
  case ondemand::json_type::boolean: {
    bool flag = false;
    return !value.get_bool().get(flag);
  }
  case ondemand::json_type::null:
    return readNull(value);
  }
  return false;
}

template <typename Record, size_t N> class ListDecoder {
  static_assert(N < 64, "the seen mask holds one bit per field");

public:
  ListDecoder(const std::array<Field<Record>, N> &fields, std::string_view listKey,
              size_t bytesPerRecord)
      : m_fields(fields), m_listKey(listKey), m_bytesPerRecord(bytesPerRecord) {
    for (size_t i = 0; i < N; ++i) {
      m_keys[i] = std::string_view(fields[i].key.data(), size_t(fields[i].key.size()));
      if (fields[i].required()) m_requiredMask |= quint64(1) << i;
      m_successor[i] = int(i + 1);
    }
    m_successor[kStart] = 0;
  }

  // The list, or nullopt when the body is left to the reference decoding.
  std::optional<QList<Record>> decode(std::string_view bytes) {
    if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
    const simdjson::padded_string padded(bytes);
    ondemand::document document;
    if (parser().iterate(padded).get(document)) return std::nullopt;
    ondemand::object root;
    if (document.get_object().get(root)) return std::nullopt;

    QList<Record> records;
    bool haveList = false;
    for (auto member : root) {
      ondemand::field field;
      std::string_view key;
      if (std::move(member).get(field) || field.unescaped_key().get(key)) return std::nullopt;
      ondemand::value value = field.value();
      if (key != m_listKey) {
        if (!skipChecked(value, kEnvelopeDepth)) return std::nullopt;
        continue;
      }
      records.clear(); // a later list member replaces an earlier one
      if (!readList(value, padded.size(), records)) return std::nullopt;
      haveList = true;
    }
    // Nothing but whitespace may follow the envelope.
    if (!haveList || document.current_location().error() != simdjson::OUT_OF_BOUNDS)
      return std::nullopt;
    return records;
  }

private:
  static constexpr int kUnknown = -1;
  static constexpr int kNotJson = -2;
  static constexpr int kStart = int(N);

  bool readList(ondemand::value value, size_t bodySize, QList<Record> &records) {
    ondemand::array array;
    if (value.get_array().get(array)) return false;
    records.reserve(qsizetype(bodySize / m_bytesPerRecord));
    for (auto element : array) {
      ondemand::object object;
      if (element.get_object().get(object)) return false;
      if (!readRecord(object, records.emplaceBack())) return false;
    }
    return true;
  }

  // The raw key is compared byte for byte with the expected one; a key with escapes never
  // matches that way and is looked up by its unescaped text. Services send the members in the
  // same order for every record, so the guess is the member that followed the previous one.
  int find(ondemand::field &field, int guess) const {
    if (guess >= 0 && guess < int(N) && field.key().unsafe_is_equal(m_keys[guess])) return guess;
    std::string_view key;
    if (field.unescaped_key().get(key)) return kNotJson;
    for (int i = 0; i < int(N); ++i)
      if (m_keys[i] == key) return i;
    return kUnknown;
  }

  bool readRecord(ondemand::object &object, Record &record) {
    quint64 seen = 0;
    int previous = kStart;
    for (auto member : object) {
      ondemand::field field;
      if (std::move(member).get(field)) return false;
      const int index = find(field, m_successor[previous]);
      if (index == kNotJson) return false;
      ondemand::value value = field.value();
      if (index == kUnknown) {
        if (!skipChecked(value, kRecordDepth)) return false;
        continue;
      }
      m_successor[previous] = index; // the next record most likely has the same order
      previous = index;
      if (!readMember(value, index, record)) return false;
      seen |= quint64(1) << index;
    }
    return (seen & m_requiredMask) == m_requiredMask;
  }

  bool readMember(ondemand::value &value, int index, Record &record) {
    const Field<Record> &spec = m_fields[index];
    switch (spec.kind) {
    case Kind::RequiredInt:
      return readInteger(value, record.*spec.requiredInt);
    case Kind::OptionalInt: {
      qint64 number = 0;
      if (readInteger(value, number)) {
        record.*spec.optionalInt = number;
        return true;
      }
      if (!readNull(value)) return false;
      (record.*spec.optionalInt).reset();
      return true;
    }
    case Kind::RequiredText: {
      std::string_view text;
      if (!readString(value, text)) return false;
      record.*spec.requiredText = textOf(index, text);
      return true;
    }
    case Kind::OptionalText: {
      std::string_view text;
      if (readString(value, text)) {
        record.*spec.optionalText = textOf(index, text);
        return true;
      }
      if (!readNull(value)) return false;
      (record.*spec.optionalText).reset();
      return true;
    }
    case Kind::RequiredBool: {
      bool flag = false;
      if (value.get_bool().get(flag)) return false;
      record.*spec.requiredBool = flag;
      return true;
    }
    case Kind::OptionalBool: {
      bool flag = false;
      if (!value.get_bool().get(flag)) {
        record.*spec.optionalBool = flag;
        return true;
      }
      if (!readNull(value)) return false;
      (record.*spec.optionalBool).reset();
      return true;
    }
    }
    return false;
  }

  // Names, places and plates repeat across a list (a fleet has a few dozen drivers and
  // vehicles): each text field keeps a small table of the texts it has met, so a repeated text
  // shares one QString instead of being converted and allocated again. The table is
  // direct-mapped and bounded. A field whose texts hardly ever repeat (identifiers, times)
  // stops looking them up after a while and only compares with the previous record's text.
  QString textOf(int field, std::string_view utf8) {
    TextTable &table = m_texts[field];
    // Most often a field repeats the previous record's text (dates, the one workshop), which
    // needs no look-up.
    if (table.last && table.last->utf8 == utf8) return table.last->text;
    if (table.unique) {
      table.previous = {utf8, QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))};
      table.last = &table.previous;
      return table.previous.text;
    }
    if (table.slots.empty()) table.slots.resize(kTextSlots);
    Remembered &slot = table.slots[slotOf(utf8)];
    // A slot never filled has no data pointer; a text of the body always has one, even empty.
    if (slot.utf8.data() != nullptr && slot.utf8 == utf8) {
      ++table.found;
    } else {
      slot.utf8 = utf8;
      slot.text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    }
    if (++table.lookedUp == kTrialLookUps) table.unique = table.found < kTrialLookUps / 8;
    table.last = &slot;
    return slot.text;
  }

  // Mixes the length with the first and the last eight bytes: enough to tell apart the texts
  // of one field, and cheap beside converting them.
  static size_t slotOf(std::string_view utf8) {
    quint64 head = 0;
    quint64 tail = 0;
    const size_t size = utf8.size();
    std::memcpy(&head, utf8.data(), std::min<size_t>(size, 8));
    if (size > 8)
      std::memcpy(&tail, utf8.data() + size - std::min<size_t>(size - 8, 8),
                  std::min<size_t>(size - 8, 8));
    quint64 mixed = (head ^ (tail * 0x9E3779B97F4A7C15ull) ^ size) * 0xBF58476D1CE4E5B9ull;
    return size_t(mixed >> 57) & (kTextSlots - 1);
  }

  const std::array<Field<Record>, N> &m_fields;
  std::string_view m_listKey;
  size_t m_bytesPerRecord;
  std::array<std::string_view, N> m_keys;
  quint64 m_requiredMask = 0;
  // For each field (and the start of a record), the field that followed it last time.
  std::array<int, N + 1> m_successor{};

  // The bytes stay valid for the whole decoding: they lie in the padded body or in the
  // parser's buffer of unescaped texts.
  static constexpr size_t kTextSlots = 128;
  struct Remembered {
    std::string_view utf8;
    QString text;
  };
  // Look-ups after which a field that found less than an eighth of its texts stops looking.
  static constexpr int kTrialLookUps = 256;
  struct TextTable {
    std::vector<Remembered> slots; // filled on first use, never resized after
    const Remembered *last = nullptr;
    Remembered previous; // the last text of a field that no longer looks up
    int lookedUp = 0;
    int found = 0;
    bool unique = false;
  };
  std::array<TextTable, N> m_texts;
};

} // namespace detail

// The records under `listKey` of the body, or nullopt where the body is left to the document
// path. `bytesPerRecord` is a rough size of one record in the body, to reserve the list.
template <typename Record, size_t N>
std::optional<QList<Record>> decodeList(const QByteArray &body, std::string_view listKey,
                                        const std::array<Field<Record>, N> &fields,
                                        size_t bytesPerRecord) {
  detail::ListDecoder<Record, N> decoder(fields, listKey, bytesPerRecord);
  return decoder.decode(std::string_view(body.constData(), size_t(body.size())));
}

} // namespace platform::json::direct
