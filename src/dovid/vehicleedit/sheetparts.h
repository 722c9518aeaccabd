#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class ActivitySpinner;
class DesignText;
class QDialog;
class TelmokarButton;
class QScrollArea;

// The pieces the vehicle sheets share: the 48 × 48 symbol tile of their headers, dividers,
// the scrolling form column and the frame that stacks header, form and footer.

// The blue tile with a symbol; `badge` adds a small symbol on a window-coloured disc at its
// lower right.
class SheetIconTile : public QWidget {
  Q_OBJECT

public:
  explicit SheetIconTile(QString symbol, QString badge = {}, QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QString m_symbol;
  QString m_badge;
};

// A vertically scrolling area with its indicators shown, holding `content` at full width.
QScrollArea *sheetScrollArea(QWidget *content, const QString &accessibleName);
// Header row (inset 20, parts 14 apart), divider, `body` (taking the remaining height),
// divider and footer row (inset 20) as the sheet's whole layout.
void layOutSheet(QDialog *sheet, QWidget *header, QWidget *body, QWidget *footer);
// A header's texts: the title (title 2, bold) and the line below it, 3 apart.
QWidget *sheetTitleColumn(const QString &title, QWidget *below,
                          Qt::Alignment belowAlignment = Qt::Alignment());
// A header row: the tile, then `texts`, then free space.
QWidget *sheetHeaderRow(QWidget *tile, QWidget *texts);
// Scrolls the sheet's form back to its top, where the sheets show a refusal.
void scrollToTop(QScrollArea *scroll);

// The footer row of a sheet, `inset` on every side: cancel on the left; the spinner of
// `spinnerSize` and the default save button on the right. Cancel rejects `sheet`; save runs
// `onSave`. While the save button is off, `reason` beside it shows why (the button's tool
// tip, as `setEnabledOrSayWhy` sets it).
struct SheetFooter {
  QWidget *widget;
  TelmokarButton *cancelButton;
  ActivitySpinner *spinner;
  TelmokarButton *saveButton;
  DesignText *reason;
};
SheetFooter sheetFooter(QDialog *sheet, const QString &saveTitle, const QString &saveSymbol,
                        std::function<void()> onSave, int inset, int spinnerSize);
