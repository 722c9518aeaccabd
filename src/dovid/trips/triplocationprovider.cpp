/*
 * Finds the computer's position on request and resolves it to a place name and a one-line address.
 * requestCurrentLocation checks the location services and the permission, then asks either for the
 * permission or for a position. The answers arrive later in authorizationChanged,
 * locationsReceived and locatingFailed; a received position goes on through reverseGeocode to
 * applyPlacemarks. m_locationRequested carries a request across the permission prompt.
 */
#include "dovid/trips/triplocationprovider.h"

#include "platform/usertext.h"

#include <QRegularExpression>

namespace {

const QString kServicesOff =
    QStringLiteral("Die Ortungsdienste sind auf diesem Computer deaktiviert.");
const QString kRestricted =
    QStringLiteral("Der Standortzugriff ist auf diesem Computer eingeschränkt.");
const QString kDenied = QStringLiteral("Der Standortzugriff wurde abgelehnt.");
const QString kUndeterminable = QStringLiteral("Der Standortstatus konnte nicht bestimmt werden.");
const QString kNoPosition = QStringLiteral("Der aktuelle Standort konnte nicht bestimmt werden.");
const QString kNotAllowed = QStringLiteral("Der Standortzugriff ist nicht erlaubt.");
const QString kGeocodingFailed = QStringLiteral("Die Adresse konnte nicht ermittelt werden.");
// Used when a placemark came back but held no usable address; kNoPlacemark below is for an answer
// without any placemark.
const QString kNoAddress =
    QStringLiteral("Der Standort wurde gefunden, aber nicht als Adresse aufgelöst.");
const QString kNoPlacemark = QStringLiteral("Für den Standort wurde keine Adresse gefunden.");

bool isAuthorized(LocationAuthorization status) {
  return status == LocationAuthorization::authorizedAlways ||
         status == LocationAuthorization::authorizedWhenInUse;
}

} // namespace

// The positioning service must not be null, since its authorization is read at once, and it
// becomes a child of the provider, which deletes it.
TripLocationProvider::TripLocationProvider(PositioningService *positioning,
                                           platform::ReverseGeocoder &geocoder, QObject *parent)
    : QObject(parent), m_positioning(positioning), m_geocoder(geocoder),
      m_authorizationStatus(positioning->authorization()) {
  m_positioning->setParent(this);
  // Queued, so the handlers run from the event loop even when the service emits during a call made
  // here. requestCurrentLocation thus finishes its own state changes before an answer is handled.
  connect(m_positioning, &PositioningService::authorizationChanged, this,
          &TripLocationProvider::authorizationChanged, Qt::QueuedConnection);
  connect(m_positioning, &PositioningService::locationsReceived, this,
          &TripLocationProvider::locationsReceived, Qt::QueuedConnection);
  connect(m_positioning, &PositioningService::locatingFailed, this,
          &TripLocationProvider::locatingFailed, Qt::QueuedConnection);
}

void TripLocationProvider::requestCurrentLocation() {
  setError(std::nullopt);
  if (!m_positioning->servicesEnabled()) {
    setLocating(false);
    setError(kServicesOff);
    return;
  }
  m_authorizationStatus = m_positioning->authorization();
  switch (m_authorizationStatus) {
  case LocationAuthorization::notDetermined:
    // Remembers that a position is wanted once the user has decided; authorizationChanged picks it
    // up.
    m_locationRequested = true;
    setLocating(true);
    m_positioning->requestWhenInUseAuthorization();
    break;
  case LocationAuthorization::restricted:
    setLocating(false);
    setError(kRestricted);
    break;
  case LocationAuthorization::denied:
    setLocating(false);
    setError(kDenied);
    break;
  case LocationAuthorization::authorizedAlways:
  case LocationAuthorization::authorizedWhenInUse:
    // The position is requested directly, so a later permission change must not start a second
    // request.
    m_locationRequested = false;
    setLocating(true);
    setError(std::nullopt);
    m_positioning->requestLocation();
    break;
  case LocationAuthorization::undeterminable:
    setLocating(false);
    setError(kUndeterminable);
    break;
  }
  Q_EMIT changed();
}

void TripLocationProvider::authorizationChanged() {
  m_authorizationStatus = m_positioning->authorization();
  switch (m_authorizationStatus) {
  // No decision yet: a waiting request stays pending.
  case LocationAuthorization::notDetermined:
    break;
  case LocationAuthorization::restricted:
  case LocationAuthorization::denied:
    m_locationRequested = false;
    setLocating(false);
    setError(m_authorizationStatus == LocationAuthorization::restricted ? kRestricted : kDenied);
    break;
  case LocationAuthorization::authorizedAlways:
  case LocationAuthorization::authorizedWhenInUse:
    // A grant that no request waits for updates the status but starts no locating.
    if (!m_locationRequested) break;
    m_locationRequested = false;
    setLocating(true);
    setError(std::nullopt);
    m_positioning->requestLocation();
    break;
  case LocationAuthorization::undeterminable:
    m_locationRequested = false;
    setLocating(false);
    break;
  }
  Q_EMIT changed();
}

