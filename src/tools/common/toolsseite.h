#pragma once

#include "designkit/buttons.h"
#include "tools/common/toolsbereich.h"

#include <QStackedWidget>
#include <QWidget>
#include <functional>
#include <optional>

// The navigation stack of one section: its root page, and detail pages pushed on top of it.
// A new section builds a new stack, so pushed pages never outlive their section.
class ToolsNavigation : public QStackedWidget {
  Q_OBJECT

public:
  explicit ToolsNavigation(QWidget *wurzel, QWidget *parent = nullptr);

  void push(QWidget *seite);
  // Closes the top page; the root page stays.
  void zurueck();
  int tiefe() const { return count(); }

  // The stack a page lives in, if any.
  static ToolsNavigation *von(const QWidget *seite);
};

// Hosts a section page in the window's detail column, on the window background.
class ToolsSeite : public QWidget {
  Q_OBJECT

public:
  ToolsSeite(ToolsBereich bereich, bool eigenerKopf, QWidget *inhalt, QWidget *parent = nullptr);

  ToolsBereich bereich() const { return m_bereich; }
  bool eigenerKopf() const { return m_eigenerKopf; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  ToolsBereich m_bereich;
  bool m_eigenerKopf;
};

// The header of forms and dialogs: title, an optional second line, the actions at the end.
class ToolsSeitenkopf : public QWidget {
  Q_OBJECT

public:
  ToolsSeitenkopf(const QString &titel, std::optional<QString> untertitel,
                  QList<QWidget *> aktionen, QWidget *parent = nullptr);
};

// The frame of a pushed detail page: the page header with a back button, then the page.
class DetailRahmen : public QWidget {
  Q_OBJECT

public:
  // Without `schliessen` the back button closes the page on its navigation stack.
  DetailRahmen(const QString &titel, std::optional<QString> zusammenfassung,
               const QString &zurueckTitel, QWidget *inhalt, std::function<void()> schliessen = {},
               QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *event) override;
};

// The bar of action buttons above a detail page, its buttons at the trailing end.
class AktionsLeiste : public QWidget {
  Q_OBJECT

public:
  explicit AktionsLeiste(QList<QWidget *> inhalt, QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *event) override;
};

// The red delete button of an action bar; it asks nothing itself.
class LoeschenKnopf : public TelmokarButton {
  Q_OBJECT

public:
  LoeschenKnopf(const QString &titel, std::function<void()> aktion, QWidget *parent = nullptr);
};

// What a section shows until its page exists: the page header with the section's title.
class BereichPlatzhalter : public QWidget {
  Q_OBJECT

public:
  explicit BereichPlatzhalter(const QString &titel, QWidget *parent = nullptr);
};
