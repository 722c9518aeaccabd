#pragma once

#include "designkit/listtable.h"
#include "dovid/tripdata/trip.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>
#include <optional>

class QVBoxLayout;
class TelmokarTextAction;

// One trip of the table: start, vehicle and driver, plate, route and purpose, kilometres,
// status with "Beenden" for a running trip, chevron. A click anywhere else opens the trip.
class TripOverviewRow : public ListTableRow {
  Q_OBJECT

public:
  explicit TripOverviewRow(const Trip &trip, QWidget *parent = nullptr);

  const Trip &trip() const { return m_trip; }
  TelmokarTextAction *finishAction() const { return m_finish; }

Q_SIGNALS:
  void openRequested(const Trip &trip);
  void finishRequested(const Trip &trip);

protected:
  void keyPressEvent(QKeyEvent *event) override;

private:
  Trip m_trip;
  TelmokarTextAction *m_finish = nullptr;
};

// What the list area shows.
struct TripListState {
  bool isLoading = false;
  std::optional<QString> errorMessage;
  qsizetype loadedCount = 0;
  QList<Trip> filtered;
};

// The lower part of the trips card: loading, failure, no trips, nothing found, or the table.
class TripListArea : public QWidget {
  Q_OBJECT

public:
  enum class Shown { loading, failure, noTrips, nothingFound, table };

  explicit TripListArea(QWidget *parent = nullptr);

  void setState(const TripListState &state);
  Shown shown() const { return m_shown; }
  QList<TripOverviewRow *> rows() const { return m_rows; }

Q_SIGNALS:
  void tripActivated(const Trip &trip);
  void finishRequested(const Trip &trip);

private:
  void clear();

  QVBoxLayout *m_column;
  Shown m_shown = Shown::loading;
  QList<TripOverviewRow *> m_rows;
  std::optional<QList<Trip>> m_shownTrips;
};
