#pragma once

#include <QByteArray>

namespace platform {

// Whether every picture that decoding the primary image of a HEIF file makes fits the decoding
// limit: each HEVC picture's planes at the size its sequence parameter set codes (in the item's
// "hvcC" box or in its data), a grid's canvas and its places together, and the alpha plane and
// other auxiliary pictures. Read from the boxes alone, before anything is decoded. A file that
// cannot be read that far, that needs pictures of another kind, or that codes more than it
// declares, does not fit.
bool heifFitsPixelLimit(const QByteArray &bytes);

enum class HeifFit {
  fits,
  beyondLimit, // readable, but a picture it needs is larger than the limit
  unreadable,  // cannot be read that far, needs pictures of another kind or hides some
};

// As above, and when it does not fit, whether for the size of what it needs.
HeifFit heifPixelFit(const QByteArray &bytes);

} // namespace platform
