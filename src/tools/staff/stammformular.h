#pragma once

#include "tools/client/toolsapi.h"
#include "tools/common/formularteile.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

class QFormLayout;
class QVBoxLayout;
class ToolsAnmeldung;

// The sheet of the staff and location forms: header, the fields with the input check's
// messages beside them, a failed save's message at its foot, then "Abbrechen" (Escape) and the save
// button (Return), which turns into a spinner while its request runs. The request outlives the
// sheet: a save that succeeds after "Abbrechen" still reports back, and nothing is written into a
// closed sheet.
class StammFormular : public QDialog {
  Q_OBJECT

public:
  StammFormular(ToolsAnmeldung &anmeldung, const QString &titel, const QString &untertitel,
                const QString &speichernTitel, std::function<void()> onGespeichert,
                QWidget *parent = nullptr);

  QStringList fehler() const { return m_fehlerTexte; }
  bool speichert() const { return m_speichert; }
  TelmokarButton *speichernKnopf() const { return m_speichern; }
  TelmokarButton *abbrechenKnopf() const { return m_abbrechen; }

protected:
  QFormLayout *felder() const { return m_felder; }
  ToolsAPI api() const;
  void setFehler(const QStringList &fehler);
  // Shows the input check's messages beside their fields' lines in `zeilen`, the others at the
  // foot; answers whether there are none and the input may go.
  template <typename Feld>
  bool eingabePruefen(const QMap<Feld, FieldMessage *> &zeilen,
                      const QList<FeldMeldung<Feld>> &meldungen) {
    setFehler(formularteile::feldMeldungenZeigen(zeilen, meldungen));
    return meldungen.isEmpty();
  }
  // Validates, then sends; an input with messages sends nothing.
  virtual void speichern() = 0;
  // Waits for the save; a refusal with 403 shows `keineBerechtigung`.
  QCoro::Task<> abwarten(QCoro::Task<std::optional<ToolsAPIFehler>> anfrage,
                         QString keineBerechtigung);

private:
  void setSpeichert(bool speichert);

  QPointer<ToolsAnmeldung> m_anmeldung;
  std::function<void()> m_onGespeichert;
  QFormLayout *m_felder;
  QVBoxLayout *m_fehlerZeilen;
  QStringList m_fehlerTexte;
  TelmokarButton *m_abbrechen;
  formularteile::SpeichernKnopf *m_speichern;
  bool m_speichert = false;
};
