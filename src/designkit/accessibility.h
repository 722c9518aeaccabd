#pragma once

#include <QAccessible>
#include <QPushButton>
#include <QRectF>
#include <QString>
#include <functional>

class QButtonGroup;
class QPainter;
class QWidget;

// How the kit's painted pieces reach assistive technology. A factory registered once reads
// every painted text as static text under the text it shows, sidebar rows and segments as page
// tabs with their selected state, alert lines with the alert role, and a combo box that has a
// name of its own (its label) by that name, its choice being its value.
namespace DesignAccessibility {

// Registers the kit's accessibility factory (once; the kit's pieces call it when built, the
// program at its start, so that no widget is read before it).
void install();

// Reads `widget` with `role` (for instance a list of tabs, `QAccessible::PageTabList`). Set it
// before the widget is first read.
void setRole(QWidget *widget, QAccessible::Role role);

// The selected state of a list row or tab that is no button (a row of a list read with the
// list item role): read as selectable and selected or not.
void setSelected(QWidget *widget, bool selected);

// Tells assistive technology of a change of `widget` (`QAccessible::NameChanged`, `Alert`,
// ...). The desktop's interface hears it only while a reader listens; the observer, when one
// is set, hears every announcement (tests set one).
void announce(QWidget *widget, QAccessible::Event type);
// A painted text of `widget` changed in place (a count, a status): it is laid out and painted
// again, and a reader hears the new text unless the widget carries a name of its own.
void shownTextChanged(QWidget *widget);
// A change of states (only those set in `changed`).
void announceStateChange(QWidget *widget, QAccessible::State changed);
using AnnouncementObserver = void (*)(QObject *object, QAccessible::Event type);
void setAnnouncementObserver(AnnouncementObserver observer);

// The buttons of `group`, one of which is chosen at a time: read as radio buttons with their
// checked state. Call it once the group holds its buttons.
void setExclusiveChoices(QButtonGroup *group);

// A widget that paints a text of its own: read as static text named by what `shownText`
// returns at the time it is read.
void setShownText(QWidget *widget, std::function<QString()> shownText);

// An error or hint line: read with the alert role and announced whenever it appears. Without
// a name of its own it is named by its first text, and its other texts are its description.
void markAlert(QWidget *widget);
// Announces `widget` as an alert now (its text changed while it is shown).
void announceAlert(QWidget *widget);

// A field's invalid state: `message` becomes the field's accessible description (an empty
// message clears it), and assistive technology hears of the change.
void setInvalid(QWidget *field, const QString &message);

// The warning triangle marks the kit's error views and hint cards.
bool isWarningSymbol(const QString &symbolName);

// The focus mark of the painted controls: the accent outline of the text fields, 2 wide inside
// `rect`. On an accent or dark fill a white inner line keeps it visible.
void drawFocusRing(QPainter &painter, const QRectF &rect, double radius, bool onDarkFill = false);

} // namespace DesignAccessibility

// One segment of a two- or more-way switch (product switch, archive switch). Read as a page
// tab with its selected state; only the checked segment is a Tab stop, the arrow keys move to
// and choose the neighbouring segment of the same button group, as tab bars do.
//
// Drawn as the kit's segmented switch: a card-coloured box with the field outline, the chosen
// segment filled with the accent colour in white text, the outer corners of the first and last
// segment rounded by 6.
class SegmentButton : public QPushButton {
  Q_OBJECT

public:
  explicit SegmentButton(const QString &text, QWidget *parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  QList<SegmentButton *> segments() const;
  void checkedChanged(bool checked);
};
