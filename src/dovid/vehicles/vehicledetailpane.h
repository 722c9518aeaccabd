#pragma once

#include "designkit/hoverbutton.h"
#include "dovid/vehicledata/vehicle.h"
#include "dovid/vehicles/fleetrules.h"
#include "dovid/vehicles/vehiclerecordsection.h"

#include <QWidget>
#include <functional>

class AuthenticatedVehicleImage;
class QVBoxLayout;

// The photo of a vehicle in a rounded frame; the placeholder symbol until a photo is known.
class VehiclePhotoFrame : public QWidget {
  Q_OBJECT

public:
  VehiclePhotoFrame(qint64 vehicleID, QSize size, QWidget *parent = nullptr);
  qint64 vehicleID() const { return m_vehicleID; }
  QSize sizeHint() const override { return m_size; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  qint64 m_vehicleID;
  QSize m_size;
};

// The facts grid: as many columns of 130 to 180 as fit, 20 apart, rows 12 apart.
class VehicleFactsGrid : public QWidget {
  Q_OBJECT

public:
  explicit VehicleFactsGrid(QWidget *parent = nullptr);
  void setFacts(const QList<VehicleDetailFact> &facts);
  const QList<VehicleDetailFact> &facts() const { return m_facts; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return QSize(130, 0); }

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  int columnsFor(int width) const;
  void place();

  QList<VehicleDetailFact> m_facts;
  QList<QWidget *> m_cells;
};

// The card "FAHRZEUG": photo and facts of the open vehicle.
class VehicleFactsCard : public QWidget {
  Q_OBJECT

public:
  explicit VehicleFactsCard(const Vehicle &vehicle, QWidget *parent = nullptr);
  void setVehicle(const Vehicle &vehicle);
  VehicleFactsGrid *grid() const { return m_grid; }

private:
  QVBoxLayout *m_photoHost;
  AuthenticatedVehicleImage *m_photo = nullptr;
  VehicleFactsGrid *m_grid;
};

// One tab of the open vehicle: plain pill, accent tint while selected.
class VehicleSectionTab : public HoverButton {
  Q_OBJECT

public:
  VehicleSectionTab(VehicleRecordSection section, QWidget *parent = nullptr);
  VehicleRecordSection section() const { return m_section; }
  void setSelected(bool selected);
  bool isSelected() const { return m_selected; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  VehicleRecordSection m_section;
  bool m_selected = false;
};

// The row of the eight tabs.
class VehicleSectionTabBar : public QWidget {
  Q_OBJECT

public:
  VehicleSectionTabBar(std::function<void(VehicleRecordSection)> onSelect,
                       QWidget *parent = nullptr);
  void setSelected(VehicleRecordSection section);
  QList<VehicleSectionTab *> tabs() const { return m_tabs; }

private:
  QList<VehicleSectionTab *> m_tabs;
};
