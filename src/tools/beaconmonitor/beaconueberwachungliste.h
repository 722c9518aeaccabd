/*
 * Keeps one optional set of monitoring data together with the search text and the filter flag, and
 * gives read access to the data, the page state and the open windows. Loading and sending an
 * acknowledgement are coroutines, so a caller may get control back before the result is there. The
 * management card and the dialogs are held through QPointer, since they can be destroyed while the
 * page lives on.
 */
#pragma once

#include "platform/bluetooth/macbeaconscanner.h"
#include "platform/loadtickets.h"
#include "tools/beaconmonitor/beaconverwaltungkarte.h"
#include "tools/beaconmonitor/quittungdialog.h"
#include "tools/common/kopfzusammenfassung.h"
#include "tools/common/seitenzustand.h"
#include "tools/model/beaconueberwachung.h"

#include <QCoro/QCoroTask>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <optional>

class MacSeitenkopf;
class QLabel;
class QVBoxLayout;
class ToolsAnmeldung;

// The beacon monitoring page: the watched beacons with filter and search, the missing cases,
// the alerts of the last 30 days with their acknowledgement, and, for those who may manage
// them, the account's beacons.
class BeaconUeberwachungListe : public QWidget {
  Q_OBJECT

public:
  using Zustand = SeitenZustand;

  BeaconUeberwachungListe(ToolsAnmeldung &anmeldung,
                          MacBeaconScanner::SourceFactory scannerQuelle = {},
                          QWidget *parent = nullptr);

  const Zustand &zustand() const { return m_zustand; }
  const std::optional<BeaconUeberwachung> &daten() const { return m_daten; }
  bool darfVerwalten() const;
  QString zusammenfassungText() const;
  // Null while there is no card, so callers have to check it. The same holds for the two window
  // accessors below.
  BeaconVerwaltungKarte *karte() const { return m_karte; }
  QuittungDialog *quittungDialog() const { return m_quittungDialog; }
  QMessageBox *meldungsFenster() const { return m_meldungsFenster; }
  std::optional<QString> meldung() const { return m_meldung; }
  bool arbeitet() const { return m_arbeitet; }

  void setSuche(const QString &suche);
  void setNurAuffaellige(bool nurAuffaellige);
  void quittierenOeffnen(const BeaconMeldung &meldung);

  QCoro::Task<> laden();
  // Takes both arguments by value: the coroutine's frame then owns them, even if the caller's
  // objects go away while it waits.
  QCoro::Task<> quittungSenden(BeaconMeldung meldung, QString notiz);

Q_SIGNALS:
  void geladen();
  void quittungBeendet();

protected:
  void showEvent(QShowEvent *event) override;

private:
  void inhaltAufbauen();
  void kopfAktualisieren();
  KopfZusammenfassung zusammenfassung() const;
  void karteAnpassen();
  QWidget *vermissteKoffer();
  QWidget *meldungen();
  QWidget *meldungsZeile(const BeaconMeldung &meldung);
  QWidget *beaconTabelle();

  // Held by reference, so the login object must outlive the page.
  ToolsAnmeldung &m_anmeldung;
  MacBeaconScanner::SourceFactory m_scannerQuelle;
  std::optional<BeaconUeberwachung> m_daten;
  Zustand m_zustand;
  QString m_suche;
  bool m_nurAuffaellige = false;
  bool m_arbeitet = false;
  std::optional<QString> m_meldung;
  bool m_gezeigt = false;
  LoadTickets m_tickets;

  // This pointer and m_spalte have no initialiser; the constructor must set them before they are
  // read.
  QLabel *m_zusammenfassung;
  QVBoxLayout *m_spalte;
  QPointer<BeaconVerwaltungKarte> m_karte;
  QWidget *m_inhalt = nullptr;
  QWidget *m_tabelle = nullptr;
  QPointer<QuittungDialog> m_quittungDialog;
  QPointer<QMessageBox> m_meldungsFenster;
};
