#pragma once

#include "designkit/buttons.h"
#include "designkit/fleetheadercontrols.h"
#include "designkit/fleetsearchfield.h"
#include "designkit/hoverbutton.h"
#include "designkit/status.h"

#include <QDateTime>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class DesignText;
class QLabel;

struct TelmokarHeaderSummaryItem {
  QString id;
  int count = 0;
  QString singular;
  QString plural;
  std::optional<TelmokarStatus> status;
  // False while the count is not known (a load not answered or failed): drawn as "–", never 0.
  bool known = true;
};

struct TelmokarHeaderRefresh {
  QString help;
  bool isRunning = false;
  std::function<void()> action;
};

// One run of the summary line: its text, whether it is semibold, and its colour.
struct TelmokarHeaderRun {
  QString text;
  bool semibold = false;
  QColor color;
  bool operator==(const TelmokarHeaderRun &) const = default;
};

// The summary line: "3 Fahrzeuge  ·  1 Fahrer", counts coloured by their status when at least 1;
// a count not known reads "– Fahrzeuge".
QList<TelmokarHeaderRun> telmokarHeaderSummaryRuns(const QList<TelmokarHeaderSummaryItem> &items);

// Posts "TELMOKAR.ShowCurrentReminder" (no user info) in the sender's window, whose main window
// shows its reminder list: pages that draw a header of their own hand it to their bell.
void postShowCurrentReminder(const QWidget *sender);

// The product logo fitted into a square.
class TelmokarLogo : public QWidget {
  Q_OBJECT

public:
  explicit TelmokarLogo(int size, QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *event) override;
};

// The reminder bell: clicking runs the action only while the count is above 0 or a problem is
// shown; a badge shows the count ("9+" from 10) in the status colour, or "!" for a problem.
class TelmokarHeaderBellButton : public HoverButton {
  Q_OBJECT

public:
  TelmokarHeaderBellButton(int count, TelmokarStatus status, std::function<void()> action,
                           QWidget *parent = nullptr);

  void setCount(int count);
  void setStatus(TelmokarStatus status);
  void setAction(std::function<void()> action);
  // A failed load: "!" in the critical colour and the text as tooltip; none shows the count.
  void setProblem(std::optional<QString> problem);
  // A page's own bell shows "bell.fill" from one entry on; the window's keeps "bell".
  void setFilledWhileCounting(bool filled);

  int count() const { return m_count; }
  // The badge's text, empty when no badge is shown.
  QString badgeText() const;
  QString symbolName() const;
  static QString toolTipText(int count);

  QSize sizeHint() const override { return QSize(36, 36); }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void sync();

  int m_count;
  TelmokarStatus m_status;
  std::optional<QString> m_problem;
  bool m_filledWhileCounting = false;
  std::function<void()> m_action;
};

// The status line under the header's controls: date and time, the optional weather chip and
// the server state. It shows the detailed variant when it fits, else the compact one.
class TelmokarHeaderStatusLine : public QWidget {
  Q_OBJECT

public:
  explicit TelmokarHeaderStatusLine(QWidget *parent = nullptr);

  void setWeather(std::optional<FleetHeaderWeather> weather);
  void setConnected(bool connected);
  // Whether any request has ended yet; until then the state is drawn as not known.
  void setConnectionKnown(bool known);
  // The clock; tests pin it.
  void setClock(std::function<QDateTime()> clock);

  bool isCompact() const;
  // The plain text of a variant, as it would be drawn.
  QString variantText(bool compact) const;
  QString serverToolTip() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  bool event(QEvent *event) override;

private:
  struct Piece {
    enum class Kind { text, dot, symbol, spinner } kind;
    QString text;
    QFont font;
    QColor color;
    QString toolTip;
  };
  QList<Piece> pieces(bool compact) const;
  double idealWidth(bool compact) const;
  void scheduleMinuteTick();

  std::optional<FleetHeaderWeather> m_weather;
  bool m_connected = false;
  bool m_connectionKnown = true;
  std::function<QDateTime()> m_clock;
  QTimer m_minuteTimer;
};

// The bar across the top of the Dovid pages.
class TelmokarHeader : public QWidget {
  Q_OBJECT

public:
  TelmokarHeader(const QString &title, std::optional<QString> subtitle,
                 QList<TelmokarHeaderSummaryItem> summary, FleetHeaderControls controls,
                 TelmokarHeaderRefresh refresh, std::optional<FleetHeaderWeather> weather,
                 QList<QWidget *> actions = {}, QWidget *parent = nullptr);

  void setTitle(const QString &title);
  void setSubtitle(std::optional<QString> subtitle);
  void setSummary(QList<TelmokarHeaderSummaryItem> summary);
  void setControls(FleetHeaderControls controls);
  void setRefresh(TelmokarHeaderRefresh refresh);
  void setWeather(std::optional<FleetHeaderWeather> weather);

  QString summaryText() const;
  bool isSummaryVisible() const;
  bool isSubtitleVisible() const;
  TelmokarHeaderBellButton *bellButton() const { return m_bell; }
  FleetControlSearchField *searchField() const { return m_search; }
  TelmokarRefreshToolbarAction *refreshAction() const { return m_refresh; }
  TelmokarHeaderStatusLine *statusLine() const { return m_statusLine; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  DesignText *m_title;
  DesignText *m_subtitle;
  QWidget *m_summaryLine;
  QList<TelmokarHeaderSummaryItem> m_summary;
  FleetHeaderControls m_controls;
  TelmokarHeaderRefresh m_refreshValue;
  FleetControlSearchField *m_search;
  TelmokarHeaderBellButton *m_bell;
  TelmokarRefreshToolbarAction *m_refresh;
  TelmokarHeaderStatusLine *m_statusLine;
};
