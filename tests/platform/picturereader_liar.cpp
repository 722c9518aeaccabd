// A picture reader for tests that keeps to no rule of the exchange when asked: a request whose
// bytes are a lie (picturereaderlie.h) is answered with it; "ahead" is answered truly and then
// once more, for the question it expects next; anything else with a true picture of 4 × 3.
// It has no walls and decodes nothing: the program must hold against it all the same.
#include "picturereaderlie.h"

#include <QImage>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using platform::picturewire::AnswerHeader;
using platform::picturewire::RequestHeader;

int channel = -1;

bool readFully(void *target, size_t size) {
  auto *bytes = static_cast<char *>(target);
  while (size > 0) {
    const ssize_t n = read(channel, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= size_t(n);
  }
  return true;
}

bool writeFully(const void *source, size_t size) {
  const auto *bytes = static_cast<const char *>(source);
  while (size > 0) {
    const ssize_t n = send(channel, bytes, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= size_t(n);
  }
  return true;
}

bool sendRows(quint64 count) {
  char block[4096];
  for (quint64 sent = 0; sent < count;) {
    const size_t size = size_t(std::min<quint64>(sizeof block, count - sent));
    for (size_t i = 0; i < size; ++i)
      block[i] = char((sent + i) % 251);
    if (!writeFully(block, size)) return false;
    sent += size;
  }
  return true;
}

bool sendPicture(quint64 number, int width, int height) {
  AnswerHeader answer;
  answer.number = number;
  answer.format = QImage::Format_RGB32;
  answer.width = width;
  answer.height = height;
  answer.bytesPerLine = width * 4;
  answer.byteCount = quint64(answer.bytesPerLine) * quint64(height);
  return writeFully(&answer, sizeof answer) && sendRows(answer.byteCount);
}

} // namespace

int main(int argc, char **argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--channel") == 0) channel = std::atoi(argv[i + 1]);
  if (channel < 0) return 2;
  for (;;) {
    RequestHeader request;
    if (!readFully(&request, sizeof request)) return 0;
    QByteArray bytes(qsizetype(request.byteCount), Qt::Uninitialized);
    if (!readFully(bytes.data(), size_t(bytes.size()))) return 1;
    PictureReaderLie lie;
    if (PictureReaderLie::read(bytes, lie)) {
      lie.header.number = request.number + quint64(lie.numberChange);
      for (quint32 i = 0; i < lie.answers; ++i)
        if (!writeFully(&lie.header, sizeof lie.header) || !sendRows(lie.rowBytes)) return 1;
      if (lie.thenEnd) return 0;
    } else if (!sendPicture(request.number, 4, 3)) {
      return 1;
    }
    // The next question's number guessed as the program counted them once.
    if (bytes == "ahead" && !sendPicture(request.number + 1, 2, 2)) return 1;
  }
}
