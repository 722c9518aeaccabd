#include "dovid/mainwindow/sidebar.h"

#include "designkit/apptheme.h"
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
    : QAbstractButton(parent), m_section(section) {
  setCursor(Qt::PointingHandCursor);
  setText(title(section));
  setAccessibleName(title(section));
  setFixedHeight(30);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SidebarRow::setSelected(bool selected) {
  if (m_selected == selected) return;
  m_selected = selected;
  update();
}

void SidebarRow::setDot(std::optional<QColor> color, const QString &accessibleText) {
  m_dot = color;
  setAccessibleDescription(color ? accessibleText : QString());
  update();
}

void SidebarRow::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (m_selected) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0, 1, 0, -1), 6, 6);
    painter.fillPath(shape, AppTheme::Colors::accent().color());
  }
  const QColor ink = AppTheme::Colors::whiteOpacity92().color();
  const int iconSize = 16;
  double x = 10;
  const double centreY = height() / 2.0;
  painter.drawPixmap(QRectF(x, centreY - iconSize / 2.0, iconSize, iconSize),
                     sidebarSymbol(systemImage(m_section), ink, iconSize), QRectF());
  x += iconSize + 6;
  if (m_dot) {
    const QRectF dot(x, centreY - 5, 10, 10);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(*m_dot);
    painter.drawEllipse(dot.adjusted(0.5, 0.5, -0.5, -0.5));
    x += 10 + 6;
  } else {
    x += 2;
  }
  painter.setPen(ink);
  painter.setFont(AppTheme::systemFont(13, QFont::Medium));
  painter.drawText(QRectF(x, 0, width() - x - 8, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   text());
}

namespace {

struct Group {
  const char *title;
  QList<AppSection> sections;
};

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
  setFixedWidth(225);
  setAccessibleName(QStringLiteral("TELMOKAR Dovid"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto *header = new QWidget(this);
  auto *headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(14, 13, 14, 12);
  headerRow->setSpacing(12);
  headerRow->addWidget(new TelmokarLogo(46, header));
  auto *names = new QVBoxLayout;
  names->setSpacing(1);
  auto *product = new QLabel(QStringLiteral("TELMOKAR"), header);
  product->setFont(AppTheme::systemFont(16, QFont::Bold));
  product->setStyleSheet(QStringLiteral("color: white;"));
  auto *module = new QLabel(QStringLiteral("Dovid"), header);
  module->setFont(AppTheme::textStyle(TextStyle::caption, QFont::DemiBold));
  QPalette modulePalette = module->palette();
  modulePalette.setColor(QPalette::WindowText, AppTheme::Colors::whiteOpacity58().color());
  module->setPalette(modulePalette);
  names->addStretch();
  names->addWidget(product);
  names->addWidget(module);
  names->addStretch();
  headerRow->addLayout(names);
  headerRow->addStretch();
  column->addWidget(header);

  auto *line = new QWidget(this);
  line->setFixedHeight(1);
  line->setAutoFillBackground(true);
  QPalette linePalette = line->palette();
  linePalette.setColor(QPalette::Window, AppTheme::Colors::whiteOpacity10().color());
  line->setPalette(linePalette);
  column->addWidget(line);

  auto *list = new QVBoxLayout;
  list->setContentsMargins(8, 6, 8, 8);
  list->setSpacing(1);
  for (const Group &group : groups()) {
    // Capitals without regard to the locale.
    const QString heading = QString::fromUtf8(group.title).toUpper();
    m_groupTitles.append(heading);
    auto *label = new QLabel(heading, this);
    QFont font = AppTheme::textStyle(TextStyle::caption2, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, AppTheme::Colors::whiteOpacity48().color());
    label->setPalette(palette);
    label->setContentsMargins(10, 12, 0, 4);
    list->addWidget(label);
    for (AppSection section : group.sections) {
      auto *row = new SidebarRow(section, this);
      connect(row, &QAbstractButton::clicked, this,
              [this, section] { Q_EMIT rowClicked(section); });
      m_rows.insert(section, row);
      m_order.append(section);
      list->addWidget(row);
    }
  }
  list->addStretch();
  column->addLayout(list, 1);
}

QList<AppSection> DovidSidebar::rowSections() const {
  return m_order;
}
QStringList DovidSidebar::groupTitles() const {
  return m_groupTitles;
}

void DovidSidebar::setSelectedSection(std::optional<AppSection> section) {
  for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
    it.value()->setSelected(section && *section == it.key());
}

void DovidSidebar::setDamageMark(bool active, bool loadFailed) {
  SidebarRow *row = m_rows.value(AppSection::damages);
  if (loadFailed) {
    const QString text = damageStatusFailureText();
    row->setDot(AppTheme::Colors::textTertiary().color(), text);
    row->setToolTip(text);
    return;
  }
  row->setToolTip(QString());
  row->setDot(active ? std::optional<QColor>(AppTheme::Colors::orange().color()) : std::nullopt,
              QStringLiteral("Offene Schäden"));
}

QString damageStatusFailureText() {
  return QStringLiteral("Der Schadensstatus konnte nicht geladen werden.");
}

void DovidSidebar::setDueColor(std::optional<QColor> color) {
  m_rows.value(AppSection::dueDates)->setDot(color);
}

void DovidSidebar::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), AppTheme::Colors::navy().color());
}
