/*
 * Shows reminders as a card: a header with summary and close button, a line of column titles, and
 * a scroll area with grouped rows. The view holds the items and an optional problem text, and
 * rebuild() makes fresh widgets from them at construction and after a change, so rows are not
 * patched in place. A click on a row hands its item to onSelect; the close button and Escape lead
 * to onClose. ReminderListSheet wraps the view in a window-modal dialog. Rows and column titles
 * repeat the same widths and must be changed together.
 */
#include "dovid/mainwindow/reminderlistview.h"

#include "designkit/apptheme.h"
#include "designkit/borderrule.h"
#include "designkit/boxlayouts.h"
#include "designkit/licenseplate.h"
#include "designkit/monospaceddigits.h"
#include "designkit/palettecolor.h"
#include "dovid/mainwindow/sidebar.h"
#include "dovid/reminders/reminderstore.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Both the dot in a group's heading and the dots of its rows take their colour from here, so they
// agree.
QColor groupColor(TelmokarReminderGroup group) {
  switch (group) {
  case TelmokarReminderGroup::urgent:
    return AppTheme::Colors::systemRed().color();
  case TelmokarReminderGroup::dueSoon:
    return AppTheme::Colors::orange().color();
  case TelmokarReminderGroup::info:
    break;
  }
  return AppTheme::Colors::secondary().color();
}

QColor mutedText() {
  return currentAppearance() == Appearance::dark ? QColor(160, 167, 177) : QColor(95, 100, 108);
}

QColor hoverFill() {
  return currentAppearance() == Appearance::dark ? QColor(255, 255, 255, 15) : QColor(0, 0, 0, 10);
}

QFont spaced(double size, double spacing) {
  QFont font = AppTheme::systemFont(size, QFont::DemiBold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
  return font;
}

QLabel *label(const QString &text, const QFont &font, const QColor &color, QWidget *parent) {
  auto *created = new QLabel(text, parent);
  created->setFont(font);
  setPaletteColor(created, QPalette::WindowText, color);
  return created;
}

QFont statusFont() {
  return AppTheme::systemFont(14, QFont::Medium);
}

// The status column is 112 wide as designed, and wider where this desktop's font needs it, so
// that no status text ("Service überfällig") is cut while the row has room to spare.
int statusColumnWidth() {
  // Measures with the font the rows use for the status label; another font here would make the
  // width wrong.
  const QFontMetrics metrics(statusFont());
  int widest = 112;
  for (const auto kind :
       {ReminderEntry::Kind::tuv, ReminderEntry::Kind::service, ReminderEntry::Kind::leasing}) {
    // Three kinds, each overdue and not, give six sample texts from the same function that fills
    // the rows. One pixel is added to each, so a text measuring 130 asks for 131.
    for (const bool overdue : {false, true}) {
      PushReminder reminder;
      reminder.type = ReminderEntry::title(kind);
      reminder.isOverdue = overdue;
      widest = std::max(widest, metrics.horizontalAdvance(reminderStatusText(reminder)) + 1);
    }
  }
  return widest;
}

// The dot and the space before the status text.
constexpr int kStatusIndent = 17;

QWidget *divider(QWidget *parent, int left = 0, int right = 0, double opacity = 1.0) {
  auto *holder = new QWidget(parent);
  holder->setFixedHeight(1);
  auto *row = new QHBoxLayout(holder);
  row->setContentsMargins(left, 0, right, 0);
  QColor color = AppTheme::Colors::border().color();
  color.setAlphaF(color.alphaF() * opacity);
  row->addWidget(filledRule(color, Qt::Horizontal, holder));
  return holder;
}

} // namespace

