#pragma once

#include "dovid/common/tripsummaries.h"
#include "dovid/livetripdata/livetriprecords.h"
#include "dovid/tripdata/trip.h"
#include "platform/serverdate.h"

#include <QWidget>
#include <functional>
#include <optional>

class DesignText;
class FleetControlPulseDot;
class FocusStepRow;
class QPushButton;
class QScrollArea;
class TelmokarLicensePlate;

// The close-up of the one vehicle under way: vehicle, plate and driver, whether its position
// is live, the steps from the start over the present position to the destination, running
// time, speed and beacon, today's trips of the vehicle, and buttons to the live page and to
// the vehicle. It keeps nothing but what it was last handed; the running time and the age
// are computed when the inputs arrive, so they advance with the polls.
class FleetVehicleFocusView : public QWidget {
  Q_OBJECT

public:
  FleetVehicleFocusView(const LiveTrip &trip, std::optional<Trip> detail,
                        std::optional<QString> placeName,
                        std::optional<FleetVehicleDayStats> dayStats,
                        std::function<void()> onOpenLivePage, std::function<void()> onOpenVehicle,
                        QWidget *parent = nullptr, const platform::DayClock &clock = {});

  // After every poll: redraws from new values.
  void setInputs(const LiveTrip &trip, std::optional<Trip> detail, std::optional<QString> placeName,
                 std::optional<FleetVehicleDayStats> dayStats);

  // The pieces as drawn, for those who check them.
  const FleetControlPulseDot *statusDot() const { return m_statusDot; }
  const DesignText *liveLabelText() const { return m_liveLabel; }
  QString positionText() const;
  const FocusStepRow *step(int index) const { return m_steps.value(index); }
  // The value and the value widget of a fact ("Dauer", "Tempo", "Beacon").
  const DesignText *factValue(const QString &title) const { return m_facts.value(title); }
  QString dayStatsText() const;
  const TelmokarLicensePlate *plate() const { return m_plate; }
  QScrollArea *scrollArea() const { return m_scroll; }
  QPushButton *livePageButton() const { return m_liveButton; }
  QPushButton *vehicleButton() const { return m_vehicleButton; }

private:
  QWidget *makeHeader();
  QWidget *makeSteps();
  QWidget *makeFacts();
  QWidget *makeDaySection();
  QWidget *makeActions();
  void apply(const LiveTrip &trip, const std::optional<Trip> &detail,
             const std::optional<QString> &placeName,
             const std::optional<FleetVehicleDayStats> &dayStats);

  std::function<void()> m_onOpenLivePage;
  std::function<void()> m_onOpenVehicle;
  platform::DayClock m_clock;

  QScrollArea *m_scroll = nullptr;
  DesignText *m_vehicleName = nullptr;
  TelmokarLicensePlate *m_plate = nullptr;
  DesignText *m_driver = nullptr;
  FleetControlPulseDot *m_statusDot = nullptr;
  DesignText *m_liveLabel = nullptr;
  DesignText *m_position = nullptr;
  QList<FocusStepRow *> m_steps;
  QHash<QString, DesignText *> m_facts;
  DesignText *m_dayStats = nullptr;
  QPushButton *m_liveButton = nullptr;
  QPushButton *m_vehicleButton = nullptr;
};
