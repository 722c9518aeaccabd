#pragma once

#include <QString>

// Where a page's load stands: running, done, or failed with the text the page shows.
struct SeitenZustand {
  enum class Art { laedt, fertig, fehler };
  Art art = Art::laedt;
  QString text; // fehler
  bool operator==(const SeitenZustand &) const = default;
};
