/*
 * Builds the cards and header rows of pages and forms: symbol tiles, titled or tinted content
 * cards, a detail card with a changeable marker, and clickable selection rows. Most cards assemble
 * child widgets in the layout of a shared card surface, while the icon tile and the group header
 * paint themselves. Setters store the new state and then either repaint, pass it to the child
 * concerned or rebuild the marker. Hover state only changes colours, so it never triggers a new
 * layout. Clicks are recognised on release, once the base class has handled the event.
 */
#include "designkit/cards.h"

#include "designkit/accessibility.h"
#include "designkit/painting.h"
#include "designkit/status.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

using DesignPaint::withOpacity;

namespace {

QFont caption() {
  return AppTheme::textStyle(TextStyle::caption);
}

// The label is created without a parent; the layout it is added to hands it to the card, which
// then owns it. Callers must therefore place every label they create here.
DesignText *text(const QString &value, const QFont &font, ThemeColor color, int lines = 1) {
  auto *label = new DesignText(value, font, std::move(color));
  label->setLineLimit(lines);
  return label;
}

// A symbol drawn at a font size in a colour that may follow a hover flag.
class SymbolView : public QWidget {
public:
  // The colour is a function called at each paint, not a stored value, so an update() is enough to
  // show a new hover colour. The side is rounded up so that a fractional symbol size is not cut
  // off at the edge.
  SymbolView(const QString &name, double pointSize, std::function<QColor()> color)
      : m_name(name), m_size(DesignPaint::symbolSize(pointSize)), m_color(std::move(color)) {
    const int side = static_cast<int>(std::ceil(m_size));
    setFixedSize(side, side);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    DesignPaint::drawSymbol(painter, rect(), m_name, m_color(), m_size);
  }

private:
  QString m_name;
  double m_size;
  std::function<QColor()> m_color;
};

// Qt sends the release to the widget that received the press, even if the pointer has left it
// since. Testing the position lets the user cancel a click by dragging off before letting go;
// other buttons than the left never count.
bool releasedInside(QWidget *widget, QMouseEvent *event) {
  return event->button() == Qt::LeftButton && widget->rect().contains(event->position().toPoint());
}

} // namespace

TelmokarCardIcon::TelmokarCardIcon(const QString &systemImage, ThemeColor color, bool isHovering,
                                   double size, QWidget *parent)
    : QWidget(parent), m_systemImage(systemImage), m_color(std::move(color)),
      m_hovering(isHovering), m_size(size) {
  setTileSize(size);
}

void TelmokarCardIcon::setColor(ThemeColor color) {
  m_color = std::move(color);
  update();
}

void TelmokarCardIcon::setHovering(bool isHovering) {
  m_hovering = isHovering;
  update();
}

void TelmokarCardIcon::setTileSize(double size) {
  m_size = size;
  // The widget needs whole pixels while m_size keeps the exact value: 36.4 gives a side of 36,
  // 36.5 gives 37.
  const int side = static_cast<int>(std::round(size));
  setFixedSize(side, side);
}

void TelmokarCardIcon::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor color = m_color.color();
  // The half-pixel inset keeps the 1-pixel outline inside the widget. For a 46 tile the path runs
  // from 0.5 to 45.5, so a stroke centred on it covers 0 to 46.
  const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const QPainterPath shape = DesignPaint::roundedRect(area, 13);
  painter.fillPath(shape, withOpacity(color, m_hovering ? TelmokarCardDesign::hoverIconFillOpacity
                                                        : TelmokarCardDesign::iconFillOpacity));
  // The clip confines the symbol to the rounded tile. It has to be lifted before the outline is
  // drawn, because it runs along the middle of that stroke and would cut off its outer half.
  painter.setClipPath(shape);
  DesignPaint::drawSymbol(painter, rect(), m_systemImage, color, DesignPaint::symbolSize(18));
  painter.setClipping(false);
  DesignPaint::strokeCentered(painter, shape, withOpacity(color, m_hovering ? 0.2 : 0.09), 1);
}

