#pragma once

#include "tools/cases/kofferbearbeitenview.h"
#include "tools/common/kopfzusammenfassung.h"
#include "tools/common/listenseite.h"
#include "tools/model/koffer.h"

#include <QPointer>

class ToolsAnmeldung;

// The cases of the account in a table with a search field and two chips; in archive mode only
// the archived ones. A row opens the case's page, "Koffer anlegen" the create sheet, after
// which the new case's page opens on top of the reloaded list.
class KofferListeView : public ListenSeite {
  Q_OBJECT

public:
  KofferListeView(bool nurArchiviert, ToolsAnmeldung &anmeldung, QWidget *parent = nullptr);

  // The cases shown, in the service's order: by status (archive mode: inactive only; else
  // active, or all with `auchInaktive`) and by the search text in name or description.
  static QList<KofferUebersicht> sichtbar(const QList<KofferUebersicht> &koffer, bool nurArchiviert,
                                          bool auchInaktive, const QString &suche);
  // "1 Werkzeug", else "<n> Werkzeuge".
  static QString inhaltText(qint64 anzahl);

  bool nurArchiviert() const { return m_nurArchiviert; }
  const QList<KofferUebersicht> &koffer() const { return m_koffer; }
  const QString &fehler() const { return m_fehler; }
  bool auchInaktive() const { return m_auchInaktive; }
  QString zusammenfassung() const;
  KofferBearbeitenView *anlegenSheet() const { return m_anlegen; }

  void setAuchInaktive(bool auchInaktive);
  // Loads the list; the answer of the newest load wins.
  QCoro::Task<> laden() override;
  void anlegenOeffnen();
  void verwaltungOeffnen(const KofferUebersicht &koffer);

Q_SIGNALS:
  void geladen();

private:
  void kopfBauen() override;
  void zusammenfassungAktualisieren();
  KopfZusammenfassung zusammenfassungZeile() const;
  void inhaltBauen() override;
  QWidget *tabelle();
  QWidget *chipZeile();
  void angelegt(const KofferUebersicht &koffer);

  bool m_nurArchiviert;
  ToolsAnmeldung &m_anmeldung;
  QList<KofferUebersicht> m_koffer;
  QString m_fehler;
  bool m_auchInaktive = false;
  QPointer<KofferBearbeitenView> m_anlegen;
};

// The cases section of the tools window: the list in the section's page frame.
namespace kofferview {
QWidget *seite(ToolsAnmeldung &anmeldung);
}
