/*
 * Works out which tools and cases can still receive a beacon and fills the target picker with
 * them. Assignments become a set of keys; the filters build the same key for each entry and drop
 * those found in the set. The kind is part of the key, so "werkzeug-12" does not block case 12.
 */
#include "tools/beaconmonitor/beaconziele.h"

#include "tools/common/pickerzeile.h"
#include "tools/model/werkzeugfolge.h"

#include <QComboBox>
#include <algorithm>

namespace BeaconZiele {

void belegen(QSet<QString> &belegt, const VerwalteterBeacon &beacon) {
  if (beacon.zuordnung)
    belegt.insert(beacon.zuordnung->art + QLatin1Char('-') + QString::number(beacon.zuordnung->id));
}

QSet<QString> belegt(const QList<VerwalteterBeacon> &beacons) {
  QSet<QString> result;
  for (const VerwalteterBeacon &b : beacons)
    belegen(result, b);
  return result;
}

QList<Werkzeug> freieWerkzeuge(const QList<Werkzeug> &werkzeuge, const QSet<QString> &belegt) {
  QList<Werkzeug> frei;
  for (const Werkzeug &w : werkzeuge)
    if (!belegt.contains(QStringLiteral("werkzeug-") + QString::number(w.id))) frei << w;
  nachNamenSortieren(frei);
  return frei;
}

QList<KofferUebersicht> freieKoffer(const QList<KofferUebersicht> &koffer,
                                    const QSet<QString> &belegt) {
  QList<KofferUebersicht> frei;
  for (const KofferUebersicht &k : koffer)
    if (!belegt.contains(QStringLiteral("koffer-") + QString::number(k.id))) frei << k;
  return frei;
}

void eintragen(QComboBox *auswahl, const QString &art, const QList<Werkzeug> &werkzeuge,
               const QList<KofferUebersicht> &koffer) {
  const std::optional<qint64> vorher = pickerAuswahl(auswahl);
  // Clearing and refilling would otherwise report index changes half way through; the caller has
  // to refresh whatever depends on the choice.
  const QSignalBlocker still(auswahl);
  auswahl->clear();
  auswahl->addItem(QStringLiteral("Bitte wählen …"));
  if (art == QLatin1String("werkzeug"))
    for (const Werkzeug &w : werkzeuge)
      pickerEintragen(auswahl, pickerZeile(w.id, w.name));
  if (art == QLatin1String("koffer"))
    for (const KofferUebersicht &k : koffer)
      pickerEintragen(auswahl, pickerZeile(k.id, k.name));
  // findData gives -1 for an id that is no longer offered; max turns that into row 0, the prompt.
  if (vorher) auswahl->setCurrentIndex(std::max(0, auswahl->findData(QVariant(*vorher))));
}

} // namespace BeaconZiele
