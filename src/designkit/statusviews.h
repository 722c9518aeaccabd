#pragma once

#include "designkit/status.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <optional>

// A capsule with a coloured dot and a text in the colour of a status; it can pulse to draw
// attention (never while motion is reduced).
class TelmokarStatusBadge : public QWidget {
  Q_OBJECT

public:
  TelmokarStatusBadge(const QString &text, TelmokarStatus status, bool pulses,
                      QWidget *parent = nullptr);

  void setText(const QString &text);
  void setStatus(TelmokarStatus status);
  void setPulses(bool pulses);

  QString text() const { return m_text; }
  TelmokarStatus status() const { return m_status; }
  bool pulses() const { return m_pulses; }
  bool isPulsing() const { return m_isPulsing; }
  // The background's current opacity of the status colour (0.1 at rest, up to 0.2 pulsing).
  double backgroundOpacity() const;

  // Evaluates the pulse condition again (after the desktop's motion setting changed).
  void updatePulse();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;

private:
  QString m_text;
  TelmokarStatus m_status;
  bool m_pulses;
  bool m_isPulsing = false;
  QVariantAnimation m_pulse;
};

// A capsule label coloured by a status style, optionally with a symbol before the title.
class TelmokarStatusPill : public QWidget {
  Q_OBJECT

public:
  TelmokarStatusPill(const QString &title, std::optional<QString> systemImage,
                     TelmokarStatusStyle style, QWidget *parent = nullptr);

  QString title() const { return m_title; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QString m_title;
  std::optional<QString> m_systemImage;
  TelmokarStatusStyle m_style;
};
