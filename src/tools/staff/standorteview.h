#pragma once

#include "platform/loadtickets.h"
#include "tools/client/toolsapifehler.h"
#include "tools/model/standort.h"
#include "tools/staff/standortdetailview.h"
#include "tools/staff/standortformular.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class ToolsAnmeldung;

// The locations section's page: active or archived locations with their tool counts, a local
// search, and for managers the form, archiving and reactivating.
class StandorteListeView : public QWidget {
  Q_OBJECT

public:
  enum class Zustand { laedt, fertig, fehler };

  StandorteListeView(ToolsAnmeldung &anmeldung, WerkzeugAnsichten ansichten,
                     QWidget *parent = nullptr);

  const QList<Standort> &standorte() const { return m_standorte; }
  Zustand zustand() const { return m_zustand; }
  const std::optional<QString> &ladeFehler() const { return m_ladeFehler; }
  bool archiv() const { return m_archiv; }
  std::optional<qint64> arbeitetAn() const { return m_arbeitetAn; }
  bool darfAendern() const;

  // Loads the locations of the selected chip; only the newest answer is shown, so the list
  // ends up with the chip that is selected.
  QCoro::Task<> laden();
  void setSuche(const QString &suche);
  void archivWaehlen(bool archiv);
  QCoro::Task<> archivieren(Standort standort, bool reaktivieren);
  void formularOeffnen(StandortFormular::Ziel ziel);
  void oeffnen(const Standort &standort);

Q_SIGNALS:
  void geladen();
  void aktionBeendet();

protected:
  void showEvent(QShowEvent *event) override;

private:
  void kopfBauen();
  void zeigen();
  QWidget *karte();
  QWidget *zeile(const Standort &standort);

  ToolsAnmeldung &m_anmeldung;
  WerkzeugAnsichten m_ansichten;
  QList<Standort> m_standorte;
  Zustand m_zustand = Zustand::laedt;
  std::optional<QString> m_ladeFehler;
  QString m_suche;
  bool m_archiv = false;
  std::optional<qint64> m_arbeitetAn;
  bool m_erschienen = false;
  LoadTickets m_tickets;

  QVBoxLayout *m_spalte;
  QWidget *m_kopf = nullptr;
  QLabel *m_zusammenfassung = nullptr;
  QScrollArea *m_bereich;
};

namespace standorteview {
// The section page: the page frame around `StandorteListeView`.
QWidget *seite(ToolsAnmeldung &anmeldung, WerkzeugAnsichten ansichten);
} // namespace standorteview
