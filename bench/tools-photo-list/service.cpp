// The fake service for the photo list benchmark, in a process of its own so that what it holds
// to send is not counted as the program's: the demo's tools list made of 15 active tools, each
// answering with the photo in the file given. Prints "<base URL> <tools token>" once it listens.
#include "accounts.h"
#include "fakeservice.h"
#include "routes.h"
#include "toolsdata.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <cstdio>

int main(int argc, char **argv) {
  QCoreApplication application(argc, argv);
  const QStringList arguments = application.arguments();
  if (arguments.size() != 2) {
    std::fprintf(stderr, "usage: tools-photo-list-service PHOTO\n");
    return 2;
  }
  QFile file(arguments.at(1));
  if (!file.open(QIODevice::ReadOnly)) return 1;
  const QByteArray photo = file.readAll();

  fake::Service service;
  fake::setUpDemo(service);
  const QString area = QStringLiteral("toolsinventory");
  const QString key = QStringLiteral("werkzeuge");
  QJsonObject model;
  for (const QJsonValue &tool : fake::tools::list(service, area, key))
    if (tool[QStringLiteral("aktiv")].toBool()) model = tool.toObject();
  QJsonArray tools;
  for (int id = 1; id <= 15; ++id) {
    QJsonObject tool = model;
    tool.insert(QStringLiteral("id"), id);
    tool.insert(QStringLiteral("name"), QStringLiteral("Werkzeug %1").arg(id));
    tools.append(tool);
  }
  fake::tools::store(service, area, key, tools);
  service.alterAnswers(QStringLiteral("/tools/v1/werkzeuge/\\d+/bild"), [photo](fake::Response) {
    return fake::Response::raw(200, photo, "image/jpeg");
  });
  if (!service.listen()) return 1;
  const QString token =
      fake::issueToken(service, QStringLiteral("demo@telmokar.example"), fake::TokenKind::Tools);
  std::printf("%s %s\n", qPrintable(service.baseUrl()), qPrintable(token));
  std::fflush(stdout);
  return application.exec();
}
