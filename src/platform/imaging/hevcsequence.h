#pragma once

#include <QByteArrayView>
#include <QSize>
#include <optional>

namespace platform {

// The luma size in samples that an HEVC sequence parameter set (one NAL unit, its two-byte
// header first, emulation-prevention bytes still in it) codes: the size the decoder allocates
// its pictures at, whatever a container declares. Nothing when the unit is no sequence parameter
// set or cannot be read up to that size.
std::optional<QSize> hevcCodedSize(QByteArrayView nalUnit);

// The bytes of one picture as the decoder holds it, by the same unit: its planes at their
// sampling (4:2:0 adds half the luma, 4:4:4 twice it), two bytes a sample above 8 bits. Nothing
// when the unit cannot be read up to its bit depths.
std::optional<qint64> hevcPictureBytes(QByteArrayView nalUnit);

// How a sequence parameter set codes its pictures.
struct HevcSampling {
  QSize codedSize;
  int chromaFormat = 1; // 0 monochrome, 1 4:2:0, 2 4:2:2, 3 4:4:4
  int bitDepth = 8;     // the larger of luma and chroma
};

// The sampling a sequence parameter set codes; nothing when it cannot be read up to its bit
// depths.
std::optional<HevcSampling> hevcSampling(QByteArrayView nalUnit);

// The type in an HEVC NAL unit's header.
inline int hevcNalType(QByteArrayView nalUnit) {
  return nalUnit.isEmpty() ? -1 : (quint8(nalUnit.at(0)) >> 1) & 0x3f;
}
constexpr int kHevcSequenceParameterSet = 33;

// Coded slices of intra random access pictures, the only pictures an image item may hold: every
// other slice refers to pictures before it, which a decoder would make up at the full size.
inline bool isHevcIntraSlice(int nalType) {
  return nalType >= 16 && nalType <= 21;
}
inline bool isHevcSlice(int nalType) {
  return nalType >= 0 && nalType < 32;
}

} // namespace platform
