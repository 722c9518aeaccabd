/*
 * Reports a coordinate through locationChanged, from Qt's default positioning source or from one
 * fixed value; listeners must be connected before start(), since the fixed source emits inside
 * that call.
 */
#include "dovid/mainwindow/locationsource.h"

#include <QGeoPositionInfoSource>

SystemLocationSource::SystemLocationSource(QObject *parent) : WeatherLocationSource(parent) {}

void SystemLocationSource::start() {
  if (m_source) return;
  m_source = QGeoPositionInfoSource::createDefaultSource(this);
  if (!m_source) return; // no positioning on this machine: no weather
  connect(m_source, &QGeoPositionInfoSource::positionUpdated, this,
          [this](const QGeoPositionInfo &info) {
            const QGeoCoordinate coordinate = info.coordinate();
            // m_last begins invalid, so the first valid fix passes; after that, an update with the
            // same coordinate is dropped.
            if (!info.isValid() || !coordinate.isValid() || coordinate == m_last) return;
            m_last = coordinate;
            Q_EMIT locationChanged(coordinate);
          });
  m_source->startUpdates();
}

FixedLocationSource::FixedLocationSource(QGeoCoordinate coordinate, QObject *parent)
    : WeatherLocationSource(parent), m_coordinate(coordinate) {}

void FixedLocationSource::start() {
  if (m_coordinate.isValid()) Q_EMIT locationChanged(m_coordinate);
}
