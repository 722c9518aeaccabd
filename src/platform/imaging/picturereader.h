#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <chrono>
#include <expected>
#include <utility>

// The one road for pictures from outside (picked files, bytes from the service or the tile
// server): a small reader process of the program's own runs the gate and the decoder under a
// memory and a time cap and hands back the picture. The window never decodes such bytes itself.
namespace platform {

enum class PictureFailure {
  unreadable,  // the bytes hold no picture the reader knows
  tooLarge,    // the gate refused it for its size before decoding
  readerEnded, // the reader went past its memory or time cap, or crashed, while reading it
  cancelled,   // its owner went away, or the reading was ended before it was done
};

// The German words for a failure, to stand beside the photo or in the sheet ("" for cancelled).
QString pictureFailureText(PictureFailure failure);

using PictureResult = std::expected<QImage, PictureFailure>;

struct PictureRequest {
  // Not an aggregate on purpose: GCC 12 destroys a braced aggregate temporary twice when it is
  // written inside a co_await expression, as in co_await readPicture(PictureRequest{...}, this).
  PictureRequest() = default;
  PictureRequest(QByteArray bytes, QSize bounds = {}) : bytes(std::move(bytes)), bounds(bounds) {}

  QByteArray bytes;
  // The picture comes back scaled down to fit inside these bounds, keeping its aspect ratio
  // (never scaled up); an invalid size asks for the whole picture. The stored rotation is applied.
  QSize bounds;
};

// Reads one picture in the reader process. The reading belongs to `owner`: when the owner is
// destroyed, the reading is ended and the result is `cancelled` with `ownerGone` semantics:
// a widget that awaits this returns at once on `cancelled` without touching itself; a store
// checks its guard after the co_await, as for a request. Readings are served one after
// another in the order asked; the awaiting coroutine resumes from the event loop, never inside
// the signal that ended the reading (an owner's destruction among them). The window's thread
// only moves bytes meanwhile. Call it on the window's thread.
QCoro::Task<PictureResult> readPicture(PictureRequest request, QObject *owner);

// Starts the reader ahead of the first picture, so that no picture waits for a process start.
// The program calls it once it is up; readPicture starts the reader too when none runs.
void startPictureReader();

// How the reader is started. Tests start a reader of their own, with short caps.
struct PictureReaderSetup {
  // Empty: the program's own reader, found beside the program, where it is installed or in the
  // build folder.
  QString program;
  qint64 memoryCap = 768LL * 1024 * 1024;   // resident bytes
  std::chrono::milliseconds timeCap{10000}; // per picture
  // Passed to the reader after its own arguments: a test reader's switches.
  QStringList extraArguments;
};

// Ends the running reader (a reading in it ends as readerEnded); the next one starts with this.
void setPictureReaderSetup(PictureReaderSetup setup);

// The running reader's process id; 0 while none runs.
qint64 pictureReaderProcessId();

} // namespace platform
