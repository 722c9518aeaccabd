/*
 * Builds the rows, tiles and preview of a documents page. The table row is assembled from child
 * widgets that let clicks fall through to it, while tiles, document rows and receipt rows paint
 * themselves. For those, the size hint and the paint code use the same paddings and fonts and have
 * to be changed together. The tile grid switches between one row and two columns, with a single
 * width test deciding both its height and its placement. The buttons finish painting with a shared
 * focus ring, which needs the earlier painter to be closed.
 */
#include "dovid/documentsview/documentswidgets.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/designtext.h"
#include "designkit/licenseplate.h"
#include "designkit/painting.h"
#include "designkit/palettecolor.h"
#include "designkit/symbols.h"
#include "dovid/common/authenticatedvehicleimage.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace documentspage;

namespace {

const QString kDot = QStringLiteral(" · ");

// Without this, a label or image inside a row would be the target of the mouse press instead of
// the row button. The mouse attribute also covers the widget's children, so setting it on a column
// is enough.
void passClicksThrough(QWidget *widget) {
  widget->setAttribute(Qt::WA_TransparentForMouseEvents);
  widget->setFocusPolicy(Qt::NoFocus);
}

// Callers subtract fixed paddings from the widget width, which goes negative on very narrow rows;
// the clamp turns that into 0.
QString elided(const QString &text, const QFont &font, int width) {
  return QFontMetrics(font).elidedText(text, Qt::ElideRight, std::max(width, 0));
}

} // namespace

// Opens its own painter, so it must be called from within a paint event and after the caller's
// painter has ended. That is why the paint methods here keep theirs in an inner block.
void paintFocusRing(QWidget *widget, double radius) {
  if (!widget->hasFocus()) return;
  QPainter painter(widget);
  painter.setRenderHint(QPainter::Antialiasing);
  DesignPaint::strokeInside(painter, QRectF(widget->rect()), radius,
                            AppTheme::Colors::accent().color(), 2);
}

// ---- Vehicle table ---------------------------------------------------------------------

