#include "tools/damages/fotovorbereitung.h"

#include "platform/imaging/heifpictures.h"
#include "platform/imaging/imagedecoder.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

QSize begrenzt(const QSize &groesse, int maxPixel) {
  const int laengste = std::max(groesse.width(), groesse.height());
  if (laengste <= maxPixel || laengste <= 0) return groesse;
  const double faktor = double(maxPixel) / double(laengste);
  return QSize(std::max(1, int(std::lround(groesse.width() * faktor))),
               std::max(1, int(std::lround(groesse.height() * faktor))));
}

QImage lesen(const QByteArray &daten, int maxPixel) {
  if (platform::looksLikeHeif(daten)) {
    // libheif applies the stored rotation itself.
    const QImage bild = platform::decodeImage(daten);
    if (bild.isNull()) return {};
    const QSize ziel = begrenzt(bild.size(), maxPixel);
    return ziel == bild.size() ? bild
                               : bild.scaled(ziel, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  QBuffer puffer;
  puffer.setData(daten);
  puffer.open(QIODevice::ReadOnly);
  QImageReader leser(&puffer);
  leser.setAutoTransform(true);
  // Decoded directly at the reduced size where the format allows; the rotation comes after, so
  // the raw size decides. Qt checks its allocation limit against the reduced picture only, while
  // the decoder may still work at the full size (a progressive JPEG's coefficients).
  const QSize reduziert = begrenzt(leser.size(), maxPixel);
  if (!platform::qtReadingFitsLimit(daten, reduziert)) return {};
  leser.setScaledSize(reduziert);
  QImage bild = leser.read();
  if (bild.isNull()) return {};
  const QSize ziel = begrenzt(bild.size(), maxPixel);
  if (ziel != bild.size())
    bild = bild.scaled(ziel, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return bild;
}

} // namespace

std::optional<QByteArray> jpegOhneMetadaten(const QByteArray &daten, int maxPixel) {
  if (daten.isEmpty() || daten.size() > kFotoHoechstBytes || maxPixel <= 0) return std::nullopt;
  const QImage bild = lesen(daten, maxPixel);
  if (bild.isNull()) return std::nullopt;
  // A fresh image holds the pixels only: the decoded one may carry the file's texts and colour
  // profile, which the JPEG writer would write back. Transparency turns white.
  QImage pixel(bild.size(), QImage::Format_RGB32);
  pixel.fill(Qt::white);
  {
    QPainter maler(&pixel);
    maler.drawImage(0, 0, bild);
  }
  QByteArray ergebnis;
  QBuffer puffer(&ergebnis);
  puffer.open(QIODevice::WriteOnly);
  QImageWriter schreiber(&puffer, "jpeg");
  schreiber.setQuality(82);
  if (!schreiber.write(pixel) || ergebnis.isEmpty()) return std::nullopt;
  return ergebnis;
}

std::expected<QByteArray, FotoAblehnung> fotoDateiLesen(const QString &pfad) {
  QFile datei(pfad);
  if (!datei.open(QIODevice::ReadOnly)) return std::unexpected(FotoAblehnung::dateiUnlesbar);
  // One byte more than allowed tells an oversized file without reading all of it.
  const QByteArray daten = datei.read(kFotoHoechstBytes + 1);
  if (datei.error() != QFileDevice::NoError) return std::unexpected(FotoAblehnung::dateiUnlesbar);
  if (daten.size() > kFotoHoechstBytes) return std::unexpected(FotoAblehnung::dateiZuGross);
  return daten;
}

std::expected<QByteArray, FotoAblehnung> fotoVorbereiten(const QString &pfad, int maxPixel) {
  const auto daten = fotoDateiLesen(pfad);
  if (!daten) return std::unexpected(daten.error());
  if (std::optional<QByteArray> jpeg = jpegOhneMetadaten(*daten, maxPixel)) return *jpeg;
  // Only the headers are read here: a picture refused for its size is named as too large, not as
  // unreadable.
  if (platform::looksLikeHeif(*daten))
    return std::unexpected(platform::heifPixelFit(*daten) == platform::HeifFit::beyondLimit
                               ? FotoAblehnung::zuVieleBildpunkte
                               : FotoAblehnung::keinBild);
  QBuffer puffer;
  puffer.setData(*daten);
  puffer.open(QIODevice::ReadOnly);
  const QSize erklaert = QImageReader(&puffer).size();
  if (erklaert.isValid() && !platform::qtReadingFitsLimit(*daten, begrenzt(erklaert, maxPixel)))
    return std::unexpected(FotoAblehnung::zuVieleBildpunkte);
  return std::unexpected(FotoAblehnung::keinBild);
}

QString ablehnungsGrund(FotoAblehnung ablehnung) {
  switch (ablehnung) {
  case FotoAblehnung::dateiUnlesbar:
    return QStringLiteral("Datei nicht lesbar");
  case FotoAblehnung::dateiZuGross:
    return QStringLiteral("zu groß, mehr als %1 MB").arg(kFotoHoechstBytes / (1024 * 1024));
  case FotoAblehnung::zuVieleBildpunkte:
    return QStringLiteral("zu groß, zu viele Bildpunkte");
  case FotoAblehnung::keinBild:
    break;
  }
  return QStringLiteral("kein lesbares Bild");
}

QString nichtUebernommen(const QString &pfad, FotoAblehnung ablehnung) {
  return QStringLiteral("„%1“ (%2)").arg(QFileInfo(pfad).fileName(), ablehnungsGrund(ablehnung));
}
