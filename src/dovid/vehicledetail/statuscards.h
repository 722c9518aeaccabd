#pragma once

#include "dovid/vehicledata/vehicle.h"
#include "dovid/vehicledetail/detailformat.h"
#include "platform/serverdate.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class QTimer;

// One block of the overview's "STATUS" card: the HU/TÜV inspection or the leasing contract.
struct StatusCardModel {
  QString title; // "HU / TÜV" or "Leasing", shown in capitals
  DetailFormat::DetailTint tint = DetailFormat::DetailTint::secondary;
  QString headline;
  std::optional<double> progress; // may exceed 1
  std::optional<QString> message; // why there is no progress
  std::optional<QString> caption; // after the percentage
  QList<QString> details;

  // "57 % · Prüfintervall"; empty without a progress.
  QString progressCaption() const;
  // The detail lines without the pieces that repeat the headline; empty lines dropped.
  QList<QString> shownDetails() const;
};

// The HU/TÜV card, and the leasing card for a leased vehicle or one with leasing data.
QList<StatusCardModel> overviewStatusCards(const Vehicle &vehicle,
                                           const platform::DayClock &clock = {});

// The content of "STATUS": the blocks side by side when they fit, else one below the other.
class StatusBlocksView : public QWidget {
  Q_OBJECT

public:
  explicit StatusBlocksView(const QList<StatusCardModel> &cards, QWidget *parent = nullptr);
  bool showsColumns() const;

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  void choose(int width);
  QWidget *m_columns;
  QWidget *m_stack;
  int m_columnsWidth = 0;
};

// The "STATUS" card of the overview, drawn afresh every minute so day counts follow the date.
class OverviewStatusCard : public QWidget {
  Q_OBJECT

public:
  explicit OverviewStatusCard(const Vehicle &vehicle, platform::DayClock clock = {},
                              QWidget *parent = nullptr);
  void setVehicle(const Vehicle &vehicle);
  const QTimer *redrawTimer() const { return m_timer; }
  StatusBlocksView *blocks() const { return m_blocks; }

private:
  void redraw();

  Vehicle m_vehicle;
  platform::DayClock m_clock;
  QTimer *m_timer;
  QWidget *m_body;
  StatusBlocksView *m_blocks = nullptr;
};
