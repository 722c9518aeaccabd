#pragma once

#include "dovid/common/fleettrack.h"
#include "platform/reversegeocoder.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <optional>

// What the store reads of an open trip: its id and the last known position, if any.
struct FleetPlaceQuery {
  qint64 tripID = 0;
  std::optional<double> latitude;
  std::optional<double> longitude;
};

// Place names (the town, else the country) of the open trips by trip id, by reverse
// geocoding their last positions. A trip is looked up again only once its vehicle has moved
// at least 300 m from the position of its previous look-up, and never twice at once. Every
// look-up ends, with a name or as a failure by the geocoder's time-out, so no trip waits for
// good.
class FleetPlaceNameStore : public QObject {
  Q_OBJECT

public:
  static constexpr double kMinimumDistance = 300; // metres

  explicit FleetPlaceNameStore(platform::ReverseGeocoder &geocoder, QObject *parent = nullptr);

  // Called with the open trips whenever their list changes; never waits.
  void resolve(const QList<FleetPlaceQuery> &trips);

  const QHash<qint64, QString> &placeNames() const { return m_placeNames; }
  std::optional<QString> placeName(qint64 tripID) const;
  bool isPending(qint64 tripID) const { return m_pending.contains(tripID); }

Q_SIGNALS:
  void placeNamesChanged();

private:
  QCoro::Task<> lookUp(qint64 tripID, FleetCoordinate location);
  void applyGeocodeResult(qint64 tripID, FleetCoordinate location,
                          const platform::ReverseGeocodeAnswer &answer);

  platform::ReverseGeocoder &m_geocoder;
  QHash<qint64, QString> m_placeNames;
  QHash<qint64, FleetCoordinate> m_resolvedLocations;
  QSet<qint64> m_pending;
};
