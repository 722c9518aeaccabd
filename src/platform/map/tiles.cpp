/*
 * Loads map tiles over HTTP, decodes them and keeps them in memory for drawing. want() filters the
 * requested keys and puts them at the head of the queue, startNext() passes them to fetch() while
 * a load slot is free, and a finished load stores an image or a failure time and then calls
 * startNext() again. The queue, the loading set and the failure times are plain members without a
 * lock, so a store must stay on one thread.
 */
#include "platform/map/tiles.h"

#include "platform/httpexchange.h"
#include "platform/imaging/picturereader.h"
#include "platform/map/geo.h"
#include "platform/networkaccess.h"
#include "platform/useragent.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QPointer>
#include <QtGlobal>
#include <chrono>
#include <memory>

namespace platform::map {
namespace {

constexpr int kParallelLoads = 4; // tile servers ask for few connections per client
constexpr int kQueueLimit = 256;  // older wishes beyond this are forgotten
constexpr qint64 kTileAnswerLimit = 2 * 1024 * 1024;
constexpr int kRetryAfterSeconds = 60;
constexpr int kMemoryCacheKilobytes = 96 * 1024;

} // namespace

TileSource defaultTileSource() {
  TileSource source;
  source.urlTemplate = QStringLiteral(TELMOKAR_MAP_TILE_URL);
  source.attribution = QStringLiteral(TELMOKAR_MAP_TILE_ATTRIBUTION);
  if (qEnvironmentVariableIsSet("TELMOKAR_MAP_TILE_URL"))
    source.urlTemplate = qEnvironmentVariable("TELMOKAR_MAP_TILE_URL").trimmed();
  return source;
}

// Zoom starts at bit 48 and x at bit 24, so the fields do not overlap while x and y stay below
// 2^24.
size_t qHash(const TileKey &key, size_t seed) {
  return ::qHash((quint64(quint32(key.zoom)) << 48) ^ (quint64(quint32(key.x)) << 24) ^
                     quint64(quint32(key.y)),
                 seed);
}

QUrl tileUrl(const QString &urlTemplate, const TileKey &key) {
  QString text = urlTemplate;
  text.replace(QLatin1String("{z}"), QString::number(key.zoom))
      .replace(QLatin1String("{x}"), QString::number(key.x))
      .replace(QLatin1String("{y}"), QString::number(key.y));
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty() ||
      (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
    return {};
  return url;
}

QNetworkAccessManager &tileNetworkAccess() {
  static QNetworkAccessManager *manager = [] {
    auto *created = new QNetworkAccessManager(QCoreApplication::instance());
    created->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    created->setCookieJar(platform::refusingCookieJar(created));
    // Without a private cache folder the manager still works, just with no disk cache.
    if (auto *cache = platform::privateDiskCache(QStringLiteral("maptiles"), created)) {
      cache->setMaximumCacheSize(200LL * 1024 * 1024);
      created->setCache(cache);
    }
    return created;
  }();
  return *manager;
}

TileStore &TileStore::forSource(const TileSource &source) {
  static QHash<QString, TileStore *> stores;
  // For a new template operator[] adds a null slot, and the reference lets the next line fill it.
  TileStore *&store = stores[source.urlTemplate];
  if (!store) store = new TileStore(source, tileNetworkAccess(), QCoreApplication::instance());
  return *store;
}

TileStore::TileStore(TileSource source, QNetworkAccessManager &network, QObject *parent)
    : QObject(parent), m_source(std::move(source)), m_network(network),
      m_images(kMemoryCacheKilobytes) {}

QImage TileStore::cachedTile(const TileKey &key) const {
  // The lookup also marks the tile as recently used, so tiles still being drawn are evicted last.
  if (const QImage *image = m_images.object(key)) return *image;
  return {};
}

void TileStore::want(const QList<TileKey> &keys) {
  if (!m_source.hasTiles()) return;
  const QDateTime now = QDateTime::currentDateTimeUtc();
  QList<TileKey> fresh;
  for (const TileKey &key : keys) {
    if (m_images.contains(key) || m_loading.contains(key) || fresh.contains(key)) continue;
    const auto failed = m_failedAt.constFind(key);
    // A key that failed 59 seconds ago is skipped; at 60 it is asked for again.
    if (failed != m_failedAt.cend() && failed->secsTo(now) < kRetryAfterSeconds) continue;
    fresh.append(key);
  }
  if (fresh.isEmpty()) return;
  // Older wishes fill what room is left: 250 new keys and 10 old ones keep the first 6 old ones.
  // The new keys themselves are not cut.
  for (const TileKey &key : std::as_const(m_queue))
    if (!fresh.contains(key) && fresh.size() < kQueueLimit) fresh.append(key);
  m_queue = fresh;
  startNext();
}

void TileStore::startNext() {
  // A key without a valid address takes no slot, so the loop goes straight on to the next one.
  while (m_loading.size() < kParallelLoads && !m_queue.isEmpty())
    fetch(m_queue.takeFirst());
}

void TileStore::fetch(TileKey key) {
  const QUrl url = tileUrl(m_source.urlTemplate, key);
  if (url.isEmpty()) {
    m_failedAt.insert(key, QDateTime::currentDateTimeUtc());
    return;
  }
  m_loading.insert(key);
  HttpRequest request;
  request.url = url;
  request.timeout = std::chrono::seconds(20);
  request.accept = QByteArrayLiteral("image/png,image/*");
  request.headers.append({QByteArrayLiteral("User-Agent"), platform::applicationUserAgent()});
  request.answerLimit = kTileAnswerLimit;
  // The lambda captures nothing: parameters are copied into the coroutine's frame, while captures
  // would be gone with the lambda once fetch() returns. The QPointer turns null if the store is
  // deleted during a wait, hence the check after each co_await.
  auto task = [](QPointer<TileStore> self, TileKey key, HttpRequest request) -> QCoro::Task<> {
    const HttpResult result = co_await send(self->m_network, request, self.data());
    if (!self) co_return;
    QImage image;
    if (result.isSuccess()) {
      // Read by the picture reader like every picture from outside; a tile is drawn at most at
      // twice its size.
      const QSize bounds(int(kTileSize) * 2, int(kTileSize) * 2);
      auto reading = platform::readPicture({result.body, bounds}, self.data());
      const platform::PictureResult read = co_await std::move(reading);
      if (!self) co_return;
      image = read.value_or(QImage());
    }
    self->m_loading.remove(key);
    // A failed download and an unreadable picture both end here as a null image.
    if (image.isNull()) {
      self->m_failedAt.insert(key, QDateTime::currentDateTimeUtc());
    } else {
      self->m_failedAt.remove(key);
      // The cost is in kilobytes like the cache limit, and at least 1: a 256 x 256 image at 4
      // bytes per pixel costs 256, so 384 of them fit.
      const int kilobytes = std::max<qsizetype>(1, image.sizeInBytes() / 1024);
      self->m_images.insert(
          key, new QImage(image.convertToFormat(QImage::Format_ARGB32_Premultiplied)), kilobytes);
      // Sent after the insert, so a directly connected slot can already get the tile from
      // cachedTile().
      Q_EMIT self->tileArrived(key);
    }
    self->startNext();
  };
  // The returned task is dropped on purpose; a QCoro task starts at once and runs on without its
  // handle.
  task(QPointer<TileStore>(this), key, std::move(request));
}

} // namespace platform::map
