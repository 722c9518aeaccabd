#pragma once

#include "tools/common/listenseite.h"
#include "tools/damages/schadenmeldenview.h"
#include "tools/model/schaden.h"

#include <QPointer>

class ToolsAnmeldung;

// The damages page: the account's damage reports of one state selection in a table with a
// search, the counts of open and in-progress ones, and "Schaden melden".
class SchaedenListeView : public ListenSeite {
  Q_OBJECT

public:
  explicit SchaedenListeView(ToolsAnmeldung &anmeldung, QWidget *parent = nullptr);

  const QList<Schaden> &schaeden() const { return m_schaeden; }
  const QString &fehler() const { return m_fehler; }
  SchadenFilter filter() const { return m_filter; }
  QString zusammenfassung() const;
  SchadenMeldenView *meldenSheet() const { return m_melden; }

  // The damages whose title, description, tool or responsible person contains the search text
  // (blanks at the ends ignored, letter case too); all of them for an empty search.
  static QList<Schaden> gefiltert(const QList<Schaden> &schaeden, const QString &suche);

  // Selects the state filter and loads, also when it was already selected.
  void setFilter(SchadenFilter filter);
  // Loads the list of the current filter; only the newest answer is shown.
  QCoro::Task<> laden() override;
  void meldenOeffnen();
  void detailOeffnen(qint64 schadenID);

Q_SIGNALS:
  void geladen();

private:
  void kopfBauen() override;
  void zusammenfassungAktualisieren();
  void inhaltBauen() override;
  QWidget *tabelle();
  QWidget *chipZeile();

  ToolsAnmeldung &m_anmeldung;
  QList<Schaden> m_schaeden;
  QString m_fehler;
  SchadenFilter m_filter = SchadenFilter::aktiv;
  QPointer<SchadenMeldenView> m_melden;
};

namespace schaedenview {
// The section page: the list in the tools page frame, which draws no header of its own.
QWidget *seite(ToolsAnmeldung &anmeldung);
} // namespace schaedenview
