#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QWindow;

// The program's open windows, the most recently used first: the one the user worked in last,
// in the window itself or in one of its dialogs. A later start of the program brings that one
// forward. A window leaves the group when it is closed.
class WindowGroup : public QObject {
  Q_OBJECT

public:
  explicit WindowGroup(QObject *parent = nullptr);

  // Takes `window` in as the most recently used: a window just opened is the one in use. The
  // window keeps its own lifetime.
  void add(QWidget *window);
  // The open windows, the most recently used first.
  QList<QWidget *> windows() const;
  QWidget *mostRecentlyUsed() const;

  // Brings the most recently used window forward: shown, no longer minimised, raised and active.
  void bringForward();

private:
  void focusWindowChanged(QWindow *focus);

  QList<QPointer<QWidget>> m_windows;
};
