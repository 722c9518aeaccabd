/*
 * Supplies the program's colours, fonts and widget style. Each colour token is a function
 * returning one shared ThemeColor, which holds a rule from appearance to colour and not a finished
 * colour, so the token stays the same while its colour follows the appearance.
 * applyApplicationPalette sets style, palette and font on the application; afterwards
 * currentAppearance reads light or dark back from that palette's window colour, and the accent
 * tokens read its highlight. An environment variable can force the appearance in both places.
 */
#include "designkit/apptheme.h"

#include "designkit/monospaceddigits.h"

#include <QApplication>
#include <QFontDatabase>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

// Channels run from 0 to 255 and alpha from 0 to 1. srgb below takes all four from 0 to 1, so its
// 0.965 is about 246 here.
QColor rgb(int r, int g, int b, double alpha = 1.0) {
  QColor c(r, g, b);
  c.setAlphaF(static_cast<float>(alpha));
  return c;
}

QColor srgb(double r, double g, double b, double alpha = 1.0) {
  return QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b),
                          static_cast<float>(alpha));
}

QColor blackAt(double alpha) {
  return rgb(0, 0, 0, alpha);
}
QColor whiteAt(double alpha) {
  return rgb(255, 255, 255, alpha);
}

bool isDark(Appearance a) {
  return a == Appearance::dark;
}

// The desktop's accent colour: the palette's highlight.
QColor accentColor(double alpha = 1.0) {
  // Read on every call, so the accent follows the palette. applyApplicationPalette sets the
  // highlight to (10, 132, 255), which is therefore the accent once it has run.
  QColor c = QGuiApplication::palette().color(QPalette::Highlight);
  if (!c.isValid()) c = rgb(0, 122, 255);
  // Replaces whatever alpha the palette's colour had; it does not multiply it.
  c.setAlphaF(static_cast<float>(alpha));
  return c;
}

// Takes a resolver instead of two colours, because the tokens are built once and kept: a colour
// worked out here would freeze the accent of that moment. Only the alpha depends on the
// appearance.
ThemeColor accentAt(double light, double dark) {
  return ThemeColor::resolved(
      [light, dark](Appearance a) { return accentColor(isDark(a) ? dark : light); });
}

// Both colours are settled when the token is built; later only the choice between them is made.
ThemeColor lightDark(QColor light, QColor dark) {
  return ThemeColor::adaptive(light, dark);
}

// System colours of the desktop design, one value per appearance.
ThemeColor systemRedColor() {
  return lightDark(rgb(255, 59, 48), rgb(255, 69, 58));
}
ThemeColor systemBlueColor() {
  return lightDark(rgb(0, 122, 255), rgb(10, 132, 255));
}
ThemeColor systemGreenColor() {
  return lightDark(rgb(52, 199, 89), rgb(48, 209, 88));
}
ThemeColor systemOrangeColor() {
  return lightDark(rgb(255, 149, 0), rgb(255, 159, 10));
}
ThemeColor primaryColor() {
  return lightDark(rgb(0, 0, 0, 0.85), rgb(255, 255, 255, 0.88));
}
ThemeColor secondaryColor() {
  return lightDark(rgb(60, 60, 67, 0.6), rgb(235, 235, 245, 0.6));
}
ThemeColor tertiaryColor() {
  return lightDark(rgb(60, 60, 67, 0.3), rgb(235, 235, 245, 0.3));
}
ThemeColor windowColor() {
  return lightDark(rgb(236, 236, 236), rgb(50, 50, 50));
}

// The "more" arrows (») of a menu bar or tool bar too narrow for its items, drawn when shown.
// Qt's own come as picture files, and reading the first picture file probes every image format
// plugin: every window paid for that at start, for a button that hardly ever shows.
class ExtensionArrows : public QIconEngine {
public:
  explicit ExtensionArrows(Qt::Orientation orientation) : m_orientation(orientation) {}

