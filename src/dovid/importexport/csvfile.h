#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

struct CSVParseControl;

// Files larger than this are not read for an import: a fleet's CSV is far smaller, and the
// whole text is held in memory.
inline constexpr qint64 kCSVImportSizeLimit = 64LL * 1024 * 1024;

// The text of a chosen CSV file as UTF-8, or the message the sheet shows instead.
struct CSVFileText {
  std::optional<QByteArray> utf8;
  QString error;
};

// Reads at most the size limit, drops one leading UTF-8 byte-order mark, then decodes UTF-8,
// else Windows-1252. With a control it stops between blocks when told, and gives no text and
// no message then.
CSVFileText readCSVFile(const QString &path, const CSVParseControl *control = nullptr);
// The decoding alone, as UTF-8: nothing when the bytes are neither UTF-8 nor Windows-1252, or
// when stopped. Valid UTF-8 is kept as it is, without a copy.
std::optional<QByteArray> csvFileUTF8(QByteArray bytes, const CSVParseControl *control = nullptr);
// The same, decoded.
std::optional<QString> decodeCSVBytes(const QByteArray &bytes);
