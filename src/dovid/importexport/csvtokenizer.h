#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <deque>

// The tokenizer both CSV imports share. It never fails: unbalanced quotes and ragged rows are
// taken as they come, and the parsers judge the cells.

// The records of `text`, each a list of raw cells (quotes removed, doubled quotes collapsed,
// nothing trimmed). The delimiter is "," when the first non-empty line holds more commas than
// semicolons, else ";". Characters are grapheme clusters, so CR LF is one line break and a
// quote with a combining mark is no quote. Records of blank cells only are dropped; a leading
// byte-order mark stays in the first cell.
QList<QStringList> splitCSVRecords(const QString &text);

// The same records as views: into `text` where a cell is one piece of it, else into
// `storage`, which must outlive them. Large files are read this way without a copy per cell.
using CSVRecordView = QList<QStringView>;
QList<CSVRecordView> splitCSVRecordViews(const QString &text, std::deque<QString> &storage);

// The header cell folded for matching: lower-cased, umlauts and "ß" written out, only letters
// and numbers kept (so a byte-order mark, spaces and punctuation vanish).
QString normalizeCSVHeader(const QString &text);

// User-perceived characters (grapheme clusters) of the text.
qsizetype csvCharacterCount(const QString &text);

// The cell trimmed of spaces, tabs and line breaks.
QString trimmedCSVCell(const QString &cell);
// The header cell trimmed of spaces and tabs only, as the ignored-columns list shows it.
QString trimmedCSVHeaderCell(const QString &cell);
