#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace telmokar::test {

// Runs `step` on the modal dialog once it is up, from inside the nested loop of the code under
// test that waits for it (exec).
inline void whenModalDialogIsUp(std::function<void(QWidget *dialog)> step) {
  auto *timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
    QWidget *dialog = QApplication::activeModalWidget();
    if (!dialog) return;
    timer->stop();
    timer->deleteLater();
    step(dialog);
  });
  timer->start();
}

} // namespace telmokar::test
