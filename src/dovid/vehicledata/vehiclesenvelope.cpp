// The vehicle list is the largest answer the program reads, so it is decoded straight from
// the bytes instead of building a QJsonDocument first. The rules are those of
// Vehicle::fromJson; the tests run both decoders over the same cases.
#include "dovid/vehicledata/vehicle.h"
#include "dovid/vehicledata/vehiclefields.h"
#include "platform/strictjson.h"

#include <QUtf8StringView>
#include <charconv>
#include <cstring>
#include <limits>

namespace {

using vehicledata::fields::Field;
using vehicledata::fields::Kind;
using vehicledata::fields::kVehicleFields;

constexpr int kMaxDepth = 512;

DecodeError corrupted(const char *what) {
  return {DecodeError::Kind::DataCorrupted, {}, QString::fromLatin1(what)};
}

DecodeError wrongType(QLatin1StringView key, const char *what) {
  return {DecodeError::Kind::TypeMismatch,
          {QStringLiteral("vehicles"), QString(key)},
          QString::fromLatin1(what)};
}

// Field indices by key length, so a key is matched with a few memcmp calls.
struct KeyIndex {
  std::array<std::array<qint8, 6>, 32> byLength{};
  KeyIndex() {
    for (auto &slot : byLength)
      slot.fill(-1);
    for (int i = 0; i < int(kVehicleFields.size()); ++i) {
      auto &slot = byLength[kVehicleFields[i].key.size()];
      for (auto &entry : slot) {
        if (entry < 0) {
          entry = qint8(i);
          break;
        }
      }
    }
  }
  int find(const char *key, qsizetype length) const {
    if (length <= 0 || length >= qsizetype(byLength.size())) return -1;
    for (qint8 index : byLength[length]) {
      if (index < 0) return -1;
      if (std::memcmp(kVehicleFields[index].key.data(), key, size_t(length)) == 0) return index;
    }
    return -1;
  }
};

const KeyIndex &keyIndex() {
  static const KeyIndex index;
  return index;
}

class Reader {
public:
  Reader(const char *begin, const char *end) : m_p(begin), m_end(end) {}

  void skipSpace() {
    while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
      ++m_p;
  }
  bool atEnd() {
    skipSpace();
    return m_p == m_end;
  }
  char peek() {
    skipSpace();
    return m_p < m_end ? *m_p : '\0';
  }
  bool consume(char c) {
    if (peek() != c) return false;
    ++m_p;
    return true;
  }

  // A string starting at the current quote. Unescaped ASCII is returned as raw bytes in
  // `raw`; otherwise `decoded` holds the text and `raw` is empty.
  bool string(const char *&raw, qsizetype &rawLength, QString &decoded, bool wantText) {
    raw = nullptr;
    rawLength = 0;
    if (peek() != '"') return false;
    const char *start = ++m_p;
    unsigned char high = 0;
    while (m_p < m_end) {
      const unsigned char c = static_cast<unsigned char>(*m_p);
      if (c == '"') {
        raw = start;
        rawLength = m_p - start;
        ++m_p;
        if (high & 0x80) {
          const QUtf8StringView view(start, rawLength);
          if (!view.isValidUtf8()) return false;
          raw = nullptr;
          if (wantText) decoded = view.toString();
        } else if (wantText) {
          decoded = QString::fromLatin1(start, rawLength);
        }
        return true;
      }
      if (c == '\\') return escapedString(start, decoded);
      if (c < 0x20) return false;
      high |= c;
      ++m_p;
    }
    return false;
  }

  // A number; `isInteger` when it has neither fraction nor exponent and fits 64 bits.
  bool number(qint64 &integer, double &real, bool &isInteger) {
    skipSpace();
    const char *start = m_p;
    if (m_p < m_end && *m_p == '-') ++m_p;
    if (m_p >= m_end) return false;
    if (*m_p == '0') {
      ++m_p;
    } else if (*m_p >= '1' && *m_p <= '9') {
      while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
        ++m_p;
    } else {
      return false;
    }
    bool plain = true;
    if (m_p < m_end && *m_p == '.') {
      plain = false;
      ++m_p;
      const char *digits = m_p;
      while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
        ++m_p;
      if (m_p == digits) return false;
    }
    if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
      plain = false;
      ++m_p;
      if (m_p < m_end && (*m_p == '+' || *m_p == '-')) ++m_p;
      const char *digits = m_p;
      while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
        ++m_p;
      if (m_p == digits) return false;
    }
    if (plain) {
      const auto result = std::from_chars(start, m_p, integer);
      if (result.ec == std::errc() && result.ptr == m_p) {
        isInteger = true;
        return true;
      }
    }
    isInteger = false;
    const auto result = std::from_chars(start, m_p, real);
    if (result.ec == std::errc::result_out_of_range) real = std::numeric_limits<double>::infinity();
    return result.ec == std::errc() || result.ec == std::errc::result_out_of_range;
  }

