/*
 * Builds the parts of a vehicle's page: a photo placeholder, a card with photo and facts, and a
 * bar of section tabs. The card passes a vehicle on to its photo and turns it into facts for the
 * grid, which makes one cell per fact and places the cells itself, without a layout. Column count,
 * height and cell positions in the grid come from one width calculation, so they agree. A tab
 * reports a click through the bar's callback but does not select itself; the selected state
 * changes only when setSelected is called.
 */
#include "dovid/vehicles/vehicledetailpane.h"

#include "designkit/accessibility.h"
#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/console.h"
#include "designkit/designtext.h"
#include "designkit/licenseplate.h"
#include "designkit/symbols.h"
#include "dovid/common/authenticatedvehicleimage.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

// A cell's height is made up of 14 for the caption, a gap of 4 and 18 for the value. factCell uses
// the same gap and value height, so they have to change together.
constexpr int kFactMinimum = 130, kFactMaximum = 180, kFactColumnSpacing = 20, kFactRowSpacing = 12,
              kFactHeight = 14 + 4 + 18;

QFont captionFont() {
  QFont font = AppTheme::systemFont(11, QFont::DemiBold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
  return font;
}

// One fact: the caption in upper case above its value (or the plate view).
QWidget *factCell(const VehicleDetailFact &fact) {
  auto *cell = new QWidget;
  auto *column = columnLayout(cell, 4);
  auto *caption =
      new DesignText(fact.title.toUpper(), captionFont(), AppTheme::Colors::textSecondary());
  column->addWidget(caption);
  QWidget *value = nullptr;
  // An emphasized fact is drawn as a licence plate, and an empty one gets a text instead of an
  // empty plate.
  if (fact.isEmphasized && !fact.value.isEmpty()) {
    value = new TelmokarLicensePlate(fact.value, TelmokarLicensePlate::Style::compact);
  } else if (fact.isEmphasized) {
    value = new DesignText(QStringLiteral("Ohne Kennzeichen"), AppTheme::systemFont(13),
                           AppTheme::Colors::textSecondary());
  } else {
    value = new DesignText(fact.value, AppTheme::systemFont(13), AppTheme::Colors::textPrimary());
  }
  value->setToolTip(fact.value);
  value->setAccessibleName(
      fact.title + QStringLiteral(": ") +
      (fact.value.isEmpty() ? QStringLiteral("Ohne Kennzeichen") : fact.value));
  // Plate and text get the same height, so the cells of a row stay even.
  value->setFixedHeight(18);
  column->addWidget(value, 0, Qt::AlignLeft);
  return cell;
}

} // namespace

// ---- Photo ---------------------------------------------------------------------------

VehiclePhotoFrame::VehiclePhotoFrame(qint64 vehicleID, QSize size, QWidget *parent)
    : QWidget(parent), m_vehicleID(vehicleID), m_size(size) {
  setFixedSize(size);
}

void VehiclePhotoFrame::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), 8, 8);
  painter.fillPath(path, QColor(AppTheme::Colors::subtleFill()));
  const QPixmap symbol = Symbols::pixmap(QStringLiteral("car.side.fill"),
                                         AppTheme::Colors::textTertiary(), 22, devicePixelRatioF());
  // Half the symbol's size of 22 is taken off to centre it.
  painter.drawPixmap(QPointF(width() / 2.0 - 11, height() / 2.0 - 11), symbol);
}

// ---- Facts ---------------------------------------------------------------------------

VehicleFactsGrid::VehicleFactsGrid(QWidget *parent) : QWidget(parent) {
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void VehicleFactsGrid::setFacts(const QList<VehicleDetailFact> &facts) {
  // Equal facts keep their widgets, which avoids rebuilding the cells on each update of the same
  // vehicle.
  if (facts == m_facts && !m_cells.isEmpty()) return;
  m_facts = facts;
  qDeleteAll(m_cells);
  m_cells.clear();
  for (const VehicleDetailFact &fact : facts) {
    QWidget *cell = factCell(fact);
    cell->setParent(this);
    // A child added to a parent that is already visible stays hidden until it is shown.
    cell->show();
    m_cells.append(cell);
  }
  // No layout watches the cells, so they are placed by hand here and on each resize; the new count
  // may also change the height that the parent layout has to give.
  place();
  updateGeometry();
}

int VehicleFactsGrid::columnsFor(int width) const {
  // One gap is added to the width because n columns have only n - 1 gaps. For 440 this is 460 /
  // 150 = 3 columns, which need 430. A very narrow grid still gets one.
  return std::max(1, (width + kFactColumnSpacing) / (kFactMinimum + kFactColumnSpacing));
}

int VehicleFactsGrid::heightForWidth(int width) const {
  const int columns = columnsFor(width);
  // Rounds up: seven facts in three columns take three rows, 3 * 36 + 2 * 12 = 132 high. Without
  // facts the height is 0 and not a negative gap.
  const int rows = (int(m_cells.size()) + columns - 1) / columns;
  return rows == 0 ? 0 : rows * kFactHeight + (rows - 1) * kFactRowSpacing;
}

QSize VehicleFactsGrid::sizeHint() const {
  // This is 780, and the height is worked out for the five columns that columnsFor fits into that
  // width.
  const int width = 4 * kFactMaximum + 3 * kFactColumnSpacing;
  return QSize(width, heightForWidth(width));
}

void VehicleFactsGrid::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  place();
}

