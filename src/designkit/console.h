#pragma once

#include "designkit/apptheme.h"
#include "designkit/buttons.h"
#include "designkit/hoverbutton.h"

#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;

enum class ConsoleSurfaceLevel { operative, analysis };

// A console panel: the operative band (white, soft shadow in light appearance) or the quieter
// analysis band. The content goes into `contentLayout()`.
class ConsolePanel : public QWidget {
  Q_OBJECT

public:
  explicit ConsolePanel(ConsoleSurfaceLevel level, QWidget *parent = nullptr);
  QVBoxLayout *contentLayout() const { return m_layout; }
  ConsoleSurfaceLevel level() const { return m_level; }
  bool hasShadow() const;

protected:
  // The card surface of the dashboard: the operative panel without its shadow.
  ConsolePanel(ConsoleSurfaceLevel level, bool shadow, QWidget *parent);
  void paintEvent(QPaintEvent *event) override;

private:
  ConsoleSurfaceLevel m_level;
  bool m_shadowAllowed;
  QVBoxLayout *m_layout;
};

ConsolePanel *consolePanel(QWidget *content, ConsoleSurfaceLevel level);

class DashboardCardSurface : public ConsolePanel {
  Q_OBJECT

public:
  explicit DashboardCardSurface(QWidget *parent = nullptr);
};

DashboardCardSurface *dashboardCardSurface(QWidget *content);

// The caption bar of a column or card: title in the console ink with the trailing view after
// it, a 48 high bar with a line along the bottom.
class ConsoleColumnHead : public QWidget {
  Q_OBJECT

public:
  ConsoleColumnHead(const QString &title, bool isOperativeBand, QWidget *trailing = nullptr,
                    QWidget *parent = nullptr);
  // Rounds the band's top corners when the head tops a card.
  void setTopCornerRadius(double radius);
  bool isOperativeBand() const { return m_operative; }

protected:
  ConsoleColumnHead(const QString &title, QWidget *trailing, bool pushTrailingToEnd,
                    QWidget *parent);
  void paintEvent(QPaintEvent *event) override;

private:
  void build(const QString &title, QWidget *trailing, bool pushTrailingToEnd);
  bool m_operative;
  double m_topRadius = 0;
};

// The caption of a console card: the accessory sits at the right end of the bar.
class ConsoleCardHead : public ConsoleColumnHead {
  Q_OBJECT

public:
  ConsoleCardHead(const QString &title, QWidget *trailing = nullptr, QWidget *parent = nullptr);
};

// A console card: caption bar, then the content, on the dashboard card surface.
class ConsoleCard : public DashboardCardSurface {
  Q_OBJECT

public:
  ConsoleCard(const QString &title, QWidget *trailing, QWidget *content, QWidget *parent = nullptr);
};

// A caption accessory: "Titel →" as an accent text action.
class ConsoleHeadAction : public TelmokarTextAction {
  Q_OBJECT

public:
  ConsoleHeadAction(const QString &title, DesignAction action, QWidget *parent = nullptr);
};

// A caption accessory: a muted meta text.
QWidget *consoleHeadMeta(const QString &text);

// Several caption accessories side by side, 8 apart.
QWidget *consoleHeadParts(const QList<QWidget *> &parts);

// A list page's body: `card` inset 24 × 20 at the top of a frameless, transparent scroll area
// that takes the page's remaining height.
QScrollArea *consoleCardScroll(QWidget *card, const QString &accessibleName);

// The padded column of dashboard rows and separators.
class DashboardList : public QWidget {
  Q_OBJECT

public:
  explicit DashboardList(QList<QWidget *> content = {}, QWidget *parent = nullptr);
  void addRow(QWidget *row);
};

class DashboardListSeparator : public QWidget {
  Q_OBJECT

public:
  explicit DashboardListSeparator(QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *event) override;
};

// A compact clickable row with a coloured marker dot, a title with a trailing value, and a
// second line.
class DashboardListRow : public HoverButton {
  Q_OBJECT

public:
  DashboardListRow(ThemeColor markerColor, const QString &title, const QString &trailingText,
                   const QFont &trailingFont, ThemeColor trailingColor, const QString &primaryText,
                   std::optional<QString> secondaryText, QWidget *primary,
                   std::optional<double> trailingWidth, DesignAction action,
                   QWidget *parent = nullptr);

  // The second line as drawn when no view replaces it: "primary · secondary".
  QString secondLineText() const;
  bool hasPrimaryView() const { return m_primary != nullptr; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  double trailingColumnWidth() const;

  ThemeColor m_markerColor;
  QString m_title, m_trailingText;
  QFont m_trailingFont;
  ThemeColor m_trailingColor;
  QString m_primaryText;
  std::optional<QString> m_secondaryText;
  QWidget *m_primary;
  std::optional<double> m_trailingWidth;
};
