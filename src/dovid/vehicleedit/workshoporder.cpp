/*
 * Sorts workshops in place; the comparison must stay strictly less-than, since std::stable_sort
 * requires equal names to compare false both ways.
 */
#include "dovid/vehicleedit/workshoporder.h"

#include <QCollator>
#include <algorithm>

void sortWorkshopsByName(QList<Workshop> &workshops) {
  QCollator collator; // the user's locale
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(workshops.begin(), workshops.end(),
                   [&collator](const Workshop &a, const Workshop &b) {
                     return collator.compare(a.name, b.name) < 0;
                   });
}