VehicleDocumentsTableRow::VehicleDocumentsTableRow(const Vehicle &vehicle,
                                                   DocumentsText documentsText, Metrics metrics,
                                                   std::function<void()> action, QWidget *parent)
    : HoverButton(parent), m_vehicle(vehicle), m_metrics(metrics) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(metrics.rowHeight);
  const QString plate =
      vehicle.licensePlate.isEmpty() ? QStringLiteral("Ohne Kennzeichen") : vehicle.licensePlate;
  // The row reads as one item to assistive technology, with the placeholder standing in for a
  // missing plate. An absent detail adds no part and so leaves no trailing comma.
  QStringList nameParts{vehicle.name, plate, documentsText.count};
  if (documentsText.detail) nameParts << *documentsText.detail;
  setAccessibleName(nameParts.join(QStringLiteral(", ")));
  const QString tip = QStringLiteral("Dokumente von ") + vehicle.name + QStringLiteral(" öffnen");
  setToolTip(tip);
  setAccessibleDescription(tip);
  // The callback is copied into the connection, and an empty one makes the click do nothing.
  connect(this, &QAbstractButton::clicked, this, [action] {
    if (action) action();
  });

  // Gap and side padding have to equal those in vehicleTableHeader, or the columns no longer line
  // up with their titles.
  auto *row = rowLayout(this, metrics.gap, {metrics.padding, 0, metrics.padding, 0});

  auto *vehicleColumn = new QHBoxLayout;
  vehicleColumn->setSpacing(10);
  auto *photo = new AuthenticatedVehicleImage(vehicle.id, metrics.image, metrics.image, 8,
                                              QStringLiteral("car.fill"), 14, this);
  passClicksThrough(photo);
  vehicleColumn->addWidget(photo);
  auto *name = new DesignText(vehicle.name, AppTheme::systemFont(14, QFont::Medium),
                              AppTheme::Colors::textPrimary(), this);
  passClicksThrough(name);
  // The name takes the stretch, so the vehicle column absorbs the width left over by the three
  // fixed columns.
  vehicleColumn->addWidget(name, 1);
  row->addLayout(vehicleColumn, 1);

  // The wrapper widget holds the column at its fixed width whether it contains a plate or the
  // placeholder, so neighbouring rows stay aligned.
  auto *plateColumn = new QWidget(this);
  plateColumn->setFixedWidth(metrics.plate);
  auto *plateLayout = new QHBoxLayout(plateColumn);
  plateLayout->setContentsMargins(0, 0, 0, 0);
  if (!vehicle.licensePlate.isEmpty())
    plateLayout->addWidget(
        new TelmokarLicensePlate(vehicle.licensePlate, TelmokarLicensePlate::Style::compact));
  else
    plateLayout->addWidget(new DesignText(QStringLiteral("Ohne Kennzeichen"),
                                          AppTheme::systemFont(12),
                                          AppTheme::Colors::textSecondary()));
  plateLayout->addStretch();
  passClicksThrough(plateColumn);
  row->addWidget(plateColumn);

  auto *documentsColumn = new QWidget(this);
  documentsColumn->setFixedWidth(metrics.documents);
  auto *documentsLayout = rowLayout(documentsColumn, 4);
  auto *count = new DesignText(documentsText.count, AppTheme::systemFont(13, QFont::DemiBold),
                               AppTheme::Colors::textPrimary());
  count->setKeepsIdealWidth(true);
  documentsLayout->addWidget(count);
  QString columnTip = documentsText.count;
  // The detail gets the stretch and gives way before the count does. Without a detail, an empty
  // stretch takes its place and keeps the count at the left.
  if (documentsText.detail) {
    documentsLayout->addWidget(new DesignText(QStringLiteral("· ") + *documentsText.detail,
                                              AppTheme::systemFont(12),
                                              AppTheme::Colors::textSecondary()),
                               1);
    columnTip += kDot + *documentsText.detail;
  } else {
    documentsLayout->addStretch();
  }
  documentsColumn->setToolTip(columnTip);
  passClicksThrough(documentsColumn);
  row->addWidget(documentsColumn);

  auto *openColumn = new QWidget(this);
  openColumn->setFixedWidth(metrics.open);
  auto *openLayout = rowLayout(openColumn, 4);
  // The leading stretch pushes text and chevron to the right edge, matching the right-aligned
  // header title.
  openLayout->addStretch();
  auto *openText = new DesignText(QStringLiteral("Öffnen"), AppTheme::systemFont(12, QFont::Medium),
                                  AppTheme::Colors::accent());
  openText->setKeepsIdealWidth(true);
  openLayout->addWidget(openText);
  auto *chevron = new DesignText(QStringLiteral("›"), AppTheme::systemFont(12, QFont::DemiBold),
                                 AppTheme::Colors::accent());
  chevron->setKeepsIdealWidth(true);
  openLayout->addWidget(chevron);
  passClicksThrough(openColumn);
  row->addWidget(openColumn);
}

QSize VehicleDocumentsTableRow::sizeHint() const {
  return QSize(QAbstractButton::sizeHint().width(), m_metrics.rowHeight);
}

void VehicleDocumentsTableRow::paintEvent(QPaintEvent *) {
  {
    // Qt allows one active painter per widget, so the block ends this one before the focus ring
    // opens another. Child widgets are painted later and lie on top of the hover fill.
    QPainter painter(this);
    if (isHovering() || isDown()) painter.fillRect(rect(), AppTheme::Colors::subtleFill().color());
  }
  paintFocusRing(this, 4);
}

