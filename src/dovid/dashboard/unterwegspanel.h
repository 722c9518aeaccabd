#pragma once

#include "dovid/common/tripsummaries.h"
#include "dovid/livetripdata/livetriprecords.h"
#include "dovid/tripdata/trip.h"
#include "platform/serverdate.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class FleetRosterRow;
class FleetVehicleFocusView;
class LiveTripStore;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// "UNTERWEGS": the vehicles on an open trip right now. One trip gets the large focus card,
// two or more a roster, the most outdated position first, whose rows select a trip for the
// situation map. Before the first answer it shows progress or the failure. It follows the live
// trip store itself; the rest it takes as values from the page.
class DashboardUnterwegsPanel : public QWidget {
  Q_OBJECT

public:
  struct Inputs {
    QHash<qint64, Trip> tripDetails;   // running trips of the window's trip store, by trip id
    QHash<qint64, QString> placeNames; // by trip id
    QHash<qint64, FleetVehicleDayStats> vehicleDayStats; // by vehicle id
  };

  DashboardUnterwegsPanel(LiveTripStore &store, std::function<void()> onOpenLivePage,
                          std::function<void(qint64 vehicleID)> onOpenVehicle,
                          const platform::DayClock &clock = {}, QWidget *parent = nullptr);
  ~DashboardUnterwegsPanel() override;

  void setInputs(Inputs inputs);

  // Outdated positions first, then live, waiting and unknown; equal ranks keep their order.
  static QList<LiveTrip> rosterOrder(const QList<LiveTrip> &trips);

  enum class Content { loading, unreachable, focus, roster };
  Content content() const { return m_content; }
  QList<FleetRosterRow *> rosterRows() const { return m_rows; }
  FleetVehicleFocusView *focusView() const { return m_focus; }
  QScrollArea *rosterScrollArea() const { return m_rosterScroll; }
  // The count in the header, while shown.
  std::optional<QString> countText() const;
  bool showsLiveLink() const;
  // "Live-Daten konnten nicht aktualisiert werden.", while shown.
  QLabel *refreshWarning() const { return m_warning; }

private:
  void sync();
  void showContent(Content content);
  void syncRoster(const QList<LiveTrip> &trips);
  void rowClicked(qint64 tripID);
  std::optional<Trip> detail(qint64 tripID) const;
  std::optional<QString> placeName(qint64 tripID) const;

  LiveTripStore &m_store;
  QPointer<LiveTripStore> m_storeGuard;
  std::function<void()> m_onOpenLivePage;
  std::function<void(qint64)> m_onOpenVehicle;
  platform::DayClock m_clock;
  Inputs m_inputs;
  Content m_content = Content::loading;
  bool m_built = false;

  QLabel *m_count;
  QWidget *m_liveLink;
  QVBoxLayout *m_body;
  QWidget *m_contentWidget = nullptr;
  FleetVehicleFocusView *m_focus = nullptr;
  QScrollArea *m_rosterScroll = nullptr;
  QVBoxLayout *m_rosterLayout = nullptr;
  QList<FleetRosterRow *> m_rows;
  QLabel *m_unreachable = nullptr;
  QLabel *m_warning;
};
