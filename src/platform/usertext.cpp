/*
 * Counts and cuts typed text by walking Qt's grapheme boundaries, and trims blanks by moving two
 * indexes inward.
 */
#include "platform/usertext.h"

#include <QTextBoundaryFinder>

namespace platform {

qsizetype graphemeCount(const QString &text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype count = 0;
  while (finder.toNextBoundary() != -1)
    ++count;
  return count;
}

QString leadingGraphemes(const QString &text, qsizetype count) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype position = 0;
  for (qsizetype seen = 0; seen < count; ++seen) {
    const qsizetype next = finder.toNextBoundary();
    if (next == -1) return text;
    position = next;
  }
  return text.left(position);
}

QString trimmedSpacesAndTabs(const QString &text) {
  const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
  qsizetype start = 0;
  qsizetype end = text.size();
  while (start < end && blank(text.at(start)))
    ++start;
  while (end > start && blank(text.at(end - 1)))
    --end;
  return text.mid(start, end - start);
}

} // namespace platform
