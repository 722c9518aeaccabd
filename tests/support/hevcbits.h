#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace telmokar::test {

// Writes an HEVC bit string: fixed-width fields and Exp-Golomb numbers, most significant bit
// first.
class BitWriter {
public:
  void bits(quint64 value, int count) {
    for (int i = count - 1; i >= 0; --i)
      bit(int((value >> i) & 1));
  }
  void ue(quint64 value) {
    const quint64 coded = value + 1;
    int length = 0;
    while ((coded >> length) > 1)
      ++length;
    bits(0, length);
    bits(coded, length + 1);
  }
  void bit(int value) {
    if (m_used == 0) m_bytes.append('\0');
    if (value) m_bytes.back() = char(quint8(m_bytes.back()) | (0x80 >> m_used));
    m_used = (m_used + 1) % 8;
  }
  // The stop bit and zeros up to the byte's end.
  QByteArray finished() {
    bit(1);
    while (m_used != 0)
      bit(0);
    return m_bytes;
  }

private:
  QByteArray m_bytes;
  int m_used = 0; // bits used in the last byte
};

// Reads back what BitWriter writes.
class BitCursor {
public:
  explicit BitCursor(const QByteArray &bytes) : m_bytes(bytes) {}
  int bit() {
    const int value = (quint8(m_bytes.at(int(m_position / 8))) >> (7 - m_position % 8)) & 1;
    ++m_position;
    return value;
  }
  quint64 bits(int count) {
    quint64 value = 0;
    for (int i = 0; i < count; ++i)
      value = value << 1 | quint64(bit());
    return value;
  }
  quint32 ue() {
    int zeros = 0;
    while (bit() == 0)
      ++zeros;
    return quint32((quint64(1) << zeros) - 1 + bits(zeros));
  }
  qsizetype position() const { return m_position; }

private:
  QByteArray m_bytes;
  qsizetype m_position = 0;
};

// A unit's payload as it is stored: 03 after two zero bytes wherever a byte up to 03 follows.
inline QByteArray escaped(const QByteArray &payload) {
  QByteArray out;
  int zeros = 0;
  for (const char byte : payload) {
    if (zeros >= 2 && quint8(byte) <= 3) {
      out.append('\3');
      zeros = 0;
    }
    out.append(byte);
    zeros = byte == 0 ? zeros + 1 : 0;
  }
  return out;
}

inline QByteArray unescaped(const QByteArray &stored) {
  QByteArray out;
  int zeros = 0;
  for (const char byte : stored) {
    if (zeros >= 2 && byte == 3) {
      zeros = 0;
      continue;
    }
    out.append(byte);
    zeros = byte == 0 ? zeros + 1 : 0;
  }
  return out;
}

} // namespace telmokar::test
