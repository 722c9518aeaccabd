/*
 * Serves the fleet table from two layers: m_rows holds every vehicle with its prepared texts,
 * search key and chip mask, and m_displayed holds the indexes of the rows that pass the filter. A
 * row number from a view therefore goes through m_displayed before it reaches m_rows. New vehicles
 * or previews recompute the masks and then the filter, while a new clock or note provider only
 * renews the texts. displayedChanged tells listeners that the shown rows or the whole list were
 * replaced.
 */
#include "dovid/vehicles/fleettablemodel.h"

#include <QHash>

namespace {
const QChar kKeySeparator(0x1F);

// The enum value is the bit position: "all" gives 1, "service" gives 4 and "leasing" 16. Eight
// chips fit; the bit of a ninth would be cut off to 0 and match no row.
quint8 chipBit(FleetChip chip) {
  return quint8(1u << int(chip));
}
} // namespace

FleetTableModel::FleetTableModel(QObject *parent) : QAbstractTableModel(parent) {}

// Row keys and the search text must both pass through here, or they would not compare. Normalizing
// makes an "ü" typed as one character equal to one made of "u" and combining dots; folding removes
// case.
QString FleetTableModel::searchKey(const QString &text) {
  return text.normalized(QString::NormalizationForm_C).toCaseFolded();
}

// The results depend on m_notes and m_clock, so a change of either has to go through
// refreshTexts(). The chip mask is not touched here.
void FleetTableModel::prepareTexts(Row &row) const {
  const Vehicle &vehicle = row.vehicle;
  row.key = searchKey(vehicle.name) + kKeySeparator + searchKey(vehicle.licensePlate);
  row.mileage = vehicle.mileageText();
  row.service = serviceCellText(vehicle, m_notes ? m_notes(vehicle) : std::nullopt, m_clock);
  row.serviceStatus = vehicle.serviceStatus(m_clock);
  row.inspection = vehicle.tuvDueText(m_clock);
  row.inspectionStatus = inspectionCellStatus(vehicle, m_clock);
  row.leasing = leasingCellText(vehicle, m_clock);
  row.leasingStatus = vehicle.leasingStatus(m_clock);
}

void FleetTableModel::prepareChips() {
  // The first preview of a vehicle is its preview.
  QHash<qint64, const VehicleReminderPreview *> first;
  // The pointers refer into m_previews, which must not change while this map is in use.
  first.reserve(m_previews.size());
  for (const VehicleReminderPreview &preview : m_previews)
    if (!first.contains(preview.vehicleID)) first.insert(preview.vehicleID, &preview);
  for (Row &row : m_rows) {
    const VehicleReminderPreview *preview = first.value(row.vehicle.id, nullptr);
    // Cleared first, because the loop only adds bits and would otherwise keep chips that no longer
    // apply. A vehicle without a preview ends with the "all" bit alone.
    row.chips = 0;
    for (FleetChip chip : fleetchip::allCases())
      if (fleetchip::admits(chip, preview)) row.chips |= chipBit(chip);
  }
}

void FleetTableModel::setVehicles(const QList<Vehicle> &vehicles) {
  // The rows are prepared before the reset begins, so the model changes only between its begin and
  // end.
  std::vector<Row> rows;
  rows.reserve(size_t(vehicles.size()));
  for (const Vehicle &vehicle : vehicles) {
    Row row;
    row.vehicle = vehicle;
    prepareTexts(row);
    rows.push_back(std::move(row));
  }
  beginResetModel();
  m_rows = std::move(rows);
  prepareChips();
  // Has to follow prepareChips(), whose masks it reads, and stay inside the reset: the old indexes
  // may point past the end of the new rows.
  m_displayed = matchingRows();
  endResetModel();
  // Sent even if the same indexes are shown, since the total or the vehicles behind them may
  // differ.
  Q_EMIT displayedChanged();
}

void FleetTableModel::setReminderPreviews(const QList<VehicleReminderPreview> &previews) {
  // The copy is kept so that setVehicles() can work out the masks again; vehicles and previews may
  // arrive in either order.
  m_previews = previews;
  prepareChips();
  refilter();
}

void FleetTableModel::setSearchText(const QString &text) {
  if (text == m_searchText) return;
  m_searchText = text;
  // Only the needle is trimmed. Typing a space after "ab" leaves the needle as it was, so
  // refilter() finds the same rows and causes no reset. Blank text switches the search off.
  m_needle = searchKey(text.trimmed());
  refilter();
}

void FleetTableModel::setChip(FleetChip chip) {
  if (chip == m_chip) return;
  m_chip = chip;
  refilter();
}

void FleetTableModel::setNoteProvider(NoteProvider provider) {
  m_notes = std::move(provider);
  refreshTexts();
}

