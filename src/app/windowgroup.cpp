/*
 * Keeps guarded pointers to windows in order of use: add and focus changes put a window at the
 * front, and bringForward takes the first one still open.
 */
#include "app/windowgroup.h"

#include <QGuiApplication>
#include <QWindow>

WindowGroup::WindowGroup(QObject *parent) : QObject(parent) {
  connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &WindowGroup::focusWindowChanged);
}

void WindowGroup::add(QWidget *window) {
  m_windows.removeIf([window](const QPointer<QWidget> &known) { return known == window; });
  m_windows.prepend(window);
}

QList<QWidget *> WindowGroup::windows() const {
  QList<QWidget *> open;
  // A closed window is hidden until it is deleted.
  for (const QPointer<QWidget> &window : m_windows)
    if (window && !window->isHidden()) open.append(window);
  return open;
}

QWidget *WindowGroup::mostRecentlyUsed() const {
  const QList<QWidget *> open = windows();
  return open.isEmpty() ? nullptr : open.first();
}

void WindowGroup::bringForward() {
  QWidget *window = mostRecentlyUsed();
  if (!window) return;
  // Only the minimised bit is cleared, so a window that was maximised before comes back maximised.
  window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  window->show();
  window->raise();
  window->activateWindow();
}

void WindowGroup::focusWindowChanged(QWindow *focus) {
  // Entries of deleted windows go first, as the loop below dereferences each entry without a
  // check.
  m_windows.removeIf([](const QPointer<QWidget> &known) { return known.isNull(); });
  // A dialog of a window counts as that window: its window handle is the dialog's transient
  // parent.
  for (QWindow *handle = focus; handle; handle = handle->transientParent()) {
    // With windows A, B, C and the focus in a dialog of C, the dialog's handle matches none, its
    // parent matches at i = 2, and the order becomes C, A, B.
    for (qsizetype i = 0; i < m_windows.size(); ++i) {
      if (m_windows.at(i)->windowHandle() != handle) continue;
      m_windows.move(i, 0);
      return;
    }
  }
}
