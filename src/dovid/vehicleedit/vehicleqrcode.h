#pragma once

#include "dovid/vehicledata/vehicle.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <optional>

// The text a vehicle's QR code carries, which the drivers' phone app reads: "kd://vehicle/"
// and the trimmed UUID, or "vehicle:" and the id when the vehicle has no (or a blank) UUID.
QString vehicleQRContent(const Vehicle &vehicle);

// Pixels per module of the QR image: the image is only ever scaled without interpolation,
// so the modules stay sharp at any size.
inline constexpr int kVehicleQRPixelsPerModule = 12;

// The QR code of `content` (its UTF-8 bytes in byte mode, error correction level M), black
// modules on white, each module 12 × 12 pixels, without a quiet zone; nothing when the text
// cannot be encoded (too long for any QR version).
std::optional<QImage> makeVehicleQRImage(const QString &content);

// The A4 page of the QR card, in points.
inline constexpr QSizeF kVehicleQRPageSize{595, 842};

// The one-page PDF of the QR card (A4 portrait, 595 × 842 points): title, subtitle, the code
// in a 316-point square centred at y 174, the vehicle's name and plate, the call to action,
// the content line and the footer at fixed positions. Empty when the PDF cannot be made.
QByteArray vehicleQRCardPDF(const Vehicle &vehicle, const QString &qrContent);

// The proposed file name "TELMOKAR-<plate>.pdf": each of / \ ? % * | " < > : and every blank
// of the plate becomes its own hyphen; everything else stays as it is.
QString vehicleQRCardFileName(const QString &licensePlate);
