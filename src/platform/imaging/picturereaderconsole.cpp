/*
 * Gathers the reader's stderr bytes into lines and logs them. take() runs when bytes arrive and
 * once more when the process finishes; m_line and m_lineCut carry an unfinished line between its
 * calls, and forward() logs each line until the total is spent.
 */
#include "platform/imaging/picturereaderconsole.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QString>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(pictureReaderLog, "telmokar.picturereader", QtInfoMsg)

} // namespace

PictureReaderConsole::PictureReaderConsole(QProcess *reader) : QObject(reader), m_reader(reader) {
  connect(reader, &QProcess::readyReadStandardError, this, &PictureReaderConsole::take);
  // What is left of a last line without its end.
  connect(reader, &QProcess::finished, this, [this] {
    take();
    if (!m_line.isEmpty() || m_lineCut) forward(std::exchange(m_line, {}));
    m_lineCut = false;
  });
}

void PictureReaderConsole::take() {
  const QByteArray arrived = m_reader->readAllStandardError();
  for (qsizetype at = 0; at < arrived.size();) {
    const qsizetype end = arrived.indexOf('\n', at);
    const qsizetype stop = end < 0 ? arrived.size() : end;
    const qsizetype room = kLineLimit - m_line.size();
    m_line += arrived.mid(at, qMin(stop - at, room));
    m_lineCut = m_lineCut || stop - at > room;
    if (end < 0) break;
    forward(std::exchange(m_line, {}));
    // Cleared after forward(), which still reads it.
    m_lineCut = false;
    at = end + 1;
  }
}

void PictureReaderConsole::forward(const QByteArray &line) {
  if (m_forwarded >= kTotalLimit) return;
  m_forwarded += line.size();
  QString text = QString::fromUtf8(line);
  for (QChar &c : text)
    if (!c.isPrint() && !c.isSurrogate()) c = u'?';
  if (m_lineCut) text += u'…';
  qCWarning(pictureReaderLog).noquote() << text;
  // Said once: later calls return at the first check.
  if (m_forwarded >= kTotalLimit)
    qCWarning(pictureReaderLog).noquote()
        << QStringLiteral("(the picture reader's further lines are left out)");
}

} // namespace platform