// The header row gives all spare width to the title, as the icon has a fixed size of 36. The
// content may be null, which leaves a card with only its header; otherwise the layout makes it a
// child of the card.
TelmokarEditorCard::TelmokarEditorCard(const QString &title, const QString &systemImage,
                                       QWidget *content, QWidget *parent)
    : TelmokarCardSurface(TelmokarCardDesign::accent(), false, false,
                          TelmokarCardDesign::cornerRadius, TelmokarCardDesign::padding, false,
                          TelmokarCardVariant::tinted, parent) {
  contentLayout()->setSpacing(14);
  auto *header = new QHBoxLayout;
  header->setSpacing(10);
  header->addWidget(new TelmokarCardIcon(systemImage, TelmokarCardDesign::accent(), false, 36));
  header->addWidget(text(title, AppTheme::Typography::headline(), TelmokarCardDesign::accent()), 1);
  contentLayout()->addLayout(header);
  if (content) contentLayout()->addWidget(content);
  // A card under the warning triangle is a form's hint: heard when it appears.
  if (DesignAccessibility::isWarningSymbol(systemImage)) DesignAccessibility::markAlert(this);
}

TelmokarInfoCard::TelmokarInfoCard(ThemeColor accentColor, const QString &systemImage,
                                   QWidget *content, QWidget *parent)
    : TelmokarCardSurface(accentColor, false, false, TelmokarCardDesign::cornerRadius,
                          TelmokarCardDesign::padding, false, TelmokarCardVariant::tinted, parent) {
  contentLayout()->setSpacing(16);
  // The icon has a fixed size, so without the alignment it would sit centred in the wider column.
  contentLayout()->addWidget(new TelmokarCardIcon(systemImage, accentColor, false, 46), 0,
                             Qt::AlignLeft);
  if (content) contentLayout()->addWidget(content);
}

// The look is moved into m_look, so the body reads m_look and not the parameter. The marker is
// built last, since it needs both the slot and the stored look.
TelmokarDetailCard::TelmokarDetailCard(const QString &title, const QString &value,
                                       const QString &subtitle, const QString &systemImage,
                                       TelmokarDetailCardLook look, QWidget *parent)
    : TelmokarCardSurface(AppTheme::Colors::blue(), false, false, TelmokarCardDesign::cornerRadius,
                          TelmokarCardDesign::padding, false, TelmokarCardVariant::tinted, parent),
      m_look(std::move(look)) {
  contentLayout()->setSpacing(18);
  auto *top = new QHBoxLayout;
  top->setSpacing(8);
  m_icon = new TelmokarCardIcon(systemImage, m_look.iconColor, false, 46);
  top->addWidget(m_icon);
  top->addStretch(1);
  // The slot stays in the layout for the card's whole life, even when empty. Markers can thus be
  // exchanged inside it without disturbing the rest of the top row.
  m_markerSlot = new QWidget;
  auto *slotLayout = new QHBoxLayout(m_markerSlot);
  slotLayout->setContentsMargins(0, 0, 0, 0);
  top->addWidget(m_markerSlot);
  contentLayout()->addLayout(top);

  auto *texts = new QVBoxLayout;
  texts->setSpacing(7);
  texts->addWidget(text(title, caption(), AppTheme::Colors::secondary()));
  m_value = text(value, m_look.valueFont, AppTheme::Colors::textPrimary(),
                 m_look.valueLineLimit.value_or(0));
  m_value->setMinimumScaleFactor(0.8);
  texts->addWidget(m_value);
  texts->addWidget(text(subtitle, caption(), AppTheme::Colors::secondary(), 2));
  contentLayout()->addLayout(texts);
  // Takes up the extra height when the card is taller than its content, so icon and texts stay at
  // the top.
  contentLayout()->addStretch(1);
  setMinHeight(m_look.minHeight);
  rebuildMarker();
}

// Packs the separate values into a look and delegates, so both ways of construction share one
// body. The order in the braces must match the order of the fields in TelmokarDetailCardLook.
TelmokarDetailCard::TelmokarDetailCard(const QString &title, const QString &value,
                                       const QString &subtitle, const QString &systemImage,
                                       ThemeColor iconColor, std::optional<ThemeColor> statusColor,
                                       std::optional<QString> badgeText, double minHeight,
                                       const QFont &valueFont, std::optional<int> valueLineLimit,
                                       QWidget *parent)
    : TelmokarDetailCard(title, value, subtitle, systemImage,
                         TelmokarDetailCardLook{std::move(iconColor), std::move(statusColor),
                                                std::move(badgeText), minHeight, valueFont,
                                                valueLineLimit},
                         parent) {}

// The marker is rebuilt too, because a badge takes the icon colour when there is no status colour.
// The colour is copied into the look first, as the next call moves it away.
void TelmokarDetailCard::setIconColor(ThemeColor color) {
  m_look.iconColor = color;
  m_icon->setColor(std::move(color));
  rebuildMarker();
}