  bool literal(const char *word) {
    skipSpace();
    const size_t length = std::strlen(word);
    if (size_t(m_end - m_p) < length || std::memcmp(m_p, word, length) != 0) return false;
    m_p += length;
    return true;
  }

  bool skipValue(int depth) {
    if (depth > kMaxDepth) return false;
    switch (peek()) {
    case '{': {
      ++m_p;
      if (consume('}')) return true;
      do {
        const char *raw = nullptr;
        qsizetype length = 0;
        QString unused;
        if (!string(raw, length, unused, false) || !consume(':') || !skipValue(depth + 1))
          return false;
      } while (consume(','));
      return consume('}');
    }
    case '[': {
      ++m_p;
      if (consume(']')) return true;
      do {
        if (!skipValue(depth + 1)) return false;
      } while (consume(','));
      return consume(']');
    }
    case '"': {
      const char *raw = nullptr;
      qsizetype length = 0;
      QString unused;
      return string(raw, length, unused, false);
    }
    case 't':
      return literal("true");
    case 'f':
      return literal("false");
    case 'n':
      return literal("null");
    default: {
      qint64 integer = 0;
      double real = 0;
      bool isInteger = false;
      return number(integer, real, isInteger);
    }
    }
  }

private:
  static int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  bool hex4(char16_t &unit) {
    if (m_end - m_p < 4) return false;
    int value = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = hexValue(m_p[i]);
      if (digit < 0) return false;
      value = value * 16 + digit;
    }
    m_p += 4;
    unit = char16_t(value);
    return true;
  }

  // The slow path: the string holds escapes. `start` is just after the opening quote.
  bool escapedString(const char *start, QString &decoded) {
    QByteArray plain;
    QString text;
    auto flush = [&] {
      if (plain.isEmpty()) return true;
      const QUtf8StringView view(plain);
      if (!view.isValidUtf8()) return false;
      text += view.toString();
      plain.clear();
      return true;
    };
    m_p = start;
    while (m_p < m_end) {
      const unsigned char c = static_cast<unsigned char>(*m_p);
      if (c == '"') {
        ++m_p;
        if (!flush()) return false;
        decoded = text;
        return true;
      }
      if (c < 0x20) return false;
      if (c != '\\') {
        plain.append(char(c));
        ++m_p;
        continue;
      }
      if (++m_p >= m_end) return false;
      const char escape = *m_p++;
      switch (escape) {
      case '"':
        plain.append('"');
        break;
      case '\\':
        plain.append('\\');
        break;
      case '/':
        plain.append('/');
        break;
      case 'b':
        plain.append('\b');
        break;
      case 'f':
        plain.append('\f');
        break;
      case 'n':
        plain.append('\n');
        break;
      case 'r':
        plain.append('\r');
        break;
      case 't':
        plain.append('\t');
        break;
      case 'u': {
        char16_t unit = 0;
        if (!flush() || !hex4(unit)) return false;
        text.append(QChar(unit));
        break;
      }
      default:
        return false;
      }
    }
    return false;
  }

  const char *m_p;
  const char *m_end;
};

