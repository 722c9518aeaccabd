#pragma once

#include "platform/loadtickets.h"
#include "tools/client/toolsapifehler.h"
#include "tools/model/ausgabe.h"
#include "tools/model/kontodaten.h"
#include "tools/staff/mitarbeiterformular.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class ToolsAnmeldung;

// The staff section's page: the app accesses with their roles above the staff master records
// with their open and overdue issues, for owners and managers only.
class MitarbeiterBereichView : public QWidget {
  Q_OBJECT

public:
  enum class Zustand { laedt, fertig, fehler };

  explicit MitarbeiterBereichView(ToolsAnmeldung &anmeldung, QWidget *parent = nullptr);

  const QList<ToolsZugang> &zugaenge() const { return m_zugaenge; }
  const QList<Mitarbeiter> &stamm() const { return m_stamm; }
  const QList<Ausgabe> &offen() const { return m_offen; }
  Zustand zustand() const { return m_zustand; }
  const std::optional<QString> &ladeFehler() const { return m_ladeFehler; }
  std::optional<qint64> arbeitetAn() const { return m_arbeitetAn; }
  bool stammArchiv() const { return m_stammArchiv; }
  const QString &suche() const { return m_suche; }

  // Loads the accesses, the staff records of the chosen status and the open issues, one after
  // the other; only the newest load shows its answers.
  QCoro::Task<> laden();
  void setSuche(const QString &suche);
  void stammFilterWaehlen(bool archiv);
  QCoro::Task<> rolleAendern(ToolsZugang zugang, ToolsRolle rolle);
  QCoro::Task<> entziehen(ToolsZugang zugang);
  QCoro::Task<> archivieren(Mitarbeiter person, bool reaktivieren);

  void formularOeffnen(MitarbeiterFormular::Ziel ziel);
  void einladenOeffnen();
  void zuordnenOeffnen(const Mitarbeiter &person);
  void entziehenFragen(const ToolsZugang &zugang);

Q_SIGNALS:
  // After every load and action has ended, so tests and screen readers can follow.
  void geladen();
  void aktionBeendet();

protected:
  void showEvent(QShowEvent *event) override;

private:
  enum class Aktion { rolle, stamm };

  void kopfBauen();
  void zeigen();
  // The counts of the two lists, none while a list is not known.
  std::optional<qint64> zugaengeAnzahl() const;
  std::optional<qint64> stammAnzahl() const;
  QWidget *zugangKarte();
  QWidget *stammKarte();
  QWidget *zugangZeile(const ToolsZugang &zugang);
  QWidget *stammZeile(const Mitarbeiter &person);
  void aktionsFehler(const ToolsAPIFehler &fehler, Aktion aktion);
  // After a row action: reload on success, else say why; then the row is free again.
  QCoro::Task<> aktionAbschliessen(std::optional<ToolsAPIFehler> fehler, Aktion aktion);
  bool ladenErlaubt() const;

  ToolsAnmeldung &m_anmeldung;
  QList<ToolsZugang> m_zugaenge;
  QList<Mitarbeiter> m_stamm;
  QList<Ausgabe> m_offen;
  Zustand m_zustand = Zustand::laedt;
  std::optional<QString> m_ladeFehler;
  // The message of a load that failed before it brought the staff records.
  std::optional<QString> m_stammFehler;
  // Whether any load has brought staff records yet: until then an empty list means "unknown".
  bool m_stammBekannt = false;
  bool m_zugaengeBekannt = false;
  QString m_suche;
  std::optional<qint64> m_arbeitetAn;
  bool m_stammArchiv = false;
  bool m_erschienen = false;
  LoadTickets m_tickets;

  QVBoxLayout *m_spalte;
  QWidget *m_kopf = nullptr;
  QLabel *m_zusammenfassung = nullptr;
  QScrollArea *m_bereich;
};

namespace mitarbeiterview {
// The section page: the page frame around `MitarbeiterBereichView`.
QWidget *seite(ToolsAnmeldung &anmeldung);
} // namespace mitarbeiterview
