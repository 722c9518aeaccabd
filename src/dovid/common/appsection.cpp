/*
 * Keeps the raw name, the shown title and the symbol name of each main window section in one
 * constant table, indexed by the enum's numeric value. Three lookups go from a section to its row,
 * the reverse one scans the rows for a raw name, and the list of sections is counted off the
 * table's length. The enum and the table must therefore keep the same order and the same length.
 */
#include "dovid/common/appsection.h"

#include <array>

namespace {

struct SectionTexts {
  const char *raw;
  const char *title;
  const char *symbol;
};

// In case order; titles are UTF-8.
constexpr std::array<SectionTexts, 15> kSections{{
    {"dashboard", "Dashboard", "square.grid.2x2.fill"},
    {"liveTrips", "Live-Fahrten", "dot.radiowaves.left.and.right"},
    {"vehicles", "Fahrzeuge", "car.2.fill"},
    {"trips", "Fahrten", "road.lanes"},
    {"damages", "Schäden", "exclamationmark.triangle.fill"},
    {"drivers", "Fahrer", "person.2.fill"},
    {"service", "Service", "wrench.and.screwdriver.fill"},
    {"inspection", "TÜV", "checkmark.seal.fill"},
    {"workshops", "Werkstätten", "building.2.fill"},
    {"leasing", "Leasing", "calendar.badge.clock"},
    {"dueDates", "Fälligkeiten", "flag.checkered"},
    {"statistics", "Statistiken", "chart.bar.xaxis"},
    {"exports", "Dokumente", "archivebox.fill"},
    {"importExport", "Import / Export", "arrow.up.arrow.down.square.fill"},
    {"settings", "Einstellungen", "gearshape.fill"},
}};

const SectionTexts &textsOf(AppSection section) {
  // at() throws std::out_of_range for a value past the last row, such as AppSection(15).
  return kSections.at(size_t(section));
}

} // namespace

QString rawValue(AppSection section) {
  return QString::fromUtf8(textsOf(section).raw);
}
QString title(AppSection section) {
  return QString::fromUtf8(textsOf(section).title);
}
QString systemImage(AppSection section) {
  return QString::fromUtf8(textsOf(section).symbol);
}

std::optional<AppSection> appSectionFromRawValue(const QString &raw) {
  // The row found is itself the section: "trips" matches row 3 and gives AppSection(3).
  for (size_t i = 0; i < kSections.size(); ++i)
    if (raw == QLatin1String(kSections[i].raw)) return AppSection(i);
  return std::nullopt;
}

const QList<AppSection> &allAppSections() {
  // Built on the first call and then kept, so the returned reference stays valid.
  static const QList<AppSection> all = [] {
    QList<AppSection> list;
    for (size_t i = 0; i < kSections.size(); ++i)
      list.append(AppSection(i));
    return list;
  }();
  return all;
}
