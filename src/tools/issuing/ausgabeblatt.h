#pragma once

#include "tools/client/toolsapi.h"
#include "tools/client/toolsapifehler.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

class QShowEvent;
class QVBoxLayout;
class ToolsAnmeldung;
namespace dialogteile {
class ArbeitsKnopf;
class FehlerZeile;
} // namespace dialogteile

// The frame the issue and return sheets stand in: header, body, the red error row above the
// buttons, "Abbrechen" beside the default button, the first load when the sheet is shown, the
// question before a save, and the settling of a save's answer. A save belongs to the session:
// its success reaches the owner even when the sheet was closed meanwhile.
class AusgabeBlatt : public QDialog {
  Q_OBJECT

public:
  // While the sheet reads what it offers (from its construction until the first load is in).
  bool laedt() const { return m_laedt; }
  bool speichert() const { return m_speichert; }
  // What the error row says, if anything.
  std::optional<QString> serverFehler() const { return m_serverFehler; }
  // The question before the save, while it is open.
  QMessageBox *bestaetigung() const { return m_bestaetigung; }

protected:
  // A window-modal sheet, deleted on close, of `titel` and those sizes. With `laedt` it reads
  // what it offers (`laden`) when it is first shown, and counts as loading until then.
  AusgabeBlatt(ToolsAnmeldung &anmeldung, const QString &name, const QString &titel, QSize minimum,
               QSize groesse, bool laedt, QWidget *parent);

  // The first load; runs once, when the sheet is first shown (only for a sheet that loads).
  virtual QCoro::Task<> laden();
  // Brings every part of the sheet up to its state.
  virtual void anzeigen() = 0;
  // A save failed while the sheet is open: its message goes to the error row.
  virtual void speichernGescheitert(const QString &meldung);

  void showEvent(QShowEvent *event) override;

  ToolsAnmeldung &anmeldung() const { return m_anmeldung; }
  ToolsAPI dienst() const;

  // The sheet's column, top to bottom: the header (`kopfBauen`), the body the sheet adds itself,
  // then the foot (`fussBauen`).
  QVBoxLayout *spalte() const { return m_spalte; }
  // The header: the sheet's title over `untertitel`, then a divider.
  void kopfBauen(const QString &untertitel);
  // Headers the sheet switches between itself, then a divider.
  void kopfBauen(const QList<QWidget *> &koepfe);
  // The foot: the error row, a divider, then `vorne` (if any) at the leading end and "Abbrechen"
  // beside the default button `titel` at the trailing end. The button runs `aktion`, but never
  // while a save runs.
  void fussBauen(const QString &titel, std::function<void()> aktion, QWidget *vorne = nullptr);
  dialogteile::ArbeitsKnopf *knopf() const { return m_knopf; }
  // Shows the error row and the default button: working while the sheet saves, otherwise
  // usable unless `grund` says why not.
  void fussZeigen(const QString &grund);

  // Whether `fehler` is the refusal of the sign-in during a load. Then the tools session ends and
  // the sheet closes: true, and the load stops there without touching the sheet again.
  bool ladenAbgelaufen(const ToolsAPIFehler &fehler);
  // Settles a failed load: an expired sign-in as above, any other failure goes to the error row.
  bool ladenFehlgeschlagen(const ToolsAPIFehler &fehler);

  // Asks before the save, window-modal over the sheet; `speichern` runs when the user confirms
  // with `jaText` and no save runs yet. Asks nothing while the question is already open.
  void bestaetigen(const QString &titel, const QString &text, const QString &jaText,
                   std::function<void()> speichern);

  // A save starts: the error row clears and the default button works.
  void speichernBeginnen();
  // Waits for the save's answer and settles it. A success reaches `onErfolg` even when the sheet
  // closed meanwhile; an open sheet then closes. An expired sign-in ends the tools session and
  // closes the sheet; any other failure goes to `speichernGescheitert` while the sheet is open.
  template <typename T>
  QCoro::Task<> speichernAbwarten(QCoro::Task<ToolsAPI::Ergebnis<T>> anfrage,
                                  std::function<void(const T &)> onErfolg) {
    QPointer<AusgabeBlatt> self(this);
    ToolsAnmeldung &sitzung = m_anmeldung;
    const ToolsAPI::Ergebnis<T> ergebnis = co_await std::move(anfrage);
    if (!ergebnis) {
      speichernFehlgeschlagen(self, sitzung, ergebnis.error());
      co_return;
    }
    if (onErfolg) onErfolg(*ergebnis);
    if (!self) co_return;
    m_speichert = false;
    accept();
  }

  bool m_laedt;
  // Whether the user has tried to go on: input hints show from then on.
  bool m_versucht = false;
  std::optional<QString> m_serverFehler;

private:
  QCoro::Task<> erstesLaden();
  // An expired sign-in ends the tools session and closes the sheet, if it is still open: true.
  static bool abgelaufenSchliessen(const QPointer<AusgabeBlatt> &self, ToolsAnmeldung &sitzung,
                                   const ToolsAPIFehler &fehler);
  static void speichernFehlgeschlagen(const QPointer<AusgabeBlatt> &self, ToolsAnmeldung &sitzung,
                                      const ToolsAPIFehler &fehler);

  ToolsAnmeldung &m_anmeldung;
  bool m_ladenGestartet = false;
  bool m_speichert = false;
  QVBoxLayout *m_spalte;
  dialogteile::FehlerZeile *m_fehlerZeile = nullptr;
  dialogteile::ArbeitsKnopf *m_knopf = nullptr;
  QPointer<QMessageBox> m_bestaetigung;
};
