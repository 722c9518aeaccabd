#pragma once

#include "designkit/apptheme.h"
#include "platform/telmokarstatus.h"

#include <QColor>
#include <QFont>

// The colour of a status, the single source of status colouring.
const ThemeColor &telmokarStatusColor(TelmokarStatus status);

// Six colour styles for labels (the status pill).
enum class TelmokarStatusStyle { information, success, warning, critical, purple, neutral };

const ThemeColor &telmokarStatusStyleColor(TelmokarStatusStyle style);

// Fixed design constants of the kit.
namespace TelmokarDesign {
namespace Card {
inline constexpr double cornerRadius = 17;
inline constexpr double contentPadding = 14, contentSpacing = 14, sectionSpacing = 14;
inline constexpr double shadowOpacity = 0.04;
inline constexpr double hoverShadowOpacity = 0.085;
inline constexpr double shadowRadius = 7;
inline constexpr double hoverShadowRadius = 10;
inline constexpr double shadowY = 3;
inline constexpr double hoverShadowY = 4;
inline constexpr double hoverLift = -2;
} // namespace Card

namespace Motion {
inline constexpr double hoverScale = 1.008;
inline constexpr double selectedScale = 1.008;
inline constexpr double selectedHoverScale = 1.018;
inline constexpr int hoverDurationMs = 170;
inline constexpr int selectionDurationMs = 200;
const ThemeAnimation &hover();
const ThemeAnimation &selection();
} // namespace Motion

namespace Typography {
QFont bold16();
QFont semibold13();
QFont medium10_5();
QFont medium11_5();
QFont bold18();
QFont regular11_5();
QFont semibold11();
} // namespace Typography
} // namespace TelmokarDesign

// Constants of the card design shared by the kit's cards.
namespace TelmokarCardDesign {
inline constexpr double cornerRadius = 16;
inline constexpr double selectionCornerRadius = 14;
inline constexpr double padding = 16;
inline constexpr double selectionPadding = 12;
inline constexpr double fillOpacity = 0.045;
inline constexpr double hoverFillOpacity = 0.075;
inline constexpr double selectedFillOpacity = 0.065;
inline constexpr double borderOpacity = 0.12;
inline constexpr double hoverBorderOpacity = 0.22;
inline constexpr double iconFillOpacity = 0.10;
inline constexpr double hoverIconFillOpacity = 0.14;
const ThemeColor &accent();
const ThemeColor &selectedAccent();
} // namespace TelmokarCardDesign
