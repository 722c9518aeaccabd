/*
 * Turns a card's state (accent colour, hover, selection) into a CardLook and paints it behind a
 * widget's content. The free look functions do the choosing and hold no state; paintCardLook draws
 * their result, and CardContainer ties both to a widget. A hover or selection change only stores a
 * flag and schedules a repaint, and look() is worked out afresh for each paint rather than cached.
 * look() also feeds the layout margins, so content moves with a lifted card. Each concrete card
 * calls refreshLook() at the end of its constructor, once the members its look() reads are set.
 * AppIconTile stands apart and paints itself.
 */
#include "designkit/cardsurface.h"

#include "designkit/status.h"

#include <QEnterEvent>
#include <QLinearGradient>
#include <QPainter>
#include <cmath>

using DesignPaint::withOpacity;

namespace {

QColor black(double alpha) {
  return withOpacity(Qt::black, alpha);
}

// Room kept around cards whose shadow shows, and around cards that also lift.
const QMargins kShadowRoom(3, 2, 3, 5);
// A widget cannot paint outside its own rectangle, so shadow, lift and scaling have to fit in this
// margin. The bottom gets the most because the shadows are offset downwards.
const QMargins kLiftRoom(4, 3, 4, 7);

} // namespace

CardLook telmokarCardSurfaceLook(const QColor &accentColor, bool isHovering, bool isSelected,
                                 bool interactive, TelmokarCardVariant variant) {
  // From here on only `lit` is consulted, so a non-interactive surface looks the same whatever its
  // hover flag says.
  const bool lit = interactive && isHovering;
  const QColor systemAccent = TelmokarCardDesign::selectedAccent().color();
  CardLook look;
  if (variant == TelmokarCardVariant::tinted) {
    const QColor base = isSelected ? systemAccent : accentColor;
    // Selection wins over hover: a selected tinted card keeps the selected opacity while hovered,
    // and only its shadow still reacts.
    const double first = isSelected ? TelmokarCardDesign::selectedFillOpacity
                         : lit      ? TelmokarCardDesign::hoverFillOpacity
                                    : TelmokarCardDesign::fillOpacity;
    look.gradientStart = withOpacity(base, first);
    // The second stop is derived from the first, so the fade keeps its proportion in all three
    // states; a first stop of 0.10 would end at 0.052.
    look.gradientEnd = withOpacity(base, first * 0.52);
  } else {
    const QColor background = AppTheme::Colors::contentBackground().color();
    look.gradientStart = background;
    look.gradientEnd = background;
    // Panels keep a plain background and show state through this layer. The transparent default
    // has alpha 0, which makes paintCardLook skip the extra fill.
    look.overlay = isSelected ? AppTheme::Colors::accentSoft().color()
                   : lit      ? AppTheme::Colors::subtleFill().color()
                              : QColor(Qt::transparent);
  }
  if (isSelected) {
    look.border = withOpacity(systemAccent, 0.8);
    look.borderWidth = 1.5;
  } else if (variant == TelmokarCardVariant::tinted) {
    look.border = withOpacity(accentColor, lit ? TelmokarCardDesign::hoverBorderOpacity
                                               : TelmokarCardDesign::borderOpacity);
  } else {
    look.border =
        lit ? AppTheme::Colors::borderStrong().color() : AppTheme::Colors::divider().color();
  }
  // The geometry stays the same in both states and only the colour changes. Lift and scale are
  // left at their defaults, so this surface never moves on hover.
  look.shadow = {lit ? (variant == TelmokarCardVariant::tinted ? black(0.045)
                                                               : AppTheme::Shadow::color().color())
                     : QColor(Qt::transparent),
                 7, 0, 2};
  return look;
}

