// The Tools inventory list with a photo for each of its 15 tools, as a user opens it: with photos
// of 25.5 MB each against the same list with photos of 1 MB each, in the same run. Each side has
// a fake service of its own in a process of its own; each round opens the list with an empty
// photo cache and waits until every row shows its photo, measuring the program's peak memory
// (its resident size at its highest, and how far that rose during the round) and the longest
// time the window's thread did not answer (a 1 ms timer's longest gap). The rounds alternate
// between the sides after a warm-up of each; the figures are the medians.
#include "platform/imaging/picturereader.h"
#include "platform/privatetemp.h"
#include "support/peakmemory.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolssitzung.h"
#include "tools/client/werkzeugbildspeicher.h"
#include "tools/common/toolsseite.h"
#include "tools/inventory/objektbildview.h"
#include "tools/inventory/werkzeuglisteview.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kTools = 15;
constexpr int kWarmUps = 2;
constexpr int kRounds = 15;
constexpr int kRoundTimeoutMs = 120000;

// A photo-like JPEG of about `target` bytes: noise over soft bands, which compresses as poorly
// as a detailed photo; the quality is searched until the size is within 3 %.
QByteArray photoOfAbout(qint64 target, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QRandomGenerator random(20261219);
  for (int y = 0; y < height; ++y) {
    auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
    const int band = (y * 7 / height) * 30;
    for (int x = 0; x < width; ++x) {
      const quint32 noise = random.generate();
      line[x] = qRgb(int(band + (noise & 0x7F)), int(80 + ((noise >> 8) & 0x7F)),
                     int(160 - band / 2 + ((noise >> 16) & 0x5F)));
    }
  }
  int low = 1, high = 100;
  QByteArray best;
  while (low <= high) {
    const int quality = (low + high) / 2;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    if (best.isEmpty() || qAbs(bytes.size() - target) < qAbs(best.size() - target)) best = bytes;
    if (qAbs(bytes.size() - target) * 100 <= target * 3) break;
    if (bytes.size() < target)
      low = quality + 1;
    else
      high = quality - 1;
  }
  return best;
}

// One side: its photo, its service process and the client's network access to it.
struct Side {
  explicit Side(const char *name) : name(name) {}

  const char *name;
  qint64 photoBytes = 0;
  QProcess service;
  QString base;
  QString token;
  QNetworkAccessManager network;
  std::vector<double> peakMegabytes, riseMegabytes, pauseMs, seconds;
};

bool startService(Side &side, const QString &photoPath) {
  side.service.setProgram(QStringLiteral(TELMOKAR_PHOTO_SERVICE));
  side.service.setArguments({photoPath});
  side.service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  side.service.start();
  if (!side.service.waitForReadyRead(30000)) return false;
  const QStringList words = QString::fromUtf8(side.service.readLine()).trimmed().split(u' ');
  if (words.size() != 2) return false;
  side.base = words.at(0);
  side.token = words.at(1);
  return true;
}

// The longest gap between two ticks of a 1 ms timer on the window's thread.
class PauseWatch {
public:
  PauseWatch() {
    m_tick.setTimerType(Qt::PreciseTimer);
    m_tick.setInterval(1);
    QObject::connect(&m_tick, &QTimer::timeout, [this] {
      m_longest = std::max(m_longest, m_since.nsecsElapsed());
      m_since.restart();
    });
    m_since.start();
    m_tick.start();
  }
  double longestMs() const { return double(m_longest) / 1e6; }

private:
  QTimer m_tick;
  QElapsedTimer m_since;
  qint64 m_longest = 0;
};

bool waitUntil(const std::function<bool()> &done, int timeoutMs) {
  QElapsedTimer elapsed;
  elapsed.start();
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done() || elapsed.elapsed() > timeoutMs) loop.quit();
  });
  check.start(5);
  if (!done()) loop.exec();
  return done();
}

ToolsKonto owner() {
  ToolsKonto konto;
  konto.kontoID = 1001;
  konto.benutzerID = 42;
  konto.kontoTyp = QStringLiteral("firma");
  konto.rolle = ToolsRolle::inhaber;
  konto.rechte = {true, true, true};
  return konto;
}