void TelmokarDetailCard::setStatusColor(std::optional<ThemeColor> color) {
  m_look.statusColor = std::move(color);
  rebuildMarker();
}

void TelmokarDetailCard::setBadgeText(std::optional<QString> text) {
  m_look.badgeText = std::move(text);
  rebuildMarker();
}

// The given height is for the content only; the padding above and below is added here. If the
// padding were 16, a minHeight of 120 would make the card at least 152 high.
void TelmokarDetailCard::setMinHeight(double minHeight) {
  m_look.minHeight = minHeight;
  setMinimumHeight(static_cast<int>(std::ceil(minHeight + 2 * TelmokarCardDesign::padding)));
}

void TelmokarDetailCard::setValueFont(const QFont &font) {
  m_look.valueFont = font;
  m_value->setFont(font);
}

// An absent limit is handed to the label as 0, the same mapping the constructor uses.
void TelmokarDetailCard::setValueLineLimit(std::optional<int> lines) {
  m_look.valueLineLimit = lines;
  m_value->setLineLimit(lines.value_or(0));
}

// A badge wins over a dot, and an empty badge text counts as none: "" with a status colour gives a
// dot, "" without one gives no marker.
TelmokarDetailCard::Marker TelmokarDetailCard::marker() const {
  if (m_look.badgeText && !m_look.badgeText->isEmpty()) return Marker::badge;
  return m_look.statusColor ? Marker::dot : Marker::none;
}

// The fallback from status to icon colour is repeated in rebuildMarker(); change both together, or
// the reported colour will differ from the painted one.
QColor TelmokarDetailCard::badgeColor() const {
  return (m_look.statusColor ? *m_look.statusColor : m_look.iconColor).color();
}

