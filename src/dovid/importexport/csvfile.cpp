#include "dovid/importexport/csvfile.h"

#include <QFile>
#include <QStringDecoder>

namespace {

const QString kUnreadableText = QStringLiteral("Die Datei konnte nicht gelesen werden.");

} // namespace

std::optional<QString> decodeCSVBytes(const QByteArray &bytes) {
  // The decoder drops one leading byte-order mark.
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return text;
  QStringDecoder windows1252("windows-1252");
  if (!windows1252.isValid()) return std::nullopt;
  text = windows1252.decode(bytes);
  if (windows1252.hasError()) return std::nullopt;
  return text;
}

CSVFileText readCSVFile(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {std::nullopt, kUnreadableText};
  // The size on disk can lie (pipes, files still growing): read one byte past the limit.
  const QByteArray bytes = file.read(kCSVImportSizeLimit + 1);
  if (bytes.size() > kCSVImportSizeLimit)
    return {std::nullopt,
            QStringLiteral("Die Datei ist zu groß für den Import (höchstens 64 MB).")};
  if (file.error() != QFileDevice::NoError) return {std::nullopt, kUnreadableText};
  std::optional<QString> text = decodeCSVBytes(bytes);
  if (!text) return {std::nullopt, kUnreadableText};
  return {std::move(text), QString()};
}
