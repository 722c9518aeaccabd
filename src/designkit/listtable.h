#pragma once

#include "designkit/apptheme.h"
#include "designkit/hoverbutton.h"

#include <QList>
#include <QString>
#include <QWidget>

class QVBoxLayout;

// The frame of a list table inside a card, as the list pages draw it: a caption row, rules
// between the rows, rows that are one button each, and the centred states (loading, failure,
// nothing there) that stand in the table's place.
namespace listtable {

inline constexpr int kPadding = 16; // left and right of the rows' content
inline constexpr int kSpacing = 16; // between two columns
inline constexpr int kHeaderHeight = 34;

// One column: its caption and a fixed width, or (width 0) a flexible column of at least
// `minimumWidth` that shares the room left.
struct Column {
  QString caption;
  int width = 0;
  int minimumWidth = 0;
  Qt::Alignment alignment = Qt::AlignLeft;
};

// The fill under a row while the pointer is on it.
const ThemeColor &hoverFill();

// The caption row: the captions in upper case, followed by `trailingWidth` of room (the rows'
// chevron).
QWidget *headerRow(const QList<Column> &columns, int trailingWidth);

// A one-point line across the width, inset by `inset` at both ends.
QWidget *rule(int inset);

// `content` centred in a frame of at least 240 points.
QWidget *centred(QWidget *content);

// A spinner above `text`, centred; the text is what a screen reader hears.
QWidget *loadingState(const QString &text, int spinnerSize, int pointSize);

// Deletes every widget of `column` (later: a click may still run in one of them).
void clear(QVBoxLayout *column);

} // namespace listtable

// A row of a list table: the whole row is one button (keyboard focus included); the pointer
// tints it and the focus draws a ring. The cells are laid out by the row's subclass.
class ListTableRow : public HoverButton {
  Q_OBJECT

public:
  explicit ListTableRow(int height, QWidget *parent = nullptr);

  QSize sizeHint() const override;

Q_SIGNALS:
  void hoverChanged(bool hovering);

protected:
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  int m_height;
};
