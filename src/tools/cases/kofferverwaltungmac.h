/*
 * Declares the page widget for a single case, with its state readable from outside through plain
 * getters. Loading, archiving, checking and deleting are coroutine tasks, while the functions that
 * open dialogs return at once.
 */
#pragma once

#include "platform/loadtickets.h"
#include "tools/client/toolsapifehler.h"
#include "tools/common/seitenmeldung.h"
#include "tools/model/koffer.h"
#include "tools/model/nachbardaten.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QMessageBox;
class QVBoxLayout;
class KofferDetailView;
class ToolsAnmeldung;

// The page of one case: its detail, and for accounts that manage tools the bar with the QR
// label, contents, editing, archiving, reactivation and deletion after the service's check.
// Each change calls `onGeaendert` and rebuilds the detail.
class KofferVerwaltungMac : public QWidget {
  Q_OBJECT

public:
  using Meldung = MeldungsInhalt;

  KofferVerwaltungMac(qint64 kofferID, std::optional<QString> vorschauName,
                      ToolsAnmeldung &anmeldung, std::function<void()> onGeaendert = {},
                      QWidget *parent = nullptr);

  qint64 kofferID() const { return m_kofferID; }
  const std::optional<KofferUebersicht> &kopf() const { return m_kopf; }
  // Starts at 0 and grows by one with each rebuild of the detail after a change.
  int stand() const { return m_stand; }
  bool arbeitet() const { return m_arbeitet; }
  const std::optional<KofferLoeschpruefung> &loeschpruefung() const { return m_loeschpruefung; }
  const std::optional<Meldung> &meldung() const { return m_meldung; }
  // The alert, confirmation or sheet on screen, if any.
  QWidget *offenesFenster() const { return m_fenster; }
  QWidget *aktionsLeiste() const { return m_leiste; }
  KofferDetailView *detailView() const { return m_detail; }
  QString anzeigeName() const;

  static QString loeschText(const std::optional<KofferLoeschpruefung> &pruefung);
  static Meldung verweigerung(const KofferLoeschpruefung &pruefung, const QString &anzeigeName);

  // May be called again while a request is running; only the newest call's answer is applied.
  QCoro::Task<> kopfLaden();
  QCoro::Task<> archivieren(bool reaktivieren);
  QCoro::Task<> loeschpruefungStarten();
  // Deletes without asking; the question is put by loeschenFragen().
  QCoro::Task<> loeschen();
  void etikettOeffnen();
  void inhaltOeffnen();
  void bearbeitenOeffnen();
  void archivFragen();
  void loeschenFragen();
  void fehlerZeigen(const ToolsAPIFehler &fehler);

Q_SIGNALS:
  void kopfGeladen();

protected:
  void showEvent(QShowEvent *event) override;

private:
  void leisteBauen();
  void detailBauen();
  void standErhoehen();
  void setArbeitet(bool arbeitet);
  void setMeldung(std::optional<Meldung> meldung);
  void schliessen();
  void fensterOeffnen(QWidget *fenster);

  qint64 m_kofferID;
  std::optional<QString> m_vorschauName;
  // Held as a reference, so the session has to exist whenever the page starts an action.
  ToolsAnmeldung &m_anmeldung;
  std::function<void()> m_onGeaendert;
  // Empty until a load has found the case, and emptied again by a failed one.
  std::optional<KofferUebersicht> m_kopf;
  int m_stand = 0;
  // True while archiving, reactivation, the deletion check or the deletion waits for its answer.
  bool m_arbeitet = false;
  std::optional<KofferLoeschpruefung> m_loeschpruefung;
  std::optional<Meldung> m_meldung;
  bool m_erschienen = false;
  // Numbers the header requests so that late answers can be recognised.
  LoadTickets m_kopfTickets;

  QVBoxLayout *m_spalte;
  QWidget *m_leiste = nullptr;
  KofferDetailView *m_detail = nullptr;
  // Becomes null by itself when the dialog is deleted.
  QPointer<QWidget> m_fenster;
};
