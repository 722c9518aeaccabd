#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <expected>

// Photos for a damage report: re-encoded from their pixels alone, so no location, camera or
// other metadata of the picked file reaches the service.

// Longest edge of an uploaded damage photo.
constexpr int kSchadenFotoMaxPixel = 2048;
// Larger picked files are not read at all.
constexpr qint64 kFotoHoechstBytes = 64LL * 1024 * 1024;

// Why a picked file is not taken as a photo.
enum class FotoAblehnung {
  dateiUnlesbar,          // the file cannot be opened or read
  dateiZuGross,           // more than kFotoHoechstBytes
  zuVieleBildpunkte,      // declares more pixels than the picture reader takes
  keinBild,               // no readable picture
  zuGrossOderBeschaedigt, // the picture reader went past its limits or ended on it
  abgebrochen,            // the owner of the reading went away
};

// The reason as a pick names it beside the file: "zu groß, mehr als 64 MB", "kein lesbares
// Bild", …
QString ablehnungsGrund(FotoAblehnung ablehnung);

// A photo prepared for upload: a JPEG without metadata. (A plain QByteArray as the value of an
// awaited std::expected does not compile with GCC 12: it converts from nullptr.)
struct FotoJpeg {
  QByteArray daten;
  bool operator==(const FotoJpeg &) const = default;
};
using FotoErgebnis = std::expected<FotoJpeg, FotoAblehnung>;

// A new JPEG (quality 82, stored orientation applied, longest edge at most `maxPixel`) from a
// JPEG, PNG, HEIC or other still picture, which the picture reader reads; why not, when it gives
// no picture. The reading belongs to `owner` and ends with it (`abgebrochen`).
QCoro::Task<FotoErgebnis> jpegOhneMetadaten(QByteArray daten, int maxPixel, QObject *owner);

// The contents of a picked file, read only up to kFotoHoechstBytes; why not, when it cannot be
// read or is larger.
std::expected<QByteArray, FotoAblehnung> fotoDateiLesen(const QString &pfad);

// How a pick names a refused file: „<file name>“ (<reason>).
QString nichtUebernommen(const QString &pfad, FotoAblehnung ablehnung);

// A picked file read and prepared with jpegOhneMetadaten; why not, when it is not taken.
QCoro::Task<FotoErgebnis> fotoVorbereiten(QString pfad, int maxPixel, QObject *owner);
