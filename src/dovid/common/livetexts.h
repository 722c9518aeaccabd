#pragma once

#include <QString>
#include <optional>

// "vor 12 s", "vor 3 min", "vor 2 h", "vor 4 d"; nothing for no value or a negative one.
std::optional<QString> relativeAgeText(std::optional<qint64> seconds);

// The speed rounded to whole km/h, halves away from zero: "13 km/h". Nothing for no value, a
// negative one, one that is not finite, or one too large to count.
std::optional<QString> liveSpeedText(std::optional<double> kmh);

// The short form of a place text: the town after a postcode ("80331 München" → "München"),
// else the last piece that names no federal state or country, else the last that names no
// country, else the trimmed text. Nothing for no text or a blank one.
std::optional<QString> shortPlaceName(const std::optional<QString> &text);
