#include "platform/secretstore.h"

#include "platform/backgroundpreparation.h"
#include "platform/laterlibrary.h"

#include <QStringDecoder>
#include <libsecret/secret.h>
#include <optional>

namespace platform::secretstore {
namespace {

// libsecret brings GIO and a handful of other libraries along. It is loaded with the first
// keychain call, or in the background by `prepareInBackground`, not with every start of the
// program. The header gives the functions' types.
struct Libsecret {
  decltype(&secret_password_lookup_sync) lookup_sync = nullptr;
  decltype(&secret_password_store_sync) store_sync = nullptr;
  decltype(&secret_password_clear_sync) clear_sync = nullptr;
  decltype(&secret_password_free) password_free = nullptr;
  decltype(&secret_service_get_sync) service_get_sync = nullptr;
  // GLib's, found through libsecret, which the program itself does not link.
  decltype(&g_error_free) error_free = nullptr;
  decltype(&g_object_unref) object_unref = nullptr;

  void clearError(GError *error) const {
    if (error) error_free(error);
  }
};

// The library's functions, or none when it is missing or lacks one of them: then every read
// fails and every write is refused, as without a running Secret Service.
const Libsecret *libsecret() {
  static const std::optional<Libsecret> functions = []() -> std::optional<Libsecret> {
    LaterLibrary library(QStringLiteral("secret-1"), 0);
    Libsecret f;
    if (library.resolve(f.lookup_sync, "secret_password_lookup_sync") &&
        library.resolve(f.store_sync, "secret_password_store_sync") &&
        library.resolve(f.clear_sync, "secret_password_clear_sync") &&
        library.resolve(f.password_free, "secret_password_free") &&
        library.resolve(f.service_get_sync, "secret_service_get_sync") &&
        library.resolve(f.error_free, "g_error_free") &&
        library.resolve(f.object_unref, "g_object_unref"))
      return f;
    return std::nullopt;
  }();
  return functions ? &*functions : nullptr;
}

// The background start of the keychain. A keychain call waits for it, so no call runs beside
// it.
BackgroundPreparation &preparation() {
  static BackgroundPreparation instance;
  return instance;
}

// libsecret once the background start, if any, is done.
const Libsecret *readyLibsecret() {
  preparation().wait();
  return libsecret();
}

const SecretSchema *schema() {
  static const SecretSchema s = {"de.telmokar.desk.GenericPassword",
                                 SECRET_SCHEMA_DONT_MATCH_NAME,
                                 {
                                     {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                     {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                     {nullptr, SecretSchemaAttributeType(0)},
                                 },
                                 0,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr};
  return &s;
}

Lookup libsecretLookup(const QString &service, const QString &account) {
  const Libsecret *lib = readyLibsecret();
  if (!lib) return {std::nullopt, true};
  const QByteArray s = service.toUtf8();
  const QByteArray a = account.toUtf8();
  GError *error = nullptr;
  gchar *secret = lib->lookup_sync(schema(), nullptr, &error, "service", s.constData(), "account",
                                   a.constData(), nullptr);
  const bool failed = error != nullptr;
  lib->clearError(error);
  if (!secret) return {std::nullopt, failed};
  QStringDecoder decoder(QStringDecoder::Utf8);
  QString text = decoder.decode(QByteArrayView(secret));
  lib->password_free(secret);
  if (decoder.hasError()) return {};
  return {std::move(text), false};
}

// secret_password_store_sync replaces an item with the same attributes, so no delete first.
bool libsecretStore(const QString &service, const QString &account, const QString &value) {
  const Libsecret *lib = readyLibsecret();
  if (!lib) return false;
  const QByteArray s = service.toUtf8();
  const QByteArray a = account.toUtf8();
  const QByteArray v = value.toUtf8();
  const QByteArray label = QStringLiteral("TELMOKAR (%1)").arg(account).toUtf8();
  GError *error = nullptr;
  const gboolean stored =
      lib->store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.constData(), v.constData(),
                      nullptr, &error, "service", s.constData(), "account", a.constData(), nullptr);
  lib->clearError(error);
  return stored;
}

void libsecretClear(const QString &service, const QString &account) {
  const Libsecret *lib = readyLibsecret();
  if (!lib) return;
  const QByteArray s = service.toUtf8();
  const QByteArray a = account.toUtf8();
  GError *error = nullptr;
  lib->clear_sync(schema(), nullptr, &error, "service", s.constData(), "account", a.constData(),
                  nullptr);
  lib->clearError(error);
}

Backend &backend() {
  static Backend current = libsecretBackend();
  return current;
}

} // namespace

void prepareInBackground() {
  preparation().start([] {
    const Libsecret *lib = libsecret();
    if (!lib) return;
    // Connects to the session bus and opens the Secret Service's session, which the reads
    // share; nothing is read and nothing can ask to unlock.
    GError *error = nullptr;
    if (SecretService *service =
            lib->service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error))
      lib->object_unref(service);
    lib->clearError(error);
  });
}

Backend libsecretBackend() {
  return {libsecretLookup, libsecretStore, libsecretClear};
}

ScopedBackend::ScopedBackend(Backend replacement) : m_previous(std::move(backend())) {
  backend() = std::move(replacement);
}

ScopedBackend::~ScopedBackend() {
  backend() = std::move(m_previous);
}

Lookup lookup(const QString &service, const QString &account) {
  return backend().lookup(service, account);
}

std::optional<QString> read(const QString &service, const QString &account) {
  return lookup(service, account).value;
}

bool write(const QString &service, const QString &account, const QString &value) {
  return backend().store(service, account, value);
}

void remove(const QString &service, const QString &account) {
  backend().clear(service, account);
}

} // namespace platform::secretstore
