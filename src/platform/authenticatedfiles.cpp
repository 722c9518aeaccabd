#include "platform/authenticatedfiles.h"

#include "platform/apibase.h"
#include "platform/apikey.h"
#include "platform/httpexchange.h"
#include "platform/resumption.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QPointer>
#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

using namespace std::chrono_literals;

namespace platform {
namespace {

// Files kept in memory, in KiB: a few hundred photos, never the whole memory.
constexpr int kCacheLimitKiB = 96 * 1024;

QByteArray keyPrint(const QString &key) {
  return QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
}

std::optional<QByteArray> acceptFor(FileKind kind) {
  switch (kind) {
  case FileKind::damagePhoto:
  case FileKind::vehiclePhoto:
  case FileKind::vehiclePhotoCheck:
  case FileKind::tripDamagePhoto:
    return QByteArrayLiteral("image/jpeg,image/png");
  case FileKind::archiveFile:
    return QByteArrayLiteral("application/pdf,image/jpeg,image/png,*/*");
  case FileKind::damageMailPhoto:
    break;
  }
  return std::nullopt;
}

// Photos that can be replaced on the service never come from the disk cache.
bool bypassesDiskCache(FileKind kind) {
  return kind != FileKind::archiveFile && kind != FileKind::damageMailPhoto;
}

std::optional<QString> mediaType(const QByteArray &contentType) {
  const QString type =
      QString::fromLatin1(contentType).toLower().section(QLatin1Char(';'), 0, 0).trimmed();
  if (type.isEmpty()) return std::nullopt;
  return type;
}

} // namespace

std::chrono::milliseconds timeoutFor(FileKind kind) {
  switch (kind) {
  case FileKind::damagePhoto:
  case FileKind::archiveFile:
    return 60s;
  case FileKind::damageMailPhoto:
    return 15s;
  case FileKind::vehiclePhotoCheck:
    return 20s;
  case FileKind::vehiclePhoto:
  case FileKind::tripDamagePhoto:
    break;
  }
  return 30s;
}

// One request under way, shared by everyone who asked for its path meanwhile. When it ends it
// calls back its waiters once, then goes.
class AuthenticatedFileLoader::Pending : public QObject {
public:
  Pending(AuthenticatedFileLoader &loader, QString cacheKey, QString path, QByteArray print)
      : QObject(&loader), m_loader(loader), m_cacheKey(std::move(cacheKey)),
        m_path(std::move(path)), m_print(std::move(print)), m_requests(new QObject(this)) {}

  const LoadedFile &result() const { return m_result; }
  // Called once when the request ends; not when the loader goes away with it.
  void whenDone(std::function<void()> callback) { m_doneCallbacks.append(std::move(callback)); }
  bool isDone() const { return m_done; }
  void addWaiter() { ++m_waiters; }
  // A caller stopped waiting; when nobody waits any longer the request is aborted.
  void dropWaiter() {
    if (--m_waiters > 0 || m_done) return;
    delete m_requests;
    m_requests = nullptr;
  }

  QCoro::Task<> run(HttpRequest request) {
    QPointer<Pending> self(this);
    const HttpResult answer = co_await send(m_loader.m_network, std::move(request), m_requests);
    if (!self) co_return; // the loader went away with its requests
    m_result.status = answer.status;
    m_result.transportError = answer.transportError;
    m_result.timedOut = answer.timedOut;
    m_result.cancelled = answer.cancelled || answer.ownerGone;
    if (answer.isSuccess()) {
      m_result.bytes = answer.body;
      m_result.mimeType = mediaType(answer.contentType);
      const int cost = std::max<qsizetype>(1, answer.body.size() / 1024);
      m_loader.m_cache.insert(m_path, new Cached{m_result, m_print}, cost);
    }
    m_done = true;
    m_loader.m_pending.remove(m_cacheKey);
    const auto callbacks = std::exchange(m_doneCallbacks, {});
    for (const auto &callback : callbacks)
      callback();
    deleteLater();
  }

private:
  AuthenticatedFileLoader &m_loader;
  QString m_cacheKey;
  QString m_path;
  QByteArray m_print;
  QObject *m_requests;
  LoadedFile m_result;
  QList<std::function<void()>> m_doneCallbacks;
  int m_waiters = 0;
  bool m_done = false;
};

namespace {

// Resumes the waiting coroutine once: when the request ends, when it goes away with its
// loader, or when the caller's guard goes. The request ends inside its own coroutine, which the
// event loop resumed; the two goings are destructions, after which the coroutine resumes from
// the event loop and finds what went wholly gone.
class PendingDone {
public:
  PendingDone(QObject *pending, QObject *guard) : m_pending(pending), m_guard(guard) {}

