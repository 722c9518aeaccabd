#pragma once

#include "designkit/buttons.h"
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
class FleetFilterChipButton : public TelmokarFilterChip {
  Q_OBJECT

public:
  FleetFilterChipButton(FleetChip chip, std::function<void(FleetChip)> onClick,
                        QWidget *parent = nullptr);

  FleetChip chip() const { return m_chip; }

private:
  FleetChip m_chip;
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
