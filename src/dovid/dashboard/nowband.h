#pragma once

#include "dovid/livemap/fleetdaytimeline.h"
#include "dovid/livetripdata/livetriprecords.h"

#include <QWidget>
#include <functional>
#include <optional>

class DotView;
class FleetControlPulseDot;
class FleetDayTimeline;
class QGridLayout;
class QLabel;
class QPushButton;

// The "JETZT" strip at the top of the dashboard: the live state of the fleet's open trips,
// today's trips on a time line and the readiness counts of its vehicles, which open the
// vehicles page. Wide, the three blocks stand in one row; when that does not fit, the time
// line goes below the other two.
class DashboardNowBand : public QWidget {
  Q_OBJECT

public:
  struct Inputs {
    QList<LiveTrip> trips;
    bool hasLoaded = false;
    std::optional<QString> liveErrorMessage;
    std::optional<QString> latestGPSText;
    std::optional<qint64> vehicleTotal;
    QList<FleetDayTrip> dayTrips;
    // Set while the trips are not known: the time line reads it.
    std::optional<QString> tripsUnknownText;
    // False while the vehicles or the reminders behind the readiness counts have not come (on
    // their way or failed): the counts read "–".
    bool vehiclesKnown = true;
    bool remindersKnown = true;
    std::optional<qint64> highlightedVehicleID;
    qsizetype overdueCount = 0;
    qsizetype dueSoonCount = 0;
    qsizetype okayCount = 0;
    bool operator==(const Inputs &) const = default;
  };

  explicit DashboardNowBand(std::function<void()> onOpenVehicles, QWidget *parent = nullptr);
  void setInputs(const Inputs &inputs);
  const Inputs &inputs() const { return m_inputs; }

  // "Live lädt", "Live nicht erreichbar", "3 unterwegs", "3 von 12 unterwegs".
  static QString liveCountText(const Inputs &inputs);
  // The line under it; " " while nothing has loaded.
  static QString liveDetailText(const Inputs &inputs);
  // The detail line warns (orange) of outdated positions or a failed refresh.
  static bool liveDetailWarns(const Inputs &inputs);
  static qsizetype liveStatusCount(const QList<LiveTrip> &trips, LiveTripStatus status);

  bool isCompact() const { return m_isCompact; }
  FleetDayTimeline *timeline() const { return m_timeline; }
  FleetControlPulseDot *pulseDot() const { return m_pulse; }
  QPushButton *vehiclesButton() const { return m_vehiclesButton; }

  // As narrow as the compact arrangement allows: the wide one gives way below its width.
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  struct DueCount {
    DotView *dot;
    QLabel *number;
  };
  void showInputs(const Inputs &inputs);
  // The blocks in one row, or the time line below the others.
  void arrange(bool compact);
  bool fitsWide(int width) const;

  std::function<void()> m_onOpenVehicles;
  Inputs m_inputs;
  bool m_isCompact = false;
  QGridLayout *m_grid;
  QWidget *m_status;
  FleetControlPulseDot *m_pulse;
  QLabel *m_count;
  QLabel *m_detail;
  QWidget *m_leadingDivider;
  FleetDayTimeline *m_timeline;
  QWidget *m_trailingDivider;
  QWidget *m_vehicles;
  QPushButton *m_vehiclesButton;
  QList<DueCount> m_dueCounts;
};
