#pragma once

// The Python side of a benchmark, timed round by round beside our own code in the same run:
// rounds alternate between the two sides, so a machine that slows down or speeds up midway
// slows both alike and the ratio of the medians holds. Each side gets one warm-up round that
// is not counted. Only the peer's own work is timed; dropping its result is not.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace bench {

struct Spread {
  double min = 0;
  double median = 0;
  double max = 0;
};

inline Spread spreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values.front(), values[values.size() / 2], values.back()};
}

struct AlternatingTimes {
  Spread ours;
  Spread peer;
  int rounds = 0;
};

// `setup` is Python that defines run(), the work to time, and check(result), which raises when
// the result is wrong; `arguments` reach it as sys.argv[1:]. `ours` times one round of our own
// code in milliseconds, or returns nullopt when its result is wrong.
inline std::optional<AlternatingTimes>
alternate(const char *name, const QString &setup, const QStringList &arguments, int rounds,
          const std::function<std::optional<double>()> &ours) {
  const QString driver = setup + QStringLiteral("\n"
                                                "import sys, time\n"
                                                "check(run())\n"
                                                "for _ in sys.stdin:\n"
                                                "    t = time.perf_counter()\n"
                                                "    result = run()\n"
                                                "    ms = (time.perf_counter() - t) * 1000\n"
                                                "    check(result)\n"
                                                "    del result\n"
                                                "    print(ms, flush=True)\n");
  QProcess python;
  python.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), driver} + arguments);
  if (!python.waitForStarted(30000)) {
    std::fprintf(stderr, "%s: python3 did not start\n", name);
    return std::nullopt;
  }
  const auto peerRound = [&]() -> std::optional<double> {
    python.write("\n");
    while (!python.canReadLine())
      if (!python.waitForReadyRead(600000)) return std::nullopt;
    bool ok = false;
    const double ms = python.readLine().trimmed().toDouble(&ok);
    return ok && ms > 0 ? std::optional<double>(ms) : std::nullopt;
  };
  const auto failed = [&](const char *side) {
    std::fprintf(stderr, "%s: %s round failed %s\n", name, side,
                 python.readAllStandardError().constData());
    return std::nullopt;
  };

  // Warm-up: our side here, Python's inside its driver before the first request.
  if (!ours()) return failed("our");
  std::vector<double> ourTimes, peerTimes;
  for (int round = 0; round < rounds; ++round) {
    const auto mine = ours();
    if (!mine) return failed("our");
    const auto theirs = peerRound();
    if (!theirs) return failed("the python");
    ourTimes.push_back(*mine);
    peerTimes.push_back(*theirs);
  }
  python.closeWriteChannel();
  python.waitForFinished(30000);
  return AlternatingTimes{spreadOf(ourTimes), spreadOf(peerTimes), rounds};
}

inline void printSpread(const char *label, const Spread &spread) {
  std::printf("%-28s median %8.2f ms  (min %.2f, max %.2f)\n", label, spread.median, spread.min,
              spread.max);
}

// The peer of the decode benchmarks: Python's json.loads of the whole answer file, sys.argv[1],
// checked for sys.argv[2] items in the list `listKey`.
inline QString jsonLoadsSetup(const QString &listKey) {
  return QStringLiteral("import json, sys\n"
                        "data = open(sys.argv[1], 'rb').read()\n"
                        "def run():\n"
                        "    return json.loads(data)\n"
                        "def check(value):\n"
                        "    assert len(value['%1']) == int(sys.argv[2])\n")
      .arg(listKey);
}

// Both spreads and, as the last line, the verdict of a decode benchmark against json.loads.
inline void printDecodeVerdict(const char *name, const char *ours, const AlternatingTimes &times) {
  printSpread((QByteArray(ours) + ':').constData(), times.ours);
  printSpread("python json.loads:", times.peer);
  std::printf("ratio: python json.loads median / %s median\n", ours);
  std::printf("%s: %.1fx python json.loads (target >= 10x)\n", name,
              times.peer.median / times.ours.median);
}

} // namespace bench
