/*
 * Draws round driver pictures from a shared photo store, for two kinds of caller: DriverAvatarView
 * knows the driver's id and falls back to initials, while DriverNamePhotoView knows just a name,
 * looks it up in the store's directory and falls back to a placeholder widget. Neither keeps the
 * image; both ask the store for it at paint time and react to its signals. Showing a widget is
 * what starts loading, so one that is never shown requests nothing on construction. Both use
 * paintPhoto() for the picture and its ring.
 */
#include "dovid/drivers/driveravatarview.h"

#include "designkit/apptheme.h"
#include "designkit/painting.h"
#include "dovid/drivers/driverfilter.h"
#include "dovid/drivers/driverphotostore.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The pair of colours is built once, on first use, while color() is called again at each paint.
// The two functions below work the same way.
const ThemeColor &initialsText() {
  static const ThemeColor color = ThemeColor::adaptive(QColor(95, 100, 108), QColor(160, 167, 177));
  return color;
}
const ThemeColor &initialsDisc() {
  static const ThemeColor color = ThemeColor::adaptive(QColor(226, 233, 242), QColor(17, 32, 54));
  return color;
}
const ThemeColor &ring() {
  static const ThemeColor color = ThemeColor::adaptive(QColor(216, 223, 232), QColor(36, 48, 65));
  return color;
}

// The photo scaled to fill the circle, its aspect ratio kept, ringed.
void paintPhoto(QPainter &painter, const QRectF &box, const QImage &image) {
  QPainterPath circle;
  circle.addEllipse(box);
  painter.save();
  painter.setClipPath(circle);
  // The shorter side fills the box and the longer one overhangs equally on both sides, where the
  // clip cuts it. A 400×200 image in a 39×39 box becomes 78×39 and loses 19.5 at the left and at
  // the right.
  const QSizeF scaled = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
  const QRectF target(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2,
                      scaled.width(), scaled.height());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, image);
  // Lifts the clip before the ring is drawn; the pen is centred on the circle's edge, so the clip
  // would cut away its outer half.
  painter.restore();
  painter.setPen(QPen(ring().color(), 1.0));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(box);
}

} // namespace

// A null store means the shared one. The initials are worked out once here, so a changed name
// needs a new view. Nothing is loaded yet; that waits for showEvent() or a change through
// setHasPhoto().
DriverAvatarView::DriverAvatarView(qint64 driverID, bool hasPhoto, const QString &firstName,
                                   const QString &lastName, int size, DriverPhotoStore *store,
                                   QWidget *parent)
    : QWidget(parent), m_driverID(driverID), m_hasPhoto(hasPhoto),
      m_initials(driverfilter::initials(firstName, lastName)), m_size(size),
      m_store(store ? store : &DriverPhotoStore::shared()) {
  setFixedSize(size, size);
  setAccessibleName(QStringLiteral("Profilbild ") + firstName + QLatin1Char(' ') + lastName);
  // The handler refreshes the tooltip and repaints but does not call syncWithStore(), so a change
  // signalled by the store cannot start another load or removal.
  connect(m_store, &DriverPhotoStore::imagesChanged, this,
          &DriverAvatarView::showReadFailureReason);
}

// Puts the store's reason for a failed read into both the tooltip and the accessible description.
// A driver without a photo gets an empty text, which clears an earlier reason.
void DriverAvatarView::showReadFailureReason() {
  setToolTip(m_hasPhoto && m_store ? m_store->readFailureReason(m_driverID) : QString());
  setAccessibleDescription(toolTip());
  update();
}

// An unchanged flag returns early, so repeated calls with the same value do not reach the store.
void DriverAvatarView::setHasPhoto(bool hasPhoto) {
  if (m_hasPhoto == hasPhoto) return;
  m_hasPhoto = hasPhoto;
  syncWithStore();
  showReadFailureReason();
}

void DriverAvatarView::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  syncWithStore();
  showReadFailureReason();
}

// The flag given to this view decides what the store holds. Without a photo the directory entry is
// cleared as well as the image, because DriverNamePhotoView goes by the directory's flag.
void DriverAvatarView::syncWithStore() {
  if (!m_store) return;
  if (m_hasPhoto) {
    m_store->loadPhoto(m_driverID);
  } else {
    // The record says there is no photo: nothing anywhere may show an old one.
    m_store->removeImage(m_driverID);
    m_store->setDirectoryPhotoFlag(false, m_driverID);
  }
}

