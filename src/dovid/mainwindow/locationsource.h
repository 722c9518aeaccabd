#pragma once

#include <QGeoCoordinate>
#include <QObject>
#include <memory>

class QGeoPositionInfoSource;

// Where the computer is, for the weather of the dashboard header. Emits `locationChanged` for
// each new fix; without a source or a fix it stays silent.
class WeatherLocationSource : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;
  virtual void start() = 0;

Q_SIGNALS:
  void locationChanged(const QGeoCoordinate &coordinate);
};

// The system's default positioning source (GeoClue on Linux), when there is one.
class SystemLocationSource : public WeatherLocationSource {
  Q_OBJECT

public:
  explicit SystemLocationSource(QObject *parent = nullptr);
  void start() override;

private:
  QGeoPositionInfoSource *m_source = nullptr;
  QGeoCoordinate m_last;
};

// A fixed coordinate, reported once when started (tests and screenshots).
class FixedLocationSource : public WeatherLocationSource {
  Q_OBJECT

public:
  FixedLocationSource(QGeoCoordinate coordinate, QObject *parent = nullptr);
  void start() override;

private:
  QGeoCoordinate m_coordinate;
};
