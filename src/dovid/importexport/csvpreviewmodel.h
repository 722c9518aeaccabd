#pragma once

#include "designkit/apptheme.h"

#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <optional>

// One cell of an import preview: its text (what a screen reader reads), and how it is drawn.
struct CSVPreviewCell {
  QString text;
  std::optional<ThemeColor> color; // none: the primary text colour
  QString symbol;                  // a status cell's symbol
  QString toolTip;
  bool monospace = false;
  bool alignRight = false;
};

struct CSVPreviewColumn {
  QString title;
  int width = 0; // 0: the column takes what is left
};

// The preview table of an import sheet. The sheet owns the rows; the model asks it for each
// cell, so that a row's status can change without rebuilding the table.
class CSVPreviewModel : public QAbstractTableModel {
  Q_OBJECT

public:
  using CellProvider = std::function<CSVPreviewCell(int row, int column)>;

  CSVPreviewModel(QList<CSVPreviewColumn> columns, CellProvider cell, QObject *parent = nullptr);

  const QList<CSVPreviewColumn> &columns() const { return m_columns; }
  void reset(int rowCount);
  void refreshAll();
  void refreshRow(int row);
  CSVPreviewCell cell(int row, int column) const { return m_cell(row, column); }

  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  QList<CSVPreviewColumn> m_columns;
  CellProvider m_cell;
  int m_rowCount = 0;
};