// The header is created without a parent, so the caller must place it in a layout or otherwise
// take ownership. It should be given the same metrics as the rows below it.
QWidget *vehicleTableHeader(const VehicleDocumentsTableRow::Metrics &metrics) {
  auto *header = new QWidget;
  // A plain child QWidget does not fill its background by itself; without this flag the palette
  // colour set next would not show.
  header->setAutoFillBackground(true);
  setPaletteColor(header, QPalette::Window, AppTheme::Colors::surfaceSecondary().color());
  header->setFixedHeight(30);
  auto *row = rowLayout(header, metrics.gap, {metrics.padding, 0, metrics.padding, 0});
  // A width of 0 means no fixed width, which the vehicle column uses together with its stretch.
  const auto column = [](const QString &title, int width, Qt::Alignment alignment) {
    auto *text = new DesignText(title.toUpper(), AppTheme::systemFont(11, QFont::DemiBold),
                                AppTheme::Colors::textSecondary());
    text->setLetterSpacing(0.6);
    text->setAlignment(alignment | Qt::AlignVCenter);
    // The visible text is upper-cased, so the accessible name keeps the normal spelling.
    text->setAccessibleName(title);
    if (width > 0) text->setFixedWidth(width);
    return text;
  };
  // Order, widths and stretch mirror the columns built in VehicleDocumentsTableRow.
  row->addWidget(column(QStringLiteral("Fahrzeug"), 0, Qt::AlignLeft), 1);
  row->addWidget(column(QStringLiteral("Kennzeichen"), metrics.plate, Qt::AlignLeft));
  row->addWidget(column(QStringLiteral("Dokumente"), metrics.documents, Qt::AlignLeft));
  row->addWidget(column(QStringLiteral("Öffnen"), metrics.open, Qt::AlignRight));
  return header;
}

// ---- Area tiles ------------------------------------------------------------------------

AreaTileButton::AreaTileButton(const VehicleAreaSnapshot &snapshot, bool selected, QWidget *parent)
    : QAbstractButton(parent), m_snapshot(snapshot), m_selected(selected) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setToolTip(areaToolTip(snapshot.area));
  setAccessibleName(areaTitle(snapshot.area) + QStringLiteral(", ") +
                    areaCountText(snapshot.count, snapshot.area == VehicleDocumentArea::receipts));
  setAccessibleDescription(areaToolTip(snapshot.area) +
                           (selected ? QStringLiteral(" (ausgewählt)") : QString()));
  // Selection is handed to the constructor and kept in m_selected, apart from Qt's checked state,
  // so a click does not toggle the tile by itself.
  setCheckable(false);
}

QSize AreaTileButton::sizeHint() const {
  const QFontMetrics title(AppTheme::textStyle(TextStyle::subheadline, QFont::Medium));
  const QFontMetrics count(AppTheme::textStyle(TextStyle::subheadline));
  // Adds up padding, icon, gap, title, gap, count and padding. A title of 80 and a count of 16
  // give 10 + 28 + 10 + 80 + 10 + 16 + 10 = 164. At that width paintEvent leaves the title 86
  // pixels, so it is not shortened.
  const int width = 10 + 28 + 10 + title.horizontalAdvance(areaTitle(m_snapshot.area)) + 10 +
                    count.horizontalAdvance(QString::number(m_snapshot.count)) + 10;
  return QSize(width, 8 + 28 + 8);
}