void VehicleFactsGrid::place() {
  const int columns = columnsFor(width());
  // The columns share the width up to the maximum: at 400 two columns could have 190 each but get
  // 180, and the rest stays free on the right.
  const int cellWidth =
      std::min(kFactMaximum, (width() - (columns - 1) * kFactColumnSpacing) / std::max(1, columns));
  for (int i = 0; i < m_cells.size(); ++i) {
    // Fills row by row: with three columns, the fact at index 4 lands in the second column of the
    // second row.
    const int column = i % columns, row = i / columns;
    m_cells[i]->setGeometry(column * (cellWidth + kFactColumnSpacing),
                            row * (kFactHeight + kFactRowSpacing), cellWidth, kFactHeight);
  }
}

VehicleFactsCard::VehicleFactsCard(const Vehicle &vehicle, QWidget *parent) : QWidget(parent) {
  auto *content = new QWidget;
  auto *row = rowLayout(content, 16, {16, 12, 16, 12});
  auto *photoHost = new QWidget;
  m_photoHost = new QVBoxLayout(photoHost);
  m_photoHost->setContentsMargins(0, 0, 8, 0);
  row->addWidget(photoHost, 0, Qt::AlignVCenter);
  m_grid = new VehicleFactsGrid;
  row->addWidget(m_grid, 1, Qt::AlignVCenter);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new ConsoleCard(QStringLiteral("FAHRZEUG"), nullptr, content));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Comes last because it puts the photo into m_photoHost and the facts into m_grid, which must
  // both exist.
  setVehicle(vehicle);
}

void VehicleFactsCard::setVehicle(const Vehicle &vehicle) {
  // The photo widget needs a vehicle id to be made, so the first vehicle creates it and later ones
  // only change its id.
  if (!m_photo) {
    m_photo =
        new AuthenticatedVehicleImage(vehicle.id, 64, 48, 8, QStringLiteral("car.side.fill"), 22);
    m_photoHost->addWidget(m_photo);
  } else {
    m_photo->setVehicleID(vehicle.id);
  }
  m_grid->setFacts(vehicleDetailFacts(vehicle));
}

// ---- Tabs ----------------------------------------------------------------------------

VehicleSectionTab::VehicleSectionTab(VehicleRecordSection section, QWidget *parent)
    : HoverButton(parent), m_section(section) {
  setText(vehiclerecordsection::title(section));
  setAccessibleName(vehiclerecordsection::title(section));
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  // A page tab with its selected state, not a check box.
  DesignAccessibility::setRole(this, QAccessible::PageTab);
}

void VehicleSectionTab::setSelected(bool selected) {
  m_selected = selected;
  // Keeps the button's checked state, which assistive technology reads, equal to m_selected, which
  // the painting uses.
  setChecked(selected);
  updateGeometry();
  update();
}

QSize VehicleSectionTab::sizeHint() const {
  // Measured in the medium weight even for an unselected tab, which is painted in the normal one,
  // so selecting a tab does not shift its neighbours. The 20 leaves 10 on each side.
  const QFont font = AppTheme::systemFont(12, QFont::Medium);
  return QSize(QFontMetrics(font).horizontalAdvance(text()) + 20, 26);
}

void VehicleSectionTab::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A selected tab keeps its accent look under the pointer.
  const bool hovered = !m_selected && isHovering();
  QColor fill = Qt::transparent, ink = AppTheme::Colors::textSecondary();
  if (m_selected) {
    ink = AppTheme::Colors::accent();
    fill = ink;
    fill.setAlphaF(0.1);
  } else if (hovered) {
    ink = AppTheme::Colors::textPrimary();
    fill = AppTheme::Colors::subtleFill();
  }
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), 8, 8);
  painter.fillPath(path, fill);
  if (hasFocus()) {
    painter.setPen(QPen(QColor(AppTheme::Colors::accent()), 1.5));
    painter.drawPath(path);
  }
  painter.setFont(AppTheme::systemFont(12, m_selected ? QFont::Medium : QFont::Normal));
  painter.setPen(ink);
  painter.drawText(rect(), Qt::AlignCenter, text());
}

VehicleSectionTabBar::VehicleSectionTabBar(std::function<void(VehicleRecordSection)> onSelect,
                                           QWidget *parent)
    : QWidget(parent) {
  setAccessibleName(QStringLiteral("Fahrzeugbereiche"));
  DesignAccessibility::setRole(this, QAccessible::PageTabList);
  auto *row = rowLayout(this, 2);
  for (VehicleRecordSection section : vehiclerecordsection::allCases()) {
    auto *tab = new VehicleSectionTab(section);
    connect(tab, &QAbstractButton::clicked, this, [tab, onSelect] {
      // A checkable button toggles itself before it sends clicked. This puts the old state back,
      // so a click on the selected tab does not uncheck it and another tab waits for setSelected.
      tab->setChecked(tab->isSelected());
      if (onSelect) onSelect(tab->section());
    });
    m_tabs.append(tab);
    row->addWidget(tab);
  }
  row->addStretch(1);
}

// Does not call onSelect: setChecked sends no clicked signal, so the owner can call this from its
// callback without a loop.
void VehicleSectionTabBar::setSelected(VehicleRecordSection section) {
  for (VehicleSectionTab *tab : m_tabs)
    tab->setSelected(tab->section() == section);
}
