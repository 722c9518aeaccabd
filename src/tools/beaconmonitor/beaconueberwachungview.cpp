/*
 * Builds the beacons section by wrapping a new BeaconUeberwachungListe in the ToolsSeite frame,
 * moving the scanner source on to the list.
 */
#include "tools/beaconmonitor/beaconueberwachungview.h"

#include "tools/beaconmonitor/beaconueberwachungliste.h"

BeaconUeberwachungView::BeaconUeberwachungView(ToolsAnmeldung &anmeldung,
                                               MacBeaconScanner::SourceFactory scannerQuelle,
                                               QWidget *parent)
    : ToolsSeite(ToolsBereich::beacons, true,
                 new BeaconUeberwachungListe(anmeldung, std::move(scannerQuelle)), parent) {}
