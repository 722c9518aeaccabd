#pragma once

#include "designkit/apptheme.h"
#include "designkit/painting.h"

#include <QVBoxLayout>
#include <QWidget>
#include <optional>

class QPainter;

enum class TelmokarCardVariant { tinted, panel };

// The look of a card surface in one state: a two-stop diagonal gradient (top-leading to
// bottom-trailing), an optional overlay fill, the outline and the shadow; accent cards also
// lift and scale while hovered.
struct CardLook {
  QColor gradientStart;
  QColor gradientEnd;
  QColor overlay = Qt::transparent;
  QColor border;
  double borderWidth = 1;
  DesignPaint::Shadow shadow;
  double lift = 0;
  double scale = 1;
};

// The surface of the Dovid and kit cards (`telmokarCardSurface`). Hover counts only when the
// surface is interactive; selection always shows.
CardLook telmokarCardSurfaceLook(const QColor &accentColor, bool isHovering, bool isSelected,
                                 bool interactive, TelmokarCardVariant variant);
// The tinted accent card behind the hover card.
CardLook telmokarTintedCardLook(const QColor &accentColor, bool isHovering, bool isSelected);
// The stronger accent card of the kit.
CardLook telmokarFullColorCardLook(const QColor &accentColor, bool isHovering, bool isSelected);
// The hover and selection treatment of an interactive kit card (`telmokarCard`).
CardLook telmokarCardLook(const QColor &accentColor, bool isHovering, bool isSelected);
// The neutral card (`appCard`).
CardLook appCardLook(bool hasShadow);

void paintCardLook(QPainter &painter, const QRectF &cardRect, double cornerRadius,
                   const CardLook &look);

// A widget that draws a card behind its content. The content goes into `contentLayout()`;
// the card keeps a little room around itself for its shadow and hover lift.
class CardContainer : public QWidget {
  Q_OBJECT

public:
  QVBoxLayout *contentLayout() const { return m_layout; }
  // Puts `content` into the card (the card takes ownership).
  void setContent(QWidget *content);
  bool isHovering() const { return m_hovering; }
  // For callers that track the pointer themselves.
  void setHovering(bool hovering);
  // The card's own rectangle inside the widget (without the shadow room).
  QRectF cardRect() const;
  virtual CardLook look() const = 0;

Q_SIGNALS:
  void hoverChanged(bool hovering);

protected:
  CardContainer(double cornerRadius, double padding, QMargins shadowRoom, QWidget *parent);
  void setTracksHover(bool tracks);
  void setPadding(double padding);
  void setCornerRadius(double radius);
  double cornerRadius() const { return m_cornerRadius; }
  void refreshLook();

  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  void applyMargins();

  QVBoxLayout *m_layout;
  double m_cornerRadius;
  double m_padding;
  QMargins m_room;
  bool m_tracksHover = false;
  bool m_hovering = false;
};

// The card surface: padding, full width, fill, outline and shadow by variant and state.
class TelmokarCardSurface : public CardContainer {
  Q_OBJECT

public:
  TelmokarCardSurface(ThemeColor accentColor, bool isHovering, bool isSelected, double cornerRadius,
                      double padding, bool interactive, TelmokarCardVariant variant,
                      QWidget *parent = nullptr);

  void setAccentColor(ThemeColor color);
  void setSelected(bool isSelected);
  bool isSelected() const { return m_selected; }
  CardLook look() const override;

private:
  ThemeColor m_accent;
  bool m_selected;
  bool m_interactive;
  TelmokarCardVariant m_variant;
};

// Wraps `content` in a card surface.
TelmokarCardSurface *telmokarCardSurface(QWidget *content, ThemeColor accentColor, bool isHovering,
                                         bool isSelected, double cornerRadius, double padding,
                                         bool interactive, TelmokarCardVariant variant);

// The accent cards that react to hover and selection passed in by their owner.
class TelmokarAccentCard : public CardContainer {
  Q_OBJECT

public:
  enum class Kind { tinted, fullColor, card };

  TelmokarAccentCard(Kind kind, ThemeColor accentColor, bool isHovering, bool isSelected,
                     double cornerRadius, QWidget *parent = nullptr);

  void setSelected(bool isSelected);
  bool isSelected() const { return m_selected; }
  CardLook look() const override;

private:
  Kind m_kind;
  ThemeColor m_accent;
  bool m_selected;
};

TelmokarAccentCard *telmokarTintedCard(QWidget *content, ThemeColor accentColor, bool isHovering,
                                       bool isSelected, double cornerRadius);
TelmokarAccentCard *telmokarFullColorCard(QWidget *content, ThemeColor accentColor, bool isHovering,
                                          bool isSelected, double cornerRadius);
// The interactive kit card (corner radius 17).
TelmokarAccentCard *telmokarCard(QWidget *content, ThemeColor accentColor, bool isHovering,
                                 bool isSelected);

// The neutral card: padded content on the card background with a hairline and an optional
// soft shadow.
class AppCard : public CardContainer {
  Q_OBJECT

public:
  AppCard(double padding, double cornerRadius, bool hasShadow, QWidget *parent = nullptr);
  CardLook look() const override { return appCardLook(m_hasShadow); }

private:
  bool m_hasShadow;
};

AppCard *appCard(QWidget *content, double padding, double cornerRadius, bool hasShadow);

// A container that pads its content on the tinted accent card and lifts itself while the
// pointer is over it.
class TelmokarHoverCard : public CardContainer {
  Q_OBJECT

public:
  TelmokarHoverCard(ThemeColor accentColor, std::optional<double> minHeight, double padding,
                    double cornerRadius, QWidget *content, QWidget *parent = nullptr);
  CardLook look() const override;

private:
  ThemeColor m_accent;
};

// A symbol on a square rounded tile tinted with the symbol's own colour.
class AppIconTile : public QWidget {
  Q_OBJECT

public:
  AppIconTile(const QString &systemImage, ThemeColor color, double size, double cornerRadius,
              QWidget *parent = nullptr);
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QString m_systemImage;
  ThemeColor m_color;
  double m_size;
  double m_cornerRadius;
};
