/*
 * Feeds the preview table from a callback: the model holds just the columns, the row count and the
 * provider, and derives each role's value from a cell fetched at that moment. A new row count goes
 * through the reset; changed content of existing rows goes through the refresh methods, whose
 * signal makes views ask again.
 */
#include "dovid/importexport/csvpreviewmodel.h"

#include "designkit/symbols.h"

#include <QFontDatabase>

CSVPreviewModel::CSVPreviewModel(QList<CSVPreviewColumn> columns, CellProvider cell,
                                 QObject *parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns)), m_cell(std::move(cell)) {}

void CSVPreviewModel::reset(int rowCount) {
  beginResetModel();
  // The count changes between begin and end, because attached views read the new size once the
  // reset ends.
  m_rowCount = rowCount;
  endResetModel();
}

void CSVPreviewModel::refreshAll() {
  // Without rows the last index would be built from row -1 and be invalid.
  if (m_rowCount == 0) return;
  Q_EMIT dataChanged(index(0, 0), index(m_rowCount - 1, columnCount() - 1));
}

void CSVPreviewModel::refreshRow(int row) {
  if (row < 0 || row >= m_rowCount) return;
  Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int CSVPreviewModel::rowCount(const QModelIndex &parent) const {
  // A valid parent is a cell, and cells in a flat table have no children.
  return parent.isValid() ? 0 : m_rowCount;
}

int CSVPreviewModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant CSVPreviewModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= m_rowCount || index.column() >= m_columns.size())
    return {};
  // Runs once per requested role, so painting one cell calls the provider several times; it should
  // stay cheap.
  const CSVPreviewCell cell = m_cell(index.row(), index.column());
  switch (role) {
  case Qt::DisplayRole:
  case Qt::AccessibleTextRole:
    return cell.text;
  case Qt::ToolTipRole:
    return cell.toolTip.isEmpty() ? QVariant() : QVariant(cell.toolTip);
  case Qt::ForegroundRole:
    return cell.color ? QVariant(cell.color->color())
                      : QVariant(AppTheme::Colors::textPrimary().color());
  case Qt::DecorationRole:
    if (cell.symbol.isEmpty()) return {};
    return Symbols::icon(cell.symbol,
                         cell.color ? cell.color->color() : AppTheme::Colors::textPrimary().color(),
                         14);
  case Qt::FontRole: {
    QFont font = AppTheme::systemFont(12);
    if (cell.monospace) {
      // Replaces just the families, so the size of 12 stays.
      font.setFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
      font.setStyleHint(QFont::Monospace);
    }
    return font;
  }
  case Qt::TextAlignmentRole:
    return QVariant::fromValue(Qt::AlignVCenter |
                               (cell.alignRight ? Qt::AlignRight : Qt::AlignLeft));
  default:
    return {};
  }
}

QVariant CSVPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size()) return {};
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return m_columns[section].title;
  return {};
}