  void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override {
    // The palette is read at each painting, so the arrows take the right ink after a change of
    // appearance. Every mode but Disabled uses the normal button text.
    const QPalette palette = QGuiApplication::palette();
    const QColor ink = palette.color(
        mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Normal, QPalette::ButtonText);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The line is a tenth of the width, but at least 1, so it stays visible in a small button.
    painter->setPen(QPen(ink, qMax(1.0, rect.width() / 10.0), Qt::SolidLine, Qt::RoundCap,
                         Qt::RoundJoin));
    // With the origin in the centre, the turn by 90 degrees below makes the same arrows point down
    // for a vertical bar.
    painter->translate(QRectF(rect).center());
    if (m_orientation == Qt::Vertical) painter->rotate(90);
    // In a 24 by 24 rectangle the unit is 4: the two tips lie at x = -4 and 4, each arrow is 4
    // deep and reaches 6 above and below the middle.
    const double unit = qMin(rect.width(), rect.height()) / 6.0;
    for (const double x : {-unit, unit})
      painter->drawPolyline(QPolygonF{{x - unit, -1.5 * unit}, {x, 0}, {x - unit, 1.5 * unit}});
    painter->restore();
  }

  QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap pixmap(size);
    // A new pixmap has undefined content, so it is cleared before the arrows are painted on it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(), size), mode, state);
    return pixmap;
  }

  // The copy needs nothing but the orientation, as ink and size come in at painting. The caller
  // owns it.
  QIconEngine *clone() const override { return new ExtensionArrows(m_orientation); }

private:
  Qt::Orientation m_orientation;
};

// Fusion outlines check boxes and radio buttons with a shade of the window colour, which on a
// dark window is darker still and all but vanishes, and is faint on a light one. The style draws
// an outline over it that keeps 3:1 against the box's inside in either appearance.
class TelmokarStyle : public QProxyStyle {
public:
  // The proxy style takes ownership of the Fusion style and passes on to it whatever is not
  // overridden here.
  TelmokarStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

  QIcon standardIcon(StandardPixmap icon, const QStyleOption *option,
                     const QWidget *widget) const override {
    // The icon takes ownership of the new engine. Other icons come from the base style.
    if (icon == SP_ToolBarHorizontalExtensionButton)
      return QIcon(new ExtensionArrows(Qt::Horizontal));
    if (icon == SP_ToolBarVerticalExtensionButton) return QIcon(new ExtensionArrows(Qt::Vertical));
    return QProxyStyle::standardIcon(icon, option, widget);
  }

  void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override {
    // The base style paints first and the outline goes over it; the other way round Fusion's
    // indicator would cover the outline.
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton) return;
    // Judged by the palette in the option, so a widget with a palette of its own gets the edge
    // that fits its own window colour.
    const bool dark = option->palette.color(QPalette::Window).lightness() < 128;
    const bool enabled = option->state & State_Enabled;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A disabled box gets half the alpha of an enabled one, white on dark windows and black on
    // light ones.
    const QColor edge = dark ? whiteAt(enabled ? 0.6 : 0.3) : blackAt(enabled ? 0.5 : 0.25);
    painter->setPen(QPen(edge, 1));
    painter->setBrush(Qt::NoBrush);
    // Half a pixel inwards, so the pen of width 1 covers whole pixels within the indicator.
    const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (element == PE_IndicatorRadioButton)
      painter->drawEllipse(box);
    else
      painter->drawRoundedRect(box, 2, 2);
    painter->restore();
  }
};

} // namespace

// The token is built at the first call, not at program start, so one token may be defined through
// another without regard to the order of static initialisation. The returned reference stays valid
// to the end of the program.
#define THEME_COLOR(name, expression)                                                              \
  const ThemeColor &name() {                                                                       \
    static const ThemeColor token = expression;                                                    \
    return token;                                                                                  \
  }

// Unlike a colour, a font is built anew on each call and returned by value, so a caller may change
// its copy.
#define THEME_FONT(name, expression)                                                               \
  QFont name() {                                                                                   \
    return expression;                                                                             \
  }

