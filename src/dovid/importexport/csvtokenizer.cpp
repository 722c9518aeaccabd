#include "dovid/importexport/csvtokenizer.h"

#include "platform/csvcell.h"
#include "platform/usertext.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

using Byte = unsigned char;

// The code point whose UTF-8 sequence starts at `at`, and the length of that sequence. The
// text is valid UTF-8.
char32_t codePointAt(const Byte *at, const Byte *end, int *length) {
  const Byte lead = *at;
  if (lead < 0x80) {
    *length = 1;
    return lead;
  }
  const int count = int(std::min<qptrdiff>(lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2, end - at));
  char32_t value = lead & (0x7F >> count);
  for (int i = 1; i < count; ++i)
    value = (value << 6) | (at[i] & 0x3F);
  *length = count;
  return value;
}

// The code point whose UTF-8 sequence ends right before `at`, and that sequence's length.
char32_t codePointBefore(const Byte *begin, const Byte *at, int *length) {
  const Byte *start = at - 1;
  while (start > begin && (*start & 0xC0) == 0x80 && at - start < 4)
    --start;
  return codePointAt(start, at, length);
}

bool isASCIILetter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The quotes and delimiters that Qt's grapheme clusters of the whole text join to a character
// beside them, so that they are text: their offsets, ascending. Only a neighbour from U+0300 on
// can join one; how depends on the script of the text around it (platform/csvcell.h). Read
// before the cells are cut, which moves the text.
class JoinedStops {
public:
  // With a control it gives up when told; what it found then is incomplete.
  JoinedStops(const Byte *begin, const Byte *end, Byte delimiter, const CSVParseControl *control)
      : m_begin(begin), m_end(end), m_scriptFrom(begin) {
    // Lead bytes of U+0300 and above are CC and up.
    const Byte *at = begin;
    qsizetype seen = 0;
    while (at < end) {
      if (*at < 0xCC) {
        ++at;
        continue;
      }
      if (control && ++seen % 4096 == 0 && control->isCancelled()) return;
      int length = 0;
      codePointAt(at, end, &length);
      if (at > begin && isStop(at[-1], delimiter)) check(at - 1);
      at += length;
      if (at < end && isStop(*at, delimiter)) check(at);
    }
  }

  bool contains(const Byte *at) const {
    return !m_joined.empty() &&
           std::binary_search(m_joined.begin(), m_joined.end(), quint32(at - m_begin));
  }

private:
  static bool isStop(Byte c, Byte delimiter) { return c == '"' || c == delimiter; }

  void check(const Byte *stop) {
    const quint32 offset = quint32(stop - m_begin);
    if (m_checked && m_lastChecked == offset) return;
    m_checked = true;
    m_lastChecked = offset;
    int length = 0;
    const char32_t before = stop > m_begin ? codePointBefore(m_begin, stop, &length) : 0;
    const char32_t after = stop + 1 < m_end ? codePointAt(stop + 1, m_end, &length) : 0;
    char32_t script = scriptBefore(stop);
    if (!script) script = firstOwnScript();
    // A text repeats the same few neighbours; asking Qt costs far more than remembering.
    const Neighbours neighbours{script, before, *stop, after};
    auto known = m_answers.find(neighbours);
    if (known == m_answers.end())
      known =
          m_answers.emplace(neighbours, platform::csvStopStandsAlone(script, before, *stop, after))
              .first;
    if (!known->second) m_joined.push_back(offset);
  }

  using Neighbours = std::array<char32_t, 4>;
  struct NeighboursHash {
    size_t operator()(const Neighbours &n) const { return qHashMulti(0, n[0], n[1], n[2], n[3]); }
  };

  // What platform::csvScriptAfter gives over the text before `stop`. Stops are checked in
  // order: the text is read backwards to the last one checked, so every byte is read once.
  char32_t scriptBefore(const Byte *stop) {
    char32_t earliestMark = 0;
    char32_t script = 0;
    for (const Byte *at = stop; at > m_scriptFrom && !script;) {
      int length = 0;
      const char32_t c = codePointBefore(m_scriptFrom, at, &length);
      at -= length;
      if (c < 0x80) {
        if (isASCIILetter(c)) script = c;
      } else if (platform::csvHasOwnScript(c)) {
        if (platform::csvIsMark(c))
          earliestMark = c;
        else
          script = c;
      }
    }
    // Without a character of its own script since, a mark sets the script only where none was
    // set before.
    if (!script) script = m_scriptBefore ? m_scriptBefore : earliestMark;
    m_scriptFrom = stop;
    m_scriptBefore = script;
    return script;
  }

