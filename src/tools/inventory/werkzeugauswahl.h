#pragma once

#include "tools/model/werkzeug.h"

#include <QList>
#include <QString>
#include <optional>

// The type chips and the filtered rows of the tool list, derived from the loaded tools.
namespace werkzeugauswahl {

struct Typ {
  QString typ;
  int anzahl = 0;
  bool operator==(const Typ &) const = default;
};

// Each type present once with its count, in code point order (upper case before lower case).
QList<Typ> typen(const QList<Werkzeug> &werkzeuge);

// The tools of the chosen type whose name, type, maker or serial number contain the search
// text (case-insensitive, accents counting), in their loaded order.
QList<Werkzeug> gefiltert(const QList<Werkzeug> &werkzeuge, const QString &suche,
                          const std::optional<QString> &typFilter);

} // namespace werkzeugauswahl
