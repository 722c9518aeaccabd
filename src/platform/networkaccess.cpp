#include "platform/networkaccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkDiskCache>
#include <QStandardPaths>

namespace platform {
namespace {

class RefusingCookieJar : public QNetworkCookieJar {
public:
  using QNetworkCookieJar::QNetworkCookieJar;
  bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
  QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
};

} // namespace

QNetworkAccessManager &sharedNetworkAccess() {
  static QNetworkAccessManager *manager = [] {
    auto *created = new QNetworkAccessManager(QCoreApplication::instance());
    auto *cache = new QNetworkDiskCache(created);
    cache->setCacheDirectory(QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                                 .filePath(QStringLiteral("network")));
    created->setCache(cache);
    return created;
  }();
  return *manager;
}

QNetworkAccessManager &toolsNetworkAccess() {
  static QNetworkAccessManager *manager = [] {
    auto *created = new QNetworkAccessManager(QCoreApplication::instance());
    created->setCookieJar(new RefusingCookieJar(created));
    return created;
  }();
  return *manager;
}

void clearSharedNetworkCache() {
  if (auto *cache = sharedNetworkAccess().cache()) cache->clear();
}

} // namespace platform
