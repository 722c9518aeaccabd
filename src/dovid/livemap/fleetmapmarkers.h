#pragma once

#include "designkit/hoverbutton.h"
#include "dovid/livetripdata/livetriprecords.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QString>
#include <optional>

// The drawn content of the live map's annotations and the rows of its list popover.

// One vehicle: the pin with its decorations (pulse, stale ring, selection halo) and, when
// labelled, its label shifted by `labelOffset`. `pulsePhase` runs from 0 to 1 over one pulse;
// none draws no pulse (reduced motion, or not live).
struct FleetMapMarker {
  LiveTrip trip;
  bool isSelected = false;
  std::optional<double> heading;
  bool showsLabel = false;
  QPointF labelOffset;
  std::optional<double> pulsePhase;
  // While the selection changes: how far this marker has grown into its selected look (0 … 1).
  // None: as `isSelected` says.
  std::optional<double> selectionProgress;

  void paint(QPainter &painter) const;
};

// A cluster: "<n> Fahrzeuge" on a navy capsule.
void paintFleetMapClusterMarker(QPainter &painter, qsizetype count);
// The badge of further vehicles near the selected one, its leading edge at x = 0.
void paintFleetMapNearbyBadge(QPainter &painter, qsizetype count);

// A row of the list popover: status dot, plate chip, driver and vehicle, speed.
class FleetClusterListRow : public HoverButton {
  Q_OBJECT

public:
  FleetClusterListRow(QColor statusColor, QString plate, std::optional<QString> driver,
                      QString vehicle, std::optional<QString> speed, QString help,
                      QWidget *parent = nullptr);

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QColor m_statusColor;
  QString m_plate;
  std::optional<QString> m_driver;
  QString m_vehicle;
  std::optional<QString> m_speed;
};
