#pragma once

#include "designkit/hoverbutton.h"
#include "dovid/livetripdata/livetriprecords.h"
#include "dovid/tripdata/trip.h"

#include <QAbstractButton>
#include <QWidget>
#include <optional>

class DriverPhotoStore;
class FleetControlPulseDot;
class QLabel;
class QVBoxLayout;

// The one-line live state of a trip: a dot (pulsing while live) and "Live · <place> · <age>",
// "Positionsdaten veraltet …", "Warte auf Positionsdaten" or the raw status.
class FleetTripStatusLine : public QWidget {
  Q_OBJECT

public:
  FleetTripStatusLine(const LiveTrip &trip, std::optional<QString> placeName,
                      QWidget *parent = nullptr);
  void setTrip(const LiveTrip &trip, std::optional<QString> placeName);
  QString text() const;
  bool pulses() const;

private:
  FleetControlPulseDot *m_dot;
  QLabel *m_text;
};

// One open trip beside the live map: the driver's avatar, the vehicle, plate and driver, the
// trip's duration and its status line; the selected row unfolds start, destination, speed and
// beacon state. A click emits `clicked`; what selecting means is the page's business.
class FleetRosterRow : public HoverButton {
  Q_OBJECT

public:
  // `photos` null: the process-wide driver photos.
  FleetRosterRow(const LiveTrip &trip, std::optional<Trip> detail, bool isSelected,
                 bool showsSelectionRail, std::optional<QString> placeName,
                 QWidget *parent = nullptr, DriverPhotoStore *photos = nullptr);

  // After every poll (the duration is measured against now).
  void setTrip(const LiveTrip &trip, std::optional<Trip> detail, std::optional<QString> placeName);
  void setSelected(bool isSelected);
  bool isSelected() const { return m_isSelected; }
  qint64 tripID() const { return m_trip.tripID; }

  // The texts shown (tests and the accessible name read them).
  QString titleText() const;
  QString subtitleText() const;
  std::optional<QString> durationText() const;
  bool showsDetail() const;
  QStringList detailTexts() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // Names and places wrap: a narrower row grows taller.
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  void rebuild();
  void rebuildDetail();

  LiveTrip m_trip;
  std::optional<Trip> m_detail;
  bool m_isSelected;
  bool m_showsSelectionRail;
  std::optional<QString> m_placeName;

  QWidget *m_content;
  QLabel *m_title;
  QLabel *m_subtitle;
  QLabel *m_duration;
  FleetTripStatusLine *m_status;
  QWidget *m_detailBlock;
  QVBoxLayout *m_detailLayout;
};