// The view's own flag is tested too, so an image still in the store is not shown once the record
// says there is none. While the photo is not there yet, the initials appear.
bool DriverAvatarView::showsPhoto() const {
  return m_hasPhoto && m_store && m_store->images().contains(m_driverID);
}

void DriverAvatarView::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Half a pixel of inset keeps the 1 px ring inside the widget: at size 40 the box runs from 0.5
  // to 39.5, and the pen covers 0 to 40.
  const QRectF box(0.5, 0.5, m_size - 1.0, m_size - 1.0);
  if (showsPhoto()) {
    paintPhoto(painter, box, m_store->images().value(m_driverID));
    return;
  }
  QPainterPath circle;
  circle.addEllipse(box);
  painter.fillPath(circle, initialsDisc().color());
  painter.setPen(initialsText().color());
  // The font size follows the disc: 40 gives 15.2.
  painter.setFont(AppTheme::systemFont(m_size * 0.38, QFont::DemiBold));
  painter.drawText(box, Qt::AlignCenter, m_initials);
  painter.setPen(QPen(ring().color(), 1.0));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(box);
}

// The placeholder, which may be null, becomes a child and is deleted with this view. setParent()
// hides it, and the sync() at the end shows it again when there is no photo.
DriverNamePhotoView::DriverNamePhotoView(std::optional<QString> driverName, int size,
                                         QWidget *placeholder, DriverPhotoStore *store,
                                         QWidget *parent)
    : QWidget(parent), m_name(std::move(driverName)), m_size(size), m_placeholder(placeholder),
      m_store(store ? store : &DriverPhotoStore::shared()) {
  if (m_placeholder) {
    m_placeholder->setParent(this);
    m_placeholder->move(0, 0);
  }
  setAccessibleName(QStringLiteral("Profilbild ") + m_name.value_or(QString()));
  connect(m_store, &DriverPhotoStore::imagesChanged, this, &DriverNamePhotoView::sync);
  connect(m_store, &DriverPhotoStore::directoryChanged, this, &DriverNamePhotoView::sync);
  sync();
}

// The size follows what is shown: the placeholder's own hint while it stands in, else a square of
// m_size. sync() calls updateGeometry() so that layouts ask again after a switch.
QSize DriverNamePhotoView::sizeHint() const {
  if (!showsPhoto() && m_placeholder) return m_placeholder->sizeHint();
  return QSize(m_size, m_size);
}

// Gives nothing when the name yields no key, there is no store, or the directory does not know the
// name. Callers treat these cases alike, as no photo.
std::optional<DriverNamePhotoView::Entry> DriverNamePhotoView::entry() const {
  const auto key = DriverPhotoStore::directoryKey(m_name);
  if (!key || !m_store) return std::nullopt;
  const auto found = m_store->directory().constFind(*key);
  if (found == m_store->directory().constEnd()) return std::nullopt;
  return Entry{found->driverID, found->hasPhoto};
}

bool DriverNamePhotoView::showsPhoto() const {
  const auto current = entry();
  return current && current->hasPhoto && m_store->images().contains(current->driverID);
}

void DriverNamePhotoView::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (m_store) m_store->refreshDirectoryIfNeeded();
  // sync() may have noted the entry while the widget was hidden, when it skips loading. Forgetting
  // it makes the entry count as new, so the photo is requested now that the widget is visible.
  m_lastEntry.reset();
  sync();
}

// Runs after each signal from the store, so it asks for a photo just when the entry differs from
// the last one seen; otherwise every arriving image would cause a new request. m_lastEntry is set
// before loadPhoto(), so a signal sent during that call finds the entry unchanged.
void DriverNamePhotoView::sync() {
  const auto current = entry();
  if (current != m_lastEntry) {
    m_lastEntry = current;
    if (current && current->hasPhoto && isVisible()) m_store->loadPhoto(current->driverID);
  }
  const bool photo = showsPhoto();
  if (m_placeholder) m_placeholder->setVisible(!photo);
  setToolTip(current && current->hasPhoto ? m_store->readFailureReason(current->driverID)
                                          : QString());
  setAccessibleDescription(toolTip());
  updateGeometry();
  update();
}

void DriverNamePhotoView::paintEvent(QPaintEvent *) {
  // Without a photo the placeholder child paints itself; with no placeholder either, the area
  // stays empty.
  if (!showsPhoto()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paintPhoto(painter, QRectF(0.5, 0.5, m_size - 1.0, m_size - 1.0),
             m_store->images().value(m_lastEntry->driverID));
}
