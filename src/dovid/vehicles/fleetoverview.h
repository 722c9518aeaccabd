#pragma once

#include "dovid/vehicles/fleetrules.h"

#include <QAbstractButton>
#include <QWidget>
#include <functional>

class DesignText;
class FleetTableList;
class FleetTableModel;
class QStackedLayout;
class TelmokarEmptyState;
class VehicleStore;

// One due chip above the fleet table: its title and its count.
class FleetFilterChipButton : public QAbstractButton {
  Q_OBJECT

public:
  FleetFilterChipButton(FleetChip chip, std::function<void(FleetChip)> onClick,
                        QWidget *parent = nullptr);

  FleetChip chip() const { return m_chip; }
  void setCount(int count);
  int count() const { return m_count; }
  void setSelected(bool selected);
  bool isSelected() const { return m_selected; }
  bool isHovering() const { return m_hovering; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  void syncName();

  FleetChip m_chip;
  int m_count = 0;
  bool m_selected = false;
  bool m_hovering = false;
};

// The card "FUHRPARK": the chips, a rule and the table, or the loading, error or empty state.
class FleetOverviewCard : public QWidget {
  Q_OBJECT

public:
  enum class Content { loading, unreachable, table, empty };

  FleetOverviewCard(VehicleStore &store, FleetTableModel &model,
                    std::function<void(FleetChip)> onChip,
                    std::function<void(qint64)> onChooseVehicle, QWidget *parent = nullptr);

  void setChipCounts(const FleetChipCounts &counts);
  // Follows the store and the model: content case, count text and selected chip.
  void sync();

  Content content() const { return m_content; }
  QString countText() const;
  QList<FleetFilterChipButton *> chips() const { return m_chips; }
  FleetTableList *table() const { return m_table; }
  QString errorText() const;

private:
  VehicleStore &m_store;
  FleetTableModel &m_model;
  QList<FleetFilterChipButton *> m_chips;
  DesignText *m_count;
  QStackedLayout *m_states;
  QWidget *m_loading;
  TelmokarEmptyState *m_unreachable = nullptr;
  QWidget *m_unreachableHost;
  QWidget *m_empty;
  QWidget *m_tableHost;
  FleetTableList *m_table;
  Content m_content = Content::table;
  QString m_errorText;
};
