#pragma once

#include <QObject>
#include <functional>

// The photo downloads a view has running. Their replies belong to one owner object: deleting it
// aborts them all, and an aborted load sees `ownerGone` and leaves the view untouched.
class PhotoLoads {
public:
  // `view` parents the owner; `changed` runs whenever the number of running loads changes.
  PhotoLoads(QObject *view, std::function<void()> changed);

  QObject *owner() const { return m_owner; }
  bool running() const { return m_running > 0; }

  void started();
  void finished();
  // Aborts every load under way: their answers are for an appearance or a photo that is gone.
  void cancelAll();

private:
  void setRunning(int count);

  QObject *m_view;
  QObject *m_owner;
  int m_running = 0;
  std::function<void()> m_changed;
};
