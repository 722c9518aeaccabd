/*
 * Maps three media types to short names and appends the size in the default locale's notation.
 */
#include "platform/filesummary.h"

#include <QLocale>

namespace platform {

QString fileSummaryText(const QString &mimeType, qint64 byteCount) {
  QString kind = mimeType;
  if (mimeType == QLatin1String("application/pdf"))
    kind = QStringLiteral("PDF");
  else if (mimeType == QLatin1String("image/jpeg"))
    kind = QStringLiteral("JPEG");
  else if (mimeType == QLatin1String("image/png"))
    kind = QStringLiteral("PNG");
  // SI units step by 1000: 1234567 bytes become 1.2 MB, with one decimal.
  return kind + QStringLiteral(" · ") +
         QLocale().formattedDataSize(byteCount, 1, QLocale::DataSizeSIFormat);
}

} // namespace platform
