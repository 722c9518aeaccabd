#pragma once

#include "tools/common/formularblatt.h"
#include "tools/model/wartung.h"

#include <QCoro/QCoroTask>
#include <functional>

class QButtonGroup;
class QCheckBox;
class CompactDateField;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class ToolsAnmeldung;

// The sheet that records one execution of a maintenance or inspection plan: when, with what
// result, by whom, an optional finding that may open a damage, and a next due date set by hand.
class DurchfuehrungFormular : public FormularBlatt {
  Q_OBJECT

public:
  DurchfuehrungFormular(ToolsAnmeldung &anmeldung, WartungsPlan plan,
                        std::function<void()> onFertig, QWidget *parent = nullptr);

  const WartungsPlan &plan() const { return m_plan; }
  const DurchfuehrungEingabe &eingabe() const { return m_eingabe; }
  // The hint below the due-date switch while the service derives the next due date.
  QString hinweis() const;

  CompactDateField *datumFeld() const { return m_datum; }
  QButtonGroup *ergebnisWahl() const { return m_ergebnis; }
  QLineEdit *vonFeld() const { return m_von; }
  QPlainTextEdit *notizFeld() const { return m_notiz; }
  QCheckBox *schadenSchalter() const { return m_schaden; }
  QCheckBox *eigeneFaelligkeitSchalter() const { return m_eigene; }
  CompactDateField *naechsteFeld() const { return m_naechste; }

  // Picks a result as the user does: the damage switch follows it.
  void setErgebnis(WartungsErgebnis ergebnis);
  QCoro::Task<> speichern();

Q_SIGNALS:
  void gespeichert();

private:
  void eingabeLesen();
  void sichtbarkeitAktualisieren();

  WartungsPlan m_plan;
  std::function<void()> m_onFertig;
  DurchfuehrungEingabe m_eingabe;

  CompactDateField *m_datum;
  QButtonGroup *m_ergebnis;
  QLineEdit *m_von;
  QPlainTextEdit *m_notiz;
  QCheckBox *m_schaden;
  QCheckBox *m_eigene;
  CompactDateField *m_naechste;
  QLabel *m_hinweis;
};
