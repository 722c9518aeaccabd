#include "dovid/common/authenticatedvehicleimage.h"

#include "designkit/apptheme.h"
#include "designkit/buttons.h"
#include "designkit/painting.h"
#include "dovid/common/photoreading.h"
#include "platform/appnotifications.h"
#include "platform/authenticatedfiles.h"
#include "platform/imaging/picturereader.h"
#include "platform/networkaccess.h"
#include "platform/shownpicture.h"

#include <QHideEvent>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>

namespace {

// Whether a notification's member is a whole number (a text that looks like one is not).
bool isIntegerValue(const QVariant &value) {
  switch (value.typeId()) {
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::Short:
  case QMetaType::UShort:
  case QMetaType::Long:
  case QMetaType::ULong:
    return true;
  default:
    return false;
  }
}

} // namespace

QString AuthenticatedVehicleImage::photoPath(qint64 vehicleID) {
  return QStringLiteral("/api/vehicles/") + QString::number(vehicleID) + QStringLiteral("/image");
}

AuthenticatedVehicleImage::AuthenticatedVehicleImage(qint64 vehicleID, int width, int height,
                                                     double cornerRadius,
                                                     const QString &placeholderSystemImage,
                                                     double placeholderFontSize, QWidget *parent)
    : QWidget(parent), m_vehicleID(vehicleID), m_frame(width, height), m_cornerRadius(cornerRadius),
      m_placeholderSystemImage(placeholderSystemImage), m_placeholderFontSize(placeholderFontSize),
      m_loads(this, [this] { showLoading(); }) {
  setFixedSize(m_frame);
  setAccessibleName(QStringLiteral("Fahrzeugfoto"));
  const int spinnerSize = 16;
  m_spinner = new ActivitySpinner(spinnerSize, this);
  m_spinner->setGeometry((width - spinnerSize) / 2, (height - spinnerSize) / 2, spinnerSize,
                         spinnerSize);
  m_spinner->hide();
  connect(&AppNotifications::instance(), &AppNotifications::posted, this,
          &AuthenticatedVehicleImage::onNotification);
}

void AuthenticatedVehicleImage::setVehicleID(qint64 vehicleID) {
  if (vehicleID == m_vehicleID) return;
  m_vehicleID = vehicleID;
  m_loads.cancelAll();
  m_image = QImage();
  setFailureReason({});
  update();
  if (isVisible()) load();
}

void AuthenticatedVehicleImage::showLoading() {
  m_spinner->setVisible(m_loads.running() && m_image.isNull());
  update();
}

QCoro::Task<> AuthenticatedVehicleImage::load() {
  m_image = QImage();
  setFailureReason({});
  // A vehicle not yet known to the service (no id) has no photo to ask for.
  if (m_vehicleID <= 0) {
    update();
    Q_EMIT loadFinished();
    co_return;
  }
  m_loads.started();
  // Only a few photos are fetched and read at a time: this one waits its turn without its bytes.
  auto turnWait = platform::awaitPictureTurn(m_loads.owner());
  const platform::PictureTurn turn = co_await std::move(turnWait);
  if (!turn) co_return;

  // The one loader keeps the photo in memory, so the fleet's views share one download.
  QNetworkAccessManager &network = m_network ? *m_network : platform::sharedNetworkAccess();
  auto download = platform::AuthenticatedFileLoader::of(network).load(
      platform::FileKind::vehiclePhoto, photoPath(m_vehicleID), m_loads.owner());
  const platform::LoadedFile file = co_await std::move(download);
  // The view is gone, shows another vehicle or went away: this answer is not its to show.
  if (file.ownerGone) co_return;

  if (file.isSuccess()) {
    const QPointer<QObject> owner(m_loads.owner());
    auto reading = platform::readPicture({file.bytes, photoBoundsToFill(m_frame)}, owner);
    const platform::PictureResult photo = co_await std::move(reading);
    const auto shown = platform::shownPicture(photo);
    // The view went away or moved on while the picture was read.
    if (!owner || !shown) co_return;
    m_image = shown->image;
    setFailureReason(shown->reason);
  }
  m_loads.finished();
  Q_EMIT loadFinished();
}

void AuthenticatedVehicleImage::setFailureReason(const QString &reason) {
  setToolTip(reason);
  setAccessibleDescription(reason);
}

void AuthenticatedVehicleImage::onNotification(const QString &name, const QVariantMap &userInfo) {
  if (name != notifications::kVehicleImageDidChange) return;
  const QVariant id = userInfo.value(QStringLiteral("vehicleID"));
  if (!isIntegerValue(id) || id.toLongLong() != m_vehicleID) return;
  // The changed photo is fetched anew, also by views that appear later.
  QNetworkAccessManager &network = m_network ? *m_network : platform::sharedNetworkAccess();
  platform::AuthenticatedFileLoader::of(network).forget(photoPath(m_vehicleID));
  if (isVisible()) load();
}

void AuthenticatedVehicleImage::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) load();
}

void AuthenticatedVehicleImage::hideEvent(QHideEvent *event) {
  QWidget::hideEvent(event);
  if (!event->spontaneous()) m_loads.cancelAll();
}

void AuthenticatedVehicleImage::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  paintFrame(painter, QRectF(QPointF(0, 0), QSizeF(m_frame)), m_cornerRadius, m_image,
             m_loads.running(), m_placeholderSystemImage, m_placeholderFontSize);
}

void AuthenticatedVehicleImage::paintFrame(QPainter &painter, const QRectF &frame,
                                           double cornerRadius, const QImage &image, bool loading,
                                           const QString &placeholderSystemImage,
                                           double placeholderFontSize) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QPainterPath shape = DesignPaint::roundedRect(frame, cornerRadius);
  painter.save();
  painter.setClipPath(shape);
  painter.fillPath(shape, DesignPaint::withOpacity(AppTheme::Colors::blue(), 0.1));
  if (!image.isNull()) {
    // Fill the frame keeping the aspect ratio; what sticks out is cut off, centred.
    const QSizeF scaled = QSizeF(image.size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(frame.center().x() - scaled.width() / 2,
                        frame.center().y() - scaled.height() / 2, scaled.width(), scaled.height());
    painter.drawImage(target, image);
  } else if (!loading) {
    DesignPaint::drawSymbol(painter, frame, placeholderSystemImage, AppTheme::Colors::blue(),
                            DesignPaint::symbolSize(placeholderFontSize));
  }
  painter.restore();
  DesignPaint::strokeInside(painter, frame, cornerRadius, AppTheme::Colors::divider(), 1);
  painter.restore();
}
