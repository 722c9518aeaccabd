#include "dovid/vehicleedit/vehiclephoto.h"

#include "designkit/modaldialogs.h"
#include "dovid/drivers/driverphotostore.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <cmath>

namespace {

const QString kTooLarge =
    QStringLiteral("Die ausgewählte Bilddatei darf höchstens 30 MB groß sein.");

} // namespace

std::optional<PreparedVehicleImage> prepareVehicleImage(const QImage &image) {
  const double width = image.width(), height = image.height();
  if (image.isNull() || width <= 0 || height <= 0) return std::nullopt;
  const double scale = kVehiclePhotoLongestEdge / std::max(width, height);
  const double targetWidth = scale < 1 ? std::max(width * scale, 1.0) : std::max(width, 1.0);
  const double targetHeight = scale < 1 ? std::max(height * scale, 1.0) : std::max(height, 1.0);
  QImage target(std::max(1, int(std::lround(targetWidth))),
                std::max(1, int(std::lround(targetHeight))), QImage::Format_RGB32);
  if (target.isNull()) return std::nullopt;
  // JPEG has no transparency: a transparent photo is laid on white, not on black.
  target.fill(Qt::white);
  {
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(target.rect()), image, QRectF(image.rect()));
  }
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  if (!buffer.open(QIODevice::WriteOnly) || !target.save(&buffer, "JPEG", 82) || jpeg.isEmpty())
    return std::nullopt;
  const QImage decoded = QImage::fromData(jpeg, "JPEG");
  if (decoded.isNull()) return std::nullopt;
  return PreparedVehicleImage{decoded, jpeg};
}

QImage decodeVehiclePhoto(const QByteArray &bytes) {
  // The drivers' photo decoder: Qt's readers, and libheif for HEIC.
  return decodeDriverPhoto(bytes);
}

VehiclePhotoFileResult loadVehiclePhotoFile(const QString &path) {
  if (QFileInfo(path).size() > kVehiclePhotoFileLimit) return kTooLarge;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QStringLiteral("Das Fahrzeugbild konnte nicht gelesen werden.");
  // No more than the limit allows, even when the file grew since the check.
  const QByteArray bytes = file.read(kVehiclePhotoFileLimit + 1);
  if (bytes.isEmpty() && file.error() != QFileDevice::NoError)
    return QStringLiteral("Das Fahrzeugbild konnte nicht gelesen werden.");
  if (bytes.size() > kVehiclePhotoFileLimit) return kTooLarge;
  const QImage image = decodeVehiclePhoto(bytes);
  if (image.isNull())
    return QStringLiteral("Die ausgewählte Datei konnte nicht als Bild geöffnet werden.");
  auto prepared = prepareVehicleImage(image);
  if (!prepared) return QStringLiteral("Das Fahrzeugbild konnte nicht vorbereitet werden.");
  return std::move(*prepared);
}

std::optional<QString> chooseVehiclePhotoPath(QWidget *parent) {
  return chooseFileToOpen(
      parent,
      {QStringLiteral("Fahrzeugbild auswählen"),
       QStringLiteral("Bilder (*.jpg *.jpeg *.png *.heic *.heif *.gif *.bmp *.webp *.tif *.tiff)"),
       QStringLiteral("Bild auswählen")});
}
