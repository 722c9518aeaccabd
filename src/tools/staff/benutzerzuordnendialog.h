#pragma once

#include "tools/common/verwaltungsdialog.h"
#include "tools/model/ausgabe.h"
#include "tools/model/kontodaten.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <functional>
#include <optional>

class QComboBox;
class ToolsAnmeldung;

// The sheet that links an app user of the account to one staff record, or removes the link.
// It saves nothing until the users have loaded, so an unloaded list never unlinks a person.
class BenutzerZuordnenDialog : public VerwaltungsDialog {
  Q_OBJECT

public:
  BenutzerZuordnenDialog(ToolsAnmeldung &anmeldung, Mitarbeiter person,
                         std::function<void()> onFertig, QWidget *parent = nullptr);

  QComboBox *auswahlFeld() const { return m_auswahl; }
  std::optional<qint64> auswahl() const;
  bool geladen() const { return m_geladen; }
  bool speichert() const { return m_speichert; }

Q_SIGNALS:
  void benutzerGeladen();

protected:
  void showEvent(QShowEvent *event) override;

private:
  QCoro::Task<> benutzerLaden();
  QCoro::Task<> zugangSpeichern();
  void aktualisieren();

  QPointer<ToolsAnmeldung> m_anmeldung;
  Mitarbeiter m_person;
  std::function<void()> m_onFertig;
  QComboBox *m_auswahl;
  bool m_ladenGestartet = false;
  bool m_geladen = false;
  bool m_speichert = false;
};
