#pragma once

#include "tools/model/koffer.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <functional>
#include <optional>

class FieldMessage;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TelmokarButton;
class ToolsAnmeldung;

// The sheet that creates a case (no case given) or changes a case's name and description. The
// saved case goes to `onGespeichert` before the sheet closes; a failure keeps the input.
class KofferBearbeitenView : public QDialog {
  Q_OBJECT

public:
  KofferBearbeitenView(std::optional<KofferUebersicht> vorhanden, ToolsAnmeldung &anmeldung,
                       std::function<void(const KofferUebersicht &)> onGespeichert,
                       QWidget *parent = nullptr);

  QString name() const;
  QString beschreibung() const;
  bool speichert() const { return m_speichert; }
  const std::optional<QString> &fehler() const { return m_fehler; }
  QLineEdit *nameFeld() const { return m_name; }
  QPlainTextEdit *beschreibungFeld() const { return m_beschreibung; }
  TelmokarButton *speichernKnopf() const { return m_speichern; }
  TelmokarButton *abbrechenKnopf() const { return m_abbrechen; }
  QLabel *hinweis() const { return m_hinweis; }
  FieldMessage *nameMeldung() const { return m_nameMeldung; }
  FieldMessage *beschreibungMeldung() const { return m_beschreibungMeldung; }

  // Why the input cannot be saved, or none when it can.
  static std::optional<QString> eingabeProblem(const QString &name, const QString &beschreibung);

  QCoro::Task<> speichern();

protected:
  void keyPressEvent(QKeyEvent *event) override;

private:
  void anzeigen();
  void eingabeGeaendert();

  std::optional<KofferUebersicht> m_vorhanden;
  ToolsAnmeldung &m_anmeldung;
  std::function<void(const KofferUebersicht &)> m_onGespeichert;
  bool m_speichert = false;
  std::optional<QString> m_fehler;

  QLineEdit *m_name;
  QPlainTextEdit *m_beschreibung;
  FieldMessage *m_nameMeldung;
  FieldMessage *m_beschreibungMeldung;
  QLabel *m_hinweis = nullptr;
  QWidget *m_fehlerZeile;
  QLabel *m_fehlerText;
  TelmokarButton *m_abbrechen;
  TelmokarButton *m_speichern;
};
