#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <optional>

class QNetworkAccessManager;

// Reverse geocoding: from a position to the names of the place, in German. Callers hold the
// small interface, so tests hand in a fake; the program uses one HTTP resolver for all.
namespace platform {

// The parts of a postal address that a reverse look-up gives; absent parts are empty.
struct PostalAddress {
  QString street; // road and house number
  QString postalCode;
  QString city;
  QString country;

  // The address as written on an envelope: street; postcode and town; country. Empty parts
  // and lines are left out.
  QStringList mailingLines() const;
};

struct Placemark {
  std::optional<QString> locality; // town, city or village
  std::optional<QString> country;
  std::optional<PostalAddress> postalAddress;
};

// The answer of one look-up: a failure (no connection, time-out, refused, unreadable answer),
// or the placemarks found (none when the service knows no address there).
struct ReverseGeocodeAnswer {
  bool failed = false;
  QList<Placemark> placemarks;
};

class ReverseGeocoder {
public:
  virtual ~ReverseGeocoder() = default;
  // Every look-up ends: with its answer, or as a failure by the request's time-out.
  virtual QCoro::Task<ReverseGeocodeAnswer> reverseGeocode(double latitude, double longitude) = 0;
};

// A keyless reverse-geocoding HTTP service that answers in the JSON form of the OpenStreetMap
// geocoder ("address" with "road", "house_number", "postcode", "city"/"town"/"village",
// "country"; "error" when there is no address). Positions leave the computer only to this
// service. At most one request a second goes out; further look-ups wait their turn.
class HttpReverseGeocoder : public QObject, public ReverseGeocoder {
  Q_OBJECT

public:
  HttpReverseGeocoder(QUrl endpoint, QNetworkAccessManager &network, QObject *parent = nullptr);

  QCoro::Task<ReverseGeocodeAnswer> reverseGeocode(double latitude, double longitude) override;

  void setMinimumInterval(std::chrono::milliseconds interval) { m_interval = interval; }
  void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
  const QUrl &endpoint() const { return m_endpoint; }

private:
  QUrl m_endpoint;
  QNetworkAccessManager &m_network;
  std::chrono::milliseconds m_interval{1000};
  std::chrono::milliseconds m_timeout{15000};
  std::chrono::steady_clock::time_point m_nextSlot{};
};

// The built-in service address (the build option TELMOKAR_GEOCODER_URL); the environment
// variable TELMOKAR_GEOCODER_URL, when set, replaces it for this run (the demo points it at
// the fake service).
QUrl reverseGeocoderEndpoint();

// The program's one resolver, over the shared network access, created on first use.
ReverseGeocoder &sharedReverseGeocoder();

// The placemarks of a service answer; none for an answer without an address; nullopt for a
// body that is no such answer.
std::optional<QList<Placemark>> decodeReverseGeocodeAnswer(const QByteArray &body);

} // namespace platform
