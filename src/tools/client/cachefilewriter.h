#pragma once

#include <QByteArray>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <optional>

// Writes the photo cache's files on a thread of their own, one after another, so that writing a
// large photo never holds up the window. A write asked for before a removal (of its file, of
// another, of the whole folder) is dropped, so that no photo comes back after the cache forgot it
// or was emptied. The bytes waiting to be written are bounded: past that, a write is dropped as a
// failed one, which leaves no file.
class CacheFileWriter {
public:
  static constexpr qint64 kMostWaitingBytes = 96LL * 1024 * 1024;

  CacheFileWriter();
  // Waits for the writes under way.
  ~CacheFileWriter();
  CacheFileWriter(const CacheFileWriter &) = delete;
  CacheFileWriter &operator=(const CacheFileWriter &) = delete;

  // Writes `bytes` atomically as `path` inside `folder`, made with its parents when missing.
  void write(QString folder, QString path, QByteArray bytes);
  // The bytes of the file at `path` while they wait to be written.
  std::optional<QByteArray> waiting(const QString &path) const;
  // Runs the removal of files or folders at once, so that no write asked for before completes
  // after it.
  void remove(const std::function<void()> &removal);
  // Returns once every write asked for so far has ended.
  void waitForWrites();

private:
  struct Shared;
  std::shared_ptr<Shared> m_shared;
  QThreadPool m_thread;
};
