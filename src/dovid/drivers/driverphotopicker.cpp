#include "dovid/drivers/driverphotopicker.h"

#include "designkit/modaldialogs.h"
#include "dovid/drivers/driverphotostore.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

std::optional<PreparedDriverPhoto> prepareDriverPhoto(const QImage &image) {
  if (image.isNull()) return std::nullopt;
  const int side = std::min(image.width(), image.height());
  if (side < 1) return std::nullopt;
  const QImage square =
      image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
  if (square.isNull()) return std::nullopt;
  const int target = std::min(side, 800);
  QImage bitmap(target, target, QImage::Format_RGB32);
  if (bitmap.isNull()) return std::nullopt;
  bitmap.fill(Qt::white);
  {
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, target, target), square);
  }
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  if (!bitmap.save(&buffer, "JPEG", 85) || jpeg.isEmpty()) return std::nullopt;
  return PreparedDriverPhoto{bitmap, jpeg};
}

DriverPhotoFileResult loadDriverPhotoFile(const QString &path) {
  const QFileInfo info(path);
  if (info.size() > kDriverPhotoFileLimit)
    return DriverPhotoError::server(
        QStringLiteral("Die ausgewählte Bilddatei darf höchstens 30 MB groß sein."));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return DriverPhotoError::server(QStringLiteral("Die Datei konnte nicht gelesen werden."));
  // Read no more than the limit allows, even if the file grew since the check.
  const QByteArray bytes = file.read(kDriverPhotoFileLimit + 1);
  if (bytes.size() > kDriverPhotoFileLimit)
    return DriverPhotoError::server(
        QStringLiteral("Die ausgewählte Bilddatei darf höchstens 30 MB groß sein."));
  const QImage image = decodeDriverPhoto(bytes);
  if (image.isNull()) return DriverPhotoError::invalidImage();
  auto prepared = prepareDriverPhoto(image);
  if (!prepared) return DriverPhotoError::invalidImage();
  return *prepared;
}

std::optional<DriverPhotoFileResult> chooseDriverPhoto(QWidget *parent) {
  const std::optional<QString> path = chooseFileToOpen(
      parent,
      {QStringLiteral("Fahrerfoto auswählen"),
       QStringLiteral("Bilder (*.jpg *.jpeg *.png *.heic *.heif *.gif *.bmp *.webp *.tif *.tiff)"),
       QStringLiteral("Foto auswählen")});
  if (!path) return std::nullopt;
  return loadDriverPhotoFile(*path);
}
