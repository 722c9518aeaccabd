#pragma once

#include "platform/imaging/picturereader.h"

#include <QImage>
#include <QString>
#include <optional>

// A reading as every picture site shows it. Whatever kept the reader from handing back a
// picture (bytes that hold none, a picture too large, a reader that ended on it), the site shows
// it the one way it shows a picture it cannot read; the reader's reason goes only into the
// tooltip and the accessible description. Header only, so that clients without widgets share it.
namespace platform {

struct ShownPicture {
  QImage image;   // null when the reader handed back no picture
  QString reason; // why not, for the tooltip and the accessible description; empty with a picture

  bool failed() const { return image.isNull(); }
};

// Nothing for a reading that was cancelled: its owner went, and nothing of it may be touched.
inline std::optional<ShownPicture> shownPicture(const PictureResult &result) {
  if (result) return ShownPicture{*result, {}};
  if (result.error() == PictureFailure::cancelled) return std::nullopt;
  return ShownPicture{QImage(), pictureFailureText(result.error())};
}

} // namespace platform
