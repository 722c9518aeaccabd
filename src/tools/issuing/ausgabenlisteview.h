#pragma once

#include "platform/loadtickets.h"
#include "tools/common/kopfzusammenfassung.h"
#include "tools/common/seitenzustand.h"
#include "tools/issuing/ausgabekorrekturdialog.h"
#include "tools/model/ausgabe.h"
#include "tools/model/kofferausgabe.h"
#include "tools/model/rueckgabe.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

class QComboBox;
class QDialog;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class MacSeitenkopf;
class ToolsAnmeldung;
class AusgabeAnlegenView;
class AusgabeRueckgabeView;
class KofferAusgabeView;
class KofferRueckgabeView;

// The Tools section "Ausgabe/Rückgabe": the issued cases and the tool issues with status chips,
// an employee filter and a search, the header's counts, and the five issue and return sheets
// with the notice each success leaves.
class AusgabenListeView : public QWidget {
  Q_OBJECT

public:
  using Zustand = SeitenZustand;

  explicit AusgabenListeView(ToolsAnmeldung &anmeldung, QWidget *parent = nullptr);

  const QList<Ausgabe> &ausgaben() const { return m_ausgaben; }
  const QList<Ausgabe> &offene() const { return m_offene; }
  const QList<Mitarbeiter> &mitarbeiter() const { return m_mitarbeiter; }
  const QList<AusgegebenerKoffer> &ausgegebeneKoffer() const { return m_ausgegebeneKoffer; }
  // Why the newest load did not bring the issued cases; the last list that came stays shown.
  const std::optional<QString> &kofferFehler() const { return m_kofferFehler; }
  AusgabeFilter filter() const { return m_filter; }
  std::optional<qint64> mitarbeiterFilter() const { return m_mitarbeiterFilter; }
  const QString &suche() const { return m_suche; }
  const Zustand &zustand() const { return m_zustand; }
  const std::optional<QString> &meldung() const { return m_meldung; }
  QList<Ausgabe> angezeigteAusgaben() const;
  qsizetype ueberfaelligAnzahl() const;
  QString zusammenfassungText() const;
  bool darfVerwalten() const;

  MacSeitenkopf *kopf() const { return m_kopf; }
  QWidget *inhalt() const { return m_inhalt; }
  QComboBox *mitarbeiterAuswahl() const { return m_mitarbeiterAuswahl; }

  void setFilter(AusgabeFilter filter);
  void setMitarbeiterFilter(std::optional<qint64> id);
  void setSuche(const QString &suche);
  void setMeldung(std::optional<QString> meldung);

  // Loads every list of the page; only the newest load publishes.
  QCoro::Task<> laden();

  // The sheets, each new at every opening; the open one, if any.
  void werkzeugAusgebenOeffnen();
  void kofferAusgebenOeffnen();
  void zuruecknehmenOeffnen(const Ausgabe &ausgabe);
  void kofferZurueckOeffnen(const AusgegebenerKoffer &koffer);
  void korrekturOeffnen(AusgabeKorrektur::Ziel ziel, AusgabeKorrektur::Art art);
  QDialog *offenerDialog() const;

Q_SIGNALS:
  void geladen();

protected:
  void showEvent(QShowEvent *event) override;

private:
  void kopfBauen();
  void zusammenfassungAktualisieren();
  KopfZusammenfassung zusammenfassungZeile() const;
  // The open issues' counts are known once their list has come; until then they read "–".
  bool offeneBekannt() const;
  void bannerBauen();
  void inhaltBauen();
  QWidget *kofferTabelle();
  QWidget *ausgabenTabelle();
  QWidget *filterLeiste();
  QWidget *korrekturMenue(const AusgabeKorrektur::Ziel &ziel, const QString &zeilenName);
  void erfolg(const QString &meldung);

  ToolsAnmeldung &m_anmeldung;
  QList<Ausgabe> m_ausgaben;
  QList<Ausgabe> m_offene;
  QList<Mitarbeiter> m_mitarbeiter;
  QList<AusgegebenerKoffer> m_ausgegebeneKoffer;
  std::optional<QString> m_kofferFehler;
  AusgabeFilter m_filter = AusgabeFilter::offen;
  std::optional<qint64> m_mitarbeiterFilter;
  QString m_suche;
  Zustand m_zustand;
  std::optional<QString> m_meldung;
  LoadTickets m_tickets;

  QVBoxLayout *m_spalte;
  MacSeitenkopf *m_kopf = nullptr;
  QLabel *m_zusammenfassung = nullptr;
  QWidget *m_banner = nullptr;
  QScrollArea *m_scroll;
  QWidget *m_inhalt = nullptr;
  QComboBox *m_mitarbeiterAuswahl = nullptr;

  QPointer<AusgabeAnlegenView> m_ausgebenDialog;
  QPointer<KofferAusgabeView> m_kofferDialog;
  QPointer<AusgabeRueckgabeView> m_zuruecknehmenDialog;
  QPointer<KofferRueckgabeView> m_kofferZurueckDialog;
  QPointer<AusgabeKorrekturDialog> m_korrekturDialog;
};