void AreaTileButton::paintEvent(QPaintEvent *) {
  {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor accent = AppTheme::Colors::accent().color();
    if (m_selected) {
      painter.fillPath(DesignPaint::roundedRect(frame, 10), DesignPaint::withOpacity(accent, 0.08));
      DesignPaint::strokeInside(painter, QRectF(rect()), 10, DesignPaint::withOpacity(accent, 0.45),
                                1);
    } else {
      DesignPaint::strokeInside(painter, QRectF(rect()), 10, AppTheme::Colors::border().color(),
                                0.5);
    }
    const QRectF iconRect(10, (height() - 28) / 2.0, 28, 28);
    painter.fillPath(DesignPaint::roundedRect(iconRect, 8), AppTheme::Colors::subtleFill().color());
    DesignPaint::drawSymbol(painter, iconRect, areaSymbol(m_snapshot.area), accent, 14);
    const QFont titleFont = AppTheme::textStyle(TextStyle::subheadline, QFont::Medium);
    const QFont countFont = AppTheme::textStyle(TextStyle::subheadline);
    const QString countText = QString::number(m_snapshot.count);
    // The count is measured first because it keeps its full width; the title gets what remains and
    // is elided.
    const int countWidth = QFontMetrics(countFont).horizontalAdvance(countText);
    painter.setFont(countFont);
    painter.setPen(AppTheme::Colors::textSecondary().color());
    painter.drawText(QRect(width() - 10 - countWidth, 0, countWidth, height()),
                     Qt::AlignVCenter | Qt::AlignRight, countText);
    painter.setFont(titleFont);
    painter.setPen(m_selected ? accent : AppTheme::Colors::textPrimary().color());
    // QRectF::right() is left plus width, here 10 + 28 = 38, without the one-pixel offset of
    // QRect. The title therefore starts at 48.
    const int titleLeft = int(iconRect.right()) + 10;
    const int titleWidth = width() - titleLeft - 10 - countWidth - 4;
    painter.drawText(QRect(titleLeft, 0, titleWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     elided(areaTitle(m_snapshot.area), titleFont, titleWidth));
  }
  paintFocusRing(this, 10);
}

AreaTilesGrid::AreaTilesGrid(QList<AreaTileButton *> tiles, QWidget *parent)
    : QWidget(parent), m_tiles(std::move(tiles)) {
  // Reparenting gives the grid ownership of the tiles and makes the coordinates set in resizeEvent
  // relative to it.
  for (AreaTileButton *tile : m_tiles)
    tile->setParent(this);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // Layouts consult heightForWidth() only when the size policy carries this flag.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

// Sums the preferred tile widths plus a gap of 10 between neighbours. Tiles of 150, 160 and 140
// need 450 + 20 = 470, so they fit at 470 but not at 469. The lower bound of 0 keeps an empty list
// from yielding a negative gap.
bool AreaTilesGrid::fitsInOneRow(int width) const {
  int needed = 0;
  for (AreaTileButton *tile : m_tiles)
    needed += tile->sizeHint().width();
  needed += 10 * std::max<int>(0, int(m_tiles.size()) - 1);
  return needed <= width;
}

int AreaTilesGrid::heightForWidth(int width) const {
  if (m_tiles.isEmpty()) return 0;
  const int tileHeight = m_tiles.first()->sizeHint().height();
  if (fitsInOneRow(width)) return tileHeight;
  // Rounds up for an odd number of tiles: five tiles make (5 + 1) / 2 = 3 rows. With a tile height
  // of 44 that is 3 * 44 + 2 * 10 = 152.
  const int rows = int((m_tiles.size() + 1) / 2);
  return rows * tileHeight + (rows - 1) * 10;
}

// Counts one gap per tile, which is one more than fitsInOneRow needs, so the preferred width
// passes that test and the preferred height is a single row.
QSize AreaTilesGrid::sizeHint() const {
  int width = 0;
  for (AreaTileButton *tile : m_tiles)
    width += tile->sizeHint().width() + 10;
  return QSize(width, heightForWidth(width));
}

QSize AreaTilesGrid::minimumSizeHint() const {
  // Width 0 lets the grid shrink freely. No tile fits into it, so the height is that of the
  // two-column arrangement.
  return QSize(0, heightForWidth(0));
}

void AreaTilesGrid::resizeEvent(QResizeEvent *) {
  if (m_tiles.isEmpty()) return;
  const int tileHeight = m_tiles.first()->sizeHint().height();
  // Uses the same test as heightForWidth, so the placement agrees with the height reported to the
  // layout.
  m_singleRow = fitsInOneRow(width());
  if (m_singleRow) {
    const int count = int(m_tiles.size());
    // In one row the tiles share the width equally, so one with a longer title can get less than
    // its hint and be elided. Positions are cut to whole pixels from the exact product, so the
    // error does not add up: four tiles in 500 are 117.5 wide and start at 0, 127, 255 and 382.
    const double tileWidth = (width() - 10.0 * (count - 1)) / count;
    for (int i = 0; i < count; ++i)
      m_tiles[i]->setGeometry(int(i * (tileWidth + 10)), 0, int(tileWidth), tileHeight);
  } else {
    // A last tile alone keeps half of the width.
    const int half = (width() - 10) / 2;
    // The remainder selects the column and the quotient the row. At width 400 half is 195, so the
    // tile with index 3 lands at x = 205 and, with a tile height of 44, at y = 54.
    for (int i = 0; i < m_tiles.size(); ++i)
      m_tiles[i]->setGeometry((i % 2) * (half + 10), (i / 2) * (tileHeight + 10), half, tileHeight);
  }
  // A new width can change the number of rows. The layout is asked again only while the height is
  // off, so the exchange ends once it matches.
  if (height() != heightForWidth(width())) updateGeometry();
}

// ---- Document rows ---------------------------------------------------------------------

DocumentRowButton::DocumentRowButton(const UnifiedDocument &document, bool selected,
                                     QWidget *parent)
    : QAbstractButton(parent), m_document(document), m_title(rowTitle(document)),
      m_subtitle(rowSubtitle(document)), m_selected(selected) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(m_subtitle.isEmpty() ? m_title : m_title + QStringLiteral(", ") + m_subtitle);
  setAccessibleDescription(selected ? QStringLiteral("Ausgewählt") : QString());
  // Title and subtitle are worked out once at construction, so a changed document needs a new row.
  // The button spreads horizontally, while its height stays at the hint.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize DocumentRowButton::sizeHint() const {
  const QFontMetrics title(AppTheme::textStyle(TextStyle::callout, QFont::DemiBold));
  const QFontMetrics subtitle(AppTheme::textStyle(TextStyle::caption));
  // The 240 is only a starting width. With a title height of 18 and a subtitle height of 14, the
  // row becomes 10 + 18 + 2 + 14 + 10 = 54 high.
  return QSize(240, 10 + title.height() + 2 + subtitle.height() + 10);
}

void DocumentRowButton::paintEvent(QPaintEvent *) {
  {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = AppTheme::Colors::accent().color();
    if (m_selected)
      painter.fillPath(DesignPaint::roundedRect(QRectF(rect()), 8),
                       DesignPaint::withOpacity(accent, 0.10));
    DesignPaint::drawSymbol(painter, QRectF(10, 0, 22, height()), sourceSymbol(m_document.source),
                            accent, 15);
    const QFont titleFont = AppTheme::textStyle(TextStyle::callout, QFont::DemiBold);
    const QFont subtitleFont = AppTheme::textStyle(TextStyle::caption);
    const int left = 10 + 22 + 10;
    // Takes off the left inset of 42, then a gap of 10, the chevron's 12 and the right padding of
    // 10. A 240 wide row leaves 166 for the text.
    const int textWidth = width() - left - 10 - 12 - 10;
    const int titleHeight = QFontMetrics(titleFont).height();
    painter.setFont(titleFont);
    painter.setPen(AppTheme::Colors::textPrimary().color());
    painter.drawText(QRect(left, 10, textWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     elided(m_title, titleFont, textWidth));
    painter.setFont(subtitleFont);
    painter.setPen(AppTheme::Colors::textSecondary().color());
    // The 22 is top padding, line gap and bottom padding (10 + 2 + 10), so at the hinted height
    // the subtitle gets exactly its own font height.
    painter.drawText(QRect(left, 10 + titleHeight + 2, textWidth, height() - titleHeight - 22),
                     Qt::AlignLeft | Qt::AlignVCenter, elided(m_subtitle, subtitleFont, textWidth));
    DesignPaint::drawSymbol(painter, QRectF(width() - 10 - 12, 0, 12, height()),
                            QStringLiteral("chevron.right"),
                            AppTheme::Colors::textSecondary().color(), 10);
  }
  paintFocusRing(this, 8);
}

// ---- Receipt buckets -------------------------------------------------------------------

ReceiptBucketRow::ReceiptBucketRow(const QString &symbol, const QString &title,
                                   const QString &countLine, std::optional<QString> thirdLine,
                                   QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol), m_title(title), m_countLine(countLine),
      m_thirdLine(std::move(thirdLine)) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  QStringList parts{title, countLine};
  // The constructor parameter has been moved from by now, so the member must be read here.
  if (m_thirdLine) parts << *m_thirdLine;
  setAccessibleName(parts.join(QStringLiteral(", ")));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ReceiptBucketRow::sizeHint() const {
  const int lines =
      QFontMetrics(AppTheme::textStyle(TextStyle::title3, QFont::DemiBold)).height() + 3 +
      QFontMetrics(AppTheme::textStyle(TextStyle::subheadline)).height() +
      (m_thirdLine ? 3 + QFontMetrics(AppTheme::textStyle(TextStyle::caption)).height() : 0);
  // The icon sets a lower limit of 40, which makes the row at least 64 high. Line heights of 24,
  // 18 and 14 give 24 + 3 + 18 + 3 + 14 = 62, hence 86; without the third line it is 45, hence 69.
  return QSize(240, 12 + std::max(40, lines) + 12);
}

void ReceiptBucketRow::paintEvent(QPaintEvent *) {
  {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF icon(18, (height() - 40) / 2.0, 40, 40);
    painter.fillPath(DesignPaint::roundedRect(icon, 10), AppTheme::Colors::subtleFill().color());
    DesignPaint::drawSymbol(painter, icon, m_symbol, AppTheme::Colors::accent().color(), 18);
    const int left = 18 + 40 + 14;
    const int textWidth = width() - left - 18 - 12 - 4;
    const QFont titleFont = AppTheme::textStyle(TextStyle::title3, QFont::DemiBold);
    const QFont countFont = AppTheme::textStyle(TextStyle::subheadline);
    const QFont thirdFont = AppTheme::textStyle(TextStyle::caption);
    const int titleHeight = QFontMetrics(titleFont).height();
    const int countHeight = QFontMetrics(countFont).height();
    // Includes the gap above the third line, so the sum below needs no separate case when that
    // line is absent.
    const int thirdHeight = m_thirdLine ? QFontMetrics(thirdFont).height() + 3 : 0;
    // Centres the text block as a whole. With line heights of 24, 18 and 14 in a row of 86, the
    // block is 62 high and starts at 12, the count line at 39 and the third line at 60.
    int y = (height() - (titleHeight + 3 + countHeight + thirdHeight)) / 2;
    painter.setFont(titleFont);
    painter.setPen(AppTheme::Colors::textPrimary().color());
    painter.drawText(QRect(left, y, textWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     elided(m_title, titleFont, textWidth));
    y += titleHeight + 3;
    painter.setFont(countFont);
    painter.setPen(AppTheme::Colors::textSecondary().color());
    // Unlike the title, the count line and the third line are drawn as given, without an ellipsis.
    painter.drawText(QRect(left, y, textWidth, countHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     m_countLine);
    if (m_thirdLine) {
      y += countHeight + 3;
      painter.setFont(thirdFont);
      painter.setPen(AppTheme::Colors::textTertiary().color());
      painter.drawText(QRect(left, y, textWidth, thirdHeight), Qt::AlignLeft | Qt::AlignVCenter,
                       *m_thirdLine);
    }
    DesignPaint::drawSymbol(painter, QRectF(width() - 18 - 12, 0, 12, height()),
                            QStringLiteral("chevron.right"),
                            AppTheme::Colors::textTertiary().color(), 11);
  }
  paintFocusRing(this, 6);
}

// ---- Preview ---------------------------------------------------------------------------

ImagePreview::ImagePreview(QImage image, QWidget *parent)
    : QWidget(parent), m_image(std::move(image)) {
  setMinimumHeight(360);
  setAccessibleName(QStringLiteral("Bildvorschau"));
}

void ImagePreview::paintEvent(QPaintEvent *) {
  if (m_image.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Fits the whole image into the widget and also enlarges small ones. An 800 x 600 image in a 400
  // x 360 widget becomes 400 x 300 and sits 30 below the top. The stored image keeps its full
  // resolution, so repeated resizing loses no detail.
  const QSize scaled = m_image.size().scaled(size(), Qt::KeepAspectRatio);
  const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2),
                     scaled);
  painter.drawImage(target, m_image);
}

// The returned widget belongs to the given parent; with a null parent the caller has to take it
// over.
QWidget *errorLine(const QString &text, QWidget *parent) {
  auto *line = new QWidget(parent);
  auto *row = rowLayout(line, 6, {16, 8, 16, 8});
  auto *symbol = new QLabel(line);
  // The pixmap is rendered once for the pixel ratio known at creation, so it does not follow a
  // later change of screen.
  symbol->setPixmap(Symbols::pixmap(QStringLiteral("exclamationmark.triangle.fill"),
                                    AppTheme::Colors::red().color(), 14,
                                    line->devicePixelRatioF()));
  // Top alignment keeps the symbol beside the start of the message when the text is taller than
  // the icon.
  row->addWidget(symbol, 0, Qt::AlignTop);
  auto *label =
      new DesignText(text, AppTheme::textStyle(TextStyle::callout), AppTheme::Colors::red());
  label->setLineLimit(0);
  label->setAccessibleName(text);
  row->addWidget(label, 1);
  line->setAccessibleName(text);
  return line;
}