TelmokarReminderListRow::TelmokarReminderListRow(PushReminder reminder, TelmokarReminderGroup group,
                                                 std::function<void()> action, QWidget *parent)
    : HoverButton(parent), m_reminder(std::move(reminder)), m_group(group) {
  setFixedHeight(42);
  setCursor(Qt::PointingHandCursor);
  setToolTip(reminderVehicleText(m_reminder) + QStringLiteral(" öffnen"));
  setAccessibleName(reminderStatusText(m_reminder) + QStringLiteral(", ") +
                    reminderVehicleText(m_reminder) + QStringLiteral(", ") +
                    reminderDueText(m_reminder));
  connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
    if (action) action();
  });
  // The margins leave room for what paintEvent draws. On the left, 37 is 20 to the dot, 7 for the
  // dot and 10 of gap; on the right, 40 is 20 to the edge, 8 for the chevron and 12 of gap.
  auto *row = rowLayout(this, 12, {20 + kStatusIndent, 0, 20 + 8 + 12, 0});
  auto *status = label(reminderStatusText(m_reminder), statusFont(),
                       AppTheme::Colors::textPrimary().color(), this);
  status->setFixedWidth(statusColumnWidth());
  row->addWidget(status);
  auto *vehicle = label(m_reminder.vehicleName, AppTheme::systemFont(13),
                        AppTheme::Colors::textPrimary().color(), this);
  vehicle->setFixedWidth(150);
  row->addWidget(vehicle);
  QWidget *plate = nullptr;
  if (m_reminder.licensePlate.isEmpty())
    plate = label(QStringLiteral("Ohne Kennzeichen"), AppTheme::systemFont(12), mutedText(), this);
  else
    plate = new TelmokarLicensePlate(m_reminder.licensePlate, TelmokarLicensePlate::Style::compact,
                                     this);
  // Plates may differ in width, so each sits in a box of fixed width with a stretch behind it;
  // this keeps the due column aligned from row to row.
  auto *plateBox = new QWidget(this);
  plateBox->setFixedWidth(108);
  auto *plateRow = new QHBoxLayout(plateBox);
  plateRow->setContentsMargins(0, 0, 0, 0);
  plate->setParent(plateBox);
  plateRow->addWidget(plate);
  plateRow->addStretch();
  row->addWidget(plateBox);
  const QFont dueFont = AppTheme::monospacedDigits(AppTheme::systemFont(12, QFont::Medium));
  auto *due =
      label(reminderDueText(m_reminder), dueFont,
            group == TelmokarReminderGroup::urgent ? AppTheme::Colors::systemRed().color()
                                                   : AppTheme::Colors::textPrimary().color(),
            this);
  due->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(due, 1);
  for (QLabel *text : {status, vehicle, due}) {
    // The labels cover much of the button; with this attribute the mouse events go to the row, so
    // hovering and clicking work over the text too.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    // One line, truncated at the end, as in the rest of the list.
    if (text->maximumWidth() < QWIDGETSIZE_MAX) {
      // Only the status and vehicle labels get here, as their fixed width sets a maximum; the due
      // label has none. The text is cut once, at construction, while the accessible name is built
      // from the reminder and stays whole.
      const QString full = text->text();
      text->setText(text->fontMetrics().elidedText(full, Qt::ElideRight, text->maximumWidth()));
    }
  }
  // The attribute also covers children, so the plate inside the box lets the mouse through as
  // well.
  plateBox->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TelmokarReminderListRow::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (isHovering()) painter.fillRect(rect(), hoverFill());
  painter.setPen(Qt::NoPen);
  painter.setBrush(groupColor(m_group));
  // Centred vertically: in a row 42 high, the 7 wide dot starts at 21 - 3.5 = 17.5.
  painter.drawEllipse(QRectF(20, height() / 2.0 - 3.5, 7, 7));
  QColor chevron = AppTheme::Colors::textTertiary().color();
  // Set after the dot is drawn, so only the chevron is dimmed while the mouse is elsewhere.
  painter.setOpacity(isHovering() ? 1.0 : 0.6);
  // An empty source rectangle makes QPainter take the whole pixmap.
  painter.drawPixmap(QRectF(width() - 20 - 8, height() / 2.0 - 4.5, 8, 9),
                     sidebarSymbol(QStringLiteral("chevron.right"), chevron, 9), QRectF());
}

