// Reverse geocoding in the JSON form of the OpenStreetMap geocoder: the nearest of a few
// German towns answers, within 40 km; farther away there is no address.
#include "routes.h"

#include <QJsonObject>
#include <cmath>
#include <numbers>

namespace fake {
namespace {

// Answers reverse geocoding from a fixed table: the handler parses the query's coordinates,
// measures the great-circle distance to every row and builds an address from the closest row. It
// keeps no state, so equal queries get equal answers. Unusable coordinates give a 400, whereas a
// place with no town near enough gives a 200 with an "error" field, so a client has to look at the
// body as well as the status.
struct Town {
  // The texts are UTF-8 bytes and need `fromUtf8` on their way into JSON.
  const char *name;
  // Text rather than a number, so that a leading zero ("04109") survives.
  const char *postcode;
  const char *road;
  double latitude;
  double longitude;
};

constexpr Town kTowns[] = {
    {"München", "80331", "Marienplatz", 48.1374, 11.5755},
    {"Berlin", "10117", "Unter den Linden", 52.5170, 13.3889},
    {"Hamburg", "20095", "Mönckebergstraße", 53.5503, 10.0006},
    {"Köln", "50667", "Hohe Straße", 50.9384, 6.9599},
    {"Frankfurt am Main", "60311", "Zeil", 50.1136, 8.6797},
    {"Stuttgart", "70173", "Königstraße", 48.7784, 9.1800},
    {"Nürnberg", "90403", "Hauptmarkt", 49.4539, 11.0775},
    {"Augsburg", "86150", "Maximilianstraße", 48.3668, 10.8987},
    {"Freising", "85354", "Obere Hauptstraße", 48.4029, 11.7488},
    {"Erding", "85435", "Lange Zeile", 48.3064, 11.9076},
    {"Starnberg", "82319", "Hauptstraße", 47.9973, 11.3399},
    {"Dachau", "85221", "Konrad-Adenauer-Straße", 48.2603, 11.4342},
    {"Leipzig", "04109", "Grimmaische Straße", 51.3397, 12.3731},
    {"Dresden", "01067", "Prager Straße", 51.0504, 13.7373},
};

// Haversine formula on a sphere of 6371 km radius, arguments in degrees. One degree of latitude
// comes out as about 111.2 km.
double kilometres(double lat1, double lon1, double lat2, double lon2) {
  const double rad = std::numbers::pi / 180;
  const double h =
      std::pow(std::sin((lat2 - lat1) * rad / 2), 2) +
      std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::pow(std::sin((lon2 - lon1) * rad / 2), 2);
  // Rounding can lift the root just above 1 for opposite points of the globe, where `asin` would
  // return NaN; `min` caps it.
  return 2 * 6371.0 * std::asin(std::min(1.0, std::sqrt(h)));
}

} // namespace

void registerGeocodingRoutes(Service &service) {
  service.route("GET", QStringLiteral("/geocoding/reverse"), [](const Request &request) {
    bool latOk = false;
    bool lonOk = false;
    // A missing parameter reads as an empty text, which fails the conversion just as a malformed
    // number does.
    const double latitude = request.query.queryItemValue(QStringLiteral("lat")).toDouble(&latOk);
    const double longitude = request.query.queryItemValue(QStringLiteral("lon")).toDouble(&lonOk);
    if (!latOk || !lonOk)
      return Response::json(
          400, QJsonObject{{QStringLiteral("error"), QStringLiteral("Invalid coordinates")}});
    const Town *nearest = nullptr;
    // The start value doubles as the limit: with the strict comparison below, a town at exactly 40
    // km does not count. For 48.25, 11.65 München sets `best` to about 13.7, and Dachau at about
    // 16 no longer replaces it.
    double best = 40;
    for (const Town &town : kTowns) {
      const double distance = kilometres(latitude, longitude, town.latitude, town.longitude);
      if (distance < best) {
        best = distance;
        nearest = &town;
      }
    }
    if (!nearest)
      return Response::json(
          200, QJsonObject{{QStringLiteral("error"), QStringLiteral("Unable to geocode")}});
    const QJsonObject address{{QStringLiteral("road"), QString::fromUtf8(nearest->road)},
                              {QStringLiteral("house_number"), QStringLiteral("1")},
                              {QStringLiteral("postcode"), QString::fromUtf8(nearest->postcode)},
                              {QStringLiteral("city"), QString::fromUtf8(nearest->name)},
                              {QStringLiteral("country"), QStringLiteral("Deutschland")},
                              {QStringLiteral("country_code"), QStringLiteral("de")}};
    // The position is the requested one, not the town's, written as text with seven decimals:
    // 48.1374 becomes "48.1374000".
    return Response::json(
        200, QJsonObject{{QStringLiteral("lat"), QString::number(latitude, 'f', 7)},
                         {QStringLiteral("lon"), QString::number(longitude, 'f', 7)},
                         {QStringLiteral("display_name"), QString::fromUtf8(nearest->name)},
                         {QStringLiteral("address"), address}});
  });
}

} // namespace fake
