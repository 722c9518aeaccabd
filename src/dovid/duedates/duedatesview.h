#pragma once

#include "designkit/buttons.h"
#include "designkit/fleetheadercontrols.h"
#include "dovid/common/vehicledetaildestination.h"
#include "dovid/duedates/duedatesmodel.h"
#include "platform/serverdate.h"

#include <QAbstractButton>
#include <QHash>
#include <QWidget>
#include <functional>
#include <optional>

class DesignText;
class QVBoxLayout;
class ReminderStore;
class TelmokarHeader;
class TelmokarHeaderBellButton;
class VehicleStore;

// A table cell that opens something: hover highlight reaching `horizontalOutset` beyond the
// cell, a tooltip, and a click. The page decides which cell counts as hovered.
class DueClickArea : public QAbstractButton {
  Q_OBJECT

public:
  DueClickArea(QWidget *content, const QString &help, std::function<void(bool)> onHover,
               std::function<void()> action, QWidget *parent = nullptr);

  void setHovered(bool hovered);
  bool isHovered() const { return m_hovered; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  std::function<void(bool)> m_onHover;
  bool m_hovered = false;
};

// One filter chip: label and count.
class DueFilterChip : public TelmokarFilterChip {
  Q_OBJECT

public:
  explicit DueFilterChip(DueDatesFilter filter, QWidget *parent = nullptr);

  DueDatesFilter filter() const { return m_filter; }

private:
  DueDatesFilter m_filter;
};

// The page's own header, for when it is given no header controls: logo, title, bell and a
// status line without a connection state.
class DueDatesHeader : public QWidget {
  Q_OBJECT

public:
  DueDatesHeader(ReminderStore &reminders, std::optional<bool> isSystemConnected,
                 QWidget *parent = nullptr);

  TelmokarHeaderBellButton *bell() const { return m_bell; }
  QString stateText() const;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void update();

  ReminderStore &m_reminders;
  std::optional<bool> m_connected;
  TelmokarHeaderBellButton *m_bell;
};

// The "Fälligkeiten" page: every vehicle that needs attention for service, HU/TÜV or leasing,
// one row per vehicle, the most urgent first. It owns no data: everything is derived from the
// window's vehicle store on every change.
class DueDatesView : public QWidget {
  Q_OBJECT

public:
  using ShowVehicleTab = std::function<void(qint64, VehicleDetailDestination)>;

  DueDatesView(VehicleStore &store, std::optional<FleetHeaderControls> headerControls,
               ReminderStore &reminders, ShowVehicleTab onShowVehicleTab,
               const platform::DayClock &clock = {}, QWidget *parent = nullptr);

  DueDatesFilter selectedFilter() const { return m_filter; }
  std::optional<QString> hoveredClickArea() const { return m_hoveredClickArea; }
  QList<DueFilterChip *> chips() const { return m_chips; }
  TelmokarHeader *header() const { return m_header; }
  DueDatesHeader *ownHeader() const { return m_ownHeader; }
  // The cells of the table by click-area key.
  const QHash<QString, DueClickArea *> &clickAreas() const { return m_clickAreas; }
  QString vehicleCountText() const;
  // What the card shows: "loading", "error", "table" or "empty".
  QString contentState() const { return m_contentState; }
  QString emptyTitleText() const;
  QList<VehicleDueRow> visibleRows() const;

  void selectChip(DueDatesFilter filter); // what a chip click does
  void setSearchText(const QString &text);
  void reload();
  void setHover(const QString &key, bool entered);

protected:
  void showEvent(QShowEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  QList<DueIndicator> allIndicators() const;
  void render();
  void renderChips(const QList<VehicleDueRow> &rows);
  QWidget *makeTable(const QList<VehicleDueRow> &rows);
  QWidget *makeRow(const VehicleDueRow &row);
  DueClickArea *makeCell(QWidget *content, const QString &key, const QString &help,
                         std::function<void()> action);

  VehicleStore &m_store;
  std::optional<FleetHeaderControls> m_controls;
  ShowVehicleTab m_onShowVehicleTab;
  platform::DayClock m_clock;
  DueDatesFilter m_filter = DueDatesFilter::all;
  std::optional<QString> m_hoveredClickArea;
  QString m_searchText;
  QString m_contentState;

  TelmokarHeader *m_header = nullptr;
  DueDatesHeader *m_ownHeader = nullptr;
  QList<DueFilterChip *> m_chips;
  DesignText *m_countText = nullptr;
  QVBoxLayout *m_contentColumn = nullptr;
  QWidget *m_content = nullptr;
  QHash<QString, DueClickArea *> m_clickAreas;
  // The rows the table was last built from: an unchanged table is kept, so that its photos
  // are not loaded again at every change of the store's loading flag.
  std::optional<QList<VehicleDueRow>> m_builtRows;
};
