/*
 * Shows the dashboard's open items as an urgent group and a review group, or a loading, failure or
 * "nothing to do" state. setItems stores new data and calls rebuild, which replaces the whole body
 * widget; addGroup then fills it with rows from urgentRow and reviewRow. Which review rows are
 * unfolded and which groups show everything is kept in the DashboardActionCenter itself, so it
 * outlives the replaced widgets. Folding and "show more" clicks change that state and rebuild too,
 * which destroys the clicked widget, so they are deferred until its event handler has returned.
 */
#include "dovid/dashboard/actioncenter.h"

#include "designkit/borderrule.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/console.h"
#include "designkit/designtext.h"
#include "designkit/knowncount.h"
#include "designkit/status.h"
#include "dovid/dashboard/dashboardtheme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

using namespace DashboardTheme;

// The colour depends on level and status, while the grouping in rebuild looks at the level alone.
// An overdue item that is not actNow therefore stands in the review group with a red dot.
ThemeColor accentColor(const DashboardActionItem &item) {
  const bool red = item.level == DashboardActionLevel::actNow ||
                   item.status == TelmokarStatus::critical ||
                   item.status == TelmokarStatus::overdue;
  return red ? AppTheme::Colors::systemRed() : AppTheme::Colors::orange();
}

// An 8 pt dot in a 12 × 18 frame; decoration only.
class StatusDot : public QWidget {
public:
  explicit StatusDot(ThemeColor color, QWidget *parent = nullptr)
      : QWidget(parent), m_color(std::move(color)) {
    setFixedSize(12, 18);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color.color());
    // The offsets centre the dot: (12 - 8) / 2 = 2 across and (18 - 8) / 2 = 5 down.
    painter.drawEllipse(QRectF(2, 5, 8, 8));
  }

private:
  ThemeColor m_color;
};

QWidget *vehicleLine(const DashboardActionItem &item) {
  auto *row = new QWidget;
  auto *layout = rowLayout(row, 0);
  // The name gives way first and ends in "…"; the plate keeps its full width.
  auto *name = new DesignText(item.vehicleName, textFont(13), AppTheme::Colors::textPrimary());
  // An explicit minimum replaces the one derived from the text, which lets the layout squeeze the
  // name down to 20.
  name->setMinimumWidth(20);
  name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  layout->addWidget(name);
  // Without a plate the separator is left out too.
  if (!item.licensePlate.isEmpty())
    layout->addWidget(label(QStringLiteral(" · ") + item.licensePlate, textFont(13),
                            AppTheme::Colors::textPrimary()));
  layout->addStretch(1);
  return row;
}

QWidget *titleBlock(const DashboardActionItem &item) {
  auto *block = new QWidget;
  auto *column = columnLayout(block, 2);
  column->addWidget(
      label(item.title, textFont(14, QFont::DemiBold), AppTheme::Colors::textPrimary()));
  column->addWidget(vehicleLine(item));
  return block;
}

// The summary line of a review row: the whole area takes a click.
class ClickArea : public QWidget {
public:
  ClickArea(std::function<void()> onClick, QWidget *parent = nullptr)
      : QWidget(parent), m_onClick(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
  }

protected:
  // Space and Return act like a click, with the same delay as the mouse; other keys go on to the
  // base class.
  void keyPressEvent(QKeyEvent *event) override {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return)
      QTimer::singleShot(0, this, m_onClick);
    else
      QWidget::keyPressEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent *event) override {
    // A release outside the area cancels the click. With `this` as context, the timer drops the
    // call if the area is destroyed first.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
      QTimer::singleShot(0, this, m_onClick); // the row is rebuilt by the click
  }

private:
  std::function<void()> m_onClick;
};

// A review row: subtle fill while hovered or unfolded.
class ReviewRow : public QWidget {
public:
  ReviewRow(bool expanded, QWidget *parent = nullptr) : QWidget(parent), m_expanded(expanded) {}

protected:
  void enterEvent(QEnterEvent *) override {
    m_hovering = true;
    update();
  }
  void leaveEvent(QEvent *) override {
    m_hovering = false;
    update();
  }
  void paintEvent(QPaintEvent *) override {
    if (m_hovering || m_expanded)
      QPainter(this).fillRect(rect(), AppTheme::Colors::subtleFill().color());
  }

private:
  // Fixed for the life of the row: folding or unfolding builds a new ReviewRow instead of changing
  // this one.
  bool m_expanded;
  bool m_hovering = false;
};

