#pragma once

#include "tools/model/werkzeug.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QMap>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TelmokarButton;
class ToolsAnmeldung;

// The sheet that creates a tool (no tool given) or edits a tool's five texts. It shows the
// input's messages beside the fields, keeps every input on a failed save, and hands the saved
// tool to its owner before it closes.
class WerkzeugAnlegenView : public QDialog {
  Q_OBJECT

public:
  WerkzeugAnlegenView(std::optional<Werkzeug> vorhanden, ToolsAnmeldung &anmeldung,
                      std::function<void(const Werkzeug &)> onAngelegt, QWidget *parent = nullptr);

  const WerkzeugEingabe &eingabe() const { return m_eingabe; }
  bool speichert() const { return m_speichert; }
  std::optional<QString> serverFehler() const { return m_serverFehler; }
  // The message shown under a field, if any.
  std::optional<QString> feldMeldung(WerkzeugEingabe::Feld feld) const;
  QLineEdit *feld(WerkzeugEingabe::Feld feld) const { return m_felder.value(feld); }
  QPlainTextEdit *notizFeld() const { return m_notiz; }
  TelmokarButton *speichernKnopf() const { return m_speichern; }
  QString notizZaehler() const;
  QString rechteText() const;

  QCoro::Task<> speichern();

private:
  void eingabeGeaendert();
  void anzeigen();
  void fokusAufErstenFehler();

  std::optional<Werkzeug> m_vorhanden;
  ToolsAnmeldung &m_anmeldung;
  std::function<void(const Werkzeug &)> m_onAngelegt;
  WerkzeugEingabe m_eingabe;
  bool m_speichert = false;
  bool m_versucht = false;
  std::optional<QString> m_serverFehler;

  QMap<WerkzeugEingabe::Feld, QLineEdit *> m_felder;
  QMap<WerkzeugEingabe::Feld, QLabel *> m_meldungen;
  QPlainTextEdit *m_notiz;
  QLabel *m_zaehler;
  QWidget *m_fehlerZeile;
  QLabel *m_fehler;
  TelmokarButton *m_speichern;
};
