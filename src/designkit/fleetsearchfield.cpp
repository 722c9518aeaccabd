/*
 * Draws the search field and the results panel below it, and keeps the typed text in step with a
 * text held elsewhere. A change runs through textChanged() to the binding, then to
 * updateTrailing(), which swaps the clear button and the shortcut hint, and to updatePanel(),
 * which decides whether the panel shows. The hits come from outside through setResults(). The
 * panel is a child of the window, not of the field, so it can lie over the page, but the field
 * must move, hide and delete it itself.
 */
#include "designkit/fleetsearchfield.h"

#include "designkit/accessibility.h"
#include "designkit/boxlayouts.h"
#include "designkit/designtext.h"
#include "designkit/fleetsearchtexts.h"
#include "designkit/hoverbutton.h"
#include "designkit/painting.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using DesignPaint::withOpacity;

namespace {

QFont callout() {
  return AppTheme::textStyle(TextStyle::callout);
}
QFont caption() {
  return AppTheme::textStyle(TextStyle::caption);
}

QColor panelBackground() {
  return AppTheme::Colors::elevatedBackground().color();
}

class SymbolLabel : public QWidget {
public:
  SymbolLabel(const QString &name, double size) : m_name(name), m_size(size) {
    setFixedSize(static_cast<int>(size), static_cast<int>(size));
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    DesignPaint::drawSymbol(painter, rect(), m_name, AppTheme::Colors::textTertiary().color(),
                            m_size);
  }

private:
  QString m_name;
  double m_size;
};

class ClearButton : public QAbstractButton {
public:
  ClearButton() {
    setFixedSize(16, 16);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Suche leeren"));
    setAccessibleName(QStringLiteral("Suche leeren"));
    // A click leaves the focus where it is, so the user can go on typing after clearing.
    setFocusPolicy(Qt::NoFocus);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    DesignPaint::drawSymbol(painter, rect(), QStringLiteral("xmark.circle.fill"),
                            AppTheme::Colors::textTertiary().color(), 14);
  }
};

// The shortcut hint shown while the field is empty.
class ShortcutHint : public QWidget {
public:
  ShortcutHint() {
    const QFontMetricsF metrics(caption());
    // Ten is added for room beside the text; rounding up and one more pixel keep a fractional
    // width from being cut. A text 37.2 wide gives 48 + 1 = 49.
    setFixedSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 10)) + 1,
                 static_cast<int>(std::ceil(metrics.height() + 2)));
    DesignAccessibility::setShownText(this, [] { return text(); });
  }
  static QString text() { return QStringLiteral("Strg K"); }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    DesignPaint::strokeCentered(
        painter, DesignPaint::roundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4),
        AppTheme::Colors::border().color(), 1);
    painter.setFont(caption());
    painter.setPen(AppTheme::Colors::textTertiary().color());
    painter.drawText(rect(), Qt::AlignCenter, text());
  }
};

// One clickable hit: a symbol tile on the left, the title over the detail line, and the action
// title on the right. The row paints its texts itself, so title and detail line are also set as
// accessible texts.
class FleetSearchResultRow : public HoverButton {
public:
  FleetSearchResultRow(FleetSearchResult result, std::function<void()> action)
      : m_result(std::move(result)) {
    setObjectName(QStringLiteral("fleetSearchResultRow"));
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // Clicking a row leaves the focus in the line edit.
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(m_result.title);
    setAccessibleDescription(fleetSearchDetailLine(m_result));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(static_cast<int>(std::ceil(
        6 + std::max(26.0, titleMetrics().height() + 1 + QFontMetricsF(caption()).height()) + 6)));
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
  }

  const FleetSearchResult &result() const { return m_result; }

protected:
  static QFont titleFont() { return AppTheme::textStyle(TextStyle::body, QFont::Medium); }
  static QFontMetricsF titleMetrics() { return QFontMetricsF(titleFont()); }

  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool marked = isHovering();
    if (marked)
      painter.fillPath(DesignPaint::roundedRect(rect(), 8), AppTheme::Colors::subtleFill().color());
    const QColor accent = AppTheme::Colors::accent().color();
    const QRectF tile(8, (height() - 26) / 2.0, 26, 26);
    painter.fillPath(DesignPaint::roundedRect(tile, 7), AppTheme::Colors::accentSoft().color());
    DesignPaint::drawSymbol(painter, tile, m_result.systemImage, accent,
                            DesignPaint::symbolSize(12));

    const QFont action = caption();
    const QFontMetricsF actionMetrics(action);
    // The action title is measured first, because the title and the detail line get only the width
    // it leaves over.
    const double actionWidth = actionMetrics.horizontalAdvance(m_result.actionTitle);
    const double right = width() - 8;
    painter.setFont(action);
    painter.setPen(marked ? accent : AppTheme::Colors::textTertiary().color());
    painter.drawText(QRectF(right - actionWidth - 1, 0, actionWidth + 1, height()),
                     Qt::AlignRight | Qt::AlignVCenter, m_result.actionTitle);

