#pragma once

#include "tools/issuing/ausgabeblatt.h"
#include "tools/model/kofferausgabe.h"
#include "tools/model/rueckgabe.h"

#include <QCoro/QCoroTask>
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
class SegmentAuswahl;
} // namespace dialogteile

// The sheet that takes an issued case back: every tool still out is checked (back in a
// condition, or missing), then a summary is confirmed and the whole return goes out in one
// request. A failed save returns to the check with every result and remark kept.
class KofferRueckgabeView : public AusgabeBlatt {
  Q_OBJECT

public:
  KofferRueckgabeView(const AusgegebenerKoffer &koffer, ToolsAnmeldung &anmeldung,
                      std::function<void(const KofferRueckgabeErgebnis &)> onZurueckgenommen,
                      QWidget *parent = nullptr);

  const std::optional<KofferRueckgabeEingabe> &eingabe() const { return m_eingabe; }
  const QList<Ausgabe> &erledigt() const { return m_erledigt; }
  bool inZusammenfassung() const { return m_zusammenfassung; }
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

  QCoro::Task<> laden() override;
  // "Weiter zur Zusammenfassung".
  void weiter();
  void zurueckZurKontrolle();
  QCoro::Task<> speichern();

Q_SIGNALS:
  void geladen();

private:
  void kontrolleBauen();
  void zusammenfassungBauen();
  void eingabeLesen();
  void anzeigen() override;
  // A failed save returns to the check.
  void speichernGescheitert(const QString &meldung) override;

  AusgegebenerKoffer m_koffer;
  std::function<void(const KofferRueckgabeErgebnis &)> m_onZurueckgenommen;
  std::optional<KofferRueckgabeEingabe> m_eingabe;
  QList<Ausgabe> m_erledigt;
  bool m_zusammenfassung = false;

  QWidget *m_kopfKontrolle = nullptr;
  QWidget *m_kopfZusammenfassung = nullptr;
  QStackedWidget *m_stapel;
  QWidget *m_kontrollSeite = nullptr;
  QWidget *m_zusammenfassungSeite = nullptr;
  QList<dialogteile::SegmentAuswahl *> m_ergebnisse;
  QList<QLineEdit *> m_teilNotizen;
  QLabel *m_kontrollHinweis = nullptr;
  QPlainTextEdit *m_kofferNotiz = nullptr;
  QLabel *m_notizHinweis = nullptr;
  TelmokarButton *m_zurueck;
};
