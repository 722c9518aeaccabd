#pragma once

class QNetworkAccessManager;
class QNetworkCookieJar;
class QNetworkDiskCache;
class QObject;
class QString;

namespace platform {

// The one network access shared by the Dovid clients and the suite session, with a disk
// cache in the cache location (the sign-out wipe clears it). Created on first use.
QNetworkAccessManager &sharedNetworkAccess();

// The one network access of the Tools product: no cache and no cookies.
QNetworkAccessManager &toolsNetworkAccess();

// Removes every cached answer of the shared network access.
void clearSharedNetworkCache();

// A disk cache in the folder `folderName` below the cache location, open to the user alone.
// None when there is no cache location or the folder cannot be made or closed: cached answers
// are never kept where others can read them.
QNetworkDiskCache *privateDiskCache(const QString &folderName, QObject *parent);

// A cookie jar that keeps no cookie and sends none.
QNetworkCookieJar *refusingCookieJar(QObject *parent);

} // namespace platform
