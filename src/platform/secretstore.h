#pragma once

#include <QString>
#include <optional>

// Generic-password items in the freedesktop Secret Service, found by the attributes
// "service" and "account". Every call is synchronous. Without a running Secret Service a
// read gives no value and a write fails, as a failed keychain call does.
namespace platform::secretstore {

// The item's text, or nothing when it is missing, the read fails or it is not valid UTF-8.
std::optional<QString> read(const QString &service, const QString &account);

// Replaces the item: deletes it first, then adds it anew. Returns whether the add succeeded.
bool write(const QString &service, const QString &account, const QString &value);

// Deletes the item; a missing item or a failure is ignored.
void remove(const QString &service, const QString &account);

} // namespace platform::secretstore
