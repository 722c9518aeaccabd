#pragma once

#include "dovid/trips/triplocationproviderpositioning.h"
#include "platform/loadtickets.h"
#include "platform/reversegeocoder.h"

#include <QCoro/QCoroTask>
#include <QGeoCoordinate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

// Where this computer is and what the place is called: asks for permission when needed,
// takes one position fix per request, resolves it to a town and a one-line address in German,
// and publishes them with a busy flag, the permission status and a German problem text.
class TripLocationProvider : public QObject {
  Q_OBJECT

public:
  // Takes `positioning` as its child; the geocoder must outlive the provider.
  TripLocationProvider(PositioningService *positioning, platform::ReverseGeocoder &geocoder,
                       QObject *parent = nullptr);

  void requestCurrentLocation();

  bool isLocating() const { return m_isLocating; }
  LocationAuthorization authorizationStatus() const { return m_authorizationStatus; }
  const std::optional<QString> &resolvedAddress() const { return m_resolvedAddress; }
  const std::optional<QString> &resolvedPlaceName() const { return m_resolvedPlaceName; }
  const std::optional<QGeoCoordinate> &currentLocation() const { return m_currentLocation; }
  const std::optional<QString> &errorMessage() const { return m_errorMessage; }

  // One line from a placemark's postal address: its mailing lines trimmed and joined with
  // ", "; none without an address or when nothing is left.
  static std::optional<QString> formattedAddress(const platform::Placemark &placemark);

Q_SIGNALS:
  void currentLocationChanged(const QGeoCoordinate &coordinate);
  void resolvedPlaceNameChanged();
  // Any published value changed.
  void changed();

private:
  void authorizationChanged();
  void locationsReceived(const QList<QGeoCoordinate> &positions);
  void locatingFailed(bool accessDenied);
  QCoro::Task<> reverseGeocode(QGeoCoordinate coordinate);
  void applyPlacemarks(const platform::ReverseGeocodeAnswer &answer);

  void setLocating(bool locating);
  void setError(std::optional<QString> message);

  PositioningService *m_positioning;
  platform::ReverseGeocoder &m_geocoder;
  LoadTickets m_geocodings; // a newer look-up replaces the one before
  bool m_isLocating = false;
  LocationAuthorization m_authorizationStatus;
  std::optional<QString> m_resolvedAddress;
  std::optional<QString> m_resolvedPlaceName;
  std::optional<QGeoCoordinate> m_currentLocation;
  std::optional<QString> m_errorMessage;
  bool m_locationRequested = false;
};

// The window's provider: the system's positioning, or the coordinate of
// TELMOKAR_FIXED_LOCATION ("latitude,longitude") on machines without a positioning service;
// names through the program's reverse geocoder.
TripLocationProvider *makeWindowLocationProvider(QObject *parent);
