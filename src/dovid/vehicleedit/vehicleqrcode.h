#pragma once

#include "designkit/qrimage.h"
#include "dovid/vehicledata/vehicle.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <optional>

// The text a vehicle's QR code carries, which the drivers' phone app reads: "kd://vehicle/"
// and the trimmed UUID, or "vehicle:" and the id when the vehicle has no (or a blank) UUID.
QString vehicleQRContent(const Vehicle &vehicle);

inline constexpr int kVehicleQRPixelsPerModule = kQRPixelsPerModule;

// The vehicle's QR image: the design kit's QR code of the content.
inline std::optional<QImage> makeVehicleQRImage(const QString &content) {
  return makeQRImage(content);
}

// The A4 page of the QR card, in points.
inline constexpr QSizeF kVehicleQRPageSize{595, 842};

// The one-page PDF of the QR card (A4 portrait, 595 × 842 points): title, subtitle, the code
// in a 316-point square centred at y 174, the vehicle's name and plate, the call to action,
// the content line and the footer at fixed positions. Empty when the PDF cannot be made.
QByteArray vehicleQRCardPDF(const Vehicle &vehicle, const QString &qrContent);

// The proposed file name "TELMOKAR-<plate>.pdf": each of / \ ? % * | " < > : and every blank
// of the plate becomes its own hyphen; everything else stays as it is.
QString vehicleQRCardFileName(const QString &licensePlate);