    const double left = tile.right() + 12;
    // In a row 332 wide with an action 40 wide, right is 324 and left is 46, which leaves 324 - 40
    // - 8 - 46 = 230. The lower bound of 0 covers an action too wide to leave room for text.
    const double textWidth = std::max(0.0, right - actionWidth - 8 - left);
    const QFontMetricsF titleM = titleMetrics();
    const QFontMetricsF subM(caption());
    // The two lines and the gap between them are centred as one block.
    const double top = (height() - titleM.height() - 1 - subM.height()) / 2.0;
    painter.setFont(titleFont());
    painter.setPen(AppTheme::Colors::textPrimary().color());
    painter.drawText(QRectF(left, top, textWidth, titleM.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     titleM.elidedText(m_result.title, Qt::ElideRight, textWidth));
    painter.setFont(caption());
    painter.setPen(AppTheme::Colors::secondary().color());
    const QString line = fleetSearchDetailLine(m_result);
    painter.drawText(QRectF(left, top + titleM.height() + 1, textWidth, subM.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     subM.elidedText(line, Qt::ElideRight, textWidth));
  }

private:
  FleetSearchResult m_result;
};

// Room around the panel for its shadow.
const QMargins kPanelRoom(8, 2, 8, 14);

} // namespace

FleetSearchResultsPanel::FleetSearchResultsPanel(QWidget *parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)) {
  // The rows stay 4 inside the card, which itself stays inside the shadow's room: the margins come
  // to 12 left and right, 6 above and 18 below.
  m_layout->setContentsMargins(kPanelRoom + QMargins(4, 4, 4, 4));
  m_layout->setSpacing(0);
  hide();
}

// Counts buttons only, so the message shown for an empty result list gives 0.
int FleetSearchResultsPanel::rowCount() const {
  // Counted in the layout: replaced rows linger as children until their deletion.
  int rows = 0;
  for (int i = 0; i < m_layout->count(); ++i)
    if (qobject_cast<QAbstractButton *>(m_layout->itemAt(i)->widget())) ++rows;
  return rows;
}

QString fleetSearchDetailLine(const FleetSearchResult &result) {
  // A trip under way is "Live" twice over (its kind and its state): said once.
  if (result.subtitle == result.category) return result.category;
  return result.category + QStringLiteral(" · ") + result.subtitle;
}

void FleetSearchResultsPanel::setResults(
    const QList<FleetSearchResult> &results,
    const std::function<void(const FleetSearchResult &)> &onSelect) {
  // takeAt() hands over the layout item but not its widget, so both have to be disposed of here.
  while (QLayoutItem *item = m_layout->takeAt(0)) {
    // Hidden at once: a row waiting for deletion would still be drawn under the new ones.
    if (QWidget *old = item->widget()) {
      old->hide();
      // A row's click runs onSelect, which may lead back here; the deferred deletion keeps that
      // row alive until its click has been handled.
      old->deleteLater();
    }
    delete item;
  }
  if (results.isEmpty()) {
    auto *empty = new QWidget;
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setContentsMargins(12, 12, 12, 12);
    emptyLayout->addWidget(new DesignText(QStringLiteral("Keine Treffer in den geladenen Daten"),
                                          caption(), AppTheme::Colors::secondary()));
    m_layout->addWidget(empty);
  }
  // Each row holds its own copy of the callback and of its hit, so it stays valid after the
  // caller's list has changed.
  for (const FleetSearchResult &result : results)
    m_layout->addWidget(new FleetSearchResultRow(result, [onSelect, result] {
      if (onSelect) onSelect(result);
    }));
  // The card is 340 wide; with 8 on each side for the shadow the widget is 356 wide.
  const int width = 340 + kPanelRoom.left() + kPanelRoom.right();
  setFixedWidth(width);
  // Summed from the new rows themselves: they are not shown yet, and the layout counts hidden
  // widgets as empty.
  const QMargins margins = m_layout->contentsMargins();
  // Three rows of 44 give 6 + 18 + 132 = 156.
  int height = margins.top() + margins.bottom();
  // A row carries its fixed height as its minimum height, the message for no hits has only a size
  // hint, so the larger of the two is taken.
  for (int i = 0; i < m_layout->count(); ++i)
    if (const QWidget *row = m_layout->itemAt(i)->widget())
      height += std::max(row->sizeHint().height(), row->minimumHeight());
  setFixedHeight(height);
}

