// A picture reader that ends on every picture it is given: it aborts as a crashing decoder does,
// or hangs until the program's time cap ends it. Built once for each (TEST_READER_HANGS).
#include "platform/imaging/picturereaderserver.h"

#include <chrono>
#include <cstdlib>
#include <thread>

int main(int argc, char **argv) {
  return platform::runPictureReader(
      argc, argv, [](const QByteArray &, QSize) -> std::expected<QImage, platform::DecodeRefusal> {
#ifdef TEST_READER_HANGS
        // Sleeping is among the reader's calls behind its walls; pause() is not.
        for (;;)
          std::this_thread::sleep_for(std::chrono::hours(1));
#else
        std::abort();
#endif
      });
}
