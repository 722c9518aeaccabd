/*
 * Turns Qt's positioning callbacks into the three signals of PositioningService, either from the
 * default source or from one fixed coordinate. Permission is tracked locally: a request grants it
 * on the next event loop pass, and an access error at a fix withdraws it. The fixed service also
 * answers through the event loop, so in both a caller gets its reply after its own call has
 * returned.
 */
#include "dovid/trips/triplocationproviderpositioning.h"

#include <QGeoPositionInfoSource>
#include <QTimer>

namespace {
constexpr int kFixTimeoutMilliseconds = 30000;
}

SystemPositioningService::SystemPositioningService(QObject *parent)
    : PositioningService(parent), m_source(QGeoPositionInfoSource::createDefaultSource(this)) {
  if (!m_source) return;
  m_source->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
  connect(m_source, &QGeoPositionInfoSource::positionUpdated, this,
          [this](const QGeoPositionInfo &info) {
            // An invalid fix is still answered, with an empty list.
            Q_EMIT locationsReceived(info.isValid() ? QList<QGeoCoordinate>{info.coordinate()}
                                                    : QList<QGeoCoordinate>{});
          });
  connect(m_source, &QGeoPositionInfoSource::errorOccurred, this,
          [this](QGeoPositionInfoSource::Error error) {
            const bool denied = error == QGeoPositionInfoSource::AccessError;
            if (denied && m_authorization != LocationAuthorization::denied) {
              m_authorization = LocationAuthorization::denied;
              // The new status is announced before the failure, so a listener of locatingFailed
              // already reads denied.
              Q_EMIT authorizationChanged();
            }
            Q_EMIT locatingFailed(denied);
          });
}

void SystemPositioningService::requestWhenInUseAuthorization() {
  if (!m_source || m_authorization != LocationAuthorization::notDetermined) return;
  // Answered later, as a permission dialog would be.
  QTimer::singleShot(0, this, [this] {
    // Of two requests queued together only the first signals, and a refusal arriving in between
    // stays in force.
    if (m_authorization != LocationAuthorization::notDetermined) return;
    m_authorization = LocationAuthorization::authorizedWhenInUse;
    Q_EMIT authorizationChanged();
  });
}

void SystemPositioningService::requestLocation() {
  // A timeout comes back through errorOccurred as locatingFailed(false).
  if (m_source) m_source->requestUpdate(kFixTimeoutMilliseconds);
}

FixedPositioningService::FixedPositioningService(QGeoCoordinate coordinate, QObject *parent)
    : PositioningService(parent), m_coordinate(coordinate) {}

void FixedPositioningService::requestLocation() {
  QTimer::singleShot(0, this, [this] { Q_EMIT locationsReceived({m_coordinate}); });
}
