#include "tools/client/cachefilewriter.h"

#include <QDir>
#include <QHash>
#include <QSaveFile>
#include <mutex>

struct CacheFileWriter::Shared {
  std::mutex mutex;
  // Raised by every removal: a write of an older one is dropped.
  quint64 removals = 0;
  // The bytes of each file not yet written, by path.
  QHash<QString, QByteArray> waiting;
  qint64 waitingBytes = 0;

  void written(const QString &path, const QByteArray &bytes) {
    waitingBytes -= bytes.size();
    // A later write of the same file waits on.
    if (const auto entry = waiting.constFind(path);
        entry != waiting.cend() && entry->constData() == bytes.constData())
      waiting.erase(entry);
  }
};

CacheFileWriter::CacheFileWriter() : m_shared(std::make_shared<Shared>()) {
  m_thread.setMaxThreadCount(1);
}

CacheFileWriter::~CacheFileWriter() {
  m_thread.waitForDone();
}

void CacheFileWriter::write(QString folder, QString path, QByteArray bytes) {
  quint64 removals;
  {
    const std::lock_guard lock(m_shared->mutex);
    if (m_shared->waitingBytes + bytes.size() > kMostWaitingBytes) return;
    m_shared->waitingBytes += bytes.size();
    m_shared->waiting.insert(path, bytes);
    removals = m_shared->removals;
  }
  m_thread.start([shared = m_shared, removals, folder = std::move(folder), path = std::move(path),
                  bytes = std::move(bytes)] {
    QSaveFile file(path);
    bool opened = false;
    {
      // Made only while no removal came since: an emptied cache gets no folder back.
      const std::lock_guard lock(shared->mutex);
      opened =
          shared->removals == removals && QDir().mkpath(folder) && file.open(QIODevice::WriteOnly);
    }
    const bool written = opened && file.write(bytes) == bytes.size();
    const std::lock_guard lock(shared->mutex);
    if (written && shared->removals == removals)
      file.commit();
    else if (opened)
      file.cancelWriting();
    shared->written(path, bytes);
  });
}

std::optional<QByteArray> CacheFileWriter::waiting(const QString &path) const {
  const std::lock_guard lock(m_shared->mutex);
  const auto entry = m_shared->waiting.constFind(path);
  if (entry == m_shared->waiting.cend()) return std::nullopt;
  return *entry;
}

void CacheFileWriter::remove(const std::function<void()> &removal) {
  const std::lock_guard lock(m_shared->mutex);
  ++m_shared->removals;
  m_shared->waiting.clear();
  removal();
}

void CacheFileWriter::waitForWrites() {
  m_thread.waitForDone();
}
