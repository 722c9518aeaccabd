// Map tiles through the picture reader process against today's way, decoding them on the
// window's thread (QImage::loadFromData, then the tile store's conversion), in the same run.
// Each round reads the same 48 tiles of 256 × 256 (palette PNGs, as tile servers send them)
// one after another, so every tile pays the way to the reader and back; the rounds alternate
// between the two sides after a warm-up of each. Before timing, both sides must give the same
// pixels for every tile.
#include "platform/imaging/picturereader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

namespace {

constexpr int kTiles = 48;
constexpr int kWarmUps = 3;
constexpr int kRounds = 21;
constexpr QSize kTileSize(256, 256);

// Streets, blocks and water on a land colour, quantised to a palette as tile servers do.
QByteArray tile(QRandomGenerator &random) {
  QImage image(kTileSize, QImage::Format_RGB32);
  image.fill(QColor(242, 239, 233));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  for (int i = 0; i < 30; ++i) {
    painter.setBrush(QColor(217, 208, 201).darker(100 + random.bounded(20)));
    painter.drawRect(random.bounded(256), random.bounded(256), 8 + random.bounded(30),
                     8 + random.bounded(30));
  }
  painter.setBrush(QColor(170, 211, 223));
  painter.drawEllipse(QPoint(random.bounded(256), random.bounded(256)), 40, 25);
  const QColor streets[] = {QColor(255, 255, 255), QColor(252, 214, 164), QColor(247, 250, 191)};
  for (int i = 0; i < 14; ++i) {
    QPainterPath street(QPointF(random.bounded(256), random.bounded(256)));
    for (int j = 0; j < 3; ++j)
      street.lineTo(random.bounded(256), random.bounded(256));
    painter.strokePath(street, QPen(QColor(160, 160, 160), 6));
    painter.strokePath(street, QPen(streets[i % 3], 4));
  }
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.convertToFormat(QImage::Format_Indexed8).save(&buffer, "PNG");
  return bytes;
}

// The tile store's own step after decoding.
QImage forTheMap(const QImage &image) {
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage inProcess(const QByteArray &bytes) {
  QImage image;
  image.loadFromData(bytes);
  return forTheMap(image);
}

QCoro::Task<std::optional<QImage>> throughReader(const QByteArray &bytes, QObject *owner) {
  const platform::PictureResult result =
      co_await platform::readPicture(platform::PictureRequest{bytes, kTileSize}, owner);
  if (!result) co_return std::nullopt;
  co_return forTheMap(*result);
}

// What the window's thread itself spent, in milliseconds: while the reader decodes, it is free.
double threadMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct Round {
  double ms = 0;
  double windowMs = 0;
};

QCoro::Task<std::optional<Round>> readerRound(const std::vector<QByteArray> &tiles, QObject *owner,
                                              quint64 &sink) {
  QElapsedTimer timer;
  timer.start();
  const double window = threadMilliseconds();
  for (const QByteArray &bytes : tiles) {
    const std::optional<QImage> image = co_await throughReader(bytes, owner);
    if (!image) co_return std::nullopt;
    sink += image->pixel(128, 128);
  }
  co_return Round{timer.nsecsElapsed() / 1e6, threadMilliseconds() - window};
}

Round inProcessRound(const std::vector<QByteArray> &tiles, quint64 &sink) {
  QElapsedTimer timer;
  timer.start();
  const double window = threadMilliseconds();
  for (const QByteArray &bytes : tiles)
    sink += inProcess(bytes).pixel(128, 128);
  return Round{timer.nsecsElapsed() / 1e6, threadMilliseconds() - window};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication application(argc, argv);
  QObject owner;
  QRandomGenerator random(20261219);
  std::vector<QByteArray> tiles;
  qint64 totalBytes = 0;
  for (int i = 0; i < kTiles; ++i) {
    tiles.push_back(tile(random));
    totalBytes += tiles.back().size();
  }

  // The reader is started when the program starts, not per tile.
  platform::startPictureReader();
  for (const QByteArray &bytes : tiles) {
    const std::optional<QImage> read = QCoro::waitFor(throughReader(bytes, &owner));
    if (!read || *read != inProcess(bytes)) {
      std::fprintf(stderr, "picture-tiles: the reader's tile differs from the in-process one\n");
      return 1;
    }
  }

  quint64 sink = 0;
  std::vector<double> reader, readerWindow, local, localWindow;
  for (int round = 0; round < kWarmUps + kRounds; ++round) {
    const std::optional<Round> viaReader = QCoro::waitFor(readerRound(tiles, &owner, sink));
    if (!viaReader) {
      std::fprintf(stderr, "picture-tiles: a tile failed in the reader\n");
      return 1;
    }
    const Round here = inProcessRound(tiles, sink);
    if (round < kWarmUps) continue;
    reader.push_back(viaReader->ms);
    readerWindow.push_back(viaReader->windowMs);
    local.push_back(here.ms);
    localWindow.push_back(here.windowMs);
  }

  const double readerTile = median(reader) / kTiles;
  const double localTile = median(local) / kTiles;
  std::printf("tiles: %d palette PNGs of 256 x 256, %lld bytes on average; %d alternating rounds "
              "per side after %d warm-ups (checksum %llu)\n",
              kTiles, static_cast<long long>(totalBytes / kTiles), kRounds, kWarmUps,
              static_cast<unsigned long long>(sink % 1000));
  std::printf("reader process:   %.3f ms a tile, window's thread busy %.3f ms of it\n", readerTile,
              median(readerWindow) / kTiles);
  std::printf("in-process today: %.3f ms a tile, window's thread busy %.3f ms of it\n", localTile,
              median(localWindow) / kTiles);
  std::printf("picture-tiles: %.2fx the in-process time a tile, the window's thread busy %.2fx "
              "(target <= 1.5x time, <= 0.5x busy)\n",
              readerTile / localTile, median(readerWindow) / median(localWindow));
  return 0;
}
