#pragma once

#include "tools/common/formularteile.h"
#include "tools/model/wartung.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TelmokarButton;
class ToolsAnmeldung;

// The sheet that records one execution of a maintenance or inspection plan: when, with what
// result, by whom, an optional finding that may open a damage, and a next due date set by hand.
class DurchfuehrungFormular : public QDialog {
  Q_OBJECT

public:
  DurchfuehrungFormular(ToolsAnmeldung &anmeldung, WartungsPlan plan,
                        std::function<void()> onFertig, QWidget *parent = nullptr);

  const WartungsPlan &plan() const { return m_plan; }
  const DurchfuehrungEingabe &eingabe() const { return m_eingabe; }
  QStringList fehler() const;
  bool speichert() const { return m_speichert; }
  // The hint below the due-date switch while the service derives the next due date.
  QString hinweis() const;

  QDateEdit *datumFeld() const { return m_datum; }
  QButtonGroup *ergebnisWahl() const { return m_ergebnis; }
  QLineEdit *vonFeld() const { return m_von; }
  QPlainTextEdit *notizFeld() const { return m_notiz; }
  QCheckBox *schadenSchalter() const { return m_schaden; }
  QCheckBox *eigeneFaelligkeitSchalter() const { return m_eigene; }
  QDateEdit *naechsteFeld() const { return m_naechste; }
  TelmokarButton *speichernKnopf() const { return m_speichernKnopf; }

  // Picks a result as the user does: the damage switch follows it.
  void setErgebnis(WartungsErgebnis ergebnis);
  QCoro::Task<> speichern();

Q_SIGNALS:
  void gespeichert();

private:
  void eingabeLesen();
  void sichtbarkeitAktualisieren();
  void setFehler(const QStringList &fehler);
  void setSpeichert(bool speichert);

  ToolsAnmeldung &m_anmeldung;
  WartungsPlan m_plan;
  std::function<void()> m_onFertig;
  DurchfuehrungEingabe m_eingabe;
  bool m_speichert = false;

  QDateEdit *m_datum;
  QButtonGroup *m_ergebnis;
  QLineEdit *m_von;
  QPlainTextEdit *m_notiz;
  QCheckBox *m_schaden;
  QCheckBox *m_eigene;
  QDateEdit *m_naechste;
  QLabel *m_hinweis;
  formularteile::FormularFehler *m_fehlerText;
  formularteile::SpeichernKnopf *m_speichernKnopf;
};
