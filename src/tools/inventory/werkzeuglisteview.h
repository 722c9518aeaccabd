#pragma once

#include "tools/common/listenseite.h"
#include "tools/inventory/werkzeuganlegenview.h"
#include "tools/inventory/werkzeugdetailmac.h"
#include "tools/model/werkzeug.h"

#include <QPointer>
#include <optional>

class ToolsAnmeldung;

// The tool inventory: the account's active (or archived) tools in a table with a search field
// and type chips; a row opens the tool's page, "Werkzeug hinzufügen" the create sheet.
class WerkzeugListeView : public ListenSeite {
  Q_OBJECT

public:
  WerkzeugListeView(bool archiviert, ToolsAnmeldung &anmeldung, WerkzeugKartenBauer karte,
                    QWidget *parent = nullptr);

  bool archiviert() const { return m_archiviert; }
  const QList<Werkzeug> &werkzeuge() const { return m_werkzeuge; }
  const QString &fehler() const { return m_fehler; }
  const std::optional<QString> &typFilter() const { return m_typFilter; }
  WerkzeugAnlegenView *anlegenSheet() const { return m_anlegen; }

  void setTypFilter(std::optional<QString> typ);
  // Loads the list; the answer of the newest load wins.
  QCoro::Task<> laden() override;
  void anlegenOeffnen();
  void detailOeffnen(const Werkzeug &werkzeug);

Q_SIGNALS:
  void geladen();

private:
  void kopfBauen() override;
  void zusammenfassungAktualisieren();
  void inhaltBauen() override;
  QWidget *tabelle();
  QWidget *chipZeile();
  QCoro::Task<> angelegt(Werkzeug werkzeug);

  bool m_archiviert;
  ToolsAnmeldung &m_anmeldung;
  WerkzeugKartenBauer m_karte;
  QList<Werkzeug> m_werkzeuge;
  QString m_fehler;
  std::optional<QString> m_typFilter;
  QPointer<WerkzeugAnlegenView> m_anlegen;
};
