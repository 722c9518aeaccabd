#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Files larger than this are not read for an import: a fleet's CSV is far smaller, and the
// whole text is held in memory.
inline constexpr qint64 kCSVImportSizeLimit = 64LL * 1024 * 1024;

// The text of a chosen CSV file as UTF-8, or the message the sheet shows instead.
struct CSVFileText {
  std::optional<QByteArray> utf8;
  QString error;
};

// Reads at most the size limit, then decodes UTF-8 (one leading byte-order mark dropped),
// else Windows-1252.
CSVFileText readCSVFile(const QString &path);
// The decoding alone, as UTF-8: nothing when the bytes are neither UTF-8 nor Windows-1252.
// Valid UTF-8 is kept as it is, without a copy.
std::optional<QByteArray> csvFileUTF8(QByteArray bytes);
// The same, decoded.
std::optional<QString> decodeCSVBytes(const QByteArray &bytes);
