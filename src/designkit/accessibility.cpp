/*
 * Makes Qt's accessibility layer read the kit's self-painted widgets and tells it when they
 * change. The setters keep role, selection and shown text as dynamic properties on the widget;
 * kitFactory looks at these when Qt asks for a widget's interface, and the interface it returns
 * reads the widget afresh on each query. Changes go out through announce and announceStateChange,
 * which call the observer first and Qt second. A role has to go through setRole, because Qt caches
 * interfaces and an old one must be dropped. SegmentButton, at the end, builds on these calls for
 * its selection, arrow keys and focus ring.
 */
#include "designkit/accessibility.h"

#include "designkit/aktestuecke.h"
#include "designkit/apptheme.h"
#include "designkit/designtext.h"
#include "designkit/licenseplate.h"
#include "designkit/painting.h"
#include "designkit/sidebarparts.h"
#include "designkit/statusviews.h"
#include "designkit/toast.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextDocumentFragment>

namespace {

constexpr const char *kRoleProperty = "designkitAccessibleRole";
constexpr const char *kAlertProperty = "designkitAlert";
constexpr const char *kShownTextProperty = "designkitShownText";
constexpr const char *kSelectedProperty = "designkitSelected";
using ShownText = std::function<QString()>;

// The text a painted piece shows, or none for a widget the kit does not paint text on.
std::optional<QString> paintedText(QWidget *widget) {
  // A callback given to setShownText comes first, so it also overrides the text of the classes
  // tested below. It runs at each reading, so whatever it captures has to live as long as the
  // widget can be read.
  const QVariant source = widget->property(kShownTextProperty);
  if (source.isValid()) return source.value<ShownText>()();
  if (auto *text = qobject_cast<DesignText *>(widget)) return text->text();
  if (auto *capsule = qobject_cast<CapsuleText *>(widget)) return capsule->text();
  if (auto *tag = qobject_cast<AkteMarke *>(widget)) return tag->text();
  if (auto *badge = qobject_cast<TelmokarStatusBadge *>(widget)) return badge->text();
  if (auto *pill = qobject_cast<TelmokarStatusPill *>(widget)) return pill->title();
  if (auto *plate = qobject_cast<TelmokarLicensePlate *>(widget)) return plate->displayText();
  return std::nullopt;
}

// The names of the static texts below `widget`, in tree order (an alert's own content).
void collectTexts(QAccessibleInterface *node, QStringList &texts, int depth) {
  // The walk recurses through the children, and the depth limit ends it in a tree nested deeper
  // than 32 levels below the start.
  if (!node || depth > 32) return;
  for (int i = 0; i < node->childCount(); ++i) {
    QAccessibleInterface *child = node->child(i);
    // A hidden child is left out together with everything beneath it, so an alert does not speak
    // texts that are not on screen.
    if (!child || child->state().invisible) continue;
    const QAccessible::Role role = child->role();
    if (role == QAccessible::StaticText) {
      const QString text = child->text(QAccessible::Name).trimmed();
      if (!text.isEmpty()) texts << text;
      const QString description = child->text(QAccessible::Description).trimmed();
      // A text's description follows its name directly, so the list keeps the order in which a
      // reader would meet the parts.
      if (!description.isEmpty()) texts << description;
    }
    collectTexts(child, texts, depth + 1);
  }
}

// Holds no state of its own: role, text and state are worked out from the widget at each query, so
// a changed property or button needs no new interface.
class KitAccessible : public QAccessibleWidget {
  // A sidebar row is chosen by pressing it: the sidebar decides its selection.
  static bool togglable(const QAbstractButton *button) {
    return button->isCheckable() && !qobject_cast<const SidebarItem *>(button);
  }

public:
  KitAccessible(QWidget *widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

  QAccessible::Role role() const override {
    // The property wins over the role given to the constructor, so both the role that is read and
    // the state derived from it follow the widget's current property.
    const QVariant role = widget()->property(kRoleProperty);
    if (role.isValid()) return static_cast<QAccessible::Role>(role.toInt());
    return QAccessibleWidget::role();
  }

  QString text(QAccessible::Text kind) const override {
    // A name or description set on the widget comes back from the base class here and wins over
    // the painted text.
    QString own = QAccessibleWidget::text(kind);
    if (!own.isEmpty()) return own;
    if (kind == QAccessible::Name) {
      // A painted text that is empty still ends the search, because the optional holds a value;
      // only a widget without painted text goes on to the button and label cases.
      if (std::optional<QString> shown = paintedText(widget())) return *shown;
      if (auto *button = qobject_cast<QAbstractButton *>(widget())) return button->text();
      // A label may hold markup. It is turned into plain text so that a reader hears the words and
      // not the tags.
      if (auto *label = qobject_cast<QLabel *>(widget()))
        return Qt::mightBeRichText(label->text())
                   ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                   : label->text();
    }
    if (role() == QAccessible::AlertMessage &&
        (kind == QAccessible::Name || kind == QAccessible::Description)) {
      // An alert without a text of its own borrows those of its children. With "A", "B" and "C"
      // below it the name is "A" and the description "B. C"; with "A" alone the description is
      // empty.
      QStringList texts;
      // The cast only fits the pointer to the parameter type; the walk reads the tree and changes
      // nothing in it.
      collectTexts(const_cast<KitAccessible *>(this), texts, 0);
      if (texts.isEmpty()) return {};
      if (kind == QAccessible::Name) return texts.first();
      texts.removeFirst();
      return texts.join(QStringLiteral(". "));
    }
    return own;
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    const QAccessible::Role own = role();
    if (auto *button = qobject_cast<QAbstractButton *>(widget())) {
      // For tabs and list items the button's checked state is told as selection.
      if (own == QAccessible::PageTab || own == QAccessible::ListItem) {
        state.selectable = true;
        state.selected = button->isChecked();
      }
      // One choice of several: read as a radio button with its checked state.
      if (own == QAccessible::RadioButton) {
        state.checkable = true;
        state.checked = button->isChecked();
      }
      if (button->isDown()) state.pressed = true;
    } else if (const QVariant selected = widget()->property(kSelectedProperty);
               selected.isValid()) {
      // Reached only by widgets that are no buttons. One that never went through setSelected is
      // not selectable at all, which a reader tells apart from selectable but not selected.
      state.selectable = true;
      state.selected = selected.toBool();
    }
    return state;
  }

  QStringList actionNames() const override {
    // Both names go in front of those of the base class, press before toggle. A disabled button
    // offers neither, which matches doAction, where it ignores both.
    QStringList names = QAccessibleWidget::actionNames();
    if (auto *button = qobject_cast<QAbstractButton *>(widget()); button && button->isEnabled()) {
      if (togglable(button)) names.prepend(QAccessibleActionInterface::toggleAction());
      names.prepend(QAccessibleActionInterface::pressAction());
    }
    return names;
  }

  void doAction(const QString &name) override {
    auto *button = qobject_cast<QAbstractButton *>(widget());
    if (button && name == QAccessibleActionInterface::pressAction()) {
      // click() emits clicked as a mouse press would, so the code connected to the button runs.
      // The toggle below uses setChecked, which emits toggled but not clicked.
      if (button->isEnabled()) button->click();
      return;
    }
    if (button && name == QAccessibleActionInterface::toggleAction()) {
      // In an exclusive button group Qt does not let the checked button be unchecked this way, so
      // toggling it changes nothing.
      if (button->isEnabled() && togglable(button)) button->setChecked(!button->isChecked());
      return;
    }
    QAccessibleWidget::doAction(name);
  }
};

// A combo box with a name of its own is read by that name, not by its current text (as Qt reads
// combo boxes on this platform); its choice is its value. Without a name, and in all else, it is
// read as Qt reads it: the list of choices as its child, opening and closing it as its actions.
// Every combo box is read this way, as a name may be given after Qt first read the box.
class NamedComboBox : public QAccessibleWidget {
public:
  explicit NamedComboBox(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

  QString text(QAccessible::Text kind) const override {
    // A box named "Farbe" with "Rot" chosen has the name "Farbe" and the value "Rot". Without a
    // name of its own both are "Rot".
    if (kind == QAccessible::Name && !box()->accessibleName().isEmpty())
      return box()->accessibleName();
    if (kind == QAccessible::Name || kind == QAccessible::Value)
      return box()->isEditable() ? box()->lineEdit()->text() : box()->currentText();
    return QAccessibleWidget::text(kind);
  }

  // The numbering is fixed: child 0 is the list, child 1 the line edit of an editable box.
  // childCount, child and indexOfChild have to agree on it, or a reader loses its place in the
  // tree.
  int childCount() const override { return box()->isEditable() ? 2 : 1; }
  QAccessibleInterface *child(int index) const override {
    if (index == 0) return QAccessible::queryAccessibleInterface(box()->view());
    if (index == 1 && box()->isEditable())
      return QAccessible::queryAccessibleInterface(box()->lineEdit());
    return nullptr;
  }
  int indexOfChild(const QAccessibleInterface *child) const override {
    if (!child) return -1;
    if (child->object() == box()->view()) return 0;
    if (box()->isEditable() && child->object() == box()->lineEdit()) return 1;
    return -1;
  }
  QAccessibleInterface *childAt(int x, int y) const override {
    // The coordinates are screen positions, so the line edit's corner is mapped to the screen
    // first. Only the line edit is ever found here, not the list.
    if (box()->isEditable() &&
        QRect(box()->lineEdit()->mapToGlobal(QPoint(0, 0)), box()->lineEdit()->size())
            .contains(x, y))
      return child(1);
    return nullptr;
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    // The box counts as expanded while its list view is visible, the same test doAction uses to
    // choose between opening and closing.
    state.expanded = box()->view() && box()->view()->isVisible();
    return state;
  }

  QStringList actionNames() const override {
    // Both names do the same in doAction: they open a closed list and close an open one.
    return {QAccessibleActionInterface::showMenuAction(),
            QAccessibleActionInterface::pressAction()};
  }
  void doAction(const QString &name) override {
    // Other names are dropped here instead of being handed to the base class, as the two names
    // above are the ones this interface offers.
    if (name != QAccessibleActionInterface::showMenuAction() &&
        name != QAccessibleActionInterface::pressAction())
      return;
    if (box()->view()->isVisible())
      box()->hidePopup();
    else
      box()->showPopup();
  }
  QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
  // The cast holds because the constructor accepts nothing but a combo box.
  QComboBox *box() const { return static_cast<QComboBox *>(widget()); }
};

// The order of the tests decides who reads a widget. Combo boxes come first, so a role set on one
// does not turn it into a KitAccessible; then a set role, then painted text, then sidebar rows and
// segments. Null leaves the object to Qt's other factories and its own defaults. A returned
// interface belongs to Qt's cache, which deletes it.
QAccessibleInterface *kitFactory(const QString &, QObject *object) {
  auto *widget = qobject_cast<QWidget *>(object);
  if (!widget) return nullptr;
  if (auto *box = qobject_cast<QComboBox *>(widget)) return new NamedComboBox(box);
  const QVariant role = widget->property(kRoleProperty);
  if (role.isValid())
    return new KitAccessible(widget, static_cast<QAccessible::Role>(role.toInt()));
  // Only the presence of a text counts, so a piece whose text is empty at the moment is still read
  // as static text.
  if (paintedText(widget)) return new KitAccessible(widget, QAccessible::StaticText);
  if (qobject_cast<SidebarItem *>(widget) || qobject_cast<SegmentButton *>(widget))
    return new KitAccessible(widget, QAccessible::PageTab);
  return nullptr;
}

// Announces the alert each time it appears.
class AlertAnnouncer : public QObject {
public:
  // The watched widget is also the parent, so the announcer is deleted with it and m_widget stays
  // valid for as long as the filter runs.
  explicit AlertAnnouncer(QWidget *widget) : QObject(widget), m_widget(widget) {
    widget->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    // Qt marks a widget visible before it delivers the show event, so the visibility test in
    // announceAlert passes here.
    if (watched == m_widget && event->type() == QEvent::Show)
      DesignAccessibility::announceAlert(m_widget);
    // The event is only observed; returning true would keep it from the widget.
    return false;
  }

private:
  QWidget *m_widget;
};

} // namespace

namespace DesignAccessibility {

namespace {
// Returns a reference, so the same function serves for reading and for setting. Null means that
// nobody observes.
AnnouncementObserver &observer() {
  static AnnouncementObserver current = nullptr;
  return current;
}
} // namespace

void install() {
  // The static's initialiser runs once however often install is called, so the factory is never
  // registered twice.
  static const bool installed = [] {
    QAccessible::installFactory(&kitFactory);
    return true;
  }();
  Q_UNUSED(installed);
}

void setRole(QWidget *widget, QAccessible::Role role) {
  install();
  // Stored before the old interface is dropped, so that any interface built from here on sees the
  // role.
  widget->setProperty(kRoleProperty, static_cast<int>(role));
  // Setting a name or text may already have read the widget: drop that reading, so the next
  // one comes from the kit with the role.
  if (QAccessibleInterface *read = QAccessible::queryAccessibleInterface(widget))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(read));
}

void setExclusiveChoices(QButtonGroup *group) {
  // Buttons added to the group later do not get the role from this call. The checked state is not
  // copied either: KitAccessible::state asks the button each time.
  for (QAbstractButton *button : group->buttons())
    setRole(button, QAccessible::RadioButton);
}

void setSelected(QWidget *widget, bool selected) {
  const QVariant before = widget->property(kSelectedProperty);
  widget->setProperty(kSelectedProperty, selected);
  // The first call only records the state. After setSelected(w, true), a second true stays silent
  // and a false is announced.
  if (before.isValid() && before.toBool() != selected) {
    QAccessible::State changed;
    // Marks which state changed, not its new value. A reader fetches that from state(), which is
    // why the property is written before the announcement.
    changed.selected = true;
    announceStateChange(widget, changed);
  }
}

void setShownText(QWidget *widget, std::function<QString()> shownText) {
  // A second call replaces the callback. It is stored before setRole drops the cached interface,
  // so the next reading finds both.
  widget->setProperty(kShownTextProperty, QVariant::fromValue(ShownText(std::move(shownText))));
  setRole(widget, QAccessible::StaticText);
}

void markAlert(QWidget *widget) {
  // The mark stops a second call from adding another announcer, with which the alert would be
  // spoken twice at each appearance.
  if (widget->property(kAlertProperty).toBool()) return;
  setRole(widget, QAccessible::AlertMessage);
  widget->setProperty(kAlertProperty, true);
  new AlertAnnouncer(widget);
}

void announce(QWidget *widget, QAccessible::Event type) {
  if (!widget) return;
  // The observer is called even when no assistive technology runs, and before Qt gets the event.
  if (observer()) observer()(widget, type);
  QAccessibleEvent event(widget, type);
  QAccessible::updateAccessibility(&event);
}

void shownTextChanged(QWidget *widget) {
  // The size hint may depend on the text, so the layout is asked to measure again before the
  // repaint.
  widget->updateGeometry();
  widget->update();
  if (widget->accessibleName().isEmpty()) announce(widget, QAccessible::NameChanged);
}

void announceStateChange(QWidget *widget, QAccessible::State changed) {
  if (!widget) return;
  if (observer()) observer()(widget, QAccessible::StateChanged);
  QAccessibleStateChangeEvent event(widget, changed);
  QAccessible::updateAccessibility(&event);
}

void setAnnouncementObserver(AnnouncementObserver announcementObserver) {
  observer() = announcementObserver;
}

void announceAlert(QWidget *widget) {
  // A hidden widget is skipped: if it was marked as an alert, its announcer speaks when it
  // appears, with the text it has by then.
  if (widget && widget->isVisible()) announce(widget, QAccessible::Alert);
}

void setInvalid(QWidget *field, const QString &message) {
  // Setting the same message again returns here, so a repeated check of the field does not make a
  // reader repeat it.
  if (field->accessibleDescription() == message) return;
  // setAccessibleDescription tells assistive technology of the change itself.
  field->setAccessibleDescription(message);
}

bool isWarningSymbol(const QString &symbolName) {
  // Compares only the beginning, so variants such as "exclamationmark.triangle.fill" count as
  // well.
  return symbolName.startsWith(QLatin1String("exclamationmark.triangle"));
}

void drawFocusRing(QPainter &painter, const QRectF &rect, double radius, bool onDarkFill) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  DesignPaint::strokeInside(painter, rect, radius, AppTheme::Colors::accent().color(), 2);
  // The white line starts 2 further in, just where the accent ring ends. Its radius shrinks by the
  // same 2, from 6 to 4 for a segment, and stops at 0 for smaller corners.
  if (onDarkFill)
    DesignPaint::strokeInside(painter, rect.adjusted(2, 2, -2, -2), std::max(0.0, radius - 2),
                              Qt::white, 1);
  painter.restore();
}

} // namespace DesignAccessibility