// Selection decides fill and outline first, hover only when the card is not selected. Shadow, lift
// and scale follow hover alone, so a selected card still rises under the pointer. The fill keeps
// the card's own accent even when selected; only the outline changes to the theme accent.
CardLook telmokarTintedCardLook(const QColor &accentColor, bool isHovering, bool isSelected) {
  CardLook look;
  const auto [first, second] = isSelected   ? std::pair{0.115, 0.045}
                               : isHovering ? std::pair{0.095, 0.035}
                                            : std::pair{0.055, 0.015};
  look.gradientStart = withOpacity(accentColor, first);
  look.gradientEnd = withOpacity(accentColor, second);
  if (isSelected) {
    look.border = withOpacity(AppTheme::Colors::accent().color(), 0.82);
    look.borderWidth = 1.7;
  } else {
    look.border = withOpacity(accentColor, isHovering ? 0.28 : 0.14);
    look.borderWidth = isHovering ? 1.2 : 1.0;
  }
  look.shadow = isHovering ? DesignPaint::Shadow{black(0.085), 12, 0, 5}
                           : DesignPaint::Shadow{black(0.035), 7, 0, 3};
  // Negative values move up, because the painter's y axis points down.
  look.lift = isHovering ? -2 : 0;
  look.scale = isHovering ? 1.006 : 1.0;
  return look;
}

CardLook telmokarFullColorCardLook(const QColor &accentColor, bool isHovering, bool isSelected) {
  CardLook look;
  const QColor systemAccent = AppTheme::Colors::accent().color();
  const QColor base = isSelected ? systemAccent : accentColor;
  // Hover is tested before selection here, the reverse of the tinted look: a selected card still
  // brightens from 0.10 to 0.13 when hovered, in the theme accent chosen as `base`.
  const auto [first, second] = isHovering   ? std::pair{0.13, 0.05}
                               : isSelected ? std::pair{0.10, 0.032}
                                            : std::pair{0.085, 0.025};
  look.gradientStart = withOpacity(base, first);
  look.gradientEnd = withOpacity(base, second);
  if (isSelected) {
    look.border = withOpacity(systemAccent, 0.85);
    look.borderWidth = 1.8;
  } else {
    look.border = withOpacity(accentColor, isHovering ? 0.32 : 0.18);
    look.borderWidth = isHovering ? 1.3 : 1.0;
  }
  look.shadow = isHovering ? DesignPaint::Shadow{black(0.075), 11, 0, 5}
                           : DesignPaint::Shadow{black(0.035), 7, 0, 3};
  // The card is painted 1.5 higher, while applyMargins rounds the same value for the content:
  // std::round(-1.5) is -2, so the content moves by two whole pixels.
  look.lift = isHovering ? -1.5 : 0;
  look.scale = isHovering ? 1.008 : 1.0;
  return look;
}

CardLook telmokarCardLook(const QColor &accentColor, bool isHovering, bool isSelected) {
  namespace Card = TelmokarDesign::Card;
  namespace Motion = TelmokarDesign::Motion;
  const QColor systemAccent = AppTheme::Colors::accent().color();
  CardLook look;
  look.gradientStart = AppTheme::Colors::cardFill().color();
  // The gradient starts at the normal card fill and ends in a faint tint, so state colours mainly
  // the bottom-trailing side. Selection picks the colour and hover picks the strength.
  look.gradientEnd = isSelected ? withOpacity(systemAccent, isHovering ? 0.085 : 0.05)
                                : withOpacity(accentColor, isHovering ? 0.035 : 0.01);
  if (isSelected) {
    look.border = withOpacity(systemAccent, isHovering ? 1.0 : 0.92);
    look.borderWidth = isHovering ? 1.9 : 1.5;
    look.shadow = isHovering ? DesignPaint::Shadow{withOpacity(systemAccent, 0.24), 15, 0, 6}
                             : DesignPaint::Shadow{withOpacity(systemAccent, 0.14), 11, 0, 4};
  } else {
    // The outline width is not set in this branch and stays at the CardLook default of 1, hovered
    // or not.
    look.border = isHovering ? withOpacity(accentColor, 0.18) : AppTheme::Colors::divider().color();
    look.shadow = isHovering ? DesignPaint::Shadow{black(Card::hoverShadowOpacity),
                                                   Card::hoverShadowRadius, 0, Card::hoverShadowY}
                             : DesignPaint::Shadow{black(Card::shadowOpacity), Card::shadowRadius,
                                                   0, Card::shadowY};
  }
  look.lift = isHovering ? Card::hoverLift : 0;
  // The combined state has its own scale and must be tested first; otherwise the plain selected
  // case would catch it.
  look.scale = isSelected && isHovering ? Motion::selectedHoverScale
               : isSelected             ? Motion::selectedScale
               : isHovering             ? Motion::hoverScale
                                        : 1.0;
  return look;
}

