/*
 * Paints the fleet table as a list whose rows a delegate draws from the model's roles, under a
 * header that uses the same column layout. Painting a row asks the photo store for the vehicle's
 * picture; the first question starts an asynchronous load, and the end of that load signals the
 * list to repaint. Clicks and the Return, Enter and Space keys lead to one signal that carries the
 * vehicle's id. The list takes its height from the model's row count after each reset. When the
 * program hides the list, photos and running loads are dropped, and drawing it again asks for them
 * anew.
 */
#include "dovid/vehicles/fleettableview.h"

#include "designkit/apptheme.h"
#include "designkit/licenseplate.h"
#include "designkit/status.h"
#include "designkit/symbols.h"
#include "dovid/common/authenticatedvehicleimage.h"
#include "dovid/common/photoloads.h"
#include "dovid/common/photoreading.h"
#include "dovid/vehicles/fleettablemodel.h"
#include "platform/appnotifications.h"
#include "platform/authenticatedfiles.h"
#include "platform/imaging/picturereader.h"
#include "platform/networkaccess.h"
#include "platform/shownpicture.h"
#include "platform/strictjson.h"

#include <QHelpEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPointer>
#include <QToolTip>
#include <QWheelEvent>

namespace {

// Shared by three places that must agree: paint places the photo with it, helpEvent tests the
// pointer against it, and load has pictures read to fill it.
constexpr QSize kPhotoFrame(62, 46);
constexpr int kPadding = 16, kSpacing = 16, kMileageWidth = 96, kChevronWidth = 20,
              kVehicleMinimum = 220, kStatusMinimum = 150, kStatusMaximum = 230;

QFont labelFont() {
  QFont font = AppTheme::systemFont(11, QFont::DemiBold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
  return font;
}

// The compact plate view drawn once per text and appearance, then reused by every row.
QPixmap platePixmap(const QString &text, qreal ratio) {
  // Everything that changes the pixels belongs in the key. Without the appearance, a switch
  // between light and dark would keep showing plates in the old colours; without the ratio, a
  // screen of another density would get a blurred one.
  const QString key =
      QStringLiteral("fleet-plate|%1|%2|%3").arg(text).arg(int(currentAppearance())).arg(ratio);
  QPixmap pixmap;
  if (QPixmapCache::find(key, &pixmap)) return pixmap;
  TelmokarLicensePlate plate(text, TelmokarLicensePlate::Style::compact);
  // The widget exists only to be rendered into the pixmap and must not appear as a window of its
  // own.
  plate.setAttribute(Qt::WA_DontShowOnScreen);
  plate.resize(plate.sizeHint());
  // The pixmap is allocated in device pixels and then told its ratio, so it still draws at the
  // widget's logical size: a plate of 80 by 18 at ratio 2 holds 160 by 36 pixels.
  pixmap = QPixmap(plate.size() * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  // DrawChildren without DrawWindowBackground leaves the transparent fill visible around the
  // plate's rounded shape.
  plate.render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
  QPixmapCache::insert(key, pixmap);
  return pixmap;
}

void drawStatusCell(QPainter *painter, const QRect &cell, const QString &text,
                    TelmokarStatus status) {
  const QColor color = telmokarStatusColor(status);
  painter->setPen(Qt::NoPen);
  painter->setBrush(color);
  // The dot is 7 wide and is lifted by half of that to sit on the cell's middle line; the text
  // starts at 14, which leaves a gap of 7 after the dot.
  painter->drawEllipse(QRectF(cell.left(), cell.center().y() - 3.5, 7, 7));
  const QRect textRect = cell.adjusted(14, 0, 0, 0);
  const QFont font = AppTheme::systemFont(13);
  painter->setFont(font);
  painter->setPen(isEmphasizedStatus(status) ? QColor(AppTheme::Colors::textPrimary())
                                             : QColor(AppTheme::Colors::textSecondary()));
  painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(font).elidedText(text, Qt::ElideRight, textRect.width()));
}

} // namespace

FleetRowPhotos::FleetRowPhotos(QObject *parent) : QObject(parent), m_loads(new QObject(this)) {
  connect(&AppNotifications::instance(), &AppNotifications::posted, this,
          &FleetRowPhotos::onNotification);
}

// As a child object the owner would otherwise be deleted only by QObject's destructor, after the
// hashes and sets here are already destroyed.
FleetRowPhotos::~FleetRowPhotos() {
  // The loads under way end silently before the members they would write go.
  delete m_loads;
}

// Called from paint, so it has to return at once. A known entry may be a null image, which means
// the load ended without a picture; it counts as an answer and keeps repaints from starting the
// load over and over.
QImage FleetRowPhotos::photo(qint64 vehicleID) {
  if (m_withoutPhoto.contains(vehicleID)) return {};
  if (const auto known = m_photos.constFind(vehicleID); known != m_photos.cend()) return *known;
  // The load enters the id in m_loading before it first suspends, so a second paint during the
  // load does not start another one.
  if (!m_loading.contains(vehicleID)) load(vehicleID);
  return {}; // the photo follows with photoChanged once it is read
}

void FleetRowPhotos::reset() {
  // Deleting the owner ends its loads with `ownerGone`; they write nothing.
  delete m_loads;
  // New loads need a living owner, so the replacement is made right away. m_withoutPhoto is
  // deliberately not emptied with the rest: those vehicles stay settled until a notification names
  // them.
  m_loads = new QObject(this);
  m_loading.clear();
  m_photos.clear();
  m_failureReasons.clear();
}

// Runs as a coroutine that nobody awaits; its result arrives through the members and photoChanged.
// After each wait the owner may be gone, and this object with it, so the checks that follow a wait
// come before any use of a member.
QCoro::Task<> FleetRowPhotos::load(qint64 vehicleID) {
  m_loading.insert(vehicleID);
  QNetworkAccessManager &network = m_network ? *m_network : platform::sharedNetworkAccess();
  const QString path = AuthenticatedVehicleImage::photoPath(vehicleID);
  // Kept in a local because reset replaces m_loads while this load is suspended; the load must
  // stay tied to the owner it began with.
  QObject *owner = m_loads;
  // Only a few photos are fetched and read at a time: this one waits its turn without its bytes.
  auto turnWait = platform::awaitPictureTurn(owner);
  // The turn is a local of the coroutine, so it lives through both the fetching and the reading
  // below.
  const platform::PictureTurn turn = co_await std::move(turnWait);
  if (!turn) co_return;
  const platform::LoadedFile file = co_await platform::AuthenticatedFileLoader::of(network).load(
      platform::FileKind::vehiclePhoto, path, owner);
  if (file.ownerGone) co_return; // the table hid, the photo changed or the table went away
  QImage image;
  if (file.isSuccess()) {
    // The file result reports a lost owner itself, but for the reading this pointer does: it turns
    // null when the owner is deleted during the wait.
    const QPointer<QObject> guard(owner);
    auto reading = platform::readPicture({file.bytes, photoBoundsToFill(kPhotoFrame)}, owner);
    const platform::PictureResult read = co_await std::move(reading);
    const auto shown = platform::shownPicture(read);
    if (!guard || !shown) co_return;
    image = shown->image;
    // A picture that could not be read still ends the load normally. The reason is kept for
    // helpEvent, and the row shows the placeholder.
    if (shown->failed()) m_failureReasons.insert(vehicleID, shown->reason);
  }
  m_loading.remove(vehicleID);
  // Only an answer from the service settles that there is no photo. A failure without an answer,
  // such as a lost connection, leaves just the null image below, which reset clears, so the next
  // showing tries again.
  if (file.isHttpAnswer() && !file.isSuccess()) m_withoutPhoto.insert(vehicleID);
  // The members are complete before the signal, because the repaint it causes reads them through
  // photo and isLoading.
  m_photos.insert(vehicleID, image);
  Q_EMIT photoChanged(vehicleID);
}

void FleetRowPhotos::onNotification(const QString &name, const QVariantMap &userInfo) {
  if (name != notifications::kVehicleImageDidChange) return;
  const auto vehicleID = platform::json::wholeNumber(userInfo.value(QStringLiteral("vehicleID")));
  if (!vehicleID) return;
  // Taken out before the test below, since remove also tells whether the vehicle had been settled
  // as having no photo; the next paint may then ask for it again.
  const bool hadNoPhoto = m_withoutPhoto.remove(*vehicleID);
  // Vehicles with no photo, no load and no settled answer here have nothing to drop, so they cause
  // no repaint.
  if (!hadNoPhoto && !m_photos.contains(*vehicleID) && !m_loading.contains(*vehicleID)) return;
  QNetworkAccessManager &network = m_network ? *m_network : platform::sharedNetworkAccess();
  // The loader keeps files in memory. Without forgetting this path first, the load started by the
  // next paint could be answered with the old photo.
  platform::AuthenticatedFileLoader::of(network).forget(
      AuthenticatedVehicleImage::photoPath(*vehicleID));
  // A load under way may bring the old photo: then every row loads again as it is drawn,
  // mostly from the loader's memory.
  if (m_loading.contains(*vehicleID))
    reset();
  else {
    // Dropping the entry is what makes the next call of photo load again; the signal below brings
    // the repaint that makes that call.
    m_photos.remove(*vehicleID);
    m_failureReasons.remove(*vehicleID);
  }
  Q_EMIT photoChanged(*vehicleID);
}

FleetColumns FleetColumns::layout(const QRect &row) {
  // Takes off what does not flex: two paddings, five gaps between six columns, the mileage and the
  // chevron, together 228.
  const int available = row.width() - 2 * kPadding - 5 * kSpacing - kMileageWidth - kChevronWidth;
  // The four flexible columns share the width; the status columns stay within their bounds
  // and the vehicle column takes what is left.
  const int share = std::max(0, available) / 4;
  // A row 1268 wide has 1040 available and a share of 260, which is cut to 230 for each status
  // column; the vehicle column then gets 1040 - 690 = 350.
  const int status = std::clamp(share, kStatusMinimum, kStatusMaximum);
  const int vehicle = std::max(kVehicleMinimum, available - 3 * status);
  FleetColumns columns;
  int x = row.left() + kPadding;
  // Hands out the frames from left to right and moves x past each one, so the order of the calls
  // below is the order of the columns.
  const auto take = [&](int width) {
    QRect rect(x, row.top(), width, row.height());
    x += width + kSpacing;
    return rect;
  };
  columns.vehicle = take(vehicle);
  columns.mileage = take(kMileageWidth);
  columns.service = take(status);
  columns.inspection = take(status);
  columns.leasing = take(status);
  columns.chevron = take(kChevronWidth);
  return columns;
}

FleetTableHeader::FleetTableHeader(QWidget *parent) : QWidget(parent) {
  setFixedHeight(34);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FleetTableHeader::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // Labels line up with the cells only while the header and the list have the same width and left
  // edge, since each lays out its own rectangle.
  const FleetColumns columns = FleetColumns::layout(rect());
  const QFont font = labelFont();
  painter.setFont(font);
  painter.setPen(QColor(AppTheme::Colors::textSecondary()));
  const QFontMetrics metrics(font);
  const QList<std::pair<QRect, QString>> labels{{columns.vehicle, QStringLiteral("Fahrzeug")},
                                                {columns.mileage, QStringLiteral("Kilometer")},
                                                {columns.service, QStringLiteral("Service")},
                                                {columns.inspection, QStringLiteral("TÜV")},
                                                {columns.leasing, QStringLiteral("Leasing")}};
  for (const auto &[cell, text] : labels)
    painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(text.toUpper(), Qt::ElideRight, cell.width()));
}

