#pragma once

#include <QByteArray>

namespace platform {

// Whether decoding the primary image of a HEIF file fits the decoding limit, counted as libheif
// 1.15 allocates: each HEVC picture's decoder state at the size and sampling its sequence
// parameter set codes (in the item's "hvcC" box or in its data), a grid's 4:4:4 canvas with the
// tiles being decoded, the alpha plane and other auxiliary pictures, and the conversion to 8-bit
// RGB (at 8 bits through a 4:4:4 picture, above through a planar RGB picture of 16 bits). A grid's
// places count as tiles of at least 512 × 512. Read from the boxes alone, before anything is
// decoded. A file that cannot be read that far, that needs pictures of another kind, that codes
// more than it declares, whose item holds more units than one picture needs, or whose grid hands
// the decoder far more than the file holds, does not fit.
bool heifFitsPixelLimit(const QByteArray &bytes);

enum class HeifFit {
  fits,
  beyondLimit, // readable, but a picture it needs is larger than the limit
  unreadable,  // cannot be read that far, needs pictures of another kind or hides some
};

// As above, and when it does not fit, whether for the size of what it needs.
HeifFit heifPixelFit(const QByteArray &bytes);

} // namespace platform
