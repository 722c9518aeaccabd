#pragma once

#include "tools/common/listenseite.h"
#include "tools/maintenance/durchfuehrungformular.h"
#include "tools/maintenance/wartungsplanformular.h"
#include "tools/model/wartung.h"

#include <QMessageBox>
#include <QPointer>
#include <optional>

class ToolsAnmeldung;
class ErinnerungsSchalter;
class WartungsPlanFormular;

namespace platform {
class LocalReminders;
}

// The maintenance page: the account's active or archived plans with their due state, a search,
// the counts of overdue and soon-due plans, archiving and reactivating, recording executions,
// the history of executions with their actions, and the switch for reminders of due plans on
// this desktop.
class WartungListeView : public ListenSeite {
  Q_OBJECT

public:
  // Without `erinnerungen` the desktop shows no reminders: the switch refuses to turn on.
  WartungListeView(ToolsAnmeldung &anmeldung, platform::LocalReminders *erinnerungen,
                   QWidget *parent = nullptr);

  const QList<WartungsPlan> &plaene() const { return m_plaene; }
  const QList<Durchfuehrung> &durchfuehrungen() const { return m_durchfuehrungen; }
  const QString &fehler() const { return m_fehler; }
  bool archiv() const { return m_archiv; }
  std::optional<qint64> arbeitetAn() const { return m_arbeitetAn; }
  QString zusammenfassung() const;
  ErinnerungsSchalter *schalter() const { return m_schalter; }
  QMessageBox *meldung() const { return m_meldung; }

  // The plans whose title, tool or kind word contains the search text (spaces and tabs at the
  // ends ignored, letter case too); all of them for an empty search.
  static QList<WartungsPlan> gefiltert(const QList<WartungsPlan> &plaene, const QString &suche);

  // Shows the archived plans or the active ones, and loads.
  void setArchiv(bool archiv);
  // Loads plans and executions; only the newest load is shown, and only a load of the active
  // plans plans the reminders.
  QCoro::Task<> laden() override;
  QCoro::Task<> archivieren(WartungsPlan plan, bool reaktivieren);
  // Opens the plan form: for a new plan, or for `plan`.
  void formularOeffnen(std::optional<WartungsPlan> plan);
  WartungsPlanFormular *formular() const { return m_formular; }
  // Opens the form that records an execution of `plan`.
  void erfassenOeffnen(const WartungsPlan &plan);
  DurchfuehrungFormular *erfassenFormular() const { return m_erfassen; }

  // The history shows at most this many executions; its counter gives them all.
  static constexpr qsizetype kHistorieZeilen = 50;
  // "Durchgeführt von" of the history: who carried it out, and who recorded it.
  static QString durchgefuehrtVonText(const Durchfuehrung &durchfuehrung);
  // The loaded plan an execution belongs to, if any.
  static std::optional<WartungsPlan> planVon(const Durchfuehrung &durchfuehrung,
                                             const QList<WartungsPlan> &plaene);

Q_SIGNALS:
  void geladen();
  void archiviert();

private:
  void kopfBauen() override;
  void zusammenfassungAktualisieren();
  void inhaltBauen() override;
  QWidget *tabelle();
  QWidget *chipZeile();
  QWidget *planZeile(const WartungsPlan &plan);
  QWidget *historie();
  QWidget *durchfuehrungZeile(const Durchfuehrung &durchfuehrung);
  bool darfVerwalten() const;

  ToolsAnmeldung &m_anmeldung;
  platform::LocalReminders *m_erinnerungen;
  QList<WartungsPlan> m_plaene;
  QList<Durchfuehrung> m_durchfuehrungen;
  bool m_historieGeladen = false;
  QString m_fehler;
  bool m_archiv = false;
  std::optional<qint64> m_arbeitetAn;
  ErinnerungsSchalter *m_schalter;
  QPointer<QMessageBox> m_meldung;
  QPointer<WartungsPlanFormular> m_formular;
  std::optional<qint64> m_formularPlan;
  QPointer<DurchfuehrungFormular> m_erfassen;
};

namespace wartungview {
// The section page: the list in the tools page frame, which draws no header of its own.
QWidget *seite(ToolsAnmeldung &anmeldung, platform::LocalReminders *erinnerungen);
} // namespace wartungview