Appearance currentAppearance() {
  // Only the exact values "dark" and "light" force an appearance; anything else, or no value, goes
  // on to the palette. The variable and the palette are read on each call, so nothing here can go
  // stale.
  const QByteArray forced = qgetenv("TELMOKAR_APPEARANCE");
  if (forced == "dark") return Appearance::dark;
  if (forced == "light") return Appearance::light;
  // Without an application there is no palette of the desktop to judge by, so light is assumed.
  if (!QGuiApplication::instance()) return Appearance::light;
  // Lightness is the mean of the largest and the smallest channel: the dark window colour (14, 19,
  // 26) gives 20 and the light one about 248, both far from the limit of 128.
  return QGuiApplication::palette().color(QPalette::Window).lightness() < 128 ? Appearance::dark
                                                                              : Appearance::light;
}

ThemeColor ThemeColor::fixed(QColor color) {
  // The rule ignores the appearance, for colours that have to look alike on light and dark.
  return ThemeColor([color](Appearance) { return color; });
}

ThemeColor ThemeColor::adaptive(QColor light, QColor dark) {
  return ThemeColor([light, dark](Appearance a) { return isDark(a) ? dark : light; });
}

ThemeColor ThemeColor::resolved(Resolver resolver) {
  return ThemeColor(std::move(resolver));
}

