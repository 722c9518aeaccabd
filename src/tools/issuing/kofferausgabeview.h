#pragma once

#include "platform/loadtickets.h"
#include "tools/issuing/ausgabeblatt.h"
#include "tools/issuing/dialogteile.h"
#include "tools/model/ausgabe.h"
#include "tools/model/koffer.h"
#include "tools/model/kofferausgabe.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <functional>
#include <optional>

class QStackedWidget;

// The sheet that hands a whole case to one employee: a preview of which of its tools can go
// out, a confirmation, then one request. The input and its request identity live as long as
// the sheet; a success reaches `onAusgegeben` even when the sheet was closed meanwhile.
class KofferAusgabeView : public AusgabeBlatt {
  Q_OBJECT

public:
  KofferAusgabeView(ToolsAnmeldung &anmeldung,
                    std::function<void(const KofferAusgabeErgebnis &)> onAusgegeben,
                    QWidget *parent = nullptr);

  const KofferAusgabeEingabe &eingabe() const { return m_eingabe; }
  const std::optional<KofferDetail> &detail() const { return m_detail; }
  bool detailLaedt() const { return m_detailLaedt; }
  std::optional<QString> mitarbeiterHinweis() const { return m_mitarbeiterHinweis; }
  QList<KofferInhalt> aktiveWerkzeuge() const;
  QList<KofferInhalt> belegteWerkzeuge() const;
  std::optional<QString> fehlerHinweis(KofferAusgabeEingabe::Fehler fehler) const;
  QString zusammenfassung() const;

  QComboBox *kofferAuswahl() const { return m_kofferAuswahl; }
  QComboBox *mitarbeiterAuswahl() const { return m_empfaenger.auswahl; }
  QCheckBox *faelligSchalter() const { return m_faelligkeit.schalter; }
  CompactDateField *faelligFeld() const { return m_faelligkeit.datum; }
  QPlainTextEdit *notizFeld() const { return m_bemerkung.feld; }
  QWidget *vorschau() const { return m_vorschau; }
  QWidget *ausgebenKnopf() const;

  QCoro::Task<> laden() override;
  // "Koffer ausgeben …": checks and asks for confirmation.
  void pruefen();
  QCoro::Task<> ausgeben();

Q_SIGNALS:
  void geladen();
  void detailGeladen();

private:
  void formularFuellen();
  void eingabeLesen();
  QCoro::Task<> detailLaden(std::optional<qint64> kofferID);
  void vorschauBauen();
  void anzeigen() override;

  std::function<void(const KofferAusgabeErgebnis &)> m_onAusgegeben;
  KofferAusgabeEingabe m_eingabe;
  QList<KofferUebersicht> m_koffer;
  std::optional<KofferDetail> m_detail;
  bool m_detailLaedt = false;
  QMap<qint64, QString> m_belegt;
  QList<Mitarbeiter> m_mitarbeiter;
  std::optional<QString> m_mitarbeiterHinweis;
  bool m_fuellt = false;
  LoadTickets m_detailTickets;

  QStackedWidget *m_stapel;
  QComboBox *m_kofferAuswahl;
  QLabel *m_kofferHinweis;
  QLabel *m_keineKoffer;
  QWidget *m_vorschau;
  QVBoxLayout *m_vorschauSpalte;
  dialogteile::EmpfaengerAbschnitt m_empfaenger;
  dialogteile::FaelligkeitAbschnitt m_faelligkeit;
  dialogteile::BemerkungAbschnitt m_bemerkung;
};
