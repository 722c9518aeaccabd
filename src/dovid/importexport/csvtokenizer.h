#pragma once

#include "dovid/importexport/largepages.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <atomic>
#include <span>
#include <vector>

// The tokenizer both CSV imports share. It never fails: unbalanced quotes and ragged rows are
// taken as they come, and the parsers judge the cells.
//
// The delimiter is "," when the first non-empty line holds more commas than semicolons, else
// ";". Characters are Qt's grapheme clusters of the whole text (the rule platform/csvcell.h
// shares with the writer), so CR LF is one line break and a quote or delimiter joined to a
// mark beside it is no quote or delimiter. Records of blank cells only are dropped; a leading
// byte-order mark stays in the first cell.

// Lets a caller on another thread follow a long parse and stop it. The parse reads `cancelled`
// now and then and gives up when it is set; what it returns then is incomplete.
struct CSVParseControl {
  std::atomic<bool> cancelled{false};
  std::atomic<qsizetype> rowsChecked{0};
  std::atomic<qsizetype> rowCount{-1}; // data rows; -1 until the records are known

  bool isCancelled() const { return cancelled.load(std::memory_order_relaxed); }
};

// A cell's bytes in the buffer of its records.
struct CSVCellSpan {
  quint32 offset = 0;
  quint32 length = 0;
};

// The records of a UTF-8 text, cut once: every cell is a span of one buffer. Quotes are removed
// and doubled quotes collapsed inside the buffer itself, so no cell is copied.
class CSVRecords {
public:
  // The records of `utf8`, which becomes the buffer. Texts past 4 GB are not read.
  static CSVRecords split(QByteArray utf8, const CSVParseControl *control = nullptr);

  qsizetype size() const { return qsizetype(m_recordEnds.size()); }
  bool isEmpty() const { return m_recordEnds.empty(); }
  std::span<const CSVCellSpan> record(qsizetype index) const {
    const quint32 begin = index == 0 ? 0 : m_recordEnds[index - 1];
    return {m_cells.data() + begin, m_recordEnds[index] - begin};
  }
  QByteArrayView cell(CSVCellSpan span) const {
    return {m_buffer.constData() + span.offset, qsizetype(span.length)};
  }
  // Shared with whoever keeps spans of it.
  const QByteArray &buffer() const { return m_buffer; }

private:
  QByteArray m_buffer;
  std::vector<CSVCellSpan, LargePageAllocator<CSVCellSpan>> m_cells;
  std::vector<quint32> m_recordEnds; // one past each record's last cell
};

// A cell's text. Unlike QString::fromUtf8, it keeps a leading byte-order mark.
QString csvCellText(QByteArrayView utf8);

// The records of `text`, each a list of raw cells (quotes removed, doubled quotes collapsed,
// nothing trimmed). With a control, it gives up when told and returns nothing then.
QList<QStringList> splitCSVRecords(const QString &text, const CSVParseControl *control = nullptr);

// The header cell folded for matching: lower-cased, umlauts and "ß" written out, only letters
// and numbers kept (so a byte-order mark, spaces and punctuation vanish). Texts longer than any
// column name are not Unicode-normalised.
QString normalizeCSVHeader(const QString &text);

// User-perceived characters (grapheme clusters) of the text.
qsizetype csvCharacterCount(const QString &text);

// The cell trimmed of spaces, tabs and line breaks.
QString trimmedCSVCell(const QString &cell);
QByteArrayView trimmedCSVCell(QByteArrayView utf8);
// The header cell trimmed of spaces and tabs only, as the ignored-columns list shows it.
QString trimmedCSVHeaderCell(const QString &cell);

// Whether the UTF-8 text holds a line break: LF, VT, FF, CR, NEL, LINE or PARAGRAPH SEPARATOR.
bool containsLineBreak(QByteArrayView utf8);

// Whether the UTF-8 text holds ASCII only.
bool isASCII(QByteArrayView utf8);
