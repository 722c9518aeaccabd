#pragma once

#include "designkit/apptheme.h"

#include <QWidget>
#include <optional>

class DesignText;
class FleetControlPulseDot;

// The mark of one step of a trip's timeline: a ring for a step that is not the present one,
// a dot with a halo ring for the present one (pulsing while the position is live).
struct FocusStepMarker {
  enum class Kind { hollow, current };

  Kind kind = Kind::hollow;
  ThemeColor color = AppTheme::Colors::textTertiary();
  bool pulses = false;

  static FocusStepMarker hollow(ThemeColor color) {
    return {Kind::hollow, std::move(color), false};
  }
  static FocusStepMarker current(ThemeColor color, bool pulses) {
    return {Kind::current, std::move(color), pulses};
  }
};

// The line from a step down to the next one.
struct FocusStepLine {
  ThemeColor color;
  bool isDashed = false;
};

// The line of a step: one straight segment down the middle of the given rectangle.
namespace FocusStepLineShape {
QLineF path(const QRectF &rect);
}

// One step of a trip's timeline: the marker in a narrow column with the line below it running
// to the next step, beside the upper-case title, an optional time and a value of up to two
// lines. Steps stack without spacing: the padding below a step with a line is what the line
// bridges.
class FocusStepRow : public QWidget {
  Q_OBJECT

public:
  FocusStepRow(FocusStepMarker marker, std::optional<FocusStepLine> line, const QString &title,
               const std::optional<QString> &time, const QString &value, QWidget *parent = nullptr);

  void setStep(FocusStepMarker marker, std::optional<FocusStepLine> line, const QString &title,
               const std::optional<QString> &time, const QString &value);

  const FocusStepMarker &marker() const { return m_marker; }
  const std::optional<FocusStepLine> &line() const { return m_line; }
  QString title() const { return m_title; }
  std::optional<QString> time() const { return m_time; }
  QString value() const { return m_value; }
  // The pieces as drawn, for those who check them.
  const DesignText *titleText() const { return m_titleText; }
  const DesignText *timeText() const { return m_timeText; }
  const DesignText *valueText() const { return m_valueText; }
  const FleetControlPulseDot *pulseDot() const { return m_pulse; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  class MarkerRing;

  FocusStepMarker m_marker;
  std::optional<FocusStepLine> m_line;
  QString m_title;
  std::optional<QString> m_time;
  QString m_value;
  QWidget *m_textColumn;
  DesignText *m_titleText;
  DesignText *m_timeText;
  DesignText *m_valueText;
  FleetControlPulseDot *m_pulse;
  MarkerRing *m_ring;
};
