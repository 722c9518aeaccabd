#pragma once

#include "platform/loadtickets.h"
#include "tools/model/standort.h"
#include "tools/model/werkzeug.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;
class ToolsAnmeldung;

// What the location pages show of the tool inventory, handed in by the application: the tool
// detail page (it runs `onGeaendert` after it changed the tool; unset, rows open nothing) and
// the tool's small photo (unset, a plain symbol).
struct WerkzeugAnsichten {
  std::function<QWidget *(const Werkzeug &, std::function<void()> onGeaendert)> detail;
  std::function<QWidget *(qint64 werkzeugID)> bild;
};

// The tools at one location, pushed from the locations list.
class StandortDetailView : public QWidget {
  Q_OBJECT

public:
  StandortDetailView(ToolsAnmeldung &anmeldung, Standort standort, WerkzeugAnsichten ansichten,
                     QWidget *parent = nullptr);

  const QList<Werkzeug> &werkzeuge() const { return m_werkzeuge; }
  const std::optional<QString> &fehler() const { return m_fehler; }
  bool laedt() const { return m_laedt; }
  QCoro::Task<> laden();
  void werkzeugOeffnen(const Werkzeug &werkzeug);

  // The page in its detail frame: title, kind and address, and the way back.
  static QWidget *imRahmen(ToolsAnmeldung &anmeldung, const Standort &standort,
                           WerkzeugAnsichten ansichten);

Q_SIGNALS:
  void geladen();

protected:
  void showEvent(QShowEvent *event) override;

private:
  void zeigen();

  ToolsAnmeldung &m_anmeldung;
  Standort m_standort;
  WerkzeugAnsichten m_ansichten;
  QList<Werkzeug> m_werkzeuge;
  std::optional<QString> m_fehler;
  // A list has come: only then does the card count its tools.
  bool m_angekommen = false;
  bool m_laedt = true;
  bool m_erschienen = false;
  LoadTickets m_tickets;
  QScrollArea *m_bereich;
};
