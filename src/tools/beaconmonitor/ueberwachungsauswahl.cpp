/*
 * Derives what the beacon monitoring shows from the loaded data: filtered beacons, open alerts,
 * counts and texts. The functions keep no state; without data the lists are empty and the counts
 * are those of a new Zaehler.
 */
#include "tools/beaconmonitor/ueberwachungsauswahl.h"

namespace UeberwachungsAuswahl {
namespace {

// The composed form makes an "ü" typed as one character equal to one stored as "u" with a
// combining mark.
QString vergleichbar(const QString &text) {
  return text.normalized(QString::NormalizationForm_C);
}

// Only feld is normalised here; suche has to be already.
bool enthaelt(const QString &feld, const QString &suche) {
  return vergleichbar(feld).contains(suche, Qt::CaseInsensitive);
}

// Blanks only: a line break typed into the search stays part of it.
QString ohneRandleerzeichen(const QString &text) {
  // The second loop stops at anfang, so a text of nothing but blanks becomes empty.
  qsizetype anfang = 0, ende = text.size();
  while (anfang < ende && text.at(anfang).isSpace() && text.at(anfang) != QLatin1Char('\n') &&
         text.at(anfang) != QLatin1Char('\r'))
    ++anfang;
  while (ende > anfang && text.at(ende - 1).isSpace() && text.at(ende - 1) != QLatin1Char('\n') &&
         text.at(ende - 1) != QLatin1Char('\r'))
    --ende;
  return text.mid(anfang, ende - anfang);
}

} // namespace

QList<UeberwachterBeacon> gefilterteBeacons(const std::optional<BeaconUeberwachung> &daten,
                                            const QString &suche, bool nurAuffaellige) {
  QList<UeberwachterBeacon> result;
  if (!daten) return result;
  const QString text = vergleichbar(ohneRandleerzeichen(suche));
  for (const UeberwachterBeacon &b : daten->beacons) {
    // Whatever is not aktuell stays in, beacons without an assignment included.
    if (nurAuffaellige && b.status == BeaconStatus::aktuell) continue;
    // One hit in name, target name or UUID is enough; an empty search filters nothing.
    if (!text.isEmpty() && !enthaelt(b.name, text) &&
        !(b.zielName && enthaelt(*b.zielName, text)) && !enthaelt(b.uuid, text))
      continue;
    result.append(b);
  }
  return result;
}

QList<BeaconMeldung> offeneMeldungen(const std::optional<BeaconUeberwachung> &daten) {
  QList<BeaconMeldung> result;
  if (!daten) return result;
  for (const BeaconMeldung &m : daten->meldungen)
    if (!m.quittiert && !m.istEntwarnung()) result.append(m);
  return result;
}

Zaehler zaehler(const std::optional<BeaconUeberwachung> &daten) {
  Zaehler z;
  if (!daten) return z;
  z.alle = int(daten->beacons.size());
  for (const UeberwachterBeacon &b : daten->beacons) {
    if (b.status == BeaconStatus::aktuell) ++z.aktuell;
    // veraltet and nichtZugeordnet count only towards alle, so aktuell and nichtGesehen need not
    // add up to it.
    if (b.status == BeaconStatus::nichtGesehen || b.status == BeaconStatus::nie) ++z.nichtGesehen;
  }
  z.offen = int(offeneMeldungen(daten).size());
  return z;
}

QString meldungTitel(const BeaconMeldung &meldung) {
  // The case takes precedence if an alert names both; with neither, the kind stands alone.
  if (meldung.koffer) return meldung.artText() + QStringLiteral(": ") + meldung.koffer->name;
  if (meldung.werkzeug) return meldung.artText() + QStringLiteral(": ") + meldung.werkzeug->name;
  return meldung.artText();
}

QString statusText(BeaconStatus status) {
  // Without a default branch a compiler can warn about a status added later; the return at the end
  // covers values outside the enumeration.
  switch (status) {
  case BeaconStatus::aktuell:
    return QStringLiteral("Aktuell (24 h)");
  case BeaconStatus::veraltet:
    return QStringLiteral("Älter als 24 h");
  case BeaconStatus::nichtGesehen:
    return QStringLiteral("Über 7 Tage nicht gesehen");
  case BeaconStatus::nie:
    return QStringLiteral("Noch nie gesehen");
  case BeaconStatus::nichtZugeordnet:
    return QStringLiteral("Nicht zugeordnet");
  }
  return {};
}

} // namespace UeberwachungsAuswahl
