#pragma once

#include <QByteArray>
#include <QObject>

class QProcess;

// The picture reader's stderr is a pipe of its own: its lines reach the program's console under
// the category "telmokar.picturereader", so that what it says (a wall it could not raise, a
// decoder's warning) is seen, while a reader taken over by its file can neither write into the
// user's terminal nor fill the console: each line is cut at kLineLimit bytes, a reader's lines
// end at kTotalLimit bytes, and characters that are not printable (terminal controls among
// them) are shown as "?".
namespace platform {

class PictureReaderConsole final : public QObject {
public:
  static constexpr qsizetype kLineLimit = 400;
  static constexpr qint64 kTotalLimit = 16 * 1024;

  // Lives as long as `reader`, its parent.
  explicit PictureReaderConsole(QProcess *reader);

private:
  void take();
  void forward(const QByteArray &line);

  QProcess *m_reader;
  QByteArray m_line;
  bool m_lineCut = false;
  qint64 m_forwarded = 0;
};

} // namespace platform
