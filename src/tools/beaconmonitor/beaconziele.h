#pragma once

#include "tools/model/koffer.h"
#include "tools/model/kontodaten.h"
#include "tools/model/werkzeug.h"

#include <QList>
#include <QSet>
#include <QString>

class QComboBox;

// The tools and cases a beacon dialog offers as targets: those no beacon is assigned to yet.
namespace BeaconZiele {

// "<art>-<id>" of every assignment.
QSet<QString> belegt(const QList<VerwalteterBeacon> &beacons);
void belegen(QSet<QString> &belegt, const VerwalteterBeacon &beacon);
// Free tools by name as a file manager orders them (case ignored, numbers by value).
QList<Werkzeug> freieWerkzeuge(const QList<Werkzeug> &werkzeuge, const QSet<QString> &belegt);
// Free cases in the service's order.
QList<KofferUebersicht> freieKoffer(const QList<KofferUebersicht> &koffer,
                                    const QSet<QString> &belegt);
// "Bitte wählen …", then the tools or the cases; the chosen id stays chosen where it still is.
void eintragen(QComboBox *auswahl, const QString &art, const QList<Werkzeug> &werkzeuge,
               const QList<KofferUebersicht> &koffer);

} // namespace BeaconZiele
