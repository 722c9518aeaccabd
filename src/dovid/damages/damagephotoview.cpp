/*
 * Draws one damage picture in a rounded box, or a progress arc or placeholder in its place. The
 * view holds no image of its own: it asks the shared library when it is shown, and everything it
 * reports or paints is read from the library's entry for its key at that moment. The library's
 * signals trigger the repaints, so a view made after the picture arrived shows it at once, while
 * an older one follows the load step by step.
 */
#include "dovid/damages/damagephotoview.h"

#include "designkit/apptheme.h"
#include "designkit/symbols.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QSize sizeOf(DamagePhotoView::Kind kind) {
  switch (kind) {
  case DamagePhotoView::Kind::thumbnail:
    return {112, 72};
  case DamagePhotoView::Kind::large:
    return {280, 190};
  case DamagePhotoView::Kind::archiveThumbnail:
    break;
  }
  return {112, 72};
}

} // namespace

// Both connections use the view as context, so they end with it and the lambdas never run on a
// destroyed view.
DamagePhotoView::DamagePhotoView(Kind kind, DamagePhotoLibrary &library, DamagePhotoSource source,
                                 bool hasPhoto, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_library(&library), m_source(std::move(source)),
      m_hasPhoto(hasPhoto), m_size(sizeOf(kind)) {
  setFixedSize(m_size);
  setAccessibleName(kind == Kind::archiveThumbnail
                        ? QStringLiteral("Vorschau des Schadensdokuments")
                        : QStringLiteral("Schadenfoto"));
  connect(&library, &DamagePhotoLibrary::entryChanged, this, [this](const QString &key) {
    // The library announces changes for every key; the views of other pictures ignore them here.
    if (key != m_source.key) return;
    showFailureReason();
    update();
    // Emitted after success and failure alike, but not for the change that only marks the picture
    // as being prepared.
    if (const auto *held = entry(); held && !held->isLoading) Q_EMIT loadEnded();
  });
  // After the page's refresh a view on screen asks again.
  connect(&library, &DamagePhotoLibrary::cleared, this, [this] {
    showFailureReason();
    update();
    // A hidden view does not ask now; its next showEvent does.
    if (isVisible()) ask();
  });
  // The page draws its cards anew: a view made later finds the picture already in the library.
  showFailureReason();
}

// Replaces the size chosen by the kind. The size hints return m_size, so it has to change together
// with the fixed size.
void DamagePhotoView::setDisplaySize(QSize size) {
  m_size = size;
  setFixedSize(size);
  update();
}

void DamagePhotoView::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  ask();
}

void DamagePhotoView::ask() {
  // Runs on every show without cost, because the library ignores a key it already holds.
  if (m_hasPhoto && m_library) m_library->request(m_source);
}

void DamagePhotoView::showFailureReason() {
  const auto *held = entry();
  const QString reason = held ? held->failureReason : QString();
  setToolTip(reason);
  setAccessibleDescription(reason);
}

const DamagePhotoLibrary::Entry *DamagePhotoView::entry() const {
  // Null without a photo, after the library is gone, or before anyone asked for the key. The
  // pointer leads into the library's hash, so use it at once and do not keep it.
  return m_hasPhoto && m_library ? m_library->entry(m_source.key) : nullptr;
}

bool DamagePhotoView::hasImage() const {
  const auto *held = entry();
  return held && !held->image.isNull();
}

bool DamagePhotoView::isLoading() const {
  const auto *held = entry();
  return held && held->isLoading;
}

// Only the large view has a failure state; the thumbnails keep their placeholder.
bool DamagePhotoView::loadFailed() const {
  const auto *held = entry();
  return m_kind == Kind::large && held && held->loadFailed;
}

bool DamagePhotoView::isPreparing() const {
  const auto *held = entry();
  return held && held->isPreparing;
}

QString DamagePhotoView::placeholderText() const {
  // A drawn picture and the bare download arc carry no text; the preparing phase goes on to the
  // switch, where the large view has words for it.
  if (hasImage() || (isLoading() && !isPreparing())) return {};
  switch (m_kind) {
  case Kind::large:
    if (isPreparing()) return QStringLiteral("Foto wird vorbereitet …");
    // Also a picture the reader gave none for: the reason stands in the tooltip only.
    if (m_hasPhoto && loadFailed()) return QStringLiteral("Foto konnte nicht geladen werden");
    // With a photo, this text stands only until the library has an entry, that is before the first
    // request.
    return m_hasPhoto ? QStringLiteral("Foto wird geladen") : QStringLiteral("Kein Schadenfoto");
  case Kind::thumbnail:
    return m_hasPhoto || isPreparing() ? QString() : QStringLiteral("Kein Foto");
  case Kind::archiveThumbnail:
    break;
  }
  return isPreparing() ? QString() : QStringLiteral("Vorschau");
}

