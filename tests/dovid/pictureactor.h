#pragma once

// The platform tests' picture reader, which acts out on bytes beginning "act:" what no file may
// make the program's reader do: "act:abort" crashes it, "act:hang" holds it until its time cap.
// A test that uses it calls telmokar_use_picture_actor in its CMake file.
#include "platform/imaging/picturereader.h"

#include <QByteArray>
#include <chrono>

namespace telmokar::test {

inline platform::PictureReaderSetup
pictureActor(std::chrono::milliseconds timeCap = std::chrono::milliseconds(10000)) {
  platform::PictureReaderSetup setup;
  setup.program = QStringLiteral(TELMOKAR_PICTURE_ACTOR);
  setup.timeCap = timeCap;
  return setup;
}

inline QByteArray crashingPicture() {
  return QByteArrayLiteral("act:abort");
}

inline QByteArray hangingPicture() {
  return QByteArrayLiteral("act:hang");
}

} // namespace telmokar::test
