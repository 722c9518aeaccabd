/*
 * Turns a vehicle into the text of its QR code and into a printable one-page PDF, and derives the
 * file name proposed for saving it. The PDF is painted straight into memory: a buffer feeds the
 * PDF writer, and a painter on that writer places each text at a fixed height, so a missing part
 * leaves a gap instead of moving the rest. An empty byte array is the only failure signal, so
 * callers must test for it before writing a file.
 */
#include "dovid/vehicleedit/vehicleqrcode.h"

#include "designkit/apptheme.h"
#include "dovid/vehicleedit/vehicledrafts.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <memory>

namespace {

// The colours of the printed card: always black on white, whatever the desktop's appearance.
QColor secondaryInk() {
  return QColor(0, 0, 0, 128);
}

QColor plateBlue() {
  return QColor(0, 122, 255);
}

QFont monospacedFont(int pixelSize, QFont::Weight weight) {
  // The size is in device units, which at the PDF's 72 dots per inch are points.
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  return font;
}

// One text of the page: centred in the column between the side margins, wrapped when needed.
void drawPageText(QPainter &painter, const QString &text, const QFont &font, const QColor &color,
                  double y, double height, double pageWidth) {
  painter.setFont(font);
  painter.setPen(color);
  // 36 on either side: on the 595 wide page the text column is 523 wide.
  painter.drawText(QRectF(36, y, pageWidth - 72, height),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
}

} // namespace

QString vehicleQRContent(const Vehicle &vehicle) {
  // A missing UUID and one of blanks both end up empty here and fall through to the id.
  const QString uuid = trimmedText(vehicle.vehicleUUID.value_or(QString()));
  if (!uuid.isEmpty()) return QStringLiteral("kd://vehicle/") + uuid;
  return QStringLiteral("vehicle:") + QString::number(vehicle.id);
}

QByteArray vehicleQRCardPDF(const Vehicle &vehicle, const QString &qrContent) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly)) return {};
  {
    // The inner block ends the painter and the writer, in that order, before the buffer they write
    // to is closed and the bytes are returned.
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one device unit is one point.
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(kVehicleQRPageSize, QPageSize::Point),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer.setTitle(QStringLiteral("TELMOKAR QR-Code"));
    QPainter painter;
    if (!painter.begin(&writer)) return {};
    const double width = kVehicleQRPageSize.width();
    painter.fillRect(QRectF(QPointF(0, 0), kVehicleQRPageSize), Qt::white);

    drawPageText(painter, QStringLiteral("TELMOKAR"), AppTheme::systemFont(32, QFont::Bold),
                 Qt::black, 72, 42, width);
    drawPageText(painter, QStringLiteral("Fahrzeug scannen"), AppTheme::systemFont(17),
                 secondaryInk(), 116, 28, width);
    // Without an image the square stays white and the rest of the card is still made.
    if (const auto image = makeVehicleQRImage(qrContent)) {
      // No interpolation: every module stays a sharp square.
      painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
      // Centred: (595 - 316) * 0.5 leaves 139.5 on each side, and the square ends at 490, above
      // the name at 520.
      painter.drawImage(QRectF((width - 316) * 0.5, 174, 316, 316), *image);
    }
    drawPageText(painter, vehicle.name, AppTheme::systemFont(26, QFont::Bold), Qt::black, 520, 38,
                 width);
    if (!vehicle.licensePlate.isEmpty())
      drawPageText(painter, vehicle.licensePlate, monospacedFont(22, QFont::DemiBold), plateBlue(),
                   562, 32, width);
    drawPageText(painter, QStringLiteral("QR-Code scannen und Fahrt starten"),
                 AppTheme::systemFont(14, QFont::Bold), secondaryInk(), 606, 28, width);
    drawPageText(painter, qrContent, monospacedFont(9, QFont::Normal), secondaryInk(), 758, 22,
                 width);
    drawPageText(painter, QStringLiteral("TELMOKAR Dovid"), AppTheme::systemFont(9), secondaryInk(),
                 790, 20, width);
    if (!painter.end()) return {};
  }
  buffer.close();
  return bytes;
}

QString vehicleQRCardFileName(const QString &licensePlate) {
  QString plate = licensePlate;
  for (QChar &c : plate) {
    switch (c.unicode()) {
    case u'/':
    case u'\\':
    case u'?':
    case u'%':
    case u'*':
    case u'|':
    case u'"':
    case u'<':
    case u'>':
    case u':':
    case u' ':
      // Replaced in place, so the length stays: "M AB/12" gives "TELMOKAR-M-AB-12.pdf".
      c = QLatin1Char('-');
      break;
    default:
      break;
    }
  }
  return QStringLiteral("TELMOKAR-") + plate + QStringLiteral(".pdf");
}