void TripLocationProvider::locationsReceived(const QList<QGeoCoordinate> &positions) {
  if (positions.isEmpty()) {
    setLocating(false);
    setError(kNoPosition);
    Q_EMIT changed();
    return;
  }
  // Of several positions the last one counts. Locating stays on here, because the address is still
  // to come; applyPlacemarks switches it off.
  m_currentLocation = positions.last();
  Q_EMIT currentLocationChanged(positions.last());
  Q_EMIT changed();
  reverseGeocode(positions.last());
}

void TripLocationProvider::locatingFailed(bool accessDenied) {
  setLocating(false);
  setError(accessDenied ? kNotAllowed : kNoPosition);
  Q_EMIT changed();
}

// Takes the coordinate by value, since a reference could dangle once the coroutine is suspended.
// The provider may be destroyed during the wait, so self is tested before any member is touched.
// If a second position arrives before the first answer, the first ticket is no longer the newest
// and its answer is dropped; locating then ends with the second.
QCoro::Task<> TripLocationProvider::reverseGeocode(QGeoCoordinate coordinate) {
  QPointer<TripLocationProvider> self(this);
  const LoadTickets::Ticket ticket = m_geocodings.draw();
  const platform::ReverseGeocodeAnswer answer =
      co_await m_geocoder.reverseGeocode(coordinate.latitude(), coordinate.longitude());
  // A look-up that a newer one replaced is cancelled: its answer changes nothing.
  if (!self || !m_geocodings.isNewest(ticket)) co_return;
  applyPlacemarks(answer);
}

void TripLocationProvider::applyPlacemarks(const platform::ReverseGeocodeAnswer &answer) {
  setLocating(false);
  if (answer.failed) {
    setError(kGeocodingFailed);
  } else if (answer.placemarks.isEmpty()) {
    setError(kNoPlacemark);
  } else {
    const platform::Placemark &placemark = answer.placemarks.first();
    // The country stands in when there is no locality.
    const std::optional<QString> name = placemark.locality ? placemark.locality : placemark.country;
    const std::optional<QString> placeName =
        name ? std::optional<QString>(name->trimmed()) : std::nullopt;
    // Signals only a real change, so finding the same place again stays silent.
    if (placeName != m_resolvedPlaceName) {
      m_resolvedPlaceName = placeName;
      Q_EMIT resolvedPlaceNameChanged();
    }
    const QString address = formattedAddress(placemark).value_or(QString()).trimmed();
    if (!address.isEmpty()) {
      setError(std::nullopt);
      m_resolvedAddress = address;
    } else {
      setError(kNoAddress);
    }
  }
  Q_EMIT changed();
}

// Joins the mailing lines into one: "Hauptstr. 1\n", a blank line and "20095 Hamburg" become
// "Hauptstr. 1, 20095 Hamburg". Returns nothing when no text is left.
std::optional<QString>
TripLocationProvider::formattedAddress(const platform::Placemark &placemark) {
  if (!placemark.postalAddress) return std::nullopt;
  // Matches one break character at a time, so "\r\n" splits twice; SkipEmptyParts drops the empty
  // piece between.
  static const QRegularExpression lineBreaks(
      QStringLiteral("[\\n\\x{000B}\\x{000C}\\r\\x{0085}\\x{2028}\\x{2029}]"));
  QStringList lines;
  for (const QString &line : placemark.postalAddress->mailingLines()) {
    for (const QString &piece : line.split(lineBreaks, Qt::SkipEmptyParts)) {
      // Only blanks and tabs are trimmed here, as the address lines are written.
      const QString trimmed = platform::trimmedSpacesAndTabs(piece);
      if (!trimmed.isEmpty()) lines.append(trimmed);
    }
  }
  if (lines.isEmpty()) return std::nullopt;
  return lines.join(QStringLiteral(", "));
}

void TripLocationProvider::setLocating(bool locating) {
  m_isLocating = locating;
}

// Stores without signalling, like setLocating, so a handler can set both and announce them with
// one changed().
void TripLocationProvider::setError(std::optional<QString> message) {
  m_errorMessage = std::move(message);
}

// TELMOKAR_FIXED_LOCATION replaces the system's positioning when it holds a valid
// "latitude,longitude" pair with decimal points, such as "52.5,13.4". Unset, it splits into one
// part; "52,5,13,4" gives four, and "95,10" is outside the latitude range. All three fall back to
// the system service.
TripLocationProvider *makeWindowLocationProvider(QObject *parent) {
  PositioningService *positioning = nullptr;
  const QStringList fixed = qEnvironmentVariable("TELMOKAR_FIXED_LOCATION").split(QLatin1Char(','));
  if (fixed.size() == 2) {
    bool latitudeOk = false;
    bool longitudeOk = false;
    const QGeoCoordinate coordinate(fixed.at(0).trimmed().toDouble(&latitudeOk),
                                    fixed.at(1).trimmed().toDouble(&longitudeOk));
    if (latitudeOk && longitudeOk && coordinate.isValid())
      positioning = new FixedPositioningService(coordinate);
  }
  if (!positioning) positioning = new SystemPositioningService;
  return new TripLocationProvider(positioning, platform::sharedReverseGeocoder(), parent);
}