QSize FleetRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const {
  return QSize(640, kRowHeight);
}

// Rows share one painter, so everything set here lies between save and restore. A list view hands
// over an index of one column; the other cells are fetched from the model by row and column.
void FleetRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const {
  const QAbstractItemModel *model = index.model();
  const int row = index.row();
  const auto text = [&](int column) {
    return model->index(row, column).data(Qt::DisplayRole).toString();
  };
  const auto status = [&](int column) {
    return TelmokarStatus(model->index(row, column).data(FleetTableModel::StatusRole).toInt());
  };

  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::TextAntialiasing);
  const QRect rect = option.rect;
  if (option.state & QStyle::State_MouseOver)
    painter->fillRect(rect, QColor(AppTheme::Colors::subtleFill()));
  if (option.state & QStyle::State_HasFocus) {
    painter->setPen(QPen(QColor(AppTheme::Colors::accent()), 1.5));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(QRectF(rect).adjusted(2, 2, -2, -2), 6, 6);
  }

  const FleetColumns columns = FleetColumns::layout(rect);
  // Photo.
  const QRectF photo(QPointF(columns.vehicle.left(), rect.center().y() - kPhotoFrame.height() / 2),
                     QSizeF(kPhotoFrame));
  const qint64 vehicleID = index.data(FleetTableModel::VehicleIDRole).toLongLong();
  // Asked before isLoading on purpose: this call may start the load, and the same paint then
  // already shows the row as loading.
  const QImage image = m_photos ? m_photos->photo(vehicleID) : QImage();
  AuthenticatedVehicleImage::paintFrame(*painter, photo, 8, image,
                                        m_photos && m_photos->isLoading(vehicleID),
                                        QStringLiteral("car.side.fill"), 22);
  const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;

  // Name and plate.
  const int textLeft = int(photo.right()) + 12;
  // Offsets are tuned to the row height of 64: the name takes 20 from 11 down, and the plate or
  // its substitute text starts at 35.
  const QRect nameRect(textLeft, rect.top() + 11, columns.vehicle.right() - textLeft, 20);
  const QFont nameFont = AppTheme::systemFont(14, QFont::Medium);
  painter->setFont(nameFont);
  painter->setPen(QColor(AppTheme::Colors::textPrimary()));
  painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(nameFont).elidedText(text(FleetTableModel::vehicleColumn),
                                                      Qt::ElideRight, nameRect.width()));
  const QString plate = model->index(row, 0).data(FleetTableModel::PlateRole).toString();
  const int plateTop = nameRect.bottom() + 5;
  if (plate.isEmpty()) {
    const QFont font = AppTheme::systemFont(12);
    painter->setFont(font);
    painter->setPen(QColor(AppTheme::Colors::textSecondary()));
    const QRect plateRect(textLeft, plateTop, nameRect.width(), 18);
    painter->drawText(plateRect, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(font).elidedText(QStringLiteral("Ohne Kennzeichen"),
                                                    Qt::ElideRight, plateRect.width()));
  } else {
    const QPixmap pixmap = platePixmap(plate, ratio);
    painter->drawPixmap(QPoint(textLeft, plateTop), pixmap);
  }

  // Mileage.
  const QFont mileageFont = AppTheme::systemFont(13);
  painter->setFont(mileageFont);
  painter->setPen(QColor(AppTheme::Colors::textSecondary()));
  painter->drawText(columns.mileage, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(mileageFont)
                        .elidedText(text(FleetTableModel::mileageColumn), Qt::ElideRight,
                                    columns.mileage.width()));

  drawStatusCell(painter, columns.service, text(FleetTableModel::serviceColumn),
                 status(FleetTableModel::serviceColumn));
  drawStatusCell(painter, columns.inspection, text(FleetTableModel::inspectionColumn),
                 status(FleetTableModel::inspectionColumn));
  drawStatusCell(painter, columns.leasing, text(FleetTableModel::leasingColumn),
                 status(FleetTableModel::leasingColumn));

  const QPixmap chevron =
      Symbols::pixmap(QStringLiteral("chevron.right"), AppTheme::Colors::textTertiary(), 11, ratio);
  // Half of the glyph's size of 11 is taken off so that it is centred in its column and in the
  // row.
  painter->drawPixmap(QPointF(columns.chevron.center().x() - 5.5, rect.center().y() - 5.5),
                      chevron);

  if (row < model->rowCount() - 1)
    painter->fillRect(QRect(rect.left() + 16, rect.bottom(), rect.width() - 32, 1),
                      QColor(AppTheme::Colors::border()));
  painter->restore();
}

