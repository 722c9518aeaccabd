#pragma once

#include "tools/common/verwaltungsdialog.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QMessageBox>
#include <QPointer>
#include <optional>

class ActivitySpinner;
class QLineEdit;
class ToolsAnmeldung;

// Deletes the company account or only the user's own access, as the service's preview says:
// password, the confirmation word typed by hand, one more question, then the deletion. A
// success signs the tools session out with its notice, also when the dialog has closed.
class KontoLoeschenMac : public VerwaltungsDialog {
  Q_OBJECT

public:
  explicit KontoLoeschenMac(ToolsAnmeldung &anmeldung, QWidget *parent = nullptr);

  // What the preview says; before it has loaded, the own access and "LÖSCHEN".
  static bool istFirmenkonto(const std::optional<QJsonObject> &vorschau);
  static QString bestaetigungsWort(const std::optional<QJsonObject> &vorschau);
  static QString umfangText(const std::optional<QJsonObject> &vorschau);
  static bool loeschenMoeglich(const std::optional<QJsonObject> &vorschau, const QString &passwort,
                               const QString &bestaetigung, bool loescht);

  const std::optional<QJsonObject> &vorschau() const { return m_vorschau; }
  bool loescht() const { return m_loescht; }
  QLineEdit *passwortFeld() const { return m_passwort; }
  QLineEdit *bestaetigungFeld() const { return m_bestaetigung; }
  // The final question, while it is open.
  QMessageBox *nachfrage() const { return m_nachfrage; }

  // Runs the deletion with what is typed (the final question's "Endgültig löschen").
  void loeschen();

protected:
  void showEvent(QShowEvent *event) override;

private:
  QCoro::Task<> vorschauLaden();
  QCoro::Task<> loeschenAusfuehren(QString passwort, QString wort, bool firmenkonto);
  void nachfragen();
  void aktualisieren();

  QPointer<ToolsAnmeldung> m_anmeldung;
  std::optional<QJsonObject> m_vorschau;
  bool m_loescht = false;
  bool m_geladen = false;
  ActivitySpinner *m_spinner;
  QLineEdit *m_passwort;
  QLineEdit *m_bestaetigung;
  QPointer<QMessageBox> m_nachfrage;
};
