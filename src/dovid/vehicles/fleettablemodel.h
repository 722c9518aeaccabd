#pragma once

#include "dovid/reminders/reminderstore.h"
#include "dovid/vehicledata/vehicle.h"
#include "dovid/vehicles/fleetrules.h"
#include "platform/serverdate.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// The fleet table: one row per vehicle that matches the search text and the selected chip, in
// the service's order. Everything a row shows and everything the search compares is worked
// out once when the vehicles arrive, so typing only walks the prepared keys.
class FleetTableModel : public QAbstractTableModel {
  Q_OBJECT

public:
  enum Column {
    vehicleColumn,
    mileageColumn,
    serviceColumn,
    inspectionColumn,
    leasingColumn,
    kColumnCount
  };
  enum Role {
    VehicleIDRole = Qt::UserRole + 1,
    PlateRole,  // the licence plate as stored (may be empty)
    StatusRole, // int(TelmokarStatus) of a status cell
  };
  using NoteProvider = std::function<std::optional<QString>(const Vehicle &)>;

  explicit FleetTableModel(QObject *parent = nullptr);

  void setVehicles(const QList<Vehicle> &vehicles);
  void setReminderPreviews(const QList<VehicleReminderPreview> &previews);
  void setSearchText(const QString &text);
  void setChip(FleetChip chip);
  // The plan note of the service column; none until the plan notes are known.
  void setNoteProvider(NoteProvider provider);
  void setClock(platform::DayClock clock);
  // Works the row texts out again (the day changed, a plan note arrived).
  void refreshTexts();

  FleetChip chip() const { return m_chip; }
  QString searchText() const { return m_searchText; }
  int totalCount() const { return int(m_rows.size()); }
  int displayedCount() const { return int(m_displayed.size()); }
  const Vehicle &vehicleAt(int row) const;
  QList<qint64> displayedVehicleIDs() const;

  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // The comparison key of a search text or a field: NFC, case-folded.
  static QString searchKey(const QString &text);

Q_SIGNALS:
  // The displayed rows changed (search, chip or data).
  void displayedChanged();

private:
  struct Row {
    Vehicle vehicle;
    QString key; // name and plate keys, split by a character no typed text holds
    QString mileage, service, inspection, leasing;
    TelmokarStatus serviceStatus = TelmokarStatus::neutral;
    TelmokarStatus inspectionStatus = TelmokarStatus::neutral;
    TelmokarStatus leasingStatus = TelmokarStatus::neutral;
    quint8 chips = 0; // bit per FleetChip that admits the vehicle
  };
  void prepareTexts(Row &row) const;
  void prepareChips();
  std::vector<int> matchingRows() const;
  void refilter();

  std::vector<Row> m_rows;
  std::vector<int> m_displayed;
  QList<VehicleReminderPreview> m_previews;
  QString m_searchText;
  QString m_needle;
  FleetChip m_chip = FleetChip::all;
  NoteProvider m_notes;
  platform::DayClock m_clock;
};
