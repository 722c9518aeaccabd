#pragma once

#include "designkit/sidebarparts.h"
#include "dovid/common/appsection.h"

#include <QAbstractButton>
#include <QColor>
#include <QHash>
#include <QWidget>
#include <optional>

// What the damages row says when the open-damage load failed.
QString damageStatusFailureText();

// The symbol for a name, or an existing stand-in while the icon table lacks the name.
QPixmap sidebarSymbol(const QString &symbolName, const QColor &tint, int size);

// One row of the sidebar: symbol, title, an optional status dot; the accent fill when selected.
class SidebarRow : public SidebarItem {
  Q_OBJECT

public:
  explicit SidebarRow(AppSection section, QWidget *parent = nullptr);

  AppSection section() const { return m_section; }

private:
  AppSection m_section;
};

// The left column of the Dovid window: product header and eleven rows in four groups.
class DovidSidebar : public QWidget {
  Q_OBJECT

public:
  explicit DovidSidebar(QWidget *parent = nullptr);

  void setSelectedSection(std::optional<AppSection> section);
  // The open-damage dot; when the last load failed, a grey dot that says so.
  void setDamageMark(bool active, bool loadFailed);
  // The due dot in the fleet's colour; none while the level is not known. A good load always
  // shows a dot, so a missing one says that the vehicle list is loading or failed.
  void setDueMark(std::optional<QColor> color);

  SidebarRow *row(AppSection section) const { return m_rows.value(section); }
  QList<AppSection> rowSections() const;
  QStringList groupTitles() const;

Q_SIGNALS:
  void rowClicked(AppSection section);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QHash<AppSection, SidebarRow *> m_rows;
  QList<AppSection> m_order;
  QStringList m_groupTitles;
};