// Must work with the same frames as paint, because nothing remembers where the parts were drawn.
// Returning true marks the event as handled.
bool FleetRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                 const QStyleOptionViewItem &option, const QModelIndex &index) {
  if (!event || !index.isValid()) return false;
  const FleetColumns columns = FleetColumns::layout(option.rect);
  const QRect photo(
      QPoint(columns.vehicle.left(), option.rect.center().y() - kPhotoFrame.height() / 2),
      kPhotoFrame);
  const qint64 vehicleID = index.data(FleetTableModel::VehicleIDRole).toLongLong();
  // The photo has a tooltip only when there is a reason to tell; otherwise the pointer falls
  // through to the column test, finds no status column there, and any open tooltip is hidden.
  if (const QString why = m_photos ? m_photos->failureReason(vehicleID) : QString();
      !why.isEmpty() && photo.contains(event->pos())) {
    QToolTip::showText(event->globalPos(), why, view);
    return true;
  }
  int column = -1;
  // The columns are separated by gaps, so at most one of these tests matches.
  if (columns.service.contains(event->pos())) column = FleetTableModel::serviceColumn;
  if (columns.inspection.contains(event->pos())) column = FleetTableModel::inspectionColumn;
  if (columns.leasing.contains(event->pos())) column = FleetTableModel::leasingColumn;
  if (column < 0) {
    QToolTip::hideText();
    return true;
  }
  QToolTip::showText(event->globalPos(),
                     index.model()->index(index.row(), column).data(Qt::ToolTipRole).toString(),
                     view);
  return true;
}

