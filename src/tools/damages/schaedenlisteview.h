#pragma once

#include "platform/loadtickets.h"
#include "tools/damages/schadenmeldenview.h"
#include "tools/model/schaden.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class MacSeitenkopf;
class ToolsAnmeldung;

// The damages page: the account's damage reports of one state selection in a table with a
// search, the counts of open and in-progress ones, and "Schaden melden".
class SchaedenListeView : public QWidget {
  Q_OBJECT

public:
  enum class Zustand { laedt, fertig, fehler };

  explicit SchaedenListeView(ToolsAnmeldung &anmeldung, QWidget *parent = nullptr);

  const QList<Schaden> &schaeden() const { return m_schaeden; }
  Zustand zustand() const { return m_zustand; }
  const QString &fehler() const { return m_fehler; }
  SchadenFilter filter() const { return m_filter; }
  MacSeitenkopf *kopf() const { return m_kopf; }
  QString zusammenfassung() const;
  SchadenMeldenView *meldenSheet() const { return m_melden; }

  // The damages whose title, description, tool or responsible person contains the search text
  // (blanks at the ends ignored, letter case too); all of them for an empty search.
  static QList<Schaden> gefiltert(const QList<Schaden> &schaeden, const QString &suche);

  void setSuche(const QString &suche);
  // Selects the state filter and loads, also when it was already selected.
  void setFilter(SchadenFilter filter);
  // Loads the list of the current filter; only the newest answer is shown.
  QCoro::Task<> laden();
  void meldenOeffnen();
  void detailOeffnen(qint64 schadenID);

Q_SIGNALS:
  void geladen();

protected:
  void showEvent(QShowEvent *event) override;

private:
  void kopfBauen();
  void zusammenfassungAktualisieren();
  void inhaltBauen();
  QWidget *tabelle();
  QWidget *chipZeile();

  ToolsAnmeldung &m_anmeldung;
  QList<Schaden> m_schaeden;
  Zustand m_zustand = Zustand::laedt;
  QString m_fehler;
  SchadenFilter m_filter = SchadenFilter::aktiv;
  QString m_suche;
  LoadTickets m_tickets;

  QVBoxLayout *m_spalte;
  MacSeitenkopf *m_kopf = nullptr;
  QLabel *m_zusammenfassung = nullptr;
  QScrollArea *m_scroll;
  QPointer<SchadenMeldenView> m_melden;
};

namespace schaedenview {
// The section page: the list in the tools page frame, which draws no header of its own.
QWidget *seite(ToolsAnmeldung &anmeldung);
} // namespace schaedenview
