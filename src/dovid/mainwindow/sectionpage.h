#pragma once

#include "designkit/fleetheadercontrols.h"

#include <QWidget>
#include <optional>

class TelmokarHeader;
class QVBoxLayout;

// A section page that shows the page header with the window's header controls above its
// content (none for sections whose page has not been built yet).
class SectionHeaderPage : public QWidget {
  Q_OBJECT

public:
  SectionHeaderPage(const QString &title, FleetHeaderControls controls, QWidget *content = nullptr,
                    QWidget *parent = nullptr);

  void setControls(FleetHeaderControls controls);
  void setWeather(std::optional<FleetHeaderWeather> weather);
  TelmokarHeader *header() const { return m_header; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  TelmokarHeader *m_header;
};
