#pragma once

#include "tools/issuing/ausgabeblatt.h"
#include "tools/issuing/dialogteile.h"
#include "tools/model/ausgabe.h"
#include "tools/model/rueckgabe.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

// The sheet that takes one issued tool back: its condition and a remark, a confirmation, then
// one request. A success reaches `onZurueckgenommen` even when the sheet was closed meanwhile.
class AusgabeRueckgabeView : public AusgabeBlatt {
  Q_OBJECT

public:
  AusgabeRueckgabeView(const Ausgabe &ausgabe, ToolsAnmeldung &anmeldung,
                       std::function<void(const Ausgabe &)> onZurueckgenommen,
                       QWidget *parent = nullptr);

  const RueckgabeEingabe &eingabe() const { return m_eingabe; }
  std::optional<QString> fehlerHinweis(RueckgabeEingabe::Fehler fehler) const;
  // The confirmation's message for the current input.
  QString bestaetigungsText() const;

  dialogteile::SegmentAuswahl *zustandAuswahl() const { return m_zustand; }
  QPlainTextEdit *notizFeld() const { return m_bemerkung.feld; }
  QWidget *zuruecknehmenKnopf() const;

  // "Zurücknehmen …": checks the input and asks for confirmation.
  void pruefen();
  QCoro::Task<> speichern();

private:
  void eingabeLesen();
  void anzeigen() override;

  Ausgabe m_ausgabe;
  std::function<void(const Ausgabe &)> m_onZurueckgenommen;
  RueckgabeEingabe m_eingabe;

  dialogteile::SegmentAuswahl *m_zustand;
  QLabel *m_zustandHinweis;
  dialogteile::BemerkungAbschnitt m_bemerkung;
};
