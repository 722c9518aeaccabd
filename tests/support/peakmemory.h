#pragma once

#include <QFile>
#include <QtGlobal>

namespace telmokar::test {

// The process's resident memory at its peak since the last reset, from the kernel's own count:
// a decoder that allocates a large picture and touches it raises it, whatever it frees after.
class PeakMemory {
public:
  // Sets the peak to what is resident now; false where the kernel does not let it be reset.
  bool reset() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (!refs.open(QIODevice::WriteOnly) || refs.write("5") != 1) return false;
    refs.close();
    m_start = kilobytes("VmRSS:");
    return m_start > 0;
  }

  // How far the peak rose above the resident memory at the reset, in megabytes.
  qint64 riseMegabytes() const { return (kilobytes("VmHWM:") - m_start) / 1024; }
  // The peak itself, in megabytes.
  double peakMegabytes() const { return double(kilobytes("VmHWM:")) / 1024; }

private:
  static qint64 kilobytes(const QByteArray &field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
      if (line.startsWith(field))
        return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
  }

  qint64 m_start = 0;
};

} // namespace telmokar::test
