#include "platform/networkaccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkDiskCache>
#include <QPointer>
#include <QStandardPaths>

namespace platform {
namespace {

class RefusingCookieJar : public QNetworkCookieJar {
public:
  using QNetworkCookieJar::QNetworkCookieJar;
  bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
  QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
};

QList<QPointer<QNetworkAccessManager>> &managersToRelease() {
  static QList<QPointer<QNetworkAccessManager>> managers;
  return managers;
}

void releaseManagers() {
  for (const QPointer<QNetworkAccessManager> &manager : std::as_const(managersToRelease()))
    delete manager.data();
  managersToRelease().clear();
}

// A manager owned by the application would go only after the application has let go of its
// instance, while the manager's own network thread may still deliver an event to it: the
// application's post routines delete it while the instance is still there.
QNetworkAccessManager *releasedBeforeShutdown(QNetworkAccessManager *manager) {
  if (managersToRelease().isEmpty()) qAddPostRoutine(releaseManagers);
  managersToRelease().append(manager);
  return manager;
}

} // namespace

QNetworkAccessManager &sharedNetworkAccess() {
  static QNetworkAccessManager *manager = [] {
    auto *created = releasedBeforeShutdown(new QNetworkAccessManager(QCoreApplication::instance()));
    created->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    // Cached answers hold fleet data: the folder is the user's alone, or there is no cache.
    if (auto *cache = privateDiskCache(QStringLiteral("network"), created))
      created->setCache(cache);
    return created;
  }();
  return *manager;
}

QNetworkAccessManager &toolsNetworkAccess() {
  static QNetworkAccessManager *manager = [] {
    auto *created = releasedBeforeShutdown(new QNetworkAccessManager(QCoreApplication::instance()));
    created->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    created->setCookieJar(refusingCookieJar(created));
    return created;
  }();
  return *manager;
}

void clearSharedNetworkCache() {
  if (auto *cache = sharedNetworkAccess().cache()) cache->clear();
}

QNetworkDiskCache *privateDiskCache(const QString &folderName, QObject *parent) {
  const QString location = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  if (location.isEmpty()) return nullptr;
  const QString folder = QDir(location).filePath(folderName);
  if (!QDir().mkpath(folder) ||
      !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ExeOwner))
    return nullptr;
  auto *cache = new QNetworkDiskCache(parent);
  cache->setCacheDirectory(folder);
  return cache;
}

QNetworkCookieJar *refusingCookieJar(QObject *parent) {
  return new RefusingCookieJar(parent);
}

} // namespace platform
