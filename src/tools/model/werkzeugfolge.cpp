/*
 * Sorts tools in place by name with fixed German collation rules, whatever the system locale is.
 */
#include "tools/model/werkzeugfolge.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

void nachNamenSortieren(QList<Werkzeug> &werkzeuge) {
  QCollator collator{QLocale(QLocale::German, QLocale::Germany)};
  // Numeric mode puts "Bohrer 9" before "Bohrer 10".
  collator.setNumericMode(true);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(werkzeuge.begin(), werkzeuge.end(),
                   [&collator](const Werkzeug &a, const Werkzeug &b) {
                     return collator.compare(a.name, b.name) < 0;
                   });
}
