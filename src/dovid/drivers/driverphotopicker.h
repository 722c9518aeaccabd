#pragma once

#include "dovid/drivers/driverphotoapi.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>
#include <variant>

class QWidget;

// A chosen photo: the square preview and the JPEG bytes to upload.
struct PreparedDriverPhoto {
  QImage preview;
  QByteArray jpeg;
};

// At most this many bytes may a chosen file hold (30 MB; exactly that many is allowed).
inline constexpr qint64 kDriverPhotoFileLimit = 30LL * 1024 * 1024;

// The centred square, scaled down to at most 800 pixels a side, as JPEG of quality 85 without
// alpha; nothing when the image cannot be processed.
std::optional<PreparedDriverPhoto> prepareDriverPhoto(const QImage &image);

// Reads and prepares a picked file. The size is checked before the file is read, so a huge
// file never reaches memory.
using DriverPhotoFileResult = std::variant<PreparedDriverPhoto, DriverPhotoError>;
DriverPhotoFileResult loadDriverPhotoFile(const QString &path);

// The file panel "Fahrerfoto auswählen"; nothing when the user cancels.
std::optional<DriverPhotoFileResult> chooseDriverPhoto(QWidget *parent);
