#pragma once

#include "designkit/apptheme.h"
#include "dovid/service/servicepagerules.h"
#include "dovid/vehicledata/vehicle.h"

#include <QAbstractButton>
#include <QColor>
#include <QMargins>
#include <QWidget>

class DesignText;

// The drawing pieces that the service page, its panel and its vehicle picker share.
namespace servicepieces {

ThemeColor urgencyColor(servicepage::Urgency urgency);
QColor serviceColor(Vehicle::ServiceColor color);

// A rounded card surface with a 1 pt outline; optionally a shadow (the expanded row).
class Surface : public QWidget {
public:
  Surface(double radius, QColor outline, QWidget *parent);
  void setOutline(QColor outline, bool shadow);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  double m_radius;
  QColor m_outline;
  bool m_shadow = false;
};

QWidget *vbox(QWidget *parent, int spacing, QMargins margins = {});
// A text that lets clicks through to the row under it.
DesignText *text(const QString &value, const QFont &font, ThemeColor color, QWidget *parent,
                 int lines = 1);
DesignText *smallCaption(const QString &value, QWidget *parent);

// The clickable head of a vehicle row.
class RowHeader : public QAbstractButton {
public:
  explicit RowHeader(QWidget *parent);

protected:
  void paintEvent(QPaintEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
};

} // namespace servicepieces