// Opens the list with an empty photo cache and waits until every row shows its photo.
bool round(Side &side, bool keep) {
  const QString folder =
      platform::privateTempFolder(QStringLiteral("TELMOKARTools-Werkzeugbilder-Messung"));
  WerkzeugBildSpeicher cache(folder);
  ToolsAnmeldung session(side.network, QUrl(side.base), &cache);
  session.setZustand(ToolsAnmeldung::Zustand::angemeldet(owner()));
  ToolsSitzung::setTokenAnbieter([&side]() -> std::optional<QString> { return side.token; });
  malloc_trim(0);
  telmokar::test::PeakMemory peak;
  if (!peak.reset()) return false;
  PauseWatch pauses;
  QElapsedTimer elapsed;
  elapsed.start();

  auto *list =
      new WerkzeugListeView(false, session, [](const Werkzeug &w) { return new QLabel(w.name); });
  auto navigation = std::make_unique<ToolsNavigation>(list);
  navigation->resize(1360, 780);
  navigation->show();
  const bool shown = waitUntil(
      [&] {
        const QList<ObjektBildView *> photos = list->findChildren<ObjektBildView *>();
        return photos.size() == kTools &&
               std::all_of(photos.begin(), photos.end(), [](const ObjektBildView *photo) {
                 return !photo->laedt() && photo->bild().has_value();
               });
      },
      kRoundTimeoutMs);
  const double seconds = double(elapsed.nsecsElapsed()) / 1e9;
  const double pauseMs = pauses.longestMs();
  const double peakMegabytes = peak.peakMegabytes();
  const double riseMegabytes = double(peak.riseMegabytes());
  navigation.reset();
  cache.allesLeeren();
  waitUntil([] { return false; }, 50); // deferred deletions
  ToolsSitzung::setTokenAnbieter({});
  if (!shown) return false;
  if (keep) {
    side.peakMegabytes.push_back(peakMegabytes);
    side.riseMegabytes.push_back(riseMegabytes);
    side.pauseMs.push_back(pauseMs);
    side.seconds.push_back(seconds);
  }
  return true;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
  QApplication application(argc, argv);
  QTemporaryDir folder;
  Side large("25.5 MB"), small("1 MB");
  const QByteArray largePhoto = photoOfAbout(25'500'000, 6000, 4160);
  const QByteArray smallPhoto = photoOfAbout(1'000'000, 1600, 1200);
  large.photoBytes = largePhoto.size();
  small.photoBytes = smallPhoto.size();
  for (auto [side, photo] : {std::pair{&large, &largePhoto}, std::pair{&small, &smallPhoto}}) {
    const QString path = folder.filePath(QString::fromLatin1(side->name) + QStringLiteral(".jpg"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*photo) != photo->size()) return 1;
    file.close();
    if (!startService(*side, path)) {
      std::fprintf(stderr, "tools-photo-list: the fake service did not start\n");
      return 1;
    }
  }
  // As the program does once its window is up.
  platform::startPictureReader();

  for (int i = 0; i < kWarmUps + kRounds; ++i) {
    for (Side *side : {&large, &small}) {
      if (!round(*side, i >= kWarmUps)) {
        std::fprintf(stderr, "tools-photo-list: the list with %s photos did not show them all\n",
                     side->name);
        return 1;
      }
    }
  }
  platform::stopPictureReaders();

  std::printf("The Tools inventory list of %d tools, each with a photo; %d alternating rounds "
              "per side after %d warm-ups, medians.\n",
              kTools, kRounds, kWarmUps);
  std::printf("%-22s %12s %12s %14s %12s\n", "photos", "peak", "rise", "longest pause",
              "all shown");
  for (Side *side : {&large, &small})
    std::printf("%2d × %-17s %9.0f MB %9.0f MB %11.1f ms %10.2f s\n", kTools,
                qPrintable(QStringLiteral("%1 bytes").arg(side->photoBytes)),
                median(side->peakMegabytes), median(side->riseMegabytes), median(side->pauseMs),
                median(side->seconds));
  const double pauseRatio = median(large.pauseMs) / median(small.pauseMs);
  std::printf("tools-photo-list: peak %.0f MB (+%.0f MB), longest pause %.0f ms with 15 × 25.5 MB "
              "photos, %.1fx the pause with 15 × 1 MB (target peak <= 300 MB, pause <= 100 ms)\n",
              median(large.peakMegabytes), median(large.riseMegabytes), median(large.pauseMs),
              pauseRatio);
  for (Side *side : {&large, &small}) {
    side->service.kill();
    side->service.waitForFinished();
  }
  return 0;
}
