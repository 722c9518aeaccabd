#pragma once

#include "tools/model/kofferausgabe.h"
#include "tools/model/rueckgabe.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QVBoxLayout;
class TelmokarButton;
class ToolsAnmeldung;
namespace dialogteile {
class ArbeitsKnopf;
class FehlerZeile;
class SegmentAuswahl;
} // namespace dialogteile

// The sheet that takes an issued case back: every tool still out is checked (back in a
// condition, or missing), then a summary is confirmed and the whole return goes out in one
// request. A failed save returns to the check with every result and remark kept.
class KofferRueckgabeView : public QDialog {
  Q_OBJECT

public:
  KofferRueckgabeView(const AusgegebenerKoffer &koffer, ToolsAnmeldung &anmeldung,
                      std::function<void(const KofferRueckgabeErgebnis &)> onZurueckgenommen,
                      QWidget *parent = nullptr);

  const std::optional<KofferRueckgabeEingabe> &eingabe() const { return m_eingabe; }
  const QList<Ausgabe> &erledigt() const { return m_erledigt; }
  bool laedt() const { return m_laedt; }
  bool inZusammenfassung() const { return m_zusammenfassung; }
  bool speichert() const { return m_speichert; }
  std::optional<QString> serverFehler() const { return m_serverFehler; }
  // The texts under the tool list and under the case remark, if shown.
  std::optional<QString> kontrollHinweis() const;
  std::optional<QString> notizHinweis() const;
  QString titel() const;
  // The orange warning of the summary, if any tool is missing.
  std::optional<QString> fehltWarnung() const;

  // The result picker and remark field of the part at `index`.
  dialogteile::SegmentAuswahl *ergebnisAuswahl(int index) const;
  QLineEdit *teilNotiz(int index) const;
  QPlainTextEdit *kofferNotiz() const { return m_kofferNotiz; }
  QWidget *weiterKnopf() const;
  TelmokarButton *zurueckKnopf() const { return m_zurueck; }
  QWidget *zusammenfassungsSeite() const { return m_zusammenfassungSeite; }

  QCoro::Task<> laden();
  // "Weiter zur Zusammenfassung".
  void weiter();
  void zurueckZurKontrolle();
  QCoro::Task<> speichern();

Q_SIGNALS:
  void geladen();

protected:
  void showEvent(QShowEvent *event) override;

private:
  void kontrolleBauen();
  void zusammenfassungBauen();
  void eingabeLesen();
  void anzeigen();

  AusgegebenerKoffer m_koffer;
  ToolsAnmeldung &m_anmeldung;
  std::function<void(const KofferRueckgabeErgebnis &)> m_onZurueckgenommen;
  std::optional<KofferRueckgabeEingabe> m_eingabe;
  QList<Ausgabe> m_erledigt;
  bool m_laedt = true;
  bool m_ladenGestartet = false;
  bool m_zusammenfassung = false;
  bool m_speichert = false;
  bool m_versucht = false;
  std::optional<QString> m_serverFehler;

  QWidget *m_kopfKontrolle = nullptr;
  QWidget *m_kopfZusammenfassung = nullptr;
  QVBoxLayout *m_spalte;
  QStackedWidget *m_stapel;
  QWidget *m_kontrollSeite = nullptr;
  QWidget *m_zusammenfassungSeite = nullptr;
  QList<dialogteile::SegmentAuswahl *> m_ergebnisse;
  QList<QLineEdit *> m_teilNotizen;
  QLabel *m_kontrollHinweis = nullptr;
  QPlainTextEdit *m_kofferNotiz = nullptr;
  QLabel *m_notizHinweis = nullptr;
  dialogteile::FehlerZeile *m_fehlerZeile;
  TelmokarButton *m_zurueck;
  dialogteile::ArbeitsKnopf *m_weiter;
};
