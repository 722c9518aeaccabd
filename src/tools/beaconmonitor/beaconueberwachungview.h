#pragma once

#include "platform/bluetooth/macbeaconscanner.h"
#include "tools/common/toolsseite.h"

class ToolsAnmeldung;

// The section "beacons": the monitoring page in its frame, with its own header.
class BeaconUeberwachungView : public ToolsSeite {
  Q_OBJECT

public:
  explicit BeaconUeberwachungView(ToolsAnmeldung &anmeldung,
                                  MacBeaconScanner::SourceFactory scannerQuelle = {},
                                  QWidget *parent = nullptr);
};
