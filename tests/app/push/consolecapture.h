#pragma once

#include <QList>
#include <QStringList>
#include <QtGlobal>
#include <utility>

// Collects the console lines written while it exists, with their logging category. A line of a
// category that is off never reaches the handler, so what is collected is what the console
// would show.
class ConsoleCapture {
public:
  ConsoleCapture() {
    lines().clear();
    m_previous = qInstallMessageHandler(&ConsoleCapture::handle);
  }
  ~ConsoleCapture() { qInstallMessageHandler(m_previous); }

  // The push lines: category "telmokar.push" and the prefix the lines carry.
  QStringList pushLines() const {
    QStringList push;
    for (const auto &[category, text] : lines())
      if (category == QLatin1String("telmokar.push") &&
          text.startsWith(QStringLiteral("TELMOKAR Push: ")))
        push.append(text);
    return push;
  }
  QString all() const {
    QStringList texts;
    for (const auto &line : lines())
      texts.append(line.second);
    return texts.join(QLatin1Char('\n'));
  }

private:
  static QList<std::pair<QString, QString>> &lines() {
    static QList<std::pair<QString, QString>> collected;
    return collected;
  }
  static void handle(QtMsgType, const QMessageLogContext &context, const QString &message) {
    lines().append({QString::fromUtf8(context.category ? context.category : ""), message});
  }
  QtMessageHandler m_previous = nullptr;
};