SegmentButton::SegmentButton(const QString &text, QWidget *parent) : QPushButton(text, parent) {
  DesignAccessibility::install();
  setCheckable(true);
  // toggled also fires when code or the button group changes the state, so the Tab stop and the
  // announcement follow those changes and not only clicks.
  connect(this, &QAbstractButton::toggled, this, &SegmentButton::checkedChanged);
}

// The order of this list decides which segment has round corners and where the arrow keys lead, so
// buttons have to join the group, or the parent when there is none, in the order they are shown.
// Without group and parent the list is empty.
QList<SegmentButton *> SegmentButton::segments() const {
  QList<SegmentButton *> all;
  if (QButtonGroup *buttons = group()) {
    for (QAbstractButton *button : buttons->buttons())
      if (auto *segment = qobject_cast<SegmentButton *>(button)) all << segment;
  } else if (parentWidget()) {
    all = parentWidget()->findChildren<SegmentButton *>(Qt::FindDirectChildrenOnly);
  }
  return all;
}

void SegmentButton::checkedChanged(bool checked) {
  // When the choice moves in an exclusive group, this runs for the segment that loses it and for
  // the one that gains it. Both are announced, but only the gaining one goes on to set the focus
  // policies.
  QAccessible::State changed;
  changed.selected = true;
  DesignAccessibility::announceStateChange(this, changed);
  if (!checked) return;
  // Only the chosen segment takes Tab; the others are reached with the arrow keys.
  for (SegmentButton *segment : segments())
    segment->setFocusPolicy(segment == this ? Qt::StrongFocus : Qt::ClickFocus);
}

