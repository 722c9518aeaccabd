/*
 * Names the colours, fonts, measures and animation that the widgets draw with. A colour accessor
 * hands out a ThemeColor token, and the token becomes a QColor only when it is read through
 * resolve, color or the implicit conversion. Widgets therefore read tokens inside paintEvent: a
 * QColor kept from an earlier read stays at the appearance of that moment. Fonts are returned by
 * value, and the measures are compile-time constants grouped by the part of the interface that
 * uses them.
 */
#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QFont>
#include <functional>

class QApplication;

// The design tokens of both products. Colours resolve for the current appearance each time
// they are read; fonts use Inter where installed, else the desktop's sans-serif. Measures are
// logical pixels.

enum class Appearance { light, dark };

// Dark when TELMOKAR_APPEARANCE says so, else when the application palette's window colour
// is dark.
Appearance currentAppearance();

// A colour token: fixed, or one value per appearance, resolved when it is drawn.
class ThemeColor {
public:
  using Resolver = std::function<QColor(Appearance)>;

  // A plain colour converts implicitly, so components that take a token also take a colour.
  ThemeColor(QColor color) : ThemeColor(fixed(color)) {}
  // Without this overload Qt::white would need two user-defined conversions, to QColor and then to
  // ThemeColor, and C++ applies only one implicitly.
  ThemeColor(Qt::GlobalColor color) : ThemeColor(fixed(QColor(color))) {}

  // Both public constructors delegate to the token made here, so the body must start from a
  // Resolver; going through ThemeColor(QColor) would recurse without end.
  static ThemeColor fixed(QColor color);
  // The light value comes first. Both parameters have the same type, so swapped arguments still
  // compile. Alpha belongs to each value: the chip hover fill in buttons.cpp pairs black at alpha
  // 10 with white at alpha 15.
  static ThemeColor adaptive(QColor light, QColor dark);
  // The resolver must be callable, since resolve calls it without a check and an empty
  // std::function throws std::bad_function_call when the colour is read.
  static ThemeColor resolved(Resolver resolver);

  // Uses the appearance it is given and does not look at the current one, so either variant can be
  // had at any time.
  QColor resolve(Appearance appearance) const { return m_resolver(appearance); }
  // Looks the appearance up again on each call, so the result should be used at once and not
  // stored.
  QColor color() const { return resolve(currentAppearance()); }
  // Lets a token stand where a QColor is expected. Because QColor also converts to ThemeColor, a
  // conditional expression that mixes the two types is ambiguous and does not compile; call
  // color() on the token there, as buttons.cpp does. A variable declared with auto holds the
  // token, not the colour.
  operator QColor() const { return color(); }

private:
  // Private and explicit, so a function becomes a colour only through the named factories.
  explicit ThemeColor(Resolver resolver) : m_resolver(std::move(resolver)) {}
  Resolver m_resolver;
};

// The platform's standard text styles, mapped to sizes of the desktop design.
enum class TextStyle {
  largeTitle,
  title,
  title2,
  title3,
  headline,
  body,
  callout,
  subheadline,
  footnote,
  caption,
  caption2
};

// The two values that QPropertyAnimation takes through setEasingCurve and setDuration.
struct ThemeAnimation {
  QEasingCurve curve;
  int durationMs;
};

