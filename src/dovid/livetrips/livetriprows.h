#pragma once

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
class LiveActiveTripRow : public QAbstractButton {
  Q_OBJECT

public:
  LiveActiveTripRow(const LiveTrip &trip, std::optional<QString> placeName, bool isSelected,
                    std::function<void()> action, const QDateTime &now, QWidget *parent = nullptr);

  const LiveTrip &trip() const { return m_trip; }
  bool isSelected() const { return m_selected; }
  bool isHovering() const { return m_hovering; }
  QString detailText() const;
  // The running time, empty when the start does not parse.
  QString durationText() const;
  // Redraws the running time for `now`; the page calls it once a second.
  void setNow(const QDateTime &now);

protected:
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  void describe();

  LiveTrip m_trip;
  bool m_selected;
  bool m_hovering = false;
  DesignText *m_detail;
  DesignText *m_duration = nullptr;
};

// One trip that ended today; clicking it opens the trip in the logbook.
class LiveFinishedTripRow : public QAbstractButton {
  Q_OBJECT

public:
  LiveFinishedTripRow(const FleetFinishedTrip &trip, bool showsDivider,
                      std::function<void()> action, QWidget *parent = nullptr);

  bool showsDivider() const { return m_showsDivider; }
  bool isHovering() const { return m_hovering; }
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
  bool m_hovering = false;
  QWidget *m_chevron;
};
