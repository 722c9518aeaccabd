#pragma once

#include "dovid/importexport/csvtokenizer.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <thread>

// Reads and checks a chosen CSV file on a worker thread, so that the window keeps answering
// while a large file is read. Destroying it stops the work and waits for the thread, which
// gives up within a block of the file or a few hundred rows.
class CSVFileReading : public QObject {
  Q_OBJECT

public:
  // Runs on the worker thread with the file's UTF-8 text, so it may only use what it holds
  // itself. It returns what to do with its result on the interface thread.
  using Check = std::function<std::function<void()>(QByteArray utf8, CSVParseControl &control)>;

  CSVFileReading(QString path, Check check, QObject *parent = nullptr);
  ~CSVFileReading() override;

  // Data rows checked so far, and how many there are (-1 while the file is still read).
  qsizetype rowsChecked() const { return m_control.rowsChecked.load(std::memory_order_relaxed); }
  qsizetype rowCount() const { return m_control.rowCount.load(std::memory_order_relaxed); }

Q_SIGNALS:
  // On the interface thread, once: the file could not be read, or its check was applied.
  void failed(const QString &message);
  void finished();

private:
  CSVParseControl m_control;
  std::thread m_worker;
};
