/*
 * Turns a picked picture file into the preview image and JPEG bytes of a vehicle photo.
 * `loadVehiclePhotoFile` checks and reads the file, awaits the picture reader and hands its image
 * to `prepareVehicleImage`, which scales and encodes it. Refusals travel back as values with a
 * German message, while an empty optional means there is nobody left to tell or nothing to show.
 */
#include "dovid/vehicleedit/vehiclephoto.h"

#include "designkit/modaldialogs.h"
#include "platform/imaging/picturereader.h"
#include "platform/shownpicture.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <cmath>

namespace {

const VehiclePhotoRefusal kTooLarge{
    QStringLiteral("Die ausgewählte Bilddatei darf höchstens 30 MB groß sein."), {}};
const VehiclePhotoRefusal kUnreadableFile{
    QStringLiteral("Das Fahrzeugbild konnte nicht gelesen werden."), {}};

} // namespace

std::optional<PreparedVehicleImage> prepareVehicleImage(const QImage &image) {
  const double width = image.width(), height = image.height();
  if (image.isNull() || width <= 0 || height <= 0) return std::nullopt;
  // 4000 x 3000 gives 0.4 and so 1600 x 1200; 800 x 600 gives 2 and keeps its size. For 8000 x 2
  // the height would be 0.4 and is raised to 1.
  const double scale = kVehiclePhotoLongestEdge / std::max(width, height);
  const double targetWidth = scale < 1 ? std::max(width * scale, 1.0) : std::max(width, 1.0);
  const double targetHeight = scale < 1 ? std::max(height * scale, 1.0) : std::max(height, 1.0);
  QImage target(std::max(1, int(std::lround(targetWidth))),
                std::max(1, int(std::lround(targetHeight))), QImage::Format_RGB32);
  if (target.isNull()) return std::nullopt;
  // JPEG has no transparency: a transparent photo is laid on white, not on black.
  target.fill(Qt::white);
  {
    // The block ends the painter before the image is saved below.
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(target.rect()), image, QRectF(image.rect()));
  }
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  if (!buffer.open(QIODevice::WriteOnly) || !target.save(&buffer, "JPEG", 82) || jpeg.isEmpty())
    return std::nullopt;
  // Our own JPEG, at most 1600 on the long edge: no outside picture, read here.
  const QImage decoded = QImage::fromData(jpeg, "JPEG");
  if (decoded.isNull()) return std::nullopt;
  return PreparedVehicleImage{decoded, jpeg};
}

QCoro::Task<std::optional<VehiclePhotoFileResult>> loadVehiclePhotoFile(QString path,
                                                                        QObject *owner) {
  // The size is 0 for a missing file, which therefore passes here and is refused when opening
  // fails.
  if (QFileInfo(path).size() > kVehiclePhotoFileLimit) co_return kTooLarge;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) co_return kUnreadableFile;
  // No more than the limit allows, even when the file grew since the check.
  QByteArray bytes = file.read(kVehiclePhotoFileLimit + 1);
  // An empty result alone is no read error: an empty file goes on to the picture reader.
  if (bytes.isEmpty() && file.error() != QFileDevice::NoError) co_return kUnreadableFile;
  if (bytes.size() > kVehiclePhotoFileLimit) co_return kTooLarge;
  file.close();
  // Taken before the await, during which `owner` may be destroyed; afterwards only the guard may
  // be asked.
  const QPointer<QObject> guard(owner);
  auto reading = platform::readPicture(
      {std::move(bytes), QSize(kVehiclePhotoLongestEdge, kVehiclePhotoLongestEdge)}, owner);
  const platform::PictureResult image = co_await std::move(reading);
  const auto shown = platform::shownPicture(image);
  if (!guard || !shown) co_return std::nullopt;
  if (shown->failed())
    co_return VehiclePhotoRefusal{
        QStringLiteral("Die ausgewählte Datei konnte nicht als Bild geöffnet werden."),
        shown->reason};
  auto prepared = prepareVehicleImage(shown->image);
  if (!prepared)
    co_return VehiclePhotoRefusal{
        QStringLiteral("Das Fahrzeugbild konnte nicht vorbereitet werden."), {}};
  // Moved into the result, so the image and its bytes are not copied.
  co_return std::move(*prepared);
}

std::optional<QString> chooseVehiclePhotoPath(QWidget *parent) {
  return chooseFileToOpen(
      parent,
      {QStringLiteral("Fahrzeugbild auswählen"),
       QStringLiteral("Bilder (*.jpg *.jpeg *.png *.heic *.heif *.gif *.bmp *.webp *.tif *.tiff)"),
       QStringLiteral("Bild auswählen")});
}