Decoded<Vehicle> readVehicle(Reader &reader) {
  if (!reader.consume('{'))
    return std::unexpected(wrongType(QLatin1StringView("vehicles"), "Objekt erwartet."));
  Vehicle vehicle;
  quint32 seen = 0;
  if (!reader.consume('}')) {
    do {
      const char *raw = nullptr;
      qsizetype length = 0;
      QString decodedKey;
      if (!reader.string(raw, length, decodedKey, false))
        return std::unexpected(corrupted("Ungültiges JSON."));
      // Keys with escapes or non-ASCII letters are rare; they are matched by their text.
      const QByteArray spelled = raw ? QByteArray() : decodedKey.toUtf8();
      const int index =
          raw ? keyIndex().find(raw, length) : keyIndex().find(spelled.constData(), spelled.size());
      if (!reader.consume(':')) return std::unexpected(corrupted("Ungültiges JSON."));
      if (index < 0) {
        if (!reader.skipValue(1)) return std::unexpected(corrupted("Ungültiges JSON."));
        continue;
      }
      const Field &field = kVehicleFields[index];
      const char next = reader.peek();
      if (next == 'n') {
        if (!reader.literal("null")) return std::unexpected(corrupted("Ungültiges JSON."));
        if (field.kind == Kind::RequiredInt || field.kind == Kind::RequiredText)
          return std::unexpected(DecodeError{DecodeError::Kind::ValueNotFound,
                                             {QStringLiteral("vehicles"), QString(field.key)},
                                             QStringLiteral("Pflichtwert fehlt.")});
        if (field.kind == Kind::OptionalInt)
          (vehicle.*field.optionalInt).reset();
        else
          (vehicle.*field.optionalText).reset();
        continue;
      }
      if (field.kind == Kind::RequiredText || field.kind == Kind::OptionalText) {
        if (next != '"') {
          if (!reader.skipValue(1)) return std::unexpected(corrupted("Ungültiges JSON."));
          return std::unexpected(wrongType(field.key, "Text erwartet."));
        }
        QString text;
        if (!reader.string(raw, length, text, true))
          return std::unexpected(corrupted("Ungültiges JSON."));
        if (field.kind == Kind::RequiredText)
          vehicle.*field.requiredText = std::move(text);
        else
          vehicle.*field.optionalText = std::move(text);
      } else {
        if (next != '-' && (next < '0' || next > '9')) {
          if (!reader.skipValue(1)) return std::unexpected(corrupted("Ungültiges JSON."));
          return std::unexpected(wrongType(field.key, "Ganzzahl erwartet."));
        }
        qint64 integer = 0;
        double real = 0;
        bool isInteger = false;
        if (!reader.number(integer, real, isInteger))
          return std::unexpected(corrupted("Ungültiges JSON."));
        if (!isInteger) {
          const auto whole = platform::json::wholeNumber(real);
          if (!whole) return std::unexpected(wrongType(field.key, "Ganzzahl erwartet."));
          integer = *whole;
        }
        if (field.kind == Kind::RequiredInt)
          vehicle.*field.requiredInt = integer;
        else
          vehicle.*field.optionalInt = integer;
      }
      seen |= 1u << index;
    } while (reader.consume(','));
    if (!reader.consume('}')) return std::unexpected(corrupted("Ungültiges JSON."));
  }
  if ((seen & vehicledata::fields::kRequiredMask) != vehicledata::fields::kRequiredMask)
    return std::unexpected(DecodeError{DecodeError::Kind::KeyNotFound,
                                       {QStringLiteral("vehicles")},
                                       QStringLiteral("Pflichtwert fehlt.")});
  return vehicle;
}

} // namespace

Decoded<VehiclesEnvelope> VehiclesEnvelope::fromJson(const QByteArray &body) {
  Reader reader(body.constData(), body.constData() + body.size());
  VehiclesEnvelope envelope;
  bool haveVehicles = false;
  std::optional<DecodeError> failure;
  if (!reader.consume('{')) return std::unexpected(corrupted("Objekt erwartet."));
  if (!reader.consume('}')) {
    do {
      const char *raw = nullptr;
      qsizetype length = 0;
      QString key;
      if (!reader.string(raw, length, key, true) || !reader.consume(':'))
        return std::unexpected(corrupted("Ungültiges JSON."));
      if (key != QLatin1StringView("vehicles")) {
        if (!reader.skipValue(1)) return std::unexpected(corrupted("Ungültiges JSON."));
        continue;
      }
      // A later "vehicles" member replaces an earlier one, as in a JSON object.
      haveVehicles = false;
      failure.reset();
      envelope.vehicles.clear();
      const char next = reader.peek();
      if (next != '[') {
        if (!reader.skipValue(1)) return std::unexpected(corrupted("Ungültiges JSON."));
        failure = next == 'n' ? DecodeError{DecodeError::Kind::ValueNotFound,
                                            {QStringLiteral("vehicles")},
                                            QStringLiteral("Pflichtwert fehlt.")}
                              : wrongType(QLatin1StringView("vehicles"), "Liste erwartet.");
        continue;
      }
      reader.consume('[');
      envelope.vehicles.reserve(qsizetype(body.size() / 700));
      if (!reader.consume(']')) {
        do {
          auto vehicle = readVehicle(reader);
          if (!vehicle) return std::unexpected(vehicle.error()); // one bad vehicle fails the list
          envelope.vehicles.append(std::move(*vehicle));
        } while (reader.consume(','));
        if (!reader.consume(']')) return std::unexpected(corrupted("Ungültiges JSON."));
      }
      haveVehicles = true;
    } while (reader.consume(','));
    if (!reader.consume('}')) return std::unexpected(corrupted("Ungültiges JSON."));
  }
  if (!reader.atEnd()) return std::unexpected(corrupted("Ungültiges JSON."));
  if (failure) return std::unexpected(*failure);
  if (!haveVehicles)
    return std::unexpected(DecodeError{DecodeError::Kind::KeyNotFound,
                                       {QStringLiteral("vehicles")},
                                       QStringLiteral("Pflichtwert fehlt.")});
  return envelope;
}