void SegmentButton::keyPressEvent(QKeyEvent *event) {
  int step = 0;
  if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Up) step = -1;
  if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Down) step = 1;
  // In a right-to-left layout the next segment lies to the left, so Left becomes +1 and Right -1.
  // Up and Down keep their meaning.
  if (layoutDirection() == Qt::RightToLeft &&
      (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right))
    step = -step;
  if (step == 0) {
    QPushButton::keyPressEvent(event);
    return;
  }
  const QList<SegmentButton *> all = segments();
  // If this segment is in no list, indexOf gives -1 and the list is empty: the index becomes 0 or
  // -2, and the range test below returns.
  int index = all.indexOf(this) + step;
  // Hidden and disabled segments are passed over in the same direction. With the middle one of
  // three disabled, Right on index 0 tries 1 and stops at 2. There is no wrapping at the ends.
  while (index >= 0 && index < all.size() && !(all[index]->isVisible() && all[index]->isEnabled()))
    index += step;
  if (index < 0 || index >= all.size()) return;
  SegmentButton *next = all[index];
  next->setFocus(Qt::TabFocusReason);
  // click() lets the group uncheck the old segment and emits clicked as the mouse would; toggled
  // then moves the Tab stop. A segment already checked only gets the focus.
  if (!next->isChecked()) next->click();
}

