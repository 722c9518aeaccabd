#pragma once

#include "platform/loadtickets.h"
#include "tools/inventory/werkzeugdetailmac.h"
#include "tools/model/werkzeug.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class MacSeitenkopf;
class ToolsAnmeldung;
#include "tools/inventory/werkzeuganlegenview.h"

// The tool inventory: the account's active (or archived) tools in a table with a search field
// and type chips; a row opens the tool's page, "Werkzeug hinzufügen" the create sheet.
class WerkzeugListeView : public QWidget {
  Q_OBJECT

public:
  enum class Zustand { laedt, fertig, fehler };

  WerkzeugListeView(bool archiviert, ToolsAnmeldung &anmeldung, WerkzeugKartenBauer karte,
                    QWidget *parent = nullptr);

  bool archiviert() const { return m_archiviert; }
  const QList<Werkzeug> &werkzeuge() const { return m_werkzeuge; }
  Zustand zustand() const { return m_zustand; }
  const QString &fehler() const { return m_fehler; }
  const QString &suche() const { return m_suche; }
  const std::optional<QString> &typFilter() const { return m_typFilter; }
  MacSeitenkopf *kopf() const { return m_kopf; }
  WerkzeugAnlegenView *anlegenSheet() const { return m_anlegen; }

  void setSuche(const QString &suche);
  void setTypFilter(std::optional<QString> typ);
  // Loads the list; the answer of the newest load wins.
  QCoro::Task<> laden();
  void anlegenOeffnen();
  void detailOeffnen(const Werkzeug &werkzeug);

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
  QCoro::Task<> angelegt(Werkzeug werkzeug);

  bool m_archiviert;
  ToolsAnmeldung &m_anmeldung;
  WerkzeugKartenBauer m_karte;
  QList<Werkzeug> m_werkzeuge;
  Zustand m_zustand = Zustand::laedt;
  QString m_fehler;
  QString m_suche;
  std::optional<QString> m_typFilter;
  LoadTickets m_tickets;

  QVBoxLayout *m_spalte;
  MacSeitenkopf *m_kopf = nullptr;
  QLabel *m_zusammenfassung = nullptr;
  QScrollArea *m_scroll;
  QWidget *m_inhalt = nullptr;
  QPointer<WerkzeugAnlegenView> m_anlegen;
};
