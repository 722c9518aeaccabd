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
// server): small reader processes of the program's own run the gate and the decoder under a
// memory and a time cap and hand back the picture. The window never decodes such bytes itself.
namespace platform {

enum class PictureFailure {
  unreadable,  // the bytes hold no picture the reader knows, or no bounds were asked for
  tooLarge,    // the gate refused it for its size before decoding
  readerEnded, // the reader went past its memory or time cap, broke the exchange or crashed,
               // also when tried once more in a fresh reader
  cancelled,   // its owner went away, or the reading was ended before it was done
};

// The German words for a failure, to stand beside the photo or in the sheet ("" for cancelled).
QString pictureFailureText(PictureFailure failure);

using PictureResult = std::expected<QImage, PictureFailure>;

struct PictureRequest {
  // Not an aggregate on purpose: GCC 12 destroys a braced aggregate temporary twice when it is
  // written inside a co_await expression, as in co_await readPicture(PictureRequest{...}, this).
  PictureRequest() = default;
  PictureRequest(QByteArray bytes, QSize bounds) : bytes(std::move(bytes)), bounds(bounds) {}

  QByteArray bytes;
  // The picture comes back scaled down to fit inside these bounds, keeping its aspect ratio
  // (never scaled up). Every request names them: a missing or empty size is refused as
  // unreadable, never read as the whole picture. The stored rotation is applied.
  QSize bounds;
};

// Reads one picture in a reader process. The reading belongs to `owner`: when the owner is
// destroyed, the reading is ended and the result is `cancelled` with `ownerGone` semantics:
// a widget that awaits this returns at once on `cancelled` without touching itself; a store
// checks its guard after the co_await, as for a request.
//
// Readings start in the order asked. A few readers serve them side by side: when every reader
// has been busy on one picture for a while, the next picture starts in another one (up to a
// small fixed number), so a slow picture does not hold the others. A reading whose reader
// ended without passing its caps (a crash, a signal from outside, the system ending it for
// memory, an answer that is no answer to its question) is tried once more in a fresh reader
// before it ends as readerEnded; one past its memory or time cap is not.
//
// The awaiting coroutine resumes from the event loop, never inside the signal that ended the
// reading (an owner's destruction among them). The window's thread only moves bytes meanwhile.
// The program holds the bytes of a reading until its answer has come. Call it on the window's
// thread.
QCoro::Task<PictureResult> readPicture(PictureRequest request, QObject *owner);

// A turn among the photos being fetched and read. Only a few turns are out at a time, so that
// a site which shows a list of photos (a list's rows, a page of tiles) holds the bytes of no
// more than a few: it waits for a turn before it fetches a photo, and keeps the turn until it
// has let go of the photo's bytes. Letting the turn go hands it to the next one waiting.
class PictureTurn {
public:
  PictureTurn() = default;
  PictureTurn(PictureTurn &&other) noexcept : m_held(std::exchange(other.m_held, false)) {}
  PictureTurn &operator=(PictureTurn &&other) noexcept;
  ~PictureTurn();

  // False for the turn of an owner that went while it waited, or after the program's end.
  explicit operator bool() const { return m_held; }

private:
  friend class PictureTurnWait;
  explicit PictureTurn(bool held) : m_held(held) {}

  bool m_held = false;
};

// Waits for a turn; the coroutine resumes from the event loop when it has to wait. An owner
// that goes meanwhile gets no turn.
QCoro::Task<PictureTurn> awaitPictureTurn(QObject *owner);

// Starts a reader ahead of the first picture, so that no picture waits for a process start.
// The program calls it once it is up; readPicture starts readers too when none is free.
void startPictureReader();

// Ends the readers at the program's end; what is still read or waits for a turn ends as
// cancelled, its coroutines resumed from here. Call it once the event loop has ended, before
// the application object goes. Readings asked for later are cancelled at once. A program that
// does not call it has its readers ended when the application goes, and what waits there is not
// resumed.
void stopPictureReaders();

// How a reader is started. Tests start a reader of their own, with short caps.
struct PictureReaderSetup {
  // Empty: the program's own reader, found beside the program, where it is installed or in the
  // build folder.
  QString program;
  // Held by the reader's own watchdog and, from outside, by the program: each reader is ended
  // past them.
  qint64 memoryCap = 768LL * 1024 * 1024;   // resident bytes
  std::chrono::milliseconds timeCap{10000}; // per picture
  // Passed to the reader after its own arguments: a test reader's switches.
  QStringList extraArguments;
};

// Ends the running readers (a reading in them ends as readerEnded); the next ones start with
// this.
void setPictureReaderSetup(PictureReaderSetup setup);

// The process id of the longest-running reader; 0 while none runs.
qint64 pictureReaderProcessId();

} // namespace platform
