#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>
#include <optional>
#include <variant>

class QObject;
class QWidget;

// A photo prepared for upload: the redrawn image the preview shows and its JPEG bytes.
struct PreparedVehicleImage {
  QImage image;
  QByteArray jpeg;
};

// At most this many bytes may a picked photo file hold (30 MB; exactly that many is allowed).
inline constexpr qint64 kVehiclePhotoFileLimit = 30LL * 1024 * 1024;
// The longer edge of a prepared photo, at most.
inline constexpr int kVehiclePhotoLongestEdge = 1600;

// The image scaled down so that its longer edge is at most 1600 (a smaller one is never
// enlarged, neither edge falls below 1), on white, as JPEG of quality 82, and that JPEG
// decoded again; nothing when the image is empty or cannot be redrawn or encoded.
std::optional<PreparedVehicleImage> prepareVehicleImage(const QImage &image);

// Why a picked file is not taken: the sheet's message, and when the picture reader gave no
// picture, its reason, which goes only into the message's tooltip and accessible description.
struct VehiclePhotoRefusal {
  QString message;
  QString reason;
};

// A picked file read, checked, read by the picture reader at the prepared size and prepared,
// or the refusal of the first failure. The size is checked before the file is read, so a huge
// file never reaches memory. Whatever keeps the reader from giving a picture is refused as a
// file that is no picture. The reading belongs to `owner`: nothing when it went away.
using VehiclePhotoFileResult = std::variant<PreparedVehicleImage, VehiclePhotoRefusal>;
QCoro::Task<std::optional<VehiclePhotoFileResult>> loadVehiclePhotoFile(QString path,
                                                                        QObject *owner);

// The open panel "Fahrzeugbild auswählen"; nothing when the user cancels or the parent goes
// away while it is open.
std::optional<QString> chooseVehiclePhotoPath(QWidget *parent);
