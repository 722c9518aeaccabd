#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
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

// While it lives, every message box that comes up is turned down and its text kept, so that a
// test expecting none fails on what was asked instead of hanging in the box's loop.
class TurnedDownMessageBoxes {
public:
  TurnedDownMessageBoxes() {
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
      auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      if (!box) return;
      m_texts << box->text();
      box->reject();
    });
    m_timer.start();
  }
  const QStringList &texts() const { return m_texts; }

private:
  QTimer m_timer;
  QStringList m_texts;
};

} // namespace telmokar::test
