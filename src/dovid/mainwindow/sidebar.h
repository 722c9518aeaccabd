#pragma once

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
class SidebarRow : public QAbstractButton {
  Q_OBJECT

public:
  SidebarRow(AppSection section, QWidget *parent = nullptr);

  AppSection section() const { return m_section; }
  void setSelected(bool selected);
  bool isSelected() const { return m_selected; }
  // The dot beside the symbol; none hides it.
  void setDot(std::optional<QColor> color, const QString &accessibleText = {});
  std::optional<QColor> dot() const { return m_dot; }

  QSize sizeHint() const override { return QSize(209, 30); }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  AppSection m_section;
  bool m_selected = false;
  std::optional<QColor> m_dot;
};

// The left column of the Dovid window: product header and eleven rows in four groups.
class DovidSidebar : public QWidget {
  Q_OBJECT

public:
  explicit DovidSidebar(QWidget *parent = nullptr);

  void setSelectedSection(std::optional<AppSection> section);
  // The open-damage dot; when the last load failed, a grey dot that says so.
  void setDamageMark(bool active, bool loadFailed);
  void setDueColor(std::optional<QColor> color);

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
