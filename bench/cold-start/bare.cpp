// The yardstick of the cold-start benchmark: a plain Qt window of the program's size with the
// sign-in screen's fields (title, intro, e-mail, password, hint, links, button), built from
// stock widgets. It says "shown" once its first frame is on screen and ends, as the program
// does under the benchmark's probe.
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <cstdio>

namespace {

class FirstExposure : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed() &&
        !m_seen) {
      m_seen = true;
      // After the expose has been handled, so the first frame is painted.
      QTimer::singleShot(0, qApp, [] {
        std::fputs("shown\n", stdout);
        std::fflush(stdout);
        QCoreApplication::quit();
      });
    }
    return false;
  }

private:
  bool m_seen = false;
};

} // namespace

int main(int argc, char **argv) {
  QApplication application(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("TELMOKAR"));
  window.resize(1360, 780);
  window.menuBar()->addMenu(QStringLiteral("Datei"))->addAction(QStringLiteral("Beenden"));
  window.menuBar()->addMenu(QStringLiteral("Hilfe"))->addAction(QStringLiteral("Über TELMOKAR"));

  auto *central = new QWidget;
  auto *column = new QVBoxLayout(central);
  column->addStretch(1);
  column->addWidget(new QLabel(QStringLiteral("TELMOKAR")));
  column->addWidget(new QLabel(QStringLiteral("MODULARE SOFTWARE")));
  column->addWidget(new QLabel(QStringLiteral("Mit deinem TELMOKAR-Zugang anmelden")));
  auto *email = new QLineEdit;
  email->setPlaceholderText(QStringLiteral("E-Mail-Adresse"));
  column->addWidget(email);
  auto *password = new QLineEdit;
  password->setEchoMode(QLineEdit::Password);
  password->setPlaceholderText(QStringLiteral("Passwort"));
  column->addWidget(password);
  column->addWidget(new QLabel(QStringLiteral("Mindestens 10 Zeichen")));
  column->addWidget(new QCheckBox(QStringLiteral("Passwort anzeigen")));
  column->addWidget(new QPushButton(QStringLiteral("Passwort vergessen?")));
  column->addWidget(new QPushButton(QStringLiteral("Anmelden")));
  column->addStretch(1);
  window.setCentralWidget(central);
  window.show();

  FirstExposure probe;
  window.windowHandle()->installEventFilter(&probe);
  return application.exec();
}
