#pragma once

#include <QSize>
#include <algorithm>

// The bounds to have a photo read in that is drawn filling `frame` (cut to it, aspect kept): a
// square on the frame's longer side at pixel ratio 2, so a photo of either orientation fills it.
inline QSize photoBoundsToFill(QSize frame) {
  const int side = 2 * std::max(frame.width(), frame.height());
  return {side, side};
}
