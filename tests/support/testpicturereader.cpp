// A picture reader that ends on every picture it is given: it aborts as a crashing decoder does,
// or hangs until the program's time cap ends it. Built once for each (TEST_READER_HANGS).
#include "platform/imaging/picturereaderserver.h"

#include <cstdlib>
#include <unistd.h>

int main(int argc, char **argv) {
  return platform::runPictureReader(
      argc, argv, [](const QByteArray &, QSize) -> std::expected<QImage, platform::DecodeRefusal> {
#ifdef TEST_READER_HANGS
        for (;;)
          pause();
#else
        std::abort();
#endif
      });
}