void FleetTableModel::setClock(platform::DayClock clock) {
  m_clock = std::move(clock);
  refreshTexts();
}

void FleetTableModel::refreshTexts() {
  // Hidden rows are renewed too, so they are up to date when a later filter shows them. The filter
  // need not run again, as neither names, plates nor masks depend on notes or clock.
  for (Row &row : m_rows)
    prepareTexts(row);
  // With no rows shown there is no valid index for the signal to name.
  if (!m_displayed.empty())
    Q_EMIT dataChanged(index(0, 0), index(int(m_displayed.size()) - 1, kColumnCount - 1));
}

std::vector<int> FleetTableModel::matchingRows() const {
  std::vector<int> displayed;
  displayed.reserve(m_rows.size());
  const quint8 bit = chipBit(m_chip);
  // A typed text never holds the separator, so a match never spans name and plate.
  const bool searching = !m_needle.isEmpty();
  const bool impossible = m_needle.contains(kKeySeparator);
  for (int i = 0, n = int(m_rows.size()); i < n; ++i) {
    const Row &row = m_rows[size_t(i)];
    // Chip and search must both admit a row. Walking upwards keeps the shown rows in the order of
    // the vehicle list.
    if (!(row.chips & bit)) continue;
    if (searching && (impossible || !row.key.contains(m_needle))) continue;
    displayed.push_back(i);
  }
  return displayed;
}

void FleetTableModel::refilter() {
  std::vector<int> displayed = matchingRows();
  // A reset costs a view its selection, so an unchanged result ends here. This compares indexes
  // only, which is why setVehicles() does its own reset.
  if (displayed == m_displayed) return;
  beginResetModel();
  m_displayed = std::move(displayed);
  endResetModel();
  Q_EMIT displayedChanged();
}

// The row counts among the shown rows and is not checked: it must lie between 0 and rowCount() -
// 1.
const Vehicle &FleetTableModel::vehicleAt(int row) const {
  return m_rows[size_t(m_displayed[size_t(row)])].vehicle;
}

QList<qint64> FleetTableModel::displayedVehicleIDs() const {
  QList<qint64> ids;
  ids.reserve(qsizetype(m_displayed.size()));
  for (int index : m_displayed)
    ids.append(m_rows[size_t(index)].vehicle.id);
  return ids;
}

int FleetTableModel::rowCount(const QModelIndex &parent) const {
  // A valid parent means a cell, and cells of a flat table have no children.
  return parent.isValid() ? 0 : int(m_displayed.size());
}

int FleetTableModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : int(kColumnCount);
}

QVariant FleetTableModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= int(m_displayed.size())) return {};
  const Row &row = m_rows[size_t(m_displayed[size_t(index.row())])];
  // Id and plate are the same for every column, so they can be asked of whichever cell is at hand.
  if (role == VehicleIDRole) return row.vehicle.id;
  if (role == PlateRole) return row.vehicle.licensePlate;
  const auto text = [&]() -> QString {
    switch (Column(index.column())) {
    case vehicleColumn:
      return row.vehicle.name;
    case mileageColumn:
      return row.mileage;
    case serviceColumn:
      return row.service;
    case inspectionColumn:
      return row.inspection;
    case leasingColumn:
      return row.leasing;
    case kColumnCount:
      break;
    }
    return {};
  };
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return text();
  if (role == StatusRole) {
    switch (Column(index.column())) {
    case serviceColumn:
      return int(row.serviceStatus);
    case inspectionColumn:
      return int(row.inspectionStatus);
    case leasingColumn:
      return int(row.leasingStatus);
    // Vehicle and mileage cells have no status and return an empty value.
    default:
      return {};
    }
  }
  // The first column speaks for the whole row, with a spoken substitute for an empty plate; the
  // other columns return nothing for this role.
  if (role == Qt::AccessibleTextRole && index.column() == vehicleColumn) {
    const QString plate = row.vehicle.licensePlate.isEmpty() ? QStringLiteral("Ohne Kennzeichen")
                                                             : row.vehicle.licensePlate;
    return QStringList{row.vehicle.name, plate,          row.mileage,
                       row.service,      row.inspection, row.leasing}
        .join(QStringLiteral(", "));
  }
  return {};
}

QVariant FleetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (Column(section)) {
  case vehicleColumn:
    return QStringLiteral("Fahrzeug");
  case mileageColumn:
    return QStringLiteral("Kilometer");
  case serviceColumn:
    return QStringLiteral("Service");
  case inspectionColumn:
    return QStringLiteral("TÜV");
  case leasingColumn:
    return QStringLiteral("Leasing");
  case kColumnCount:
    break;
  }
  return {};
}
