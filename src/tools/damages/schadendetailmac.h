/*
 * Declares the panel for one damage and the sheet that asks for a note before its status changes.
 * The panel owns the state: the loaded damage, the flag for a running save and the version count
 * that triggers reloads. Dialogs and the bar are held through QPointer because they can be deleted
 * while the panel lives on, so their accessors can return null.
 */
#pragma once

#include "designkit/fieldmessage.h"
#include "tools/client/toolsapi.h"
#include "tools/damages/schadenmeldenview.h"
#include "tools/model/schaden.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
#include <QMessageBox>
class QPlainTextEdit;
#include <QToolButton>
class QVBoxLayout;
class TelmokarButton;
class ToolsAnmeldung;
class SchadenDetailView;

// The sheet that confirms a state change with an optional note.
class StatusDialog : public QDialog {
  Q_OBJECT

public:
  static constexpr int kNotizHoechstZeichen = 1000;

  StatusDialog(SchadenStatus ziel, QWidget *parent = nullptr);

  SchadenStatus ziel() const { return m_ziel; }
  QString notiz() const;
  QPlainTextEdit *notizFeld() const { return m_notiz; }
  TelmokarButton *uebernehmenKnopf() const { return m_uebernehmen; }
  FieldMessage *notizMeldung() const { return m_notizMeldung; }
  // While set, confirming is off whatever the note holds.
  void setArbeitet(bool arbeitet);

Q_SIGNALS:
  void uebernehmen();

private:
  void knopfAktualisieren();

  SchadenStatus m_ziel;
  bool m_arbeitet = false;
  QPlainTextEdit *m_notiz;
  FieldMessage *m_notizMeldung;
  TelmokarButton *m_uebernehmen;
};

// The panel of one damage pushed from the damages page: the detail view, and for managers an
// action bar that changes its state or opens the edit form.
class SchadenDetailMac : public QWidget {
  Q_OBJECT

public:
  SchadenDetailMac(qint64 schadenID, ToolsAnmeldung &anmeldung, std::function<void()> onGeaendert,
                   QWidget *parent = nullptr);

  const std::optional<Schaden> &schaden() const { return m_schaden; }
  int version() const { return m_version; }
  bool darfVerwalten() const;
  SchadenDetailView *detail() const { return m_detail; }
  QToolButton *statusMenue() const { return m_statusMenue; }
  StatusDialog *statusDialog() const { return m_statusDialog; }
  SchadenMeldenView *bearbeitenSheet() const { return m_bearbeiten; }
  QMessageBox *alert() const { return m_alert; }

  // Opens the state dialog for `ziel` with an empty note.
  void statusWaehlen(SchadenStatus ziel);
  // Does not itself hold back a second call: the dialog's handler checks m_arbeitet before calling
  // it.
  QCoro::Task<> statusSetzen(SchadenStatus ziel, QString notiz);
  QCoro::Task<> fotoEntfernen(QString foto);
  QCoro::Task<ToolsAPI::Ergebnis<Schaden>> aenderungSpeichern(SchadenEingabe eingabe);
  void bearbeitenOeffnen();

Q_SIGNALS:
  // Ends an attempt to change the status, successful or not; not sent once the panel is gone.
  void statusGesetzt();

private:
  void leisteBauen();
  void fehlerZeigen(const std::optional<QString> &text);

  qint64 m_schadenID;
  ToolsAnmeldung &m_anmeldung;
  std::function<void()> m_onGeaendert;
  // Empty until the first load succeeds; without it neither the bar nor the edit sheet is
  // available.
  std::optional<Schaden> m_schaden;
  // Only goes up; each new number makes the detail view load again.
  int m_version = 0;
  // True from sending a status change until its answer is handled.
  bool m_arbeitet = false;
  QVBoxLayout *m_layout;
  QPointer<QWidget> m_leiste;
  QPointer<QToolButton> m_statusMenue;
  SchadenDetailView *m_detail;
  QPointer<StatusDialog> m_statusDialog;
  QPointer<SchadenMeldenView> m_bearbeiten;
  QPointer<QMessageBox> m_alert;
};
