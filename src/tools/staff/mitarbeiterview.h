#pragma once

#include "tools/client/toolsapifehler.h"
#include "tools/model/ausgabe.h"
#include "tools/model/kontodaten.h"
#include "tools/staff/mitarbeiterformular.h"
#include "tools/staff/stammseite.h"

#include <QList>
#include <optional>

class ToolsAnmeldung;

// The staff section's page: the app accesses with their roles above the staff master records
// with their open and overdue issues, for owners and managers only.
class MitarbeiterBereichView : public StammListenSeite {
  Q_OBJECT

public:
  explicit MitarbeiterBereichView(ToolsAnmeldung &anmeldung, QWidget *parent = nullptr);

  const QList<ToolsZugang> &zugaenge() const { return m_zugaenge; }
  const QList<Mitarbeiter> &stamm() const { return m_stamm; }
  const QList<Ausgabe> &offen() const { return m_offen; }
  bool stammArchiv() const { return m_stammArchiv; }

  // Loads the accesses, the staff records of the chosen status and the open issues, one after
  // the other; only the newest load shows its answers.
  QCoro::Task<> laden() override;
  void stammFilterWaehlen(bool archiv);
  QCoro::Task<> rolleAendern(ToolsZugang zugang, ToolsRolle rolle);
  QCoro::Task<> entziehen(ToolsZugang zugang);
  QCoro::Task<> archivieren(Mitarbeiter person, bool reaktivieren);

  void formularOeffnen(MitarbeiterFormular::Ziel ziel);
  void einladenOeffnen();
  void zuordnenOeffnen(const Mitarbeiter &person);
  void entziehenFragen(const ToolsZugang &zugang);

Q_SIGNALS:
  // After every load has ended, so tests and screen readers can follow.
  void geladen();

private:
  enum class Aktion { rolle, stamm };

  void kopfBauen() override;
  KopfZusammenfassung zusammenfassungsZeile() const override;
  bool nichtsGeladen() const override;
  QWidget *ohneRecht() override;
  QWidget *karten() override;
  // The counts of the two lists, none while a list is not known.
  std::optional<qint64> zugaengeAnzahl() const;
  std::optional<qint64> stammAnzahl() const;
  QWidget *zugangKarte();
  QWidget *stammKarte();
  // The master card's band: the chips, and why the rows cannot count issues, if so.
  QWidget *stammBand();
  QWidget *zugangZeile(const ToolsZugang &zugang);
  QWidget *stammZeile(const Mitarbeiter &person);
  // Says why a row action was refused.
  std::function<void(const ToolsAPIFehler &)> abgelehnt(Aktion aktion);
  bool ladenErlaubt() const;

  QList<ToolsZugang> m_zugaenge;
  QList<Mitarbeiter> m_stamm;
  QList<Ausgabe> m_offen;
  // Whether any load has brought the open issues: until then no row knows its counts.
  bool m_offenBekannt = false;
  // Why the newest finished load did not bring the open issues.
  std::optional<QString> m_offenFehler;
  // The message of a load that failed before it brought the staff records.
  std::optional<QString> m_stammFehler;
  // Whether any load has brought staff records yet: until then an empty list means "unknown".
  bool m_stammBekannt = false;
  bool m_zugaengeBekannt = false;
  bool m_stammArchiv = false;
};

namespace mitarbeiterview {
// The section page: the page frame around `MitarbeiterBereichView`.
QWidget *seite(ToolsAnmeldung &anmeldung);
} // namespace mitarbeiterview