CardLook appCardLook(bool hasShadow) {
  CardLook look;
  look.gradientStart = AppTheme::Colors::cardFill().color();
  // Equal stops turn the gradient into a flat fill, so the neutral card can go through the same
  // painting code as the tinted ones.
  look.gradientEnd = look.gradientStart;
  look.border = AppTheme::Colors::divider().color();
  look.shadow = hasShadow ? DesignPaint::Shadow{AppTheme::Shadow::color().color(),
                                                AppTheme::Shadow::radius, 0, AppTheme::Shadow::y}
                          : DesignPaint::Shadow{};
  return look;
}

// Lift and scale are applied to the painter, so shadow, fill and outline move together. They
// affect the drawing only; the child widgets are shifted separately by applyMargins and are not
// scaled.
void paintCardLook(QPainter &painter, const QRectF &cardRect, double cornerRadius,
                   const CardLook &look) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF centre = cardRect.center();
  painter.translate(0, look.lift);
  if (look.scale != 1.0) {
    // Moves the origin to the card's centre for the scaling and back again, so the card grows
    // evenly on all sides. At 1.006 a card 300 wide gains 1.8, which is 0.9 on each side.
    painter.translate(centre);
    painter.scale(look.scale, look.scale);
    painter.translate(-centre);
  }
  // The outline is stroked centred on the path, so half of it falls outside. Pulling the path in
  // by that half keeps the outer edge on cardRect: a width of 1.8 gives an inset of 0.9.
  const double inset = look.borderWidth / 2.0;
  const QRectF shapeRect = cardRect.adjusted(inset, inset, -inset, -inset);
  const QPainterPath shape = DesignPaint::roundedRect(shapeRect, cornerRadius);
  // The shadow has to come first, so that the fill, the overlay and finally the outline are laid
  // over it.
  DesignPaint::drawShadow(painter, shape, look.shadow);
  QLinearGradient gradient(shapeRect.topLeft(), shapeRect.bottomRight());
  gradient.setColorAt(0, look.gradientStart);
  gradient.setColorAt(1, look.gradientEnd);
  painter.fillPath(shape, gradient);
  if (look.overlay.alpha() > 0) painter.fillPath(shape, look.overlay);
  DesignPaint::strokeCentered(painter, shape, look.border, look.borderWidth);
  painter.restore();
}

CardContainer::CardContainer(double cornerRadius, double padding, QMargins shadowRoom,
                             QWidget *parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)), m_cornerRadius(cornerRadius),
      m_padding(padding), m_room(shadowRoom) {
  m_layout->setSpacing(0);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // The look is the subclass's: it sets the final margins once it is constructed.
  const int pad = static_cast<int>(std::round(padding));
  // applyMargins() cannot be used here: it calls look(), which is still pure virtual while this
  // base constructor runs. These margins leave out the lift.
  m_layout->setContentsMargins(m_room + QMargins(pad, pad, pad, pad));
}

// Adding to the layout makes the content a child of the card. Null is ignored, and repeated calls
// stack widgets below each other instead of replacing the earlier one.
void CardContainer::setContent(QWidget *content) {
  if (content) m_layout->addWidget(content);
}

void CardContainer::setHovering(bool hovering) {
  // Returning early on an unchanged value avoids needless repaints and repeated signals. It also
  // means that passing false to a new card does nothing, which is why the constructors call
  // refreshLook() as well.
  if (m_hovering == hovering) return;
  m_hovering = hovering;
  applyMargins();
  update();
  // Sent last, so listeners already find the new flag and margins in place.
  Q_EMIT hoverChanged(hovering);
}

QRectF CardContainer::cardRect() const {
  return QRectF(rect()).marginsRemoved(QMarginsF(m_room));
}

// Decides whether enter and leave events drive the hover flag. The current flag is left as it is,
// so turning tracking off does not end a hover that is already showing.
void CardContainer::setTracksHover(bool tracks) {
  m_tracksHover = tracks;
  setAttribute(Qt::WA_Hover, tracks);
}

void CardContainer::setPadding(double padding) {
  m_padding = padding;
  // No repaint is requested because cardRect() depends on the shadow room and not on the padding;
  // only the content moves.
  applyMargins();
}

