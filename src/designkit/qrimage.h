#pragma once

#include <QImage>
#include <QString>
#include <optional>

// Pixels per module of a QR image: the image is only ever scaled without interpolation, so
// the modules stay sharp at any size.
inline constexpr int kQRPixelsPerModule = 12;

// The QR code of `content` (its UTF-8 bytes in byte mode, error correction level M), black
// modules on white, each module 12 × 12 pixels, without a quiet zone; nothing when the text
// cannot be encoded (too long for any QR version).
std::optional<QImage> makeQRImage(const QString &content);
