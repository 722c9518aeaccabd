#pragma once

#include <QGeoCoordinate>
#include <QList>
#include <QObject>

class QGeoPositionInfoSource;

// The small layer between the location provider and the system's positioning: permission
// status, a single position fix, and failures. Tests hand in a fake.

enum class LocationAuthorization {
  notDetermined,
  restricted,
  denied,
  authorizedAlways,
  authorizedWhenInUse,
  undeterminable, // any other value a positioning service reports
};

class PositioningService : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;

  // Whether this computer has a positioning service switched on at all.
  virtual bool servicesEnabled() const = 0;
  virtual LocationAuthorization authorization() const = 0;
  // Asks for permission while the program is in use (never for permanent access).
  virtual void requestWhenInUseAuthorization() = 0;
  // Asks for one position fix; answered by `locationsReceived` or `locatingFailed`.
  virtual void requestLocation() = 0;

Q_SIGNALS:
  void authorizationChanged();
  void locationsReceived(const QList<QGeoCoordinate> &positions);
  void locatingFailed(bool accessDenied);
};

// The system's default positioning source through Qt Positioning (GeoClue on Linux). Without a
// source the services count as switched off. GeoClue asks no separate permission: asking for
// it grants it, and an access refusal at a fix turns the status into denied.
class SystemPositioningService : public PositioningService {
  Q_OBJECT

public:
  explicit SystemPositioningService(QObject *parent = nullptr);

  bool servicesEnabled() const override { return m_source != nullptr; }
  LocationAuthorization authorization() const override { return m_authorization; }
  void requestWhenInUseAuthorization() override;
  void requestLocation() override;

private:
  QGeoPositionInfoSource *m_source = nullptr;
  LocationAuthorization m_authorization = LocationAuthorization::notDetermined;
};

// A fixed position, for machines without a positioning service (TELMOKAR_FIXED_LOCATION).
class FixedPositioningService : public PositioningService {
  Q_OBJECT

public:
  explicit FixedPositioningService(QGeoCoordinate coordinate, QObject *parent = nullptr);

  bool servicesEnabled() const override { return true; }
  LocationAuthorization authorization() const override {
    return LocationAuthorization::authorizedWhenInUse;
  }
  void requestWhenInUseAuthorization() override {}
  void requestLocation() override;

private:
  QGeoCoordinate m_coordinate;
};