FleetTableList::FleetTableList(FleetTableModel *model, QWidget *parent) : QListView(parent) {
  setObjectName(QStringLiteral("fleetTable"));
  setAccessibleName(QStringLiteral("Fahrzeugliste"));
  setModel(model);
  m_photos = new FleetRowPhotos(this);
  setItemDelegate(new FleetRowDelegate(m_photos, this));
  // The signal's id is dropped and the whole viewport is repainted, which spares finding the
  // vehicle's row.
  connect(m_photos, &FleetRowPhotos::photoChanged, viewport(), qOverload<>(&QWidget::update));
  setUniformItemSizes(true);
  // The hover fill in paint depends on the view noticing moves without a pressed button.
  setMouseTracking(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  viewport()->setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
  connect(this, &QListView::clicked, this, &FleetTableList::choose);
  // Only resets are connected, so a change in the number of rows has to come as a model reset for
  // the height to follow.
  connect(model, &QAbstractItemModel::modelReset, this, &FleetTableList::syncHeight);
  syncHeight();
}

QSize FleetTableList::sizeHint() const {
  return QSize(640, std::max(0, model()->rowCount()) * FleetRowDelegate::kRowHeight);
}

void FleetTableList::syncHeight() {
  // Ten rows give a fixed height of 640, and an empty model gives 0. The parent layout is told
  // afterwards through updateGeometry.
  setFixedHeight(std::max(0, model()->rowCount()) * FleetRowDelegate::kRowHeight);
  updateGeometry();
}

// Both the clicked signal and the keyboard end here. A key pressed while no row is current brings
// an invalid index, which is ignored.
void FleetTableList::choose(const QModelIndex &index) {
  if (index.isValid())
    Q_EMIT vehicleChosen(index.data(FleetTableModel::VehicleIDRole).toLongLong());
}

QRect FleetTableList::visualRect(const QModelIndex &index) const {
  // Also false when an ancestor is hidden, not just the list itself.
  if (!isVisible()) return {};
  return QListView::visualRect(index);
}

void FleetTableList::hideEvent(QHideEvent *event) {
  QListView::hideEvent(event);
  // A spontaneous hide comes from the window system, for example when the window is minimised; the
  // photos are kept then.
  if (!event->spontaneous()) m_photos->reset();
}

void FleetTableList::keyPressEvent(QKeyEvent *event) {
  // These keys stop here and do not reach the base class; the others keep the list's usual
  // navigation.
  switch (event->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
  case Qt::Key_Space:
    choose(currentIndex());
    return;
  default:
    QListView::keyPressEvent(event);
  }
}

void FleetTableList::wheelEvent(QWheelEvent *event) {
  // The page scrolls, not the list.
  event->ignore();
}
