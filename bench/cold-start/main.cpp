// Starts the program and a bare Qt window with the same sign-in fields (bare.cpp) one after
// the other, alternating which goes first, and measures for each start the time from the
// start of the process to its first painted frame and its peak memory (maximum resident set).
// Both run with a fresh, empty home, so the program opens on its sign-in screen as on a first
// start. The figures are the medians' ratios, measured in the same run, so they hold on a
// noisy machine.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRounds = 31;
constexpr int kTimeoutMs = 60000;

struct Start {
  double milliseconds = 0;
  double megabytes = 0;
};

// One start of `binary` with `home` as its whole environment of folders; none when it did not
// show its window in time or failed.
std::optional<Start> startOnce(const QByteArray &binary, const QString &home) {
  int channel[2];
  if (pipe(channel) != 0) return std::nullopt;
  QElapsedTimer clock;
  clock.start();
  const pid_t pid = fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    dup2(channel[1], STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDERR_FILENO);
    close(channel[0]);
    close(channel[1]);
    const QByteArray h = QFile::encodeName(home);
    setenv("HOME", h.constData(), 1);
    setenv("XDG_CONFIG_HOME", (h + "/config").constData(), 1);
    setenv("XDG_CACHE_HOME", (h + "/cache").constData(), 1);
    setenv("XDG_DATA_HOME", (h + "/data").constData(), 1);
    setenv("XDG_RUNTIME_DIR", (h + "/runtime").constData(), 1);
    setenv("TELMOKAR_STARTUP_PROBE", "1", 1);
    if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    execl(binary.constData(), binary.constData(), static_cast<char *>(nullptr));
    _exit(127);
  }
  close(channel[1]);
  QByteArray output;
  std::optional<double> shownAt;
  while (!shownAt) {
    const qint64 left = kTimeoutMs - clock.elapsed();
    if (left <= 0) break;
    pollfd wait{channel[0], POLLIN, 0};
    if (poll(&wait, 1, int(left)) <= 0) break;
    char buffer[256];
    const ssize_t got = read(channel[0], buffer, sizeof buffer);
    if (got <= 0) break;
    output.append(buffer, got);
    if (output.contains("shown\n")) shownAt = double(clock.nsecsElapsed()) / 1e6;
  }
  if (!shownAt) kill(pid, SIGKILL);
  close(channel[0]);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  if (!shownAt) return std::nullopt;
  return Start{*shownAt, double(usage.ru_maxrss) / 1024.0};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QString freshHome(const QTemporaryDir &base, const QString &name) {
  const QString home = base.filePath(name);
  for (const char *folder : {"config", "cache", "data", "runtime"})
    QDir().mkpath(home + QLatin1Char('/') + QLatin1String(folder));
  QFile::setPermissions(home + QStringLiteral("/runtime"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return home;
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication application(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kRounds;
  const QByteArray app = TELMOKAR_APP_BINARY;
  const QByteArray bare = TELMOKAR_BARE_BINARY;
  QTemporaryDir base;
  if (!base.isValid()) {
    std::fprintf(stderr, "no temporary folder\n");
    return 1;
  }

  std::vector<double> appTimes, bareTimes, appMemory, bareMemory;
  // One start of each first, unmeasured, so both find their libraries in the page cache.
  for (int round = -1; round < rounds; ++round) {
    const bool appFirst = round % 2 == 0;
    for (int turn = 0; turn < 2; ++turn) {
      const bool isApp = (turn == 0) == appFirst;
      // Each start gets an empty home: the program starts as on a first launch.
      const QString home = freshHome(
          base, QStringLiteral("%1-%2").arg(QLatin1String(isApp ? "app" : "bare")).arg(round + 2));
      const auto start = startOnce(isApp ? app : bare, home);
      if (!start) {
        std::fprintf(stderr, "%s did not show its window\n",
                     isApp ? app.constData() : bare.constData());
        return 1;
      }
      if (round < 0) continue;
      (isApp ? appTimes : bareTimes).push_back(start->milliseconds);
      (isApp ? appMemory : bareMemory).push_back(start->megabytes);
    }
  }

  const double appTime = median(appTimes), bareTime = median(bareTimes);
  const double appPeak = median(appMemory), barePeak = median(bareMemory);
  std::printf("program:     %7.1f ms to the first frame, %6.1f MB peak (median of %d)\n", appTime,
              appPeak, rounds);
  std::printf("bare window: %7.1f ms to the first frame, %6.1f MB peak (median of %d)\n", bareTime,
              barePeak, rounds);
  std::printf("cold-start: %.2fx time, %.2fx memory of a bare Qt window (target <= 1.3x time, "
              "<= 1.5x memory)\n",
              appTime / bareTime, appPeak / barePeak);
  return 0;
}