QSize SegmentButton::sizeHint() const {
  // A text 40 wide in a font 16 high gives 62 by 26.
  const QFontMetrics metrics(font());
  // 10 of padding and the outline on either side of the text.
  return {metrics.horizontalAdvance(text()) + 2 * 11, metrics.height() + 10};
}

void SegmentButton::paintEvent(QPaintEvent *) {
  const QList<SegmentButton *> all = segments();
  // A segment that stands alone is both first and last and gets four round corners.
  const bool first = all.isEmpty() || all.first() == this;
  const bool last = all.isEmpty() || all.last() == this;
  const bool chosen = isChecked();
  // Moved in by half a pixel so that the outline, 1 wide and centred on the path, fills whole
  // pixels and is not cut off at the widget's edge.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  constexpr double radius = 6;

  // Only the outer corners of the switch are round.
  const double left = first ? radius : 0;
  const double right = last ? radius : 0;
  // arcTo wants the square around the whole circle, here 12 by 12, and a negative sweep runs
  // clockwise. The path goes clockwise from the top left, so the arcs start at 90, 0, 270 and 180
  // degrees. At a square corner left or right is 0 and the lines meet in the corner itself.
  const auto corner = [&box](QPointF at) { return QRectF(at, QSizeF(2 * radius, 2 * radius)); };
  QPainterPath shape;
  shape.moveTo(box.left() + left, box.top());
  shape.lineTo(box.right() - right, box.top());
  if (last) shape.arcTo(corner({box.right() - 2 * radius, box.top()}), 90, -90);
  shape.lineTo(box.right(), box.bottom() - right);
  if (last) shape.arcTo(corner({box.right() - 2 * radius, box.bottom() - 2 * radius}), 0, -90);
  shape.lineTo(box.left() + left, box.bottom());
  if (first) shape.arcTo(corner({box.left(), box.bottom() - 2 * radius}), 270, -90);
  shape.lineTo(box.left(), box.top() + left);
  if (first) shape.arcTo(corner({box.left(), box.top()}), 180, -90);
  shape.closeSubpath();

  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor accent = AppTheme::Colors::accent().color();
  painter.fillPath(shape, chosen ? accent : AppTheme::Colors::cardBackground().color());
  DesignPaint::strokeCentered(painter, shape,
                              chosen ? accent : AppTheme::Colors::fieldBorder().color(), 1);
  QColor ink = chosen ? QColor(Qt::white) : AppTheme::Colors::textPrimary().color();
  // Multiplies the alpha the ink already has: white goes from 1 to 0.45, the light primary text
  // from 0.85 to about 0.38.
  if (!isEnabled()) ink.setAlphaF(ink.alphaF() * 0.45f);
  painter.setPen(ink);
  painter.setFont(font());
  painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
  // On a chosen segment the accent ring would vanish in the accent fill, so chosen also asks for
  // the white inner line.
  if (hasFocus()) DesignAccessibility::drawFocusRing(painter, QRectF(rect()), radius, chosen);
}
