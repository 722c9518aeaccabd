/*
 * Walks a JPEG's marker segments without decoding pixels, to tell beforehand what decoding would
 * cost. One walk stops at the first scan header and reports size, samples and whether coefficients
 * are kept; the other also passes through the coded data to count scans. Both step by the stored
 * segment lengths, but on malformed input the first returns nothing while the second returns the
 * count so far.
 */
#include "platform/imaging/jpegframe.h"

#include <QList>
#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Big-endian: 01 02 reads as 258. The caller makes sure both bytes exist.
int u16(QByteArrayView bytes, qsizetype at) {
  return quint8(bytes.at(at)) << 8 | quint8(bytes.at(at + 1));
}

struct Component {
  int horizontal = 1;
  int vertical = 1;
};

} // namespace

std::optional<JpegFrame> jpegFrame(QByteArrayView bytes) {
  if (bytes.size() < 4 || quint8(bytes.at(0)) != 0xFF || quint8(bytes.at(1)) != 0xD8)
    return std::nullopt;
  std::optional<JpegFrame> frame;
  QList<Component> components;
  bool sequential = false;
  qsizetype at = 2;
  while (at + 4 <= bytes.size()) {
    if (quint8(bytes.at(at)) != 0xFF) return std::nullopt;
    const quint8 marker = quint8(bytes.at(at + 1));
    if (marker == 0xFF) { // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { // no length
      at += 2;
      continue;
    }
    const int length = u16(bytes, at + 2);
    // The length counts its own two bytes, so a value below 2 would make the slice below negative.
    if (length < 2 || at + 2 + length > bytes.size()) return std::nullopt;
    const QByteArrayView segment = bytes.sliced(at + 4, length - 2);
    // C4, C8 and CC lie in the range but start no frame: Huffman tables, a reserved code and
    // arithmetic conditioning.
    const bool startOfFrame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (startOfFrame) {
      if (frame || segment.size() < 6) return std::nullopt;
      const int count = quint8(segment.at(5));
      if (count == 0 || segment.size() < 6 + 3 * count) return std::nullopt;
      frame = JpegFrame{};
      frame->size = QSize(u16(segment, 3), u16(segment, 1));
      for (int i = 0; i < count; ++i) {
        // Horizontal factor in the high four bits, vertical in the low: 0x21 gives 2 and 1.
        const quint8 factors = quint8(segment.at(6 + 3 * i + 1));
        components.append({std::max(1, factors >> 4), std::max(1, factors & 15)});
      }
      // Baseline and extended sequential, Huffman or arithmetic coded.
      sequential = marker == 0xC0 || marker == 0xC1 || marker == 0xC9;
    } else if (marker == 0xDA) {
      if (!frame || frame->size.isEmpty() || segment.isEmpty()) return std::nullopt;
      int widest = 1, tallest = 1;
      for (const Component &c : components) {
        widest = std::max(widest, c.horizontal);
        tallest = std::max(tallest, c.vertical);
      }
      const qint64 width = frame->size.width(), height = frame->size.height();
      // Each plane's sides round up: 5 × 5 at 4:2:0 gives 25 + 9 + 9 = 43 samples.
      for (const Component &c : components)
        frame->samples += (width * c.horizontal + widest - 1) / widest *
                          ((height * c.vertical + tallest - 1) / tallest);
      // A first scan with fewer components than the frame leaves the rest to later scans, so even
      // a sequential picture keeps its coefficients.
      frame->keepsCoefficients = !sequential || quint8(segment.at(0)) < components.size();
      return frame;
    }
    at += 2 + length;
  }
  return std::nullopt;
}

int jpegScanCount(QByteArrayView bytes) {
  if (bytes.size() < 4 || quint8(bytes.at(0)) != 0xFF || quint8(bytes.at(1)) != 0xD8) return 0;
  const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
  const qsizetype size = bytes.size();
  int scans = 0;
  qsizetype at = 2;
  while (at + 2 <= size) {
    if (data[at] != 0xFF) break;
    const unsigned char marker = data[at + 1];
    if (marker == 0xFF) { // fill byte
      ++at;
      continue;
    }
    if (marker == 0xD9) break; // end of image
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    if (at + 4 > size) break;
    // Moves on by at least 2 even when the stored length is 0, so the loop ends; a jump past the
    // end stops both loops.
    at += 2 + u16(bytes, at + 2);
    if (marker != 0xDA) continue;
    ++scans;
    // The scan's coded data runs to the next marker: a 0xFF followed by neither a stuffed zero
    // nor a restart marker.
    while (at < size) {
      const void *found = std::memchr(data + at, 0xFF, size_t(size - at));
      if (!found) return scans;
      at = static_cast<const unsigned char *>(found) - data;
      if (at + 1 >= size) return scans;
      const unsigned char next = data[at + 1];
      if (next != 0x00 && !(next >= 0xD0 && next <= 0xD7)) break;
      at += 2;
    }
  }
  return scans;
}

} // namespace platform
