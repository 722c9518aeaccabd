#pragma once

#include "tools/model/standort.h"
#include "tools/staff/stammseite.h"
#include "tools/staff/standortdetailview.h"
#include "tools/staff/standortformular.h"

#include <QList>

class ToolsAnmeldung;

// The locations section's page: active or archived locations with their tool counts, a local
// search, and for managers the form, archiving and reactivating.
class StandorteListeView : public StammListenSeite {
  Q_OBJECT

public:
  StandorteListeView(ToolsAnmeldung &anmeldung, WerkzeugAnsichten ansichten,
                     QWidget *parent = nullptr);

  const QList<Standort> &standorte() const { return m_standorte; }
  bool archiv() const { return m_archiv; }
  bool darfAendern() const;

  // Loads the locations of the selected chip; only the newest answer is shown, so the list
  // ends up with the chip that is selected.
  QCoro::Task<> laden() override;
  void archivWaehlen(bool archiv);
  QCoro::Task<> archivieren(Standort standort, bool reaktivieren);
  void formularOeffnen(StandortFormular::Ziel ziel);
  void oeffnen(const Standort &standort);

Q_SIGNALS:
  void geladen();

private:
  void kopfBauen() override;
  KopfZusammenfassung zusammenfassungsZeile() const override;
  bool nichtsGeladen() const override;
  QWidget *karten() override;
  QWidget *zeile(const Standort &standort);

  WerkzeugAnsichten m_ansichten;
  QList<Standort> m_standorte;
  bool m_archiv = false;
};

namespace standorteview {
// The section page: the page frame around `StandorteListeView`.
QWidget *seite(ToolsAnmeldung &anmeldung, WerkzeugAnsichten ansichten);
} // namespace standorteview
