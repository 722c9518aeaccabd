#pragma once

#include "dovid/drivers/driverphotoapi.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>
#include <optional>
#include <variant>

class QObject;
class QWidget;

// A chosen photo: the square preview and the JPEG bytes to upload.
struct PreparedDriverPhoto {
  QImage preview;
  QByteArray jpeg;
};

// At most this many bytes may a chosen file hold (30 MB; exactly that many is allowed).
inline constexpr qint64 kDriverPhotoFileLimit = 30LL * 1024 * 1024;
// The side of the uploaded square, at most.
inline constexpr int kDriverPhotoSide = 800;

// The centred square, scaled down to at most 800 pixels a side, as JPEG of quality 85 without
// alpha; nothing when the image cannot be processed.
std::optional<PreparedDriverPhoto> prepareDriverPhoto(const QImage &image);

// Reads a picked file, has the picture reader read it at the prepared size and prepares it.
// The size is checked before the file is read, so a huge file never reaches memory. A file the
// reader gives no picture for is an invalid image, with the reader's reason. The reading belongs
// to `owner`: nothing when it went away.
using DriverPhotoFileResult = std::variant<PreparedDriverPhoto, DriverPhotoError>;
QCoro::Task<std::optional<DriverPhotoFileResult>> loadDriverPhotoFile(QString path, QObject *owner);

// The file panel "Fahrerfoto auswählen": the chosen file, nothing when the user cancels.
std::optional<QString> chooseDriverPhotoPath(QWidget *parent);