void CardContainer::setCornerRadius(double radius) {
  m_cornerRadius = radius;
  update();
}

void CardContainer::refreshLook() {
  applyMargins();
  update();
}

void CardContainer::applyMargins() {
  // The content follows the card when it lifts.
  const int lift = static_cast<int>(std::round(look().lift));
  const int pad = static_cast<int>(std::round(m_padding));
  // The lift is added at the top and taken off at the bottom, so the total height stays constant
  // and hovering does not shift neighbouring widgets. With padding 16, room 3 and 7 and a lift of
  // -2, the margins go from 19 and 23 to 17 and 25, both adding up to 42.
  m_layout->setContentsMargins(m_room.left() + pad, m_room.top() + pad + lift, m_room.right() + pad,
                               m_room.bottom() + pad - lift);
}

void CardContainer::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  paintCardLook(painter, cardRect(), m_cornerRadius, look());
}

void CardContainer::enterEvent(QEnterEvent *event) {
  QWidget::enterEvent(event);
  if (m_tracksHover) setHovering(true);
}

void CardContainer::leaveEvent(QEvent *event) {
  QWidget::leaveEvent(event);
  if (m_tracksHover) setHovering(false);
}

// Only interactive surfaces reserve shadow room, since the look shows a shadow only for them;
// others fill the widget to its edge. Calling setHovering() in the body is fine because look()
// already resolves to this class and its members are initialised.
TelmokarCardSurface::TelmokarCardSurface(ThemeColor accentColor, bool isHovering, bool isSelected,
                                         double cornerRadius, double padding, bool interactive,
                                         TelmokarCardVariant variant, QWidget *parent)
    : CardContainer(cornerRadius, padding, interactive ? kShadowRoom : QMargins(), parent),
      m_accent(std::move(accentColor)), m_selected(isSelected), m_interactive(interactive),
      m_variant(variant) {
  setTracksHover(interactive);
  setHovering(isHovering);
  refreshLook();
}

void TelmokarCardSurface::setAccentColor(ThemeColor color) {
  m_accent = std::move(color);
  update();
}

void TelmokarCardSurface::setSelected(bool isSelected) {
  m_selected = isSelected;
  // A repaint is enough: this look has no lift, so selection cannot change the margins.
  update();
}

CardLook TelmokarCardSurface::look() const {
  return telmokarCardSurfaceLook(m_accent.color(), isHovering(), m_selected, m_interactive,
                                 m_variant);
}

// The surface is created without a parent, so the caller has to put it into a layout or otherwise
// take ownership.
TelmokarCardSurface *telmokarCardSurface(QWidget *content, ThemeColor accentColor, bool isHovering,
                                         bool isSelected, double cornerRadius, double padding,
                                         bool interactive, TelmokarCardVariant variant) {
  auto *surface = new TelmokarCardSurface(std::move(accentColor), isHovering, isSelected,
                                          cornerRadius, padding, interactive, variant);
  surface->setContent(content);
  return surface;
}

// Padding is 0, so the content brings its own spacing. Hover tracking stays off: the pointer has
// no effect until the owner calls setHovering().
TelmokarAccentCard::TelmokarAccentCard(Kind kind, ThemeColor accentColor, bool isHovering,
                                       bool isSelected, double cornerRadius, QWidget *parent)
    : CardContainer(cornerRadius, 0, kLiftRoom, parent), m_kind(kind),
      m_accent(std::move(accentColor)), m_selected(isSelected) {
  setHovering(isHovering);
  refreshLook();
}

void TelmokarAccentCard::setSelected(bool isSelected) {
  m_selected = isSelected;
  refreshLook();
}

CardLook TelmokarAccentCard::look() const {
  const QColor accent = m_accent.color();
  switch (m_kind) {
  case Kind::tinted:
    return telmokarTintedCardLook(accent, isHovering(), m_selected);
  case Kind::fullColor:
    return telmokarFullColorCardLook(accent, isHovering(), m_selected);
  // Leaves the switch so that the return below serves this kind and also ends the function for the
  // compiler.
  case Kind::card:
    break;
  }
  return telmokarCardLook(accent, isHovering(), m_selected);
}

