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

// The type in an HEVC NAL unit's header.
inline int hevcNalType(QByteArrayView nalUnit) {
  return nalUnit.isEmpty() ? -1 : (quint8(nalUnit.at(0)) >> 1) & 0x3f;
}
constexpr int kHevcSequenceParameterSet = 33;

} // namespace platform