  char32_t firstOwnScript() {
    if (!m_firstOwnScript) {
      m_firstOwnScript = 0;
      for (const Byte *at = m_begin; at < m_end;) {
        int length = 0;
        const char32_t c = codePointAt(at, m_end, &length);
        at += length;
        if (c < 0x80 ? isASCIILetter(c) : platform::csvHasOwnScript(c)) {
          m_firstOwnScript = c;
          break;
        }
      }
    }
    return *m_firstOwnScript;
  }

  const Byte *m_begin;
  const Byte *m_end;
  std::vector<quint32> m_joined;
  std::unordered_map<Neighbours, bool, NeighboursHash> m_answers;
  bool m_checked = false;
  quint32 m_lastChecked = 0;
  const Byte *m_scriptFrom;
  char32_t m_scriptBefore = 0;
  std::optional<char32_t> m_firstOwnScript;
};

// The length of the line break at `at` as the delimiter choice sees them (LF, VT, FF, CR, NEL,
// LINE and PARAGRAPH SEPARATOR), or 0.
int lineBreakForDelimiter(const Byte *at, const Byte *end) {
  const Byte c = *at;
  if (c >= 0x0A && c <= 0x0D) return 1;
  if (c == 0xC2 && end - at >= 2 && at[1] == 0x85) return 2;
  if (c == 0xE2 && end - at >= 3 && at[1] == 0x80 && (at[2] == 0xA8 || at[2] == 0xA9)) return 3;
  return 0;
}

// The first line that is not empty decides: more commas than semicolons give ",".
Byte chooseDelimiter(const Byte *begin, const Byte *end) {
  const Byte *at = begin;
  while (at < end) {
    const int length = lineBreakForDelimiter(at, end);
    if (length == 0) break;
    at += length;
  }
  qsizetype commas = 0;
  qsizetype semicolons = 0;
  for (; at < end && lineBreakForDelimiter(at, end) == 0; ++at) {
    if (*at == ',')
      ++commas;
    else if (*at == ';')
      ++semicolons;
  }
  return commas > semicolons ? ',' : ';';
}

// Tabs and spaces (of any width) only.
bool isHorizontalBlank(QByteArrayView cell) {
  const Byte *at = reinterpret_cast<const Byte *>(cell.data());
  const Byte *const end = at + cell.size();
  while (at < end) {
    if (*at == ' ' || *at == '\t') {
      ++at;
      continue;
    }
    if (*at < 0x80) return false;
    int length = 0;
    const char32_t codePoint = codePointAt(at, end, &length);
    if (codePoint > 0xFFFF || QChar::category(codePoint) != QChar::Separator_Space) return false;
    at += length;
  }
  return true;
}

constexpr qsizetype kNormalizedLengthLimit = 1024;

// What QChar::isSpace says of the UTF-16 units: a character past the BMP never is one.
bool isSpace(char32_t codePoint) {
  return codePoint <= 0xFFFF && QChar::isSpace(codePoint);
}

} // namespace

