#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects the console lines written while it exists.
class ConsoleCapture {
public:
  ConsoleCapture() {
    lines().clear();
    m_previous = qInstallMessageHandler(&ConsoleCapture::handle);
  }
  ~ConsoleCapture() { qInstallMessageHandler(m_previous); }

  QStringList pushLines() const { return lines().filter(QStringLiteral("TELMOKAR Push: ")); }
  QString all() const { return lines().join(QLatin1Char('\n')); }

private:
  static QStringList &lines() {
    static QStringList collected;
    return collected;
  }
  static void handle(QtMsgType, const QMessageLogContext &, const QString &message) {
    lines().append(message);
  }
  QtMessageHandler m_previous = nullptr;
};
