/*
 * Turns coordinates into place names by asking an HTTP service and decoding its JSON answer. A
 * look-up books a time slot, sleeps until it comes, sends the request and passes the body to
 * decodeReverseGeocodeAnswer(): nullopt from there becomes a failed answer, while an empty list
 * stays a successful one. The next free slot is a plain member without a lock, so look-ups on one
 * object belong on one thread. The object may be destroyed while a look-up is suspended, so its
 * existence is checked after each wait.
 */
#include "platform/reversegeocoder.h"

#include "platform/httpexchange.h"
#include "platform/networkaccess.h"
#include "platform/resumption.h"
#include "platform/useragent.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QUrlQuery>
#include <algorithm>

namespace platform {
namespace {

// Only a JSON string counts; a missing key, a null or a number gives nullopt.
std::optional<QString> textMember(const QJsonObject &object, QLatin1String key) {
  const QJsonValue value = object.value(key);
  if (!value.isString()) return std::nullopt;
  return value.toString();
}

// The order of the keys is their priority: the first one holding a string wins.
std::optional<QString> firstText(const QJsonObject &object,
                                 std::initializer_list<QLatin1String> keys) {
  for (const QLatin1String key : keys)
    if (auto text = textMember(object, key)) return text;
  return std::nullopt;
}

} // namespace

QStringList PostalAddress::mailingLines() const {
  QStringList lines;
  const auto add = [&lines](const QString &line) {
    if (!line.trimmed().isEmpty()) lines.append(line.trimmed());
  };
  add(street);
  // With a postcode missing the join gives " Berlin", which add() trims; with both missing it
  // gives a single space, which add() drops.
  add(QStringList{postalCode.trimmed(), city.trimmed()}.join(QLatin1Char(' ')));
  add(country);
  return lines;
}

std::optional<QList<Placemark>> decodeReverseGeocodeAnswer(const QByteArray &body) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(body, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonObject root = document.object();
  // The service's "no address here" is a valid answer without placemarks, not a failure. It is
  // tested first because the check below would turn a body without "address" into nullopt.
  if (root.contains(QLatin1String("error"))) return QList<Placemark>{};
  const QJsonValue addressValue = root.value(QLatin1String("address"));
  if (!addressValue.isObject()) return std::nullopt;
  const QJsonObject address = addressValue.toObject();

  Placemark placemark;
  placemark.locality =
      firstText(address, {QLatin1String("city"), QLatin1String("town"), QLatin1String("village"),
                          QLatin1String("municipality"), QLatin1String("hamlet")});
  placemark.country = textMember(address, QLatin1String("country"));
  PostalAddress postal;
  const QString road = textMember(address, QLatin1String("road")).value_or(QString());
  const QString number = textMember(address, QLatin1String("house_number")).value_or(QString());
  // "Hauptstraße" and "5" give "Hauptstraße 5"; if one is missing, the other stands alone without
  // a stray space.
  postal.street = number.isEmpty() ? road : road.isEmpty() ? number : road + u' ' + number;
  postal.postalCode = textMember(address, QLatin1String("postcode")).value_or(QString());
  postal.city = placemark.locality.value_or(QString());
  postal.country = placemark.country.value_or(QString());
  // With all four parts empty, postalAddress stays unset, yet the placemark itself is still
  // returned.
  if (!postal.street.isEmpty() || !postal.postalCode.isEmpty() || !postal.city.isEmpty() ||
      !postal.country.isEmpty())
    placemark.postalAddress = postal;
  return QList<Placemark>{placemark};
}

HttpReverseGeocoder::HttpReverseGeocoder(QUrl endpoint, QNetworkAccessManager &network,
                                         QObject *parent)
    : QObject(parent), m_endpoint(std::move(endpoint)), m_network(network) {}

QCoro::Task<ReverseGeocodeAnswer> HttpReverseGeocoder::reverseGeocode(double latitude,
                                                                      double longitude) {
  // Turns null when the geocoder is destroyed during a co_await; after that no member may be
  // touched. The coordinates are taken by value and so live on in the coroutine.
  QPointer<HttpReverseGeocoder> self(this);
  const ReverseGeocodeAnswer failure{true, {}};
  // Comes before the booking, so a look-up without a usable endpoint uses up no slot.
  if (!m_endpoint.isValid() || m_endpoint.host().isEmpty()) co_return failure;

  // Each look-up takes the next free one-second slot, so a burst goes out one by one.
  const auto now = std::chrono::steady_clock::now();
  // Three look-ups at 0 ms with the default interval get the slots 0, 1000 and 2000 ms; one at
  // 5000 ms goes out at once, as idle time is not saved up.
  const auto slot = std::max(now, m_nextSlot);
  // Booked before the first suspension, so a look-up started during the wait sees this slot as
  // taken.
  m_nextSlot = slot + m_interval;
  if (slot > now) {
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(slot - now);
    co_await Sleep(wait);
    if (!self) co_return failure;
  }

  QUrl url = m_endpoint;
  // Starts from the endpoint's own query, so parameters already in the configured address are
  // kept.
  QUrlQuery query(url);
  query.addQueryItem(QStringLiteral("format"), QStringLiteral("jsonv2"));
  // Fixed notation with seven decimals avoids an exponent for values near zero: 52.52 is sent as
  // 52.5200000.
  query.addQueryItem(QStringLiteral("lat"), QString::number(latitude, 'f', 7));
  query.addQueryItem(QStringLiteral("lon"), QString::number(longitude, 'f', 7));
  query.addQueryItem(QStringLiteral("addressdetails"), QStringLiteral("1"));
  query.addQueryItem(QStringLiteral("accept-language"), QStringLiteral("de-DE,de"));
  url.setQuery(query);

  HttpRequest request;
  request.url = url;
  request.timeout = m_timeout;
  request.headers.append({QByteArrayLiteral("User-Agent"), applicationUserAgent()});
  request.headers.append({QByteArrayLiteral("Accept-Language"), QByteArrayLiteral("de-DE,de")});
  request.answerLimit = 1024 * 1024;
  // Positions are nobody's business: never kept in the disk cache, never answered from it.
  request.alwaysNetwork = true;
  request.storeInCache = false;
  const HttpResult result = co_await send(m_network, request, this);
  if (!self || !result.isSuccess()) co_return failure;
  auto placemarks = decodeReverseGeocodeAnswer(result.body);
  if (!placemarks) co_return failure;
  co_return ReverseGeocodeAnswer{false, *placemarks};
}

QUrl reverseGeocoderEndpoint() {
  QString address = QStringLiteral(TELMOKAR_GEOCODER_URL);
  // A variable that is set but empty also replaces the built-in address; the empty scheme then
  // gives an empty URL, and every look-up fails without touching the network.
  if (qEnvironmentVariableIsSet("TELMOKAR_GEOCODER_URL"))
    address = qEnvironmentVariable("TELMOKAR_GEOCODER_URL").trimmed();
  const QUrl url(address, QUrl::StrictMode);
  if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) return {};
  return url;
}

// The endpoint is read once, at the first call. The application object must exist by then to
// become the parent; it deletes the geocoder at its own end, after which the reference is no
// longer valid.
ReverseGeocoder &sharedReverseGeocoder() {
  static HttpReverseGeocoder *geocoder = new HttpReverseGeocoder(
      reverseGeocoderEndpoint(), sharedNetworkAccess(), QCoreApplication::instance());
  return *geocoder;
}

} // namespace platform
