#pragma once

#include "designkit/apptheme.h"
#include "dovid/vehicledetail/detailformat.h"

#include <QList>
#include <QWidget>

class DesignText;
class QHBoxLayout;
class QVBoxLayout;

// Building blocks of the cards in a vehicle's detail.
namespace DetailWidgets {

const ThemeColor &tintColor(DetailFormat::DetailTint tint);

// 12-point regular text in the muted colour, wrapping, padded 16 left and right and 12 above
// and below: the line a card shows instead of its list.
QWidget *mutedNote(const QString &text);

// A 12-point regular text in `color`.
DesignText *bodyText(const QString &text, ThemeColor color, int lineLimit = 1);

// The 16-point column at the start of a dotted row: `dot` at its top within `margins`.
QWidget *dotColumn(QWidget *dot, const QMargins &margins = {4, 5, 4, 0},
                   Qt::Alignment alignment = {});

// A list row of a card on `row`: `dot` (a dot column), then the column of texts it returns,
// 2 apart; 16 × 10 inside, 12 between.
QVBoxLayout *dottedTexts(QWidget *row, QWidget *dot);

// The first line of a dotted row: `title` taking the room, then `trailing` (a date or a
// state) in 12-point muted text at its own width.
QHBoxLayout *titleLine(QWidget *title, const QString &trailing);

// Rows stacked without spacing with a separator between neighbours, 4 points around.
QWidget *rowList(const QList<QWidget *> &rows, int horizontalPadding = 4);

} // namespace DetailWidgets

// The small status dot at the end of a fact row.
class VehicleOverviewStatusIndicator : public QWidget {
  Q_OBJECT

public:
  explicit VehicleOverviewStatusIndicator(ThemeColor color, QWidget *parent = nullptr);
  QSize sizeHint() const override { return {7, 7}; }
  QColor color() const { return m_color.color(); }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  ThemeColor m_color;
};

// One fact row: tinted symbol tile, label, value over caption, and the indicator when asked.
class StatusRowView : public QWidget {
  Q_OBJECT

public:
  explicit StatusRowView(const DetailFormat::StatusRowModel &model, QWidget *parent = nullptr);
  const DetailFormat::StatusRowModel &model() const { return m_model; }
  bool hasIndicator() const { return m_indicator != nullptr; }

private:
  DetailFormat::StatusRowModel m_model;
  VehicleOverviewStatusIndicator *m_indicator = nullptr;
};

// The value over its caption.
QWidget *statusValueBlock(const QString &value, const QString &caption);

// A list of fact rows with separators.
QWidget *statusRowList(const QList<DetailFormat::StatusRowModel> &rows);

// A thin rounded bar: the track in the border colour and, from the left, the fraction in the
// given colour. The caller clamps the fraction.
class ProgressBarView : public QWidget {
  Q_OBJECT

public:
  ProgressBarView(ThemeColor color, double barHeight, double fraction, QWidget *parent = nullptr);
  double fraction() const { return m_fraction; }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  ThemeColor m_color;
  double m_height;
  double m_fraction;
};