void FleetSearchResultsPanel::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The half pixel inset lets the 1 wide border fall on whole pixels instead of being smeared over
  // two.
  const QRectF card =
      QRectF(rect()).marginsRemoved(QMarginsF(kPanelRoom)).adjusted(0.5, 0.5, -0.5, -0.5);
  const QPainterPath shape = DesignPaint::roundedRect(card, 10);
  DesignPaint::drawShadow(painter, shape, {withOpacity(Qt::black, 0.04), 14, 0, 6});
  painter.fillPath(shape, panelBackground());
  DesignPaint::strokeCentered(painter, shape, AppTheme::Colors::borderStrong().color(), 1);
}

FleetControlSearchField::FleetControlSearchField(
    FleetSearchTextBinding text, QList<FleetSearchResult> results,
    std::function<void(const FleetSearchResult &)> onSelect, QWidget *parent)
    : QWidget(parent), m_binding(std::move(text)), m_results(std::move(results)),
      m_onSelect(std::move(onSelect)), m_edit(new QLineEdit(this)), m_clear(new ClearButton),
      m_hint(new ShortcutHint) {
  setFixedSize(300, 30);
  // No focus proxy: the frame would then count as focused too, and a screen reader would meet
  // an unnamed element before the field. Focus given to the frame, or a click on its symbol,
  // goes on to the field.
  setFocusPolicy(Qt::NoFocus);
  auto *row = rowLayout(this, 8, {12, 0, 12, 0});
  row->addWidget(new SymbolLabel(QStringLiteral("magnifyingglass"), 14));
  m_edit->setFrame(false);
  m_edit->setFont(callout());
  m_edit->setPlaceholderText(QStringLiteral("Fahrzeug, Fahrer, Kennzeichen"));
  m_edit->setAccessibleName(QStringLiteral("Suche"));
  QPalette palette = m_edit->palette();
  palette.setColor(QPalette::Base, Qt::transparent);
  palette.setColor(QPalette::Text, AppTheme::Colors::textPrimary().color());
  palette.setColor(QPalette::PlaceholderText, AppTheme::Colors::textTertiary().color());
  m_edit->setPalette(palette);
  m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
  // Keys and focus changes reach the line edit, not this frame, so the frame listens to them in
  // eventFilter().
  m_edit->installEventFilter(this);
  row->addWidget(m_edit, 1);
  row->addWidget(m_clear);
  row->addWidget(m_hint);
  // Set before the signals are connected, so the starting text is not written back to the binding.
  if (m_binding.get) m_edit->setText(m_binding.get());
  connect(m_edit, &QLineEdit::textChanged, this, &FleetControlSearchField::textChanged);
  // Only the user's own typing opens the results; a text carried over from another page or
  // set by the window does not.
  connect(m_edit, &QLineEdit::textEdited, this, [this] {
    m_dismissed = false;
    updatePanel();
  });
  // clear() emits textChanged but not textEdited: the binding is emptied and the panel hidden
  // through textChanged().
  connect(m_clear, &QAbstractButton::clicked, this, [this] { m_edit->clear(); });
  updateTrailing();
}

FleetControlSearchField::~FleetControlSearchField() {
  // The window owns the panel, which would otherwise stay behind without its field. The QPointer
  // is null if the window has deleted it already.
  if (m_panel) m_panel->deleteLater();
}

void FleetControlSearchField::setBinding(FleetSearchTextBinding text) {
  m_binding = std::move(text);
  const QString current = m_binding.get ? m_binding.get() : QString();
  // An equal text is left alone, since setting it again would move the cursor. A different one
  // passes through textChanged(), which finds it equal to the new binding's text and does not
  // write it back.
  if (current != m_edit->text()) m_edit->setText(current);
}

void FleetControlSearchField::setResults(const QList<FleetSearchResult> &results) {
  m_results = results;
  // m_dismissed is not touched here, so arriving hits refresh an open panel but do not open a
  // dismissed one.
  updatePanel();
}

void FleetControlSearchField::setOnSelect(std::function<void(const FleetSearchResult &)> onSelect) {
  m_onSelect = std::move(onSelect);
  // The rows hold copies of the old callback, so an open panel has to be rebuilt.
  updatePanel();
}

QString FleetControlSearchField::text() const {
  return m_edit->text();
}

bool FleetControlSearchField::isResultsPanelVisible() const {
  return m_panel && m_panel->isVisible();
}

void FleetControlSearchField::textChanged(const QString &text) {
  // Writing only a text that differs ends the loop in which the holder of the text answers by
  // setting it here again. Without a getter there is nothing to compare with, and each change is
  // written.
  if (m_binding.set && (!m_binding.get || m_binding.get() != text)) m_binding.set(text);
  updateTrailing();
  updatePanel();
}

void FleetControlSearchField::updateTrailing() {
  const bool empty = m_edit->text().isEmpty();
  m_clear->setVisible(!empty);
  m_hint->setVisible(empty);
  update();
}