// A small indeterminate progress bar.
QProgressBar *loadingIndicator() {
  auto *progress = new QProgressBar;
  // A range from 0 to 0 is how Qt is told to show a busy bar without a percentage.
  progress->setRange(0, 0);
  progress->setMaximumWidth(120);
  progress->setTextVisible(false);
  progress->setAccessibleName(QStringLiteral("Wird geladen"));
  return progress;
}

} // namespace

DashboardActionCenter::DashboardActionCenter(ActionHandler onAction, std::function<void()> retry,
                                             QWidget *parent)
    : QWidget(parent), m_onAction(std::move(onAction)), m_retry(std::move(retry)),
      m_layout(new QVBoxLayout(this)) {
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_layout->setSpacing(0);
  // Builds a first body from the initial member values, so the widget has content before setItems
  // is called.
  rebuild();
}

// Takes over a new state and redraws it. Unfolded ids and the "show all" flags are left as they
// are, so an item that comes back with the same id appears unfolded again.
void DashboardActionCenter::setItems(QList<DashboardActionItem> items, bool isLoading,
                                     QStringList errorMessages, bool isCompact, bool countKnown) {
  // Unchanged input leaves the widgets alone, since a rebuild would replace them and lose hover
  // and keyboard focus. The comparison has to come before the moves below.
  if (m_body && items == m_items && isLoading == m_isLoading && errorMessages == m_errorMessages &&
      isCompact == m_isCompact && countKnown == m_countKnown)
    return;
  m_items = std::move(items);
  m_isLoading = isLoading;
  m_errorMessages = std::move(errorMessages);
  m_isCompact = isCompact;
  m_countKnown = countKnown;
  rebuild();
}

void DashboardActionCenter::rebuild() {
  // The old body may contain the widget whose handler is still running, so it is hidden at once
  // but deleted later, from the event loop.
  if (m_body) {
    m_layout->removeWidget(m_body);
    m_body->hide();
    m_body->deleteLater();
  }
  m_body = new QWidget(this);
  auto *column = columnLayout(m_body, 0);
  m_layout->addWidget(m_body);

  QWidget *meta = m_items.isEmpty()
                      ? nullptr
                      : consoleHeadMeta(countText(knownCount(m_countKnown, m_items.size())) +
                                        QStringLiteral(" offen"));
  column->addWidget(new ConsoleCardHead(QStringLiteral("ACTION CENTER"), meta));

  // Without items, loading comes before errors: while a load runs, just the progress bar is shown,
  // even if messages exist. "Nichts zu tun" needs both an ended load and no errors.
  if (m_items.isEmpty()) {
    auto *state = new QWidget;
    auto *stack = new QVBoxLayout(state);
    if (m_isLoading) {
      state->setMinimumHeight(120);
      stack->addWidget(loadingIndicator(), 0, Qt::AlignCenter);
    } else if (m_errorMessages.isEmpty()) {
      state->setMinimumHeight(160);
      stack->setContentsMargins(16, 0, 16, 0);
      stack->setSpacing(8);
      stack->addStretch(1);
      stack->addWidget(symbol(QStringLiteral("checkmark.circle"), AppTheme::Colors::green(), 22), 0,
                       Qt::AlignHCenter);
      stack->addWidget(label(QStringLiteral("Nichts zu tun"), textFont(15, QFont::DemiBold),
                             AppTheme::Colors::textPrimary()),
                       0, Qt::AlignHCenter);
      QLabel *hint = label(QStringLiteral("Keine fälligen Termine und keine offenen Schäden."),
                           textFont(12), mutedText());
      hint->setAlignment(Qt::AlignCenter);
      hint->setWordWrap(true);
      stack->addWidget(hint);
      stack->addStretch(1);
    } else {
      stack->setContentsMargins(0, 0, 0, 0);
      stack->addWidget(failures());
    }
    column->addWidget(state);
    return;
  }

  // With items present the order is reversed: errors come first, and the progress bar appears only
  // if there are none and the count is still unknown.
  if (!m_errorMessages.isEmpty()) {
    column->addWidget(failures());
    column->addWidget(borderRule());
  } else if (!m_countKnown && m_isLoading) {
    // More items may come with the list still loading.
    auto *loading = new QWidget;
    columnLayout(loading, 0, {16, 12, 16, 4})->addWidget(loadingIndicator(), 0, Qt::AlignLeft);
    column->addWidget(loading);
  }
  // Splits by level and keeps the incoming order within each group; every level other than actNow
  // counts as review.
  QList<DashboardActionItem> urgent, review;
  for (const DashboardActionItem &item : std::as_const(m_items))
    (item.level == DashboardActionLevel::actNow ? urgent : review).append(item);
  if (!urgent.isEmpty()) addGroup(true, urgent, false);
  if (!review.isEmpty()) addGroup(false, review, !urgent.isEmpty());
}

