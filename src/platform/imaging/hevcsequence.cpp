#include "platform/imaging/hevcsequence.h"

#include <QVarLengthArray>
#include <algorithm>
#include <limits>

namespace platform {

namespace {

// The size fields come within the first hundred bytes even with seven sub-layers: what lies
// beyond is never unescaped.
constexpr qsizetype kReadBytes = 256;

class BitReader {
public:
  explicit BitReader(QByteArrayView bytes) : m_bytes(bytes) {}

  bool ok() const { return m_ok; }

  quint32 bits(int count) {
    quint32 value = 0;
    for (int i = 0; i < count; ++i) {
      if (m_position >= m_bytes.size() * 8) {
        m_ok = false;
        return 0;
      }
      const int bit = (quint8(m_bytes.at(m_position / 8)) >> (7 - m_position % 8)) & 1;
      value = (value << 1) | quint32(bit);
      ++m_position;
    }
    return value;
  }

  void skip(int count) {
    m_position += count;
    if (m_position > m_bytes.size() * 8) m_ok = false;
  }

  // Exp-Golomb, unsigned. More than 31 leading zeros would not fit 32 bits: unreadable.
  quint32 ue() {
    int zeros = 0;
    while (m_ok && bits(1) == 0) {
      if (++zeros > 31) m_ok = false;
    }
    if (!m_ok) return 0;
    return quint32((quint64(1) << zeros) - 1 + bits(zeros));
  }

private:
  QByteArrayView m_bytes;
  qsizetype m_position = 0;
  bool m_ok = true;
};

// The payload without the bytes that keep start codes out of it: 00 00 03 reads as 00 00.
QVarLengthArray<char, kReadBytes> unescaped(QByteArrayView payload) {
  QVarLengthArray<char, kReadBytes> bytes;
  int zeros = 0;
  for (qsizetype i = 0; i < payload.size() && bytes.size() < kReadBytes; ++i) {
    const char byte = payload.at(i);
    if (zeros >= 2 && byte == 3) {
      zeros = 0;
      continue;
    }
    bytes.append(byte);
    zeros = byte == 0 ? zeros + 1 : 0;
  }
  return bytes;
}

// profile_tier_level with its profile present, as a sequence parameter set carries it.
void skipProfileTierLevel(BitReader &reader, int subLayers) {
  // Profile space, tier, profile, 32 compatibility flags, 4 source flags, 44 constraint bits;
  // then the level.
  reader.skip(2 + 1 + 5 + 32 + 4 + 43 + 1 + 8);
  bool profilePresent[8] = {};
  bool levelPresent[8] = {};
  for (int i = 0; i < subLayers; ++i) {
    profilePresent[i] = reader.bits(1);
    levelPresent[i] = reader.bits(1);
  }
  if (subLayers > 0) reader.skip(2 * (8 - subLayers));
  for (int i = 0; i < subLayers; ++i) {
    if (profilePresent[i]) reader.skip(2 + 1 + 5 + 32 + 4 + 43 + 1);
    if (levelPresent[i]) reader.skip(8);
  }
}

} // namespace

namespace {

struct Sequence {
  QSize codedSize;
  quint32 chromaFormat = 0;
  std::optional<int> bitDepth; // the larger of luma and chroma; none when not read
};

std::optional<Sequence> readSequence(QByteArrayView nalUnit) {
  if (nalUnit.size() < 2 || (quint8(nalUnit.at(0)) & 0x80) != 0 ||
      hevcNalType(nalUnit) != kHevcSequenceParameterSet)
    return std::nullopt;
  const auto bytes = unescaped(nalUnit.sliced(2));
  BitReader reader(QByteArrayView(bytes.constData(), bytes.size()));
  reader.skip(4); // video parameter set id
  const int subLayers = int(reader.bits(3));
  if (subLayers > 6) return std::nullopt;
  reader.skip(1); // temporal id nesting
  skipProfileTierLevel(reader, subLayers);
  if (reader.ue() > 15) return std::nullopt; // sequence parameter set id
  Sequence sequence;
  sequence.chromaFormat = reader.ue();
  if (sequence.chromaFormat > 3) return std::nullopt;
  if (sequence.chromaFormat == 3) reader.skip(1); // separate colour planes
  const quint32 width = reader.ue();
  const quint32 height = reader.ue();
  constexpr quint32 kLargest = std::numeric_limits<int>::max();
  if (!reader.ok() || width == 0 || height == 0 || width > kLargest || height > kLargest)
    return std::nullopt;
  sequence.codedSize = QSize(int(width), int(height));
  if (reader.bits(1)) // conformance window
    for (int side = 0; side < 4; ++side)
      reader.ue();
  const quint32 lumaBits = reader.ue() + 8;
  const quint32 chromaBits = reader.ue() + 8;
  if (reader.ok() && lumaBits <= 16 && chromaBits <= 16)
    sequence.bitDepth = int(std::max(lumaBits, chromaBits));
  return sequence;
}

} // namespace

std::optional<QSize> hevcCodedSize(QByteArrayView nalUnit) {
  const std::optional<Sequence> sequence = readSequence(nalUnit);
  if (!sequence) return std::nullopt;
  return sequence->codedSize;
}

std::optional<HevcSampling> hevcSampling(QByteArrayView nalUnit) {
  const std::optional<Sequence> sequence = readSequence(nalUnit);
  if (!sequence || !sequence->bitDepth) return std::nullopt;
  return HevcSampling{sequence->codedSize, int(sequence->chromaFormat), *sequence->bitDepth};
}

std::optional<qint64> hevcPictureBytes(QByteArrayView nalUnit) {
  const std::optional<Sequence> sequence = readSequence(nalUnit);
  if (!sequence || !sequence->bitDepth) return std::nullopt;
  const qint64 luma = qint64(sequence->codedSize.width()) * sequence->codedSize.height();
  // Chroma planes in quarters of the luma plane: none, two quarters, two halves, two wholes.
  constexpr int kChromaQuarters[] = {0, 2, 4, 8};
  const int quarters = kChromaQuarters[sequence->chromaFormat];
  // Sides up to 2^31 make up to 2^62 luma samples: the largest pictures are counted as the
  // largest number instead of running past 64 bits.
  constexpr qint64 kLargest = std::numeric_limits<qint64>::max();
  if (luma > kLargest / 12) return kLargest;
  const qint64 samples = luma + (luma * quarters + 3) / 4;
  return samples * (*sequence->bitDepth > 8 ? 2 : 1);
}

} // namespace platform
