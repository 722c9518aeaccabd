#pragma once

class QNetworkAccessManager;

namespace platform {

// The one network access shared by the Dovid clients and the suite session, with a disk
// cache in the cache location (the sign-out wipe clears it). Created on first use.
QNetworkAccessManager &sharedNetworkAccess();

// The one network access of the Tools product: no cache and no cookies.
QNetworkAccessManager &toolsNetworkAccess();

// Removes every cached answer of the shared network access.
void clearSharedNetworkCache();

} // namespace platform
