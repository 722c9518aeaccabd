#pragma once

#include "designkit/modaldialogs.h"
#include "platform/loadtickets.h"
#include "tools/common/seitenzustand.h"
#include "tools/common/toolsseite.h"
#include "tools/model/kosten.h"
#include "tools/reports/kostenformular.h"
#include "tools/reports/kostentabelle.h"
#include "tools/reports/zeitraum.h"

#include <QCoro/QCoroTask>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class DesignText;
class LadeFehlerZeile;
class MacHauptaktion;
class QAction;
class QToolButton;
class QVBoxLayout;
class ToolsAnmeldung;

// The reports page: the key figures, charts and cost items of one period, the entry and
// cancellation of cost items and the CSV export; open to those who may manage tools.
class BerichteInhalt : public QWidget {
  Q_OBJECT

public:
  using Zustand = SeitenZustand;
  // Where an export is written: the save panel, or a stand-in in tests.
  using DateiWahl = std::function<std::optional<QString>(QWidget *, const FileChoice &)>;

  explicit BerichteInhalt(ToolsAnmeldung &anmeldung, QWidget *parent = nullptr);
  ~BerichteInhalt() override;

  bool berechtigt() const;
  Zeitraum zeitraum() const { return m_zeitraum; }
  const std::optional<Bericht> &bericht() const { return m_bericht; }
  const QList<Kostenposten> &kosten() const { return m_kosten; }
  bool stornierte() const { return m_stornierte; }
  const Zustand &zustand() const { return m_zustand; }
  QString suche() const { return m_suche; }
  bool arbeitet() const { return m_arbeitet; }
  std::optional<QString> meldung() const { return m_meldung; }
  QString zusammenfassungText() const;
  QMessageBox *meldungsFenster() const { return m_meldungsFenster; }
  StornoDialog *stornoDialog() const { return m_stornoDialog; }
  KostenFormular *kostenFormular() const { return m_formular; }
  QAction *berichtExportAktion() const { return m_berichtExport; }
  QAction *kostenExportAktion() const { return m_kostenExport; }
  // The line above the report when it is not the chosen period's; empty while hidden.
  QString berichtHinweis() const;
  // The failure of the last cost load, shown in the cost card.
  const std::optional<QString> &kostenFehler() const { return m_kostenFehler; }

  void setDateiWahl(DateiWahl wahl) { m_dateiWahl = std::move(wahl); }
  void setZeitraum(Zeitraum zeitraum);
  void setStornierte(bool stornierte);
  void setSuche(const QString &suche);
  void stornoOeffnen(const Kostenposten &posten);
  void erfassenOeffnen();
  void exportieren(bool berichtExport);

  // The full load (report, then cost items) and the cost load alone. `besitzer`: the task that
  // owns the requests; deleting it cancels them. None: they belong to the session.
  QCoro::Task<> laden(QPointer<QObject> besitzer = {});
  QCoro::Task<> kostenLaden(QPointer<QObject> besitzer = {});
  QCoro::Task<> stornieren(Kostenposten posten, QString grund);

Q_SIGNALS:
  void berichtGeladen(); // a report answer was taken (success or failure)
  void kostenGeladen();  // a cost answer was taken (success or failure)
  void storniert();      // a cancellation ended

protected:
  void showEvent(QShowEvent *event) override;

private:
  void zeitraumAufgabe();
  void stornierteAufgabe();
  void kopfAktualisieren();
  void chipsAufbauen();
  void berichtBereichAufbauen();
  void kostenKarteAufbauen();
  void berichtHinweisAktualisieren();
  bool berichtFremd() const;
  void meldungZeigen(const QString &text);

  ToolsAnmeldung &m_anmeldung;
  Zeitraum m_zeitraum = Zeitraum::monate12;
  std::optional<Bericht> m_bericht;
  // The period the shown report was asked for.
  std::optional<ZeitraumGrenzen> m_berichtGrenzen;
  QList<Kostenposten> m_kosten;
  // What the shown cost items were loaded for; none before the first answer.
  struct KostenStand {
    ZeitraumGrenzen grenzen;
    bool stornierte = false;
  };
  std::optional<KostenStand> m_kostenStand;
  std::optional<QString> m_kostenFehler;
  bool m_stornierte = false;
  Zustand m_zustand;
  QString m_suche;
  bool m_arbeitet = false;
  std::optional<QString> m_meldung;
  bool m_gezeigt = false;
  bool m_automatischGeladen = false;
  LoadTickets m_berichtTickets;
  LoadTickets m_kostenTickets;
  // The two page tasks, one per trigger: replacing one cancels its requests.
  QPointer<QObject> m_zeitraumAufgabe;
  QPointer<QObject> m_stornierteAufgabe;
  DateiWahl m_dateiWahl;

  DesignText *m_zusammenfassung;
  QToolButton *m_exportMenue;
  MacHauptaktion *m_erfassenKnopf;
  QAction *m_berichtExport;
  QAction *m_kostenExport;
  QVBoxLayout *m_spalte;
  QWidget *m_sperre = nullptr;
  QWidget *m_chips = nullptr;
  LadeFehlerZeile *m_berichtHinweis = nullptr;
  QWidget *m_berichtBereich = nullptr;
  QWidget *m_kostenKarte = nullptr;
  QPointer<StornoDialog> m_stornoDialog;
  QPointer<KostenFormular> m_formular;
  QPointer<QMessageBox> m_meldungsFenster;
};

// The section "berichte": the reports page in its frame, with its own header.
class BerichteView : public ToolsSeite {
  Q_OBJECT

public:
  explicit BerichteView(ToolsAnmeldung &anmeldung, QWidget *parent = nullptr);
};
