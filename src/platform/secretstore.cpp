#include "platform/secretstore.h"

#include <QStringDecoder>
#include <libsecret/secret.h>

namespace platform::secretstore {
namespace {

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
  const QByteArray s = service.toUtf8();
  const QByteArray a = account.toUtf8();
  GError *error = nullptr;
  gchar *secret = secret_password_lookup_sync(schema(), nullptr, &error, "service", s.constData(),
                                              "account", a.constData(), nullptr);
  const bool failed = error != nullptr;
  if (error) g_error_free(error);
  if (!secret) return {std::nullopt, failed};
  QStringDecoder decoder(QStringDecoder::Utf8);
  QString text = decoder.decode(QByteArrayView(secret));
  secret_password_free(secret);
  if (decoder.hasError()) return {};
  return {std::move(text), false};
}

// secret_password_store_sync replaces an item with the same attributes, so no delete first.
bool libsecretStore(const QString &service, const QString &account, const QString &value) {
  const QByteArray s = service.toUtf8();
  const QByteArray a = account.toUtf8();
  const QByteArray v = value.toUtf8();
  const QByteArray label = QStringLiteral("TELMOKAR (%1)").arg(account).toUtf8();
  GError *error = nullptr;
  const gboolean stored = secret_password_store_sync(
      schema(), SECRET_COLLECTION_DEFAULT, label.constData(), v.constData(), nullptr, &error,
      "service", s.constData(), "account", a.constData(), nullptr);
  if (error) g_error_free(error);
  return stored;
}

void libsecretClear(const QString &service, const QString &account) {
  const QByteArray s = service.toUtf8();
  const QByteArray a = account.toUtf8();
  GError *error = nullptr;
  secret_password_clear_sync(schema(), nullptr, &error, "service", s.constData(), "account",
                             a.constData(), nullptr);
  if (error) g_error_free(error);
}

Backend &backend() {
  static Backend current = libsecretBackend();
  return current;
}

} // namespace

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