namespace AppTheme {

void applyApplicationPalette(QApplication &application) {
  // The style goes in first, because the palette below starts from its standard palette. The
  // application takes ownership of it.
  application.setStyle(new TelmokarStyle);
  const QByteArray forced = qgetenv("TELMOKAR_APPEARANCE");
  QPalette palette = application.style()->standardPalette();
  // The application's window colour has to be read here, before setPalette below replaces it with
  // one of ours. A forced value wins: "light" keeps the light colours even on a dark desktop.
  const bool dark =
      forced == "dark" ||
      (forced != "light" && application.palette().color(QPalette::Window).lightness() < 128);
  const QColor accent(10, 132, 255);
  if (dark) {
    palette.setColor(QPalette::Window, rgb(14, 19, 26));
    palette.setColor(QPalette::WindowText, whiteAt(0.92));
    palette.setColor(QPalette::Base, rgb(23, 29, 38));
    palette.setColor(QPalette::AlternateBase, rgb(27, 34, 44));
    palette.setColor(QPalette::Text, whiteAt(0.92));
    palette.setColor(QPalette::Button, rgb(30, 37, 49));
    palette.setColor(QPalette::ButtonText, whiteAt(0.92));
    palette.setColor(QPalette::PlaceholderText, whiteAt(0.4));
    palette.setColor(QPalette::ToolTipBase, rgb(30, 37, 49));
    palette.setColor(QPalette::ToolTipText, whiteAt(0.92));
    palette.setColor(QPalette::Mid, rgb(36, 48, 65));
    palette.setColor(QPalette::Dark, rgb(10, 15, 21));
    // setColor without a group writes to all groups, so the disabled values have to come after the
    // general ones for the same roles, or they would be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::Text, whiteAt(0.35));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, whiteAt(0.35));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, whiteAt(0.35));
  } else {
    // The light palette changes only these three roles here; the others keep the style's standard
    // values, apart from the highlight and link colours set for both below.
    palette.setColor(QPalette::Window, srgb(0.965, 0.975, 0.985));
    palette.setColor(QPalette::Base, rgb(255, 255, 255));
    palette.setColor(QPalette::Button, rgb(255, 255, 255));
  }
  // Accent tokens take their colour from this role, so a change here reaches them as well as
  // selections drawn by the style.
  palette.setColor(QPalette::Highlight, accent);
  palette.setColor(QPalette::HighlightedText, rgb(255, 255, 255));
  palette.setColor(QPalette::Link, accent);
  // From here on currentAppearance judges by this window colour, so the tokens and the palette
  // agree on light or dark.
  application.setPalette(palette);
  QFont font(fontFamily());
  // Set in pixels, like the fonts from systemFont, and equal to the body style, so plain widgets
  // match the kit's texts.
  font.setPixelSize(13);
  application.setFont(font);
}

QString fontFamily() {
  // Looked up once and kept. The font database needs the application, so the first call has to
  // come after it exists; families added later are not noticed.
  static const QString family = [] {
    const QStringList families = QFontDatabase::families();
    // The first name found wins, so the static family is preferred to the variable one. If neither
    // is installed, the desktop's general font serves.
    for (const QString &candidate : {QStringLiteral("Inter"), QStringLiteral("Inter Variable")})
      if (families.contains(candidate)) return candidate;
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  }();
  return family;
}

QString monospacedDigitFamily() {
  static const QString family = [] {
    bool loaded = false;
    for (const char *weight : {"Regular", "Medium", "SemiBold", "Bold"}) {
      const QString path =
          QStringLiteral(":/fonts/TelmokarTabular-%1.otf").arg(QLatin1String(weight));
      // The call stands before "|| loaded" on purpose: the other way round the first success would
      // skip loading the remaining weights. A failed load returns -1, and one loaded weight is
      // enough to go on.
      loaded = QFontDatabase::addApplicationFont(path) >= 0 || loaded;
    }
    const QString tabular = QString::fromUtf8(TELMOKAR_TABULAR_FAMILY);
    // A loaded file is not enough, the family must also be listed under the expected name.
    // Otherwise the normal family is returned, so a caller always gets a usable one.
    return loaded && QFontDatabase::families().contains(tabular) ? tabular : fontFamily();
  }();
  return family;
}

QFont monospacedDigits(QFont font) {
  // Only the family is replaced; size, weight and the rest of the font passed in are kept.
  font.setFamilies({monospacedDigitFamily()});
  return font;
}

QFont systemFont(double size, QFont::Weight weight) {
  QFont font(fontFamily());
  // Pixel sizes are whole numbers, so a fraction is rounded: 12.5 becomes 13.
  font.setPixelSize(qRound(size));
  font.setWeight(weight);
  return font;
}

QFont textStyle(TextStyle style, QFont::Weight weight) {
  switch (style) {
  case TextStyle::largeTitle:
    return systemFont(26, weight);
  case TextStyle::title:
    return systemFont(22, weight);
  case TextStyle::title2:
    return systemFont(17, weight);
  case TextStyle::title3:
    return systemFont(15, weight);
  case TextStyle::headline:
    // Normal stands for the style's own weight, which is bold here, so a headline in normal weight
    // cannot be had from this function. Any other weight, such as DemiBold, is used as given.
    return systemFont(13, weight == QFont::Normal ? QFont::Bold : weight);
  case TextStyle::body:
    return systemFont(13, weight);
  case TextStyle::callout:
    return systemFont(12, weight);
  case TextStyle::subheadline:
    return systemFont(11, weight);
  case TextStyle::footnote:
  // The three smallest styles share one size, 10.
  case TextStyle::caption:
  case TextStyle::caption2:
    return systemFont(10, weight);
  }
  // Reached only by a value outside the cases above; it then gets the body size.
  return systemFont(13, weight);
}

namespace Colors {
// A token defined through another one copies its rule, so a change to border also changes
// separator and divider, and accentSoft carries selectionBackground with it. Tokens from blackAt
// or whiteAt with an alpha below 1 let the ground show through, so their look depends on what they
// are painted over. The fixed ones, such as the plate colours, stay the same in both appearances.
THEME_COLOR(navy, ThemeColor::fixed(srgb(0.035, 0.085, 0.145)))
THEME_COLOR(windowBackground, lightDark(srgb(0.965, 0.975, 0.985), rgb(14, 19, 26)))
THEME_COLOR(cardBackground, lightDark(rgb(255, 255, 255), rgb(23, 29, 38)))
THEME_COLOR(elevatedBackground, lightDark(rgb(255, 255, 255), rgb(30, 37, 49)))
THEME_COLOR(panelBackground, lightDark(srgb(0.945, 0.958, 0.972), rgb(27, 34, 44)))
THEME_COLOR(accentSoft, accentAt(0.075, 0.16))
THEME_COLOR(subtleFill, lightDark(blackAt(0.04), whiteAt(0.06)))
THEME_COLOR(border, lightDark(blackAt(0.075), whiteAt(0.09)))
THEME_COLOR(borderStrong, lightDark(blackAt(0.12), whiteAt(0.16)))
THEME_COLOR(fieldBackground, lightDark(whiteAt(0.92), whiteAt(0.075)))
THEME_COLOR(fieldBorder, lightDark(blackAt(0.16), whiteAt(0.18)))
THEME_COLOR(textPrimary, primaryColor())
THEME_COLOR(textTertiary, tertiaryColor())
THEME_COLOR(textSecondary, lightDark(rgb(95, 100, 108), rgb(160, 167, 177)))
THEME_COLOR(accent, accentAt(1.0, 1.0))
THEME_COLOR(systemRed, systemRedColor())
THEME_COLOR(systemBlue, systemBlueColor())
THEME_COLOR(systemWindowBackground, windowColor())
THEME_COLOR(brand, navy())
THEME_COLOR(background, windowBackground())
THEME_COLOR(surface, cardBackground())
THEME_COLOR(surfaceSecondary, panelBackground())
THEME_COLOR(selectionBackground, accentSoft())
THEME_COLOR(separator, border())
THEME_COLOR(tint, accent())
THEME_COLOR(cardFill, cardBackground())
THEME_COLOR(contentBackground, cardBackground())
THEME_COLOR(divider, border())
THEME_COLOR(dividerStrong, borderStrong())
THEME_COLOR(blue, systemBlue())
THEME_COLOR(skyBlue, ThemeColor::fixed(rgb(112, 190, 235)))
THEME_COLOR(green, systemGreenColor())
THEME_COLOR(orange, systemOrangeColor())
THEME_COLOR(red, systemRedColor())
THEME_COLOR(secondary, secondaryColor())
THEME_COLOR(skyBlueAdaptive, lightDark(rgb(112, 190, 235), rgb(96, 170, 218)))
THEME_COLOR(whiteOpacity92, ThemeColor::fixed(whiteAt(0.92)))
THEME_COLOR(white, ThemeColor::fixed(rgb(255, 255, 255)))
THEME_COLOR(whiteOpacity58, ThemeColor::fixed(whiteAt(0.58)))
THEME_COLOR(whiteOpacity48, ThemeColor::fixed(whiteAt(0.48)))
THEME_COLOR(whiteOpacity10, ThemeColor::fixed(whiteAt(0.1)))
THEME_COLOR(whiteOpacity07, ThemeColor::fixed(whiteAt(0.07)))
THEME_COLOR(whiteOpacity13, ThemeColor::fixed(whiteAt(0.13)))
THEME_COLOR(pageBackground, lightDark(rgb(236, 239, 243), rgb(10, 15, 21)))
THEME_COLOR(inkFill18, lightDark(rgb(28, 53, 87, 0.18), rgb(143, 169, 201, 0.2)))
THEME_COLOR(pageBackgroundAlternate, lightDark(rgb(245, 247, 250), rgb(15, 21, 29)))
THEME_COLOR(inkFill32, lightDark(rgb(28, 53, 87, 0.32), rgb(143, 169, 201, 0.3)))
THEME_COLOR(plateBackground, ThemeColor::fixed(rgb(255, 255, 255)))
THEME_COLOR(plateText, ThemeColor::fixed(rgb(26, 29, 34)))
THEME_COLOR(plateBand, ThemeColor::fixed(rgb(31, 74, 174)))
THEME_COLOR(plateStars, ThemeColor::fixed(rgb(255, 210, 0)))
THEME_COLOR(plateBandText, ThemeColor::fixed(rgb(255, 255, 255)))
} // namespace Colors

namespace Console {
// Some names here also exist in Colors but are tokens of their own: the dark panelBackground is
// (20, 27, 36) here and (27, 34, 44) there. A change to one does not reach the other. panelShadow
// has alpha 0 in the dark, so it is not seen there.
THEME_COLOR(highlightFill, lightDark(rgb(226, 233, 242), rgb(17, 32, 54)))
THEME_COLOR(inkFill14, lightDark(rgb(28, 53, 87, 0.14), rgb(143, 169, 201, 0.18)))
THEME_COLOR(accent, accentAt(1.0, 1.0))
THEME_COLOR(timelineBackground, lightDark(rgb(255, 255, 255), rgb(14, 24, 38)))
THEME_COLOR(panelBackground, lightDark(rgb(255, 255, 255), rgb(20, 27, 36)))
THEME_COLOR(panelBorder, lightDark(rgb(216, 223, 232), rgb(36, 48, 65)))
THEME_COLOR(panelShadow, lightDark(blackAt(0.05), blackAt(0)))
THEME_COLOR(focusBackground, lightDark(rgb(238, 244, 252), rgb(26, 42, 66)))
THEME_COLOR(accentBorder, accentAt(0.22, 0.35))
THEME_COLOR(accentWash, accentAt(0.045, 0.08))
THEME_COLOR(bandBackground, lightDark(rgb(246, 248, 250), rgb(16, 22, 30)))
THEME_COLOR(bandBorder, lightDark(rgb(225, 230, 236), rgb(30, 40, 52)))
THEME_COLOR(ink, lightDark(rgb(28, 53, 87), rgb(143, 169, 201)))
THEME_COLOR(inkMuted, lightDark(rgb(148, 160, 176), rgb(110, 124, 142)))
THEME_COLOR(weatherSun, ThemeColor::fixed(srgb(1, 0.72, 0.05)))
THEME_COLOR(weatherCloud, ThemeColor::fixed(srgb(0.2, 0.55, 0.92)))
THEME_COLOR(weatherOvercast, ThemeColor::fixed(srgb(0.24, 0.56, 0.88)))
THEME_COLOR(weatherOvercastSecondary, ThemeColor::fixed(srgb(0.48, 0.72, 0.94)))
THEME_COLOR(weatherFog, ThemeColor::fixed(srgb(0.42, 0.68, 0.9)))
THEME_COLOR(weatherFogSecondary, ThemeColor::fixed(srgb(0.68, 0.82, 0.94)))
THEME_COLOR(weatherRain, ThemeColor::fixed(srgb(0.08, 0.46, 0.9)))
THEME_COLOR(weatherRainSecondary, ThemeColor::fixed(srgb(0.4, 0.7, 0.98)))
THEME_COLOR(weatherSnow, ThemeColor::fixed(srgb(0.3, 0.66, 0.94)))
THEME_COLOR(weatherSnowSecondary, lightDark(srgb(0.55, 0.76, 0.95), srgb(0.8, 0.89, 0.99)))
THEME_COLOR(weatherThunder, lightDark(srgb(0.16, 0.4, 0.78), srgb(0.36, 0.56, 0.92)))
THEME_COLOR(markerOrange, ThemeColor::fixed(rgb(255, 138, 0)))
THEME_COLOR(markerBackground, ThemeColor::fixed(rgb(35, 40, 46)))
THEME_COLOR(markerBackgroundRaised, ThemeColor::fixed(rgb(52, 59, 67)))
THEME_COLOR(markerMuted, ThemeColor::fixed(rgb(125, 138, 150)))
THEME_COLOR(markerDark, ThemeColor::fixed(rgb(14, 16, 19)))
THEME_COLOR(markerTextSecondary, ThemeColor::fixed(rgb(255, 255, 255, 0.75)))
THEME_COLOR(markerText, ThemeColor::fixed(rgb(241, 243, 245)))
THEME_COLOR(markerAlert, ThemeColor::fixed(rgb(158, 42, 42)))
THEME_COLOR(markerShadow, ThemeColor::fixed(rgb(0, 0, 0, 0.28)))
} // namespace Console

namespace Typography {
// Entries made with textStyle change along with that style; those made with systemFont name their
// own size and stay as they are.
THEME_FONT(title20, systemFont(20, QFont::DemiBold))
THEME_FONT(captionAlternate, textStyle(TextStyle::caption))
THEME_FONT(semibold15, systemFont(15, QFont::DemiBold))
THEME_FONT(headline, textStyle(TextStyle::headline))
THEME_FONT(title3Bold, textStyle(TextStyle::title3, QFont::Bold))
THEME_FONT(body, textStyle(TextStyle::body))
THEME_FONT(callout, textStyle(TextStyle::callout))
THEME_FONT(caption, textStyle(TextStyle::caption))
THEME_FONT(metric22, systemFont(22, QFont::DemiBold))
THEME_FONT(metric28, systemFont(28, QFont::DemiBold))
THEME_FONT(semibold11, systemFont(11, QFont::DemiBold))
THEME_FONT(badge, systemFont(11, QFont::DemiBold))
THEME_FONT(title28, systemFont(28, QFont::DemiBold))
THEME_FONT(bold11, systemFont(11, QFont::Bold))
THEME_FONT(fieldLabel, systemFont(11, QFont::DemiBold))
THEME_FONT(sectionTitle, systemFont(17, QFont::DemiBold))
THEME_FONT(title24, systemFont(24, QFont::DemiBold))
} // namespace Typography

namespace Header {
// The border is taken from Colors with its namespace written out; a bare border() would find the
// function being defined and call itself while its static is being built.
THEME_COLOR(background, lightDark(rgb(252, 253, 254), rgb(19, 25, 33)))
THEME_COLOR(border, Colors::border())
THEME_FONT(subtitleFont, systemFont(13))
THEME_FONT(metaFont, systemFont(12))
} // namespace Header

namespace ActionCenter {
// The title colour and the group label font follow the general tokens; the other fonts are set
// here, so they can change without touching other areas.
THEME_COLOR(titleColor, Colors::textPrimary())
THEME_FONT(titleFont, systemFont(14, QFont::Medium))
THEME_FONT(bodyFont, systemFont(13))
THEME_FONT(detailFont, systemFont(12))
THEME_FONT(emphasisFont, systemFont(12, QFont::Medium))
THEME_FONT(metaFont, systemFont(12))
THEME_FONT(actionFont, systemFont(12, QFont::Medium))
THEME_FONT(groupLabelFont, Typography::fieldLabel())
} // namespace ActionCenter

namespace NowBand {
THEME_FONT(titleFont, systemFont(13, QFont::DemiBold))
THEME_FONT(detailFont, systemFont(12))
} // namespace NowBand

namespace DashboardCard {
// Label colour and label font are borrowed, from Console and Typography, so a card's label changes
// together with those two tokens.
THEME_COLOR(labelColor, Console::ink())
THEME_FONT(labelFont, Typography::fieldLabel())
THEME_FONT(titleFont, systemFont(15, QFont::Medium))
THEME_FONT(bodyFont, systemFont(12))
THEME_FONT(captionFont, systemFont(11))
} // namespace DashboardCard

namespace Analysis {
// An opaque colour, unlike Colors::divider, which is black or white at a low alpha and takes on
// the ground beneath it.
THEME_COLOR(divider, Console::bandBorder())
} // namespace Analysis

namespace Shadow {
// Black at 4 % in both appearances, as the fixed rule does not look at the appearance.
THEME_COLOR(color, ThemeColor::fixed(blackAt(0.04)))
} // namespace Shadow

namespace Animation {
const ThemeAnimation &standard() {
  // One shared value, built at the first call; the reference handed out stays valid until the
  // program ends.
  static const ThemeAnimation animation{QEasingCurve(QEasingCurve::InOutQuad), 200};
  return animation;
}
} // namespace Animation

} // namespace AppTheme
