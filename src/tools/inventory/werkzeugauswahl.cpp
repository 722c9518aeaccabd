/*
 * Derives the tool list's type counts and visible rows in a single pass over the loaded tools,
 * holding no state between calls.
 */
#include "tools/inventory/werkzeugauswahl.h"

#include "platform/usertext.h"

#include <QMap>

namespace werkzeugauswahl {

QList<Typ> typen(const QList<Werkzeug> &werkzeuge) {
  // QMap orders its keys by UTF-16 code units, which is code point order for these texts.
  QMap<QString, int> anzahl;
  // Tools without a type are not counted, so the counts can add up to less than the list.
  for (const Werkzeug &werkzeug : werkzeuge)
    if (werkzeug.typ) ++anzahl[*werkzeug.typ];
  QList<Typ> ergebnis;
  for (auto it = anzahl.cbegin(); it != anzahl.cend(); ++it) ergebnis.append({it.key(), it.value()});
  return ergebnis;
}

QList<Werkzeug> gefiltert(const QList<Werkzeug> &werkzeuge, const QString &suche,
                          const std::optional<QString> &typFilter) {
  // Both sides are brought to NFC, so an "ä" typed as one character also finds one stored as "a"
  // plus a combining mark.
  const QString text =
      platform::trimmedSpacesAndTabs(suche).normalized(QString::NormalizationForm_C);
  const auto enthaelt = [&text](const std::optional<QString> &feld) {
    return feld && feld->normalized(QString::NormalizationForm_C).contains(text, Qt::CaseInsensitive);
  };
  QList<Werkzeug> ergebnis;
  for (const Werkzeug &werkzeug : werkzeuge) {
    // A tool without a type fails any set filter.
    if (typFilter && werkzeug.typ != typFilter) continue;
    if (!text.isEmpty() && !enthaelt(werkzeug.name) && !enthaelt(werkzeug.typ) &&
        !enthaelt(werkzeug.hersteller) && !enthaelt(werkzeug.seriennummer))
      continue;
    ergebnis.append(werkzeug);
  }
  return ergebnis;
}

} // namespace werkzeugauswahl
