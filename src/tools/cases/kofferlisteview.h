#pragma once

#include "platform/loadtickets.h"
#include "tools/cases/kofferbearbeitenview.h"
#include "tools/common/kopfzusammenfassung.h"
#include "tools/model/koffer.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class MacSeitenkopf;
class ToolsAnmeldung;

// The cases of the account in a table with a search field and two chips; in archive mode only
// the archived ones. A row opens the case's page, "Koffer anlegen" the create sheet, after
// which the new case's page opens on top of the reloaded list.
class KofferListeView : public QWidget {
  Q_OBJECT

public:
  enum class Zustand { laedt, fertig, fehler };

  KofferListeView(bool nurArchiviert, ToolsAnmeldung &anmeldung, QWidget *parent = nullptr);

  // The cases shown, in the service's order: by status (archive mode: inactive only; else
  // active, or all with `auchInaktive`) and by the search text in name or description.
  static QList<KofferUebersicht> sichtbar(const QList<KofferUebersicht> &koffer, bool nurArchiviert,
                                          bool auchInaktive, const QString &suche);
  // "1 Werkzeug", else "<n> Werkzeuge".
  static QString inhaltText(qint64 anzahl);

  bool nurArchiviert() const { return m_nurArchiviert; }
  const QList<KofferUebersicht> &koffer() const { return m_koffer; }
  Zustand zustand() const { return m_zustand; }
  const QString &fehler() const { return m_fehler; }
  const QString &suche() const { return m_suche; }
  bool auchInaktive() const { return m_auchInaktive; }
  MacSeitenkopf *kopf() const { return m_kopf; }
  QString zusammenfassung() const;
  KofferBearbeitenView *anlegenSheet() const { return m_anlegen; }

  void setSuche(const QString &suche);
  void setAuchInaktive(bool auchInaktive);
  // Loads the list; the answer of the newest load wins.
  QCoro::Task<> laden();
  void anlegenOeffnen();
  void verwaltungOeffnen(const KofferUebersicht &koffer);

Q_SIGNALS:
  void geladen();

protected:
  void showEvent(QShowEvent *event) override;

private:
  void kopfBauen();
  void zusammenfassungAktualisieren();
  KopfZusammenfassung zusammenfassungZeile() const;
  void inhaltBauen();
  QWidget *tabelle();
  QWidget *chipZeile();
  void angelegt(const KofferUebersicht &koffer);

  bool m_nurArchiviert;
  ToolsAnmeldung &m_anmeldung;
  QList<KofferUebersicht> m_koffer;
  Zustand m_zustand = Zustand::laedt;
  QString m_fehler;
  QString m_suche;
  bool m_auchInaktive = false;
  LoadTickets m_tickets;

  QVBoxLayout *m_spalte;
  MacSeitenkopf *m_kopf = nullptr;
  QLabel *m_zusammenfassung = nullptr;
  QScrollArea *m_scroll;
  QPointer<KofferBearbeitenView> m_anlegen;
};

// The cases section of the tools window: the list in the section's page frame.
namespace kofferview {
QWidget *seite(ToolsAnmeldung &anmeldung);
}
