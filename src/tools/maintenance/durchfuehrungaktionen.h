#pragma once

#include "designkit/buttons.h"
#include "designkit/fieldmessage.h"
#include "tools/client/toolsapifehler.h"
#include "tools/common/verwaltungsdialog.h"
#include "tools/maintenance/durchfuehrungformular.h"
#include "tools/model/wartung.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class QMessageBox;
class QPlainTextEdit;
class ToolsAnmeldung;

// Asks for the reason of a cancellation or correction and runs the given operation with it.
// The reason must be at least three characters longer than the text it starts with.
class StornoGrundDialog : public VerwaltungsDialog {
  Q_OBJECT

public:
  // Completes with the failure, or with nothing on success.
  using Aktion = std::function<QCoro::Task<std::optional<ToolsAPIFehler>>(QString grund)>;

  StornoGrundDialog(ToolsAnmeldung &anmeldung, const QString &titel, const QString &text,
                    const QString &speichernTitel, const QString &vorbelegt, Aktion aktion,
                    QWidget *parent = nullptr);

  QPlainTextEdit *grundFeld() const { return m_grund; }
  FieldMessage *grundMeldung() const { return m_grundMeldung; }
  QString grund() const;
  bool arbeitet() const { return m_arbeitet; }
  QCoro::Task<> speichern();

Q_SIGNALS:
  void fertig();

private:
  void aktualisieren();

  ToolsAnmeldung &m_anmeldung;
  QString m_vorbelegt;
  Aktion m_aktion;
  bool m_arbeitet = false;
  QPlainTextEdit *m_grund;
  FieldMessage *m_grundMeldung;
};

// The protocol and change actions of one execution in the executions history: open or upload
// the inspection protocol, correct or cancel the execution.
class DurchfuehrungAktionen : public QWidget {
  Q_OBJECT

public:
  DurchfuehrungAktionen(ToolsAnmeldung &anmeldung, Durchfuehrung durchfuehrung, bool darfVerwalten,
                        std::optional<WartungsPlan> plan, std::function<void()> onGeaendert,
                        QWidget *parent = nullptr);

  // Where "PDF hinterlegen" gets its file, given the row as the panel's parent; nothing means
  // nothing was picked (or the row went away meanwhile).
  using DateiWahl = std::function<std::optional<QString>(QWidget *parent)>;
  void setDateiWahl(DateiWahl wahl) { m_dateiWahl = std::move(wahl); }
  // Hands a written protocol to the program that shows PDFs.
  void setOeffner(std::function<bool(const QUrl &)> oeffner) { m_oeffner = std::move(oeffner); }
  // The page the row stands on: its sheets and messages belong to it, so a reloaded history
  // keeps them open and they close with the page. Without one, they belong to the row.
  void setSheetHost(QWidget *host) { m_sheetHost = host; }

  bool arbeitet() const { return m_arbeitet; }
  TelmokarButton *protokollKnopf() const { return m_protokollKnopf; }
  TelmokarButton *aendernKnopf() const { return m_aendern; }
  QMessageBox *meldung() const { return m_meldung; }
  StornoGrundDialog *dialog() const { return m_dialog; }

  // The file the protocol of execution `id` is written to.
  static QString protokollPfad(qint64 id);
  // The largest protocol file that is read and sent: the "10 MB" the file panel names.
  static constexpr qint64 kProtokollHoechstBytes = 10LL * 1024 * 1024;

  QCoro::Task<> protokollOeffnen();
  QCoro::Task<> protokollHinterlegen();
  void stornieren();
  void korrigieren();

Q_SIGNALS:
  void fertig();
  // The execution form that a correction opens.
  void neuErfassen(DurchfuehrungFormular *formular);

private:
  void setArbeitet(bool arbeitet);
  void melden(const ToolsAPIFehler &fehler);
  void melden(const QString &text);
  void dialogZeigen(StornoGrundDialog *dialog);
  QWidget *sheetHost();

  ToolsAnmeldung &m_anmeldung;
  Durchfuehrung m_durchfuehrung;
  bool m_darfVerwalten;
  std::optional<WartungsPlan> m_plan;
  std::function<void()> m_onGeaendert;
  DateiWahl m_dateiWahl;
  std::function<bool(const QUrl &)> m_oeffner;
  bool m_arbeitet = false;
  TelmokarButton *m_protokollKnopf = nullptr;
  TelmokarButton *m_aendern = nullptr;
  QPointer<QMessageBox> m_meldung;
  QPointer<StornoGrundDialog> m_dialog;
  QPointer<QWidget> m_sheetHost;
};
