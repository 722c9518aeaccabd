#pragma once

#include "platform/bluetooth/macbeaconscanner.h"
#include "tools/beaconmonitor/beaconbearbeitendialog.h"
#include "tools/beaconmonitor/beaconzuordnendialog.h"
#include "tools/client/toolsapifehler.h"
#include "tools/model/kontodaten.h"

#include <QCoro/QCoroTask>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;
class ToolsAnmeldung;

// The account's beacons with their actions: add, edit, assign or release, activate or
// deactivate, delete. After every successful change the card reloads its list and then tells
// its owner through `onGeaendert`.
class BeaconVerwaltungKarte : public QWidget {
  Q_OBJECT

public:
  BeaconVerwaltungKarte(ToolsAnmeldung &anmeldung, std::function<void()> onGeaendert,
                        MacBeaconScanner::SourceFactory scannerQuelle = {},
                        QWidget *parent = nullptr);

  const QList<VerwalteterBeacon> &beacons() const { return m_beacons; }
  bool laedt() const { return m_laedt; }
  // Why the list has not come (its first load failed); none once a list has arrived.
  const std::optional<QString> &ladeFehler() const { return m_ladeFehler; }
  std::optional<QString> meldung() const { return m_meldung; }
  QMessageBox *meldungsFenster() const { return m_meldungsFenster; }
  QMessageBox *loeschenFrage() const { return m_loeschenFrage; }
  BeaconBearbeitenDialog *bearbeitenDialog() const { return m_bearbeiten; }
  BeaconZuordnenDialog *zuordnenDialog() const { return m_zuordnen; }

  QCoro::Task<> laden();
  // Reloads the list, then tells the owner.
  QCoro::Task<> aktualisieren();

  void hinzufuegen();
  void bearbeiten(const VerwalteterBeacon &beacon);
  void zuordnen(const VerwalteterBeacon &beacon);
  void loeschenFragen(const VerwalteterBeacon &beacon);
  QCoro::Task<> zuordnungLoesen(VerwalteterBeacon beacon);
  QCoro::Task<> aktivUmschalten(VerwalteterBeacon beacon);
  QCoro::Task<> endgueltigLoeschen(VerwalteterBeacon beacon);

Q_SIGNALS:
  void geladen();
  void aktionBeendet();

protected:
  void showEvent(QShowEvent *event) override;

private:
  void aufbauen();
  QWidget *zeile(const VerwalteterBeacon &beacon, bool letzte);
  // Shows the alert; the text, unless the refusal ended the session.
  std::optional<QString> fehler(const ToolsAPIFehler &fehler);
  template <typename Anfrage> QCoro::Task<> aendern(Anfrage anfrage);

  ToolsAnmeldung &m_anmeldung;
  std::function<void()> m_onGeaendert;
  MacBeaconScanner::SourceFactory m_scannerQuelle;
  QList<VerwalteterBeacon> m_beacons;
  bool m_laedt = true;
  bool m_geladen = false;
  std::optional<QString> m_ladeFehler;
  bool m_gezeigt = false;
  std::optional<QString> m_meldung;
  QPointer<QMessageBox> m_meldungsFenster;
  QPointer<QMessageBox> m_loeschenFrage;
  QPointer<BeaconBearbeitenDialog> m_bearbeiten;
  QPointer<BeaconZuordnenDialog> m_zuordnen;
  QVBoxLayout *m_layout;
  QWidget *m_karte = nullptr;
};
