#pragma once

#include <QWidget>

// A registration drawn as a small German number plate: white plate, dark border, the blue EU
// strip with twelve stars and "D", and the text in upper case in a monospaced font.
class TelmokarLicensePlate : public QWidget {
  Q_OBJECT

public:
  enum class Style { standard, compact };

  struct Metrics {
    double plateHeight, minimumWidth, stripWidth, textSize;
    bool boldText;
    double tracking, textPadding, cornerRadius, borderWidth, borderOpacity, starDiameter,
        starRingRadius, starRingCentre, letterSize, letterCentre;
  };
  static const Metrics &metrics(Style style);

  TelmokarLicensePlate(const QString &text, Style style, QWidget *parent = nullptr);

  void setText(const QString &text);
  QString text() const { return m_text; }
  // What the plate shows: the text in upper case, otherwise unchanged.
  QString displayText() const { return m_text.toUpper(); }
  Style style() const { return m_style; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QFont textFont() const;

  QString m_text;
  Style m_style;
};
