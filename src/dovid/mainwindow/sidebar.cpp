/*
 * Builds the window's left column from a fixed table of groups and sections. The constructor walks
 * that table once and fills the row map, the row order and the caption list together; the setters
 * for selection and marks later find their rows in the map. The click handler only emits
 * rowClicked, and the selection is set separately through setSelectedSection.
 */
#include "dovid/mainwindow/sidebar.h"

#include "designkit/accessibility.h"
#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/pageheader.h"
#include "designkit/symbols.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

QPixmap sidebarSymbol(const QString &symbolName, const QColor &tint, int size) {
  return Symbols::pixmap(symbolName, tint, size);
}

SidebarRow::SidebarRow(AppSection section, QWidget *parent)
    : SidebarItem(title(section), systemImage(section), parent), m_section(section) {}

namespace {

struct Group {
  const char *title;
  QList<AppSection> sections;
};

// The table order is the display order. Damages and due dates must stay in it, because
// setDamageMark and setDueMark use their rows without a null check.
const QList<Group> &groups() {
  static const QList<Group> all{
      {"Übersicht", {AppSection::dashboard, AppSection::liveTrips}},
      {"Fuhrpark",
       {AppSection::vehicles, AppSection::trips, AppSection::damages, AppSection::drivers}},
      {"Fälligkeiten", {AppSection::dueDates}},
      {"Verwaltung",
       {AppSection::workshops, AppSection::exports, AppSection::importExport,
        AppSection::settings}},
  };
  return all;
}

} // namespace

DovidSidebar::DovidSidebar(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DovidSidebar"));
  setFixedWidth(sidebarparts::kWidth);
  setAccessibleName(QStringLiteral("TELMOKAR Dovid"));
  auto *column = columnLayout(this, 0);

  column->addWidget(sidebarparts::productHeader(QStringLiteral("Dovid"), this));
  column->addWidget(sidebarparts::separator(this));

  // The rows are one list of page tabs to assistive technology.
  auto *listBox = new QWidget(this);
  DesignAccessibility::setRole(listBox, QAccessible::PageTabList);
  listBox->setAccessibleName(QStringLiteral("Bereiche"));
  auto *list = columnLayout(listBox, 1, {8, 6, 8, 8});
  for (const Group &group : groups()) {
    // The table holds UTF-8 bytes, so the umlauts need fromUtf8.
    QLabel *caption = sidebarparts::groupCaption(QString::fromUtf8(group.title), listBox);
    m_groupTitles.append(caption->text());
    list->addWidget(caption);
    for (AppSection section : group.sections) {
      auto *row = new SidebarRow(section, listBox);
      connect(row, &QAbstractButton::clicked, this,
              [this, section] { Q_EMIT rowClicked(section); });
      m_rows.insert(section, row);
      // QHash keeps no order, so the display order is stored separately for rowSections().
      m_order.append(section);
      list->addWidget(row);
    }
  }
  list->addStretch();
  column->addWidget(listBox, 1);
}

QList<AppSection> DovidSidebar::rowSections() const {
  return m_order;
}
QStringList DovidSidebar::groupTitles() const {
  return m_groupTitles;
}

// Every row is updated, so the previous selection is cleared; an empty value leaves no row
// selected.
void DovidSidebar::setSelectedSection(std::optional<AppSection> section) {
  for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
    it.value()->setSelected(section && *section == it.key());
}

void DovidSidebar::setDamageMark(bool active, bool loadFailed) {
  SidebarRow *row = m_rows.value(AppSection::damages);
  // A failed load wins over `active`, because the damage state is then unknown.
  if (loadFailed) {
    const QString text = damageStatusFailureText();
    row->setDot(AppTheme::Colors::textTertiary().color(), text);
    row->setToolTip(text);
    return;
  }
  // Clears the failure text that an earlier call may have left.
  row->setToolTip(QString());
  row->setDot(active ? std::optional<QColor>(AppTheme::Colors::orange().color()) : std::nullopt,
              QStringLiteral("Offene Schäden"));
}

QString damageStatusFailureText() {
  return QStringLiteral("Der Schadensstatus konnte nicht geladen werden.");
}

void DovidSidebar::setDueMark(std::optional<QColor> color) {
  m_rows.value(AppSection::dueDates)->setDot(color);
}

void DovidSidebar::paintEvent(QPaintEvent *) {
  sidebarparts::paintBackground(this);
}