// Builds one line per message and a single retry action beneath them. rebuild uses it both in
// place of the list and above it.
QWidget *DashboardActionCenter::failures() {
  auto *block = new QWidget;
  block->setObjectName(QStringLiteral("actionFailures"));
  auto *stack = columnLayout(block, 4, {16, 16, 16, 12});
  for (const QString &message : std::as_const(m_errorMessages)) {
    auto *line = new QWidget;
    auto *row = rowLayout(line, 6);
    row->addWidget(
        symbol(QStringLiteral("exclamationmark.triangle"), AppTheme::Colors::orange(), 12), 0,
        Qt::AlignTop);
    QLabel *text = label(message, textFont(12), AppTheme::Colors::orange());
    text->setWordWrap(true);
    row->addWidget(text, 1);
    stack->addWidget(line);
  }
  QPointer<DashboardActionCenter> self(this);
  auto *again = new TelmokarTextAction(QStringLiteral("Erneut versuchen"), false,
                                       TelmokarTextAction::Tone::accent, std::nullopt, [self] {
                                         // The button may outlive the action center or have no
                                         // retry callback; in both cases the click does nothing.
                                         if (self && self->m_retry) self->m_retry();
                                       });
  // The button's title does not say what is retried, so a screen reader gets the section's name as
  // well.
  again->setAccessibleDescription(QStringLiteral("Action Center"));
  stack->addWidget(again, 0, Qt::AlignLeft);
  return block;
}

// Appends one group to the current body: heading, rows and, if needed, the toggle for the rest.
// `afterUrgent` tells the review group that an urgent one stands above it.
void DashboardActionCenter::addGroup(bool urgent, const QList<DashboardActionItem> &items,
                                     bool afterUrgent) {
  // The cast relies on rebuild having given m_body a vertical box layout before it calls this.
  auto *column = static_cast<QVBoxLayout *>(m_body->layout());
  if (afterUrgent) column->addWidget(borderRule());

  auto *head = new QWidget;
  // The top margin is 12 for a review group below an urgent one, where a rule already separates
  // them, and 16 otherwise.
  auto *headRow = rowLayout(head, 7, {16, urgent || !afterUrgent ? 16 : 12, 16, 8});
  auto *dot = new StatusDot(
      telmokarStatusColor(urgent ? TelmokarStatus::overdue : TelmokarStatus::warning));
  dot->setFixedSize(6, 18);
  headRow->addWidget(dot);
  QFont groupFont = textFont(11, QFont::DemiBold);
  groupFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
  headRow->addWidget(label(urgent ? QStringLiteral("JETZT HANDELN") : QStringLiteral("PRÜFEN"),
                           groupFont, sectionLabel()));
  headRow->addStretch(1);
  column->addWidget(head);

  // Six review items in the wide layout show four rows and "2 weitere anzeigen"; in the compact
  // layout they show two rows and "4 weitere anzeigen".
  const qsizetype limit = m_isCompact ? 2 : (urgent ? 3 : 4);
  const bool showsAll = urgent ? m_showsAllUrgent : m_showsAllReview;
  const qsizetype shown = showsAll ? items.size() : std::min(items.size(), limit);
  for (qsizetype i = 0; i < shown; ++i) {
    // 40 is where the titles start inside a row: margin 16, dot 12 and gap 12.
    if (i > 0) column->addWidget(borderRule(40, 16));
    column->addWidget(urgent ? urgentRow(items[i]) : reviewRow(items[i]));
  }
  // A group that fits its limit gets no toggle, whatever its flag says.
  if (items.size() <= limit) return;
  const QString text =
      showsAll ? QStringLiteral("Weniger anzeigen")
               : QString::number(items.size() - limit) + QStringLiteral(" weitere anzeigen");
  QPointer<DashboardActionCenter> self(this);
  auto *toggle = new TelmokarTextAction(
      text, false, TelmokarTextAction::Tone::accent, std::nullopt, [self, urgent] {
        if (!self) return;
        // Each group has its own flag, so opening one leaves the other as it is.
        bool &flag = urgent ? self->m_showsAllUrgent : self->m_showsAllReview;
        flag = !flag;
        // rebuild discards the toggle that is being clicked, so it waits until the click has been
        // handled.
        QTimer::singleShot(0, self, [self] {
          if (self) self->rebuild();
        });
      });
  toggle->setFont(textFont(12));
  auto *holder = new QWidget;
  auto *row = new QHBoxLayout(holder);
  row->setContentsMargins(16, 0, 16, 8);
  row->addWidget(toggle);
  row->addStretch(1);
  column->addWidget(holder);
}

