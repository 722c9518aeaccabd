#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;

// The parts the two products' sidebars share: the navy column with the product header, a rule,
// group captions and the section rows.
namespace sidebarparts {

inline constexpr int kWidth = 225;

// Logo, "TELMOKAR" and the product's name (`module`) below it.
QWidget *productHeader(const QString &module, QWidget *parent);
// The faint line under the header.
QWidget *separator(QWidget *parent);
// A group's caption: its title in capitals (without regard to the locale).
QLabel *groupCaption(const QString &title, QWidget *parent);
// The sidebar's navy background.
void paintBackground(QWidget *sidebar);

} // namespace sidebarparts

// One row of a sidebar: symbol, an optional status dot, the title (one line, shrinking to 85 %
// before it is cut) and the accent fill while selected. Assistive technology reads a row as a
// page tab with its selected state (only the sidebar sets it); the arrow keys move the focus to
// the row above or below in the same list.
class SidebarItem : public QAbstractButton {
  Q_OBJECT

public:
  SidebarItem(const QString &title, const QString &symbolName, QWidget *parent = nullptr);

  void setSelected(bool selected);
  bool isSelected() const { return isChecked(); }
  // The dot beside the symbol; none hides it.
  void setDot(std::optional<QColor> color, const QString &accessibleText = {});
  std::optional<QColor> dot() const { return m_dot; }

  QSize sizeHint() const override { return QSize(209, 30); }

protected:
  void paintEvent(QPaintEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void nextCheckState() override {}

private:
  QString m_symbolName;
  std::optional<QColor> m_dot;
};
