#pragma once

#include "designkit/knowncount.h"
#include "platform/loadtickets.h"
#include "tools/common/seitenteile.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class MacSeitenkopf;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// The frame of a Tools list page: the header with the page's title, its summary line, the
// search field and the actions, above a scroll area that holds the page's content. The page
// builds header and content itself; the frame keeps the search text and the load's state, and
// puts a new header or content in place of the old one.
class ListenSeite : public QWidget {
  Q_OBJECT

public:
  enum class Zustand { laedt, fertig, fehler };

  Zustand zustand() const { return m_zustand; }
  const QString &suche() const { return m_suche; }
  MacSeitenkopf *kopf() const { return m_kopf; }

  // Shows what matches the search; the loaded lists stay as they are.
  void setSuche(const QString &suche);
  // Loads the page's lists; only the newest load shows its answers. Each page says with its own
  // signal `geladen` when a load has ended.
  virtual QCoro::Task<> laden() = 0;

protected:
  // The texts of a page while it has nothing else to show: its first load running, or failed.
  struct LadeTexte {
    QString laedt;
    QString nichtVerfuegbar;
    int hoehe = 300;
    // The object name of the failed load's state, if it has one.
    QString fehlerName = {};
  };

  // When the page loads by itself: each time it is shown anew (the first time, or back from a
  // record's page, not when the window is restored), or only the first time.
  enum class Laden { beiJedemZeigen, beimErstenZeigen };

  // `bereichName` is what a screen reader calls the scroll area.
  ListenSeite(const QString &objektName, const QString &bereichName, Laden laden, QWidget *parent);

  void showEvent(QShowEvent *event) override;

  // Builds the header, then the content below it. A page calls it at the end of its
  // constructor: both ask the page for its own parts.
  void aufbauen();
  virtual void kopfBauen() = 0;
  virtual void inhaltBauen() = 0;

  // Puts a new header in place of the old one, with a new summary label (named
  // `zusammenfassungName`, if given) that the page then fills. The search field shows and
  // changes this frame's search text; refresh loads.
  void kopfSetzen(ListenKopf kopf, const QString &zusammenfassungName = {});
  QLabel *zusammenfassungsLabel() const { return m_zusammenfassung; }
  QScrollArea *rollbereich() const { return m_scroll; }

  void setZustand(Zustand zustand) { m_zustand = zustand; }
  // A count of the page's list for its summary: unknown while the list is `leer` and no load
  // has ended well yet; an empty answer is a true 0.
  std::optional<qint64> bekannteAnzahl(bool leer, qint64 anzahl) const {
    return knownCount(!leer || m_zustand == Zustand::fertig, anzahl);
  }
  LoadTickets &tickets() { return m_tickets; }

  // What the page shows while its list is `leer`: the progress hint while a load runs, the
  // error with "Erneut laden" after the load failed with `fehler`; nullptr once loaded.
  QWidget *ladeStand(bool leer, const QString &fehler, const LadeTexte &texte);

private:
  QVBoxLayout *m_spalte;
  MacSeitenkopf *m_kopf = nullptr;
  QLabel *m_zusammenfassung = nullptr;
  QScrollArea *m_scroll;
  QString m_suche;
  Zustand m_zustand = Zustand::laedt;
  LoadTickets m_tickets;
  Laden m_laden;
  bool m_erschienen = false;
};
