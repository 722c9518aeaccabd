#pragma once

#include <QSize>
#include <algorithm>

// The size to ask the picture reader for, for a picture drawn into a frame of `frame` logical
// pixels on screens of up to twice as many device pixels: larger would only cost memory,
// smaller would blur.
namespace PictureBounds {

inline constexpr int kPixelRatio = 2;

// Fitted into the frame with its proportions kept.
inline QSize fitted(QSize frame) {
  return frame * kPixelRatio;
}

// Filling the frame, the overhang cut off: a square on twice the frame's longer edge, so that a
// picture up to twice as long as wide still covers the frame without being enlarged.
inline QSize filled(QSize frame) {
  const int side = std::max(frame.width(), frame.height()) * 2 * kPixelRatio;
  return {side, side};
}

} // namespace PictureBounds
