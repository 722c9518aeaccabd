#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

namespace platform {

// Keeps one running process per user: two would share keychain items, settings and the
// sign-out wipe. The first start holds a lock file in the private runtime folder and listens on
// a local socket beside it; a later start asks that process to come forward instead of running.
class SingleInstance final : public QObject {
  Q_OBJECT

public:
  enum class Start {
    // This process runs: it holds the lock, or there is no private folder to keep one in.
    first,
    // Another process runs and has been asked to come forward; this one should end.
    handedOver,
    // Another process holds the lock but took no request in time; this one should end too.
    noAnswer,
  };

  // `folder` holds the lock file and the socket and must be private to the user.
  explicit SingleInstance(QString folder = defaultFolder(), QObject *parent = nullptr);
  ~SingleInstance() override;

  // The app's private runtime folder, created when missing; empty when there is none.
  static QString defaultFolder();
  // The names of the lock file and the socket inside the folder.
  static QStringList fileNames();

  // Takes the lock, or asks the process holding it to come forward; a first start listens at
  // once.
  Start start();
  // As `start`, but a first start does not listen yet: `listen` does, once the program is ready
  // to come forward. Meanwhile a later start keeps asking, for up to three seconds.
  Start claim();
  // Opens the socket later starts ask through. Only the holder of the lock listens; a second
  // call changes nothing.
  bool listen();

Q_SIGNALS:
  // A later start asked this process to come forward.
  void activationRequested();

private:
  bool askRunningInstance() const;
  void readRequest();

  QString m_folder;
  // The open lock file while this process holds its lock; the system lets go of the lock when
  // the file is closed or the process ends, however it ends.
  int m_lock = -1;
  QLocalServer *m_server = nullptr;
};

} // namespace platform
