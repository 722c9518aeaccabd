// telmokar-fake-service: the fake of the service with demo data, for the demo and screenshots.
#include "routes.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOption({QStringLiteral("port"), QStringLiteral("Port (0: any free port)"),
                    QStringLiteral("N"), QStringLiteral("0")});
  parser.addOption({QStringLiteral("fixtures"), QStringLiteral("Folder of the demo data"),
                    QStringLiteral("DIR"), fake::defaultFixturesDir()});
  parser.process(app);

  fake::Service service;
  fake::setUpDemo(service, parser.value(QStringLiteral("fixtures")));
  if (!service.listen(static_cast<quint16>(parser.value(QStringLiteral("port")).toUInt()))) {
    std::fprintf(stderr, "telmokar-fake-service: cannot listen\n");
    return 1;
  }
  std::printf("telmokar-fake-service listening on %s\n", qPrintable(service.baseUrl()));
  std::fflush(stdout);
  return app.exec();
}
