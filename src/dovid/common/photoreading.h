#pragma once

#include "platform/imaging/picturereader.h"

#include <QSize>
#include <algorithm>

// The bounds to have a photo read in that is drawn filling `frame` (cut to it, aspect kept): a
// square on the frame's longer side at pixel ratio 2, so a photo of either orientation fills it.
inline QSize photoBoundsToFill(QSize frame) {
  const int side = 2 * std::max(frame.width(), frame.height());
  return {side, side};
}

// Whether a view says why its photo is missing: the reader refused the picture or gave up on it.
// Bytes that hold no picture keep each view's own failure look.
inline bool isToldBesideThePhoto(platform::PictureFailure failure) {
  return failure == platform::PictureFailure::tooLarge ||
         failure == platform::PictureFailure::readerEnded;
}
