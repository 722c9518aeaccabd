#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Photos for a damage report: re-encoded from their pixels alone, so no location, camera or
// other metadata of the picked file reaches the service.

// Longest edge of an uploaded damage photo.
constexpr int kSchadenFotoMaxPixel = 2048;
// Larger picked files are not read at all and count as unreadable.
constexpr qint64 kFotoHoechstBytes = 64LL * 1024 * 1024;

// A new JPEG (quality 82, stored orientation applied, longest edge at most `maxPixel`) from a
// JPEG, PNG, HEIC or other still picture; nothing when the data is no readable picture.
std::optional<QByteArray> jpegOhneMetadaten(const QByteArray &daten, int maxPixel);

// The contents of a picked file, read only up to kFotoHoechstBytes; nothing when it cannot be
// read or is larger.
std::optional<QByteArray> fotoDateiLesen(const QString &pfad);
