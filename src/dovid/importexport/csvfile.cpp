#include "dovid/importexport/csvfile.h"

#include "dovid/importexport/csvtokenizer.h"
#include "dovid/importexport/largepages.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <simdjson.h>

namespace {

const QString kUnreadableText = QStringLiteral("Die Datei konnte nicht gelesen werden.");

// The file is read and decoded in blocks of this size, so that a reading that is stopped ends
// soon.
constexpr qsizetype kBlockSize = 1024 * 1024;

bool cancelled(const CSVParseControl *control) {
  return control && control->isCancelled();
}

// Windows-1252 as UTF-8; nothing when a byte has no character there, or when stopped.
std::optional<QByteArray> windows1252AsUTF8(QByteArrayView bytes, const CSVParseControl *control) {
  // One byte is one character: the blocks decode independently.
  QStringDecoder windows1252("windows-1252", QStringConverter::Flag::Stateless);
  if (!windows1252.isValid()) return std::nullopt;
  QByteArray utf8;
  utf8.reserve(bytes.size() + bytes.size() / 4);
  for (qsizetype at = 0; at < bytes.size(); at += kBlockSize) {
    if (cancelled(control)) return std::nullopt;
    const QString text =
        windows1252.decode(bytes.sliced(at, std::min(kBlockSize, bytes.size() - at)));
    if (windows1252.hasError()) return std::nullopt;
    utf8 += text.toUtf8();
  }
  return utf8;
}

} // namespace

std::optional<QByteArray> csvFileUTF8(QByteArray bytes, const CSVParseControl *control) {
  // The mark goes before the encoding is chosen: a Windows-1252 file may begin with it too.
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  // Nearly every file is whole UTF-8: checked at memory speed, it stays as it is. Anything else
  // is Windows-1252, also a file whose last byte only looks like the start of a UTF-8 sequence
  // ("Voß" ends in DF).
  if (simdjson::validate_utf8(bytes.constData(), size_t(bytes.size()))) return bytes;
  return windows1252AsUTF8(bytes, control);
}

std::optional<QString> decodeCSVBytes(const QByteArray &bytes) {
  const std::optional<QByteArray> utf8 = csvFileUTF8(bytes);
  if (!utf8) return std::nullopt;
  return csvCellText(*utf8);
}

CSVFileText readCSVFile(const QString &path, const CSVParseControl *control) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {std::nullopt, kUnreadableText};
  // The size on disk can lie (pipes, files still growing): the buffer grows when the file is
  // longer than it said, up to one byte past the limit. It is taken as large as the file, not
  // the limit, and filled as it is: memory that is not needed is not touched.
  QByteArray bytes(std::min(file.size(), kCSVImportSizeLimit) + 1, Qt::Uninitialized);
  preferLargePages(bytes.data(), size_t(bytes.size()));
  qsizetype filled = 0;
  for (;;) {
    if (cancelled(control)) return {std::nullopt, QString()};
    if (filled == bytes.size()) {
      if (bytes.size() > kCSVImportSizeLimit) break;
      bytes.resize(std::min(bytes.size() * 2, kCSVImportSizeLimit + 1));
    }
    const qint64 read =
        file.read(bytes.data() + filled, std::min(bytes.size() - filled, kBlockSize));
    if (read <= 0) break;
    filled += qsizetype(read);
  }
  bytes.truncate(filled);
  if (bytes.size() > kCSVImportSizeLimit)
    return {std::nullopt,
            QStringLiteral("Die Datei ist zu groß für den Import (höchstens 64 MB).")};
  if (file.error() != QFileDevice::NoError) return {std::nullopt, kUnreadableText};
  file.close();
  std::optional<QByteArray> utf8 = csvFileUTF8(std::move(bytes), control);
  if (cancelled(control)) return {std::nullopt, QString()};
  if (!utf8) return {std::nullopt, kUnreadableText};
  return {std::move(utf8), QString()};
}
