#pragma once

#include <QByteArray>
#include <QCache>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

namespace platform::map {

// Where map tiles come from. The template holds "{z}", "{x}" and "{y}"; an empty template
// means no tiles: the map then draws its plain background with a light grid.
struct TileSource {
  QString urlTemplate;
  QString attribution; // shown in the map's corner whenever tiles are drawn
  int maxZoom = 19;

  bool hasTiles() const { return !urlTemplate.isEmpty(); }
};

// The built-in source (the build options TELMOKAR_MAP_TILE_URL and
// TELMOKAR_MAP_TILE_ATTRIBUTION). The environment variable TELMOKAR_MAP_TILE_URL, when set,
// replaces the template for this run; set and empty, the map runs without tiles.
TileSource defaultTileSource();

struct TileKey {
  int zoom = 0;
  int x = 0;
  int y = 0;
  friend bool operator==(const TileKey &, const TileKey &) = default;
};
size_t qHash(const TileKey &key, size_t seed = 0);

// The address of one tile, or an empty URL when the template gives no valid http(s) address.
QUrl tileUrl(const QString &urlTemplate, const TileKey &key);

// Loads tiles of one source through the request road, a few at a time, into a memory cache
// over a disk cache. Tiles that failed are not asked for again for a minute, so a map without
// network does not retry on every repaint.
class TileStore : public QObject {
  Q_OBJECT

public:
  // One store per tile template, shared by every map of the program.
  static TileStore &forSource(const TileSource &source);

  TileStore(TileSource source, QNetworkAccessManager &network, QObject *parent = nullptr);

  const TileSource &source() const { return m_source; }

  // The tile when it is in memory; a null image otherwise.
  QImage cachedTile(const TileKey &key) const;

  // Asks for tiles, the most wanted first. Tiles already loaded, loading or recently failed
  // are skipped; the rest are queued ahead of older wishes.
  void want(const QList<TileKey> &keys);

Q_SIGNALS:
  void tileArrived(const platform::map::TileKey &key);

private:
  void startNext();
  void fetch(TileKey key);

  TileSource m_source;
  QNetworkAccessManager &m_network;
  mutable QCache<TileKey, QImage> m_images;
  QList<TileKey> m_queue;
  QSet<TileKey> m_loading;
  QHash<TileKey, QDateTime> m_failedAt;
};

// A network access for tiles alone: a disk cache of its own in the cache folder, no cookies.
QNetworkAccessManager &tileNetworkAccess();

} // namespace platform::map
