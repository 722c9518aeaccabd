#pragma once

#include "tools/common/formularblatt.h"
#include "tools/model/wartung.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

class QButtonGroup;
class QComboBox;
class CompactDateField;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QWidget;
class ToolsAnmeldung;

// The sheet that creates a maintenance or inspection plan for a tool, or changes one.
class WartungsPlanFormular : public FormularBlatt {
  Q_OBJECT

public:
  // The repetitions offered, in their order; none is a one-off plan.
  static QList<std::optional<qint64>> festeIntervalle();
  // "Einmalig", "Monatlich", "Jährlich", "Alle <n> Monate", "Alle <m> Jahre".
  static QString intervallText(std::optional<qint64> monate);

  // Without `plan` a new plan is made.
  WartungsPlanFormular(ToolsAnmeldung &anmeldung, std::optional<WartungsPlan> plan,
                       std::function<void()> onFertig, QWidget *parent = nullptr);

  bool istNeu() const { return !m_plan; }
  const WartungsPlanEingabe &eingabe() const { return m_eingabe; }
  QComboBox *werkzeugWahl() const { return m_werkzeugWahl; }
  QComboBox *intervallWahl() const { return m_intervall; }
  QSpinBox *individuelleMonate() const { return m_monate; }
  QLabel *monateText() const { return m_monateText; }
  QSpinBox *erinnerung() const { return m_erinnerung; }
  QLabel *erinnerungText() const { return m_erinnerungText; }
  QLineEdit *titelFeld() const { return m_titel; }
  CompactDateField *datumFeld() const { return m_datum; }
  // The input check's message shown under a field; empty while there is none.
  QString feldMeldung(WartungsPlanEingabe::Feld feld) const;

  QCoro::Task<> vorbereiten();
  QCoro::Task<> speichern();

Q_SIGNALS:
  void vorbereitet();
  void gespeichert();

protected:
  void showEvent(QShowEvent *event) override;

private:
  void eingabeZeigen();
  void eingabeLesen();
  void texteAktualisieren();
  void eingabeGeaendert();

  std::optional<WartungsPlan> m_plan;
  std::function<void()> m_onFertig;
  WartungsPlanEingabe m_eingabe;
  bool m_vorbereitet = false;
  // The messages shown are those of the input check: they follow every change.
  bool m_pruefungGezeigt = false;

  QComboBox *m_werkzeugWahl = nullptr;
  QButtonGroup *m_art;
  QLineEdit *m_titel;
  QComboBox *m_intervall;
  QWidget *m_monateZeile;
  QSpinBox *m_monate;
  QLabel *m_monateText;
  CompactDateField *m_datum;
  QSpinBox *m_erinnerung;
  QLabel *m_erinnerungText;
  QPlainTextEdit *m_notiz;
  QMap<WartungsPlanEingabe::Feld, FieldMessage *> m_feldMeldungen;
};