void TelmokarDetailCard::rebuildMarker() {
  QLayout *slotLayout = m_markerSlot->layout();
  // takeAt() passes the item to the caller and returns null once the layout is empty, which ends
  // the loop. A layout item does not own its widget, so both are deleted, the widget first because
  // it is reached through the item.
  while (QLayoutItem *item = slotLayout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const ThemeColor badge = m_look.statusColor ? *m_look.statusColor : m_look.iconColor;
  // Each case may dereference its optional without a test, because marker() returns badge or dot
  // only when that value is present.
  switch (marker()) {
  case Marker::badge:
    slotLayout->addWidget(new CapsuleText(*m_look.badgeText,
                                          AppTheme::textStyle(TextStyle::caption2, QFont::DemiBold),
                                          badge, 0.085, 9, 5));
    break;
  case Marker::dot:
    slotLayout->addWidget(new DotView(*m_look.statusColor, 8));
    break;
  case Marker::none:
    break;
  }
}

// The surface itself gets a fixed blue; accentColor tints only the icon and the chevron.
// statusColor colours the detail line and, on cards without a chevron, also the dot that takes its
// place.
TelmokarVehicleSelectionCard::TelmokarVehicleSelectionCard(
    const QString &vehicleName, const QString &licensePlate, const QString &detailText,
    const QString &systemImage, ThemeColor accentColor, ThemeColor statusColor, bool isSelected,
    bool showsChevron, QWidget *parent)
    : TelmokarCardSurface(AppTheme::Colors::blue(), false, isSelected, 14, 12, true,
                          TelmokarCardVariant::tinted, parent),
      m_accent(accentColor) {
  setCursor(Qt::PointingHandCursor);
  auto *row = new QHBoxLayout;
  row->setSpacing(12);
  m_icon = new TelmokarCardIcon(systemImage, accentColor, false, 48);
  row->addWidget(m_icon);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(4);
  texts->addWidget(
      text(vehicleName, AppTheme::ActionCenter::titleFont(), AppTheme::Colors::textPrimary()));
  // Only this branch creates a plate, and showsPlate() tells the two cases apart by that pointer.
  // The other branch keeps a text line there, so the card has three lines either way.
  if (!licensePlate.isEmpty()) {
    m_plate = new TelmokarLicensePlate(licensePlate, TelmokarLicensePlate::Style::compact);
    texts->addWidget(m_plate, 0, Qt::AlignLeft);
  } else {
    texts->addWidget(text(QStringLiteral("Ohne Kennzeichen"),
                          AppTheme::textStyle(TextStyle::subheadline, QFont::Medium),
                          AppTheme::Colors::systemBlue()));
  }
  texts->addWidget(text(detailText, caption(), statusColor));
  row->addLayout(texts, 1);
  row->addSpacing(8);
  if (showsChevron) {
    // The colour is asked from the card at each paint, so the hover handler below only has to
    // request a repaint. The view becomes a child of the card and does not outlive the captured
    // pointer.
    m_chevron =
        new SymbolView(QStringLiteral("chevron.right"), 11, [this] { return chevronColor(); });
    row->addWidget(m_chevron);
  } else {
    row->addWidget(new DotView(statusColor, 8, 0.25));
  }
  contentLayout()->addLayout(row);
  // The three lines need a little more than 48: keep the row 72 high and centre them in it.
  QMargins margins = contentLayout()->contentsMargins();
  // Whatever the surface adds to the margins beyond the padding of 12 on each side. It must be
  // computed before the margins are changed. With margins of 13 and 13, room is 2, the new margins
  // are 9 and 9, and the height is 74, which leaves 56 for the lines, the same as 72 minus 8 and 8
  // when nothing is added.
  const int room = margins.top() + margins.bottom() - 24;
  margins.setTop(margins.top() - 12 + 8);
  margins.setBottom(margins.bottom() - 12 + 8);
  contentLayout()->setContentsMargins(margins);
  setFixedHeight(72 + room);
  // The icon keeps its own hover flag and has to be told, while the chevron reads the card's state
  // when painting. The chevron is tested because cards with a dot have none.
  connect(this, &CardContainer::hoverChanged, this, [this](bool hovering) {
    m_icon->setHovering(hovering);
    if (m_chevron) m_chevron->update();
  });
}

bool TelmokarVehicleSelectionCard::showsPlate() const {
  return m_plate != nullptr;
}

QColor TelmokarVehicleSelectionCard::chevronColor() const {
  return withOpacity(m_accent.color(), isHovering() ? 0.85 : 0.42);
}

void TelmokarVehicleSelectionCard::mouseReleaseEvent(QMouseEvent *event) {
  TelmokarCardSurface::mouseReleaseEvent(event);
  if (releasedInside(this, event)) Q_EMIT clicked();
}

// The accent colour can be moved straight into the surface because the body does not use it again.
// Unlike the vehicle card, this one takes a callback and has no signal to emit here.
TelmokarSelectionCard::TelmokarSelectionCard(ThemeColor accentColor, bool isSelected,
                                             std::function<void()> action, QWidget *content,
                                             QWidget *parent)
    : TelmokarCardSurface(
          std::move(accentColor), false, isSelected, TelmokarCardDesign::selectionCornerRadius,
          TelmokarCardDesign::selectionPadding, true, TelmokarCardVariant::tinted, parent),
      m_action(std::move(action)) {
  setCursor(Qt::PointingHandCursor);
  setContent(content);
}

void TelmokarSelectionCard::mouseReleaseEvent(QMouseEvent *event) {
  TelmokarCardSurface::mouseReleaseEvent(event);
  // The action is optional; calling an empty std::function would throw, hence the test.
  if (releasedInside(this, event) && m_action) m_action();
}

// The texts are painted and not held in child labels, so title and subtitle are also set as
// accessible name and description, or a screen reader would find nothing to read. The width may
// grow, while the height is fixed at the 56 that the size hints also report.
TelmokarGroupHeader::TelmokarGroupHeader(const QString &title, const QString &subtitle,
                                         const QString &systemImage, ThemeColor accentColor,
                                         bool isSelected,
                                         std::optional<QString> trailingSystemImage,
                                         ThemeColor trailingColor, QWidget *parent)
    : QWidget(parent), m_title(title), m_subtitle(subtitle), m_systemImage(systemImage),
      m_accent(std::move(accentColor)), m_selected(isSelected),
      m_trailingSystemImage(std::move(trailingSystemImage)),
      m_trailingColor(std::move(trailingColor)) {
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(56);
  setAccessibleName(title);
  setAccessibleDescription(subtitle);
}

void TelmokarGroupHeader::setSelected(bool isSelected) {
  m_selected = isSelected;
  update();
}

// Selection outranks hover, so the fill of a selected header does not change under the pointer;
// its outline and icon tile still do.
double TelmokarGroupHeader::fillOpacity() const {
  return m_selected ? 0.06 : m_hovering ? 0.045 : 0.025;
}

QSize TelmokarGroupHeader::sizeHint() const {
  const QFontMetricsF title(AppTheme::textStyle(TextStyle::callout, QFont::DemiBold));
  const QFontMetricsF sub(caption());
  const double texts =
      std::max(title.horizontalAdvance(m_title), sub.horizontalAdvance(m_subtitle));
  // From left to right: margin, tile, gap, texts, gap, an optional trailing symbol with its gap,
  // margin. Texts 100 wide give 178 without a trailing symbol and 204 with one. At 178,
  // paintEvent() places the text from 58 to 158, exactly its width, so these numbers must change
  // together with those used there.
  const double width = 12 + 36 + 10 + texts + 8 + (m_trailingSystemImage ? 10 + 16 : 0) + 12;
  return QSize(static_cast<int>(std::ceil(width)), 56);
}

// Narrower than the texts on purpose, as they are elided when painting. At the resulting width of
// 110, a header without a trailing symbol has 32 left for text.
QSize TelmokarGroupHeader::minimumSizeHint() const {
  return QSize(12 + 36 + 10 + 40 + 12, 56);
}

void TelmokarGroupHeader::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const QPainterPath shape = DesignPaint::roundedRect(area, 12);
  painter.fillPath(shape, withOpacity(AppTheme::Colors::blue().color(), fillOpacity()));
  // The selection bar is centred vertically: at a height of 56 it runs from 11 to 45. It is drawn
  // after the fill so that it stays visible on top.
  if (m_selected)
    painter.fillPath(DesignPaint::roundedRect(QRectF(1, (height() - 34) / 2.0, 3, 34), 2),
                     AppTheme::Colors::accent().color());
  DesignPaint::strokeCentered(
      painter, shape,
      withOpacity(AppTheme::Colors::textPrimary().color(), m_hovering ? 0.09 : 0.055), 1);

  const QColor accent = m_accent.color();
  const QRectF tile(12, (height() - 36) / 2.0, 36, 36);
  painter.fillPath(DesignPaint::roundedRect(tile, 10),
                   withOpacity(accent, m_hovering ? 0.11 : 0.075));
  DesignPaint::drawSymbol(painter, tile, m_systemImage, accent, DesignPaint::symbolSize(16));

  // Marks the right end of the free space and moves left past the trailing symbol, if there is
  // one. The text takes what remains.
  double right = width() - 12;
  if (m_trailingSystemImage) {
    const double size = DesignPaint::symbolSize(14);
    DesignPaint::drawSymbol(painter, QRectF(right - size, 0, size, height()),
                            *m_trailingSystemImage, m_trailingColor.color(), size);
    right -= size + 8;
  } else {
    right -= 8;
  }
  const double left = tile.right() + 10;
  // A very narrow header would make the difference negative, so the width is held at zero or more.
  const double textWidth = std::max(0.0, right - left);
  const QFont titleFont = AppTheme::textStyle(TextStyle::callout, QFont::DemiBold);
  const QFont subFont = caption();
  const QFontMetricsF titleMetrics(titleFont);
  const QFontMetricsF subMetrics(subFont);
  // Both lines are centred as one block with 2 between them. With line heights of 16 and 13 the
  // block is 31, so the title starts at 12.5 and the subtitle at 30.5.
  const double block = titleMetrics.height() + 2 + subMetrics.height();
  const double top = (height() - block) / 2.0;
  painter.setFont(titleFont);
  painter.setPen(AppTheme::Colors::textPrimary().color());
  painter.drawText(QRectF(left, top, textWidth, titleMetrics.height()),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   titleMetrics.elidedText(m_title, Qt::ElideRight, textWidth));
  painter.setFont(subFont);
  painter.setPen(AppTheme::Colors::secondary().color());
  painter.drawText(QRectF(left, top + titleMetrics.height() + 2, textWidth, subMetrics.height()),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   subMetrics.elidedText(m_subtitle, Qt::ElideRight, textWidth));
}

// This header is a plain QWidget and not a card surface, so it keeps its own hover flag. Every
// change of the flag needs an update(), because fill, outline and tile read it only while
// painting.
void TelmokarGroupHeader::enterEvent(QEnterEvent *event) {
  QWidget::enterEvent(event);
  m_hovering = true;
  update();
}

void TelmokarGroupHeader::leaveEvent(QEvent *event) {
  QWidget::leaveEvent(event);
  m_hovering = false;
  update();
}

// QWidget's handler marks the event as ignored, so the release can still travel on to the parent
// widget after clicked() has been emitted.
void TelmokarGroupHeader::mouseReleaseEvent(QMouseEvent *event) {
  QWidget::mouseReleaseEvent(event);
  if (releasedInside(this, event)) Q_EMIT clicked();
}
