#pragma once

#include <QString>

namespace platform {

// The program's picture reader: beside the program, else where it is installed relative to the
// program, else the one of the build folder. Empty when none of them is there.
QString pictureReaderProgram();

} // namespace platform
