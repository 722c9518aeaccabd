#pragma once

#include <QByteArray>
#include <QString>
#include <expected>
#include <optional>

// Photos for a damage report: re-encoded from their pixels alone, so no location, camera or
// other metadata of the picked file reaches the service.

// Longest edge of an uploaded damage photo.
constexpr int kSchadenFotoMaxPixel = 2048;
// Larger picked files are not read at all.
constexpr qint64 kFotoHoechstBytes = 64LL * 1024 * 1024;

// Why a picked file is not taken as a photo.
enum class FotoAblehnung {
  dateiUnlesbar,     // the file cannot be opened or read
  dateiZuGross,      // more than kFotoHoechstBytes
  zuVieleBildpunkte, // declares more pixels than any decoder here takes
  keinBild,          // no readable picture
};

// The reason as a pick names it beside the file: "zu groß, mehr als 64 MB", "kein lesbares
// Bild", …
QString ablehnungsGrund(FotoAblehnung ablehnung);

// A new JPEG (quality 82, stored orientation applied, longest edge at most `maxPixel`) from a
// JPEG, PNG, HEIC or other still picture; nothing when the data is no readable picture.
std::optional<QByteArray> jpegOhneMetadaten(const QByteArray &daten, int maxPixel);

// The contents of a picked file, read only up to kFotoHoechstBytes; why not, when it cannot be
// read or is larger.
std::expected<QByteArray, FotoAblehnung> fotoDateiLesen(const QString &pfad);

// How a pick names a refused file: „<file name>“ (<reason>).
QString nichtUebernommen(const QString &pfad, FotoAblehnung ablehnung);

// A picked file read and prepared with jpegOhneMetadaten; why not, when it is not taken.
std::expected<QByteArray, FotoAblehnung> fotoVorbereiten(const QString &pfad, int maxPixel);
