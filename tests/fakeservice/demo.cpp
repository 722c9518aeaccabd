/*
 * Fills a fake service with demo data and then registers its route groups. setUpDemo first copies
 * the JSON files of a folder into the service's per-area state, then adds the routes.
 */
#include "routes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace fake {

QString defaultFixturesDir() {
  return QStringLiteral(TELMOKAR_FIXTURES_DIR "/demo");
}

// Each "<area>.json" of the folder becomes the state of that area.
void seedFromFixtures(Service &service, const QString &fixturesDir) {
  const QDir dir(fixturesDir);
  for (const QFileInfo &file : dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files)) {
    QFile in(file.filePath());
    if (!in.open(QIODevice::ReadOnly)) continue;
    // Malformed text gives a null document, so the object check skips it just as it skips a file
    // whose top level is an array.
    const QJsonDocument document = QJsonDocument::fromJson(in.readAll());
    // The area name loses just the last suffix, and the file's object replaces the area's whole
    // earlier state.
    if (document.isObject()) service.state(file.completeBaseName()) = document.object();
  }
}

void setUpDemo(Service &service, const QString &fixturesDir) {
  seedFromFixtures(service, fixturesDir);
  registerSessionRoutes(service);
  registerVehicleRoutes(service);
  registerAccountRoutes(service);
  registerMainWindowRoutes(service);
  registerDriverRoutes(service);
  registerServicePlanRoutes(service);
  registerWorkshopRoutes(service);
  registerBeaconRoutes(service);
  registerDamageRoutes(service);
  registerDocumentRoutes(service);
  registerTripRoutes(service);
  registerLiveTripRoutes(service);
  registerDashboardRoutes(service);
  registerToolsInventoryRoutes(service);
  registerToolsIssueRoutes(service);
  registerToolsAdminRoutes(service);
  registerGeocodingRoutes(service);
}

} // namespace fake
