#pragma once

#include "designkit/sidebarparts.h"
#include "tools/common/toolsbereich.h"
#include "tools/common/toolsseite.h"
#include "tools/common/toolsumgebung.h"

#include <QAbstractButton>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <optional>

class QStackedWidget;
class QVBoxLayout;
class ToolsAnmeldung;

// One row of the Tools sidebar: symbol and title, the accent fill when selected.
class SeitenleistenZeile : public SidebarItem {
  Q_OBJECT

public:
  explicit SeitenleistenZeile(ToolsBereich bereich, QWidget *parent = nullptr);

  ToolsBereich bereich() const { return m_bereich; }
  void setAusgewaehlt(bool ausgewaehlt) { setSelected(ausgewaehlt); }
  bool ausgewaehlt() const { return isSelected(); }

private:
  ToolsBereich m_bereich;
};

// The section list of the Tools window in six groups for the account type. It holds the
// window's selection: a row click, the section-open notification and a change of account
// type (which may hide the selected section) write it.
class MacSeitenleiste : public QWidget {
  Q_OBJECT

public:
  explicit MacSeitenleiste(ToolsAnmeldung &anmeldung, QWidget *parent = nullptr);

  std::optional<ToolsBereich> auswahl() const { return m_auswahl; }
  void setAuswahl(std::optional<ToolsBereich> auswahl);

  SeitenleistenZeile *zeile(ToolsBereich bereich) const { return m_zeilen.value(bereich); }
  QList<ToolsBereich> zeilenBereiche() const;
  QStringList gruppenTitel() const { return m_gruppenTitel; }

Q_SIGNALS:
  void auswahlChanged(std::optional<ToolsBereich> auswahl);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void zeilenBauen();
  void kontoTypGeaendert();
  void bereichOeffnen(const QString &name, const QVariantMap &userInfo);

  ToolsAnmeldung &m_anmeldung;
  std::optional<ToolsBereich> m_auswahl = ToolsBereich::werkzeuge;
  std::optional<QString> m_kontoTyp;
  QVBoxLayout *m_liste = nullptr;
  QWidget *m_listenInhalt = nullptr;
  QHash<ToolsBereich, SeitenleistenZeile *> m_zeilen;
  QList<ToolsBereich> m_reihenfolge;
  QStringList m_gruppenTitel;
};

// The Tools window: the sidebar and, beside it, the page of the selected section inside a
// navigation stack of its own. Another section builds a new stack; the same section again
// keeps the pages pushed in it.
class MacHauptansicht : public QWidget {
  Q_OBJECT

public:
  MacHauptansicht(ToolsAnmeldung &anmeldung, ToolsUmgebung umgebung, QWidget *parent = nullptr);

  MacSeitenleiste *seitenleiste() const { return m_seitenleiste; }
  ToolsNavigation *navigation() const { return m_navigation; }
  // The section whose page is shown: the selection, or the tools section without one.
  ToolsBereich gezeigterBereich() const { return m_gezeigt; }

  // The page of a section, as the detail column shows it.
  QWidget *ansicht(ToolsBereich bereich);

private:
  void auswahlGeaendert(std::optional<ToolsBereich> auswahl);

  ToolsAnmeldung &m_anmeldung;
  ToolsUmgebung m_umgebung;
  MacSeitenleiste *m_seitenleiste;
  QStackedWidget *m_detail;
  QPointer<ToolsNavigation> m_navigation;
  ToolsBereich m_gezeigt = ToolsBereich::werkzeuge;
};
