#include "dovid/importexport/csvfile.h"

#include "dovid/importexport/csvtokenizer.h"
#include "dovid/importexport/largepages.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <simdjson.h>

namespace {

const QString kUnreadableText = QStringLiteral("Die Datei konnte nicht gelesen werden.");

// What the text decoders make of the bytes: UTF-8 with one leading byte-order mark dropped,
// else Windows-1252.
std::optional<QString> decodeSlowly(const QByteArray &bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return text;
  QStringDecoder windows1252("windows-1252");
  if (!windows1252.isValid()) return std::nullopt;
  text = windows1252.decode(bytes);
  if (windows1252.hasError()) return std::nullopt;
  return text;
}

} // namespace

std::optional<QByteArray> csvFileUTF8(QByteArray bytes) {
  // Nearly every file is whole UTF-8: checked at memory speed, it stays as it is. Anything
  // else (another encoding, or UTF-8 cut off inside its last character) goes to the decoders.
  if (simdjson::validate_utf8(bytes.constData(), size_t(bytes.size()))) {
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    return bytes;
  }
  const std::optional<QString> text = decodeSlowly(bytes);
  if (!text) return std::nullopt;
  return text->toUtf8();
}

std::optional<QString> decodeCSVBytes(const QByteArray &bytes) {
  const std::optional<QByteArray> utf8 = csvFileUTF8(bytes);
  if (!utf8) return std::nullopt;
  return csvCellText(*utf8);
}

CSVFileText readCSVFile(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {std::nullopt, kUnreadableText};
  // The size on disk can lie (pipes, files still growing): the buffer grows when the file is
  // longer than it said, up to one byte past the limit. It is taken as large as the file, not
  // the limit, and filled as it is: memory that is not needed is not touched.
  QByteArray bytes(std::min(file.size(), kCSVImportSizeLimit) + 1, Qt::Uninitialized);
  preferLargePages(bytes.data(), size_t(bytes.size()));
  qsizetype filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (bytes.size() > kCSVImportSizeLimit) break;
      bytes.resize(std::min(bytes.size() * 2, kCSVImportSizeLimit + 1));
    }
    const qint64 read = file.read(bytes.data() + filled, bytes.size() - filled);
    if (read <= 0) break;
    filled += qsizetype(read);
  }
  bytes.truncate(filled);
  if (bytes.size() > kCSVImportSizeLimit)
    return {std::nullopt,
            QStringLiteral("Die Datei ist zu groß für den Import (höchstens 64 MB).")};
  if (file.error() != QFileDevice::NoError) return {std::nullopt, kUnreadableText};
  std::optional<QByteArray> utf8 = csvFileUTF8(std::move(bytes));
  if (!utf8) return {std::nullopt, kUnreadableText};
  return {std::move(utf8), QString()};
}
