#pragma once

#include <QListView>
#include <QRect>
#include <QStyledItemDelegate>
#include <QWidget>

class FleetTableModel;

// The column frames shared by the table's header row and its rows: vehicle (at least 220,
// takes the rest), mileage 96, three status columns of 150 to 230, and the chevron's 20.
struct FleetColumns {
  QRect vehicle, mileage, service, inspection, leasing, chevron;
  static FleetColumns layout(const QRect &row);
};

// The header row: "FAHRZEUG", "KILOMETER", "SERVICE", "TÜV", "LEASING".
class FleetTableHeader : public QWidget {
  Q_OBJECT

public:
  explicit FleetTableHeader(QWidget *parent = nullptr);
  QSize sizeHint() const override { return QSize(640, 34); }

protected:
  void paintEvent(QPaintEvent *event) override;
};

// Draws one vehicle row: photo placeholder, name and plate, mileage, the three status cells
// and the chevron, with a rule below every row but the last.
class FleetRowDelegate : public QStyledItemDelegate {
  Q_OBJECT

public:
  static constexpr int kRowHeight = 64;
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                 const QModelIndex &index) override;
};

// The rows of the fleet table. It is as tall as all its rows: the page's scroll area scrolls
// it, and it paints only the rows in view.
class FleetTableList : public QListView {
  Q_OBJECT

public:
  explicit FleetTableList(FleetTableModel *model, QWidget *parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
  void vehicleChosen(qint64 vehicleID);

protected:
  void wheelEvent(QWheelEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  void choose(const QModelIndex &index);
  void syncHeight();
};