void FleetControlSearchField::updatePanel() {
  // Spaces alone do not open the panel, although updateTrailing() counts them as text and shows
  // the clear button.
  const bool shown = !m_dismissed && !m_edit->text().trimmed().isEmpty() && isVisible() && window();
  if (!shown) {
    if (m_panel) m_panel->hide();
    return;
  }
  QWidget *host = window();
  // The panel is placed in its window's coordinates, so a field that has moved to another window
  // needs a new panel there.
  if (!m_panel || m_panel->parentWidget() != host) {
    if (m_panel) m_panel->deleteLater();
    m_panel = new FleetSearchResultsPanel(host);
  }
  m_panel->setResults(m_results, m_onSelect);
  // Hangs from the field's top-leading corner, 36 down, over whatever lies below.
  const QPoint origin = mapTo(host, QPoint(0, 36));
  // The widget is larger than the card by the shadow's room, so it is shifted back by that much.
  // For a field at (100, 20) the origin is (100, 56) and the widget goes to (92, 54), which lines
  // the card up with the field.
  m_panel->move(origin - QPoint(kPanelRoom.left(), kPanelRoom.top()));
  m_panel->show();
  // Without this, siblings higher in the window's stacking order would cover the panel.
  m_panel->raise();
}

// Called on each showing, because a field can be built before it is placed in its window. The
// window is remembered, so showing the field there again adds no second shortcut.
void FleetControlSearchField::installShortcut() {
  QWidget *host = window();
  if (!host || host == m_shortcutWindow) return;
  if (m_shortcutWindow) m_shortcutWindow->removeEventFilter(this);
  m_shortcutWindow = host;
  // A dialog or another window taking over closes the results until the field is used again.
  host->installEventFilter(this);
  auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), host);
  shortcut->setContext(Qt::WindowShortcut);
  QPointer<QLineEdit> edit(m_edit);
  connect(shortcut, &QShortcut::activated, this, [edit] {
    if (edit) {
      edit->setFocus(Qt::ShortcutFocusReason);
      // The old text is selected, so typing replaces it with a new search.
      edit->selectAll();
    }
  });
  // The shortcut is a child of the window and would otherwise outlive the field.
  connect(this, &QObject::destroyed, shortcut, &QObject::deleteLater);
}

void FleetControlSearchField::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  installShortcut();
  // A page that comes into view does not open the results of the text it shares.
  if (!m_edit->hasFocus()) m_dismissed = true;
  updatePanel();
}

void FleetControlSearchField::focusInEvent(QFocusEvent *event) {
  m_edit->setFocus(event->reason());
}

void FleetControlSearchField::mousePressEvent(QMouseEvent *event) {
  m_edit->setFocus(Qt::MouseFocusReason);
  event->accept();
}

void FleetControlSearchField::hideEvent(QHideEvent *event) {
  QWidget::hideEvent(event);
  // The panel is not a child of this field, so it does not vanish along with it.
  if (m_panel) m_panel->hide();
}

void FleetControlSearchField::moveEvent(QMoveEvent *event) {
  QWidget::moveEvent(event);
  // The panel does not follow the field by itself; an open one is placed anew.
  if (isResultsPanelVisible()) updatePanel();
}

void FleetControlSearchField::dismissPanel() {
  m_dismissed = true;
  if (m_panel) m_panel->hide();
}

// Serves two watched objects: the window, whose deactivation closes the results, and the line
// edit, whose keys and focus changes are seen here before the edit handles them.
bool FleetControlSearchField::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_shortcutWindow && event->type() == QEvent::WindowDeactivate) {
    dismissPanel();
    return QWidget::eventFilter(watched, event);
  }
  // Focus returning to a field that still holds a text brings its results back.
  if (watched == m_edit && event->type() == QEvent::FocusIn && m_dismissed) {
    m_dismissed = false;
    updatePanel();
  }
  if (watched == m_edit && event->type() == QEvent::KeyPress) {
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // Takes the first of the stored hits, not a row of the panel, so this does not depend on the
      // panel being open.
      if (!m_results.isEmpty() && m_onSelect) m_onSelect(m_results.first());
      // Consumed with or without a hit, so that Return does not travel on to the widgets around
      // the field.
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      // Clearing also empties the shared text and hides the panel, by way of textChanged().
      m_edit->clear();
      m_edit->clearFocus();
      return true;
    }
  }
  // The frame's colour depends on the focus of the line edit, and a focus change there does not
  // repaint the frame by itself.
  if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
    update();
  return QWidget::eventFilter(watched, event);
}

void FleetControlSearchField::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPainterPath shape =
      DesignPaint::roundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8);
  painter.fillPath(shape, AppTheme::Colors::fieldBackground().color());
  DesignPaint::strokeCentered(painter, shape,
                              m_edit->hasFocus() ? AppTheme::Colors::accent().color()
                                                 : AppTheme::Colors::fieldBorder().color(),
                              1);
}