CSVRecords CSVRecords::split(QByteArray utf8, const CSVParseControl *control) {
  CSVRecords records;
  if (utf8.isEmpty() || utf8.size() >= qsizetype(std::numeric_limits<quint32>::max()))
    return records;
  // The cells are unescaped inside the buffer: it must be ours alone.
  Byte *const begin = reinterpret_cast<Byte *>(utf8.data());
  const Byte *const end = begin + utf8.size();
  const Byte delimiter = chooseDelimiter(begin, end);
  const JoinedStops joined(begin, end, delimiter, control);
  if (control && control->isCancelled()) return {};
  std::array<bool, 256> stops{};
  stops['"'] = stops[delimiter] = stops['\n'] = stops['\r'] = true;

  auto &cells = records.m_cells;
  std::vector<quint32> &recordEnds = records.m_recordEnds;
  cells.reserve(size_t(utf8.size() / 8 + 16));

  // A cell is taken over in runs of the text between the characters that are dropped. The
  // cell's text so far is [cellBegin, cellEnd); `runStart` is where the part not yet taken
  // begins. A cell of one run stays where it is; the runs of a cell with quotes inside are
  // moved together, never past where they were read.
  bool cellHasText = false;
  Byte *cellBegin = nullptr;
  Byte *cellEnd = nullptr;
  const Byte *runStart = begin;
  size_t recordStart = 0;
  auto takeRun = [&](const Byte *runEnd) {
    if (runEnd <= runStart) return;
    const size_t length = size_t(runEnd - runStart);
    if (!cellHasText) {
      cellBegin = begin + (runStart - begin);
      cellEnd = cellBegin + length;
      cellHasText = true;
      return;
    }
    if (cellEnd != runStart) std::memmove(cellEnd, runStart, length);
    cellEnd += length;
  };
  auto endCell = [&](const Byte *at) {
    if (cellHasText)
      cells.push_back({quint32(cellBegin - begin), quint32(cellEnd - cellBegin)});
    else
      cells.push_back({quint32(at - begin), 0});
    cellHasText = false;
  };
  auto endRecord = [&] {
    bool blank = true;
    for (size_t i = recordStart; i < cells.size() && blank; ++i)
      blank = isHorizontalBlank(QByteArrayView(begin + cells[i].offset, cells[i].length));
    if (blank) {
      cells.resize(recordStart);
      return;
    }
    recordEnds.push_back(quint32(cells.size()));
    recordStart = cells.size();
  };

  bool insideQuotes = false;
  const Byte *at = begin;
  while (at < end) {
    if (insideQuotes) {
      const auto *quote = static_cast<const Byte *>(std::memchr(at, '"', size_t(end - at)));
      if (!quote) break;
      at = quote;
      if (joined.contains(at)) {
        ++at;
        continue;
      }
      if (at + 1 < end && at[1] == '"' && !joined.contains(at + 1)) {
        // A doubled quote: the first one is kept, the second skipped.
        takeRun(at + 1);
        runStart = at + 2;
        at += 2;
        continue;
      }
      // A closing quote: what follows is read as outside quotes.
      takeRun(at);
      runStart = ++at;
      insideQuotes = false;
      continue;
    }
    while (at < end && !stops[*at])
      ++at;
    if (at == end) break;
    const Byte c = *at;
    if (c == '\n' || c == '\r') {
      // Line breaks stand alone whatever surrounds them; CR LF is one.
      takeRun(at);
      endCell(at);
      endRecord();
      at += c == '\r' && at + 1 < end && at[1] == '\n' ? 2 : 1;
      runStart = at;
      if (control && recordEnds.size() % 4096 == 0 && control->isCancelled()) return {};
      continue;
    }
    if (joined.contains(at)) {
      ++at;
      continue;
    }
    takeRun(at);
    if (c == '"')
      insideQuotes = true;
    else
      endCell(at);
    runStart = ++at;
  }
  takeRun(end);
  if (cellHasText || cells.size() > recordStart) {
    endCell(end);
    endRecord();
  }
  records.m_buffer = std::move(utf8);
  return records;
}

QString csvCellText(QByteArrayView utf8) {
  QString text = QString::fromUtf8(utf8);
  // fromUtf8 drops exactly one leading mark.
  if (utf8.startsWith("\xEF\xBB\xBF")) text.prepend(QChar(0xFEFF));
  return text;
}

QList<QStringList> splitCSVRecords(const QString &text, const CSVParseControl *control) {
  const CSVRecords records = CSVRecords::split(text.toUtf8(), control);
  QList<QStringList> list;
  list.reserve(records.size());
  for (qsizetype index = 0; index < records.size(); ++index) {
    QStringList record;
    for (const CSVCellSpan span : records.record(index))
      record.append(csvCellText(records.cell(span)));
    list.append(record);
  }
  return list;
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
  // Normalising is quadratic on some texts; a header this long matches no column whether
  // normalised or not.
  QString folded = text.toLower();
  if (folded.size() <= kNormalizedLengthLimit)
    folded = folded.normalized(QString::NormalizationForm_C);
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
  return platform::graphemeCount(text);
}

QString trimmedCSVCell(const QString &cell) {
  return cell.trimmed();
}

QByteArrayView trimmedCSVCell(QByteArrayView utf8) {
  // The same characters QString::trimmed() takes away.
  const Byte *begin = reinterpret_cast<const Byte *>(utf8.data());
  const Byte *end = begin + utf8.size();
  auto asciiSpace = [](Byte c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (begin < end) {
    if (*begin < 0x80) {
      if (!asciiSpace(*begin)) break;
      ++begin;
      continue;
    }
    int length = 0;
    if (!isSpace(codePointAt(begin, end, &length))) break;
    begin += length;
  }
  while (end > begin) {
    if (end[-1] < 0x80) {
      if (!asciiSpace(end[-1])) break;
      --end;
      continue;
    }
    int length = 0;
    if (!isSpace(codePointBefore(begin, end, &length))) break;
    end -= length;
  }
  return {reinterpret_cast<const char *>(begin), end - begin};
}

bool containsLineBreak(QByteArrayView utf8) {
  const Byte *const begin = reinterpret_cast<const Byte *>(utf8.data());
  const Byte *const end = begin + utf8.size();
  for (const Byte *at = begin; at < end; ++at)
    if (lineBreakForDelimiter(at, end) > 0) return true;
  return false;
}

bool isASCII(QByteArrayView utf8) {
  Byte any = 0;
  for (const char c : utf8)
    any |= Byte(c);
  return any < 0x80;
}

QString trimmedCSVHeaderCell(const QString &cell) {
  return platform::trimmedSpacesAndTabs(cell);
}
