#include "designkit/windownotifications.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

WindowNotifications &WindowNotifications::instance() {
  // Created on first use, on the main thread, and kept for the life of the process.
  static WindowNotifications *hub = [] {
    auto *created = new WindowNotifications;
    created->setParent(QCoreApplication::instance());
    return created;
  }();
  return *hub;
}

QWidget *WindowNotifications::windowOf(const QWidget *widget) {
  auto *outermost = const_cast<QWidget *>(widget);
  while (outermost && outermost->parentWidget())
    outermost = outermost->parentWidget();
  return outermost;
}

void WindowNotifications::post(const QWidget *sender, const QString &name,
                               const QVariantMap &userInfo) {
  if (!sender) return;
  Q_EMIT posted(name, userInfo, windowOf(sender));
}

QMetaObject::Connection WindowNotifications::observe(const QWidget *member, const QObject *context,
                                                     Observer observer) {
  // The window is looked up at each post: a widget may be moved into its window after it began
  // to observe.
  return connect(this, &WindowNotifications::posted, context,
                 [member = QPointer<const QWidget>(member), observer = std::move(observer)](
                     const QString &name, const QVariantMap &userInfo, QWidget *window) {
                   if (member && windowOf(member) == window) observer(name, userInfo);
                 });
}
