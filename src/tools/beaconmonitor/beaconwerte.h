#pragma once

#include <QString>
#include <optional>

// The checks of the beacon form, on the texts as typed. Spaces and tabs around a value do not
// count; line breaks do.
namespace BeaconWerte {

QString ohneLeerraum(const QString &text);
// 32 hexadecimal digits in groups of 8-4-4-4-12 joined by hyphens, either case.
bool uuidGueltig(const QString &uuid);
// A whole decimal number 0…65535, an optional sign in front; anything else is none.
std::optional<int> zahlWert(const QString &text);

} // namespace BeaconWerte
