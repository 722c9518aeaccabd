#pragma once

#include "platform/imaging/picturereader.h"
#include "platform/imaging/picturereaderwire.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTimer>
#include <functional>
#include <sys/types.h>

class QProcess;
class QSocketNotifier;

namespace platform {

// How a reader process ended, as far as the picture it was reading is concerned.
enum class ReaderEnd {
  pastItsCap,         // it ended itself past its memory or time cap
  pastTheProgramsCap, // the program ended it past the same caps, whatever its own watchdog did
  brokeTheExchange,   // it said what it was not asked, or what the program does not take
  ended,              // any other end: a crash, a signal from outside (the system's for memory)
  didNotStart,
};

// One reader process and the one picture it reads at a time. It sends the request, checks the
// answer's header against the question before anything is allocated, reads the rows straight
// into the picture, and holds the caps from outside: it watches the process's resident size and
// the time of its picture while one is read, and ends the process and anything it started when
// either is past its cap.
class PictureReaderProcess final : public QObject {
public:
  struct Listener {
    // The picture, or the reader's refusal; the reader is free again.
    std::function<void(PictureReaderProcess &, PictureResult)> answered;
    // The process is gone, or going: it reads nothing more. Called once, also when it ends
    // while free.
    std::function<void(PictureReaderProcess &, ReaderEnd)> ended;
  };

  PictureReaderProcess(PictureReaderSetup setup, QString program, Listener listener,
                       QObject *parent);
  ~PictureReaderProcess() override;

  // Starts the process; false when none could be started.
  bool start();
  // Reads one picture; only while free. The bytes are kept until the answer has come.
  void read(QByteArray bytes, QSize bounds);
  bool isBusy() const { return m_busy; }
  // How long the current picture has been out; 0 while free.
  qint64 busyMilliseconds() const { return m_busy ? m_since.elapsed() : 0; }
  qint64 processId() const;
  // Ends the process without a word to the listener. A process still running is handed to the
  // parent, which collects it once it is gone, without waiting for it here.
  void end();

private:
  void sendMore();
  void receive();
  // What arrived completes the answer's header, or the picture's rows; true when more may be
  // read at once.
  bool takeHeader();
  bool takeRows();
  void answer(PictureResult result);
  void watch();
  qint64 residentBytes() const;
  void channelLost();
  void processFinished();
  void endBecause(ReaderEnd end);
  void concludeEnd(ReaderEnd end);
  // Stops reading and lets go of the channel and what it held; false when it had ended before.
  bool letGo();
  void closeChannel();
  void killGroup();
  void handOver();

  const PictureReaderSetup m_setup;
  const QString m_program;
  Listener m_listener;
  QPointer<QProcess> m_process;
  pid_t m_pid = 0;
  int m_socket = -1;
  int m_statm = -1;
  QSocketNotifier *m_readable = nullptr;
  QSocketNotifier *m_writable = nullptr;
  QTimer m_watch;
  bool m_ended = false;
  bool m_finished = false;

  bool m_busy = false;
  QElapsedTimer m_since;
  QByteArray m_bytes;
  QSize m_bounds;
  picturewire::RequestHeader m_request;
  qint64 m_sent = 0;
  picturewire::AnswerHeader m_answer;
  qint64 m_answerReceived = 0;
  QImage m_picture;
  qint64 m_rowsReceived = 0;
};

} // namespace platform
