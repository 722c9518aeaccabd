// telmokar-fake-service: the fake of the service with demo data, for the demo and screenshots.
#include "routes.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

// Runs one fake service as a console program until its event loop ends. The order matters: the
// options are parsed, the service is seeded, the `--answer` changes are installed, and only then
// does it listen, so the first request already meets the altered answers. A malformed `--answer`
// ends the program with 2, a failed listen with 1.
int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOption({QStringLiteral("port"), QStringLiteral("Port (0: any free port)"),
                    QStringLiteral("N"), QStringLiteral("0")});
  parser.addOption({QStringLiteral("fixtures"), QStringLiteral("Folder of the demo data"),
                    QStringLiteral("DIR"), fake::defaultFixturesDir()});
  parser.addOption({QStringLiteral("answer"),
                    QStringLiteral("Answers to paths matching the regular expression PATTERN "
                                   "become KIND: 401, 500, slow (20 s late), garbage or drop "
                                   "(no answer). Repeatable."),
                    QStringLiteral("PATTERN=KIND")});
  parser.process(app);

  fake::Service service;
  fake::setUpDemo(service, parser.value(QStringLiteral("fixtures")));
  for (const QString &option : parser.values(QStringLiteral("answer"))) {
    // The last "=" splits, so the pattern may contain one itself: "/a=b=500" gives the pattern
    // "/a=b" and the kind "500".
    const qsizetype split = option.lastIndexOf(QLatin1Char('='));
    const QString pattern = option.left(split);
    const QString kind = option.mid(split + 1);
    // Stays empty for an unknown kind, which the check after the chain relies on.
    std::function<fake::Response(fake::Response)> change;
    if (kind == QLatin1String("401") || kind == QLatin1String("500"))
      change = [status = kind.toInt()](fake::Response) {
        return fake::Response::error(status, QStringLiteral("Vom Demo-Dienst abgelehnt."));
      };
    else if (kind == QLatin1String("slow"))
      change = [](fake::Response response) {
        // Status and body of the route's answer stay as they are; only the delay changes.
        response.delayMs = 20000;
        return response;
      };
    else if (kind == QLatin1String("garbage"))
      change = [](fake::Response) {
        // Status and content type promise JSON, so the client gets as far as parsing the body and
        // fails there.
        return fake::Response::raw(200, "<html>kein JSON", "application/json");
      };
    else if (kind == QLatin1String("drop"))
      change = [](fake::Response response) {
        response.dropConnection = true;
        return response;
      };
    // `split` is -1 without any "=" and 0 with an empty pattern; both are refused.
    if (split <= 0 || !change) {
      std::fprintf(stderr,
                   "telmokar-fake-service: --answer wants PATTERN=401|500|slow|garbage|drop\n");
      return 2;
    }
    service.alterAnswers(pattern, change);
  }
  // A port text that is no number converts to 0 and thus also asks for any free port.
  if (!service.listen(static_cast<quint16>(parser.value(QStringLiteral("port")).toUInt()))) {
    std::fprintf(stderr, "telmokar-fake-service: cannot listen\n");
    return 1;
  }
  std::printf("telmokar-fake-service listening on %s\n", qPrintable(service.baseUrl()));
  // Output into a pipe is buffered, so without the flush a process waiting for the address would
  // not see it while the event loop runs.
  std::fflush(stdout);
  return app.exec();
}