// The handler keeps its own copy of the item, because the reference points into a list local to
// rebuild that is gone by the time of the click.
QWidget *DashboardActionCenter::itemAction(const DashboardActionItem &item) {
  QPointer<DashboardActionCenter> self(this);
  auto *action = new TelmokarTextAction(item.actionTitle, true, TelmokarTextAction::Tone::accent,
                                        std::nullopt, [self, item] {
                                          if (self && self->m_onAction) self->m_onAction(item);
                                        });
  // Several rows can carry the same action title, so the accessible name adds the item's title and
  // vehicle.
  action->setAccessibleName(item.actionTitle + QStringLiteral(": ") + item.title +
                            QStringLiteral(", ") + item.vehicleName);
  return action;
}

// Urgent rows do not fold: detail and action are visible from the start.
QWidget *DashboardActionCenter::urgentRow(const DashboardActionItem &item) {
  auto *row = new QWidget;
  row->setAccessibleName(item.title);
  auto *outer = rowLayout(row, 12, {16, 10, 16, 10});
  const ThemeColor accent = accentColor(item);
  outer->addWidget(new StatusDot(accent), 0, Qt::AlignTop);
  auto *column = new QVBoxLayout;
  column->setSpacing(8);
  auto *top = new QHBoxLayout;
  top->setSpacing(6);
  // The stretch gives spare width to the title, while the meta text stays at the right edge.
  top->addWidget(titleBlock(item), 1);
  top->addWidget(label(item.meta, textFont(12, QFont::Medium), accent), 0, Qt::AlignTop);
  column->addLayout(top);
  QLabel *detail = label(item.detail, textFont(12), mutedText());
  detail->setWordWrap(true);
  column->addWidget(detail);
  column->addWidget(itemAction(item), 0, Qt::AlignLeft);
  outer->addLayout(column, 1);
  return row;
}

// Builds a folded or unfolded row, depending on whether the item's id is in m_expandedIDs. Ids
// must be unique among the items, or rows sharing one would unfold together.
QWidget *DashboardActionCenter::reviewRow(const DashboardActionItem &item) {
  const bool expanded = m_expandedIDs.contains(item.id);
  auto *row = new ReviewRow(expanded);
  auto *column = columnLayout(row, 8, {16, 10, 16, 10});

  QPointer<DashboardActionCenter> self(this);
  const QString id = item.id;
  auto *summary = new ClickArea([self, id] {
    if (!self) return;
    // remove answers whether the id was there. The first click finds nothing and inserts it, which
    // unfolds the row; the second removes it and folds the row again.
    if (!self->m_expandedIDs.remove(id)) self->m_expandedIDs.insert(id);
    // Can run directly because ClickArea has already deferred the call past its own event handler.
    self->rebuild();
  });
  summary->setAccessibleName(item.title + QStringLiteral(", ") + item.vehicleName);
  auto *line = rowLayout(summary, 12);
  line->addWidget(new StatusDot(accentColor(item)), 0, Qt::AlignTop);
  line->addWidget(titleBlock(item), 1);
  // Created without an owner, since addLayout below places it inside the line and takes it over.
  auto *trailing = rowLayout(nullptr, 6, {0, 2, 0, 0});
  trailing->addWidget(label(item.meta, textFont(12), mutedText()));
  QLabel *chevron = symbol(QStringLiteral("chevron.down"), AppTheme::Colors::textTertiary(), 10);
  // The downward symbol is turned by 180 degrees to point up while the row is unfolded.
  if (expanded) chevron->setPixmap(chevron->pixmap().transformed(QTransform().rotate(180)));
  trailing->addWidget(chevron);
  line->addLayout(trailing);
  line->setAlignment(trailing, Qt::AlignTop);
  column->addWidget(summary);

  if (expanded) {
    // The indent of 24 is the dot's 12 plus the gap of 12, so the details line up with the title
    // above.
    auto *details = columnLayout(nullptr, 8, {24, 0, 0, 0});
    QLabel *detail = label(item.detail, textFont(12), mutedText());
    detail->setWordWrap(true);
    details->addWidget(detail);
    details->addWidget(itemAction(item), 0, Qt::AlignLeft);
    column->addLayout(details);
  }
  return row;
}