namespace AppTheme {

// A colour as a style-sheet value, alpha included ("#AARRGGBB").
inline QString styleSheetColor(const QColor &color) {
  // QColor::name() without a format drops the alpha. HexArgb puts it first, so QColor(0, 0, 0, 10)
  // gives "#0a000000". The string is fixed once made: a style sheet built from a token has to be
  // set again to follow a change of appearance.
  return color.name(QColor::HexArgb);
}

// Sets the application palette for the appearance (a dark palette when forced or detected).
void applyApplicationPalette(QApplication &application);

// The family used by every font of the design: Inter where installed.
QString fontFamily();
// Takes the size directly, as the 13 and 12 pixel labels in buttons.cpp do; textStyle takes it
// from a named style.
QFont systemFont(double size, QFont::Weight weight = QFont::Normal);
QFont textStyle(TextStyle style, QFont::Weight weight = QFont::Normal);

namespace Layout {
// Equal numbers are still separate measures: dimension4 and dimension11 are both 225, and changing
// one leaves the other alone. Being inline, each constant is one entity across all the files that
// include this header.
inline constexpr double dimension1 = 24, dimension2 = 20, dimension3 = 18, dimension4 = 225,
                        dimension5 = 48, dimension6 = 30, dimension7 = 36, dimension8 = 46,
                        dimension9 = 215, dimension10 = 320, dimension11 = 225, dimension12 = 24,
                        dimension13 = 20, dimension14 = 18, dimension15 = 48, dimension16 = 390,
                        dimension17 = 12, dimension18 = 28, dimension19 = 24, dimension20 = 24,
                        dimension21 = 16, dimension22 = 18, dimension23 = 20, dimension24 = 170,
                        dimension25 = 155, dimension26 = 18, dimension27 = 20, dimension28 = 12,
                        dimension29 = 40, dimension30 = 42, dimension31 = 48, dimension32 = 82;
} // namespace Layout

namespace Colors {
// These accessors return references, so a token has to outlive its callers. A function-local
// static, as countedChipHoverFill in buttons.cpp uses, meets that and is built at the first call,
// whatever the order in which files are initialised.
const ThemeColor &brand();
const ThemeColor &background();
const ThemeColor &surface();
const ThemeColor &surfaceSecondary();
const ThemeColor &selectionBackground();
const ThemeColor &separator();
const ThemeColor &tint();
const ThemeColor &systemWindowBackground();
const ThemeColor &cardFill();
const ThemeColor &contentBackground();
const ThemeColor &divider();
const ThemeColor &dividerStrong();
const ThemeColor &blue();
const ThemeColor &skyBlue();
const ThemeColor &green();
const ThemeColor &orange();
const ThemeColor &red();
const ThemeColor &secondary();
const ThemeColor &navy();
const ThemeColor &windowBackground();
const ThemeColor &cardBackground();
const ThemeColor &elevatedBackground();
const ThemeColor &panelBackground();
const ThemeColor &accentSoft();
// buttons.cpp lays this over elevatedBackground for a hovered or pressed button and uses it alone
// under a hovered chip.
const ThemeColor &subtleFill();
const ThemeColor &border();
const ThemeColor &borderStrong();
const ThemeColor &fieldBackground();
const ThemeColor &fieldBorder();
const ThemeColor &textPrimary();
const ThemeColor &textTertiary();
const ThemeColor &textSecondary();
const ThemeColor &accent();
const ThemeColor &systemRed();
const ThemeColor &systemBlue();
const ThemeColor &skyBlueAdaptive();
const ThemeColor &whiteOpacity92();
const ThemeColor &white();
const ThemeColor &whiteOpacity58();
const ThemeColor &whiteOpacity48();
const ThemeColor &whiteOpacity10();
const ThemeColor &whiteOpacity07();
const ThemeColor &whiteOpacity13();
const ThemeColor &pageBackground();
const ThemeColor &inkFill18();
const ThemeColor &pageBackgroundAlternate();
const ThemeColor &inkFill32();
const ThemeColor &plateBackground();
const ThemeColor &plateText();
const ThemeColor &plateBand();
const ThemeColor &plateStars();
const ThemeColor &plateBandText();
} // namespace Colors

namespace Console {
const ThemeColor &highlightFill();
const ThemeColor &inkFill14();
// A separate token from Colors::accent, as panelBackground is from Colors::panelBackground. Keep
// the namespace in the call: with both namespaces opened by using-directives the bare name is
// ambiguous.
const ThemeColor &accent();
const ThemeColor &timelineBackground();
const ThemeColor &panelBackground();
const ThemeColor &panelBorder();
const ThemeColor &panelShadow();
const ThemeColor &focusBackground();
const ThemeColor &accentBorder();
const ThemeColor &accentWash();
const ThemeColor &bandBackground();
const ThemeColor &bandBorder();
const ThemeColor &ink();
const ThemeColor &inkMuted();
const ThemeColor &weatherSun();
const ThemeColor &weatherCloud();
const ThemeColor &weatherOvercast();
const ThemeColor &weatherOvercastSecondary();
const ThemeColor &weatherFog();
const ThemeColor &weatherFogSecondary();
const ThemeColor &weatherRain();
const ThemeColor &weatherRainSecondary();
const ThemeColor &weatherSnow();
const ThemeColor &weatherSnowSecondary();
const ThemeColor &weatherThunder();
const ThemeColor &markerOrange();
const ThemeColor &markerBackground();
const ThemeColor &markerBackgroundRaised();
const ThemeColor &markerMuted();
const ThemeColor &markerDark();
const ThemeColor &markerTextSecondary();
const ThemeColor &markerText();
const ThemeColor &markerAlert();
const ThemeColor &markerShadow();
inline constexpr double panelCornerRadius = 12;
inline constexpr double dimension1 = 10, dimension2 = 8, dimension3 = 48, dimension4 = 32;
} // namespace Console

namespace Typography {
QFont title20();
QFont captionAlternate();
QFont semibold15();
QFont headline();
QFont title3Bold();
QFont body();
QFont callout();
QFont caption();
QFont metric22();
QFont metric28();
QFont semibold11();
// TelmokarFilterChip both measures and draws its plain style with this font, so a change here
// resizes those chips.
QFont badge();
QFont title28();
QFont bold11();
QFont fieldLabel();
inline constexpr double fieldLabelTracking = 0.6;
QFont sectionTitle();
QFont title24();
} // namespace Typography

namespace Header {
const ThemeColor &background();
const ThemeColor &border();
inline constexpr double logoSize = 42;
QFont subtitleFont();
inline constexpr double titleSpacing = 2;
QFont metaFont();
inline constexpr double borderWidth = 1;
inline constexpr double dimension1 = 10, dimension2 = 6, dimension3 = 6, dimension4 = 12,
                        dimension5 = 12, dimension6 = 8, dimension7 = 6;
} // namespace Header

namespace ActionCenter {
const ThemeColor &titleColor();
QFont titleFont();
QFont bodyFont();
QFont detailFont();
QFont emphasisFont();
QFont metaFont();
QFont actionFont();
QFont groupLabelFont();
inline constexpr double groupLabelTracking = 0.6;
} // namespace ActionCenter

namespace NowBand {
QFont titleFont();
QFont detailFont();
inline constexpr double opacity1 = 0.07, opacity2 = 0.1;
inline constexpr double dimension1 = 3, dimension2 = 14, dimension3 = 13;
} // namespace NowBand

namespace DashboardCard {
const ThemeColor &labelColor();
QFont labelFont();
inline constexpr double labelTracking = 0.6;
QFont titleFont();
QFont bodyFont();
QFont captionFont();
inline constexpr double dimension1 = 7, dimension2 = 4, dimension3 = 24, dimension4 = 48,
                        dimension5 = 20, dimension6 = 14, dimension7 = 16, dimension8 = 12,
                        dimension9 = 10;
} // namespace DashboardCard

namespace Analysis {
const ThemeColor &divider();
inline constexpr double dimension1 = 16, dimension2 = 12, dimension3 = 140, dimension4 = 0.4,
                        dimension5 = 3, dimension6 = 16, dimension7 = 14, dimension8 = 22,
                        dimension9 = 7, dimension10 = 13, dimension11 = 8;
} // namespace Analysis

namespace Spacing {
// Each step adds 4 to the one before, from 4 up to 24.
inline constexpr double xxs = 4, xs = 8, s = 12, m = 16, l = 20, xl = 24;
} // namespace Spacing

namespace Radius {
// large and card are both 14 but remain separate, so that cards can change alone.
inline constexpr double small = 8, medium = 10, large = 14, card = 14, extraLarge = 18;
} // namespace Radius

namespace Shadow {
const ThemeColor &color();
inline constexpr double radius = 10;
inline constexpr double y = 4;
} // namespace Shadow

namespace Animation {
const ThemeAnimation &standard();
} // namespace Animation

} // namespace AppTheme