QString DamagePhotoView::placeholderSymbol() const {
  switch (m_kind) {
  case Kind::large:
    if (m_hasPhoto && loadFailed()) return QStringLiteral("exclamationmark.triangle");
    return m_hasPhoto ? QStringLiteral("photo") : QStringLiteral("photo.badge.exclamationmark");
  case Kind::thumbnail:
    return m_hasPhoto ? QStringLiteral("photo") : QStringLiteral("exclamationmark.triangle");
  case Kind::archiveThumbnail:
    break;
  }
  return QStringLiteral("photo");
}

void DamagePhotoView::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset puts the one-pixel border on whole pixels, where it stays sharp and
  // inside the widget.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const double radius = m_kind == Kind::large ? 12 : (m_kind == Kind::thumbnail ? 8 : 8);
  QPainterPath clip;
  clip.addRoundedRect(box, radius, radius);
  QColor fill = AppTheme::Colors::textPrimary();
  fill.setAlphaF(0.045);
  painter.fillPath(clip, fill);

  const auto *held = entry();
  if (held && !held->image.isNull()) {
    const QImage &image = held->image;
    painter.save();
    painter.setClipPath(clip);
    // Fills the box and cuts the excess. A 400x300 image in the 280x190 view scales by 0.7 to
    // 280x210, so the target starts at y = (190 - 210) / 2 = -10 and the clip hides ten pixels at
    // the top and bottom.
    const QSize scaled = image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2),
                       scaled);
    painter.drawImage(target, image);
    painter.restore();
  } else if (held && held->isLoading) {
    // While the photo is prepared the large view says so under the progress arc.
    const QString text = placeholderText();
    QFont font = painter.font();
    font.setPixelSize(12);
    const int textHeight = text.isEmpty() ? 0 : QFontMetrics(font).height() + 7;
    const double top = (height() - 16 - textHeight) / 2.0;
    painter.setPen(QPen(AppTheme::Colors::textSecondary().color(), 2));
    painter.drawArc(QRectF(width() / 2.0 - 8, top, 16, 16), 90 * 16, 270 * 16);
    if (!text.isEmpty()) {
      painter.setFont(font);
      painter.drawText(QRectF(12, top + 16 + 7, width() - 24, textHeight - 7), Qt::AlignHCenter,
                       text);
    }
  } else {
    const QString text = placeholderText();
    const int symbolSize = m_kind == Kind::large ? 28 : 22;
    const QPixmap symbol = Symbols::pixmap(placeholderSymbol(), AppTheme::Colors::textSecondary(),
                                           symbolSize, devicePixelRatioF());
    QFont font = painter.font();
    font.setPixelSize(m_kind == Kind::large ? 12 : 10);
    const QFontMetrics metrics(font);
    const QRect textRect = metrics.boundingRect(QRect(12, 0, width() - 24, height()),
                                                Qt::AlignHCenter | Qt::TextWordWrap, text);
    // The wrapped text is measured first, because its height decides where the symbol above it
    // starts. The 7 is the gap between them and drops out when there is no text.
    const int total = symbolSize + (text.isEmpty() ? 0 : 7 + textRect.height());
    int y = (height() - total) / 2;
    painter.drawPixmap((width() - symbolSize) / 2, y, symbol);
    if (!text.isEmpty()) {
      y += symbolSize + 7;
      painter.setFont(font);
      painter.setPen(m_kind == Kind::archiveThumbnail ? AppTheme::Colors::textTertiary()
                                                      : AppTheme::Colors::textSecondary());
      painter.drawText(QRect(12, y, width() - 24, textRect.height()),
                       Qt::AlignHCenter | Qt::TextWordWrap, text);
    }
  }
  // The border is drawn last so that it lies over the picture's edge.
  QColor border = AppTheme::Colors::textPrimary();
  border.setAlphaF(0.07);
  painter.setPen(QPen(border, 1));
  painter.drawPath(clip);
}
