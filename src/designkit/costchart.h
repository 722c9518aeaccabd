#pragma once

#include <QDate>
#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>

struct TELMOKARServiceCostPoint {
  QString id;
  QDate date;
  double amount = 0;
  QString serviceType;
};

// The points in chart order: by date, equal dates by id.
QList<TELMOKARServiceCostPoint> telmokarCostChartOrder(QList<TELMOKARServiceCostPoint> values);
// An amount in euros in the current locale with the given number of fraction digits (-1: the
// locale's usual number).
QString telmokarEuroText(double amount, int fractionDigits = -1);

class QChartView;

// A vehicle's service costs over time: header with the total, then one chart point per
// service event, labelled with its kind and cost; an empty state without data.
class TELMOKARCostChart : public QWidget {
  Q_OBJECT

public:
  explicit TELMOKARCostChart(QList<TELMOKARServiceCostPoint> values, QWidget *parent = nullptr);

  QString totalText() const;
  // The plotted points (x = index in chart order, y = amount); empty without data.
  QList<QPointF> chartPoints() const;
  // The horizontal axis labels in index order ("dd.MM").
  QStringList horizontalLabels() const;
  bool showsEmptyState() const { return m_chart == nullptr; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QList<TELMOKARServiceCostPoint> m_values;
  QChartView *m_chart = nullptr;
};
