#pragma once

#include "platform/loadtickets.h"
#include "tools/model/ausgabe.h"
#include "tools/model/koffer.h"
#include "tools/model/kofferausgabe.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class QVBoxLayout;
class ToolsAnmeldung;
namespace dialogteile {
class ArbeitsKnopf;
class FehlerZeile;
} // namespace dialogteile

// The sheet that hands a whole case to one employee: a preview of which of its tools can go
// out, a confirmation, then one request. The input and its request identity live as long as
// the sheet; a success reaches `onAusgegeben` even when the sheet was closed meanwhile.
class KofferAusgabeView : public QDialog {
  Q_OBJECT

public:
  KofferAusgabeView(ToolsAnmeldung &anmeldung,
                    std::function<void(const KofferAusgabeErgebnis &)> onAusgegeben,
                    QWidget *parent = nullptr);

  const KofferAusgabeEingabe &eingabe() const { return m_eingabe; }
  const std::optional<KofferDetail> &detail() const { return m_detail; }
  bool laedt() const { return m_laedt; }
  bool detailLaedt() const { return m_detailLaedt; }
  bool speichert() const { return m_speichert; }
  std::optional<QString> serverFehler() const { return m_serverFehler; }
  std::optional<QString> mitarbeiterHinweis() const { return m_mitarbeiterHinweis; }
  QList<KofferInhalt> aktiveWerkzeuge() const;
  QList<KofferInhalt> belegteWerkzeuge() const;
  std::optional<QString> fehlerHinweis(KofferAusgabeEingabe::Fehler fehler) const;
  QString zusammenfassung() const;

  QComboBox *kofferAuswahl() const { return m_kofferAuswahl; }
  QComboBox *mitarbeiterAuswahl() const { return m_mitarbeiterAuswahl; }
  QCheckBox *faelligSchalter() const { return m_mitFaelligkeit; }
  QDateEdit *faelligFeld() const { return m_faelligAm; }
  QPlainTextEdit *notizFeld() const { return m_notiz; }
  QWidget *vorschau() const { return m_vorschau; }
  QWidget *ausgebenKnopf() const;
  QMessageBox *bestaetigung() const { return m_bestaetigung; }

  QCoro::Task<> laden();
  // "Koffer ausgeben …": checks and asks for confirmation.
  void pruefen();
  QCoro::Task<> ausgeben();

Q_SIGNALS:
  void geladen();
  void detailGeladen();

protected:
  void showEvent(QShowEvent *event) override;

private:
  void formularFuellen();
  void eingabeLesen();
  QCoro::Task<> detailLaden(std::optional<qint64> kofferID);
  void vorschauBauen();
  void anzeigen();

  ToolsAnmeldung &m_anmeldung;
  std::function<void(const KofferAusgabeErgebnis &)> m_onAusgegeben;
  KofferAusgabeEingabe m_eingabe;
  QList<KofferUebersicht> m_koffer;
  std::optional<KofferDetail> m_detail;
  bool m_detailLaedt = false;
  QMap<qint64, QString> m_belegt;
  QList<Mitarbeiter> m_mitarbeiter;
  std::optional<QString> m_mitarbeiterHinweis;
  bool m_laedt = true;
  bool m_ladenGestartet = false;
  bool m_speichert = false;
  bool m_versucht = false;
  bool m_fuellt = false;
  std::optional<QString> m_serverFehler;
  LoadTickets m_detailTickets;

  QStackedWidget *m_stapel;
  QComboBox *m_kofferAuswahl;
  QLabel *m_kofferHinweis;
  QLabel *m_keineKoffer;
  QWidget *m_vorschau;
  QVBoxLayout *m_vorschauSpalte;
  QWidget *m_mitarbeiterHinweisZeile;
  QLabel *m_mitarbeiterHinweisText;
  QComboBox *m_mitarbeiterAuswahl;
  QLabel *m_mitarbeiterFehlt;
  QCheckBox *m_mitFaelligkeit;
  QDateEdit *m_faelligAm;
  QLabel *m_faelligHinweis;
  QLabel *m_ohneFaelligkeit;
  QPlainTextEdit *m_notiz;
  QLabel *m_zaehler;
  QLabel *m_notizHinweis;
  dialogteile::FehlerZeile *m_fehlerZeile;
  dialogteile::ArbeitsKnopf *m_knopf;
  QPointer<QMessageBox> m_bestaetigung;
};
