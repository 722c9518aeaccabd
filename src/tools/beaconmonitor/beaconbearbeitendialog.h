#pragma once

#include "platform/bluetooth/macbeaconscanner.h"
#include "tools/model/koffer.h"
#include "tools/model/kontodaten.h"
#include "tools/model/werkzeug.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QHash>
#include <functional>
#include <optional>

class DesignText;
class FieldMessage;
class LadeFehlerZeile;
class NaheBeaconListe;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class TelmokarButton;
class TelmokarFilterChip;
class TelmokarTextAction;
class ToolsAnmeldung;

// The sheet that adds a beacon (from the beacons heard nearby or typed in, optionally assigned
// to a tool or case at once) or edits one's name and identity.
class BeaconBearbeitenDialog : public QDialog {
  Q_OBJECT

public:
  BeaconBearbeitenDialog(ToolsAnmeldung &anmeldung, std::optional<VerwalteterBeacon> beacon,
                         QList<VerwalteterBeacon> vorhandene, std::function<void()> onGespeichert,
                         MacBeaconScanner::SourceFactory quelle = {}, QWidget *parent = nullptr);
  ~BeaconBearbeitenDialog() override;

  bool istNeu() const { return !m_beacon; }
  bool kannSpeichern() const;
  MacBeaconScanner &scanner() { return *m_scanner; }
  NaheBeaconListe *naheListe() const { return m_nahe; }

  QLineEdit *bezeichnungFeld() const { return m_bezeichnung; }
  QLineEdit *uuidFeld() const { return m_uuid; }
  QLineEdit *majorFeld() const { return m_major; }
  QLineEdit *minorFeld() const { return m_minor; }
  QComboBox *zielAuswahl() const { return m_ziel; }
  // The line under a field that says what it still needs or why its text is refused.
  FieldMessage *meldung(QWidget *feld) const;
  // The failure of the target list, under the target picker.
  LadeFehlerZeile *zielFehler() const { return m_zielFehler; }
  TelmokarButton *speichernKnopf() const { return m_speichern; }
  TelmokarButton *abbrechenKnopf() const { return m_abbrechen; }
  // "Werte manuell eingeben" or, while manual entry is on, "Gefundenen Beacon wählen".
  TelmokarTextAction *manuellKnopf() const;
  bool formularSichtbar() const;
  std::optional<QString> fehler() const { return m_fehler; }
  std::optional<QString> gewaehlt() const { return m_gewaehlt; }
  const QList<Werkzeug> &werkzeuge() const { return m_werkzeuge; }
  const QList<KofferUebersicht> &koffer() const { return m_koffer; }

  void setZielArt(const QString &art);
  void setManuell(bool manuell);
  void uebernehmen(const DetectedBeacon &beacon);

  QCoro::Task<> zieleLaden();
  QCoro::Task<> beaconSpeichern();

Q_SIGNALS:
  void zieleGeladen();
  void speichernBeendet();

protected:
  void showEvent(QShowEvent *event) override;
  void reject() override;
  void done(int result) override;

private:
  void zielAuswahlFuellen();
  void aktualisieren();
  void setFehler(std::optional<QString> fehler);

  ToolsAnmeldung &m_anmeldung;
  std::optional<VerwalteterBeacon> m_beacon;
  QList<VerwalteterBeacon> m_vorhandene;
  std::function<void()> m_onGespeichert;
  MacBeaconScanner *m_scanner;

  bool m_manuell = false;
  std::optional<QString> m_gewaehlt;
  QString m_zielArt = QStringLiteral("keine");
  QList<Werkzeug> m_werkzeuge;
  QList<KofferUebersicht> m_koffer;
  // Why the tools or the cases for the target picker did not load.
  std::optional<QString> m_werkzeugeFehler;
  std::optional<QString> m_kofferFehler;
  std::optional<QString> m_fehler;
  bool m_speichert = false;
  bool m_gezeigt = false;
  // The beacon that an earlier attempt already added; a retry only assigns it.
  std::optional<VerwalteterBeacon> m_angelegt;

  NaheBeaconListe *m_nahe = nullptr;
  QWidget *m_formular;
  QFormLayout *m_form;
  QLineEdit *m_bezeichnung;
  QLineEdit *m_uuid;
  QLineEdit *m_major;
  QLineEdit *m_minor;
  QWidget *m_nummern;
  QHash<QWidget *, FieldMessage *> m_meldungen;
  LadeFehlerZeile *m_zielFehler = nullptr;
  QWidget *m_zielZelle = nullptr;
  QWidget *m_zielArtZeile = nullptr;
  QList<TelmokarFilterChip *> m_zielArtChips;
  QComboBox *m_ziel = nullptr;
  QLabel *m_zielLabel = nullptr;
  QWidget *m_fehlerZeile;
  QLabel *m_fehlerText;
  TelmokarTextAction *m_manuellAn = nullptr;
  TelmokarTextAction *m_manuellAus = nullptr;
  TelmokarButton *m_abbrechen;
  TelmokarButton *m_speichern;
};