namespace {
// Shared by the three factories below, which differ in kind and radius. The card has no parent
// yet, so ownership passes to the caller.
TelmokarAccentCard *accentCard(TelmokarAccentCard::Kind kind, QWidget *content, ThemeColor accent,
                               bool isHovering, bool isSelected, double radius) {
  auto *card = new TelmokarAccentCard(kind, std::move(accent), isHovering, isSelected, radius);
  card->setContent(content);
  return card;
}
} // namespace

TelmokarAccentCard *telmokarTintedCard(QWidget *content, ThemeColor accentColor, bool isHovering,
                                       bool isSelected, double cornerRadius) {
  return accentCard(TelmokarAccentCard::Kind::tinted, content, std::move(accentColor), isHovering,
                    isSelected, cornerRadius);
}

TelmokarAccentCard *telmokarFullColorCard(QWidget *content, ThemeColor accentColor, bool isHovering,
                                          bool isSelected, double cornerRadius) {
  return accentCard(TelmokarAccentCard::Kind::fullColor, content, std::move(accentColor),
                    isHovering, isSelected, cornerRadius);
}

TelmokarAccentCard *telmokarCard(QWidget *content, ThemeColor accentColor, bool isHovering,
                                 bool isSelected) {
  return accentCard(TelmokarAccentCard::Kind::card, content, std::move(accentColor), isHovering,
                    isSelected, TelmokarDesign::Card::cornerRadius);
}

AppCard::AppCard(double padding, double cornerRadius, bool hasShadow, QWidget *parent)
    : CardContainer(cornerRadius, padding, hasShadow ? QMargins(5, 2, 5, 9) : QMargins(), parent),
      m_hasShadow(hasShadow) {
  refreshLook();
}

AppCard *appCard(QWidget *content, double padding, double cornerRadius, bool hasShadow) {
  auto *card = new AppCard(padding, cornerRadius, hasShadow);
  card->setContent(content);
  return card;
}

TelmokarHoverCard::TelmokarHoverCard(ThemeColor accentColor, std::optional<double> minHeight,
                                     double padding, double cornerRadius, QWidget *content,
                                     QWidget *parent)
    : CardContainer(cornerRadius, padding, kLiftRoom, parent), m_accent(std::move(accentColor)) {
  setTracksHover(true);
  // The minimum is meant for the visible card, so the room above and below is added for the
  // widget: 120.5 becomes 121 + 3 + 7 = 131.
  if (minHeight)
    setMinimumHeight(static_cast<int>(std::ceil(*minHeight)) + kLiftRoom.top() +
                     kLiftRoom.bottom());
  // The content sits at the leading edge, vertically centred.
  contentLayout()->addStretch(1);
  if (content) contentLayout()->addWidget(content);
  // The two equal stretches share the spare height. A widget added later through setContent()
  // lands below this second one and is no longer centred.
  contentLayout()->addStretch(1);
  refreshLook();
}

CardLook TelmokarHoverCard::look() const {
  // This card has no selected state, so only the resting and hovered values of the tinted look are
  // used.
  return telmokarTintedCardLook(m_accent.color(), isHovering(), false);
}

AppIconTile::AppIconTile(const QString &systemImage, ThemeColor color, double size,
                         double cornerRadius, QWidget *parent)
    : QWidget(parent), m_systemImage(systemImage), m_color(std::move(color)), m_size(size),
      m_cornerRadius(cornerRadius) {
  // Needs m_size to be set already, because sizeHint() reads it. The fixed size keeps layouts from
  // stretching the tile.
  setFixedSize(sizeHint());
}

QSize AppIconTile::sizeHint() const {
  const int side = static_cast<int>(std::round(m_size));
  return QSize(side, side);
}

void AppIconTile::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor color = m_color.color();
  const QPainterPath shape = DesignPaint::roundedRect(rect(), m_cornerRadius);
  // Clipping to the tile keeps the symbol from painting over the rounded corners.
  painter.setClipPath(shape);
  painter.fillPath(shape, withOpacity(color, 0.11));
  // The symbol grows with the tile up to a limit of 20: a tile of 30 gives 16.5, while 46 would
  // give 25.3 and is capped.
  DesignPaint::drawSymbol(painter, rect(), m_systemImage, color, std::min(m_size * 0.55, 20.0));
}
