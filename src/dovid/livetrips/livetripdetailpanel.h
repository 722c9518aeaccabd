#pragma once

#include "dovid/livetripdata/livetriprecords.h"
#include "dovid/tripdata/trip.h"

#include <QDateTime>
#include <QWidget>
#include <optional>

class DesignText;
class QGridLayout;

// The facts of one trip under way: driver, start, running time, GPS state with place and
// age, speed, beacon and the logbook route. Missing data never hides a row.
class LiveTripDetailPanel : public QWidget {
  Q_OBJECT

public:
  LiveTripDetailPanel(const LiveTrip &trip, std::optional<Trip> logbookTrip,
                      std::optional<QString> placeName, const QDateTime &now,
                      QWidget *parent = nullptr);

  // Rebuilds the values for `now`; the page calls it once a second.
  void setNow(const QDateTime &now);
  // The value shown under a label ("Fahrer", "Dauer", …).
  QString value(const QString &label) const;

private:
  void addRow(const QString &label);
  void addDivider();

  LiveTrip m_trip;
  std::optional<Trip> m_logbookTrip;
  std::optional<QString> m_placeName;
  QGridLayout *m_grid;
  QHash<QString, DesignText *> m_values;
};