  bool await_ready() const noexcept { return !m_pending; }

  template <typename Pending> void suspendOn(std::coroutine_handle<> waiting) {
    const Resumption resumption(waiting);
    static_cast<Pending *>(m_pending.data())->whenDone([resumption] { resumption.now(); });
    QObject::connect(m_pending.data(), &QObject::destroyed, [resumption] { resumption.later(); });
    if (m_guard)
      QObject::connect(m_guard.data(), &QObject::destroyed, m_pending.data(),
                       [resumption] { resumption.later(); });
  }

  QPointer<QObject> m_pending;
  QPointer<QObject> m_guard;
};

} // namespace

AuthenticatedFileLoader::AuthenticatedFileLoader(QNetworkAccessManager &network, QObject *parent)
    : QObject(parent), m_network(network) {
  m_cache.setMaxCost(kCacheLimitKiB);
}

AuthenticatedFileLoader::~AuthenticatedFileLoader() {
  // The requests go with their pending entries; nobody may find those half destroyed.
  const auto pending = m_pending.values();
  m_pending.clear();
  qDeleteAll(pending);
}

AuthenticatedFileLoader &AuthenticatedFileLoader::of(QNetworkAccessManager &network) {
  auto *loader =
      network.findChild<AuthenticatedFileLoader *>(QString(), Qt::FindDirectChildrenOnly);
  if (!loader) loader = new AuthenticatedFileLoader(network, &network);
  return *loader;
}

std::optional<LoadedFile> AuthenticatedFileLoader::cached(const QString &path) const {
  const QString key = currentAPIKey().trimmed();
  if (key.isEmpty()) return std::nullopt;
  const Cached *hit = m_cache.object(path);
  if (!hit || hit->keyPrint != keyPrint(key)) return std::nullopt;
  return hit->file;
}

void AuthenticatedFileLoader::forget(const QString &path) {
  m_cache.remove(path);
}

void AuthenticatedFileLoader::clear() {
  m_cache.clear();
}

QCoro::Task<LoadedFile> AuthenticatedFileLoader::load(FileKind kind, QString path, QObject *guard) {
  QPointer<AuthenticatedFileLoader> self(this);
  QPointer<QObject> guardAlive(guard);
  const QString key = currentAPIKey().trimmed();
  LoadedFile refused;
  if (key.isEmpty()) {
    refused.noKey = true;
    co_return refused;
  }
  const auto url = apiUrlOnHost(path);
  if (!url) {
    refused.badPath = true;
    co_return refused;
  }
  const QByteArray print = keyPrint(key);
  if (const Cached *hit = m_cache.object(path);
      hit && hit->keyPrint == print && kind != FileKind::vehiclePhotoCheck)
    co_return hit->file;

  const QString pendingKey = QString::fromLatin1(print.toHex()) + path;
  Pending *pending = m_pending.value(pendingKey);
  if (!pending) {
    pending = new Pending(*this, pendingKey, path, print);
    m_pending.insert(pendingKey, pending);
    HttpRequest request;
    request.url = *url;
    request.timeout = timeoutFor(kind);
    request.apiKey = key;
    request.accept = acceptFor(kind);
    request.answerLimit = kDownloadAnswerLimit;
    request.alwaysNetwork = bypassesDiskCache(kind);
    request.storeInCache = !bypassesDiskCache(kind);
    ++m_requestsSent;
    pending->run(std::move(request));
  }
  if (pending->isDone()) co_return pending->result();
  pending->addWaiter();
  QPointer<Pending> pendingAlive(pending);
  // A widget guard says it is destroyed from its widget destructor, while a QPointer to it
  // still holds: the flag, set before the wait is resumed, tells that wake-up apart.
  auto guardGone = std::make_shared<bool>(false);
  if (guard)
    QObject::connect(guard, &QObject::destroyed, pending, [guardGone] { *guardGone = true; });

  struct Awaiter : PendingDone {
    using PendingDone::PendingDone;
    void await_suspend(std::coroutine_handle<> waiting) { suspendOn<Pending>(waiting); }
    void await_resume() const noexcept {}
  };
  co_await Awaiter(pending, guard);

  LoadedFile gone;
  gone.cancelled = true;
  gone.ownerGone = true;
  if (!self || !pendingAlive) co_return gone;
  if (guard && (!guardAlive || *guardGone)) {
    pendingAlive->dropWaiter();
    co_return gone;
  }
  pendingAlive->dropWaiter();
  co_return pendingAlive->result();
}

} // namespace platform
