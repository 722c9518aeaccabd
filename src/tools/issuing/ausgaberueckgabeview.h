#pragma once

#include "tools/model/ausgabe.h"
#include "tools/model/rueckgabe.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class ToolsAnmeldung;
namespace dialogteile {
class ArbeitsKnopf;
class FehlerZeile;
class SegmentAuswahl;
} // namespace dialogteile

// The sheet that takes one issued tool back: its condition and a remark, a confirmation, then
// one request. A success reaches `onZurueckgenommen` even when the sheet was closed meanwhile.
class AusgabeRueckgabeView : public QDialog {
  Q_OBJECT

public:
  AusgabeRueckgabeView(const Ausgabe &ausgabe, ToolsAnmeldung &anmeldung,
                       std::function<void(const Ausgabe &)> onZurueckgenommen,
                       QWidget *parent = nullptr);

  const RueckgabeEingabe &eingabe() const { return m_eingabe; }
  bool speichert() const { return m_speichert; }
  std::optional<QString> serverFehler() const { return m_serverFehler; }
  std::optional<QString> fehlerHinweis(RueckgabeEingabe::Fehler fehler) const;
  // The confirmation's message for the current input.
  QString bestaetigungsText() const;

  dialogteile::SegmentAuswahl *zustandAuswahl() const { return m_zustand; }
  QPlainTextEdit *notizFeld() const { return m_notiz; }
  QWidget *zuruecknehmenKnopf() const;
  QMessageBox *bestaetigung() const { return m_bestaetigung; }

  // "Zurücknehmen …": checks the input and asks for confirmation.
  void pruefen();
  QCoro::Task<> speichern();

private:
  void eingabeLesen();
  void anzeigen();

  Ausgabe m_ausgabe;
  ToolsAnmeldung &m_anmeldung;
  std::function<void(const Ausgabe &)> m_onZurueckgenommen;
  RueckgabeEingabe m_eingabe;
  bool m_speichert = false;
  bool m_versucht = false;
  std::optional<QString> m_serverFehler;

  dialogteile::SegmentAuswahl *m_zustand;
  QLabel *m_zustandHinweis;
  QPlainTextEdit *m_notiz;
  QLabel *m_zaehler;
  QLabel *m_notizHinweis;
  dialogteile::FehlerZeile *m_fehlerZeile;
  dialogteile::ArbeitsKnopf *m_knopf;
  QPointer<QMessageBox> m_bestaetigung;
};
