// One pass of the live map's marker layout over 5 000 vehicles spread over a city, at a zoom
// where most of them cluster: the fast pass against a plain transcription of its steps, with
// a check that both give the same singles, clusters and near set.
#include "dovid/livemap/fleetmaplayout.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kVehicles = 5000;
constexpr int kRounds = 15;

QList<qint64> ids(const QList<FleetMapPin> &pins) {
  QList<qint64> list;
  for (const FleetMapPin &pin : pins)
    list.append(pin.tripID);
  return list;
}

bool same(const FleetMarkerLayout &a, const FleetMarkerLayout &b) {
  if (ids(a.singles) != ids(b.singles) || ids(a.near) != ids(b.near) ||
      a.clusters.size() != b.clusters.size())
    return false;
  for (qsizetype i = 0; i < a.clusters.size(); ++i)
    if (ids(a.clusters.at(i).pins) != ids(b.clusters.at(i).pins) ||
        a.clusters.at(i).anchorID != b.clusters.at(i).anchorID)
      return false;
  return true;
}

template <typename Pass> double medianMs(Pass pass, int rounds) {
  QList<double> times;
  for (int i = 0; i < rounds; ++i) {
    QElapsedTimer clock;
    clock.start();
    pass();
    times.append(clock.nsecsElapsed() / 1e6);
  }
  std::sort(times.begin(), times.end());
  return times.at(times.size() / 2);
}

} // namespace

int main() {
  // Munich, about 20 km across, in a 1400 × 900 point view: most vehicles share clusters.
  const platform::map::GeoRegion city{{48.137, 11.575}, 0.18, 0.27};
  FleetMapLayoutInput input;
  input.mapSize = QSizeF(1400, 900);
  input.visibleMapRect = platform::map::mapRectForRegion(city);
  QRandomGenerator random(20251216);
  for (int i = 0; i < kVehicles; ++i) {
    // Denser in the middle, as fleets are.
    const double r = std::pow(random.generateDouble(), 1.6) * 0.5;
    const double angle = random.generateDouble() * 6.283185307179586;
    const FleetCoordinate c{city.center.latitude + r * city.latitudeSpan * std::sin(angle),
                            city.center.longitude + r * city.longitudeSpan * std::cos(angle)};
    FleetMarkerTexts texts{QStringLiteral("M-TK %1").arg(1000 + i),
                           QStringLiteral("Fahrer %1").arg(i % 300), std::nullopt};
    input.pins.append({qint64(1000 + (i * 7919) % 100000), c, texts});
  }
  input.selectedTripID = input.pins.at(kVehicles / 3).tripID;

  const FleetMarkerLayout fast = computeMarkerLayout(input);
  const FleetMarkerLayout plain = computeMarkerLayoutPlain(input);
  if (!same(fast, plain)) {
    std::fprintf(stderr, "live-cluster: the fast and the plain pass differ\n");
    return 1;
  }
  const double fastMs = medianMs([&] { (void)computeMarkerLayout(input); }, kRounds);
  const double plainMs = medianMs([&] { (void)computeMarkerLayoutPlain(input); }, 3);
  std::printf("vehicles: %d; singles %lld, clusters %lld, near %lld (same in both passes)\n",
              kVehicles, static_cast<long long>(fast.singles.size()),
              static_cast<long long>(fast.clusters.size()),
              static_cast<long long>(fast.near.size()));
  std::printf("plain transcription: %.2f ms (median of 3)\n", plainMs);
  std::printf("fast pass:           %.3f ms (median of %d)\n", fastMs, kRounds);
  std::printf("live-cluster: %.3f ms, %.1fx plain (target <= 4 ms, >= 20x)\n", fastMs,
              plainMs / fastMs);
  return 0;
}
