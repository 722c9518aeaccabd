#pragma once

#include "designkit/hoverbutton.h"
#include "dovid/common/tripsummaries.h"
#include "dovid/livetripdata/livetriprecords.h"

#include <QAbstractButton>
#include <QDateTime>
#include <functional>
#include <optional>

class DesignText;
class DotView;

// One vehicle under way in the list of the live page: plate, vehicle, driver, the live state
// with place and age, and the running time. Clicking it picks the trip.
class LiveActiveTripRow : public HoverButton {
  Q_OBJECT

public:
  LiveActiveTripRow(const LiveTrip &trip, std::optional<QString> placeName, bool isSelected,
                    std::function<void()> action, const QDateTime &now, QWidget *parent = nullptr);

  const LiveTrip &trip() const { return m_trip; }
  bool isSelected() const { return m_selected; }
  QString detailText() const;
  // The running time, empty when the start does not parse.
  QString durationText() const;
  // Redraws the running time for `now`; the page calls it once a second.
  void setNow(const QDateTime &now);

protected:
  void paintEvent(QPaintEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  void describe();

  LiveTrip m_trip;
  bool m_selected;
  DesignText *m_detail;
  DesignText *m_duration = nullptr;
};

// One trip that ended today; clicking it opens the trip in the logbook.
class LiveFinishedTripRow : public HoverButton {
  Q_OBJECT

public:
  LiveFinishedTripRow(const FleetFinishedTrip &trip, bool showsDivider,
                      std::function<void()> action, QWidget *parent = nullptr);

  bool showsDivider() const { return m_showsDivider; }
  QString timeText() const;
  QString distanceText() const;

protected:
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  FleetFinishedTrip m_trip;
  bool m_showsDivider;
  QWidget *m_chevron;
};