TelmokarReminderListView::TelmokarReminderListView(
    QList<ReminderListItem> items, std::function<void(const ReminderListItem &)> onSelect,
    std::function<void()> onClose, QWidget *parent)
    : QWidget(parent), m_items(std::move(items)), m_onSelect(std::move(onSelect)),
      m_onClose(std::move(onClose)) {
  setFixedWidth(600);
  auto *column = columnLayout(this, 0);

  auto *header = new QWidget(this);
  auto *headerRow = rowLayout(header, 8, {20, 14, 20, 12});
  auto *titles = new QVBoxLayout;
  titles->setSpacing(2);
  titles->addWidget(label(QStringLiteral("Meldungen"), AppTheme::systemFont(14, QFont::Medium),
                          AppTheme::Colors::textPrimary().color(), header));
  // Stays empty until rebuild() fills it at the end of the constructor.
  m_summary = label(QString(), AppTheme::systemFont(12), mutedText(), header);
  titles->addWidget(m_summary);
  headerRow->addLayout(titles);
  headerRow->addStretch();
  auto *close = new QToolButton(header);
  close->setObjectName(QStringLiteral("closeButton"));
  close->setAutoRaise(true);
  close->setFixedSize(22, 22);
  close->setIcon(
      QIcon(sidebarSymbol(QStringLiteral("xmark"), AppTheme::Colors::secondary().color(), 10)));
  close->setToolTip(QStringLiteral("Schließen"));
  close->setAccessibleName(QStringLiteral("Schließen"));
  close->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 11px; "
                                      "background: rgba(0,0,0,10); }"));
  connect(close, &QToolButton::clicked, this, [this] {
    if (m_onClose) m_onClose();
  });
  auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  // With this context Escape works while the focus is in the view or one of its children. It
  // clicks the close button, so both ways run the same code.
  escape->setContext(Qt::WidgetWithChildrenShortcut);
  connect(escape, &QShortcut::activated, close, &QToolButton::click);
  headerRow->addWidget(close);
  column->addWidget(header);
  column->addWidget(divider(this));

  auto *labels = new QWidget(this);
  labels->setFixedHeight(28);
  labels->setAutoFillBackground(true);
  setPaletteColor(labels, QPalette::Window, AppTheme::Colors::panelBackground().color());
  auto *labelRow = rowLayout(labels, 12, {20, 0, 20, 0});
  // The first title starts at 20 and includes the 17 of indent, while a row's status text starts
  // at 37; both end at the same place, so the columns after them line up. Width 0 marks the column
  // that takes the remaining space.
  const struct {
    const char *text;
    int width;
  } columns[] = {{"Meldung", kStatusIndent + statusColumnWidth()},
                 {"Fahrzeug", 150},
                 {"Kennzeichen", 108},
                 {"Frist", 0}};
  for (const auto &c : columns) {
    auto *text = label(QString::fromUtf8(c.text).toUpper(), spaced(11, 0.6), mutedText(), labels);
    if (c.width > 0) {
      text->setFixedWidth(c.width);
      labelRow->addWidget(text);
    } else {
      text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      labelRow->addWidget(text, 1);
    }
  }
  labelRow->addSpacing(8);
  column->addWidget(labels);
  column->addWidget(divider(this));

  m_scroll = new QScrollArea(this);
  m_scroll->setAccessibleName(QStringLiteral("Meldungen"));
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setWidgetResizable(true);
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  column->addWidget(m_scroll);
  // Must come last, because it writes to m_summary and m_scroll.
  rebuild();
}

void TelmokarReminderListView::setItems(QList<ReminderListItem> items) {
  m_items = std::move(items);
  rebuild();
}

// A problem replaces the summary line while the items stay listed; nullopt brings the summary
// back. An unchanged value returns early and spares the rows a rebuild.
void TelmokarReminderListView::setProblem(std::optional<QString> problem) {
  if (m_problem == problem) return;
  m_problem = std::move(problem);
  rebuild();
}

QString TelmokarReminderListView::summaryText() const {
  return m_summary->text();
}

