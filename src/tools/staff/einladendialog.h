#pragma once

#include "tools/common/verwaltungsdialog.h"
#include "tools/model/ausgabe.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <functional>
#include <optional>

class FieldMessage;
class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLineEdit;
class ToolsAnmeldung;

// The sheet that invites a person by e-mail to an app access with a tools role, tied to an
// existing staff record without access or to a new one.
class EinladenDialog : public VerwaltungsDialog {
  Q_OBJECT

public:
  EinladenDialog(ToolsAnmeldung &anmeldung, QList<Mitarbeiter> stamm,
                 std::function<void()> onFertig, QWidget *parent = nullptr);

  QLineEdit *vornameFeld() const { return m_vorname; }
  QLineEdit *nachnameFeld() const { return m_nachname; }
  QLineEdit *emailFeld() const { return m_email; }
  // The line under a field that says what it still needs or why its text is refused.
  FieldMessage *meldung(QLineEdit *feld) const;
  QComboBox *stammAuswahl() const { return m_stamm; }
  QAbstractButton *rollenKnopf(const QString &rolle) const;
  QString rolle() const;
  std::optional<qint64> mitarbeiterID() const;
  bool speichert() const { return m_speichert; }

private:
  // What one press of "Einladung senden" sends, as typed.
  struct Einladung {
    QString vorname;
    QString nachname;
    QString email;
    QString rolle;
    std::optional<qint64> mitarbeiterID;
    bool operator==(const Einladung &) const = default;
  };

  Einladung einladung() const;
  void aktualisieren();
  QCoro::Task<> senden();

  QPointer<ToolsAnmeldung> m_anmeldung;
  std::function<void()> m_onFertig;
  QLineEdit *m_vorname;
  QLineEdit *m_nachname;
  QLineEdit *m_email;
  FieldMessage *m_vornameMeldung;
  FieldMessage *m_nachnameMeldung;
  FieldMessage *m_emailMeldung;
  QButtonGroup *m_rollen;
  QComboBox *m_stamm;
  bool m_speichert = false;
  // The invitation the service accepted while the sheet stayed open: sending it again would
  // invite the same person twice.
  std::optional<Einladung> m_angenommen;
};
