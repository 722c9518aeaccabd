#pragma once

#include "tools/model/beaconueberwachung.h"

#include <QList>
#include <QString>
#include <optional>

// What the monitoring page derives from its last answer: the filtered table, the open
// alerts, the counts of the header and the titles of alert rows.
namespace UeberwachungsAuswahl {

// In the answer's order; "Auffällige" drops the current ones; the search text, trimmed, is
// looked for in name, target name and UUID, ignoring case.
QList<UeberwachterBeacon> gefilterteBeacons(const std::optional<BeaconUeberwachung> &daten,
                                            const QString &suche, bool nurAuffaellige);

// Not acknowledged and not a report that something is back.
QList<BeaconMeldung> offeneMeldungen(const std::optional<BeaconUeberwachung> &daten);

struct Zaehler {
  int alle = 0;
  int aktuell = 0;
  int nichtGesehen = 0; // not seen for a week or never
  int offen = 0;
  bool operator==(const Zaehler &) const = default;
};
Zaehler zaehler(const std::optional<BeaconUeberwachung> &daten);

// The label of the alert, then ": " and the case's name, else the tool's.
QString meldungTitel(const BeaconMeldung &meldung);

// "Aktuell (24 h)", "Älter als 24 h", …
QString statusText(BeaconStatus status);

} // namespace UeberwachungsAuswahl
