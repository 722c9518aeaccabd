#pragma once

#include <QString>
#include <functional>
#include <optional>

// Generic-password items in the freedesktop Secret Service, found by the attributes
// "service" and "account". Every call is synchronous. Without a running Secret Service a
// read gives no value and a write fails, as a failed keychain call does.
namespace platform::secretstore {

// What a read found. `failed` tells a keychain that could not be asked from a missing item.
struct Lookup {
  std::optional<QString> value;
  bool failed = false;
};

// The item's text, or nothing when it is missing, the read fails or it is not valid UTF-8.
std::optional<QString> read(const QString &service, const QString &account);

// As `read`, but says whether the keychain answered at all.
Lookup lookup(const QString &service, const QString &account);

// Stores the value over an existing item in one step, so that a failed write leaves the old
// secret in place. Returns whether the store succeeded.
bool write(const QString &service, const QString &account, const QString &value);

// Deletes the item; a missing item or a failure is ignored.
void remove(const QString &service, const QString &account);

// Loads the keychain library and connects to the Secret Service on a worker thread, so that
// the first read at start-up finds both ready. Keychain calls made meanwhile wait for it. Only
// the first call does anything.
void prepareInBackground();

// The three keychain calls underneath. Tests swap them to count reads or to make a store fail
// while the other calls still reach the real Secret Service.
struct Backend {
  std::function<Lookup(const QString &service, const QString &account)> lookup;
  std::function<bool(const QString &service, const QString &account, const QString &value)> store;
  std::function<void(const QString &service, const QString &account)> clear;
};

// The libsecret calls that are in use unless a test replaced them.
Backend libsecretBackend();

// Puts `backend` in place for its own lifetime, then restores the one before.
class ScopedBackend {
public:
  explicit ScopedBackend(Backend backend);
  ~ScopedBackend();
  ScopedBackend(const ScopedBackend &) = delete;
  ScopedBackend &operator=(const ScopedBackend &) = delete;

private:
  Backend m_previous;
};

} // namespace platform::secretstore
