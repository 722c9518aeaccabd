#pragma once

#include "designkit/apptheme.h"
#include "dovid/duedates/inspectionrules.h"

#include <QList>
#include <QWidget>
#include <functional>

class QGridLayout;
class QLineEdit;
class TelmokarDetailCard;
class TelmokarFilterChip;
class TelmokarToolbarAction;

// The pieces the HU/TÜV and leasing pages share.

// Cards in adaptive columns: as many columns of at least `minColumnWidth` as fit, `spacing`
// apart.
class AdaptiveCardGrid : public QWidget {
  Q_OBJECT

public:
  AdaptiveCardGrid(int minColumnWidth, int spacing, QWidget *parent = nullptr);
  void addCard(QWidget *card);
  QList<QWidget *> cards() const { return m_cards; }
  int columnCount() const { return m_columns; }

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  void place(int width);

  int m_minColumnWidth;
  QGridLayout *m_grid;
  QList<QWidget *> m_cards;
  int m_columns = 0;
};

// A figure card of the detail panes: no badge, at least 180 high, headline value on at most
// two lines, one colour for icon and status. Screen readers read title, value and subtitle.
TelmokarDetailCard *paneDetailCard(const QString &title, const QString &value,
                                   const QString &subtitle, const QString &symbol,
                                   const ThemeColor &color);

// The progress shown while the first list loads: a spinner and its text, centred.
QWidget *listLoadingView(const QString &text);

// The search field of a page's toolbar row.
QLineEdit *pageSearchField(QWidget *parent = nullptr);

// A row of filter chips; `choose` runs with the chip's index.
QWidget *filterChipRow(const QStringList &titles, const QString &groupName, const QString &help,
                       std::function<void(int)> choose, QList<TelmokarFilterChip *> *chips);

// A status capsule: the text in small semibold type on the colour at 10 %.
QWidget *statusBadge(const QString &text, const ThemeColor &color);
