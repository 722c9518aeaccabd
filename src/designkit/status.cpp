/*
 * Maps statuses and label styles to theme colours and supplies the kit's shared animations, fonts
 * and card accents. Colours and animations are returned by reference, so whatever is created here
 * lives in function-local statics, built on the first call and kept until the program ends. Fonts
 * are returned by value, so a caller can alter its own.
 */
#include "designkit/status.h"

namespace {
QColor rgb(int r, int g, int b) {
  return QColor(r, g, b);
}
} // namespace

// Several statuses share a colour. Inactive, neutral and values outside the enum leave the switch
// and get the secondary colour; with no default label, compilers can warn about an unhandled
// status.
const ThemeColor &telmokarStatusColor(TelmokarStatus status) {
  switch (status) {
  case TelmokarStatus::active:
  case TelmokarStatus::okay:
  case TelmokarStatus::completed:
    return AppTheme::Colors::green();
  case TelmokarStatus::warning:
  case TelmokarStatus::open:
    return AppTheme::Colors::orange();
  case TelmokarStatus::critical:
  case TelmokarStatus::overdue:
    return AppTheme::Colors::systemRed();
  case TelmokarStatus::inProgress:
    return AppTheme::Colors::accent();
  case TelmokarStatus::inactive:
  case TelmokarStatus::neutral:
    break;
  }
  return AppTheme::Colors::secondary();
}

// Separate from the status mapping: critical is red() here but systemRed() there, so a change to
// one does not reach the other.
const ThemeColor &telmokarStatusStyleColor(TelmokarStatusStyle style) {
  // Static because the function returns a reference to it.
  static const ThemeColor purple = ThemeColor::adaptive(rgb(175, 82, 222), rgb(191, 90, 242));
  switch (style) {
  case TelmokarStatusStyle::information:
    return AppTheme::Colors::blue();
  case TelmokarStatusStyle::success:
    return AppTheme::Colors::green();
  case TelmokarStatusStyle::warning:
    return AppTheme::Colors::orange();
  case TelmokarStatusStyle::critical:
    return AppTheme::Colors::red();
  case TelmokarStatusStyle::purple:
    return purple;
  case TelmokarStatusStyle::neutral:
    break;
  }
  return AppTheme::Colors::secondary();
}

namespace TelmokarDesign {
namespace Motion {
const ThemeAnimation &hover() {
  static const ThemeAnimation animation{QEasingCurve(QEasingCurve::OutCubic), hoverDurationMs};
  return animation;
}
const ThemeAnimation &selection() {
  static const ThemeAnimation animation{QEasingCurve(QEasingCurve::OutCubic), selectionDurationMs};
  return animation;
}
} // namespace Motion

namespace Typography {
QFont bold16() {
  return AppTheme::systemFont(16, QFont::Bold);
}
QFont semibold13() {
  return AppTheme::systemFont(13, QFont::DemiBold);
}
// The underscore stands for the decimal point: 10_5 is 10.5.
QFont medium10_5() {
  return AppTheme::systemFont(10.5, QFont::Medium);
}
QFont medium11_5() {
  return AppTheme::systemFont(11.5, QFont::Medium);
}
QFont bold18() {
  return AppTheme::systemFont(18, QFont::Bold);
}
QFont regular11_5() {
  return AppTheme::systemFont(11.5, QFont::Normal);
}
QFont semibold11() {
  return AppTheme::systemFont(11, QFont::DemiBold);
}
} // namespace Typography
} // namespace TelmokarDesign

namespace TelmokarCardDesign {
// Holds its own copy of blue(), whereas selectedAccent() passes on the kit's accent itself.
const ThemeColor &accent() {
  static const ThemeColor color = AppTheme::Colors::blue();
  return color;
}
const ThemeColor &selectedAccent() {
  return AppTheme::Colors::accent();
}
} // namespace TelmokarCardDesign
