#pragma once

// Readers that end on every picture, for the tests of what the program shows then. While a
// guard lives, pictures go to its reader; afterwards to the program's own again.
#include "platform/imaging/picturereader.h"

#include <chrono>

namespace telmokar::test {

// A reader that aborts on every picture, as a crashing decoder would.
class AbortingPictureReader {
public:
  AbortingPictureReader() {
    platform::PictureReaderSetup setup;
    setup.program = QStringLiteral(TELMOKAR_ABORTING_PICTURE_READER);
    platform::setPictureReaderSetup(setup);
  }
  ~AbortingPictureReader() { platform::setPictureReaderSetup({}); }
  AbortingPictureReader(const AbortingPictureReader &) = delete;
  AbortingPictureReader &operator=(const AbortingPictureReader &) = delete;
};

// A reader that hangs on every picture until the time cap, here `cap`, ends it.
class HangingPictureReader {
public:
  explicit HangingPictureReader(std::chrono::milliseconds cap = std::chrono::milliseconds(1500)) {
    platform::PictureReaderSetup setup;
    setup.program = QStringLiteral(TELMOKAR_HANGING_PICTURE_READER);
    setup.timeCap = cap;
    platform::setPictureReaderSetup(setup);
  }
  ~HangingPictureReader() { platform::setPictureReaderSetup({}); }
  HangingPictureReader(const HangingPictureReader &) = delete;
  HangingPictureReader &operator=(const HangingPictureReader &) = delete;
};

} // namespace telmokar::test
