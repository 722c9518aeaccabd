#pragma once

#include "platform/bluetooth/detectedbeacon.h"
#include "tools/model/kontodaten.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class ActivitySpinner;
class DesignText;
class MacBeaconScanner;
class QVBoxLayout;

// One beacon heard nearby, as a clickable row.
class NaheBeaconZeile : public QAbstractButton {
  Q_OBJECT

public:
  NaheBeaconZeile(const DetectedBeacon &beacon, bool gewaehlt, std::optional<QString> erfasstAls,
                  QWidget *parent = nullptr);

  // "<rssi> dBm · Stark|Mittel|Schwach".
  static QString rssiText(int rssi);

protected:
  void paintEvent(QPaintEvent *event) override;
};

// The beacons the scanner hears now, strongest first; those already registered are shown but
// cannot be chosen. A click takes the beacon over into the dialog.
class NaheBeaconListe : public QWidget {
  Q_OBJECT

public:
  NaheBeaconListe(MacBeaconScanner &scanner, QList<VerwalteterBeacon> vorhandene,
                  std::function<void(const DetectedBeacon &)> uebernehmen,
                  QWidget *parent = nullptr);

  void setGewaehlt(std::optional<QString> identitaet);
  QString kopfText() const;
  // The first registered beacon with the same UUID (either case), major and minor.
  static std::optional<VerwalteterBeacon> vorhandenerBeacon(const QList<VerwalteterBeacon> &alle,
                                                            const DetectedBeacon &beacon);
  // The scanner's list by signal, strongest first, equal ones in the scanner's order.
  static QList<DetectedBeacon> sortiert(QList<DetectedBeacon> beacons);

private:
  void aktualisieren();

  MacBeaconScanner &m_scanner;
  QList<VerwalteterBeacon> m_vorhandene;
  std::function<void(const DetectedBeacon &)> m_uebernehmen;
  std::optional<QString> m_gewaehlt;
  ActivitySpinner *m_spinner;
  DesignText *m_kopf;
  QWidget *m_zeilen;
  QVBoxLayout *m_zeilenLayout;
};
