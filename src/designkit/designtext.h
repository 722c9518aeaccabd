#pragma once

#include "designkit/apptheme.h"

#include <QFont>
#include <QWidget>

class QTextLayout;

// A text drawn in a theme font and a theme colour that resolves for the current appearance
// at paint time. One line (truncated at the tail, or never when `keepsIdealWidth`), or
// wrapped up to a number of lines; it may shrink to a fraction of its size before it is cut.
class DesignText : public QWidget {
  Q_OBJECT

public:
  explicit DesignText(const QString &text, const QFont &font, ThemeColor color,
                      QWidget *parent = nullptr);

  void setText(const QString &text);
  QString text() const { return m_text; }
  void setFont(const QFont &font);
  void setColor(ThemeColor color);
  const ThemeColor &color() const { return m_color; }
  // 1: one line; n > 1: at most n lines; 0: unlimited.
  void setLineLimit(int lines);
  void setAlignment(Qt::Alignment alignment);
  // Smallest scale the text may shrink to before it is cut (1: never shrinks).
  void setMinimumScaleFactor(double factor);
  // The text keeps its ideal width and is never compressed or truncated.
  void setKeepsIdealWidth(bool keeps);
  void setLetterSpacing(double spacing);
  // Wrapped text is laid out at most this wide.
  void setMaximumTextWidth(int width);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  QFont effectiveFont() const;
  QFont fittingFont(int width) const;
  int wrappedHeight(const QFont &font, int width, int *linesOut = nullptr) const;
  // Starts laying out the text, wrapped at words and aligned as the text is.
  void beginWrappedLayout(QTextLayout &layout) const;

  QString m_text;
  QFont m_font;
  ThemeColor m_color;
  int m_lineLimit = 1;
  Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
  double m_minimumScale = 1.0;
  bool m_keepsIdealWidth = false;
  double m_letterSpacing = 0;
  int m_maximumTextWidth = 0;
};

// A text on a tinted capsule (badges of cards and info strips).
class CapsuleText : public QWidget {
  Q_OBJECT

public:
  CapsuleText(const QString &text, const QFont &font, ThemeColor color, double fillOpacity,
              double horizontalPadding, double verticalPadding, QWidget *parent = nullptr);
  QString text() const { return m_text; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QString m_text;
  QFont m_font;
  ThemeColor m_color;
  double m_fillOpacity, m_hPadding, m_vPadding;
};

// A filled circle, optionally with a soft glow of its own colour.
class DotView : public QWidget {
  Q_OBJECT

public:
  DotView(ThemeColor color, double diameter, double glowOpacity = 0, QWidget *parent = nullptr);
  void setColor(ThemeColor color);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  ThemeColor m_color;
  double m_diameter;
  double m_glowOpacity;
};
