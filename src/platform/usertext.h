#pragma once

#include <QString>

namespace platform {

// Characters as the user sees them: grapheme clusters, not UTF-16 code units ("Mu\u0308ller"
// has six). Length limits on typed text count these.
qsizetype graphemeCount(const QString &text);

// The first `count` grapheme clusters of `text`, all of it when it has no more. A character
// the user sees as one is never cut apart.
QString leadingGraphemes(const QString &text, qsizetype count);

// `text` without the spaces and tabs at either end. Unlike QString::trimmed(), line breaks and
// other white space stay.
QString trimmedSpacesAndTabs(const QString &text);

} // namespace platform
