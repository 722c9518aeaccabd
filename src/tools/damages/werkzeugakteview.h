#pragma once

#include "tools/damages/schadenmeldenview.h"
#include "tools/model/schaden.h"
#include "tools/model/wartung.h"
#include "tools/model/werkzeug.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

class QVBoxLayout;
class ToolsAnmeldung;

// A damage as a row of the tool file: state symbol, title, date and state, and marks for a
// high severity and photos.
QWidget *schadenZeile(const Schaden &schaden, bool mitWerkzeug);
// A maintenance plan as a row: kind symbol in its due colour, title, kind and interval, due date.
QWidget *wartungsZeile(const WartungsPlan &plan, bool mitWerkzeug);
// One history entry as a row: symbol, title, time and person, text.
QWidget *historieZeile(const HistorieEintrag &eintrag);

// The file of one tool: its damages, its active plans and its history, each loaded here.
class WerkzeugAkteView : public QWidget {
  Q_OBJECT

public:
  static constexpr int kHistorieKurz = 8;

  WerkzeugAkteView(Werkzeug werkzeug, ToolsAnmeldung &anmeldung, QWidget *parent = nullptr);

  const QList<Schaden> &schaeden() const { return m_schaeden; }
  const QList<WartungsPlan> &plaene() const { return m_plaene; }
  const QList<HistorieEintrag> &historie() const { return m_historie; }
  const std::optional<QString> &fehler() const { return m_fehler; }
  bool alleHistorie() const { return m_alleHistorie; }
  int version() const { return m_version; }
  SchadenMeldenView *meldenSheet() const { return m_melden; }

  void setAlleHistorie(bool alle);
  // Raises the version: the three lists load again.
  void neuLaden();
  QCoro::Task<> laden();
  void meldenOeffnen();
  void detailOeffnen(qint64 schadenID);

Q_SIGNALS:
  void geladen();

protected:
  void showEvent(QShowEvent *event) override;

private:
  void bauen();

  Werkzeug m_werkzeug;
  ToolsAnmeldung &m_anmeldung;
  QList<Schaden> m_schaeden;
  QList<WartungsPlan> m_plaene;
  QList<HistorieEintrag> m_historie;
  std::optional<QString> m_fehler;
  bool m_alleHistorie = false;
  int m_version = 0;
  bool m_gezeigt = false;
  QVBoxLayout *m_layout;
  QPointer<QWidget> m_inhalt;
  QPointer<SchadenMeldenView> m_melden;
};
