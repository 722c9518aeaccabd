#include "dovid/importexport/csvtokenizer.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace {

bool isLineBreakForDelimiter(char16_t c) {
  return c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == u'\u0085' || c == u'\u2028' ||
         c == u'\u2029';
}

// The first line that is not empty decides: more commas than semicolons give ",".
QChar chooseDelimiter(QStringView text) {
  qsizetype at = 0;
  const qsizetype size = text.size();
  while (at < size && isLineBreakForDelimiter(text[at].unicode()))
    ++at;
  qsizetype commas = 0;
  qsizetype semicolons = 0;
  for (; at < size && !isLineBreakForDelimiter(text[at].unicode()); ++at) {
    if (text[at] == u',')
      ++commas;
    else if (text[at] == u';')
      ++semicolons;
  }
  return commas > semicolons ? QLatin1Char(',') : QLatin1Char(';');
}

bool isHorizontalBlank(QStringView cell) {
  for (const QChar c : cell)
    if (c != u'\t' && c.category() != QChar::Separator_Space) return false;
  return true;
}

// Where the grapheme cluster that starts at `at` ends. Most characters stand alone: ASCII, or
// any character but a surrogate or one of the scripts with prepended or conjoining marks
// (U+0600 to U+0DFF) when ASCII follows. Only around other characters a boundary finder is
// asked, on a short piece of the text, so the work stays linear.
qsizetype clusterEnd(const QString &text, qsizetype at) {
  const qsizetype size = text.size();
  const char16_t c = text[at].unicode();
  const char16_t next = at + 1 < size ? text[at + 1].unicode() : 0;
  if (c == u'\r' && next == u'\n') return at + 2;
  if (next < 0x80 && (c < 0x80 || ((c < 0x0600 || c > 0x0DFF) && !QChar::isSurrogate(c))))
    return at + 1;
  for (qsizetype window = 32;; window *= 4) {
    const qsizetype length = std::min(window, size - at);
    const QString piece = text.mid(at, length);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, piece);
    const qsizetype end = finder.toNextBoundary();
    if ((end > 0 && end < length) || length == size - at) return at + std::max<qsizetype>(end, 1);
  }
}

} // namespace

QList<CSVRecordView> splitCSVRecordViews(const QString &text, std::deque<QString> &storage) {
  QList<CSVRecordView> records;
  if (text.isEmpty()) return records;
  const char16_t delimiter = chooseDelimiter(text).unicode();
  const qsizetype size = text.size();
  const QStringView view(text);

  // A cell is taken over in runs of the text between the characters that are dropped.
  // `runStart` is where the part not yet taken begins. A cell of one run stays a view into the
  // text; only a cell of several runs (quotes inside) is put together in `storage`.
  QStringView single;
  QString *built = nullptr;
  bool cellHasText = false;
  CSVRecordView record;
  qsizetype runStart = 0;
  auto flushRun = [&](qsizetype end) {
    if (end <= runStart) return;
    const QStringView run = view.mid(runStart, end - runStart);
    if (!cellHasText) {
      single = run;
      cellHasText = true;
    } else {
      if (!built) {
        storage.emplace_back(single.toString());
        built = &storage.back();
      }
      built->append(run);
    }
  };
  auto endCell = [&] {
    record.append(built ? QStringView(*built) : cellHasText ? single : QStringView(u""));
    single = QStringView();
    built = nullptr;
    cellHasText = false;
  };
  bool insideQuotes = false;
  qsizetype at = 0;
  while (at < size) {
    const qsizetype end = clusterEnd(text, at);
    const char16_t c = end == at + 1 ? text[at].unicode() : 0;
    if (insideQuotes) {
      if (c == u'"') {
        if (end < size && text[end] == u'"' && clusterEnd(text, end) == end + 1) {
          // A doubled quote: the first one is kept, the second skipped.
          flushRun(at + 1);
          runStart = end + 1;
          at = end + 1;
          continue;
        }
        // A closing quote: what follows is read as outside quotes.
        flushRun(at);
        runStart = end;
        insideQuotes = false;
      }
      at = end;
      continue;
    }
    if (c == u'"') {
      flushRun(at);
      runStart = end;
      insideQuotes = true;
    } else if (c == delimiter) {
      flushRun(at);
      endCell();
      runStart = end;
    } else if (c == u'\n' || c == u'\r' ||
               (end == at + 2 && text[at] == u'\r' && text[at + 1] == u'\n')) {
      flushRun(at);
      endCell();
      records.append(record);
      record.clear();
      runStart = end;
    }
    at = end;
  }
  flushRun(size);
  if (cellHasText || !record.isEmpty()) {
    endCell();
    records.append(record);
  }
  records.removeIf([](const CSVRecordView &cells) {
    for (const QStringView cell : cells)
      if (!isHorizontalBlank(cell)) return false;
    return true;
  });
  return records;
}

QList<QStringList> splitCSVRecords(const QString &text) {
  std::deque<QString> storage;
  QList<QStringList> records;
  for (const CSVRecordView &cells : splitCSVRecordViews(text, storage)) {
    QStringList record;
    record.reserve(cells.size());
    for (const QStringView cell : cells)
      record.append(cell.toString());
    records.append(record);
  }
  return records;
}

QString normalizeCSVHeader(const QString &text) {
  // ASCII needs no Unicode folding.
  bool ascii = true;
  for (const QChar c : text)
    ascii = ascii && c.unicode() < 0x80;
  if (ascii) {
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
      const char16_t u = c.unicode();
      if (u >= u'A' && u <= u'Z')
        kept.append(QChar(u + 32));
      else if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9'))
        kept.append(c);
    }
    return kept;
  }
  QString folded = text.toLower().normalized(QString::NormalizationForm_C);
  folded.replace(QStringLiteral("ä"), QStringLiteral("ae"));
  folded.replace(QStringLiteral("ö"), QStringLiteral("oe"));
  folded.replace(QStringLiteral("ü"), QStringLiteral("ue"));
  folded.replace(QStringLiteral("ß"), QStringLiteral("ss"));
  QString kept;
  kept.reserve(folded.size());
  for (const char32_t codePoint : folded.toUcs4()) {
    if (QChar::isLetterOrNumber(codePoint)) kept.append(QString::fromUcs4(&codePoint, 1));
  }
  return kept;
}

qsizetype csvCharacterCount(const QString &text) {
  // Below U+0300 and without CR every character is a cluster of its own.
  bool simple = true;
  for (const QChar c : text)
    simple = simple && c.unicode() < 0x0300 && c != u'\r';
  if (simple) return text.size();
  qsizetype count = 0;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  while (finder.toNextBoundary() > 0)
    ++count;
  return count;
}

QString trimmedCSVCell(const QString &cell) {
  return cell.trimmed();
}

QString trimmedCSVHeaderCell(const QString &cell) {
  qsizetype start = 0;
  qsizetype end = cell.size();
  auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
  while (start < end && blank(cell[start]))
    ++start;
  while (end > start && blank(cell[end - 1]))
    --end;
  return cell.mid(start, end - start);
}
