/*
 * Turns a picked file or raw bytes into a fresh JPEG for upload, or into a reason for refusing it.
 * A path goes through fotoDateiLesen, which caps the read, and then jpegOhneMetadaten, which
 * decodes through the picture reader, redraws the pixels and encodes them; bytes already in memory
 * enter at the second step. Failures travel as FotoAblehnung values and become German text only in
 * the last two functions.
 */
#include "tools/damages/fotovorbereitung.h"

#include "platform/imaging/picturereader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>

QCoro::Task<FotoErgebnis> jpegOhneMetadaten(QByteArray daten, int maxPixel, QObject *owner) {
  if (daten.isEmpty() || maxPixel <= 0) co_return std::unexpected(FotoAblehnung::keinBild);
  // Checked here as well as in fotoDateiLesen, because bytes can arrive without having been read
  // from a file.
  if (daten.size() > kFotoHoechstBytes) co_return std::unexpected(FotoAblehnung::dateiZuGross);
  // Named locals: GCC 12 mishandles temporaries inside a co_await expression.
  auto lesen = platform::readPicture({std::move(daten), QSize(maxPixel, maxPixel)}, owner);
  const platform::PictureResult bild = co_await std::move(lesen);
  if (!bild) {
    switch (bild.error()) {
    case platform::PictureFailure::unreadable:
      co_return std::unexpected(FotoAblehnung::keinBild);
    case platform::PictureFailure::tooLarge:
      co_return std::unexpected(FotoAblehnung::zuVieleBildpunkte);
    case platform::PictureFailure::readerEnded:
      co_return std::unexpected(FotoAblehnung::zuGrossOderBeschaedigt);
    case platform::PictureFailure::cancelled:
      break;
    }
    co_return std::unexpected(FotoAblehnung::abgebrochen);
  }
  // A fresh image holds the pixels only: the decoded one may carry the file's texts and colour
  // profile, which the JPEG writer would write back. Transparency turns white.
  QImage pixel(bild->size(), QImage::Format_RGB32);
  pixel.fill(Qt::white);
  {
    // The inner block ends the painter before the image is encoded.
    QPainter maler(&pixel);
    maler.drawImage(0, 0, *bild);
  }
  QByteArray ergebnis;
  QBuffer puffer(&ergebnis);
  puffer.open(QIODevice::WriteOnly);
  QImageWriter schreiber(&puffer, "jpeg");
  schreiber.setQuality(82);
  if (!schreiber.write(pixel) || ergebnis.isEmpty())
    co_return std::unexpected(FotoAblehnung::keinBild);
  co_return FotoJpeg{ergebnis};
}

std::expected<QByteArray, FotoAblehnung> fotoDateiLesen(const QString &pfad) {
  QFile datei(pfad);
  if (!datei.open(QIODevice::ReadOnly)) return std::unexpected(FotoAblehnung::dateiUnlesbar);
  // One byte more than allowed tells an oversized file without reading all of it.
  const QByteArray daten = datei.read(kFotoHoechstBytes + 1);
  // A failed read can also give an empty array, so error() tells it from an empty file, which
  // passes here and is refused later as keinBild.
  if (datei.error() != QFileDevice::NoError) return std::unexpected(FotoAblehnung::dateiUnlesbar);
  if (daten.size() > kFotoHoechstBytes) return std::unexpected(FotoAblehnung::dateiZuGross);
  return daten;
}

QCoro::Task<FotoErgebnis> fotoVorbereiten(QString pfad, int maxPixel, QObject *owner) {
  std::expected<QByteArray, FotoAblehnung> daten = fotoDateiLesen(pfad);
  if (!daten) co_return std::unexpected(daten.error());
  auto vorbereiten = jpegOhneMetadaten(std::move(*daten), maxPixel, owner);
  co_return co_await std::move(vorbereiten);
}

QString ablehnungsGrund(FotoAblehnung ablehnung) {
  switch (ablehnung) {
  case FotoAblehnung::dateiUnlesbar:
    return QStringLiteral("Datei nicht lesbar");
  case FotoAblehnung::dateiZuGross:
    // 67108864 / 1048576 gives 64, so the text follows the constant.
    return QStringLiteral("zu groß, mehr als %1 MB").arg(kFotoHoechstBytes / (1024 * 1024));
  case FotoAblehnung::zuVieleBildpunkte:
    return QStringLiteral("zu groß, zu viele Bildpunkte");
  case FotoAblehnung::zuGrossOderBeschaedigt:
    return QStringLiteral("zu groß oder beschädigt");
  case FotoAblehnung::keinBild:
  case FotoAblehnung::abgebrochen:
    break;
  }
  return QStringLiteral("kein lesbares Bild");
}

QString nichtUebernommen(const QString &pfad, FotoAblehnung ablehnung) {
  // Both values go into one arg() call: a file name that itself contains %2 is then left as it is.
  return QStringLiteral("„%1“ (%2)").arg(QFileInfo(pfad).fileName(), ablehnungsGrund(ablehnung));
}
