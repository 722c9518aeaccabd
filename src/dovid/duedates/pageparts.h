#pragma once

#include "designkit/adaptivecardgrid.h"
#include "designkit/apptheme.h"
#include "dovid/duedates/inspectionrules.h"

#include <QFrame>
#include <QList>
#include <QMargins>
#include <QWidget>
#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class TelmokarDetailCard;
class TelmokarFilterChip;
class TelmokarToolbarAction;
class TelmokarVehicleSelectionCard;

// The pieces the HU/TÜV and leasing pages share.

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

// A plain divider line; `shape` is QFrame::HLine or QFrame::VLine.
QFrame *paneRule(QFrame::Shape shape);

// The text after its symbol, the symbol as high as a line of `font`; both in `color`.
QWidget *labelWithSymbol(const QString &text, const QString &symbol, const QFont &font,
                         const ThemeColor &color);

// How a page's list shows one vehicle: the row's detail line and its status colour.
struct VehicleRowLook {
  QString detail;
  ThemeColor statusColor;
};

// The scrolling list of vehicle cards of a page, the selected one marked. Every card carries
// `symbol` on `tileColor`; a click on one runs `select` with its vehicle's id. The cards land in
// `rows`.
QWidget *vehicleSelectionList(const QString &accessibleName, const QList<Vehicle> &shown,
                              std::optional<qint64> selectedID, const QString &symbol,
                              const ThemeColor &tileColor,
                              const std::function<VehicleRowLook(const Vehicle &)> &look,
                              const std::function<void(qint64)> &select,
                              QList<TelmokarVehicleSelectionCard *> *rows);

// The content of a detail pane: a column 28 in and 24 apart, opened by its header row of
// `leading` (the vehicle's photo or status tile) before the vehicle's name, its plate (or "Ohne
// Kennzeichen") and its status. The page adds its actions and badge at the header's end.
struct VehicleDetailContent {
  QWidget *widget;
  QVBoxLayout *column;
  QHBoxLayout *header;
};
VehicleDetailContent vehicleDetailContent(const Vehicle &vehicle, QWidget *leading,
                                          const QString &statusTitle, const QString &statusIcon,
                                          const ThemeColor &statusColor);

// A titled section of a detail pane: the headline after its symbol over a divider, in a column
// `spacing` apart; the page adds the section's rows to the column.
struct PaneSection {
  QWidget *widget;
  QVBoxLayout *column;
};
PaneSection paneSection(const QString &title, const QString &symbol, int spacing);

// The detail pane's scroll area around `content`.
QWidget *detailScroll(const QString &accessibleName, QWidget *content);

// What the inspection and leasing pages put into their frame.
struct ManagementFrameTexts {
  QString title;
  QString refreshHelp;
  QString editTitle;
  QString editHelp;
  QStringList filterTitles;
  QString filterGroup;
  QString filterHelp;
  QMargins headingMargins;
};

// The frame of the inspection and leasing pages, laid out into `page`: a toolbar row (search,
// refresh, edit) over a divider, then the list pane (320 wide: title, count and filter chips
// over the list column) beside the detail column.
struct ManagementFrame {
  QLineEdit *searchField;
  TelmokarToolbarAction *refreshAction;
  TelmokarToolbarAction *editAction;
  QLabel *count;
  QVBoxLayout *listColumn;
  QVBoxLayout *detailColumn;
};
ManagementFrame managementFrame(QWidget *page, const ManagementFrameTexts &texts,
                                std::function<void()> refresh, std::function<void()> edit,
                                std::function<void(int)> chooseFilter,
                                QList<TelmokarFilterChip *> *chips);
