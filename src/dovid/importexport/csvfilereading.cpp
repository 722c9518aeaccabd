/*
 * Takes one file through reading and checking on its own thread and reports back through queued
 * calls, so that the signals are emitted on the thread this object lives in.
 */
#include "dovid/importexport/csvfilereading.h"

#include "dovid/importexport/csvfile.h"

CSVFileReading::CSVFileReading(QString path, Check check, QObject *parent) : QObject(parent) {
  m_worker = std::thread([this, path = std::move(path), check = std::move(check)] {
    CSVFileText read = readCSVFile(path, &m_control);
    if (m_control.isCancelled()) return;
    if (!read.utf8) {
      QMetaObject::invokeMethod(
          this, [this, message = read.error] { Q_EMIT failed(message); }, Qt::QueuedConnection);
      return;
    }
    std::function<void()> apply = check(std::move(*read.utf8), m_control);
    if (m_control.isCancelled()) return;
    // Posted to this object: when it is gone before the event runs, the event goes with it.
    QMetaObject::invokeMethod(
        this,
        [this, apply = std::move(apply)] {
          apply();
          Q_EMIT finished();
        },
        Qt::QueuedConnection);
  });
}

CSVFileReading::~CSVFileReading() {
  // Set before the join, or the destructor would wait for the whole file; the join keeps m_control
  // alive until the worker has stopped using it.
  m_control.cancelled = true;
  if (m_worker.joinable()) m_worker.join();
}