// The pointers hold only until the next rebuild, which deletes the old list together with its
// rows.
QList<TelmokarReminderListRow *> TelmokarReminderListView::rows() const {
  return m_list ? m_list->findChildren<TelmokarReminderListRow *>()
                : QList<TelmokarReminderListRow *>();
}

int TelmokarReminderListView::scrollAreaHeight() const {
  return m_scroll->height();
}

void TelmokarReminderListView::rebuild() {
  m_summary->setText(m_problem.value_or(reminderListSummary(m_items)));
  const QList<ReminderListSection> sections = reminderListSections(m_items);
  // Built without a parent and filled completely before the scroll area takes ownership of it
  // below.
  m_list = new QWidget;
  m_list->setAutoFillBackground(false);
  auto *column = columnLayout(m_list, 0, {0, 4, 0, 4});
  for (const ReminderListSection &section : sections) {
    auto *heading = new QWidget(m_list);
    heading->setFixedHeight(30);
    heading->setAccessibleName(reminderGroupTitle(section.group));
    auto *headingRow = rowLayout(heading, 10, {20, 0, 20, 0});
    auto *dot = new QLabel(heading);
    // 14 pixels at a ratio of 2 make a dot of 7 by 7 logical units, the size the rows paint, and
    // keep it sharp on dense screens.
    QPixmap dotPixmap(14, 14);
    dotPixmap.setDevicePixelRatio(2);
    dotPixmap.fill(Qt::transparent);
    {
      // The enclosing block ends the painter before the pixmap is handed to the label; a pixmap
      // should not be copied while it is being painted on.
      QPainter painter(&dotPixmap);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(Qt::NoPen);
      painter.setBrush(groupColor(section.group));
      painter.drawEllipse(QRectF(0, 0, 7, 7));
    }
    dot->setPixmap(dotPixmap);
    headingRow->addWidget(dot);
    headingRow->addWidget(
        label(reminderGroupTitle(section.group), spaced(11, 0.6), mutedText(), heading));
    headingRow->addWidget(label(QString::number(section.items.size()), spaced(11, 0.6),
                                AppTheme::Colors::textTertiary().color(), heading));
    headingRow->addStretch();
    column->addWidget(heading);
    bool first = true;
    for (const ReminderListItem &item : section.items) {
      // Placed before each row but the first, so three items get two lines. The left inset of 37
      // is where the status text starts.
      if (!first) column->addWidget(divider(m_list, 37, 20, 0.7));
      first = false;
      // The callback holds its own copy of the item, since the sections are local and end with
      // this method.
      column->addWidget(new TelmokarReminderListRow(
          item.reminder, section.group,
          [this, item] {
            if (m_onSelect) m_onSelect(item);
          },
          m_list));
    }
  }
  column->addStretch();
  m_scroll->setWidget(m_list); // deletes the previous list
  m_scroll->setFixedHeight(reminderListScrollHeight(sections));
}

void TelmokarReminderListView::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  // The inset of half a pixel puts the 1 wide outline on whole pixels inside the widget: at width
  // 600 it runs from 0.5 to 599.5.
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  painter.fillPath(shape, AppTheme::Colors::windowBackground().color());
  painter.setPen(QPen(
      currentAppearance() == Appearance::dark ? QColor(36, 48, 65) : QColor(216, 223, 232), 1));
  painter.drawPath(shape);
}

ReminderListSheet::ReminderListSheet(QList<ReminderListItem> items,
                                     std::function<void(const ReminderListItem &)> onSelect,
                                     std::function<void()> onClose, QWidget *parent)
    : QDialog(parent) {
  setWindowModality(Qt::WindowModal);
  setWindowTitle(QStringLiteral("Meldungen"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // onClose is copied, not moved, because the finished handler below needs it too. The close
  // button calls it through the view, and finishing the dialog calls it again, so it must bear
  // being run twice.
  m_view = new TelmokarReminderListView(std::move(items), std::move(onSelect), onClose, this);
  column->addWidget(m_view);
  // However the sheet goes away, the window's flag follows.
  connect(this, &QDialog::finished, this, [onClose] {
    if (onClose) onClose();
  });
}
