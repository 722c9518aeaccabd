#include "platform/appnotifications.h"

#include <QCoreApplication>

AppNotifications &AppNotifications::instance() {
  // Created on first use, on the main thread, and kept for the life of the process.
  static AppNotifications *hub = [] {
    auto *created = new AppNotifications;
    created->setParent(QCoreApplication::instance());
    return created;
  }();
  return *hub;
}

void AppNotifications::post(const QString &name, const QVariantMap &userInfo) {
  Q_EMIT posted(name, userInfo);
}
