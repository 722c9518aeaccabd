#include "dovid/drivers/driverphotopicker.h"

#include "designkit/modaldialogs.h"
#include "platform/imaging/picturereader.h"
#include "platform/shownpicture.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>

std::optional<PreparedDriverPhoto> prepareDriverPhoto(const QImage &image) {
  if (image.isNull()) return std::nullopt;
  const int side = std::min(image.width(), image.height());
  if (side < 1) return std::nullopt;
  const QImage square =
      image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
  if (square.isNull()) return std::nullopt;
  const int target = std::min(side, kDriverPhotoSide);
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

QCoro::Task<std::optional<DriverPhotoFileResult>> loadDriverPhotoFile(QString path,
                                                                      QObject *owner) {
  const QFileInfo info(path);
  if (info.size() > kDriverPhotoFileLimit)
    co_return DriverPhotoError::server(
        QStringLiteral("Die ausgewählte Bilddatei darf höchstens 30 MB groß sein."));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    co_return DriverPhotoError::server(QStringLiteral("Die Datei konnte nicht gelesen werden."));
  // Read no more than the limit allows, even if the file grew since the check.
  QByteArray bytes = file.read(kDriverPhotoFileLimit + 1);
  if (bytes.size() > kDriverPhotoFileLimit)
    co_return DriverPhotoError::server(
        QStringLiteral("Die ausgewählte Bilddatei darf höchstens 30 MB groß sein."));
  file.close();
  // The square is cut from the middle: read large enough that it keeps its full side for
  // pictures up to twice as long as high.
  const QPointer<QObject> guard(owner);
  auto reading = platform::readPicture(
      {std::move(bytes), QSize(2 * kDriverPhotoSide, 2 * kDriverPhotoSide)}, owner);
  const platform::PictureResult image = co_await std::move(reading);
  const auto shown = platform::shownPicture(image);
  if (!guard || !shown) co_return std::nullopt;
  // Whatever kept the reader from giving a picture, the file is refused as no picture.
  if (shown->failed()) co_return DriverPhotoError::invalidImage(shown->reason);
  auto prepared = prepareDriverPhoto(shown->image);
  if (!prepared) co_return DriverPhotoError::invalidImage();
  co_return *prepared;
}

std::optional<QString> chooseDriverPhotoPath(QWidget *parent) {
  return chooseFileToOpen(
      parent,
      {QStringLiteral("Fahrerfoto auswählen"),
       QStringLiteral("Bilder (*.jpg *.jpeg *.png *.heic *.heif *.gif *.bmp *.webp *.tif *.tiff)"),
       QStringLiteral("Foto auswählen")});
}
